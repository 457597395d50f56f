// The routines that replace a file through a temporary file beside it.
#include "toolbox/file_routines.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <filesystem>
#include <string>

#include "platform/files.h"
#include "scratch_directory.h"

namespace {

using namespace toolbox::file_code;

class FileRoutines : public ::testing::Test {
  protected:
    std::string At(const std::string &name) const { return scratch_.At(name); }
    static bool Exists(const std::string &path) { return platform::GetFileInfo(path.c_str(), nullptr) == 1; }

    ScratchDirectory scratch_;
    const std::string &directory_ = scratch_.Path();
};

TEST_F(FileRoutines, WritabilityOfExistingNewAndOtherEntries) {
    int writable = -1;
    WriteWholeFile(At("old.ini"), "keep");
    EXPECT_EQ(toolbox::GetFileWritability(At("old.ini").c_str(), &writable), 0);
    EXPECT_EQ(writable, 1);
    EXPECT_EQ(ReadWholeFile(At("old.ini")), "keep");

    EXPECT_EQ(toolbox::GetFileWritability(At("new.ini").c_str(), &writable), 0);
    EXPECT_EQ(writable, 1);
    EXPECT_FALSE(Exists(At("new.ini"))) << "the probe file is removed again";

    // A read-only sysfs attribute refuses writing even to root.
    for (const std::string &path : {directory_, At("missing/new.ini"), std::string("/sys/kernel/uevent_seqnum")}) {
        if (path.starts_with("/sys") && !Exists(path))
            continue;
        writable = -1;
        EXPECT_EQ(toolbox::GetFileWritability(path.c_str(), &writable), 0) << path;
        EXPECT_EQ(writable, 0) << path;
    }
}

TEST_F(FileRoutines, TemporaryNamesSkipTakenOnesInTheTargetsDirectory) {
    WriteWholeFile(At("ini$$0.TMP"), "");
    ASSERT_EQ(symlink(At("victim").c_str(), At("ini$$1.TMP").c_str()), 0); // dangling, still taken
    char path[PATH_MAX];
    FILE *stream = nullptr;
    ASSERT_EQ(
        toolbox::CreateAndOpenTemporaryFile(At("x.ini").c_str(), "ini$$long", "TMP", 0600, path, sizeof path, &stream),
        0);
    EXPECT_EQ(std::string(path), At("ini$$2.TMP"));
    ASSERT_NE(stream, nullptr);
    std::fputs("data", stream);
    std::fclose(stream);
    EXPECT_EQ(ReadWholeFile(path), "data");
    EXPECT_FALSE(Exists(At("victim"))) << "a planted link is never followed";
    struct stat status;
    ASSERT_EQ(stat(path, &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0600u);
}

TEST_F(FileRoutines, TemporaryFileInTheCurrentDirectoryForABareName) {
    std::filesystem::path previous = std::filesystem::current_path();
    std::filesystem::current_path(directory_);
    char path[PATH_MAX];
    FILE *stream = nullptr;
    int result = toolbox::CreateAndOpenTemporaryFile("x.ini", "ini$$", "TMP", 0600, path, sizeof path, &stream);
    std::filesystem::current_path(previous);
    ASSERT_EQ(result, 0);
    std::fclose(stream);
    EXPECT_EQ(std::string(path), "ini$$0.TMP");
    EXPECT_TRUE(Exists(At("ini$$0.TMP")));
}

TEST_F(FileRoutines, TemporaryFileFailures) {
    for (int n = 0; n < 1000; ++n)
        WriteWholeFile(At("ini$$" + std::to_string(n) + ".TMP"), "");
    char path[PATH_MAX];
    FILE *stream = nullptr;
    EXPECT_EQ(
        toolbox::CreateAndOpenTemporaryFile(At("x.ini").c_str(), "ini$$", "TMP", 0600, path, sizeof path, &stream),
        kNoFreeTempFileName);
    EXPECT_EQ(stream, nullptr);

    // A directory that does not exist, and a name that would not fit.
    EXPECT_EQ(toolbox::CreateAndOpenTemporaryFile(At("missing/x.ini").c_str(), "ini$$", "TMP", 0600, path, sizeof path,
                                                  &stream),
              kTempFileNotCreated);
    std::string target = At("x.ini");
    EXPECT_EQ(toolbox::CreateAndOpenTemporaryFile(target.c_str(), "ini$$", "TMP", 0600, path,
                                                  directory_.size() + sizeof "/ini$$999.TMP" - 1, &stream),
              kTempFileNotCreated);
    EXPECT_EQ(stream, nullptr);
}

TEST_F(FileRoutines, RenameReplacesTheTargetInOneStep) {
    WriteWholeFile(At("t.tmp"), "new");
    WriteWholeFile(At("x.ini"), "old");
    EXPECT_EQ(toolbox::DeleteAndRename(At("t.tmp").c_str(), At("x.ini").c_str()), 0);
    EXPECT_EQ(ReadWholeFile(At("x.ini")), "new");
    EXPECT_FALSE(Exists(At("t.tmp")));

    EXPECT_EQ(toolbox::DeleteAndRename(At("t.tmp").c_str(), At("x.ini").c_str()), kNotFound);
    EXPECT_EQ(ReadWholeFile(At("x.ini")), "new");

    // A failed rename leaves the target and the temporary file as they were.
    std::filesystem::create_directory(At("dir"));
    WriteWholeFile(At("dir/inside"), "");
    WriteWholeFile(At("t.tmp"), "newer");
    EXPECT_EQ(toolbox::DeleteAndRename(At("t.tmp").c_str(), At("dir").c_str()), kRenameFailed);
    EXPECT_EQ(ReadWholeFile(At("t.tmp")), "newer");
    EXPECT_TRUE(Exists(At("dir/inside")));

    toolbox::RemoveFileIfExists(At("t.tmp").c_str());
    EXPECT_FALSE(Exists(At("t.tmp")));
    toolbox::RemoveFileIfExists(At("t.tmp").c_str());
}

TEST_F(FileRoutines, PathSplittingAndLinkResolution) {
    EXPECT_EQ(platform::DirectoryLength("a/b/c.ini"), 4u);
    EXPECT_EQ(platform::DirectoryLength("/c.ini"), 1u);
    EXPECT_EQ(platform::DirectoryLength("c.ini"), 0u);

    std::filesystem::create_directory(At("real"));
    ASSERT_EQ(symlink("real/file.ini", At("relative").c_str()), 0);
    ASSERT_EQ(symlink(At("relative").c_str(), At("absolute").c_str()), 0);
    ASSERT_EQ(symlink("loop", At("loop").c_str()), 0);
    char resolved[PATH_MAX];
    EXPECT_EQ(platform::ResolveSymbolicLinks(At("absolute").c_str(), resolved, sizeof resolved), 0);
    EXPECT_EQ(std::string(resolved), At("real/file.ini"));
    EXPECT_EQ(platform::ResolveSymbolicLinks(At("plain.ini").c_str(), resolved, sizeof resolved), 0);
    EXPECT_EQ(std::string(resolved), At("plain.ini"));
    EXPECT_EQ(platform::ResolveSymbolicLinks(At("loop").c_str(), resolved, sizeof resolved), ELOOP);
    EXPECT_EQ(platform::ResolveSymbolicLinks(At("absolute").c_str(), resolved, At("real").size()), ENAMETOOLONG);
}

TEST_F(FileRoutines, ExclusiveCreationRefusesAnyExistingEntry) {
    ASSERT_EQ(symlink(At("victim").c_str(), At("planted").c_str()), 0);
    EXPECT_EQ(platform::CreateExclusive(At("planted").c_str(), 0600), -EEXIST);
    EXPECT_FALSE(Exists(At("victim")));
    int descriptor = platform::CreateExclusive(At("fresh").c_str(), 0600);
    ASSERT_GE(descriptor, 0);
    close(descriptor);
    EXPECT_EQ(platform::CreateExclusive(At("fresh").c_str(), 0600), -EEXIST);
}

} // namespace
