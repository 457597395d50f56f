// The Windows side of the file routines: paths split at backslashes, drives
// and never inside a double-byte character, taken temporary names skipped,
// the old file's attributes carried over, bytes written as they are.
#include <setwick/ini.h>

#include <gtest/gtest.h>
#include <windows.h>

#include <filesystem>
#include <string>

#include "ini_fixture.h"
#include "multibyte.h"
#include "platform/files.h"
#include "scratch_directory.h"
#include "toolbox/file_replacement.h"

namespace {

TEST(WindowsPaths, TheDirectoryEndsAtTheLastSlashBackslashOrDrive) {
    struct Case {
        const char *path;
        // Counts the bytes up to and including the last separator, so that a file name can be
        // appended directly. "C:\\dir\\a.ini" gives 7, a drive without a slash gives 2, and a bare
        // name gives 0.
        std::size_t length;
    } cases[] = {
        {"C:\\dir\\a.ini", 7},          {"C:a.ini", 2}, {"a.ini", 0}, {"dir/sub\\a.ini", 8}, {"\\a.ini", 1},
        {"\\\\host\\share\\a.ini", 13}, {"C:\\", 3},    {"dir\\", 4},
    };
    for (const Case &c : cases)
        EXPECT_EQ(platform::DirectoryLength(c.path), c.length) << c.path;
}

TEST(MultiByteWindowsPaths, ABackslashThatEndsACharacterIsNoSeparator) {
    // The bytes below form a double-byte character only in this code page; elsewhere the second
    // one would be an ordinary backslash.
    REQUIRE_CODEPAGE_932();
    // 0x83 0x5C is one character in code page 932.
    EXPECT_EQ(platform::DirectoryLength("dir\\\x83\x5C.ini"), 4u);
    // Two bytes for the character and one for the real separator after it make 3.
    EXPECT_EQ(platform::DirectoryLength("\x83\x5C\\a.ini"), 3u);
}

class WindowsReplacement : public ::testing::Test {
  protected:
    std::string At(const std::string &name) const { return scratch_.At(name); }
    // Gives each test a directory of its own, so the temporary names taken in one test do not
    // shift those expected in another.
    ScratchDirectory scratch_;
};

TEST_F(WindowsReplacement, TakenNamesAreSkippedAndTheAttributesCarriedOver) {
    // Numbers 0 and 1 are taken, one by a file and one by a directory, so the search has to go on
    // to 2 whatever kind of entry is in the way.
    WriteWholeFile(At("ini$$0.TMP"), "");
    std::filesystem::create_directory(At("ini$$1.TMP"));
    WriteWholeFile(At("x.ini"), "old");
    ASSERT_TRUE(SetFileAttributesA(At("x.ini").c_str(), FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_ARCHIVE));
    {
        // The order of calls matters: the target is resolved and checked first, then a temporary
        // file is filled and synced beside it, and only the move touches the target. The block
        // ends the object's life before the final state is checked.
        toolbox::FileReplacement file;
        ASSERT_EQ(file.ResolveTarget(At("x.ini").c_str()), 0);
        ASSERT_EQ(file.CheckWritable(), 0);
        ASSERT_EQ(file.CreateTemporaryFile("ini$$", "TMP"), 0);
        EXPECT_TRUE(std::filesystem::exists(At("ini$$2.TMP")));
        // Five bytes: three letters, a carriage return and a line feed. An added carriage return
        // would show in the comparison after the move.
        ASSERT_EQ(file.Write("new\r\n", 5), 0);
        ASSERT_EQ(file.Sync(), 0);
        EXPECT_EQ(ReadWholeFile(At("x.ini")), "old") << "the target changes only when the file is moved";
        ASSERT_EQ(file.MoveIntoPlace(), 0);
    }
    EXPECT_EQ(ReadWholeFile(At("x.ini")), "new\r\n");
    EXPECT_FALSE(std::filesystem::exists(At("ini$$2.TMP")));
    EXPECT_TRUE(GetFileAttributesA(At("x.ini").c_str()) & FILE_ATTRIBUTE_HIDDEN);
}

TEST_F(WindowsReplacement, AReadOnlyFileIsNotReplaced) {
    WriteWholeFile(At("x.ini"), "old");
    ASSERT_TRUE(SetFileAttributesA(At("x.ini").c_str(), FILE_ATTRIBUTE_READONLY));
    IniPtr ini = NewIni();
    ASSERT_EQ(Ini_PutInt(ini.get(), "S", "t", 1), 0);
    EXPECT_EQ(Ini_WriteToFile(ini.get(), At("x.ini").c_str()), IniError_AccessDenied);
    EXPECT_EQ(ReadWholeFile(At("x.ini")), "old");
    // Windows does not delete a file marked read-only, so the mark is taken off to let the scratch
    // directory be cleaned up.
    SetFileAttributesA(At("x.ini").c_str(), FILE_ATTRIBUTE_NORMAL);
}

TEST_F(WindowsReplacement, ExclusiveCreationRefusesAnExistingEntry) {
    std::filesystem::create_directory(At("folder"));
    int descriptor = -1;
    // A directory of that name counts as existing just as a file does.
    EXPECT_EQ(platform::CreateExclusive(At("folder").c_str(), 0600, &descriptor), EEXIST);
    ASSERT_EQ(platform::CreateExclusive(At("fresh").c_str(), 0600, &descriptor), 0);
    ASSERT_EQ(platform::WriteFile(descriptor, "a\nb", 3), 0);
    EXPECT_EQ(platform::CloseFile(descriptor), 0);
    EXPECT_EQ(ReadWholeFile(At("fresh")), "a\nb") << "no text mode in between";
    // The file made above is now itself the obstacle, and asking whether it could be created gives
    // the same answer as trying.
    EXPECT_EQ(platform::CreateExclusive(At("fresh").c_str(), 0600, &descriptor), EEXIST);
    EXPECT_EQ(platform::ProbeCreation(At("fresh").c_str()), EEXIST);
}

} // namespace
