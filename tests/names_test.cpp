#include "toolbox/names.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstring>
#include <string>

#include "multibyte.h"

using toolbox::CompareNames;
using toolbox::HashName;

namespace {

int Sign(int v) { return (v > 0) - (v < 0); }

} // namespace

TEST(Names, LookupComparison) {
    struct Case {
        const char *a, *b;
        int order;
    } cases[] = {
        {"General", "general", 0},
        {" general ", "GENERAL", 0},
        {"\tA\r\n", "a", 0},
        {"a b", "A B", 0},
        {"a  b", "a b", -1},
        {"ab", "abc", -1},
        {"abc ", "ab", 1},
        {"A", "_", -1},
        {"Z", "_", -1},
        {"a", "[", -1},
        {"", "   ", 0},
        {nullptr, nullptr, 0},
        {nullptr, "", -1},
        {"", nullptr, 1},
        {"x\x80", "x\x80", 0},
        {"\xE9t\xE9", "\xC9T\xC9", 1}, // bytes above 0x7F are never folded
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.a ? c.a : "(null)") + " vs " + (c.b ? c.b : "(null)"));
        EXPECT_EQ(Sign(CompareNames(c.a, c.b)), c.order);
        EXPECT_EQ(Sign(CompareNames(c.b, c.a)), -c.order);
        if (c.order == 0) {
            EXPECT_EQ(HashName(c.a), HashName(c.b));
        }
    }
}

// White space at the end of a name is no part of it, for ordering too: a
// tag joined from pieces may end in blanks, and sorting and binary search
// need an order in which names equal to each other order alike against
// every third name.
TEST(Names, TheComparisonIsAnOrderOverNamesWithWhiteSpaceAtTheirEnds) {
    const char *names[] = {"P",      "P ", "P\t", " P  ", "p\x01",    "P\x01 ", "P!", "P  !",
                           "P \x01", "",   " ",   "\x01", "\x82\xA0", "\x82 ",  "Q"};
    for (int codePage : {1252, 932}) {
        ScopedCodePage scoped(codePage);
        for (const char *a : names)
            for (const char *b : names) {
                SCOPED_TRACE(std::to_string(codePage) + ": " + testing::PrintToString(std::string(a)) + " vs " +
                             testing::PrintToString(std::string(b)));
                EXPECT_EQ(Sign(CompareNames(a, b)), -Sign(CompareNames(b, a)));
                for (const char *c : names) {
                    int ab = Sign(CompareNames(a, b)), bc = Sign(CompareNames(b, c)), ac = Sign(CompareNames(a, c));
                    if (ab == 0 && bc == 0) {
                        EXPECT_EQ(ac, 0) << testing::PrintToString(std::string(c));
                    }
                    if (ab <= 0 && bc <= 0 && (ab < 0 || bc < 0)) {
                        EXPECT_LT(ac, 0) << testing::PrintToString(std::string(c));
                    }
                }
            }
    }
    EXPECT_EQ(CompareNames("P ", "P\t"), 0);
    EXPECT_LT(CompareNames("P ", "P\x01"), 0);
}

TEST(Names, TrimSpaceTakesTheSixWhiteSpaceBytesOnly) {
    auto trimmed = toolbox::TrimSpace(" \t\v\f\r\nname  x\xA0\n ");
    EXPECT_EQ(std::string(trimmed.begin, trimmed.length), "name  x\xA0");
}

// A GTK program runs in the user's locale; names must still compare and trim
// as in the C locale.
TEST(Names, TheProcessLocaleChangesNothing) {
    const char *latin1[] = {"de_DE.ISO-8859-1", "de_DE.iso88591", "fr_FR.ISO-8859-1", "en_US.ISO-8859-1"};
    const char *chosen = nullptr;
    for (const char *name : latin1)
        if (std::setlocale(LC_ALL, name)) {
            chosen = name;
            break;
        }
    if (!chosen)
        GTEST_SKIP() << "no Latin-1 locale on this machine (scripts/test generates one)";
    EXPECT_NE(CompareNames("\xE9t\xE9", "\xC9T\xC9"), 0);
    EXPECT_NE(CompareNames("\xA0name", "name"), 0);
    auto trimmed = toolbox::TrimSpace("\xA0name\xA0");
    EXPECT_EQ(trimmed.length, 6u);
    std::setlocale(LC_ALL, "C");
}

