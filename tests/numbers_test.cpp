/*
 * Pins down which texts the number routines accept and what they write. The integer tables go
 * through Parse, which also checks that a refusal leaves the output as it was; the double parser
 * has a table of its own because it writes its output even when it refuses. Format wraps the
 * formatter and compares the returned length with the text, so the tests after it deal in plain
 * strings. The formatter is then held against printf, and its texts are fed back to the parser.
 */
#include "toolbox/numbers.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <optional>
#include <random>
#include <string>

#include "comma_locale.h"

namespace {

// Fits each output type Parse is used with, so the cast keeps its value, and no table expects it
// as a result.
constexpr long long kUnchanged = 12345;

// Parses with one of the four routines; the value when accepted, or nothing
// (and the check that the output kept its old value) when refused.
template <typename T> std::optional<long double> Parse(bool (*parse)(const char *, T *), const char *text) {
    T value = static_cast<T>(kUnchanged);
    if (!parse(text, &value)) {
        EXPECT_EQ(value, static_cast<T>(kUnchanged)) << "refused \"" << text << "\" changed the output";
        return std::nullopt;
    }
    // Accepted values that pass through here stay below 2^32 in magnitude, exact even where long
    // double is no wider than double. The 64-bit limits are compared as integers instead.
    return static_cast<long double>(value);
}

struct IntCase {
    const char *text;
    std::optional<long double> expected;
};

TEST(StrToInt, AcceptsTheIntegerSyntaxOnly) {
    // 4294967296 is 2^32: cut to 32 bits it would turn into 0 and look valid. A sign must touch
    // the first digit, so "- 5" is refused, while white space around the whole number is skipped.
    const IntCase cases[] = {
        {" +42 ", 42},
        {"-0", 0},
        {"007", 7},
        {"-2147483648", INT_MIN},
        {"2147483647", INT_MAX},
        {"\t\n\v\f\r 12 \t\r\n", 12},
        {"2147483648", std::nullopt},
        {"-2147483649", std::nullopt},
        {"4294967296", std::nullopt},
        {"- 5", std::nullopt},
        {"+-5", std::nullopt},
        {"--5", std::nullopt},
        {"5-", std::nullopt},
        {"0x10", std::nullopt},
        {"1.0", std::nullopt},
        {"1,000", std::nullopt},
        {"1 2", std::nullopt},
        {"+", std::nullopt},
        {"-", std::nullopt},
        {"", std::nullopt},
        {"   ", std::nullopt},
        {"\xA0"
         "5",
         std::nullopt}, // no-break space is not white space in any locale here
        {"5\xA0", std::nullopt},
        {"\xEF\xBC\x95", std::nullopt}, // a full-width digit
    };
    for (const auto &c : cases)
        EXPECT_EQ(Parse(toolbox::StrToInt, c.text), c.expected) << '"' << c.text << '"';
}

TEST(StrToUInt, RefusesEveryMinusSignAndValuesAboveTheRange) {
    // Leading zeros do not count towards the range. 42949672950 is ten times the largest value and
    // in 32-bit arithmetic would wrap to 4294967286, itself a plausible result.
    const IntCase cases[] = {
        {"4294967295", 4294967295.0L},
        {"+0", 0},
        {" 00004294967295 ", 4294967295.0L},
        {"-0", std::nullopt},
        {"-1", std::nullopt},
        {"4294967296", std::nullopt},
        {"42949672950", std::nullopt},
    };
    for (const auto &c : cases)
        EXPECT_EQ(Parse(toolbox::StrToUInt, c.text), c.expected) << '"' << c.text << '"';
}

TEST(StrToLongLong, CoversTheSignedSixtyFourBitRange) {
    long long value = 0;
    EXPECT_TRUE(toolbox::StrToLongLong("-9223372036854775808", &value));
    EXPECT_EQ(value, LLONG_MIN);
    EXPECT_TRUE(toolbox::StrToLongLong("9223372036854775807", &value));
    EXPECT_EQ(value, LLONG_MAX);
    EXPECT_TRUE(toolbox::StrToLongLong("-4294967296", &value));
    EXPECT_EQ(value, -4294967296LL);
    const IntCase refused[] = {{"9223372036854775808", std::nullopt},
                               {"-9223372036854775809", std::nullopt},
                               {"18446744073709551616", std::nullopt}};
    for (const auto &c : refused)
        EXPECT_EQ(Parse(toolbox::StrToLongLong, c.text), c.expected) << c.text;
}

TEST(StrToULongLong, TestsTheMagnitudeDigitByDigit) {
    // 18446744073709551620 is 2^64 + 4 and would wrap to 4; 36893488147419103232 is 2^65 and would
    // wrap to 0. The range has to be tested before a digit is added.
    unsigned long long value = 0;
    EXPECT_TRUE(toolbox::StrToULongLong("18446744073709551615", &value));
    EXPECT_EQ(value, ULLONG_MAX);
    EXPECT_TRUE(toolbox::StrToULongLong("+018446744073709551615", &value));
    EXPECT_EQ(value, ULLONG_MAX);
    // The last two would wrap to small numbers if the test came after the fact.
    for (const char *text :
         {"18446744073709551616", "18446744073709551620", "99999999999999999999", "36893488147419103232", "-0", "-1"})
        EXPECT_EQ(Parse(toolbox::StrToULongLong, text), std::nullopt) << text;
}

TEST(HasNonWhiteSpace, SeesOnlyTheSixWhiteSpaceBytesAsBlank) {
    EXPECT_FALSE(toolbox::HasNonWhiteSpace(""));
    EXPECT_FALSE(toolbox::HasNonWhiteSpace(" \t\n\v\f\r"));
    EXPECT_TRUE(toolbox::HasNonWhiteSpace(" x "));
    EXPECT_TRUE(toolbox::HasNonWhiteSpace("\xA0"));
}

std::string Format(double value) {
    char text[toolbox::kDoubleTextSize];
    std::size_t length = toolbox::FormatDouble(value, text);
    EXPECT_EQ(length, std::strlen(text));
    return text;
}

// Plain notation covers decimal exponents from -4 to 15, hence the pairs at 1e15 and 1e16 and at
// 1e-4 and 1e-5. With 17 digits 0.1 + 0.2 would show as 0.30000000000000004; sixteen round it to
// 0.3, and trailing zeros are dropped.
TEST(FormatDouble, WritesTheSixteenDigitGeneralTexts) {
    EXPECT_EQ(Format(0.1), "0.1");
    EXPECT_EQ(Format(1.0 / 3), "0.3333333333333333");
    EXPECT_EQ(Format(0.1 + 0.2), "0.3");
    EXPECT_EQ(Format(1e20), "1e+20");
    EXPECT_EQ(Format(1e16), "1e+16");
    EXPECT_EQ(Format(1e15), "1000000000000000");
    EXPECT_EQ(Format(1e-4), "0.0001");
    EXPECT_EQ(Format(1e-5), "1e-05");
    EXPECT_EQ(Format(-2.5), "-2.5");
    EXPECT_EQ(Format(100), "100");
    EXPECT_EQ(Format(-0.0), "-0");
    EXPECT_EQ(Format(DBL_MAX), "1.797693134862316e+308");
    EXPECT_EQ(Format(-std::numeric_limits<double>::denorm_min()), "-4.940656458412465e-324");
}

TEST(FormatDouble, WritesInfinitiesAndNaNAsWordsTheGetterReads) {
    EXPECT_EQ(Format(std::numeric_limits<double>::infinity()), "Inf");
    EXPECT_EQ(Format(-std::numeric_limits<double>::infinity()), "-Inf");
    EXPECT_EQ(Format(std::numeric_limits<double>::quiet_NaN()), "NaN");
    EXPECT_EQ(Format(-std::numeric_limits<double>::quiet_NaN()), "NaN");
}

// The test process runs in the "C" locale, where printf is the reference.
TEST(FormatDouble, MatchesPrintfOverRandomBitPatterns) {
    std::mt19937_64 random(20261216);
    for (int i = 0; i < 200000; ++i) {
        std::uint64_t bits = random();
        double value;
        std::memcpy(&value, &bits, sizeof value);
        // printf spells infinities and NaN differently from FormatDouble, so these patterns cannot
        // be compared.
        if (!std::isfinite(value))
            continue;
        char expected[64];
        std::snprintf(expected, sizeof expected, "%.16g", value);
        ASSERT_EQ(Format(value), expected);
    }
}

struct DoubleCase {
    const char *text;
    bool accepted;
    double value; // what the output holds afterwards, accepted or not
};

TEST(ParseDouble, ConvertsAsStrtodAndNeedsTheWholeText) {
    const double inf = std::numeric_limits<double>::infinity();
    // A refusal still stores what was converted: "2,5" stops at the comma with 2, and "1e400"
    // overflows to infinity. White space is skipped in front but counts as left-over text behind.
    // The smallest denormal is accepted, although 1e-400, which underflows to zero, is not.
    const DoubleCase cases[] = {
        {"2.5", true, 2.5},      {" \t2.5", true, 2.5},
        {"-1e-3", true, -1e-3},  {"+.5", true, 0.5},
        {"1E+20", true, 1e20},   {"0x1p3", true, 8},
        {"infinity", true, inf}, {"4.940656458412465e-324", true, std::numeric_limits<double>::denorm_min()},
        {"2.5 ", false, 2.5},    {"2,5", false, 2},
        {"1e400", false, inf},   {"-1e400", false, -inf},
        {"1e-400", false, 0},    {"abc", false, 0},
        {"", false, 0},          {" ", false, 0},
    };
    for (const auto &c : cases) {
        // No row expects 7, so a parser that left the output alone would fail here.
        double value = 7;
        EXPECT_EQ(toolbox::ParseDouble(c.text, &value), c.accepted) << '"' << c.text << '"';
        EXPECT_EQ(value, c.value) << '"' << c.text << '"';
    }
    double value = 0;
    EXPECT_TRUE(toolbox::ParseDouble("nan", &value));
    EXPECT_TRUE(std::isnan(value));
}

// Sixteen digits round the largest doubles (above 1.797693134862315e+308) up
// past the range, so those are left out.
TEST(ParseDouble, ReadsBackTheTextsFormatDoubleWrites) {
    // Texts are compared, not doubles: sixteen digits do not tell apart all neighbouring doubles,
    // so the value read back may differ in its last bits.
    for (double value : {0.1, -2.5, 1e20, 1e-5, 1.5e308, DBL_MIN, std::numeric_limits<double>::denorm_min()}) {
        double back = 0;
        EXPECT_TRUE(toolbox::ParseDouble(Format(value).c_str(), &back)) << Format(value);
        EXPECT_EQ(Format(back), Format(value));
    }
}

TEST(DoubleTexts, IgnoreACommaDecimalLocale) {
    CommaLocale locale;
    REQUIRE_COMMA_LOCALE(locale);
    EXPECT_EQ(Format(2.5), "2.5");
    EXPECT_EQ(Format(-1234.5e-10), "-1.2345e-07");
    double value = 0;
    EXPECT_TRUE(toolbox::ParseDouble("2.5", &value));
    EXPECT_EQ(value, 2.5);
    EXPECT_FALSE(toolbox::ParseDouble("2,5", &value));
    // Conversion stops at the comma as it does in the C locale, leaving 2.
    EXPECT_EQ(value, 2);
}

} // namespace
