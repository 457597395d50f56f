// Replacing a file through a temporary file beside it.
#include "toolbox/file_replacement.h"

#include <setwick/ini.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace setwick::detail::toolbox {

namespace {

constexpr int kTempNames = 1000;
// A directory that refuses one name refuses them all; a few refusals are
// tolerated, for names another process holds in ways the look-up missed.
constexpr int kRefusalsTolerated = 100;
constexpr std::size_t kPrefixKept = 5;
constexpr std::size_t kBufferSize = 16384;
// The old file's owner and mode are given to the temporary file before any
// content goes in; until then it is private.
constexpr unsigned kPrivateMode = 0600;
constexpr unsigned kDefaultMode = 0666;

bool NothingThere(int error) { return error == ENOENT || error == ENOTDIR; }

} // namespace

int WriteErrorCode(int error) {
    switch (error) {
    case EPERM:
    case EACCES: return IniError_AccessDenied;
    case ENOMEM: return IniError_OutOfMemory;
    case ENOSPC: return IniError_DiskFull;
    default: return IniError_FileIOError;
    }
}

int RenameErrorCode(int error) {
    switch (error) {
    case EPERM:
    case EACCES:
    case EROFS: return IniError_AccessDenied;
    case ENOMEM: return IniError_OutOfMemory;
    case ENOSPC:
    case platform::kQuotaExceeded: return IniError_DiskFull;
    case EIO: return IniError_FileIOError;
    case ENOENT: return IniError_NotFound;
    default: return IniError_RenameFailed;
    }
}

FileReplacement::~FileReplacement() {
    if (descriptor_ >= 0)
        platform::CloseFile(descriptor_);
    if (temporaryMade_)
        platform::DeleteFile(temporary_);
}

int FileReplacement::ResolveTarget(const char *path) {
    int error = platform::ResolveSymbolicLinks(path, target_, sizeof target_, &old_);
    targetExists_ = error == 0;
    switch (error) {
    case 0:
    case ENOENT: return 0;
    case ENAMETOOLONG: return IniError_TempFileNotCreated;
    case ELOOP: return IniError_FileIOError;
    default: return IniError_FileStatusUnavailable;
    }
}

int FileReplacement::CheckWritable() {
    // Two rounds: a file that appears while a new one is being probed is
    // looked at again as an existing one.
    for (int round = 0; round < 2; ++round) {
        if (targetExists_)
            return old_.regular && platform::CheckOpenForWriting(target_) == 0 ? 0 : IniError_AccessDenied;
        int probe = platform::ProbeCreation(target_);
        if (probe != EEXIST)
            return probe == 0 ? 0 : IniError_AccessDenied;
        int error = platform::LookUp(target_, &old_);
        if (error != 0 && !NothingThere(error))
            return IniError_FileStatusUnavailable;
        targetExists_ = error == 0;
    }
    return IniError_AccessDenied;
}

int FileReplacement::CreateTemporaryFile(const char *prefix, const char *extension) {
    int directoryLength = static_cast<int>(platform::DirectoryLength(target_));
    int prefixLength = static_cast<int>(strnlen(prefix, kPrefixKept));
    // The longest name, with a three-digit number, must fit.
    if (directoryLength + prefixLength + 3 + 1 + std::strlen(extension) + 1 > sizeof temporary_)
        return IniError_TempFileNotCreated;

    int refusals = 0;
    for (int number = 0; number < kTempNames; ++number) {
        std::snprintf(temporary_, sizeof temporary_, "%.*s%.*s%d.%s", directoryLength, target_, prefixLength, prefix,
                      number, extension);
        platform::FileInfo taken;
        int error = platform::LookUp(temporary_, &taken);
        if (error == 0)
            continue;
        if (!NothingThere(error))
            return IniError_FileStatusUnavailable;
        error = platform::CreateExclusive(temporary_, targetExists_ ? kPrivateMode : kDefaultMode, &descriptor_);
        if (error == 0) {
            temporaryMade_ = true;
            // Failures leave the file private, never wider than the old one.
            if (targetExists_)
                platform::CopyOwnerAndMode(descriptor_, old_);
            buffer_ = AllocateOwned<char>(kBufferSize);
            return buffer_ ? 0 : IniError_OutOfMemory;
        }
        if (error == EEXIST) // taken since the look-up
            continue;
        if (error == EACCES && ++refusals <= kRefusalsTolerated)
            continue;
        return IniError_TempFileNotCreated;
    }
    return IniError_NoFreeTempFileName;
}

int FileReplacement::Write(const char *data, std::size_t size) {
    if (!buffer_)
        return IniError_FileIOError; // no temporary file to write to
    if (size > kBufferSize - buffered_)
        if (int result = WriteBuffer())
            return result;
    if (size >= kBufferSize) {
        int error = platform::WriteFile(descriptor_, data, size);
        return error ? WriteErrorCode(error) : 0;
    }
    std::memcpy(buffer_.get() + buffered_, data, size);
    buffered_ += size;
    return 0;
}

int FileReplacement::WriteBuffer() {
    int error = platform::WriteFile(descriptor_, buffer_.get(), buffered_);
    buffered_ = 0;
    return error ? WriteErrorCode(error) : 0;
}

int FileReplacement::Sync() {
    if (!buffer_)
        return IniError_FileIOError; // no temporary file to sync
    int result = WriteBuffer();
    if (result == 0)
        if (int error = platform::SyncFile(descriptor_))
            result = WriteErrorCode(error);
    int closed = platform::CloseFile(descriptor_);
    descriptor_ = -1;
    buffer_.reset();
    if (result == 0 && closed)
        result = WriteErrorCode(closed);
    return result;
}

int FileReplacement::MoveIntoPlace() {
    if (!temporaryMade_ || descriptor_ >= 0)
        return IniError_FileIOError; // nothing complete to move
    if (int error = platform::RenameFile(temporary_, target_))
        return RenameErrorCode(error);
    temporaryMade_ = false;
    platform::SyncDirectoryOf(target_);
    return 0;
}

} // namespace setwick::detail::toolbox
