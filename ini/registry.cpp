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
    std::size_t nameCapacity = info.longestValueName + 1;
    toolbox::Owned<char> name = toolbox::AllocateOwned<char>(nameCapacity);
    toolbox::Owned<unsigned char> data = toolbox::AllocateOwned<unsigned char>(info.largestValueData + 1);
    if (!name || !data)
        return IniError_OutOfMemory;
    for (int i = 0; i < info.valueCount; ++i) {
        platform::ValueType type;
        std::size_t size;
        if (store.EnumValue(subkey, i, name.get(), nameCapacity, &type, data.get(), info.largestValueData, &size) !=
            KeyResult::Ok)
            return IniError_ErrorReadingFromFile;
        if (type != platform::ValueType::String)
            continue;
        data.get()[size] = '\0'; // the text ends at its first NUL, or after its stored bytes
        if (int put = Ini_PutRawString(ini, section, name.get(), reinterpret_cast<const char *>(data.get())); put < 0)
            return put;
    }
    return 0;
}

// The direct subkeys of a key, to be walked by index: how many there are, and
// a buffer for the longest of their names (none when there are none).
struct SubkeyWalk {
    int count = 0;
    std::size_t capacity = 0;
    toolbox::Owned<char> name;
};

int PrepareSubkeyWalk(KeyStore &store, Key key, SubkeyWalk &walk) {
    KeyInfo info;
    if (store.QueryInfo(key, &info) != KeyResult::Ok)
        return IniError_ErrorReadingFromFile;
    walk.count = info.subkeyCount;
    if (walk.count == 0)
        return 0;
    walk.capacity = info.longestSubkeyName + 1;
    walk.name = toolbox::AllocateOwned<char>(walk.capacity);
    return walk.name ? 0 : IniError_OutOfMemory;
}

// Subkeys are opened and deleted by the names enumeration gives, exactly: a
// name made where a backslash byte is part of a character must not be split
// where it is not.
int ReadSections(IniFile ini, KeyStore &store, Key target) {
    SubkeyWalk walk;
    if (int result = PrepareSubkeyWalk(store, target, walk))
        return result;
    for (int i = 0; i < walk.count; ++i) {
        Key subkey;
        if (store.EnumSubkey(target, i, walk.name.get(), walk.capacity) != KeyResult::Ok ||
            store.OpenChild(target, walk.name.get(), &subkey) != KeyResult::Ok)
            return IniError_ErrorReadingFromFile;
        if (int result = ReadSection(ini, store, subkey, walk.name.get()))
            return result;
    }
    return 0;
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
    SubkeyWalk walk;
    if (int result = PrepareSubkeyWalk(store, target, walk))
        return result;
    // Each deletion moves the remaining subkeys down, so index 0 is always next.
    for (int i = 0; i < walk.count; ++i) {
        if (store.EnumSubkey(target, 0, walk.name.get(), walk.capacity) != KeyResult::Ok)
            return IniError_ErrorReadingFromFile;
        if (KeyResult deleted = store.DeleteChild(target, walk.name.get()); deleted != KeyResult::Ok)
            return UpdateFailure(deleted);
    }
    return 0;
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

// The whole write is one transaction of the store where it has them (the
// SQLite store): when any step fails, the store is left exactly as it was,
// and the caller's settings are not lost.  The Windows registry takes each
// change as it comes.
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
