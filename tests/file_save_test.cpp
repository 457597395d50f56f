// Saving to a file: the target is replaced in one step by a complete new
// file, keeps its mode, owner and links, and is left as it was when anything
// goes wrong, with no temporary file behind.
#include <setwick/ini.h>

#include <grp.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <climits>
#include <cstdio>
#include <filesystem>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "allocation_failure.h"
#include "ini_fixture.h"
#include "scratch_directory.h"

namespace {

namespace fs = std::filesystem;

// An object whose text is about `items` times 60 bytes; `seed` makes the
// values differ from those of another seed.
IniPtr LargeObject(int items, int seed) {
    IniPtr ini = NewIni();
    for (int i = 0; i < items; ++i) {
        // A new section starts every 1000 items, so item 2500 goes into "Section2".
        std::string section = "Section" + std::to_string(i / 1000);
        std::string tag = "item" + std::to_string(i);
        // Seeds 1 and 2 give values of equal length, ending in twenty times 'b' or 'c', so the two
        // texts differ in content and not in size.
        std::string value = std::to_string(seed) + " value of item " + std::to_string(i) + std::string(20, 'a' + seed);
        EXPECT_EQ(Ini_PutRawString(ini.get(), section.c_str(), tag.c_str(), value.c_str()), 0);
    }
    return ini;
}

// Runs `body` in a child process and returns what it returned.
template <typename Body> int InChild(Body body) {
    // Output still buffered would be copied into the child by the fork and could be written a
    // second time when the body uses standard output.
    std::fflush(nullptr);
    // The result goes through a pipe because an exit status keeps only 8 bits, too few for an
    // error code of any size or for the INT_MIN markers.
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0)
        return INT_MIN;
    pid_t child = fork();
    if (child == 0) {
        close(pipeEnds[0]);
        int result = body();
        ssize_t sent = write(pipeEnds[1], &result, sizeof result);
        // _exit skips the exit handlers, the static destructors and the flushing of stdio, all of
        // which belong to the parent's test run.
        _exit(sent == sizeof result ? 0 : 1);
    }
    // The parent has to give up its own writing end. Otherwise the read below would never see the
    // end of the pipe if the child died without sending, and would wait forever.
    close(pipeEnds[1]);
    int result = INT_MIN;
    if (read(pipeEnds[0], &result, sizeof result) != sizeof result)
        result = INT_MIN;
    close(pipeEnds[0]);
    waitpid(child, nullptr, 0);
    return result;
}

// Kept apart from INT_MIN, which InChild returns when no result arrived, so that a test can skip
// in one case and fail in the other.
constexpr int kCannotDropPrivileges = INT_MIN + 1;

// Root may write any file whatever its mode, so the permission tests run as
// the unprivileged user "nobody" in a child process.
template <typename Body> int AsNobody(Body body) {
    return InChild([&] {
        // The order matters: groups and group id go first, because after setuid the process no
        // longer has the right to change them. A run that is not root keeps its own user.
        if (geteuid() == 0 && (setgroups(0, nullptr) != 0 || setgid(65534) != 0 || setuid(65534) != 0))
            return kCannotDropPrivileges;
        return body();
    });
}

class FileSave : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_EQ(chmod(directory_.c_str(), 0755), 0); // reachable by "nobody"
        target_ = At("settings.ini");
        ini_ = NewIni();
        ASSERT_EQ(Ini_PutRawString(ini_.get(), "General", "name", "new"), 0);
        // The exact bytes of a save: the string in quotes, CRLF line ends and an empty line after
        // the section.
        newText_ = "[General]\r\nname = \"new\"\r\n\r\n";
    }
    std::string At(const std::string &name) const { return scratch_.At(name); }

    // Looks at the scratch directory itself and not into its subfolders; a test that saves into a
    // subfolder has to check that one separately.
    std::vector<std::string> TemporaryFiles() const {
        std::vector<std::string> names;
        for (const auto &entry : fs::directory_iterator(directory_))
            if (entry.path().filename().string().starts_with("ini$$"))
                names.push_back(entry.path().filename().string());
        return names;
    }
    void ExpectUnchanged(const std::string &oldText) {
        EXPECT_EQ(ReadWholeFile(target_), oldText);
        EXPECT_EQ(TemporaryFiles(), std::vector<std::string>{});
    }

    ScratchDirectory scratch_;
    const std::string &directory_ = scratch_.Path();
    std::string target_;
    IniPtr ini_;
    std::string newText_;
};

