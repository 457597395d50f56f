// Replacing a file through a temporary file beside it.
#include "toolbox/file_routines.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/files.h"

namespace toolbox {

using namespace file_code;

namespace {

constexpr int kTempNames = 1000;
// A directory that refuses one name refuses them all; a few refusals are
// tolerated, for names another process holds in ways the look-up missed.
constexpr int kRefusalsTolerated = 100;
constexpr std::size_t kPrefixKept = 5;

// Whether a file that does not exist yet could be made under the path.  The
// probe file is made exclusively, so a file that appears meanwhile is never
// truncated, and removed again.
enum class Probe { kMade, kRefused, kAppeared };

Probe ProbeByCreating(const char *path) {
    int descriptor = platform::CreateExclusive(path, 0666);
    if (descriptor == -EEXIST)
        return Probe::kAppeared;
    if (descriptor < 0)
        return Probe::kRefused;
    close(descriptor);
    platform::DeleteFile(path);
    return Probe::kMade;
}

bool CanOpenForWriting(const char *path) {
    int descriptor = platform::OpenForWriting(path);
    if (descriptor < 0)
        return false;
    close(descriptor);
    return true;
}

int CodeForRenameError(int error) {
    switch (error) {
    case ENOMEM: return kOutOfMemory;
    case EIO: return kFileIOError;
    case ENOENT: return kNotFound;
    case EPERM:
    case EACCES:
    case EROFS: return kAccessDenied;
    case ENOSPC:
    case EDQUOT: return kDiskFull;
    default: return kRenameFailed;
    }
}

} // namespace

int GetFileWritability(const char *path, int *writable) {
    *writable = 0;
    // Two rounds: a file that appears while a new one is being probed is
    // probed again as an existing one.
    for (int round = 0; round < 2; ++round) {
        platform::FileInfo info;
        int exists = platform::GetFileInfo(path, &info);
        if (exists < 0)
            return kFileStatusUnavailable;
        if (exists) {
            // Replacing a directory, a device or a pipe with a file would
            // destroy what is there, so only plain files count as writable.
            *writable = info.regular && CanOpenForWriting(path) ? 1 : 0;
            return 0;
        }
        Probe probe = ProbeByCreating(path);
        if (probe != Probe::kAppeared) {
            *writable = probe == Probe::kMade ? 1 : 0;
            return 0;
        }
    }
    return 0;
}

int CreateAndOpenTemporaryFile(const char *targetPath, const char *prefix, const char *extension, mode_t permissions,
                               char *tempPath, std::size_t size, FILE **stream) {
    *stream = nullptr;
    int directoryLength = static_cast<int>(platform::DirectoryLength(targetPath));
    int prefixLength = static_cast<int>(strnlen(prefix, kPrefixKept));
    // The longest name, with a three-digit number, must fit.
    if (directoryLength + prefixLength + 3 + 1 + std::strlen(extension) + 1 > size)
        return kTempFileNotCreated;

    int refusals = 0;
    for (int number = 0; number < kTempNames; ++number) {
        std::snprintf(tempPath, size, "%.*s%.*s%d.%s", directoryLength, targetPath, prefixLength, prefix, number,
                      extension);
        int exists = platform::GetFileInfo(tempPath, nullptr);
        if (exists < 0)
            return kFileStatusUnavailable;
        if (exists)
            continue;
        int descriptor = platform::CreateExclusive(tempPath, permissions);
        if (descriptor >= 0) {
            *stream = fdopen(descriptor, "wb");
            if (*stream)
                return 0;
            close(descriptor);
            platform::DeleteFile(tempPath);
            return kOutOfMemory;
        }
        if (descriptor == -EEXIST) // taken since the look-up
            continue;
        if (descriptor == -EACCES && ++refusals <= kRefusalsTolerated)
            continue;
        return kTempFileNotCreated;
    }
    return kNoFreeTempFileName;
}

int DeleteAndRename(const char *tempPath, const char *targetPath) {
    if (int error = platform::RenameFile(tempPath, targetPath))
        return CodeForRenameError(error);
    // The new content is the target's from here on, whatever the sync says;
    // a failure to sync is not a failure to replace.
    platform::SyncDirectoryOf(targetPath);
    return 0;
}

void RemoveFileIfExists(const char *path) { platform::DeleteFile(path); }

} // namespace toolbox
