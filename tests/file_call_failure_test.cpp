// Every file-system call of a save and of a read, made to fail in turn with a
// few errnos.  Each failure must come out as the code for that call and that
// errno, leave the target either the whole old file or the whole new one,
// and leave no temporary file, no open descriptor and (LeakSanitizer checks
// it) no memory behind.
#include <setwick/ini.h>

#include <gtest/gtest.h>
#ifdef _WIN32
#include <windows.h>
#else
#include <unistd.h>
#endif

#include <cerrno>
#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "failing_calls.h"
#include "ini_fixture.h"
#include "platform/files.h"
#include "scratch_directory.h"

namespace {

namespace fs = std::filesystem;

// A failed device, a full one, a refusal, an errno that tells nothing of a
// cause, and a read-only file system and a spent quota: a write, a sync or a
// close tells only rights, memory and space apart, a rename tells these two
// as well.
const int kErrors[] = {EIO, ENOSPC, EACCES, EBUSY, EROFS, platform::kQuotaExceeded};

// The code for an errno met by a write, a sync or a close.
int CodeForWrite(int error) {
    switch (error) {
    case ENOSPC: return IniError_DiskFull;
    case EACCES: return IniError_AccessDenied;
    default: return IniError_FileIOError;
    }
}

// The code for an errno met by the rename.
int CodeForRename(int error) {
    switch (error) {
    case EIO: return IniError_FileIOError;
    case ENOSPC:
    case platform::kQuotaExceeded: return IniError_DiskFull;
    case EACCES:
    case EROFS: return IniError_AccessDenied;
    default: return IniError_RenameFailed;
    }
}

// What the failure of a call with `error` must come to: 0 for a call whose
// failure fails nothing (its answer was had already, or it only adds speed or
// safety), else the operation's code.  Nothing for a call nobody has yet
// thought about.  The calls are named as POSIX and as Windows makes them.
std::optional<int> Expected(const std::string &call, int error) {
    static const std::set<std::string> kLookUps = {"ResolveSymbolicLinks lstat", "ResolveSymbolicLinks readlink",
                                                   "LookUp lstat", "LookUp GetFileAttributesExA"};
    static const std::set<std::string> kTargetProbes = {"CheckOpenForWriting open", "ProbeCreation open",
                                                        "CheckOpenForWriting CreateFileA", "ProbeCreation CreateFileA",
                                                        "CheckOpenForWriting GetFileAttributesExA"};
    static const std::set<std::string> kWrites = {"WriteFile write",           "SyncFile fsync",
                                                  "CloseFile close",           "WriteFile WriteFile",
                                                  "SyncFile FlushFileBuffers", "CloseFile _close"};
    static const std::set<std::string> kHarmless = {"CheckOpenForWriting close",
                                                    "ProbeCreation close",
                                                    "ProbeCreation unlink",
                                                    "CopyOwnerAndMode fchown",
                                                    "CopyOwnerAndMode fchown group",
                                                    "CopyOwnerAndMode fchmod",
                                                    "SyncDirectoryOf open",
                                                    "SyncDirectoryOf fsync",
                                                    "SyncDirectoryOf close",
                                                    "CloseReadFile close",
                                                    "CheckOpenForWriting CloseHandle",
                                                    "ProbeCreation CloseHandle",
                                                    "ProbeCreation DeleteFileA",
                                                    "CopyOwnerAndMode SetFileInformationByHandle",
                                                    "CloseReadFile _close",
                                                    "ReadFileSize fstat",
                                                    "ReadFileSize GetFileSizeEx"};
    // What is under a name cannot be told.
    if (kLookUps.count(call))
        return IniError_FileStatusUnavailable;
    // The target can be neither written nor made.
    if (kTargetProbes.count(call))
        return IniError_AccessDenied;
    // A refused temporary name is passed over for the next one.
    if (call == "CreateExclusive open" || call == "CreateExclusive CreateFileA")
        return error == EACCES ? 0 : IniError_TempFileNotCreated;
    if (kWrites.count(call))
        return CodeForWrite(error);
    if (call == "RenameFile rename" || call == "RenameFile MoveFileExA")
        return CodeForRename(error);
    if (call == "OpenForReading open" || call == "OpenForReading CreateFileA")
        return IniError_FileNotOpenedForReading;
    if (call == "ReadFile read" || call == "ReadFile ReadFile")
        return IniError_ErrorReadingFromFile;
    if (kHarmless.count(call))
        return 0;
    return std::nullopt;
}

// Descriptors on POSIX, handles of every kind on Windows.
int OpenDescriptors() {
#ifdef _WIN32
    DWORD handles = 0;
    GetProcessHandleCount(GetCurrentProcess(), &handles);
    return static_cast<int>(handles);
#else
    return static_cast<int>(std::distance(fs::directory_iterator("/proc/self/fd"), fs::directory_iterator()));
#endif
}

class FileCallFailure : public ::testing::Test {
  protected:
    void SetUp() override {
        // Text enough for several writes and several reads.
        for (int i = 0; i < 1500; ++i) {
            std::string section = "Section" + std::to_string(i / 100);
            std::string tag = "item" + std::to_string(i);
            ASSERT_EQ(Ini_PutRawString(ini_.get(), section.c_str(), tag.c_str(), "a value of a few dozen bytes"), 0);
        }
        ASSERT_EQ(Ini_WriteToFile(ini_.get(), At("reference.ini").c_str()), 0);
        newText_ = ReadWholeFile(At("reference.ini"));
        ASSERT_GT(newText_.size(), 3 * 16384u);
        fs::remove(At("reference.ini"));
        fs::create_directory(At("real"));
    }

