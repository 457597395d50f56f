// Routines for replacing a file safely: probing whether a target can be
// written, creating a temporary file beside it, and moving that file into
// its place in one step.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <cstdio>

namespace toolbox {

// The codes these routines return; the INI library's codes of the same names
// have the same values.
namespace file_code {
constexpr int kOutOfMemory = -12;
constexpr int kFileStatusUnavailable = -91;
constexpr int kFileIOError = -93;
constexpr int kNotFound = -94;
constexpr int kAccessDenied = -95;
constexpr int kDiskFull = -97;
constexpr int kRenameFailed = -100;
constexpr int kNoFreeTempFileName = -5003;
constexpr int kTempFileNotCreated = -5004;
} // namespace file_code

// Sets `writable` to 1 when the file can be opened for writing, or made when
// it does not exist yet, and to 0 otherwise.  The path names the file itself:
// anything else under it (a directory, a device, a pipe, a symbolic link)
// counts as not writable.  A file that
// did not exist is removed again and an existing one is left unchanged.
// 0, or kFileStatusUnavailable when the file system cannot say whether the
// file exists.
int GetFileWritability(const char *path, int *writable);

// Creates a new file named `prefix` (at most 5 characters of it), a number
// from 0 to 999 and "." `extension`, in the directory of `targetPath`,
// trying the numbers in turn and skipping every name that is taken.  The
// file is created with `permissions` (less the umask), never through an
// entry planted under its name.  Its path goes into `tempPath` (`size`
// bytes) and the stream, open for writing, into `stream`.  0, or
// kFileStatusUnavailable, kNoFreeTempFileName, kTempFileNotCreated (also
// when the name would not fit into `tempPath`) or kOutOfMemory.  Nothing is left on disk
// when it fails.
int CreateAndOpenTemporaryFile(const char *targetPath, const char *prefix, const char *extension, mode_t permissions,
                               char *tempPath, std::size_t size, FILE **stream);

// Moves the temporary file onto the target, replacing the target in one
// step: at every moment the target is either the old file or the new one.
// The directory is then synced, so the new entry survives a crash.  0, or
// kOutOfMemory, kFileIOError, kNotFound, kAccessDenied, kDiskFull or
// kRenameFailed; the old target is untouched and the temporary file stays
// where it was when the move fails.
int DeleteAndRename(const char *tempPath, const char *targetPath);

// Deletes the file when there is one; failures are ignored.
void RemoveFileIfExists(const char *path);

} // namespace toolbox
