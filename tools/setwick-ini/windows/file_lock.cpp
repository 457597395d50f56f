#include "file_lock.h"

#include <windows.h>

#include <cstdint>
#include <cstdio>

#include "failure.h"

namespace {

constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

// Where a path's file is, as the system resolves it.
struct Resolved {
    std::string where; // folded to capitals: names compare without case
    bool exists;
};

// The final path of what `path` opens (file or folder), with links, short
// names and substituted drives followed; empty, with the system's error
// code left for GetLastError, when it cannot be opened.
std::string FinalPath(const std::string &path) {
    // Opened for no access at all: only its name is asked for.
    HANDLE handle =
        CreateFileA(path.c_str(), 0, kShareAll, nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE)
        return {};
    std::string final(MAX_PATH, '\0');
    DWORD length = GetFinalPathNameByHandleA(handle, final.data(), static_cast<DWORD>(final.size()), 0);
    if (length >= final.size()) {
        final.resize(length);
        length = GetFinalPathNameByHandleA(handle, final.data(), static_cast<DWORD>(final.size()), 0);
    }
    DWORD error = GetLastError();
    CloseHandle(handle);
    final.resize(length < final.size() ? length : 0);
    SetLastError(length > 0 ? 0 : error);
    return final;
}

std::size_t NameStart(const std::string &path) {
    std::size_t separator = path.find_last_of("\\/:");
    return separator == std::string::npos ? 0 : separator + 1;
}

// One text for every path that reaches the file: its final path, or for a
// file not made yet, its folder's final path and its name.
Resolved Resolve(const std::string &path) {
    Resolved resolved{FinalPath(path), true};
    if (resolved.where.empty()) {
        DWORD error = GetLastError();
        if (error != ERROR_FILE_NOT_FOUND && error != ERROR_PATH_NOT_FOUND)
            throw FileError(path, IniError_FileNotOpenedForReading);
        std::size_t nameStart = NameStart(path);
        std::string folder = nameStart == 0 ? std::string(".") : path.substr(0, nameStart);
        resolved.where = FinalPath(folder);
        if (resolved.where.empty())
            throw FileError(path, IniError_AccessDenied);
        resolved.where += "\\" + path.substr(nameStart);
        resolved.exists = false;
    }
    CharUpperBuffA(resolved.where.data(), static_cast<DWORD>(resolved.where.size()));
    return resolved;
}

// The mutex's name: system-wide, and of a bounded length whatever the path's
// (a name is at most MAX_PATH characters).  Two paths that share a digest
// only wait for each other.
std::string MutexName(const std::string &where) {
    std::uint64_t digest = 14695981039346656037ull; // FNV-1a
    for (unsigned char byte : where)
        digest = (digest ^ byte) * 1099511628211ull;
    char name[64];
    std::snprintf(name, sizeof name, "Global\\setwick-ini-lock-%016llx", static_cast<unsigned long long>(digest));
    return name;
}

// Waits for the mutex of that name; its handle, owned, or null.
HANDLE TakeMutex(const std::string &name) {
    HANDLE mutex = CreateMutexA(nullptr, FALSE, name.c_str());
    if (!mutex)
        return nullptr;
    // An abandoned mutex's holder ended during its change: the library's
    // save left the file whole, so the lock may be taken.
    DWORD waited = WaitForSingleObject(mutex, INFINITE);
    if (waited == WAIT_OBJECT_0 || waited == WAIT_ABANDONED)
        return mutex;
    CloseHandle(mutex);
    return nullptr;
}

void GiveBack(HANDLE mutex) {
    ReleaseMutex(mutex);
    CloseHandle(mutex);
}

} // namespace

FileLock::FileLock(const std::string &path) {
    // The lock is taken for where the path led before waiting; a writer that
    // held it meanwhile may have made the file, or a link may lead elsewhere
    // now: then the lock of the new place is taken instead.
    for (;;) {
        Resolved before = Resolve(path);
        HANDLE mutex = TakeMutex(MutexName(before.where));
        if (!mutex)
            throw FileError(path, IniError_AccessDenied);
        try {
            Resolved now = Resolve(path);
            if (now.where == before.where) {
                held_ = reinterpret_cast<std::intptr_t>(mutex);
                fileExisted_ = now.exists;
                return;
            }
        } catch (...) {
            GiveBack(mutex);
            throw;
        }
        GiveBack(mutex);
    }
}

FileLock::~FileLock() {
    if (held_ != -1)
        GiveBack(reinterpret_cast<HANDLE>(held_));
}
