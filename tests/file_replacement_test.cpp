// The steps of replacing a file through a temporary file beside it, and the
// file-system routines under them.
#include "toolbox/file_replacement.h"

#include <setwick/ini.h>

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <climits>
#include <filesystem>
#include <string>

#include "platform/files.h"
#include "scratch_directory.h"

namespace {

class FileReplacementTest : public ::testing::Test {
  protected:
    std::string At(const std::string &name) const { return scratch_.At(name); }
    // Any result of LookUp other than 0 counts as absence, a failed look-up included.
    static bool Exists(const std::string &path) {
        platform::FileInfo info;
        return platform::LookUp(path.c_str(), &info) == 0;
    }

    ScratchDirectory scratch_;
    // Bound to the path held by scratch_, which therefore has to be declared, and so constructed,
    // before it.
    const std::string &directory_ = scratch_.Path();
};

TEST_F(FileReplacementTest, WritabilityOfExistingNewAndOtherEntries) {
    WriteWholeFile(At("old.ini"), "keep");
    {
        // The inner block destroys the replacement before the file is read, so the check below
        // also covers what its destructor does.
        toolbox::FileReplacement file;
        ASSERT_EQ(file.ResolveTarget(At("old.ini").c_str()), 0);
        EXPECT_EQ(file.CheckWritable(), 0);
    }
    EXPECT_EQ(ReadWholeFile(At("old.ini")), "keep");
    {
        toolbox::FileReplacement file;
        ASSERT_EQ(file.ResolveTarget(At("new.ini").c_str()), 0);
        EXPECT_EQ(file.CheckWritable(), 0);
    }
    EXPECT_FALSE(Exists(At("new.ini"))) << "the probe file is removed again";

    // A read-only sysfs attribute refuses writing even to root.
    for (const std::string &path : {directory_, At("missing/new.ini"), std::string("/sys/kernel/uevent_seqnum")}) {
        // The attribute is tried only where it exists, since sysfs is found on Linux alone.
        if (path.starts_with("/sys") && !Exists(path))
            continue;
        toolbox::FileReplacement file;
        // Resolving succeeds for each of these paths, even the one in a missing folder; the
        // refusal comes from CheckWritable.
        ASSERT_EQ(file.ResolveTarget(path.c_str()), 0) << path;
        EXPECT_EQ(file.CheckWritable(), IniError_AccessDenied) << path;
    }
}

#ifndef _WIN32 // links and modes; windows/files_test.cpp has the Windows forms
TEST_F(FileReplacementTest, TemporaryNamesSkipTakenOnesAndTheFileReplacesTheTarget) {
    WriteWholeFile(At("ini$$0.TMP"), "");
    ASSERT_EQ(symlink(At("victim").c_str(), At("ini$$1.TMP").c_str()), 0); // dangling, still taken
    WriteWholeFile(At("x.ini"), "old");
    // 0604 is a mode that the usual umasks do not give a new file, so finding it at the end shows
    // that it was copied from the old one.
    ASSERT_EQ(chmod(At("x.ini").c_str(), 0604), 0);
    {
        toolbox::FileReplacement file;
        ASSERT_EQ(file.ResolveTarget(At("x.ini").c_str()), 0);
        // Only "ini$$" of the prefix reaches the name. Numbers 0 and 1 are taken, by a file and by
        // a link, so the file becomes "ini$$2.TMP".
        ASSERT_EQ(file.CreateTemporaryFile("ini$$long", "TMP"), 0);
        EXPECT_TRUE(Exists(At("ini$$2.TMP")));
        EXPECT_EQ(file.Write("da", 2), 0);
        EXPECT_EQ(file.Write("ta", 2), 0);
        // Short writes may still sit in a buffer, so the temporary file is read back only after
        // the sync.
        ASSERT_EQ(file.Sync(), 0);
        EXPECT_EQ(ReadWholeFile(At("ini$$2.TMP")), "data");
        EXPECT_EQ(ReadWholeFile(At("x.ini")), "old") << "the target changes only when the file is moved";
        ASSERT_EQ(file.MoveIntoPlace(), 0);
    }
    EXPECT_EQ(ReadWholeFile(At("x.ini")), "data");
    EXPECT_FALSE(Exists(At("ini$$2.TMP")));
    EXPECT_FALSE(Exists(At("victim"))) << "a planted link is never followed";
    struct stat status;
    ASSERT_EQ(stat(At("x.ini").c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 07777, 0604u) << "the old file's mode is kept";
}
#endif

TEST_F(FileReplacementTest, ContentLargerThanTheBufferArrivesWhole) {
    std::string text;
    for (int i = 0; text.size() < 70000; ++i)
        text += "line " + std::to_string(i) + "\r\n";
    // One write of 40000 bytes follows thousands of small ones. Whatever these left in the buffer
    // has to reach the file first, or the order of text and big would be lost.
    std::string big(40000, 'b');
    {
        toolbox::FileReplacement file;
        ASSERT_EQ(file.ResolveTarget(At("x.ini").c_str()), 0);
        ASSERT_EQ(file.CreateTemporaryFile("ini$$", "TMP"), 0);
        // Steps of 7 do not divide a buffer whose size is a power of two, so pieces fall across
        // its end. The last piece is cut to what is left of the text.
        for (std::size_t at = 0; at < text.size(); at += 7)
            ASSERT_EQ(file.Write(text.data() + at, std::min<std::size_t>(7, text.size() - at)), 0);
        ASSERT_EQ(file.Write(big.data(), big.size()), 0);
        ASSERT_EQ(file.Sync(), 0);
        ASSERT_EQ(file.MoveIntoPlace(), 0);
    }
    EXPECT_EQ(ReadWholeFile(At("x.ini")), text + big);
}

TEST_F(FileReplacementTest, TemporaryFileInTheCurrentDirectoryForABareName) {
    std::filesystem::path previous = std::filesystem::current_path();
    std::filesystem::current_path(directory_);
    // Both outcomes are kept in variables and checked after the old current directory is back. A
    // failed ASSERT returns at once and would leave later tests running in the scratch directory.
    int result;
    bool made;
    {
        toolbox::FileReplacement file;
        result = file.ResolveTarget("x.ini");
        if (result == 0)
            result = file.CreateTemporaryFile("ini$$", "TMP");
        // The bare name is looked up while the scratch directory is still current and the
        // replacement still alive, because its destructor removes the file.
        made = Exists("ini$$0.TMP");
    }
    std::filesystem::current_path(previous);
    ASSERT_EQ(result, 0);
    EXPECT_TRUE(made);
    EXPECT_FALSE(Exists(At("ini$$0.TMP"))) << "an unfinished replacement removes its file";
}

TEST_F(FileReplacementTest, TemporaryFileFailures) {
    // Takes the numbers 0 to 999, after which creation gives up instead of trying 1000.
    for (int n = 0; n < 1000; ++n)
        WriteWholeFile(At("ini$$" + std::to_string(n) + ".TMP"), "");
    toolbox::FileReplacement full;
    ASSERT_EQ(full.ResolveTarget(At("x.ini").c_str()), 0);
    EXPECT_EQ(full.CreateTemporaryFile("ini$$", "TMP"), IniError_NoFreeTempFileName);

    toolbox::FileReplacement missing;
    ASSERT_EQ(missing.ResolveTarget(At("missing/x.ini").c_str()), 0);
    // A folder that is missing is told apart from names that are taken: it has a code of its own.
    EXPECT_EQ(missing.CreateTemporaryFile("ini$$", "TMP"), IniError_TempFileNotCreated);
}

TEST_F(FileReplacementTest, StepsOutOfOrderFailWithoutTouchingAnything) {
    WriteWholeFile(At("x.ini"), "old");
    toolbox::FileReplacement file;
    ASSERT_EQ(file.ResolveTarget(At("x.ini").c_str()), 0);
    // Before there is a temporary file each step returns an error code, and the target keeps its
    // text.
    EXPECT_EQ(file.Write("x", 1), IniError_FileIOError);
    EXPECT_EQ(file.Sync(), IniError_FileIOError);
    EXPECT_EQ(file.MoveIntoPlace(), IniError_FileIOError);
    ASSERT_EQ(file.CreateTemporaryFile("ini$$", "TMP"), 0);
    // Having a temporary file is not enough: the move is refused until Sync has succeeded, even
    // though nothing was written.
    EXPECT_EQ(file.MoveIntoPlace(), IniError_FileIOError) << "not before the content is synced";
    EXPECT_EQ(ReadWholeFile(At("x.ini")), "old");
}

TEST_F(FileReplacementTest, AFailedMoveLeavesTheTargetAndRemovesTheTemporaryFile) {
    // The temporary file gone before the move.
    {
        toolbox::FileReplacement file;
        ASSERT_EQ(file.ResolveTarget(At("x.ini").c_str()), 0);
        ASSERT_EQ(file.CreateTemporaryFile("ini$$", "TMP"), 0);
        ASSERT_EQ(file.Sync(), 0);
        // The removal succeeds only if the file was there, which also confirms that number 0 was
        // used.
        ASSERT_TRUE(std::filesystem::remove(At("ini$$0.TMP")));
        EXPECT_EQ(file.MoveIntoPlace(), IniError_NotFound);
    }
    // A target the move cannot replace: a directory that holds something.
    std::filesystem::create_directory(At("dir"));
    WriteWholeFile(At("dir/inside"), "");
    {
        toolbox::FileReplacement file;
        // CheckWritable, which refuses a directory, is not called here; that is how this target
        // gets as far as the move.
        ASSERT_EQ(file.ResolveTarget(At("dir").c_str()), 0);
        ASSERT_EQ(file.CreateTemporaryFile("ini$$", "TMP"), 0);
        ASSERT_EQ(file.Write("new", 3), 0);
        ASSERT_EQ(file.Sync(), 0);
        // Windows refuses to replace a directory as it refuses any access.
        int refused = file.MoveIntoPlace();
#ifdef _WIN32
        EXPECT_EQ(refused, IniError_AccessDenied);
#else
        EXPECT_EQ(refused, IniError_RenameFailed);
#endif
        // A refused move leaves the temporary file and its content in place. It goes when the
        // replacement is destroyed at the end of the block, as the next check shows.
        EXPECT_EQ(ReadWholeFile(At("ini$$0.TMP")), "new");
    }
    EXPECT_FALSE(Exists(At("ini$$0.TMP")));
    EXPECT_TRUE(Exists(At("dir/inside")));
}

#ifndef _WIN32 // links; windows/files_test.cpp splits Windows paths
TEST_F(FileReplacementTest, PathSplittingAndLinkResolution) {
    // The length includes the closing slash: "a/b/" gives 4 and "/" gives 1, while a bare name has
    // no directory part and gives 0.
    EXPECT_EQ(platform::DirectoryLength("a/b/c.ini"), 4u);
    EXPECT_EQ(platform::DirectoryLength("/c.ini"), 1u);
    EXPECT_EQ(platform::DirectoryLength("c.ini"), 0u);

    std::filesystem::create_directory(At("real"));
    WriteWholeFile(At("real/file.ini"), "");
    // A relative link text counts from the folder of the link, not from the current directory.
    // "absolute" leads to "relative" and from there to the file, two links in a row.
    ASSERT_EQ(symlink("real/file.ini", At("relative").c_str()), 0);
    ASSERT_EQ(symlink(At("relative").c_str(), At("absolute").c_str()), 0);
    ASSERT_EQ(symlink("nowhere.ini", At("dangling").c_str()), 0);
    ASSERT_EQ(symlink("loop", At("loop").c_str()), 0);
    char resolved[PATH_MAX];
    platform::FileInfo info = {};
    EXPECT_EQ(platform::ResolveSymbolicLinks(At("absolute").c_str(), resolved, sizeof resolved, &info), 0);
    EXPECT_EQ(std::string(resolved), At("real/file.ini"));
    EXPECT_TRUE(info.regular);
    // ENOENT still fills in the resolved path, so the caller learns where a file would have to be
    // made, behind a dangling link as well as for a plain name.
    EXPECT_EQ(platform::ResolveSymbolicLinks(At("dangling").c_str(), resolved, sizeof resolved, &info), ENOENT);
    EXPECT_EQ(std::string(resolved), At("nowhere.ini"));
    EXPECT_EQ(platform::ResolveSymbolicLinks(At("plain.ini").c_str(), resolved, sizeof resolved, &info), ENOENT);
    EXPECT_EQ(std::string(resolved), At("plain.ini"));
    EXPECT_EQ(platform::ResolveSymbolicLinks(At("loop").c_str(), resolved, sizeof resolved, &info), ELOOP);
    // The room given is the length of the path ending in "real", too little even for the starting
    // path ending in "absolute". The result is an error and not a shortened path.
    EXPECT_EQ(platform::ResolveSymbolicLinks(At("absolute").c_str(), resolved, At("real").size(), &info), ENAMETOOLONG);
}
#endif

#ifndef _WIN32 // links
TEST_F(FileReplacementTest, ExclusiveCreationRefusesAnyExistingEntry) {
    // The link dangles on purpose: an open that creates without being exclusive would follow it
    // and make "victim".
    ASSERT_EQ(symlink(At("victim").c_str(), At("planted").c_str()), 0);
    int descriptor = -1;
    EXPECT_EQ(platform::CreateExclusive(At("planted").c_str(), 0600, &descriptor), EEXIST);
    EXPECT_EQ(platform::ProbeCreation(At("planted").c_str()), EEXIST);
    EXPECT_FALSE(Exists(At("victim")));
    ASSERT_EQ(platform::CreateExclusive(At("fresh").c_str(), 0600, &descriptor), 0);
    // After a result of 0 the descriptor belongs to the caller, who has to close it.
    EXPECT_EQ(platform::CloseFile(descriptor), 0);
    EXPECT_EQ(platform::CreateExclusive(At("fresh").c_str(), 0600, &descriptor), EEXIST);
}
#endif

} // namespace
