// Loading an object from a tree of keys in the key store and storing it there:
// one subkey of the target key per section, one string value per item.
#include <cstring>

#include "model.h"
#include "platform/key_store.h"
#include "toolbox/memory.h"

using platform::Key;
using platform::KeyInfo;
using platform::KeyResult;
using platform::KeyStore;

namespace {

bool ValidRoot(int rootKey) { return rootKey >= 0 && rootKey < KeyStore::kRootCount; }

int OpeningFailure(KeyResult result) {
    switch (result) {
    case KeyResult::NotFound: return IniError_NotFound;
    case KeyResult::AccessDenied: return IniError_AccessDenied;
    default: return IniError_FileNotOpenedForReading;
    }
}

int UpdateFailure(KeyResult result) {
    return result == KeyResult::AccessDenied ? IniError_AccessDenied : IniError_RegistryUpdateFailed;
}

// Takes the string values of one section subkey into the object; every other
// type is skipped.
int ReadSection(IniFile ini, KeyStore &store, Key subkey, const char *section) {
    KeyInfo info;
    if (store.QueryInfo(subkey, &info) != KeyResult::Ok)
        return IniError_ErrorReadingFromFile;
    if (info.valueCount == 0)
        return 0;
    char *name = static_cast<char *>(toolbox::Allocate(info.longestValueName + 1));
    auto *data = static_cast<unsigned char *>(toolbox::Allocate(info.largestValueData + 1));
    int result = (name && data) ? 0 : IniError_OutOfMemory;
    for (int i = 0; result == 0 && i < info.valueCount; ++i) {
        platform::ValueType type;
        std::size_t size;
        if (store.EnumValue(subkey, i, name, info.longestValueName + 1, &type, data, info.largestValueData, &size) !=
            KeyResult::Ok) {
            result = IniError_ErrorReadingFromFile;
        } else if (type == platform::ValueType::String) {
            data[size] = '\0'; // the text ends at its first NUL, or after its stored bytes
            int put = Ini_PutRawString(ini, section, name, reinterpret_cast<const char *>(data));
            result = put < 0 ? put : 0;
        }
    }
    toolbox::Release(name);
    toolbox::Release(data);
    return result;
}

// Counts the subkeys of `key` and allocates a buffer for the longest of their
// names: 0 with `*name` set, or with `*name` null when there are none.
int PrepareSubkeyWalk(KeyStore &store, Key key, int *count, char **name, std::size_t *capacity) {
    *name = nullptr;
    KeyInfo info;
    if (store.QueryInfo(key, &info) != KeyResult::Ok)
        return IniError_ErrorReadingFromFile;
    *count = info.subkeyCount;
    if (*count == 0)
        return 0;
    *capacity = info.longestSubkeyName + 1;
    *name = static_cast<char *>(toolbox::Allocate(*capacity));
    return *name ? 0 : IniError_OutOfMemory;
}

int ReadSections(IniFile ini, KeyStore &store, Key target) {
    int count = 0;
    char *section = nullptr;
    std::size_t capacity = 0;
    int result = PrepareSubkeyWalk(store, target, &count, &section, &capacity);
    for (int i = 0; result == 0 && i < count; ++i) {
        Key subkey;
        if (store.EnumSubkey(target, i, section, capacity) != KeyResult::Ok ||
            store.OpenSubkey(target, section, &subkey) != KeyResult::Ok)
            result = IniError_ErrorReadingFromFile;
        else
            result = ReadSection(ini, store, subkey, section);
    }
    toolbox::Release(section);
    return result;
}

// Deletes every direct subkey of the target key, with everything below it.
// The target's own values stay.  A missing target needs no clearing.
int ClearTarget(KeyStore &store, int rootKey, const char *subkeyPath) {
    Key target;
    KeyResult opened = store.OpenKey(rootKey, subkeyPath, &target);
    if (opened == KeyResult::NotFound)
        return 0;
    if (opened != KeyResult::Ok)
        return OpeningFailure(opened);
    int count = 0;
    char *name = nullptr;
    std::size_t capacity = 0;
    int result = PrepareSubkeyWalk(store, target, &count, &name, &capacity);
    // Each deletion moves the remaining subkeys down, so index 0 is always next.
    for (int i = 0; result == 0 && i < count; ++i) {
        if (store.EnumSubkey(target, 0, name, capacity) != KeyResult::Ok)
            result = IniError_ErrorReadingFromFile;
        else if (KeyResult deleted = store.DeleteKeyTree(target, name); deleted != KeyResult::Ok)
            result = UpdateFailure(deleted);
    }
    toolbox::Release(name);
    return result;
}

int WriteItems(IniFile ini, KeyStore &store, Key subkey, const char *section) {
    for (int j = 1; j <= Ini_NumberOfItems(ini, section); ++j) {
        const char *tag = nullptr;
        const char *value = nullptr;
        int got = Ini_NthItemName(ini, section, j, &tag);
        if (got < 0)
            return got;
        got = Ini_GetPointerToRawString(ini, section, tag, &value);
        if (got < 0)
            return got;
        if (!value)
            continue; // the tag was not found again: nothing to store
        KeyResult set = store.SetValue(subkey, tag, platform::ValueType::String, value, std::strlen(value) + 1);
        if (set != KeyResult::Ok)
            return UpdateFailure(set);
    }
    return 0;
}

int WriteSections(IniFile ini, KeyStore &store, Key target) {
    int count = Ini_NumberOfSections(ini);
    for (int i = 1; i <= count; ++i) {
        const char *section = nullptr;
        int got = Ini_NthSectionName(ini, i, &section);
        if (got < 0)
            return got;
        Key subkey;
        if (KeyResult created = store.CreateSubkey(target, section, &subkey); created != KeyResult::Ok)
            return UpdateFailure(created);
        if (int written = WriteItems(ini, store, subkey, section); written < 0)
            return written;
    }
    return 0;
}

// A path that names no key below the root would make a write clear the whole
// root tree.
bool NamesAKey(const char *subkeyPath) {
    for (const char *c = subkeyPath; c && *c; ++c)
        if (*c != '\\')
            return true;
    return false;
}

} // namespace