    std::string At(const std::string &name) const { return scratch_.At(name); }

    std::vector<std::string> TemporaryFiles() const {
        std::vector<std::string> names;
        for (const std::string &folder : {scratch_.Path(), At("real")})
            for (const auto &entry : fs::directory_iterator(folder))
                if (entry.path().filename().string().starts_with("ini$$"))
                    names.push_back(entry.path().string());
        return names;
    }

    // Fails every call of `operation` in turn with each errno, and checks
    // what each failure came to with `check`(result, what it should be).
    // The names of the calls failed, and how many failures there were.
    template <typename Operation, typename Check, typename Reset>
    std::set<std::string> FailEachCall(Operation operation, Check check, Reset reset) {
        std::set<std::string> failed;
        for (int error : kErrors) {
            SCOPED_TRACE("errno " + std::to_string(error));
            platform::FailureSeam &seam = platform::FileCallSeam();
            failurePoints_ += ForEachFailingCall(
                seam, error,
                [&] {
                    int descriptors = OpenDescriptors();
                    int result = operation();
                    EXPECT_EQ(OpenDescriptors(), descriptors);
                    const char *call = seam.FailedCall();
                    if (!call) {
                        check(result, 0); // the run that failed nothing
                        return;
                    }
                    SCOPED_TRACE(call);
                    failed.insert(call);
                    std::optional<int> expected = Expected(call, error);
                    ASSERT_TRUE(expected) << "nothing is known of what a failure of this call must come to";
                    check(result, *expected);
                },
                reset);
        }
        return failed;
    }

    void TearDown() override { RecordProperty("failure_points", static_cast<int>(failurePoints_)); }

