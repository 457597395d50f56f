#include "toolbox/escaping.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "multibyte.h"

namespace {

std::string Escape(const std::string &text) {
    std::vector<char> out(toolbox::EscapedCapacity(text.size()));
    std::size_t length = toolbox::EscapeText(text.c_str(), out.data());
    EXPECT_EQ(length, std::strlen(out.data()));
    return std::string(out.data(), length);
}

std::string Unescape(const std::string &text) {
    // Exactly the room the decoder is promised, so ASan sees any overrun.
    std::vector<char> out(text.size() + 1);
    std::size_t length = toolbox::UnescapeText(text.c_str(), out.data());
    EXPECT_EQ(length, std::strlen(out.data()));
    return std::string(out.data(), length);
}

std::string Bounded(const std::string &text, std::size_t bufferSize) {
    std::vector<char> buffer(bufferSize, '#');
    std::size_t count = toolbox::BoundedCopy(buffer.data(), bufferSize, text.c_str(), text.size());
    EXPECT_EQ(count, std::strlen(buffer.data()));
    return buffer.data();
}

struct Case {
    std::string input;
    std::string output;
};

TEST(EscapeText, EscapesQuotesBackslashesAndControlCharacters) {
    const Case cases[] = {
        {"\ta\n\"\\\x01", "\\ta\\n\\\"\\\\\\x01"},
        {"\r", "\\r"},
        {"\x1b", "\\x1b"},
        {"\x7f", "\\x7f"},
        {"\x0b\x0c\x1f", "\\x0b\\x0c\\x1f"},
        {"plain text, 100% = ok", "plain text, 100% = ok"},
        {"", ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(Escape(c.input), c.output) << c.output;
}

TEST(EscapeText, LeavesBytesAboveAsciiAloneInSingleByteMode) {
    REQUIRE_SINGLE_BYTE();
    EXPECT_EQ(Escape("\x80\xA0\xE9\xFF"), "\x80\xA0\xE9\xFF");
}

// The worst case fills the capacity exactly: ASan checks the bound.
TEST(EscapeText, FitsTheWorstCaseIntoItsCapacity) {
    std::string controls(300, '\x02');
    EXPECT_EQ(Escape(controls).size(), 4 * controls.size());
}

TEST(UnescapeText, DecodesEscapesAndTakesOtherBytesAfterABackslashAsThemselves) {
    const Case cases[] = {
        {"\\ta\\n\\\"\\\\\\x01", "\ta\n\"\\\x01"},
        {"\\r\\t\\n", "\r\t\n"},
        {"\\X41", "X41"},
        {"\\x4A", "J"},
        {"\\x4a", "J"},
        {"\\x7e", "~"},
        {"\\q", "q"},
        {"\\0", "0"},
        {"abc\\", "abc"},
        {"\\", ""},
        {"a\\x00b", "a"},
        {"no escapes", "no escapes"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(Unescape(c.input), c.output) << c.input;
}

// Text the encoder never writes: \x takes the hexadecimal digits there are,
// and with none it is the letter x; nothing past the terminator is read.
TEST(UnescapeText, TakesAShortHexEscapeAsFarAsItsDigitsGo) {
    const Case cases[] = {
        {"\\x", "x"},
        {"a\\x", "ax"},
        {"\\x4", "\x04"},
        {"\\x4g", "\x04g"},
        {"\\xg1", "xg1"},
        {"\\x\\n", "x\n"},
        {"\\x123", "\x12"
                   "3"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(Unescape(c.input), c.output) << c.input;
}

TEST(Escaping, RoundTripsEveryByteInSingleByteMode) {
    REQUIRE_SINGLE_BYTE();
    std::string all;
    for (int b = 1; b < 256; ++b)
        all += static_cast<char>(b);
    std::string escaped = Escape(all);
    for (char c : escaped)
        EXPECT_FALSE(c >= 0 && (c < 0x20 || c == 0x7F)) << "control byte left in the escaped text";
    EXPECT_EQ(Unescape(escaped), all);
}

TEST(BoundedCopy, CutsToTheBufferAndAlwaysTerminates) {
    EXPECT_EQ(Bounded("abcdef", 4), "abc");
    EXPECT_EQ(Bounded("abcdef", 6), "abcde");
    EXPECT_EQ(Bounded("abcdef", 7), "abcdef");
    EXPECT_EQ(Bounded("abcdef", 100), "abcdef");
    EXPECT_EQ(Bounded("abcdef", 1), "");
    EXPECT_EQ(Bounded("", 1), "");
}

// 0x81 0x5C is one character of code page 932 whose second byte is the
// backslash code.
TEST(MultiByteEscaping, NeverSplitsOrEscapesADoubleByteCharacter) {
    REQUIRE_CODEPAGE_932();
    EXPECT_EQ(Escape("\x81\x5C"), "\x81\x5C");
    // 0x22 is no trail byte: 0x82 before it is a byte of its own.
    EXPECT_EQ(Escape("a\x81\x5C\t\x82\x22"), "a\x81\x5C\\t\\x82\\\"");
    EXPECT_EQ(Unescape("\x81\x5Cn"), "\x81\x5Cn");
    EXPECT_EQ(Unescape("\x81\x5C\\n"), "\x81\x5C\n");
    // Bytes above 0x7F that open no character are single bytes, unescaped.
    EXPECT_EQ(Escape("\xA1\x80"), "\xA1\x80");
}

// A lead byte before a byte that cannot be its trail byte (a control byte,
// a quote, the end) is a byte of its own: it is escaped, and so is what
// follows it, so that no line break reaches the stored text and no backslash
// pairs with the lead byte.
TEST(MultiByteEscaping, EscapesALeadByteThatPairsWithNothing) {
    REQUIRE_CODEPAGE_932();
    const Case cases[] = {
        {"ab\x81", "ab\\x81"},       {"\x81\n[Admin]", "\\x81\\n[Admin]"},
        {"\x81\r\n", "\\x81\\r\\n"}, {"\x81\x01", "\\x81\\x01"},
        {"\x81\"", "\\x81\\\""},     {"\x81\x81\x81", "\x81\x81\\x81"},
        {"\x81 ", "\\x81 "},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(Escape(c.input), c.output) << c.output;
        EXPECT_EQ(Unescape(c.output), c.input) << c.output;
    }
    // Stored text holding a lone lead byte reads as that byte.
    EXPECT_EQ(Unescape("ab\x81"), "ab\x81");
    EXPECT_EQ(Unescape("\\\x81"), "\x81");
}

// A backslash before a pair is dropped; the escape it started applies to the
// byte after the pair.
TEST(MultiByteEscaping, ABackslashBeforeAPairStaysPending) {
    REQUIRE_CODEPAGE_932();
    EXPECT_EQ(Unescape("\\\x81\x40n"), "\x81\x40\n");
    EXPECT_EQ(Unescape("\\x\x81\x40"), "x\x81\x40");
}

TEST(MultiByteBoundedCopy, DropsACharacterThatWouldBeCut) {
    REQUIRE_CODEPAGE_932();
    EXPECT_EQ(Bounded("a\x82\xA0", 3), "a");
    EXPECT_EQ(Bounded("a\x82\xA0", 4), "a\x82\xA0");
    EXPECT_EQ(Bounded("\x82\xA0\x82\xA0", 4), "\x82\xA0");
    // The second byte of 0x81 0x81 lies in the lead range but ends a
    // character: the copy keeps it.
    EXPECT_EQ(Bounded("\x81\x81xyz", 3), "\x81\x81");
    EXPECT_EQ(Bounded("\x81\x81\x81\x81", 4), "\x81\x81");
    EXPECT_EQ(Bounded("\x82\xA0", 2), "");
}

} // namespace