int Ini_ReadFromRegistry(IniFile ini, int rootKey, const char *subkeyPath) {
    if (!ini)
        return IniError_NullArgument;
    if (!ValidRoot(rootKey))
        return IniError_NotFound;
    KeyStore store;
    Key target;
    KeyResult opened = store.OpenForReading();
    if (opened == KeyResult::Ok)
        opened = store.OpenKey(rootKey, subkeyPath, &target);
    if (opened != KeyResult::Ok)
        return OpeningFailure(opened);
    return ReadSections(ini, store, target);
}

// The whole write is one transaction of the store: when any step fails, the
// store is left exactly as it was, and the caller's settings are not lost.
int Ini_WriteToRegistry(IniFile ini, int rootKey, const char *subkeyPath) {
    if (!ini)
        return IniError_NullArgument;
    if (!ValidRoot(rootKey))
        return IniError_NotFound;
    if (!NamesAKey(subkeyPath))
        return IniError_NullArgument;
    KeyStore store;
    KeyResult opened = store.OpenForWriting();
    if (opened != KeyResult::Ok)
        return OpeningFailure(opened);
    if (int cleared = ClearTarget(store, rootKey, subkeyPath); cleared < 0)
        return cleared;
    Key target;
    if (KeyResult created = store.CreateKey(rootKey, subkeyPath, &target); created != KeyResult::Ok)
        return UpdateFailure(created);
    if (int written = WriteSections(ini, store, target); written < 0)
        return written;
    if (KeyResult committed = store.Commit(); committed != KeyResult::Ok)
        return UpdateFailure(committed);
    return 0;
}
