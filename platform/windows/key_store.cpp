// The key store as the Windows registry itself, through the "A" functions:
// names and texts in the process's ANSI code page.
#include <windows.h>

#include <cstdlib>
#include <cstring>

#include "platform/codepage.h"
#include "platform/key_store.h"

namespace setwick::detail::platform {

namespace {

// A registry key name holds at most 255 UTF-16 units, two bytes each in a
// double-byte code page at most; one component of a path never needs more.
constexpr std::size_t kLongestComponent = 2 * 255;

const HKEY kRoots[KeyStore::kRootCount] = {HKEY_CLASSES_ROOT, HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE, HKEY_USERS};

FailureSeam g_changes;

KeyResult ResultOf(LSTATUS status) {
    switch (status) {
    case ERROR_SUCCESS: return KeyResult::Ok;
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_NO_MORE_ITEMS:
    case ERROR_KEY_DELETED: return KeyResult::NotFound;
    case ERROR_ACCESS_DENIED: return KeyResult::AccessDenied;
    default: return KeyResult::Failed;
    }
}

HKEY HandleOf(Key key) { return reinterpret_cast<HKEY>(static_cast<std::intptr_t>(key.id)); }
Key KeyOf(HKEY handle) { return Key{static_cast<std::int64_t>(reinterpret_cast<std::intptr_t>(handle))}; }

// The length of the first component of `path` (up to a backslash that is not
// the trail byte of a double-byte character, or the end).
std::size_t ComponentLength(const char *path) {
    std::size_t i = 0;
    while (path[i] && path[i] != '\\')
        i += static_cast<std::size_t>(CharacterLength(path + i));
    return i;
}

// The bytes one UTF-16 unit of a name takes at most in the ANSI code page.
std::size_t BytesPerUnit() {
    CPINFO info;
    return GetCPInfo(CP_ACP, &info) && info.MaxCharSize > 1 ? static_cast<std::size_t>(info.MaxCharSize) : 1;
}

ValueType TypeOf(DWORD type) {
    switch (type) {
    case REG_SZ: return ValueType::String;
    case REG_DWORD:
    case REG_QWORD: return ValueType::Number;
    case REG_MULTI_SZ: return ValueType::MultiString;
    default: return ValueType::Binary;
    }
}

DWORD RegistryTypeOf(ValueType type, std::size_t size) {
    switch (type) {
    case ValueType::String: return REG_SZ;
    case ValueType::Number: return size == 4 ? REG_DWORD : size == 8 ? REG_QWORD : REG_BINARY;
    case ValueType::MultiString: return REG_MULTI_SZ;
    default: return REG_BINARY;
    }
}

} // namespace

KeyResult KeyStore::OpenForReading() {
    Close();
    open_ = true;
    return KeyResult::Ok;
}

KeyResult KeyStore::OpenForWriting() {
    Close();
    open_ = true;
    writing_ = true;
    return KeyResult::Ok;
}

KeyResult KeyStore::MayChange() {
    if (!writing_)
        return KeyResult::AccessDenied;
    return g_changes.Pass() != 0 ? KeyResult::Failed : KeyResult::Ok;
}

KeyResult KeyStore::Commit() {
    if (KeyResult allowed = MayChange(); allowed != KeyResult::Ok)
        return allowed;
    writing_ = false;
    return KeyResult::Ok;
}

void KeyStore::Close() {
    for (std::size_t i = 0; i < handleCount_; ++i)
        RegCloseKey(handles_[i]);
    std::free(handles_);
    handles_ = nullptr;
    handleCount_ = handleCapacity_ = 0;
    open_ = writing_ = false;
}

// Takes an opened key into the session, which closes it at its end.
KeyResult KeyStore::Keep(Handle handle, Key *key) {
    if (handleCount_ == handleCapacity_) {
        std::size_t capacity = handleCapacity_ ? 2 * handleCapacity_ : 8;
        auto grown = static_cast<Handle *>(std::realloc(handles_, capacity * sizeof *handles_));
        if (!grown) {
            RegCloseKey(handle);
            return KeyResult::Failed;
        }
        handles_ = grown;
        handleCapacity_ = capacity;
    }
    handles_[handleCount_++] = handle;
    *key = KeyOf(handle);
    return KeyResult::Ok;
}

// Opens, or makes, the direct subkey `name` of `parent`, with the rights the
// session needs.
KeyResult KeyStore::OpenOne(Handle parent, const char *name, bool create, Handle *opened) {
    REGSAM rights = writing_ ? KEY_READ | KEY_WRITE | DELETE : KEY_READ;
    LSTATUS status = RegOpenKeyExA(parent, name, 0, rights, opened);
    if (status != ERROR_FILE_NOT_FOUND || !create)
        return ResultOf(status);
    if (KeyResult allowed = MayChange(); allowed != KeyResult::Ok)
        return allowed;
    return ResultOf(
        RegCreateKeyExA(parent, name, 0, nullptr, REG_OPTION_NON_VOLATILE, rights, nullptr, opened, nullptr));
}

// Goes down `path` one component at a time, so that empty components are
// skipped and a backslash inside a double-byte character stays in its name.
KeyResult KeyStore::Walk(Key from, const char *path, bool create, Key *key) {
    if (!open_)
        return KeyResult::Failed;
    if (create && !writing_)
        return KeyResult::AccessDenied;
    Handle current = HandleOf(from);
    bool own = false; // `current` was opened here and is not the session's yet
    for (const char *rest = path ? path : ""; *rest;) {
        std::size_t length = ComponentLength(rest);
        if (length > 0) {
            char name[kLongestComponent + 1];
            Handle next = nullptr;
            KeyResult found = KeyResult::Failed;
            if (length <= kLongestComponent) {
                std::memcpy(name, rest, length);
                name[length] = '\0';
                found = OpenOne(current, name, create, &next);
            }
            if (own)
                RegCloseKey(current);
            if (found != KeyResult::Ok)
                return found;
            current = next;
            own = true;
        }
        rest += length;
        if (*rest == '\\')
            ++rest;
    }
    if (!own) {
        *key = KeyOf(current); // the key it started from: the caller's, or a root
        return KeyResult::Ok;
    }
    return Keep(current, key);
}

KeyResult KeyStore::OpenKey(int root, const char *path, Key *key) {
    if (root < 0 || root >= kRootCount)
        return KeyResult::NotFound;
    return Walk(KeyOf(kRoots[root]), path, false, key);
}

KeyResult KeyStore::OpenSubkey(Key parent, const char *path, Key *key) { return Walk(parent, path, false, key); }

KeyResult KeyStore::OpenChild(Key parent, const char *name, Key *child) {
    if (!open_)
        return KeyResult::Failed;
    Handle opened;
    if (KeyResult found = OpenOne(HandleOf(parent), name, false, &opened); found != KeyResult::Ok)
        return found;
    return Keep(opened, child);
}

KeyResult KeyStore::CreateKey(int root, const char *path, Key *key) {
    if (root < 0 || root >= kRootCount)
        return KeyResult::NotFound;
    return Walk(KeyOf(kRoots[root]), path, true, key);
}

KeyResult KeyStore::CreateSubkey(Key parent, const char *path, Key *key) { return Walk(parent, path, true, key); }

KeyResult KeyStore::QueryInfo(Key key, KeyInfo *info) {
    *info = KeyInfo{};
    DWORD subkeys = 0, longestSubkey = 0, values = 0, longestValue = 0, largestData = 0;
    LSTATUS status = RegQueryInfoKeyW(HandleOf(key), nullptr, nullptr, nullptr, &subkeys, &longestSubkey, nullptr,
                                      &values, &longestValue, &largestData, nullptr, nullptr);
    if (status != ERROR_SUCCESS)
        return ResultOf(status);
    // Lengths in UTF-16 units; the data of a text value is held as UTF-16
    // too, which never takes fewer bytes than the same text in a code page.
    std::size_t perUnit = BytesPerUnit();
    info->subkeyCount = static_cast<int>(subkeys);
    info->longestSubkeyName = longestSubkey * perUnit;
    info->valueCount = static_cast<int>(values);
    info->longestValueName = longestValue * perUnit;
    info->largestValueData = largestData;
    return KeyResult::Ok;
}

KeyResult KeyStore::EnumSubkey(Key key, int index, char *name, std::size_t capacity) {
    if (index < 0)
        return KeyResult::NotFound;
    DWORD length = static_cast<DWORD>(capacity);
    return ResultOf(
        RegEnumKeyExA(HandleOf(key), static_cast<DWORD>(index), name, &length, nullptr, nullptr, nullptr, nullptr));
}

KeyResult KeyStore::EnumValue(Key key, int index, char *name, std::size_t nameCapacity, ValueType *type,
                              unsigned char *data, std::size_t dataCapacity, std::size_t *dataSize) {
    if (index < 0)
        return KeyResult::NotFound;
    DWORD nameLength = static_cast<DWORD>(nameCapacity);
    DWORD registryType = 0;
    DWORD size = static_cast<DWORD>(dataCapacity);
    LSTATUS status =
        RegEnumValueA(HandleOf(key), static_cast<DWORD>(index), name, &nameLength, nullptr, &registryType, data, &size);
    if (status != ERROR_SUCCESS)
        return ResultOf(status);
    *type = TypeOf(registryType);
    *dataSize = size;
    return KeyResult::Ok;
}

KeyResult KeyStore::SetValue(Key key, const char *name, ValueType type, const void *data, std::size_t size) {
    if (KeyResult allowed = MayChange(); allowed != KeyResult::Ok)
        return allowed;
    return ResultOf(RegSetValueExA(HandleOf(key), name ? name : "", 0, RegistryTypeOf(type, size),
                                   static_cast<const BYTE *>(data), static_cast<DWORD>(size)));
}

KeyResult KeyStore::DeleteChild(Key parent, const char *name) {
    Key doomed;
    if (KeyResult found = OpenChild(parent, name, &doomed); found != KeyResult::Ok)
        return found;
    if (KeyResult allowed = MayChange(); allowed != KeyResult::Ok)
        return allowed;
    // The keys below go first, however deep; then the key itself.
    LSTATUS status = RegDeleteTreeA(HandleOf(doomed), nullptr);
    if (status == ERROR_SUCCESS)
        status = RegDeleteKeyA(HandleOf(parent), name);
    return ResultOf(status);
}

FailureSeam &KeyStoreChangeSeam() { return g_changes; }

} // namespace setwick::detail::platform
