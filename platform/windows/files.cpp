// File utilities over the Windows API, in the process's ANSI code page.
//
// The descriptors handed out are those of the C runtime, each owning the
// system's handle (_open_osfhandle), so that the interface stays the same on
// every system; the calls here go to the handle itself.
#include <windows.h>
// The interface has a DeleteFile of its own.
#undef DeleteFile

#include <fcntl.h>
#include <io.h>

#include <cstring>

#include "platform/codepage.h"
#include "platform/files.h"

namespace setwick::detail::platform {

namespace {

// The attribute flags a replacement carries over; read-only never comes
// along, since a read-only target is not replaced at all.
constexpr DWORD kCarriedAttributes =
    FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;
// Shared so that nobody else's open file is disturbed by ours, and ours
// does not stop another process from reading, replacing or deleting.
constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
// The largest piece one WriteFile call is given.
constexpr std::size_t kLargestWrite = 1u << 30;

FailureSeam g_calls;

// The errno of the same meaning as a system error code.
int ErrnoOf(DWORD error) {
    switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_DRIVE:
    case ERROR_BAD_NETPATH:
    case ERROR_BAD_PATHNAME:
    case ERROR_INVALID_NAME: return ENOENT;
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
    case ERROR_PRIVILEGE_NOT_HELD: return EACCES;
    case ERROR_WRITE_PROTECT: return EROFS;
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS: return EEXIST;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
    case ERROR_NOT_ENOUGH_QUOTA: return ENOSPC;
    case ERROR_NOT_ENOUGH_MEMORY:
    case ERROR_OUTOFMEMORY: return ENOMEM;
    case ERROR_FILENAME_EXCED_RANGE:
    case ERROR_BUFFER_OVERFLOW: return ENAMETOOLONG;
    case ERROR_TOO_MANY_OPEN_FILES: return EMFILE;
    default: return EIO;
    }
}

int LastErrno() { return ErrnoOf(GetLastError()); }

HANDLE HandleOf(int descriptor) { return reinterpret_cast<HANDLE>(_get_osfhandle(descriptor)); }

// The system calls, each behind the seam.  `call` names the routine and the
// system call, for the test that makes it fail.  Each answers 0 or an errno.

int Attributes(const char *call, const char *path, WIN32_FILE_ATTRIBUTE_DATA *data) {
    if (int error = g_calls.Pass(call))
        return error;
    return GetFileAttributesExA(path, GetFileExInfoStandard, data) ? 0 : LastErrno();
}

int Create(const char *call, const char *path, DWORD access, DWORD disposition, HANDLE *handle) {
    if (int error = g_calls.Pass(call))
        return error;
    *handle = CreateFileA(path, access, kShareAll, nullptr, disposition,
                          FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    return *handle != INVALID_HANDLE_VALUE ? 0 : LastErrno();
}

// The handle is released whatever CloseHandle answers, also when the seam
// fails the call.
int CloseSystemHandle(const char *call, HANDLE handle) {
    int error = g_calls.Pass(call);
    if (!CloseHandle(handle) && error == 0)
        error = LastErrno();
    return error;
}

int Delete(const char *call, const char *path) {
    if (int error = g_calls.Pass(call))
        return error;
    return DeleteFileA(path) ? 0 : LastErrno();
}

// Opens the file and gives the handle to a runtime descriptor, which owns it
// from then on.
int OpenDescriptor(const char *call, const char *path, DWORD access, DWORD disposition, int flags, int *descriptor) {
    HANDLE handle;
    if (int error = Create(call, path, access, disposition, &handle))
        return error;
    *descriptor = _open_osfhandle(reinterpret_cast<intptr_t>(handle), flags | _O_BINARY);
    if (*descriptor >= 0)
        return 0;
    CloseHandle(handle);
    return EMFILE;
}

// The descriptor and its handle are released whatever the close answers.
int CloseDescriptor(const char *call, int descriptor) {
    int error = g_calls.Pass(call);
    if (_close(descriptor) != 0 && error == 0)
        error = EIO;
    return error;
}

} // namespace

FailureSeam &FileCallSeam() { return g_calls; }

int LookUp(const char *path, FileInfo *info) {
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (int error = Attributes("LookUp GetFileAttributesExA", path, &data))
        return error;
    DWORD attributes = data.dwFileAttributes;
    info->regular = (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE)) == 0;
    info->attributes = {static_cast<std::uint32_t>(attributes & kCarriedAttributes), 0, 0};
    return 0;
}

int ResolveSymbolicLinks(const char *path, char *resolved, std::size_t size, FileInfo *info) {
    std::size_t length = std::strlen(path);
    if (length >= size)
        return ENAMETOOLONG;
    std::memcpy(resolved, path, length + 1);
    return LookUp(resolved, info);
}