TEST_F(FileSave, ReplacesTheTargetAndLeavesNoTemporaryFile) {
    WriteWholeFile(target_, "[Old]\r\n");
    EXPECT_EQ(Ini_WriteToFile(ini_.get(), target_.c_str()), 0);
    EXPECT_EQ(ReadWholeFile(target_), newText_);
    EXPECT_EQ(TemporaryFiles(), std::vector<std::string>{});
}

TEST_F(FileSave, KeepsModeOwnerAndGroupOfTheTarget) {
    WriteWholeFile(target_, "old");
    ASSERT_EQ(chmod(target_.c_str(), 0600), 0);
    ASSERT_EQ(Ini_WriteToFile(ini_.get(), target_.c_str()), 0);
    struct stat status;
    ASSERT_EQ(stat(target_.c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 07777, 0600u);

    if (geteuid() != 0)
        GTEST_SKIP() << "giving a file to another owner needs root";
    ASSERT_EQ(chown(target_.c_str(), 65534, 65534), 0);
    ASSERT_EQ(chmod(target_.c_str(), 0640), 0);
    // Root's new file would belong to root, so finding 65534 afterwards shows that owner and group
    // were handed over.
    ASSERT_EQ(Ini_WriteToFile(ini_.get(), target_.c_str()), 0);
    ASSERT_EQ(stat(target_.c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 07777, 0640u);
    EXPECT_EQ(status.st_uid, 65534u);
    EXPECT_EQ(status.st_gid, 65534u);
    EXPECT_EQ(ReadWholeFile(target_), newText_);
}

// A user who cannot give the new file the old one's group must not open it to
// a group of their own: the group bits are dropped.
TEST_F(FileSave, GroupBitsAreDroppedWhereTheGroupCannotBeKept) {
    if (geteuid() != 0)
        GTEST_SKIP() << "setting up another user's file needs root";
    // "nobody" must own the folder to create the temporary file in it and to rename it over the
    // target.
    ASSERT_EQ(chown(directory_.c_str(), 65534, 65534), 0);
    WriteWholeFile(target_, "old");
    // The owner is "nobody" but the group is 0, which the child has left with setgroups and setgid
    // and so cannot give to a new file.
    ASSERT_EQ(chown(target_.c_str(), 65534, 0), 0);
    ASSERT_EQ(chmod(target_.c_str(), 0664), 0);
    int result = AsNobody([&] { return Ini_WriteToFile(ini_.get(), target_.c_str()); });
    if (result == kCannotDropPrivileges)
        GTEST_SKIP() << "cannot run as the user nobody";
    ASSERT_EQ(result, 0);
    struct stat status;
    ASSERT_EQ(stat(target_.c_str(), &status), 0);
    // 0664 without its group bits is 0604; the bits for the owner and for others stay.
    EXPECT_EQ(status.st_mode & 07777, 0604u);
    EXPECT_EQ(status.st_uid, 65534u);
    EXPECT_EQ(ReadWholeFile(target_), newText_);
}

TEST_F(FileSave, NewTargetGetsTheDefaultModeLessTheUmask) {
    for (mode_t mask : {022, 077}) {
        // An old target would pass its own mode on, so each round starts without one.
        fs::remove(target_);
        // The umask belongs to the whole process. It is set around the save alone and put back
        // before an ASSERT can leave the test. Mask 022 must give 0644 and mask 077 must give
        // 0600.
        mode_t previous = umask(mask);
        int result = Ini_WriteToFile(ini_.get(), target_.c_str());
        umask(previous);
        ASSERT_EQ(result, 0);
        struct stat status;
        ASSERT_EQ(stat(target_.c_str(), &status), 0);
        EXPECT_EQ(status.st_mode & 07777, 0666u & ~mask);
    }
}

TEST_F(FileSave, ThroughASymbolicLinkReplacesTheFileItNamesAndKeepsTheLink) {
    fs::create_directory(At("real"));
    WriteWholeFile(At("real/settings.ini"), "old");
    ASSERT_EQ(chmod(At("real/settings.ini").c_str(), 0604), 0);
    ASSERT_EQ(symlink("real/settings.ini", target_.c_str()), 0);
    // The second link names a file that does not exist yet; saving through it must create that
    // file and leave the link standing.
    ASSERT_EQ(symlink(At("real/new.ini").c_str(), At("dangling").c_str()), 0);

    ASSERT_EQ(Ini_WriteToFile(ini_.get(), target_.c_str()), 0);
    EXPECT_TRUE(fs::is_symlink(target_));
    EXPECT_EQ(ReadWholeFile(At("real/settings.ini")), newText_);
    EXPECT_EQ(fs::status(At("real/settings.ini")).permissions(), static_cast<fs::perms>(0604));

    ASSERT_EQ(Ini_WriteToFile(ini_.get(), At("dangling").c_str()), 0);
    EXPECT_TRUE(fs::is_symlink(At("dangling")));
    EXPECT_EQ(ReadWholeFile(At("real/new.ini")), newText_);
    EXPECT_EQ(TemporaryFiles(), std::vector<std::string>{});
    // TemporaryFiles does not look into "real", so its entries are counted: settings.ini and
    // new.ini make 2, and a leftover would make 3.
    EXPECT_EQ(std::distance(fs::directory_iterator(At("real")), fs::directory_iterator()), 2);
}

TEST_F(FileSave, SkipsTakenTemporaryNamesAndNeverFollowsALinkPlantedThere) {
    WriteWholeFile(At("ini$$0.TMP"), "zero");
    ASSERT_EQ(symlink(At("victim").c_str(), At("ini$$1.TMP").c_str()), 0);
    ASSERT_EQ(Ini_WriteToFile(ini_.get(), target_.c_str()), 0);
    EXPECT_EQ(ReadWholeFile(target_), newText_);
    EXPECT_EQ(ReadWholeFile(At("ini$$0.TMP")), "zero");
    EXPECT_TRUE(fs::is_symlink(At("ini$$1.TMP")));
    EXPECT_FALSE(fs::exists(At("victim")));
    // Numbers 0 and 1 are taken, so the save works under number 2, and that name disappears with
    // the rename.
    EXPECT_FALSE(fs::exists(At("ini$$2.TMP")));
}

TEST_F(FileSave, AllTemporaryNamesTaken) {
    WriteWholeFile(target_, "old");
    for (int n = 0; n < 1000; ++n)
        WriteWholeFile(At("ini$$" + std::to_string(n) + ".TMP"), "");
    EXPECT_EQ(Ini_WriteToFile(ini_.get(), target_.c_str()), IniError_NoFreeTempFileName);
    EXPECT_EQ(ReadWholeFile(target_), "old");
    // The thousand files were not made by the save, so it must not remove them when it gives up.
    EXPECT_EQ(TemporaryFiles().size(), 1000u);
}

TEST_F(FileSave, ReadOnlyTargetIsRefusedWithoutATemporaryFile) {
    WriteWholeFile(target_, "old");
    ASSERT_EQ(chmod(target_.c_str(), 0644), 0);
    int result = AsNobody([&] { return Ini_WriteToFile(ini_.get(), target_.c_str()); });
    if (result == kCannotDropPrivileges)
        GTEST_SKIP() << "cannot run as the user nobody";
    EXPECT_EQ(result, IniError_AccessDenied);
    ExpectUnchanged("old");

    // A file that cannot be created there.
    result = AsNobody([&] { return Ini_WriteToFile(ini_.get(), At("new.ini").c_str()); });
    // The folder has mode 0755, which lets "nobody" enter it but not add an entry.
    EXPECT_EQ(result, IniError_AccessDenied);
    EXPECT_FALSE(fs::exists(At("new.ini")));
    ExpectUnchanged("old");
}

TEST_F(FileSave, ImmutableTargetIsRefusedEvenForRoot) {
    WriteWholeFile(target_, "old");
    if (std::system(("chattr +i '" + target_ + "' 2>/dev/null").c_str()) != 0)
        GTEST_SKIP() << "this file system has no immutable flag";
    int result = Ini_WriteToFile(ini_.get(), target_.c_str());
    // The flag is cleared before anything else is checked, since a file that keeps it cannot be
    // deleted with the scratch directory.
    EXPECT_EQ(std::system(("chattr -i '" + target_ + "'").c_str()), 0);
    EXPECT_EQ(result, IniError_AccessDenied);
    ExpectUnchanged("old");
}

TEST_F(FileSave, TargetsThatAreNoPlainFilesAreRefused) {
    fs::create_directory(At("dir"));
    EXPECT_EQ(Ini_WriteToFile(ini_.get(), At("dir").c_str()), IniError_AccessDenied);
    // The device can be written to, yet a rename would put a plain file in its place, so the save
    // has to refuse it.
    EXPECT_EQ(Ini_WriteToFile(ini_.get(), "/dev/null"), IniError_AccessDenied);
    EXPECT_EQ(Ini_WriteToFile(ini_.get(), At("missing/x.ini").c_str()), IniError_AccessDenied);
    EXPECT_EQ(TemporaryFiles(), std::vector<std::string>{});
}

TEST_F(FileSave, PathsTooLongForATemporaryNameAreRefused) {
    EXPECT_EQ(Ini_WriteToFile(ini_.get(), std::string(PATH_MAX + 10, 'a').c_str()), IniError_TempFileNotCreated);
    // A directory whose path leaves room for the target's name but not for
    // "ini$$999.TMP".
    std::string deep = directory_;
    // Adds 250 characters at a time, a slash and a name of 249, which stays under the usual limit
    // of 255 for one name.
    while (deep.size() + 250 < PATH_MAX - 10)
        deep += "/" + std::string(249, 'd');
    // Fills the path up to exactly PATH_MAX - 10. With a PATH_MAX of 4096 that is 4086: "/x.ini"
    // brings it to 4092, which fits, while "/ini$$0.TMP" brings it to 4097, which does not.
    deep += "/" + std::string(PATH_MAX - 10 - deep.size() - 1, 'd');
    ASSERT_TRUE(fs::create_directories(deep));
    std::string target = deep + "/x.ini";
    ASSERT_LT(target.size(), static_cast<std::size_t>(PATH_MAX));
    EXPECT_EQ(Ini_WriteToFile(ini_.get(), target.c_str()), IniError_TempFileNotCreated);
    EXPECT_TRUE(fs::is_empty(deep));
}

TEST_F(FileSave, WriteErrorMidwayLeavesTheTargetAlone) {
    WriteWholeFile(target_, "old");
    IniPtr large = LargeObject(2000, 1);
    // A file size limit makes writing fail with EFBIG part of the way.
    int result = InChild([&] {
        // The signal's default action would kill the child at the limit; once it is ignored, the
        // write returns the error instead.
        signal(SIGXFSZ, SIG_IGN);
        // The limit holds for the whole process, and a lowered hard limit cannot be raised again
        // without privilege, so it is set in the child only. The text is well over 32768 bytes, so
        // the limit is met midway.
        struct rlimit limit = {32768, 32768};
        setrlimit(RLIMIT_FSIZE, &limit);
        return Ini_WriteToFile(large.get(), target_.c_str());
    });
    EXPECT_EQ(result, IniError_FileIOError);
    ExpectUnchanged("old");
}

TEST_F(FileSave, FullDiskGivesDiskFull) {
    // A small file system of its own, mounted in a private namespace of a
    // child process so that nothing outlives the test.
    fs::create_directory(At("small"));
    std::string target = At("small/settings.ini");
    IniPtr large = LargeObject(4000, 1);
    int result = InChild([&] {
        // The new namespace starts with copies of the mounts that may still be tied to the
        // originals. Making them private, from the root down, keeps the small file system from
        // showing up outside the child.
        if (unshare(CLONE_NEWNS) != 0 || mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
            mount("tmpfs", At("small").c_str(), "tmpfs", 0, "size=64k") != 0)
            return INT_MIN + 2;
        // The mount hides the folder beneath it and is seen by the child alone, so the old file is
        // written and checked in here.
        WriteWholeFile(target, "old");
        int saved = Ini_WriteToFile(large.get(), target.c_str());
        bool intact = ReadWholeFile(target) == "old" &&
                      std::distance(fs::directory_iterator(At("small")), fs::directory_iterator()) == 1;
        // The child reports 1 in place of the save's code if the old text changed or a second
        // entry is left on the small disk.
        return intact ? saved : 1;
    });
    if (result == INT_MIN + 2)
        GTEST_SKIP() << "cannot mount a small tmpfs here";
    EXPECT_EQ(result, IniError_DiskFull);
}

TEST_F(FileSave, StandardOutputWhenNoPath) {
    IniPtr large = LargeObject(300, 1);
    // The text, as it reaches a file on standard output...
    std::string captured = At("stdout.txt");
    int result = InChild([&] {
        if (!std::freopen(captured.c_str(), "wb", stdout))
            return INT_MIN + 3;
        return Ini_WriteToFile(ini_.get(), nullptr);
    });
    EXPECT_EQ(result, 0);
    // The child ends with _exit, which flushes nothing, so the text is in the file only because
    // the save itself flushed standard output.
    EXPECT_EQ(ReadWholeFile(captured), newText_);
    // ...also with each line's own line end, from an object that keeps its
    // text's layout...
    const std::string kept = "[a]\nx=1\r\n; c\r";
    WriteWholeFile(target_, kept);
    IniPtr keeping = NewIni();
    Ini_SetKeepLayout(keeping.get(), 1);
    ASSERT_EQ(Ini_ReadFromFile(keeping.get(), target_.c_str()), 0);
    result = InChild([&] {
        if (!std::freopen(captured.c_str(), "wb", stdout))
            return INT_MIN + 3;
        return Ini_WriteToFile(keeping.get(), nullptr);
    });
    EXPECT_EQ(result, 0);
    EXPECT_EQ(ReadWholeFile(captured), kept);
    // ...or with LF where such an object has no text to follow...
    IniPtr made = NewIni();
    Ini_SetKeepLayout(made.get(), 1);
    Ini_SetNewLineEnd(made.get(), 1);
    ASSERT_EQ(Ini_PutInt(made.get(), "a", "x", 1), 0);
    result = InChild([&] {
        if (!std::freopen(captured.c_str(), "wb", stdout))
            return INT_MIN + 3;
        return Ini_WriteToFile(made.get(), nullptr);
    });
    EXPECT_EQ(result, 0);
    EXPECT_EQ(ReadWholeFile(captured), "[a]\nx = 1\n\n");
    // ...and a full device behind it.
    result = InChild([&] {
        // /dev/full can be opened like any device, but each write to it fails with ENOSPC.
        if (!std::freopen("/dev/full", "wb", stdout))
            return INT_MIN + 3;
        return Ini_WriteToFile(large.get(), nullptr);
    });
    EXPECT_EQ(result, IniError_DiskFull);
    // With the large text an error can come up while lines are still being written. This short one
    // fits the buffer, so the error appears only at the flush, whose result has to count too.
    result = InChild([&] {
        if (!std::freopen("/dev/full", "wb", stdout))
            return INT_MIN + 3;
        return Ini_WriteToFile(ini_.get(), nullptr); // all of it still in the buffer
    });
    EXPECT_EQ(result, IniError_DiskFull);
}

TEST_F(FileSave, OutOfMemoryLeavesTheTargetAlone) {
    WriteWholeFile(target_, "old");
    ForEachFailingAllocation([&] {
        int result = Ini_WriteToFile(ini_.get(), target_.c_str());
        // Nothing writes "old" again after a success, so the test passes only if no failing run
        // comes after a successful one.
        if (result == 0) {
            EXPECT_EQ(ReadWholeFile(target_), newText_);
        } else {
            EXPECT_EQ(result, IniError_OutOfMemory);
            ExpectUnchanged("old");
        }
    });
}

// A process killed at any moment of a save leaves the target whole: either
// the old text or the new one, byte for byte.
TEST_F(FileSave, KilledAtAnyMomentTheTargetIsTheOldOrTheNewText) {
    IniPtr versions[2] = {LargeObject(10000, 1), LargeObject(10000, 2)};
    std::string texts[2];
    auto start = std::chrono::steady_clock::now();
    for (int v = 0; v < 2; ++v) {
        ASSERT_EQ(Ini_WriteToFile(versions[v].get(), target_.c_str()), 0);
        texts[v] = ReadWholeFile(target_);
    }
    // Half the time of two saves, reading back included, so the random delays reach from the very
    // start of a save to about its end.
    auto saveTime = (std::chrono::steady_clock::now() - start) / 2;
    ASSERT_NE(texts[0], texts[1]);

    // The fixed seed repeats the same row of fractions in each run, though where a kill lands
    // still depends on the machine.
    std::mt19937 random(12345);
    std::uniform_int_distribution<long> moment(0,
                                               std::chrono::duration_cast<std::chrono::microseconds>(saveTime).count());
    // Version 1 was saved last, so it is the text on disk when the rounds begin.
    int current = 1, interrupted = 0;
    for (int round = 0; round < 40; ++round) {
        int next = 1 - current;
        std::fflush(nullptr);
        pid_t child = fork();
        if (child == 0)
            _exit(Ini_WriteToFile(versions[next].get(), target_.c_str()) == 0 ? 0 : 1);
        std::this_thread::sleep_for(std::chrono::microseconds(moment(random)));
        // The child may have finished already. Until waitpid collects it, its process id is not
        // given to another process, so the signal cannot hit a stranger.
        kill(child, SIGKILL);
        int status;
        // The file is read only once the child is gone; before that a save could still be
        // replacing it.
        waitpid(child, &status, 0);

        std::string text = ReadWholeFile(target_);
        ASSERT_TRUE(text == texts[current] || text == texts[next])
            << "round " << round << ": " << text.size() << " bytes";
        // A kill before the rename leaves the current version in place, and the next round tries
        // the same change again; after the rename the two versions swap roles.
        current = text == texts[next] ? next : current;
        // A killed save cannot clean up after itself.
        for (const std::string &name : TemporaryFiles()) {
            ++interrupted;
            // Leftovers are removed in each round, so a later round counts only its own.
            fs::remove(At(name));
        }
    }
    // If each kill came too early or too late, the checks above would pass without having tested
    // an interrupted save.
    EXPECT_GT(interrupted, 0) << "no kill landed during a save";
    RecordProperty("interrupted_saves", interrupted);
}

} // namespace
