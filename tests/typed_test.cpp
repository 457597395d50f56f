/*
 * Checks how numbers, Booleans and byte blocks are kept as text in an INI object and how they are
 * converted back. Most tests make a fresh object, put values or hand-written raw texts into
 * section S, then compare the stored text, the result code and the output variable. Getters report
 * 1 for a value found, 0 for a missing one and an error code for a refused one, so the outputs
 * start from marker values that show whether a call wrote to them. The out-of-memory tests arm a
 * failing allocation around the calls and have to disarm it afterwards.
 */
#include <setwick/ini.h>

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>
#include <vector>

#include "allocation_failure.h"
#include "comma_locale.h"
#include "ini_fixture.h"
#include "scratch_directory.h"

namespace {

// Looks at the item itself rather than going through a getter, so the tests see the text before
// any conversion. An absent item gives "<missing>", which keeps it apart from an item whose text
// is empty.
std::string Stored(IniFile ini, const char *tag) {
    IniItem *item = FindItem(ini, "S", tag);
    return item ? item->Value() : "<missing>";
}

TEST(TypedPuts, WriteTheirExactTextsUnquoted) {
    IniPtr ini = NewIni();
    // The object starts with quoting switched on. Without this the later check that each item is
    // unquoted would prove nothing about the typed puts.
    ASSERT_EQ(ini->addQuotes, 1);
    EXPECT_EQ(Ini_PutInt(ini.get(), "S", "min", INT_MIN), 0);
    Ini_PutInt(ini.get(), "S", "max", INT_MAX);
    Ini_PutInt(ini.get(), "S", "zero", 0);
    Ini_PutUInt(ini.get(), "S", "umax", UINT_MAX);
    Ini_PutDouble(ini.get(), "S", "tenth", 0.1);
    Ini_PutDouble(ini.get(), "S", "third", 1.0 / 3);
    // The sum is really 0.30000000000000004, but at 16 significant digits it is 0.3, while a third
    // keeps its sixteen threes. The two expected texts together pin the precision: 15 digits would
    // shorten the third and 17 would lengthen the sum.
    Ini_PutDouble(ini.get(), "S", "sum", 0.1 + 0.2);
    Ini_PutDouble(ini.get(), "S", "big", 1e20);
    // Any non-zero number counts as true and the number itself is not kept: 5 is stored as the
    // word True.
    Ini_PutBoolean(ini.get(), "S", "five", 5);
    Ini_PutBoolean(ini.get(), "S", "zeroBool", 0);
    EXPECT_EQ(
        Items(ini.get(), "S"),
        (std::vector<std::string>{"min=-2147483648", "max=2147483647", "zero=0", "umax=4294967295", "tenth=0.1",
                                  "third=0.3333333333333333", "sum=0.3", "big=1e+20", "five=True", "zeroBool=False"}));
    IniSection *section = ini::LookupSection(ini.get(), "S");
    // Item positions run from 1 to Count() inclusive, so a loop from 0 to Count() - 1 would miss
    // the last item.
    for (int i = 1; i <= section->items.Count(); ++i)
        EXPECT_EQ(section->items.At(i)->quoted, 0) << section->items.At(i)->tag;
}

// Infinities are written as the words Ini_GetDouble reads, NaN as a word the
// decimal conversion reads.
TEST(TypedPuts, WriteInfinitiesAndNaNAsWordsThatReadBack) {
    IniPtr ini = NewIni();
    // The sign has to survive as well, so plus and minus infinity are stored under separate tags
    // and compared separately below.
    const double inf = std::numeric_limits<double>::infinity();
    Ini_PutDouble(ini.get(), "S", "plus", inf);
    Ini_PutDouble(ini.get(), "S", "minus", -inf);
    Ini_PutDouble(ini.get(), "S", "nan", std::nan(""));
    EXPECT_EQ(Stored(ini.get(), "plus"), "Inf");
    EXPECT_EQ(Stored(ini.get(), "minus"), "-Inf");
    EXPECT_EQ(Stored(ini.get(), "nan"), "NaN");
    double value = 0;
    EXPECT_EQ(Ini_GetDouble(ini.get(), "S", "plus", &value), 1);
    EXPECT_EQ(value, inf);
    EXPECT_EQ(Ini_GetDouble(ini.get(), "S", "minus", &value), 1);
    EXPECT_EQ(value, -inf);
    EXPECT_EQ(Ini_GetDouble(ini.get(), "S", "nan", &value), 1);
    // NaN is unequal to everything, itself included, so an equality check would fail even on a
    // correct result.
    EXPECT_TRUE(std::isnan(value));
}

TEST(TypedPuts, RoundTripThroughTheGets) {
    IniPtr ini = NewIni();
    // Each put replaces the value of the same tag, so every round also shows that the get sees the
    // newest text. The limits of int are included because they are the longest texts and the edge
    // of the accepted range.
    for (int value : {INT_MIN, -1, 0, 42, INT_MAX}) {
        Ini_PutInt(ini.get(), "S", "t", value);
        int back = 0;
        ASSERT_EQ(Ini_GetInt(ini.get(), "S", "t", &back), 1);
        EXPECT_EQ(back, value);
    }
    for (unsigned value : {0u, 7u, UINT_MAX}) {
        Ini_PutUInt(ini.get(), "S", "t", value);
        // Starts at 1 because 0 is among the values: a getter that reported success without
        // writing would otherwise pass for 0.
        unsigned back = 1;
        ASSERT_EQ(Ini_GetUInt(ini.get(), "S", "t", &back), 1);
        EXPECT_EQ(back, value);
    }
    for (double value : {0.1 + 0.2, -2.5, 1e-300, 6.02214076e23}) {
        Ini_PutDouble(ini.get(), "S", "t", value);
        double back = 0;
        ASSERT_EQ(Ini_GetDouble(ini.get(), "S", "t", &back), 1);
        // Equality within a few units in the last place is needed here. 0.1 + 0.2 is stored as 0.3
        // and comes back as the neighbouring double, so an exact comparison would fail.
        EXPECT_DOUBLE_EQ(back, value);
    }
    for (int value : {5, 1, 0}) {
        Ini_PutBoolean(ini.get(), "S", "t", value);
        // -1 is neither of the two results a Boolean can give, so an output left alone shows up.
        int back = -1;
        ASSERT_EQ(Ini_GetBoolean(ini.get(), "S", "t", &back), 1);
        // Only the truth of the number survives the trip: 5 goes in and 1 comes out.
        EXPECT_EQ(back, value ? 1 : 0);
    }
}

// The 64-bit puts write plain decimal text that a file keeps and the 64-bit
// gets read back exactly, extremes included; a value that fits 32 bits reads
// through the 32-bit gets as well.
TEST(TypedPuts, SixtyFourBitValuesRoundTripThroughAFile) {
    // Apart from the extremes these sit around the 32-bit borders: -4294967296 has 32 zero low
    // bits, so cutting it to 32 bits would give 0, and 2147483648 is one above INT_MAX.
    const long long signedValues[] = {LLONG_MIN, LLONG_MIN + 1, -4294967296LL, -1, 0, 2147483648LL, LLONG_MAX};
    // 4294967296 is one above UINT_MAX and 9223372036854775808 one above LLONG_MAX, so a detour
    // through a narrower or a signed type would change them.
    const unsigned long long unsignedValues[] = {0, 4294967296ULL, 9223372036854775808ULL, ULLONG_MAX};
    IniPtr ini = NewIni();
    // The tag is built from the value, which gives each value its own item and lets the reading
    // loops below find it again. The prefixes s and u keep the signed 0 and the unsigned 0 from
    // sharing a tag.
    for (long long value : signedValues)
        ASSERT_EQ(Ini_PutInt64(ini.get(), "S", ("s" + std::to_string(value)).c_str(), value), 0);
    for (unsigned long long value : unsignedValues)
        ASSERT_EQ(Ini_PutUInt64(ini.get(), "S", ("u" + std::to_string(value)).c_str(), value), 0);
    EXPECT_EQ(Stored(ini.get(), "s-9223372036854775808"), "-9223372036854775808");
    EXPECT_EQ(Stored(ini.get(), "u18446744073709551615"), "18446744073709551615");
    IniSection *section = ini::LookupSection(ini.get(), "S");
    for (int i = 1; i <= section->items.Count(); ++i)
        EXPECT_EQ(section->items.At(i)->quoted, 0) << section->items.At(i)->tag;

    ScratchDirectory scratch;
    const std::string path = scratch.At("wide.ini");
    ASSERT_EQ(Ini_WriteToFile(ini.get(), path.c_str()), 0);
    // Reading into a second, empty object makes sure that the values come from the file and not
    // from what the first object still holds.
    IniPtr back = NewIni();
    ASSERT_EQ(Ini_ReadFromFile(back.get(), path.c_str()), 0);
    for (long long value : signedValues) {
        long long got = 0;
        EXPECT_EQ(Ini_GetInt64(back.get(), "S", ("s" + std::to_string(value)).c_str(), &got), 1) << value;
        EXPECT_EQ(got, value);
    }
    for (unsigned long long value : unsignedValues) {
        // The marker is 1 since 0 is one of the values looked for.
        unsigned long long got = 1;
        EXPECT_EQ(Ini_GetUInt64(back.get(), "S", ("u" + std::to_string(value)).c_str(), &got), 1) << value;
        EXPECT_EQ(got, value);
    }

    // These go into the original object, after the file was written, so the file checks above are
    // not affected by them.
    ASSERT_EQ(Ini_PutInt64(ini.get(), "S", "small", -7), 0);
    ASSERT_EQ(Ini_PutUInt64(ini.get(), "S", "usmall", 7), 0);
    int small = 0;
    unsigned usmall = 0;
    EXPECT_EQ(Ini_GetInt(ini.get(), "S", "small", &small), 1);
    EXPECT_EQ(Ini_GetUInt(ini.get(), "S", "usmall", &usmall), 1);
    EXPECT_EQ(small, -7);
    EXPECT_EQ(usmall, 7u);
}

TEST(TypedPuts, SixtyFourBitPutsRefuseMissingArguments) {
    IniPtr ini = NewIni();
    EXPECT_EQ(Ini_PutInt64(nullptr, "S", "t", 1), IniError_NullArgument);
    EXPECT_EQ(Ini_PutUInt64(nullptr, "S", "t", 1), IniError_NullArgument);
    EXPECT_EQ(Ini_PutInt64(ini.get(), nullptr, "t", 1), IniError_NullArgument);
    EXPECT_EQ(Ini_PutUInt64(ini.get(), "S", nullptr, 1), IniError_NullArgument);
    // The last refused call named a valid object and section, so a count of 0 shows that the
    // arguments are checked before a section is made for them.
    EXPECT_EQ(Ini_NumberOfSections(ini.get()), 0);
}

// Each getter on a stored text: its result, and the output afterwards.
template <typename T>
void ExpectGet(int (*get)(IniFile, const char *, const char *, T *), const char *text, int result, T expected) {
    // A fresh object for each text keeps one case from seeing the item of another. The raw put
    // stores the text as given, so spaces and signs reach the getter unchanged.
    IniPtr ini = NewIni();
    Ini_PutRawString(ini.get(), "S", "t", text);
    T value = static_cast<T>(99);
    EXPECT_EQ(get(ini.get(), "S", "t", &value), result) << '"' << text << '"';
    // On success the output must hold the expected value; on any other result it must still hold
    // 99. The expected argument is therefore ignored for refused texts, and callers pass a plain
    // 0.
    EXPECT_EQ(value, result == 1 ? expected : static_cast<T>(99)) << '"' << text << '"';
}

TEST(IntegerGets, AcceptTheIntegerSyntaxAndReportTheirOwnCodes) {
    // White space around the number and a leading plus are accepted, and leading zeros do not
    // switch to octal: 007 is 7.
    ExpectGet(Ini_GetInt, " +42 ", 1, 42);
    ExpectGet(Ini_GetInt, "-0", 1, 0);
    ExpectGet(Ini_GetInt, "007", 1, 7);
    ExpectGet(Ini_GetInt, "-2147483648", 1, INT_MIN);
    // The first text is INT_MAX plus one. The others show that a sign must stand directly before
    // the digits, that only one sign is allowed, and that hexadecimal, fractions and digit
    // grouping are refused.
    for (const char *bad : {"2147483648", "- 5", "+-5", "5-", "0x10", "1.0", "1,000", "+"})
        ExpectGet(Ini_GetInt, bad, IniError_InvalidIntegerNumber, 0);

    ExpectGet(Ini_GetUInt, "4294967295", 1, 4294967295u);
    ExpectGet(Ini_GetUInt, "+0", 1, 0u);
    // A minus sign is refused even before a zero, although the signed getter takes "-0". The last
    // text is UINT_MAX plus one. The 32-bit unsigned getter has its own error code.
    for (const char *bad : {"-0", "-1", "4294967296"})
        ExpectGet(Ini_GetUInt, bad, IniError_InvalidUnsignedIntegerNumber, 0u);

    ExpectGet(Ini_GetInt64, "-9223372036854775808", 1, LLONG_MIN);
    ExpectGet(Ini_GetInt64, "9223372036854775808", IniError_InvalidIntegerNumber, 0LL);

    ExpectGet(Ini_GetUInt64, "18446744073709551615", 1, ULLONG_MAX);
    // The first text is ULLONG_MAX plus one. The second would wrap round to 4 in 64 bits, so
    // overflow has to be noticed while the digits are gathered and not judged by the final number.
    // Unlike the 32-bit unsigned getter, this one reports the same code as the signed getters.
    for (const char *bad : {"18446744073709551616", "18446744073709551620", "99999999999999999999", "-0"})
        ExpectGet(Ini_GetUInt64, bad, IniError_InvalidIntegerNumber, 0ULL);
}

TEST(TypedGets, TakeBlankOrMissingValuesAsMissing) {
    IniPtr ini = NewIni();
    Ini_PutRawString(ini.get(), "S", "empty", "");
    Ini_PutRawString(ini.get(), "S", "blank", " \t\r\n");
    // An empty value, one of white space only and a tag that was never put must be
    // indistinguishable: result 0, with no error for a malformed number.
    for (const char *tag : {"empty", "blank", "missing"}) {
        int i = 7;
        long long ll = 7;
        unsigned u = 7;
        unsigned long long ull = 7;
        double d = 7;
        int b = 7;
        EXPECT_EQ(Ini_GetInt(ini.get(), "S", tag, &i), 0);
        EXPECT_EQ(Ini_GetInt64(ini.get(), "S", tag, &ll), 0);
        EXPECT_EQ(Ini_GetUInt(ini.get(), "S", tag, &u), 0);
        EXPECT_EQ(Ini_GetUInt64(ini.get(), "S", tag, &ull), 0);
        // Leaving out the output is allowed for this getter alone, and a blank value still counts
        // as absent then.
        EXPECT_EQ(Ini_GetUInt64(ini.get(), "S", tag, nullptr), 0);
        EXPECT_EQ(Ini_GetDouble(ini.get(), "S", tag, &d), 0);
        EXPECT_EQ(Ini_GetBoolean(ini.get(), "S", tag, &b), 0);
        // Callers can set a default before the call and ignore a result of 0, because the output
        // stays at 7.
        EXPECT_TRUE(i == 7 && ll == 7 && u == 7 && ull == 7 && d == 7 && b == 7) << tag;
    }
    int value = 7;
    EXPECT_EQ(Ini_GetInt(ini.get(), "Missing", "t", &value), 0);
    // A null section name is treated as a section that is not there, whereas a null object is an
    // error in the test below.
    EXPECT_EQ(Ini_GetInt(ini.get(), nullptr, "t", &value), 0);
    EXPECT_EQ(value, 7);
}

TEST(TypedGets, RefuseANullObjectOrOutput) {
    IniPtr ini = NewIni();
    Ini_PutInt(ini.get(), "S", "t", 1);
    int i = 0;
    long long ll = 0;
    unsigned u = 0;
    unsigned long long ull = 0;
    double d = 0;
    EXPECT_EQ(Ini_GetInt(nullptr, "S", "t", &i), IniError_NullArgument);
    EXPECT_EQ(Ini_GetInt64(nullptr, "S", "t", &ll), IniError_NullArgument);
    EXPECT_EQ(Ini_GetUInt(nullptr, "S", "t", &u), IniError_NullArgument);
    EXPECT_EQ(Ini_GetUInt64(nullptr, "S", "t", &ull), IniError_NullArgument);
    // The missing object is reported even though the missing output would be allowed on its own.
    EXPECT_EQ(Ini_GetUInt64(nullptr, "S", "t", nullptr), IniError_NullArgument);
    EXPECT_EQ(Ini_GetDouble(nullptr, "S", "t", &d), IniError_NullArgument);
    EXPECT_EQ(Ini_GetBoolean(nullptr, "S", "t", &i), IniError_NullArgument);
    EXPECT_EQ(Ini_GetInt(ini.get(), "S", "t", nullptr), IniError_NullArgument);
    EXPECT_EQ(Ini_GetInt64(ini.get(), "S", "t", nullptr), IniError_NullArgument);
    EXPECT_EQ(Ini_GetUInt(ini.get(), "S", "t", nullptr), IniError_NullArgument);
    EXPECT_EQ(Ini_GetDouble(ini.get(), "S", "t", nullptr), IniError_NullArgument);
    EXPECT_EQ(Ini_GetBoolean(ini.get(), "S", "t", nullptr), IniError_NullArgument);
    // The two puts have the same signature, which is what lets the braced list deduce a single
    // pointer type. The unsigned and double puts take other types and are called separately.
    for (auto put : {Ini_PutInt, Ini_PutBoolean})
        EXPECT_EQ(put(nullptr, "S", "t", 1), IniError_NullArgument);
    EXPECT_EQ(Ini_PutUInt(nullptr, "S", "t", 1), IniError_NullArgument);
    EXPECT_EQ(Ini_PutDouble(nullptr, "S", "t", 1), IniError_NullArgument);
}

TEST(GetUInt64, WithoutAnOutputOnlyReportsPresence) {
    IniPtr ini = NewIni();
    Ini_PutRawString(ini.get(), "S", "t", "abc");
    // The text is no number, yet the result is 1: without an output nothing is converted, so this
    // says only that a non-blank value is there.
    EXPECT_EQ(Ini_GetUInt64(ini.get(), "S", "t", nullptr), 1);
    EXPECT_EQ(Ini_GetUInt64(ini.get(), "S", "missing", nullptr), 0);
}

// The escaped tab is a backslash and a letter; a real tab is white space.
TEST(IntegerGets, SeeTheStoredTextNotTheDecodedOne) {
    IniPtr ini = NewIni();
    // This put escapes the tab, so the stored text is the four characters backslash, t, 1, 2, and
    // the integer getter stops at the backslash. The raw put below stores the tab itself, which is
    // skipped as leading white space.
    Ini_PutString(ini.get(), "S", "escaped", "\t12");
    Ini_PutRawString(ini.get(), "S", "raw", "\t12");
    int value = 0;
    EXPECT_EQ(Ini_GetInt(ini.get(), "S", "escaped", &value), IniError_InvalidIntegerNumber);
    EXPECT_EQ(Ini_GetInt(ini.get(), "S", "raw", &value), 1);
    EXPECT_EQ(value, 12);
}

TEST(GetDouble, ReadsInfinityWordsAndNeedsTheWholeText) {
    const double inf = std::numeric_limits<double>::infinity();
    for (const char *text : {"inf", "INF", "+Inf", "Inf", "+iNf"})
        ExpectGet(Ini_GetDouble, text, 1, inf);
    ExpectGet(Ini_GetDouble, "-inf", 1, -inf);
    // White space is accepted in front only; the same number with a space behind it is among the
    // refused texts below.
    ExpectGet(Ini_GetDouble, " 2.5", 1, 2.5);
    ExpectGet(Ini_GetDouble, "1e-3", 1, 1e-3);

    // A refused text still leaves the conversion's value in the output.
    struct Case {
        const char *text;
        // What the output holds after the refusal. This differs from the integer getters, which
        // leave it alone: "2,5" converts up to the comma and leaves 2, and 1e999 overflows and
        // leaves infinity.
        double left;
    } refused[] = {{"2.5 ", 2.5}, {"abc", 0}, {"2,5", 2}, {"1e999", inf}, {"1e-999", 0}};
    for (const auto &c : refused) {
        IniPtr ini = NewIni();
        Ini_PutRawString(ini.get(), "S", "t", c.text);
        // 99 is not among the expected leftovers, so each comparison shows that the getter did
        // write.
        double value = 99;
        EXPECT_EQ(Ini_GetDouble(ini.get(), "S", "t", &value), IniError_InvalidFloatingPointNumber) << c.text;
        EXPECT_EQ(value, c.left) << c.text;
    }
}

TEST(GetBoolean, AcceptsTheTwoWordsInAnyCaseOnly) {
    for (const char *text : {"True", "TRUE", "true", "tRuE"})
        ExpectGet(Ini_GetBoolean, text, 1, 1);
    for (const char *text : {"False", "FALSE", "false"})
        ExpectGet(Ini_GetBoolean, text, 1, 0);
    // Nothing is trimmed here, unlike in the number getters, so one space on either side is enough
    // for a refusal. Quotes put in raw are part of the text and are refused too.
    for (const char *text : {"1", "0", "yes", "no", "True ", " False", "Tru", "Truer", "\"True\""})
        ExpectGet(Ini_GetBoolean, text, IniError_InvalidBooleanValue, 0);
}

// The decimal point is a comma in this locale; the stored texts and their
// reading must not change with it.
TEST(Doubles, KeepTheirTextsInACommaDecimalLocale) {
    // Has to be in place before the puts and gets, as the text conversions of the C library take
    // their decimal point from the current locale.
    CommaLocale locale;
    REQUIRE_COMMA_LOCALE(locale);
    IniPtr ini = NewIni();
    ASSERT_EQ(Ini_PutDouble(ini.get(), "S", "t", 2.5), 0);
    EXPECT_EQ(Stored(ini.get(), "t"), "2.5");
    Ini_PutDouble(ini.get(), "S", "small", -1.25e-7);
    // The exponent is written with at least two digits, hence e-07 for a value given as e-7.
    EXPECT_EQ(Stored(ini.get(), "small"), "-1.25e-07");
    double value = 0;
    EXPECT_EQ(Ini_GetDouble(ini.get(), "S", "t", &value), 1);
    EXPECT_EQ(value, 2.5);
    // A comma is no decimal point even where the locale would take it for one, so a file means the
    // same on each machine.
    Ini_PutRawString(ini.get(), "S", "comma", "2,5");
    EXPECT_EQ(Ini_GetDouble(ini.get(), "S", "comma", &value), IniError_InvalidFloatingPointNumber);
}

TEST(TypedGets, AllocateNothing) {
    IniPtr ini = NewIni();
    Ini_PutInt(ini.get(), "S", "i", -5);
    Ini_PutDouble(ini.get(), "S", "d", 2.5);
    Ini_PutBoolean(ini.get(), "S", "b", 1);
    int i = 0, b = 0;
    long long ll = 0;
    unsigned u = 0;
    unsigned long long ull = 0;
    double d = 0;
    // Armed only after the puts, which may allocate. From here on the first allocation would fail,
    // and the count read below would no longer be 0.
    toolbox::FailAllocationAt(1);
    EXPECT_EQ(Ini_GetInt(ini.get(), "S", "i", &i), 1);
    EXPECT_EQ(Ini_GetInt64(ini.get(), "S", "i", &ll), 1);
    // The item holds the word True and the next call reads -5 as unsigned, so the refusing paths
    // are held to the same rule as the successful ones.
    EXPECT_EQ(Ini_GetUInt(ini.get(), "S", "b", &u), IniError_InvalidUnsignedIntegerNumber);
    EXPECT_EQ(Ini_GetUInt64(ini.get(), "S", "i", &ull), IniError_InvalidIntegerNumber);
    EXPECT_EQ(Ini_GetDouble(ini.get(), "S", "d", &d), 1);
    EXPECT_EQ(Ini_GetBoolean(ini.get(), "S", "b", &b), 1);
    EXPECT_EQ(toolbox::AllocationsSinceArmed(), 0);
    // Disarms the failure, which would otherwise strike the first allocation made after this test.
    toolbox::FailAllocationAt(0);
}

TEST(TypedPuts, RunOutOfMemoryLeavingTheOldValue) {
    IniPtr ini = NewIni();
    Ini_PutInt(ini.get(), "S", "t", 1);
    // The first callable must accept either outcome, as it may run with or without a failure. The
    // second puts the old value back, without which a successful round would leave 2.5 behind and
    // the check for "1" could not work.
    ForEachFailingAllocation(
        [&] {
            int result = Ini_PutDouble(ini.get(), "S", "t", 2.5);
            EXPECT_EQ(Stored(ini.get(), "t"), result == 0 ? "2.5" : "1");
            EXPECT_TRUE(result == 0 || result == IniError_OutOfMemory) << result;
        },
        [&] { Ini_PutInt(ini.get(), "S", "t", 1); });
}

using Bytes = std::vector<unsigned char>;

// Ini_GetData's result, its block (released here) and its size.
struct DataGot {
    int result;
    Bytes bytes;
    // Noted before the block is released, since the pointer is gone by the time a test looks at
    // the result.
    bool nullBlock;
    long size;
};

DataGot GetData(IniFile ini, const char *tag) {
    // Both outputs start with values the call must replace: a pointer that is not null and a size
    // that no block can have. The pointer must be overwritten on each path, because it is handed
    // to free below.
    unsigned char *data = reinterpret_cast<unsigned char *>(1);
    long size = -1;
    // The members of a braced list are evaluated from left to right, so the call has filled data
    // and size before they are read here. Moving result behind the other members would record the
    // markers instead.
    DataGot got{Ini_GetData(ini, "S", tag, &data, &size), {}, data == nullptr, size};
    if (data && size > 0)
        got.bytes.assign(data, data + size);
    // The caller owns the block and releases it with free. A null block needs no test, as free
    // ignores it.
    std::free(data);
    return got;
}

TEST(Data, StoresThePrintableTextAndReadsItBack) {
    IniPtr ini = NewIni();
    const unsigned char abc[] = {'a', 'b', 'c'};
    ASSERT_EQ(Ini_PutData(ini.get(), "S", "t", abc, 3), 0);
    // Three bytes become four printable characters.
    EXPECT_EQ(Stored(ini.get(), "t"), "EQRS");
    // Unlike numbers and Booleans, data follows the object's quoting setting, which is on here and
    // switched off below.
    EXPECT_EQ(FindItem(ini.get(), "S", "t")->quoted, 1);
    DataGot got = GetData(ini.get(), "t");
    EXPECT_EQ(got.result, 1);
    EXPECT_EQ(got.bytes, (Bytes{'a', 'b', 'c'}));
    EXPECT_EQ(got.size, 3);

    Ini_SetAddQuotesToStrings(ini.get(), 0);
    // Covers each byte value once, zero included. As 256 is 85 groups of three and one byte more,
    // it also covers an incomplete last group.
    Bytes all(256);
    for (int b = 0; b < 256; ++b)
        all[b] = static_cast<unsigned char>(b);
    ASSERT_EQ(Ini_PutData(ini.get(), "S", "all", all.data(), 256), 0);
    EXPECT_EQ(FindItem(ini.get(), "S", "all")->quoted, 0);
    EXPECT_EQ(GetData(ini.get(), "all").bytes, all);

    // The size argument may be left out.
    unsigned char *data = nullptr;
    EXPECT_EQ(Ini_GetData(ini.get(), "S", "t", &data, nullptr), 1);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data[2], 'c');
    std::free(data);
}