// A read-only file is refused by its attribute, which a process with the
// rights to write it anyway (as Wine's root user has) would not notice.
int CheckOpenForWriting(const char *path) {
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (int error = Attributes("CheckOpenForWriting GetFileAttributesExA", path, &data))
        return error;
    if (data.dwFileAttributes & FILE_ATTRIBUTE_READONLY)
        return EACCES;
    HANDLE handle;
    if (int error = Create("CheckOpenForWriting CreateFileA", path, GENERIC_WRITE, OPEN_EXISTING, &handle))
        return error;
    CloseSystemHandle("CheckOpenForWriting CloseHandle", handle); // the file could be opened: that is the answer
    return 0;
}

int ProbeCreation(const char *path) {
    HANDLE handle;
    if (int error = Create("ProbeCreation CreateFileA", path, GENERIC_WRITE, CREATE_NEW, &handle))
        return error;
    // The file could be made: that is the answer, whatever its removal says.
    CloseSystemHandle("ProbeCreation CloseHandle", handle);
    Delete("ProbeCreation DeleteFileA", path);
    return 0;
}

int CreateExclusive(const char *path, unsigned, int *descriptor) {
    return OpenDescriptor("CreateExclusive CreateFileA", path, GENERIC_WRITE, CREATE_NEW, _O_WRONLY, descriptor);
}

int WriteFile(int descriptor, const void *data, std::size_t size) {
    auto bytes = static_cast<const char *>(data);
    while (size > 0) {
        if (int error = g_calls.Pass("WriteFile WriteFile"))
            return error;
        DWORD written = 0;
        DWORD piece = static_cast<DWORD>(size < kLargestWrite ? size : kLargestWrite);
        if (!::WriteFile(HandleOf(descriptor), bytes, piece, &written, nullptr))
            return LastErrno();
        if (written == 0)
            return EIO;
        bytes += written;
        size -= written;
    }
    return 0;
}

int SyncFile(int descriptor) {
    if (int error = g_calls.Pass("SyncFile FlushFileBuffers"))
        return error;
    return FlushFileBuffers(HandleOf(descriptor)) ? 0 : LastErrno();
}

int CloseFile(int descriptor) { return CloseDescriptor("CloseFile _close", descriptor); }

int CopyOwnerAndMode(int descriptor, const FileInfo &like) {
    if (int error = g_calls.Pass("CopyOwnerAndMode SetFileInformationByHandle"))
        return error;
    // Times of 0 stay as they are; so do the attributes when there are none
    // to carry over.
    FILE_BASIC_INFO basic = {};
    basic.FileAttributes = like.attributes.mode;
    return SetFileInformationByHandle(HandleOf(descriptor), FileBasicInfo, &basic, sizeof basic) ? 0 : LastErrno();
}

int RenameFile(const char *from, const char *to) {
    if (int error = g_calls.Pass("RenameFile MoveFileExA"))
        return error;
    return MoveFileExA(from, to, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) ? 0 : LastErrno();
}

int DeleteFile(const char *path) { return Delete("DeleteFile DeleteFileA", path); }

int SyncDirectoryOf(const char *) { return 0; }

int OpenForReading(const char *path, int *descriptor) {
    return OpenDescriptor("OpenForReading CreateFileA", path, GENERIC_READ, OPEN_EXISTING, _O_RDONLY, descriptor);
}

int ReadFileSize(int descriptor, std::uint64_t *size) {
    if (int error = g_calls.Pass("ReadFileSize GetFileSizeEx"))
        return error;
    if (GetFileType(HandleOf(descriptor)) != FILE_TYPE_DISK)
        return EINVAL;
    LARGE_INTEGER bytes;
    if (!GetFileSizeEx(HandleOf(descriptor), &bytes))
        return LastErrno();
    *size = static_cast<std::uint64_t>(bytes.QuadPart);
    return 0;
}

int ReadFile(int descriptor, void *buffer, std::size_t size, std::size_t *got) {
    *got = 0;
    if (int error = g_calls.Pass("ReadFile ReadFile"))
        return error;
    DWORD count = 0;
    DWORD piece = static_cast<DWORD>(size < kLargestWrite ? size : kLargestWrite);
    if (!::ReadFile(HandleOf(descriptor), buffer, piece, &count, nullptr))
        return GetLastError() == ERROR_BROKEN_PIPE ? 0 : LastErrno(); // a pipe's writer has finished
    *got = count;
    return 0;
}

int CloseReadFile(int descriptor) { return CloseDescriptor("CloseReadFile _close", descriptor); }

std::size_t DirectoryLength(const char *path) {
    std::size_t length = 0;
    for (std::size_t i = 0; path[i];) {
        if (path[i] == '/' || path[i] == '\\' || (i == 1 && path[i] == ':'))
            length = i + 1;
        i += static_cast<std::size_t>(CharacterLength(path + i));
    }
    return length;
}

} // namespace setwick::detail::platform
