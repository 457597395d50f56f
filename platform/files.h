// The file system as the library sees it.  Every routine here answers 0 or
// an errno, and hands its results out through its pointer arguments.  Every
// system call they make passes the file-call seam first, so that a test can
// fail any single one of them.
//
// Errors are errno values on every system: the Windows implementation turns
// the system's error codes into the errno of the same meaning.  Paths are
// byte texts: UTF-8 or the locale's character set on POSIX, the process's
// ANSI code page on Windows (the same texts the library handles).
#pragma once

#include <cerrno>
#include <cstddef>
#include <cstdint>

#include "platform/failure_seam.h"

namespace setwick::detail::platform {

// The seam of every file-system call below.  The name a call passes it with
// is the routine's and the system call's, as in "WriteFile write".
FailureSeam &FileCallSeam();

// What a replacement carries over from the file it replaces, in the
// system's own terms; only the platform looks inside.  POSIX: the permission
// bits (with set-id and sticky bits), the owning user and group.  Windows:
// the attribute flags (hidden, system, archive, not indexed); owner and
// group are 0, and the rights are those the folder passes on to new files.
struct FileAttributes {
    std::uint32_t mode;
    std::uint32_t owner;
    std::uint32_t group;
};

struct FileInfo {
    bool regular; // a plain file (not a directory, device, pipe or link)
    FileAttributes attributes;
};

// The errno of a write refused for the user's disk quota, where the system
// tells it apart from ENOSPC; -1 (no errno) where it does not.
#ifdef EDQUOT
inline constexpr int kQuotaExceeded = EDQUOT;
#else
inline constexpr int kQuotaExceeded = -1;
#endif

// What is under the path; a symbolic link is described, not followed.  0,
// or an errno: ENOENT or ENOTDIR when nothing is there.
int LookUp(const char *path, FileInfo *info);

// Where a path ends up once symbolic links in its last component are
// followed, written into `resolved` (`size` bytes), and what is there.  0;
// ENOENT when nothing is there yet (`resolved` then names the file a write
// would make, also at the end of a dangling link); or an errno: ELOOP for
// too many links, ENAMETOOLONG when the result does not fit, or that of a
// failed look-up.  On Windows the path is taken as it is: a link there is
// replaced like a file.
int ResolveSymbolicLinks(const char *path, char *resolved, std::size_t size, FileInfo *info);

// Whether an existing file may be opened for writing: it is opened, without
// following a symbolic link and without being changed, and closed again.  0,
// or the errno of the refusal.
int CheckOpenForWriting(const char *path);

// Whether a file could be made where none is: one is made exclusively, so
// that a file appearing meanwhile is never truncated, and removed again.  0,
// EEXIST when something appeared under the name, or the errno of the
// refusal.
int ProbeCreation(const char *path);

// Creates and opens a new file for writing, failing with EEXIST when any
// entry, a symbolic link included, already has that name: nothing planted
// there can redirect the write.  `permissions` are POSIX permission bits
// (less the umask); Windows gives a new file the rights its folder passes on.
// 0 and the descriptor, or an errno.
int CreateExclusive(const char *path, unsigned permissions, int *descriptor);

// Writes all `size` bytes.  0, or an errno.
int WriteFile(int descriptor, const void *data, std::size_t size);
// Writes the file's data to the device.  0, or an errno.
int SyncFile(int descriptor);
// Releases the descriptor, also when the close reports an error.  0, or an
// errno.
int CloseFile(int descriptor);

// Gives the open file the attributes of `like`: the owner, group and
// permission bits on POSIX, as far as the process may set them; the
// attribute flags on Windows.  A user who may not give the file away may
// still keep its group; where even that fails, the group bits are dropped,
// since they would open the file to the process's own group.  0, or the
// errno of a failed change, after which the file keeps the bits it was
// created with.
int CopyOwnerAndMode(int descriptor, const FileInfo &like);

// Replaces `to` with `from` in one step (on Windows a move that replaces the
// target and returns once the move is on the device).  0, or an errno.
int RenameFile(const char *from, const char *to);
// 0, or an errno.
int DeleteFile(const char *path);
// Makes the entries of the directory holding `path` (a rename into it)
// durable.  0, or an errno.  Nothing to do on Windows, whose move writes
// through.
int SyncDirectoryOf(const char *path);

// Opens a file for reading.  0 and the descriptor, or an errno.
int OpenForReading(const char *path, int *descriptor);
// The size of a plain file opened for reading, which a reader may size what
// it keeps by.  0 and `*size`, or an errno (also for what is no plain
// file): then the size is not known.
int ReadFileSize(int descriptor, std::uint64_t *size);
// Reads up to `size` bytes with one read (retried when a signal interrupts
// it); `*got` is the count read, 0 at the end of the file.  0, or an errno.
int ReadFile(int descriptor, void *buffer, std::size_t size, std::size_t *got);
// Releases a descriptor opened for reading, also when the close reports an
// error; nothing was written through it, so nothing can be lost.  0, or an
// errno.
int CloseReadFile(int descriptor);

// The key store's folder calls, which only a system whose key store lives
// in files has.  Makes a folder with the permission bits (less the umask).
// 0, or an errno: EEXIST when something already has the name.
int MakeFolder(const char *path, unsigned permissions);
// Whether the process may reach the path, links followed, in the way `mode`
// asks (F_OK, or R_OK and W_OK, as access() takes them).  0, or the errno of
// the refusal: ENOENT or ENOTDIR when nothing is there.
int CheckAccess(const char *path, int mode);

// Length of the directory part of a path, its last slash included: 4 for
// "a/b/c.ini", 0 for a bare file name (the current directory).  On Windows a
// backslash or a drive's colon ends the directory part as well (7 for
// "C:\dir\a.ini", 2 for "C:a.ini"), never the trail byte of a double-byte
// character.
std::size_t DirectoryLength(const char *path);

// The directory part of a path as a path of its own ("." for a bare file
// name), written into `folder` (`size` bytes).  0, or ENAMETOOLONG.
int DirectoryPath(const char *path, char *folder, std::size_t size);

} // namespace setwick::detail::platform
namespace platform = setwick::detail::platform;