TEST(Data, AnEmptyBlockIsFoundWithNoBytesAndNoBlock) {
    IniPtr ini = NewIni();
    // A null pointer is accepted because the size is 0; with a size of 1 the same pointer is
    // refused in a later test.
    ASSERT_EQ(Ini_PutData(ini.get(), "S", "t", nullptr, 0), 0);
    // The item exists with an empty text. The number getters take such a text as missing, while
    // the data getter reports it as found.
    EXPECT_EQ(Stored(ini.get(), "t"), "");
    DataGot got = GetData(ini.get(), "t");
    EXPECT_EQ(got.result, 1);
    EXPECT_TRUE(got.nullBlock);
    EXPECT_EQ(got.size, 0);

    // Block and size are the same as for the empty block, so only the result tells the two cases
    // apart.
    DataGot missing = GetData(ini.get(), "missing");
    EXPECT_EQ(missing.result, 0);
    EXPECT_TRUE(missing.nullBlock);
    EXPECT_EQ(missing.size, 0);
}

// A hand-edited text whose length leaves remainder 1: the stray last
// character is ignored.
TEST(Data, IgnoresAStrayLastCharacter) {
    IniPtr ini = NewIni();
    // A lone character is too little for a byte, so "E" gives none, and "EQRSE" gives the three
    // bytes of its first four characters.
    Ini_PutRawString(ini.get(), "S", "one", "E");
    Ini_PutRawString(ini.get(), "S", "five", "EQRSE");
    DataGot one = GetData(ini.get(), "one");
    EXPECT_EQ(one.result, 1);
    EXPECT_TRUE(one.nullBlock);
    EXPECT_EQ(one.size, 0);
    DataGot five = GetData(ini.get(), "five");
    EXPECT_EQ(five.result, 1);
    EXPECT_EQ(five.bytes, (Bytes{'a', 'b', 'c'}));
}

