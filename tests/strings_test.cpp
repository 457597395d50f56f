/*
 * Checks the string half of the ini interface: putting text, which is stored escaped, and the
 * getters that hand it back decoded or as stored, by pointer, as a copy or into the caller's
 * buffer. The decoding getters go through one block owned by the object, so a pointer from one
 * call sees the text of the next. The tests also pin the results for missing items, null
 * arguments, short buffers and failing allocations, where outputs must be cleared rather than left
 * stale. The last group repeats the work with double-byte characters, which must not be split or
 * misread.
 */
#include <setwick/ini.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "allocation_failure.h"
#include "ini_fixture.h"
#include "multibyte.h"

namespace {

// The six bytes of the worked example and the thirteen-byte text they are
// stored as.
const char kValue[] = "\ta\n\"\\\x01";
// The tab, line end, quote and backslash take two bytes each, the letter one and the control byte
// four: 2+1+2+2+2+4 = 13.
const char kStored[] = "\\ta\\n\\\"\\\\\\x01";
static_assert(sizeof kStored == 14, "thirteen bytes and the terminator");

// Reads the item's text directly, past the getters and their decoding. The text for a missing item
// lets a comparison fail readably instead of building a string from a null pointer.
std::string Stored(IniFile ini, const char *section, const char *tag) {
    IniItem *item = FindItem(ini, section, tag);
    return item ? item->Value() : "<missing>";
}

// Takes over the copy and releases it with std::free, so a pointer passed here must not be used
// again. A null pointer gives a text of its own, and freeing null does nothing.
std::string TakeCopy(char *copy) {
    std::string text = copy ? copy : "<null>";
    std::free(copy);
    return text;
}

// One value is read through three pairs of getters: in each pair the first must return the six
// bytes and the raw one the thirteen.
TEST(PutString, StoresTheEscapedTextAndTheGettersDecodeIt) {
    IniPtr ini = NewIni();
    ASSERT_EQ(Ini_PutString(ini.get(), "S", "t", kValue), 0);
    EXPECT_EQ(Stored(ini.get(), "S", "t"), kStored);

    char *copy = nullptr;
    EXPECT_EQ(Ini_GetStringCopy(ini.get(), "S", "t", &copy), 1);
    EXPECT_EQ(TakeCopy(copy), kValue);
    EXPECT_EQ(Ini_GetRawStringCopy(ini.get(), "S", "t", &copy), 1);
    EXPECT_EQ(TakeCopy(copy), kStored);

    const char *pointer = nullptr;
    EXPECT_EQ(Ini_GetPointerToString(ini.get(), "S", "t", &pointer), 1);
    EXPECT_STREQ(pointer, kValue);
    EXPECT_EQ(Ini_GetPointerToRawString(ini.get(), "S", "t", &pointer), 1);
    EXPECT_STREQ(pointer, kStored);

    char buffer[32];
    EXPECT_EQ(Ini_GetStringIntoBuffer(ini.get(), "S", "t", buffer, sizeof buffer), 1);
    EXPECT_STREQ(buffer, kValue);
    EXPECT_EQ(Ini_GetRawStringIntoBuffer(ini.get(), "S", "t", buffer, sizeof buffer), 1);
    EXPECT_STREQ(buffer, kStored);
}

// The item must exist with an empty value; a null value is neither refused nor taken as a removal.
TEST(PutString, TakesANullValueAsTheEmptyString) {
    IniPtr ini = NewIni();
    ASSERT_EQ(Ini_PutString(ini.get(), "S", "escaped", nullptr), 0);
    ASSERT_EQ(Ini_PutRawString(ini.get(), "S", "raw", nullptr), 0);
    EXPECT_EQ(Stored(ini.get(), "S", "escaped"), "");
    EXPECT_EQ(Stored(ini.get(), "S", "raw"), "");
    const char *pointer = nullptr;
    EXPECT_EQ(Ini_GetPointerToString(ini.get(), "S", "escaped", &pointer), 1);
    EXPECT_STREQ(pointer, "");
}

// The flag is fixed when the item is put: a and b keep 1 although the setting is turned off before
// the checks, and c and d, put afterwards, get 0. Escaped and raw puts behave alike.
TEST(PutString, MarksItemsQuotedFromAddQuotesAtTheTimeOfThePut) {
    IniPtr ini = NewIni();
    Ini_PutString(ini.get(), "S", "a", "x");
    Ini_PutRawString(ini.get(), "S", "b", "x");
    Ini_SetAddQuotesToStrings(ini.get(), 0);
    Ini_PutString(ini.get(), "S", "c", "x");
    Ini_PutRawString(ini.get(), "S", "d", "x");
    EXPECT_EQ(FindItem(ini.get(), "S", "a")->quoted, 1);
    EXPECT_EQ(FindItem(ini.get(), "S", "b")->quoted, 1);
    EXPECT_EQ(FindItem(ini.get(), "S", "c")->quoted, 0);
    EXPECT_EQ(FindItem(ini.get(), "S", "d")->quoted, 0);
}

// The three bytes are stored as five, a backslash before each quote, so quotes that belong to the
// value cannot be mistaken for quotes around it.
TEST(PutString, NeverStoresABareLeadingQuote) {
    IniPtr ini = NewIni();
    Ini_PutString(ini.get(), "S", "t", "\"x\"");
    EXPECT_EQ(Stored(ini.get(), "S", "t"), "\\\"x\\\"");
}

TEST(PutString, RequiresTheObjectAndBothNames) {
    IniPtr ini = NewIni();
    EXPECT_EQ(Ini_PutString(nullptr, "S", "t", "v"), IniError_NullArgument);
    EXPECT_EQ(Ini_PutRawString(nullptr, "S", "t", "v"), IniError_NullArgument);
    EXPECT_EQ(Ini_PutString(ini.get(), nullptr, "t", "v"), IniError_NullArgument);
    EXPECT_EQ(Ini_PutString(ini.get(), "S", nullptr, "v"), IniError_NullArgument);
    // The refused puts left nothing behind: S was not made although one of them named it together
    // with a null tag.
    EXPECT_EQ(Ini_NumberOfSections(ini.get()), 0);
}

TEST(StringGetters, ReportMissingItemsWithEmptyOutputs) {
    IniPtr ini = NewIni();
    Ini_PutString(ini.get(), "S", "t", "v");
    // A wrong tag, a wrong section, and a null in either place all count as not found, so the
    // result is 0 and not an error code.
    for (auto [section, tag] : {std::pair{"S", "other"}, {"Other", "t"}, {nullptr, "t"}, {"S", nullptr}}) {
        const char *pointer = "stale";
        EXPECT_EQ(Ini_GetPointerToString(ini.get(), section, tag, &pointer), 0);
        EXPECT_EQ(pointer, nullptr);
        pointer = "stale";
        EXPECT_EQ(Ini_GetPointerToRawString(ini.get(), section, tag, &pointer), 0);
        EXPECT_EQ(pointer, nullptr);
        // The address 1 stands for a pointer left over from earlier. It must be overwritten with
        // null, since a caller that frees its copy after a miss would otherwise free a bad
        // address.
        char *copy = reinterpret_cast<char *>(1);
        EXPECT_EQ(Ini_GetStringCopy(ini.get(), section, tag, &copy), 0);
        EXPECT_EQ(copy, nullptr);
        copy = reinterpret_cast<char *>(1);
        EXPECT_EQ(Ini_GetRawStringCopy(ini.get(), section, tag, &copy), 0);
        EXPECT_EQ(copy, nullptr);
        char buffer[8] = "stale";
        EXPECT_EQ(Ini_GetStringIntoBuffer(ini.get(), section, tag, buffer, sizeof buffer), 0);
        EXPECT_STREQ(buffer, "");
        std::strcpy(buffer, "stale");
        EXPECT_EQ(Ini_GetRawStringIntoBuffer(ini.get(), section, tag, buffer, sizeof buffer), 0);
        EXPECT_STREQ(buffer, "");
    }
}

// Unlike a null name, a null object is an error. The outputs are cleared all the same, with the
// one exception noted below.
TEST(StringGetters, RefuseANullObjectOrOutput) {
    const char *pointer = "stale";
    EXPECT_EQ(Ini_GetPointerToString(nullptr, "S", "t", &pointer), IniError_NullArgument);
    EXPECT_EQ(pointer, nullptr);
    // The raw pointer getter is the item lookup: a null object leaves it alone.
    pointer = "stale";
    EXPECT_EQ(Ini_GetPointerToRawString(nullptr, "S", "t", &pointer), IniError_NullArgument);
    EXPECT_STREQ(pointer, "stale");
    char *copy = reinterpret_cast<char *>(1);
    EXPECT_EQ(Ini_GetStringCopy(nullptr, "S", "t", &copy), IniError_NullArgument);
    EXPECT_EQ(copy, nullptr);
    copy = reinterpret_cast<char *>(1);
    EXPECT_EQ(Ini_GetRawStringCopy(nullptr, "S", "t", &copy), IniError_NullArgument);
    EXPECT_EQ(copy, nullptr);
    char buffer[8] = "stale";
    EXPECT_EQ(Ini_GetStringIntoBuffer(nullptr, "S", "t", buffer, sizeof buffer), IniError_NullArgument);
    EXPECT_STREQ(buffer, "");
    std::strcpy(buffer, "stale");
    EXPECT_EQ(Ini_GetRawStringIntoBuffer(nullptr, "S", "t", buffer, sizeof buffer), IniError_NullArgument);
    EXPECT_STREQ(buffer, "");

    IniPtr ini = NewIni();
    // The item exists, so the missing output is the only reason left for the error.
    Ini_PutString(ini.get(), "S", "t", "v");
    EXPECT_EQ(Ini_GetPointerToString(ini.get(), "S", "t", nullptr), IniError_NullArgument);
    EXPECT_EQ(Ini_GetStringCopy(ini.get(), "S", "t", nullptr), IniError_NullArgument);
    EXPECT_EQ(Ini_GetRawStringCopy(ini.get(), "S", "t", nullptr), IniError_NullArgument);
}

// With no output to fill, the raw pointer getter serves as a test for presence, where the decoding
// one reports an error.
TEST(GetPointerToRawString, WithoutAnOutputReportsPresenceOnly) {
    IniPtr ini = NewIni();
    Ini_PutString(ini.get(), "S", "t", "v");
    EXPECT_EQ(Ini_GetPointerToRawString(ini.get(), "S", "t", nullptr), 1);
    EXPECT_EQ(Ini_GetPointerToRawString(ini.get(), "S", "u", nullptr), 0);
}

// A buffer that is missing or has no room is refused before anything is
// written into it.
TEST(IntoBufferGetters, RefuseABufferWithoutRoom) {
    IniPtr ini = NewIni();
    Ini_PutString(ini.get(), "S", "t", "value");
    // The bytes carry no terminator, so the check below compares exactly four of them. Even the
    // single terminator of an empty result would show.
    char buffer[4] = {'#', '#', '#', '#'};
    for (int size : {0, -1, -1000}) {
        EXPECT_EQ(Ini_GetStringIntoBuffer(ini.get(), "S", "t", buffer, size), IniError_NullArgument);
        EXPECT_EQ(Ini_GetRawStringIntoBuffer(ini.get(), "S", "t", buffer, size), IniError_NullArgument);
        EXPECT_EQ(Ini_GetStringIntoBuffer(nullptr, "S", "t", buffer, size), IniError_NullArgument);
    }
    EXPECT_EQ(std::string(buffer, 4), "####");
    EXPECT_EQ(Ini_GetStringIntoBuffer(ini.get(), "S", "t", nullptr, 8), IniError_NullArgument);
    EXPECT_EQ(Ini_GetRawStringIntoBuffer(ini.get(), "S", "t", nullptr, 8), IniError_NullArgument);
}

// The size counts the terminator: 6 leaves room for five characters of abcdef, 7 holds it whole,
// and 1 only an empty string. A cut value still returns 1, so the result does not tell a caller
// that text was lost.
TEST(IntoBufferGetters, TruncateToTheBufferAndStillReportFound) {
    IniPtr ini = NewIni();
    Ini_PutString(ini.get(), "S", "t", "abcdef");
    Ini_PutString(ini.get(), "S", "tab", "a\tb");
    struct Case {
        int size;
        const char *expected;
    } cases[] = {{1, ""}, {4, "abc"}, {6, "abcde"}, {7, "abcdef"}, {50, "abcdef"}};
    for (const auto &c : cases) {
        char buffer[64];
        std::memset(buffer, '#', sizeof buffer);
        EXPECT_EQ(Ini_GetStringIntoBuffer(ini.get(), "S", "t", buffer, c.size), 1);
        EXPECT_STREQ(buffer, c.expected);
        // Index size is the first byte past the room given. The largest size is 50, so this stays
        // inside the 64-byte array.
        EXPECT_EQ(buffer[c.size], '#') << "wrote past the buffer of size " << c.size;
        EXPECT_EQ(Ini_GetRawStringIntoBuffer(ini.get(), "S", "t", buffer, c.size), 1);
        EXPECT_STREQ(buffer, c.expected);
    }
    // The escaped getter cuts the decoded text, the raw one the stored text.
    char buffer[3];
    // Three bytes hold two characters. Decoded, these are the letter and the tab; as stored, the
    // letter and the backslash, which cuts the escape in half.
    EXPECT_EQ(Ini_GetStringIntoBuffer(ini.get(), "S", "tab", buffer, sizeof buffer), 1);
    EXPECT_STREQ(buffer, "a\t");
    EXPECT_EQ(Ini_GetRawStringIntoBuffer(ini.get(), "S", "tab", buffer, sizeof buffer), 1);
    EXPECT_STREQ(buffer, "a\\");
}

// The size is ((length + 1) / 1024 + 1) * 1024 in whole numbers: 1022 gives 1023 / 1024 = 0 and so
// 1024, while 1023 gives 1024 / 1024 = 1 and so 2048. The last case expects 5 bytes to bring 3072
// back to 1024, so the size follows the latest value, not the longest.
TEST(StringBuffer, GrowsInStepsOf1024AboveTheStoredLengthPlusOne) {
    IniPtr ini = NewIni();
    EXPECT_EQ(ini->stringBuffer.Size(), 0u);
    struct Case {
        std::size_t length;
        std::size_t size;
    } cases[] = {{0, 1024}, {1022, 1024}, {1023, 2048}, {2046, 2048}, {2047, 3072}, {5, 1024}};
    for (const auto &c : cases) {
        std::string value(c.length, 'v');
        // A raw put of plain letters keeps the stored length equal to the length in the table.
        Ini_PutRawString(ini.get(), "S", "t", value.c_str());
        const char *pointer = nullptr;
        ASSERT_EQ(Ini_GetPointerToString(ini.get(), "S", "t", &pointer), 1);
        EXPECT_EQ(pointer, ini->stringBuffer.Data());
        EXPECT_EQ(ini->stringBuffer.Size(), c.size) << "value of " << c.length << " bytes";
        EXPECT_EQ(pointer, value);
    }
}

// A pointer from the decoding getter holds its text only until the next decoding call on the same
// object; a caller who needs two values at once has to copy the first.
TEST(StringBuffer, IsSharedByTheEscapedGetters) {
    IniPtr ini = NewIni();
    Ini_PutString(ini.get(), "S", "a", "first");
    Ini_PutString(ini.get(), "S", "b", "second");
    const char *first = nullptr, *second = nullptr;
    Ini_GetPointerToString(ini.get(), "S", "a", &first);
    Ini_GetPointerToString(ini.get(), "S", "b", &second);
    EXPECT_STREQ(second, "second");
    EXPECT_EQ(first, second) << "both pointers lead into the one buffer";
    char buffer[8];
    Ini_GetStringIntoBuffer(ini.get(), "S", "a", buffer, sizeof buffer);
    // Filling the caller's buffer decodes in the shared block as well, so the text behind the
    // earlier pointer has changed.
    EXPECT_STREQ(second, "first");
}

// Reading values that fit the block it already has allocates nothing.
TEST(StringBuffer, IsReusedWithoutAllocating) {
    IniPtr ini = NewIni();
    Ini_PutString(ini.get(), "S", "a", "one");
    Ini_PutString(ini.get(), "S", "b", "two\tthree");
    const char *pointer = nullptr;
    Ini_GetPointerToString(ini.get(), "S", "a", &pointer);
    // Armed after the first read has made the block. An allocation in the next two calls would
    // both fail and be counted.
    toolbox::FailAllocationAt(1);
    char buffer[16];
    EXPECT_EQ(Ini_GetPointerToString(ini.get(), "S", "b", &pointer), 1);
    EXPECT_EQ(Ini_GetStringIntoBuffer(ini.get(), "S", "a", buffer, sizeof buffer), 1);
    EXPECT_EQ(toolbox::AllocationsSinceArmed(), 0);
    // Disarmed again, so that later code can allocate.
    toolbox::FailAllocationAt(0);
}

// The standalone decoder agrees with the escaped getters on every stored
// text, including what the encoder never writes.
TEST(UnescapeStringCopy, DecodesAsTheGettersDo) {
    IniPtr ini = NewIni();
    // The empty text, plain text and the escapes the encoder writes come first, then upper-case
    // hex forms, unknown escapes, an escaped zero byte and a backslash with nothing after it. No
    // result is spelled out: the two decoders only have to agree.
    const char *stored[] = {"", "plain", "\\t\\n\\\"\\\\\\x01", "\\X41\\x4A\\q\\0", "a\\x00b", "end\\"};
    for (const char *text : stored) {
        ASSERT_EQ(Ini_PutRawString(ini.get(), "S", "t", text), 0);
        char *fromGetter = nullptr, *decoded = reinterpret_cast<char *>(1);
        ASSERT_EQ(Ini_GetStringCopy(ini.get(), "S", "t", &fromGetter), 1);
        ASSERT_EQ(Ini_UnescapeStringCopy(text, &decoded), 0);
        EXPECT_EQ(TakeCopy(decoded), TakeCopy(fromGetter)) << text;
    }
    // A null text is refused and still clears the output, so a stale pointer cannot be freed by
    // mistake.
    char *decoded = reinterpret_cast<char *>(1);
    EXPECT_EQ(Ini_UnescapeStringCopy(nullptr, &decoded), IniError_NullArgument);
    EXPECT_EQ(decoded, nullptr);
    EXPECT_EQ(Ini_UnescapeStringCopy("x", nullptr), IniError_NullArgument);
    ForEachFailingAllocation([&] {
        char *copy = reinterpret_cast<char *>(1);
        int result = Ini_UnescapeStringCopy("a\\tb", &copy);
        if (result == 0) {
            EXPECT_EQ(TakeCopy(copy), "a\tb");
        } else {
            EXPECT_EQ(result, IniError_OutOfMemory);
            EXPECT_EQ(copy, nullptr);
        }
    });
}

// A failed put must leave the old value whole; a half-written or lost item would show in Stored.
// The second callable puts the old value back, so that a round does not start from the new one.
TEST(PutString, RunsOutOfMemoryCleanly) {
    IniPtr ini = NewIni();
    Ini_PutString(ini.get(), "S", "t", "old");
    ForEachFailingAllocation(
        [&] {
            int result = Ini_PutString(ini.get(), "S", "t", "new\tvalue");
            if (result == 0) {
                EXPECT_EQ(Stored(ini.get(), "S", "t"), "new\\tvalue");
            } else {
                EXPECT_EQ(result, IniError_OutOfMemory);
                EXPECT_EQ(Stored(ini.get(), "S", "t"), "old");
            }
        },
        [&] { Ini_PutString(ini.get(), "S", "t", "old"); });
    // A put that has to make the section as well.
    IniPtr fresh = NewIni();
    ForEachFailingAllocation(
        [&] {
            int result = Ini_PutString(fresh.get(), "New", "t", "v");
            EXPECT_TRUE(result == 0 || result == IniError_OutOfMemory) << result;
            // If the section was made but its item could not be, the section has to go again; an
            // empty New would count as 1.
            EXPECT_EQ(Ini_NumberOfSections(fresh.get()), result == 0 ? 1 : 0);
        },
        [&] { fresh = NewIni(); });
}

// The short value fixes the block at 1024 bytes. The long one needs (3001 / 1024 + 1) * 1024 =
// 3072, so reading it must allocate.
TEST(StringGetters, RunOutOfMemoryWithoutPartialResults) {
    IniPtr ini = NewIni();
    std::string longValue(3000, 'x');
    Ini_PutString(ini.get(), "S", "short", "kept");
    Ini_PutString(ini.get(), "S", "long", longValue.c_str());
    const char *pointer = nullptr;
    ASSERT_EQ(Ini_GetPointerToString(ini.get(), "S", "short", &pointer), 1);

    // Growing the block fails: it keeps its size and the earlier value.
    toolbox::FailAllocationAt(1);
    EXPECT_EQ(Ini_GetPointerToString(ini.get(), "S", "long", &pointer), IniError_OutOfMemory);
    EXPECT_EQ(pointer, nullptr);
    EXPECT_EQ(ini->stringBuffer.Size(), 1024u);
    EXPECT_STREQ(ini->stringBuffer.Data(), "kept");
    toolbox::FailAllocationAt(1);
    // The decoding step fails before anything can be copied, and the caller's buffer is emptied
    // rather than left with its old text.
    char buffer[8] = "stale";
    EXPECT_EQ(Ini_GetStringIntoBuffer(ini.get(), "S", "long", buffer, sizeof buffer), IniError_OutOfMemory);
    EXPECT_STREQ(buffer, "");
    toolbox::FailAllocationAt(0);

    // Both getters have the same signature, so one loop covers them. Success is 1, meaning found,
    // not the 0 that puts return.
    for (auto get : {Ini_GetStringCopy, Ini_GetRawStringCopy}) {
        ForEachFailingAllocation([&] {
            char *copy = reinterpret_cast<char *>(1);
            int result = get(ini.get(), "S", "long", &copy);
            if (result == 1) {
                EXPECT_EQ(TakeCopy(copy), longValue);
            } else {
                EXPECT_EQ(result, IniError_OutOfMemory);
                EXPECT_EQ(copy, nullptr);
            }
        });
    }
}

// 0x81 0x5C is one character of code page 932 whose second byte is the
// backslash code; 0x82 0xA0 is another.
TEST(MultiByteStrings, KeepDoubleByteCharactersWhole) {
    REQUIRE_CODEPAGE_932();
    IniPtr ini = NewIni();
    // Only the tab is escaped. Doubling the 0x5C bytes would put a backslash between the halves of
    // a character.
    ASSERT_EQ(Ini_PutString(ini.get(), "S", "t", "\x81\x5C\t\x81\x5C"), 0);
    EXPECT_EQ(Stored(ini.get(), "S", "t"), "\x81\x5C\\t\x81\x5C");
    char *copy = nullptr;
    EXPECT_EQ(Ini_GetStringCopy(ini.get(), "S", "t", &copy), 1);
    EXPECT_EQ(TakeCopy(copy), "\x81\x5C\t\x81\x5C");

    // Stored raw, the trail byte is not taken for an escape either.
    Ini_PutRawString(ini.get(), "S", "raw", "\x81\x5Cn");
    EXPECT_EQ(Ini_GetStringCopy(ini.get(), "S", "raw", &copy), 1);
    EXPECT_EQ(TakeCopy(copy), "\x81\x5Cn");
}

// Room for three bytes would hold the letter, 0x82 and the terminator. The lead byte alone is no
// character, so both getters stop after the letter; with four bytes the whole value fits.
TEST(MultiByteStrings, IntoBufferNeverCutsACharacter) {
    REQUIRE_CODEPAGE_932();
    IniPtr ini = NewIni();
    Ini_PutString(ini.get(), "S", "t", "a\x82\xA0");
    char buffer[4];
    EXPECT_EQ(Ini_GetStringIntoBuffer(ini.get(), "S", "t", buffer, 3), 1);
    EXPECT_STREQ(buffer, "a");
    EXPECT_EQ(Ini_GetRawStringIntoBuffer(ini.get(), "S", "t", buffer, 3), 1);
    EXPECT_STREQ(buffer, "a");
    EXPECT_EQ(Ini_GetStringIntoBuffer(ini.get(), "S", "t", buffer, 4), 1);
    EXPECT_STREQ(buffer, "a\x82\xA0");
}

// A lead byte with no byte after it is stored as a four-character escape. Left bare, it could pair
// with whatever follows the value in a written line, such as a closing quote.
TEST(MultiByteStrings, KeepACutCharacterAtTheEnd) {
    REQUIRE_CODEPAGE_932();
    IniPtr ini = NewIni();
    ASSERT_EQ(Ini_PutString(ini.get(), "S", "t", "ab\x81"), 0);
    EXPECT_EQ(Stored(ini.get(), "S", "t"), "ab\\x81");
    char *copy = nullptr;
    EXPECT_EQ(Ini_GetStringCopy(ini.get(), "S", "t", &copy), 1);
    EXPECT_EQ(TakeCopy(copy), "ab\x81");
}

} // namespace