TEST(MultiByteNames, ADoubleByteCharacterIsOneUnfoldedUnit) {
    REQUIRE_CODEPAGE_932();
    // 0x82 0x61: the trail byte is 'a' but is never folded to 'A'.
    EXPECT_NE(CompareNames("\x82\x61", "\x82\x41"), 0);
    // As a unit 0x8261 orders after every single-byte character.
    EXPECT_GT(CompareNames("\x82\x61", "\xFD"), 0);
    EXPECT_GT(CompareNames("\x82\x61", "~"), 0);
    EXPECT_LT(CompareNames("\x82\x40", "\x82\x41"), 0);
    EXPECT_EQ(CompareNames(" \x82\x61x ", "\x82\x61X"), 0);
    EXPECT_EQ(HashName(" \x82\x61x "), HashName("\x82\x61X"));
    // A lead byte pairs only with a trail byte: before a space it is a byte
    // of its own, and the space is trimmed.
    EXPECT_EQ(toolbox::TrimSpace("a\x81 ").length, 2u);
    EXPECT_EQ(toolbox::TrimSpace("a\x81\x40 ").length, 3u);
    EXPECT_EQ(CompareNames("a\x81 ", "A\x81"), 0);
}

TEST(Names, SingleByteModeFoldsEveryAsciiLetter) {
    REQUIRE_SINGLE_BYTE();
    EXPECT_EQ(CompareNames("\x82\x61", "\x82\x41"), 0);
    EXPECT_EQ(HashName("\x82\x61"), HashName("\x82\x41"));
}

// A name hashed from its known length hashes as the same name read as text,
// whatever surrounds it: white space at its ends, case, lengths on either
// side of the shortest-names path, double-byte characters, and bytes past
// the length that are no part of it.
TEST(Names, AHashOverAKnownLengthAgreesWithTheHashOfTheText) {
    struct Case {
        const char *name; // hashed as text
        const char *same; // hashed over a known length: `length` bytes of it
        std::size_t length;
    } cases[] = {
        {"settingName12", "settingName12", 13},
        {"settingName12", "SETTINGNAME12=value", 13},
        {"settingName12", " \tsettingname12 \r\n", 18},
        {"a", "A;", 1},
        {"abc", " ABC ", 5},
        {"abcd", "ABCDx", 4},
        {"abcdefgh", "ABCDEFGH", 8},
        {"abcdefghijklmnop", " ABCDEFGHIJKLMNOP ", 18}, // 16 bytes once trimmed
        {"abcdefghijklmnopq", "ABCDEFGHIJKLMNOPQ]", 17},
        {"a longer name of more than two words", "A LONGER NAME OF MORE THAN TWO WORDS  ", 38},
        {"P  Line0001", "P  LINE0001", 11},
        {"\x01x\x01", "\x01X\x01", 3}, // control bytes at the ends are part of the name
        {"", "   ", 3},
        {"", "", 0},
        {"\x82\x61x", " \x82\x61X ", 5}, // one character of two bytes in code page 932
        {"x\x81", "X\x81 ", 3},          // a lead byte before the end stands alone
    };
    for (int codePage : {1252, 932}) {
        ScopedCodePage scoped(codePage);
        for (const Case &c : cases) {
            SCOPED_TRACE(std::to_string(codePage) + ": " + testing::PrintToString(std::string(c.same, c.length)));
            EXPECT_EQ(HashName(c.same, c.length), HashName(c.name));
            EXPECT_EQ(HashName(c.name, std::strlen(c.name)), HashName(c.name));
        }
    }
    EXPECT_EQ(HashName(nullptr, 0), HashName(nullptr));
}