TEST(Data, RefusesMissingArgumentsAndNegativeSizes) {
    IniPtr ini = NewIni();
    const unsigned char byte = 1;
    EXPECT_EQ(Ini_PutData(nullptr, "S", "t", &byte, 1), IniError_NullArgument);
    EXPECT_EQ(Ini_PutData(ini.get(), "S", "t", nullptr, 1), IniError_NullArgument);
    EXPECT_EQ(Ini_PutData(ini.get(), "S", "t", &byte, -1), IniError_NullArgument);
    // The most negative long cannot be negated, so the size has to be refused by its sign before
    // anything is computed from it.
    EXPECT_EQ(Ini_PutData(ini.get(), "S", "t", &byte, LONG_MIN), IniError_NullArgument);
    EXPECT_EQ(Ini_NumberOfSections(ini.get()), 0);

    Ini_PutData(ini.get(), "S", "t", &byte, 1);
    EXPECT_EQ(Ini_GetData(ini.get(), "S", "t", nullptr, nullptr), IniError_NullArgument);
    unsigned char *data = reinterpret_cast<unsigned char *>(1);
    long size = 5;
    // Even this refusal clears both outputs, so a caller may free the pointer whatever the result
    // was.
    EXPECT_EQ(Ini_GetData(nullptr, "S", "t", &data, &size), IniError_NullArgument);
    EXPECT_EQ(data, nullptr);
    EXPECT_EQ(size, 0);
}

