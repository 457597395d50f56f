// The file system as the library sees it: whether a file exists and what it
// is, where a path's directory ends, and the few POSIX calls whose failures
// the file routines turn into the library's codes.
#pragma once

#include <sys/types.h>

#include <cstddef>

namespace platform {

struct FileInfo {
    bool regular; // a plain file (not a directory, device, pipe or link)
    mode_t mode;  // permission bits, with set-id and sticky bits
    uid_t owner;
    gid_t group;
};

// 1 when something exists under the path (a symbolic link counts, whether or
// not it points anywhere, and is not followed), 0 when nothing does, -1 when
// the file system cannot say.  `info` may be null.
int GetFileInfo(const char *path, FileInfo *info);

// Length of the directory part of a path, its last slash included: 4 for
// "a/b/c.ini", 0 for a bare file name (the current directory).
std::size_t DirectoryLength(const char *path);

// The directory part of a path as a path of its own ("." for a bare file
// name), written into `folder` (`size` bytes).  0, or ENAMETOOLONG.
int DirectoryPath(const char *path, char *folder, std::size_t size);

// Where a path ends up once symbolic links in its last component are
// followed, written into `resolved` (`size` bytes).  0, or an errno: ELOOP
// for too many links, ENAMETOOLONG when the result does not fit, or the
// errno of a failed look-up.
int ResolveSymbolicLinks(const char *path, char *resolved, std::size_t size);

// Creates and opens a new file for writing, failing with EEXIST when any
// entry, a symbolic link included, already has that name: nothing planted
// there can redirect the write.  The descriptor, or -errno.
int CreateExclusive(const char *path, mode_t permissions);

// Opens an existing file for writing without changing it, and without
// following a symbolic link.  The descriptor, or -errno.
int OpenForWriting(const char *path);

// Gives the open file the owner, group and permission bits of `like`, as far
// as the process may set them.  Failures are ignored: a file created private
// stays private when its bits cannot be widened.
void CopyOwnerAndMode(int descriptor, const FileInfo &like);

// Writes the file's data to the device.  0, or an errno.
int SyncFile(int descriptor);
// Makes the entries of the directory holding `path` (a rename into it)
// durable.  0, or an errno.
int SyncDirectoryOf(const char *path);

// Replaces `to` with `from` in one step.  0, or an errno.
int RenameFile(const char *from, const char *to);
// 0, or an errno.
int DeleteFile(const char *path);

} // namespace platform
