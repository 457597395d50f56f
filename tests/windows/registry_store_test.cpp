// Objects stored in and loaded from the Windows registry (under Wine in the
// test command), through the key store and through the public operations.
#include <setwick/ini.h>

#include <gtest/gtest.h>
#include <windows.h>

#include <cstring>
#include <string>
#include <vector>

#include "ini_fixture.h"
#include "key_store_fixture.h"
#include "platform/key_store.h"

namespace {

// Writing replaces the subkeys of its target, so the tests point at a key of their own. The root
// number 1 used with it matches HKEY_CURRENT_USER in the helper class below.
constexpr const char *kTarget = "Software\\Setwick\\Test";

// A key below the test tree, opened or made straight through the registry,
// closed when it goes.
class RegistryKey {
  public:
    // Creates the missing keys along the path as well, so a test can name a nested key directly. A
    // failure is recorded but does not stop the test.
    explicit RegistryKey(const std::string &path) {
        EXPECT_EQ(
            RegCreateKeyExA(HKEY_CURRENT_USER, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key_, nullptr),
            ERROR_SUCCESS);
    }
    ~RegistryKey() { RegCloseKey(key_); }
    // A copy would hold the same handle and close it a second time.
    RegistryKey(const RegistryKey &) = delete;
    RegistryKey &operator=(const RegistryKey &) = delete;