TEST(Data, RunsOutOfMemoryWithoutPartialResults) {
    IniPtr ini = NewIni();
    const unsigned char old[] = {1, 2}, fresh[] = {3, 4, 5, 6};
    // Stores both blocks once just to learn their texts. The old one goes in last, because it must
    // be the current value when the first failing round begins.
    Ini_PutData(ini.get(), "S", "t", fresh, 4);
    const std::string freshText = Stored(ini.get(), "t");
    Ini_PutData(ini.get(), "S", "t", old, 2);
    const std::string oldText = Stored(ini.get(), "t");
    ForEachFailingAllocation(
        [&] {
            int result = Ini_PutData(ini.get(), "S", "t", fresh, 4);
            EXPECT_TRUE(result == 0 || result == IniError_OutOfMemory) << result;
            // Either the whole new text or the whole old one is there, never a mixture of the two.
            EXPECT_EQ(Stored(ini.get(), "t"), result == 0 ? freshText : oldText);
        },
        [&] { Ini_PutData(ini.get(), "S", "t", old, 2); });

    // The text is already stored, so the first allocation to fail is one made while reading. The
    // failure is disarmed before the checks so that only the getter meets it.
    toolbox::FailAllocationAt(1);
    DataGot got = GetData(ini.get(), "t");
    toolbox::FailAllocationAt(0);
    EXPECT_EQ(got.result, IniError_OutOfMemory);
    EXPECT_TRUE(got.nullBlock);
    EXPECT_EQ(got.size, 0);
}

} // namespace
