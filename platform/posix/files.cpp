// File utilities over POSIX.
#include "platform/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>

namespace setwick::detail::platform {

namespace {

// Links followed before the chain counts as a loop, as the kernel does.
constexpr int kMaxLinksFollowed = 40;

// One seam serves the whole file, so the calls of all these routines are counted in one sequence,
// in the order they are made.
FailureSeam g_calls;

// The system calls, each behind the seam.  `call` names the routine and the
// system call, for the test that makes it fail.  Each answers 0 or an errno.

int Lstat(const char *call, const char *path, struct stat *status) {
    // A failure from the seam returns before the system call runs, so the path is not touched and
    // the status stays unfilled.
    if (int error = g_calls.Pass(call))
        return error;
    return lstat(path, status) == 0 ? 0 : errno;
}

// Adds O_CLOEXEC to the caller's flags, so a program started by another thread cannot inherit the
// descriptor. After a failed open() the descriptor is -1; after a failure from the seam it is left
// unset, so callers use it only when the answer is 0.
int Open(const char *call, const char *path, int flags, unsigned permissions, int *descriptor) {
    if (int error = g_calls.Pass(call))
        return error;
    *descriptor = open(path, flags | O_CLOEXEC, static_cast<mode_t>(permissions));
    return *descriptor >= 0 ? 0 : errno;
}

// The descriptor is released whatever close() answers (retrying could close
// one that another thread has opened since), so a failure made by the seam
// releases it too.
int Close(const char *call, int descriptor) {
    int error = g_calls.Pass(call);
    if (close(descriptor) != 0 && error == 0)
        error = errno;
    return error;
}

int Sync(const char *call, int descriptor) {
    if (int error = g_calls.Pass(call))
        return error;
    return fsync(descriptor) == 0 ? 0 : errno;
}

int Unlink(const char *call, const char *path) {
    if (int error = g_calls.Pass(call))
        return error;
    return unlink(path) == 0 ? 0 : errno;
}

void Describe(const struct stat &status, FileInfo *info) {
    // The type bits go into the regular flag alone; the mask 07777 keeps the permission, set-id
    // and sticky bits. A mode of 0100644 gives regular and 0644.
    info->regular = S_ISREG(status.st_mode);
    info->attributes = {static_cast<std::uint32_t>(status.st_mode & 07777), static_cast<std::uint32_t>(status.st_uid),
                        static_cast<std::uint32_t>(status.st_gid)};
}

} // namespace

FailureSeam &FileCallSeam() { return g_calls; }

// Does not follow a link in the last component: a symbolic link is described as itself, so it is
// not regular.
int LookUp(const char *path, FileInfo *info) {
    struct stat status;
    if (int error = Lstat("LookUp lstat", path, &status))
        return error;
    Describe(status, info);
    return 0;
}

// Follows the chain one link at a time, rewriting the path in the caller's buffer until it names
// something that is not a link. Only the last component is resolved; links among the folders stay
// in the text. The info is filled on success only, while after an error the buffer may hold a path
// from partway along the chain.
int ResolveSymbolicLinks(const char *path, char *resolved, std::size_t size, FileInfo *info) {
    std::size_t length = std::strlen(path);
    if (length >= size)
        return ENAMETOOLONG;
    std::memcpy(resolved, path, length + 1);
    for (int followed = 0;; ++followed) {
        struct stat status;
        if (int error = Lstat("ResolveSymbolicLinks lstat", resolved, &status))
            return error; // ENOENT: also a dangling link names a file yet to be made
        if (!S_ISLNK(status.st_mode)) {
            Describe(status, info);
            return 0;
        }
        // The count is of links already replaced, so 40 links in a row still resolve and a 41st
        // gives ELOOP.
        if (followed == kMaxLinksFollowed)
            return ELOOP;
        if (int error = g_calls.Pass("ResolveSymbolicLinks readlink"))
            return error;
        char target[PATH_MAX];
        ssize_t targetLength = readlink(resolved, target, sizeof target);
        if (targetLength < 0)
            return errno;
        // readlink() cuts a long target short without an error and adds no terminator, so a
        // completely filled buffer has to count as too long.
        if (static_cast<std::size_t>(targetLength) >= sizeof target)
            return ENAMETOOLONG;
        // A relative link is relative to the directory that holds it.
        std::size_t keep = target[0] == '/' ? 0 : DirectoryLength(resolved);
        // For "/a/b/link" pointing to "c", 5 bytes are kept and the result is "/a/b/c". It needs 7
        // bytes with its terminator, hence the comparison with >=.
        if (keep + targetLength >= size)
            return ENAMETOOLONG;
        std::memcpy(resolved + keep, target, targetLength);
        resolved[keep + targetLength] = '\0';
    }
}

// Without O_CREAT or O_TRUNC the check neither makes a file nor alters its contents. A symbolic
// link as the last component fails with ELOOP.
int CheckOpenForWriting(const char *path) {
    int descriptor;
    if (int error = Open("CheckOpenForWriting open", path, O_WRONLY | O_NOFOLLOW | O_NOCTTY, 0, &descriptor))
        return error;
    Close("CheckOpenForWriting close", descriptor); // the file could be opened: that is the answer
    return 0;
}

// O_EXCL makes an existing name fail with EEXIST before the unlink is reached, so the probe does
// not delete a file that was already there.
int ProbeCreation(const char *path) {
    int descriptor;
    if (int error = Open("ProbeCreation open", path, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW, 0666, &descriptor))
        return error;
    // The file could be made: that is the answer, whatever its removal says.
    Close("ProbeCreation close", descriptor);
    Unlink("ProbeCreation unlink", path);
    return 0;
}

int CreateExclusive(const char *path, unsigned permissions, int *descriptor) {
    return Open("CreateExclusive open", path, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW, permissions, descriptor);
}

// write() may take fewer bytes than asked: if 4 of 10 are taken, the next round offers the
// remaining 6. After an error, part of the data may already be in the file.
int WriteFile(int descriptor, const void *data, std::size_t size) {
    auto bytes = static_cast<const char *>(data);
    while (size > 0) {
        if (int error = g_calls.Pass("WriteFile write"))
            return error;
        ssize_t written = write(descriptor, bytes, size);
        if (written < 0 && errno == EINTR)
            continue;
        // A write that takes nothing becomes EIO, as errno is not set then and repeating it could
        // loop forever.
        if (written <= 0)
            return written < 0 ? errno : EIO;
        bytes += written;
        size -= static_cast<std::size_t>(written);
    }
    return 0;
}

int SyncFile(int descriptor) { return Sync("SyncFile fsync", descriptor); }

int CloseFile(int descriptor) { return Close("CloseFile close", descriptor); }

int CopyOwnerAndMode(int descriptor, const FileInfo &like) {
    auto mode = static_cast<mode_t>(like.attributes.mode);
    auto owner = static_cast<uid_t>(like.attributes.owner);
    auto group = static_cast<gid_t>(like.attributes.group);
    auto changeOwner = [descriptor](const char *call, uid_t owner, gid_t group) {
        if (int error = g_calls.Pass(call))
            return error;
        return fchown(descriptor, owner, group) == 0 ? 0 : errno;
    };
    // An owner of -1 leaves the owner alone, so the second attempt changes just the group. If that
    // fails too, the file keeps a group the mode was not meant for, and the group's rights are
    // dropped: 02775 becomes 0705.
    if (changeOwner("CopyOwnerAndMode fchown", owner, group) != 0 &&
        changeOwner("CopyOwnerAndMode fchown group", static_cast<uid_t>(-1), group) != 0)
        mode &= ~static_cast<mode_t>(S_ISGID | S_IRWXG);
    // After the change of owner, which clears the set-id bits.
    if (int error = g_calls.Pass("CopyOwnerAndMode fchmod"))
        return error;
    return fchmod(descriptor, mode) == 0 ? 0 : errno;
}

int RenameFile(const char *from, const char *to) {
    if (int error = g_calls.Pass("RenameFile rename"))
        return error;
    return std::rename(from, to) == 0 ? 0 : errno;
}

int DeleteFile(const char *path) { return Unlink("DeleteFile unlink", path); }

// Syncing a file does not cover its name; a creation, rename or removal is made durable by syncing
// the folder.
int SyncDirectoryOf(const char *path) {
    char folder[PATH_MAX];
    if (int error = DirectoryPath(path, folder, sizeof folder))
        return error;
    int descriptor;
    if (int error = Open("SyncDirectoryOf open", folder, O_RDONLY | O_DIRECTORY, 0, &descriptor))
        return error;
    int error = Sync("SyncDirectoryOf fsync", descriptor);
    Close("SyncDirectoryOf close", descriptor);
    return error;
}

int MakeFolder(const char *path, unsigned permissions) {
    if (int error = g_calls.Pass("MakeFolder mkdir"))
        return error;
    return mkdir(path, permissions) == 0 ? 0 : errno;
}

// access() judges by the real user and group IDs, not the effective ones that open() uses.
int CheckAccess(const char *path, int mode) {
    if (int error = g_calls.Pass("CheckAccess access"))
        return error;
    return access(path, mode) == 0 ? 0 : errno;
}

int OpenForReading(const char *path, int *descriptor) {
    return Open("OpenForReading open", path, O_RDONLY | O_NOCTTY, 0, descriptor);
}

int ReadFileSize(int descriptor, std::uint64_t *size) {
    if (int error = g_calls.Pass("ReadFileSize fstat"))
        return error;
    struct stat info;
    if (fstat(descriptor, &info) != 0)
        return errno;
    // The size is meaningful as a byte count for regular files; folders, pipes and devices are
    // refused.
    if (!S_ISREG(info.st_mode))
        return EINVAL;
    *size = static_cast<std::uint64_t>(info.st_size);
    return 0;
}

// Makes one successful read, which may return less than asked. Zero bytes for a nonzero size means
// the end of the file, so a caller wanting everything repeats the call until then.
int ReadFile(int descriptor, void *buffer, std::size_t size, std::size_t *got) {
    *got = 0;
    for (;;) {
        if (int error = g_calls.Pass("ReadFile read"))
            return error;
        ssize_t count = read(descriptor, buffer, size);
        if (count >= 0) {
            *got = static_cast<std::size_t>(count);
            return 0;
        }
        if (errno != EINTR)
            return errno;
    }
}

int CloseReadFile(int descriptor) { return Close("CloseReadFile close", descriptor); }

// Counts the last slash too, so a name can be appended directly: "/a/b" gives 3, "/" gives 1, and
// "b" gives 0.
std::size_t DirectoryLength(const char *path) {
    const char *slash = std::strrchr(path, '/');
    return slash ? static_cast<std::size_t>(slash - path) + 1 : 0;
}

} // namespace setwick::detail::platform