    void Set(const char *name, DWORD type, const void *data, DWORD size) {
        EXPECT_EQ(RegSetValueExA(key_, name, 0, type, static_cast<const BYTE *>(data), size), ERROR_SUCCESS);
    }
    void SetText(const char *name, const std::string &text) {
        // The size of a string value counts its terminating zero, hence the extra byte.
        Set(name, REG_SZ, text.c_str(), static_cast<DWORD>(text.size() + 1));
    }
    std::vector<std::string> Subkeys() const {
        std::vector<std::string> names;
        char name[600];
        for (DWORD i = 0;; ++i) {
            // Has to be set again in each round, because the call replaces the buffer's size with
            // the length of the name it found.
            DWORD length = sizeof name;
            // The end of the list and any other failure both end the loop, and the names found so
            // far are returned.
            if (RegEnumKeyExA(key_, i, name, &length, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS)
                return names;
            names.emplace_back(name, length);
        }
    }
    bool HasValue(const char *name) const {
        // Asks for neither type nor data, so it tells only whether the value is there. An empty
        // name stands for the key's default value.
        return RegQueryValueExA(key_, name, nullptr, nullptr, nullptr, nullptr) == ERROR_SUCCESS;
    }

  private:
    HKEY key_ = nullptr;
};

std::string At(const std::string &below) { return std::string(kTarget) + "\\" + below; }

// Every item of the object, as "section|tag|raw value", in its order.
std::vector<std::string> Entries(IniFile ini) {
    std::vector<std::string> entries;
    const char *section;
    // Sections and items are counted from 1, and the first result other than 1 ends each loop.
    for (int i = 1; Ini_NthSectionName(ini, i, &section) == 1; ++i) {
        const char *tag;
        for (int j = 1; Ini_NthItemName(ini, section, j, &tag) == 1; ++j) {
            const char *value = nullptr;
            Ini_GetPointerToRawString(ini, section, tag, &value);
            // A missing pointer shows up as a question mark instead of being passed to the string,
            // which must not be built from null.
            entries.push_back(std::string(section) + "|" + tag + "|" + (value ? value : "?"));
        }
    }
    return entries;
}

// These four are the Windows code pages for Japanese, simplified Chinese, Korean and traditional
// Chinese, where a character may take two bytes.
bool DoubleByteCodePage() {
    UINT codePage = GetACP();
    return codePage == 932 || codePage == 936 || codePage == 949 || codePage == 950;
}

class RegistryStore : public KeyStoreTest {};

TEST_F(RegistryStore, AWriteReadsBackTheSameSectionsAndItems) {
    IniPtr ini = NewIni(1);
    // Quotes and a backslash in the value would show whether the text is escaped or unquoted on
    // its way through the registry.
    ASSERT_EQ(Ini_PutRawString(ini.get(), "General", "name", "a \"quoted\" \\value"), 0);
    ASSERT_EQ(Ini_PutInt(ini.get(), "General", "count", -12), 0);
    ASSERT_EQ(Ini_PutRawString(ini.get(), "Panel", "", "the default value"), 0);
    ASSERT_EQ(Ini_PutRawString(ini.get(), "Panel", "top", "10"), 0);
    ASSERT_EQ(Ini_WriteToRegistry(ini.get(), 1, kTarget), 0);

    RegistryKey panel(At("Panel"));
    EXPECT_TRUE(panel.HasValue("")) << "an empty tag is the key's default value";

    IniPtr back = NewIni(1);
    ASSERT_EQ(Ini_ReadFromRegistry(back.get(), 1, kTarget), 0);
    // Compares the order of sections and items as well as their contents.
    EXPECT_EQ(Entries(back.get()), Entries(ini.get()));
}

TEST_F(RegistryStore, ReadingTakesOnlyStringValuesOfTheDirectSubkeys) {
    {
        RegistryKey target(kTarget);
        target.SetText("ignored", "a value of the target key itself");
        // The key's name has a space at both ends, and the section is expected without them.
        RegistryKey section(At(" Spaced "));
        section.SetText("text", "kept");
        DWORD number = 7;
        section.Set("number", REG_DWORD, &number, sizeof number);
        section.Set("bytes", REG_BINARY, "\x01\x02", 2);
        // The size of 3 leaves out the terminating zero, which the registry permits. The reader
        // therefore has to end the text itself.
        section.Set("unterminated", REG_SZ, "abc", 3);
        // Holds no string value, so it must add no item to the list.
        RegistryKey numbersOnly(At("Numbers"));
        numbersOnly.Set("n", REG_DWORD, &number, sizeof number);
        // A key two levels down: its value must not turn up, neither in the section above it nor
        // as a section of its own.
        RegistryKey deeper(At(" Spaced \\Deeper"));
        deeper.SetText("below", "not read");
    }
    IniPtr ini = NewIni(1);
    ASSERT_EQ(Ini_ReadFromRegistry(ini.get(), 1, kTarget), 0);
    EXPECT_EQ(Entries(ini.get()), (std::vector<std::string>{"Spaced|text|kept", "Spaced|unterminated|abc"}));
}

TEST_F(RegistryStore, AWriteReplacesEverySubkeyAndLeavesTheTargetsOwnValues) {
    {
        RegistryKey target(kTarget);
        target.SetText("own", "stays");
        // Makes Stale and Below in one go. A key that has subkeys cannot be removed by a plain
        // deletion, so the write has to clear the tree from below.
        RegistryKey stale(At("Stale\\Below"));
        stale.SetText("old", "goes");
        RegistryKey kept(At("Kept"));
        // This section exists in the new object too, yet its old value must go: a section is
        // replaced and not merged.
        kept.SetText("old", "goes too");
    }
    IniPtr ini = NewIni(0);
    ASSERT_EQ(Ini_PutRawString(ini.get(), "Kept", "new", "1"), 0);
    ASSERT_EQ(Ini_WriteToRegistry(ini.get(), 1, kTarget), 0);

    RegistryKey target(kTarget);
    EXPECT_EQ(target.Subkeys(), std::vector<std::string>{"Kept"});
    EXPECT_TRUE(target.HasValue("own"));
    RegistryKey kept(At("Kept"));
    EXPECT_FALSE(kept.HasValue("old"));
    EXPECT_TRUE(kept.HasValue("new"));

    // An object without sections still clears the subkeys, but it leaves the target key and that
    // key's own values in place.
    IniPtr empty = NewIni(0);
    ASSERT_EQ(Ini_WriteToRegistry(empty.get(), 1, kTarget), 0);
    EXPECT_EQ(target.Subkeys(), std::vector<std::string>{});
    EXPECT_TRUE(target.HasValue("own"));
}

TEST_F(RegistryStore, RefusalsBeforeTheRegistryIsTouched) {
    IniPtr ini = NewIni(0);
    // The numbers on either side of the accepted range of roots. They are reported as not found,
    // the same code as for a key that does not exist.
    for (int root : {-1, 4}) {
        EXPECT_EQ(Ini_ReadFromRegistry(ini.get(), root, kTarget), IniError_NotFound);
        EXPECT_EQ(Ini_WriteToRegistry(ini.get(), root, kTarget), IniError_NotFound);
    }
    EXPECT_EQ(Ini_ReadFromRegistry(nullptr, 1, kTarget), IniError_NullArgument);
    EXPECT_EQ(Ini_ReadFromRegistry(ini.get(), 1, "Software\\Setwick\\Missing"), IniError_NotFound);
    // The path consists of separators only, so it names no key. Taking it for the root itself
    // would let the write delete that root's subkeys.
    EXPECT_EQ(Ini_WriteToRegistry(ini.get(), 1, "\\\\"), IniError_NullArgument) << "no key below the root";
}

// The registry keeps no transaction across a write: a failed change leaves
// what was written before it, and the next write puts everything right.
TEST_F(RegistryStore, AFailedChangeStopsTheWriteAndTheNextWriteIsWhole) {
    IniPtr ini = NewIni(0);
    for (int s = 0; s < 3; ++s)
        for (int i = 0; i < 3; ++i)
            ASSERT_EQ(Ini_PutInt(ini.get(), ("S" + std::to_string(s)).c_str(), ("t" + std::to_string(i)).c_str(), i),
                      0);
    // The first write creates the target, so that each counted write below starts from the same
    // full tree.
    ASSERT_EQ(Ini_WriteToRegistry(ini.get(), 1, kTarget), 0);
    long changes = 0;
    // Lets the first change fail, then the second, and so on. The loop ends when a write makes
    // fewer changes than k, which means that the failure was never reached: with 16 changes that
    // is k = 17.
    for (long k = 1;; ++k) {
        platform::FailKeyStoreChangeAt(k);
        int result = Ini_WriteToRegistry(ini.get(), 1, kTarget);
        // Read before the disarming call, as that call also goes through the arming function.
        changes = platform::KeyStoreChangesSinceArmed();
        platform::FailKeyStoreChangeAt(0);
        if (changes < k) {
            EXPECT_EQ(result, 0);
            break;
        }
        EXPECT_EQ(result, IniError_RegistryUpdateFailed) << "change " << k;
        // Brings the tree back to its full state. The next round would otherwise start from a
        // half-written one and need a different number of changes.
        ASSERT_EQ(Ini_WriteToRegistry(ini.get(), 1, kTarget), 0);
        IniPtr back = NewIni(0);
        ASSERT_EQ(Ini_ReadFromRegistry(back.get(), 1, kTarget), 0);
        EXPECT_EQ(Entries(back.get()), Entries(ini.get()));
    }
    // Three deletions, three sections of three values, the commit (the
    // target exists already).
    EXPECT_EQ(changes, 3 + 3 + 9 + 1);
}

// Names in a double-byte code page take more bytes than the registry's
// UTF-16 units: the buffers are sized in bytes.  A backslash byte that ends
// a double-byte character is no separator.
TEST_F(RegistryStore, DoubleByteNamesComeBackWhole) {
    if (GetACP() != 932)
        GTEST_SKIP() << "the process's ANSI code page is not 932";
    // U+30BD in code page 932 is 0x83 0x5C, its second byte a backslash.
    std::string name;
    // Gives 100 characters in 200 bytes, and the value made from it below has 400. A buffer sized
    // from the count of UTF-16 units would hold only half of the name.
    for (int i = 0; i < 100; ++i)
        name += "\x83\x5C";
    std::string value = name + name;
    IniPtr ini = NewIni(0);
    ASSERT_EQ(Ini_PutRawString(ini.get(), name.c_str(), name.c_str(), value.c_str()), 0);
    ASSERT_EQ(Ini_WriteToRegistry(ini.get(), 1, kTarget), 0);
    IniPtr back = NewIni(0);
    ASSERT_EQ(Ini_ReadFromRegistry(back.get(), 1, kTarget), 0);
    // The name must stay one section: splitting it at the backslash bytes would make a chain of
    // nested keys instead.
    EXPECT_EQ(Entries(back.get()), (std::vector<std::string>{name + "|" + name + "|" + value}));
}

TEST_F(RegistryStore, TheKeyStoreReportsNameLengthsInBytesAtLeast) {
    // Three characters in six bytes where the code page allows it, so a length given in characters
    // would be too small. With other code pages the plain name still checks the rest.
    std::string name = DoubleByteCodePage() ? "\x83\x41\x83\x42\x83\x43" : "abc";
    {
        RegistryKey key(At(name));
        key.SetText(name.c_str(), "x");
    }
    platform::KeyStore store;
    ASSERT_EQ(store.OpenForReading(), platform::KeyResult::Ok);
    platform::Key target, child;
    ASSERT_EQ(store.OpenKey(1, kTarget, &target), platform::KeyResult::Ok);
    platform::KeyInfo info;
    ASSERT_EQ(store.QueryInfo(target, &info), platform::KeyResult::Ok);
    EXPECT_EQ(info.subkeyCount, 1);
    // The reported length may be larger than needed but not smaller, because the buffers are sized
    // from it.
    EXPECT_GE(info.longestSubkeyName, name.size());
    // One more than the longest name, for the terminating zero.
    std::vector<char> buffer(info.longestSubkeyName + 1);
    ASSERT_EQ(store.EnumSubkey(target, 0, buffer.data(), buffer.size()), platform::KeyResult::Ok);
    EXPECT_EQ(std::string(buffer.data()), name);
    // The given size has room for the name but not for its terminating zero. That is a failure,
    // kept apart from the index past the last subkey, which is reported as not found and so can
    // end a loop.
    EXPECT_EQ(store.EnumSubkey(target, 0, buffer.data(), name.size()), platform::KeyResult::Failed)
        << "a name that does not fit";
    EXPECT_EQ(store.EnumSubkey(target, 1, buffer.data(), buffer.size()), platform::KeyResult::NotFound);
    // Opens the child by the name still in the buffer, so this relies on the two refused calls
    // above having left it there.
    ASSERT_EQ(store.OpenChild(target, buffer.data(), &child), platform::KeyResult::Ok);
    ASSERT_EQ(store.QueryInfo(child, &info), platform::KeyResult::Ok);
    EXPECT_EQ(info.valueCount, 1);
    EXPECT_GE(info.longestValueName, name.size());
    // The session was opened for reading, and the refusal must come from that, since the same user
    // may create keys here.
    EXPECT_EQ(store.CreateKey(1, At("New").c_str(), &child), platform::KeyResult::AccessDenied)
        << "a reading session changes nothing";
}

} // namespace
