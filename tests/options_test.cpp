/*
 * Checks the settings an ini object carries (tokens, flags, a line-length limit and a section
 * filter) and the messages for error codes. A test that needs a live object takes a fresh one from
 * NewIni, so the defaults checked first are also what a later test's first setter call gives back.
 * Outcomes are read from the setters' results and straight from the object's fields. Those results
 * differ in meaning: the token, filter and second-marker setters return 0 for success, while the
 * flag and length setters return the value they replace.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "ini_fixture.h"
#include "multibyte.h"

TEST(Options, Defaults) {
    auto ini = NewIni();
    EXPECT_EQ(ini->sectionStartChar, '[');
    EXPECT_EQ(ini->sectionEndChar, ']');
    EXPECT_STREQ(ini->separator, "=");
    EXPECT_EQ(ini->separatorLength, 1);
    // The padded separator is the separator with one space on either side, so its length is the
    // separator's plus 2, here 1 + 2 = 3.
    EXPECT_STREQ(ini->paddedSeparator, " = ");
    EXPECT_EQ(ini->paddedSeparatorLength, 3);
    EXPECT_STREQ(ini->commentMarker, ";");
    EXPECT_EQ(ini->checkDuplicates, 1);
    EXPECT_EQ(ini->addQuotes, 1);
    EXPECT_EQ(ini->maxValueLineLength, 80);
    EXPECT_EQ(ini->sectionFilter, nullptr);
    EXPECT_EQ(ini->sectionFilterData, nullptr);
}

TEST(Options, NullHandleIsRejectedEverywhere) {
    EXPECT_EQ(Ini_SetTokens(nullptr, '[', ']', "=", ";"), IniError_NullArgument);
    EXPECT_EQ(Ini_SetSectionFilter(nullptr, nullptr, nullptr), IniError_NullArgument);
    EXPECT_EQ(Ini_SetDuplicateChecking(nullptr, 1), IniError_NullArgument);
    EXPECT_EQ(Ini_SetAddQuotesToStrings(nullptr, 1), IniError_NullArgument);
    EXPECT_EQ(Ini_SetMaxValueLineLength(nullptr, 10), IniError_NullArgument);
    EXPECT_EQ(Ini_SetSecondCommentMarker(nullptr, "#"), IniError_NullArgument);
}

TEST(Options, TokensLeftOutStayAsTheyWere) {
    auto ini = NewIni();
    // A zero character, a null pointer and an empty string each leave their token alone, and the
    // call still succeeds.
    EXPECT_EQ(Ini_SetTokens(ini.get(), 0, 0, nullptr, ""), 0);
    EXPECT_EQ(ini->sectionStartChar, '[');
    EXPECT_EQ(ini->sectionEndChar, ']');
    EXPECT_STREQ(ini->separator, "=");
    EXPECT_STREQ(ini->commentMarker, ";");
    // Only the low byte of a character counts: 0x100 is NUL.
    EXPECT_EQ(Ini_SetTokens(ini.get(), 0x100, 0x13C, ":", "#"), 0);
    EXPECT_EQ(ini->sectionStartChar, '[');
    // 0x13C has the low byte 0x3C, which is '<', while the start character was left out as NUL.
    EXPECT_EQ(ini->sectionEndChar, '<');
    EXPECT_STREQ(ini->paddedSeparator, " : ");
    EXPECT_STREQ(ini->commentMarker, "#");
}

TEST(Options, LongTokensAreCutToSevenBytes) {
    auto ini = NewIni();
    EXPECT_EQ(Ini_SetTokens(ini.get(), '{', '}', "0123456789", "//////////"), 0);
    EXPECT_STREQ(ini->separator, "0123456");
    EXPECT_EQ(ini->separatorLength, 7);
    EXPECT_STREQ(ini->paddedSeparator, " 0123456 ");
    EXPECT_EQ(ini->paddedSeparatorLength, 9);
    EXPECT_STREQ(ini->commentMarker, "///////");
}

// Lines starting with either marker are comments, kept with their own
// marker; a tag that would read as a comment is refused at write; without
// the second marker, a '#' line is an item again.
TEST(Options, SecondCommentMarker) {
    auto ini = NewIni();
    EXPECT_STREQ(ini->secondCommentMarker, "");
    EXPECT_EQ(Ini_SetSecondCommentMarker(ini.get(), "#"), 0);
    // The first comment is indented and the last is a bare marker; both still count. With no item
    // or header after it, the bare '#' becomes the closing comment, written after an empty line.
    ASSERT_EQ(ReadLines(ini.get(), {"[s]", "  # workers = 4", "; about k", "k = 1", "#"}), 0);
    EXPECT_EQ(Items(ini.get(), "s"), (std::vector<std::string>{"k=1"}));
    int result = 0;
    // The comment lines above an item go out as one text.
    EXPECT_EQ(WrittenLines(ini.get(), &result),
              (std::vector<std::string>{"[s]", "  # workers = 4\r\n; about k", "k = 1", "", "#"}));
    EXPECT_EQ(result, 0);
    // The put accepts the tag and returns 0, so a caller learns of the refusal only from the
    // result of a later write.
    EXPECT_EQ(Ini_PutRawString(ini.get(), "s", "#j", "2"), 0);
    WrittenLines(ini.get(), &result);
    EXPECT_EQ(result, IniError_InvalidName);

    auto plain = NewIni();
    EXPECT_EQ(Ini_SetSecondCommentMarker(plain.get(), "##########"), 0);
    EXPECT_STREQ(plain->secondCommentMarker, "#######");
    EXPECT_EQ(Ini_SetSecondCommentMarker(plain.get(), nullptr), 0);
    ASSERT_EQ(ReadLines(plain.get(), {"[s]", "# workers = 4"}), 0);
    // The null above switched the marker off, so the line splits at its separator and '#' is part
    // of the tag.
    EXPECT_EQ(Items(plain.get(), "s"), (std::vector<std::string>{"# workers=4"}));
}

TEST(MultiByteOptions, ATokenIsNeverCutInsideACharacter) {
    REQUIRE_CODEPAGE_932();
    auto ini = NewIni();
    // The seventh byte opens a double-byte character: six bytes remain.
    EXPECT_EQ(Ini_SetTokens(ini.get(), 0, 0, "abcdef\x82\xA0", "ab\x82\xA0\x82\xA0x"), 0);
    EXPECT_STREQ(ini->separator, "abcdef");
    // Six bytes kept plus two spaces make 8. The comment marker is 2 + 2 + 2 + 1 = 7 bytes, so it
    // fits exactly and stays whole.
    EXPECT_EQ(ini->paddedSeparatorLength, 8);
    EXPECT_STREQ(ini->commentMarker, "ab\x82\xA0\x82\xA0x");
}

TEST(Options, FlagSettersReturnThePreviousSetting) {
    auto ini = NewIni();
    // 5 is stored as 1, so the next call gives back 1 and not 5. Two calls with 0 in a row return
    // 1 and then 0, the second showing that the first was stored.
    EXPECT_EQ(Ini_SetDuplicateChecking(ini.get(), 5), 1);
    EXPECT_EQ(ini->checkDuplicates, 1);
    EXPECT_EQ(Ini_SetDuplicateChecking(ini.get(), 0), 1);
    EXPECT_EQ(Ini_SetDuplicateChecking(ini.get(), 0), 0);
    EXPECT_EQ(Ini_SetAddQuotesToStrings(ini.get(), -3), 1);
    EXPECT_EQ(ini->addQuotes, 1);
    EXPECT_EQ(Ini_SetAddQuotesToStrings(ini.get(), 0), 1);
    EXPECT_EQ(Ini_SetAddQuotesToStrings(ini.get(), 1), 0);
}

// The opt-in flags: each refuses a null object, is off in a new one, takes
// any non-zero value as on, and gives back the setting it replaces.
TEST(Options, OptInFlagSettersReturnThePreviousSettingAndRefuseANullObject) {
    const struct {
        const char *name;
        int (*set)(IniFile, int);
    } setters[] = {{"Ini_SetKeepLayout", Ini_SetKeepLayout},
                   {"Ini_SetNewLineEnd", Ini_SetNewLineEnd},
                   {"Ini_SetTrailingRemarks", Ini_SetTrailingRemarks}};
    for (const auto &setter : setters) {
        SCOPED_TRACE(setter.name);
        auto ini = NewIni();
        EXPECT_EQ(setter.set(nullptr, 1), IniError_NullArgument);
        EXPECT_EQ(setter.set(ini.get(), 7), 0);
        EXPECT_EQ(setter.set(ini.get(), 1), 1);
        EXPECT_EQ(setter.set(ini.get(), 0), 1);
        EXPECT_EQ(setter.set(ini.get(), 0), 0);
    }
}

TEST(Options, MaxValueLineLengthAcceptsZeroTo1024) {
    auto ini = NewIni();
    EXPECT_EQ(Ini_SetMaxValueLineLength(ini.get(), 1024), 80);
    EXPECT_EQ(Ini_SetMaxValueLineLength(ini.get(), 1025), IniError_ValueOutOfRange);
    EXPECT_EQ(Ini_SetMaxValueLineLength(ini.get(), -1), IniError_ValueOutOfRange);
    // Getting 1024 back shows that the two refused calls changed nothing; the 0 returned next is
    // the old limit, not a success code.
    EXPECT_EQ(Ini_SetMaxValueLineLength(ini.get(), 0), 1024);
    EXPECT_EQ(Ini_SetMaxValueLineLength(ini.get(), 80), 0);
}

TEST(Options, SectionFilterIsStoredUnchanged) {
    auto ini = NewIni();
    int data = 0;
    IniSectionFilter filter = [](IniFile, void *, const char *) { return 1; };
    EXPECT_EQ(Ini_SetSectionFilter(ini.get(), filter, &data), 0);
    EXPECT_EQ(ini->sectionFilter, filter);
    EXPECT_EQ(ini->sectionFilterData, &data);
    EXPECT_EQ(Ini_SetSectionFilter(ini.get(), nullptr, &data), 0);
    EXPECT_EQ(ini->sectionFilter, nullptr);
}

TEST(Errors, EveryCodeHasItsMessage) {
    EXPECT_STREQ(Ini_GetErrorString(IniError_NoFreeTempFileName), "Could Not Find Unused Temporary File Name");
    EXPECT_STREQ(Ini_GetErrorString(IniError_InvalidUnsignedIntegerNumber), "Invalid Unsigned Integer Number");
    EXPECT_STREQ(Ini_GetErrorString(IniError_InvalidName), "Invalid Section Name or Tag");
    // These codes are only checked to have a text other than the one an unknown code gets, with
    // -4242 as the unknown one. The code is printed on failure because the loop would not show it.
    for (int code : {-12, -14, -21, -65, -91, -93, -94, -95, -97, -100, -5001, -5002, -5003, -5004, -5021, -5022, -5023,
                     -5024, -5025})
        EXPECT_STRNE(Ini_GetErrorString(code), Ini_GetErrorString(-4242)) << code;
    EXPECT_STREQ(Ini_GetErrorString(-4242), "Unknown error");
}