    ScratchDirectory scratch_;
    IniPtr ini_ = NewIni();
    std::string newText_;
    long failurePoints_ = 0;
};

#ifndef _WIN32
TEST_F(FileCallFailure, SavingOverAFileThroughASymbolicLink) {
    const std::string real = At("real/settings.ini"), link = At("settings.ini");
    const std::string oldText = "[Old]\r\nkeep = this\r\n";
    WriteWholeFile(real, oldText);
    ASSERT_EQ(symlink("real/settings.ini", link.c_str()), 0);

    auto save = [&] { return Ini_WriteToFile(ini_.get(), link.c_str()); };
    auto check = [&](int result, int expected) {
        EXPECT_EQ(result, expected);
        EXPECT_EQ(ReadWholeFile(real), result == 0 ? newText_ : oldText);
        EXPECT_TRUE(fs::is_symlink(link));
        EXPECT_EQ(TemporaryFiles(), std::vector<std::string>{});
    };
    std::set<std::string> failed = FailEachCall(save, check, [&] { WriteWholeFile(real, oldText); });
    EXPECT_EQ(failed,
              (std::set<std::string>{"ResolveSymbolicLinks lstat", "ResolveSymbolicLinks readlink",
                                     "CheckOpenForWriting open", "CheckOpenForWriting close", "LookUp lstat",
                                     "CreateExclusive open", "CopyOwnerAndMode fchown", "CopyOwnerAndMode fchmod",
                                     "WriteFile write", "SyncFile fsync", "CloseFile close", "RenameFile rename",
                                     "SyncDirectoryOf open", "SyncDirectoryOf fsync", "SyncDirectoryOf close"}));
}
#else
TEST_F(FileCallFailure, SavingOverAHiddenFile) {
    const std::string target = At("settings.ini");
    const std::string oldText = "[Old]\r\nkeep = this\r\n";
    auto reset = [&] {
        WriteWholeFile(target, oldText);
        SetFileAttributesA(target.c_str(), FILE_ATTRIBUTE_HIDDEN);
    };
    reset();
    auto save = [&] { return Ini_WriteToFile(ini_.get(), target.c_str()); };
    auto check = [&](int result, int expected) {
        EXPECT_EQ(result, expected);
        EXPECT_EQ(ReadWholeFile(target), result == 0 ? newText_ : oldText);
        EXPECT_EQ(TemporaryFiles(), std::vector<std::string>{});
    };
    std::set<std::string> failed = FailEachCall(save, check, reset);
    EXPECT_EQ(failed,
              (std::set<std::string>{"LookUp GetFileAttributesExA", "CheckOpenForWriting GetFileAttributesExA",
                                     "CheckOpenForWriting CreateFileA", "CheckOpenForWriting CloseHandle",
                                     "CreateExclusive CreateFileA", "CopyOwnerAndMode SetFileInformationByHandle",
                                     "WriteFile WriteFile", "SyncFile FlushFileBuffers", "CloseFile _close",
                                     "RenameFile MoveFileExA"}));
}
#endif

TEST_F(FileCallFailure, SavingANewFile) {
    const std::string target = At("new.ini");
    auto save = [&] { return Ini_WriteToFile(ini_.get(), target.c_str()); };
    auto check = [&](int result, int expected) {
        EXPECT_EQ(result, expected);
        if (result == 0)
            EXPECT_EQ(ReadWholeFile(target), newText_);
        else
            EXPECT_FALSE(fs::exists(target));
        EXPECT_EQ(TemporaryFiles(), std::vector<std::string>{});
    };
    std::set<std::string> failed = FailEachCall(save, check, [&] { fs::remove(target); });
#ifdef _WIN32
    EXPECT_EQ(failed, (std::set<std::string>{
                          "LookUp GetFileAttributesExA", "ProbeCreation CreateFileA", "ProbeCreation CloseHandle",
                          "ProbeCreation DeleteFileA", "CreateExclusive CreateFileA", "WriteFile WriteFile",
                          "SyncFile FlushFileBuffers", "CloseFile _close", "RenameFile MoveFileExA"}));
#else
    EXPECT_EQ(failed,
              (std::set<std::string>{"ResolveSymbolicLinks lstat", "ProbeCreation open", "ProbeCreation close",
                                     "ProbeCreation unlink", "LookUp lstat", "CreateExclusive open", "WriteFile write",
                                     "SyncFile fsync", "CloseFile close", "RenameFile rename", "SyncDirectoryOf open",
                                     "SyncDirectoryOf fsync", "SyncDirectoryOf close"}));
#endif
}

TEST_F(FileCallFailure, Reading) {
    const std::string path = At("settings.ini");
    WriteWholeFile(path, newText_);
    auto text = [](IniFile ini) {
        std::string lines;
        Ini_WriteGeneric(
            ini,
            [](void *out, const char *line) {
                *static_cast<std::string *>(out) += std::string(line) + "\r\n";
                return 0;
            },
            &lines);
        return lines;
    };
    auto items = [](IniFile ini) {
        int count = 0;
        const char *name;
        for (int i = 1; Ini_NthSectionName(ini, i, &name) == 1; ++i)
            count += Ini_NumberOfItems(ini, name);
        return count;
    };
    IniPtr read;

    auto load = [&] {
        read = NewIni();
        return Ini_ReadFromFile(read.get(), path.c_str());
    };
    auto check = [&](int result, int expected) {
        EXPECT_EQ(result, expected);
        if (result == 0)
            EXPECT_EQ(text(read.get()), newText_);
        else if (result == IniError_FileNotOpenedForReading)
            EXPECT_EQ(Ini_NumberOfSections(read.get()), 0);
        else
            EXPECT_LE(items(read.get()), items(ini_.get())) << "what was read before the failure stays";
    };
    std::set<std::string> failed = FailEachCall(load, check, [&] { read.reset(); });
#ifdef _WIN32
    EXPECT_EQ(failed,
              (std::set<std::string>{"OpenForReading CreateFileA", "ReadFile ReadFile", "CloseReadFile _close"}));
#else
    EXPECT_EQ(failed, (std::set<std::string>{"OpenForReading open", "ReadFile read", "CloseReadFile close"}));
#endif
}

TEST_F(FileCallFailure, ReadingAndSavingAKeptLayout) {
    // The reference text with LF line ends: a read keeps it, a put changes
    // one line of it, a save writes it in place.
    const std::string path = At("settings.ini");
    std::string oldText;
    for (char c : newText_)
        if (c != '\r')
            oldText += c;
    const std::string changedText = "[Section0]\nitem0 = 1\n" + oldText.substr(oldText.find("item1 = "));
    auto edit = [&] {
        IniPtr kept = NewIni();
        Ini_SetKeepLayout(kept.get(), 1);
        if (int result = Ini_ReadFromFile(kept.get(), path.c_str()))
            return result;
        EXPECT_EQ(Ini_SetAddQuotesToStrings(kept.get(), 0), 1);
        EXPECT_EQ(Ini_PutString(kept.get(), "Section0", "item0", "1"), 0);
        return Ini_WriteToFile(kept.get(), path.c_str());
    };
    auto check = [&](int result, int expected) {
        EXPECT_EQ(result, expected);
        EXPECT_EQ(ReadWholeFile(path), result == 0 ? changedText : oldText);
        EXPECT_EQ(TemporaryFiles(), std::vector<std::string>{});
    };
    WriteWholeFile(path, oldText);
    ASSERT_EQ(edit(), 0);
    ASSERT_EQ(ReadWholeFile(path), changedText);
    WriteWholeFile(path, oldText);
    std::set<std::string> failed = FailEachCall(edit, check, [&] { WriteWholeFile(path, oldText); });
#ifdef _WIN32
    EXPECT_TRUE(failed.count("ReadFile ReadFile") && failed.count("WriteFile WriteFile") &&
                failed.count("RenameFile MoveFileExA"));
#else
    EXPECT_TRUE(failed.count("ReadFile read") && failed.count("WriteFile write") && failed.count("RenameFile rename"));
#endif
}

} // namespace
