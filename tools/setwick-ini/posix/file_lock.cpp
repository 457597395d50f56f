#include "file_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "failure.h"

namespace {

std::string FolderOf(const std::string &path) {
    std::size_t slash = path.find_last_of('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// Opens `path` and waits for its lock; -1 with errno set when it cannot
// be opened or locked.
int LockedOpen(const char *path, int flags) {
    int descriptor = open(path, flags | O_RDONLY | O_CLOEXEC);
    if (descriptor < 0)
        return -1;
    while (flock(descriptor, LOCK_EX) != 0) {
        if (errno != EINTR) {
            int error = errno;
            close(descriptor);
            errno = error;
            return -1;
        }
    }
    return descriptor;
}

// Locks the open file if nobody holds its lock: false when somebody does.
bool LockedAtOnce(int descriptor) {
    int result;
    while ((result = flock(descriptor, LOCK_EX | LOCK_NB)) != 0 && errno == EINTR) {
    }
    return result == 0;
}

// Whether the path still names the file open as descriptor (false when it
// names none).
bool StillNamed(int descriptor, const std::string &path) {
    struct stat open, named;
    return fstat(descriptor, &open) == 0 && stat(path.c_str(), &named) == 0 && open.st_dev == named.st_dev &&
           open.st_ino == named.st_ino;
}

} // namespace

FileLock::FileLock(const std::string &path) {
    // Every turn starts under the folder's lock.  The maker of a new file
    // holds it until the file is in place, and meanwhile the library, to
    // learn that the file may be made, puts an empty one under the name for
    // a moment: under the folder's lock, no other command takes that for the
    // file.  The file's own lock is only tried while the folder's is held,
    // and waited for without it, so that two commands never wait for each
    // other; a writer that held it may have replaced the file meanwhile,
    // hence the turn after the wait.
    const std::string folder = FolderOf(path);
    for (;;) {
        int folderLock = LockedOpen(folder.c_str(), O_DIRECTORY);
        if (folderLock < 0)
            throw FileError(path, IniError_AccessDenied);
        int descriptor = open(path.c_str(), O_RDONLY | O_CLOEXEC);
        if (descriptor < 0) {
            int error = errno;
            if (error != ENOENT) {
                close(folderLock);
                throw FileError(path, IniError_FileNotOpenedForReading);
            }
            fileExisted_ = false;
            held_ = folderLock;
            return;
        }
        if (LockedAtOnce(descriptor)) {
            close(folderLock);
            if (StillNamed(descriptor, path)) {
                fileExisted_ = true;
                held_ = descriptor;
                return;
            }
            close(descriptor);
            continue;
        }
        close(folderLock);
        // Somebody changes the file: its turn ends when it lets go.
        while (flock(descriptor, LOCK_EX) != 0 && errno == EINTR) {
        }
        close(descriptor);
    }
}

FileLock::~FileLock() {
    if (held_ >= 0)
        close(static_cast<int>(held_));
}
