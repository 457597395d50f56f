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

int LockedOpen(const char *path, int flags) {
    int descriptor = open(path, flags | O_RDONLY | O_CLOEXEC);
    if (descriptor < 0)
        return -1;
    while (flock(descriptor, LOCK_EX) != 0) {
        if (errno != EINTR) {
            close(descriptor);
            return -1;
        }
    }
    return descriptor;
}

// Whether the path still names the file open as descriptor (false when it
// names none).
bool StillNamed(int descriptor, const std::string &path) {
    struct stat open, named;
    return fstat(descriptor, &open) == 0 && stat(path.c_str(), &named) == 0 && open.st_dev == named.st_dev &&
           open.st_ino == named.st_ino;
}

bool Exists(const std::string &path) {
    struct stat info;
    return stat(path.c_str(), &info) == 0;
}

} // namespace

FileLock::FileLock(const std::string &path) {
    // Each turn takes one lock and checks that it still guards the file: a
    // writer that held the lock before may have replaced or made the file.
    for (;;) {
        int descriptor = LockedOpen(path.c_str(), 0);
        if (descriptor >= 0) {
            fileExisted_ = true;
            if (StillNamed(descriptor, path)) {
                held_ = descriptor;
                return;
            }
        } else if (errno == ENOENT) {
            // Makers of the file wait for each other on its folder; whoever
            // comes second finds the file made and locks it instead.
            fileExisted_ = false;
            std::string folder = FolderOf(path);
            descriptor = LockedOpen(folder.c_str(), O_DIRECTORY);
            if (descriptor < 0)
                throw FileError(path, IniError_AccessDenied);
            if (!Exists(path)) {
                held_ = descriptor;
                return;
            }
        } else {
            throw FileError(path, IniError_FileNotOpenedForReading);
        }
        close(descriptor);
    }
}

FileLock::~FileLock() {
    if (held_ >= 0)
        close(static_cast<int>(held_));
}
