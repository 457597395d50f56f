// File utilities over POSIX.
#include "platform/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>

namespace platform {

namespace {

// Links followed before the chain counts as a loop, as the kernel does.
constexpr int kMaxLinksFollowed = 40;

void Describe(const struct stat &status, FileInfo *info) {
    info->regular = S_ISREG(status.st_mode);
    info->mode = status.st_mode & 07777;
    info->owner = status.st_uid;
    info->group = status.st_gid;
}

} // namespace

int GetFileInfo(const char *path, FileInfo *info) {
    struct stat status;
    if (lstat(path, &status) != 0)
        return errno == ENOENT || errno == ENOTDIR ? 0 : -1;
    if (info)
        Describe(status, info);
    return 1;
}

std::size_t DirectoryLength(const char *path) {
    const char *slash = std::strrchr(path, '/');
    return slash ? static_cast<std::size_t>(slash - path) + 1 : 0;
}

int DirectoryPath(const char *path, char *folder, std::size_t size) {
    std::size_t length = DirectoryLength(path);
    if (length == 0)
        path = ".", length = 1;
    if (length >= size)
        return ENAMETOOLONG;
    std::memcpy(folder, path, length);
    folder[length] = '\0';
    return 0;
}

int ResolveSymbolicLinks(const char *path, char *resolved, std::size_t size) {
    std::size_t length = std::strlen(path);
    if (length >= size)
        return ENAMETOOLONG;
    std::memcpy(resolved, path, length + 1);
    for (int followed = 0;; ++followed) {
        struct stat status;
        if (lstat(resolved, &status) != 0)
            return errno == ENOENT ? 0 : errno; // a dangling link names a file yet to be made
        if (!S_ISLNK(status.st_mode))
            return 0;
        if (followed == kMaxLinksFollowed)
            return ELOOP;
        char target[PATH_MAX];
        ssize_t targetLength = readlink(resolved, target, sizeof target);
        if (targetLength < 0)
            return errno;
        if (static_cast<std::size_t>(targetLength) >= sizeof target)
            return ENAMETOOLONG;
        // A relative link is relative to the directory that holds it.
        std::size_t keep = target[0] == '/' ? 0 : DirectoryLength(resolved);
        if (keep + targetLength >= size)
            return ENAMETOOLONG;
        std::memcpy(resolved + keep, target, targetLength);
        resolved[keep + targetLength] = '\0';
    }
}

int CreateExclusive(const char *path, mode_t permissions) {
    int descriptor = open(path, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, permissions);
    return descriptor >= 0 ? descriptor : -errno;
}

int OpenForWriting(const char *path) {
    int descriptor = open(path, O_WRONLY | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC);
    return descriptor >= 0 ? descriptor : -errno;
}

void CopyOwnerAndMode(int descriptor, const FileInfo &like) {
    mode_t mode = like.mode;
    // Who may not give a file away may still keep its group.  Where even
    // that fails, the group bits would open the file to the process's own
    // group, so they are dropped.
    if (fchown(descriptor, like.owner, like.group) != 0 && fchown(descriptor, static_cast<uid_t>(-1), like.group) != 0)
        mode &= ~static_cast<mode_t>(S_ISGID | S_IRWXG);
    // After the change of owner, which clears the set-id bits.  On failure
    // the file keeps the private bits it was created with.
    fchmod(descriptor, mode);
}

int SyncFile(int descriptor) { return fsync(descriptor) == 0 ? 0 : errno; }

int SyncDirectoryOf(const char *path) {
    char folder[PATH_MAX];
    if (int error = DirectoryPath(path, folder, sizeof folder))
        return error;
    int descriptor = open(folder, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (descriptor < 0)
        return errno;
    int result = fsync(descriptor) == 0 ? 0 : errno;
    close(descriptor);
    return result;
}

int RenameFile(const char *from, const char *to) { return std::rename(from, to) == 0 ? 0 : errno; }

int DeleteFile(const char *path) { return unlink(path) == 0 ? 0 : errno; }

} // namespace platform
