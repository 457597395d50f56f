// Values through a written and re-read text: which of them the quotes keep,
// and that typed and data texts come back as they went.
#include <setwick/ini.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "ini_fixture.h"

namespace {

// A file held in memory that serves as both sides of the generic routines. The library passes the
// object back through the void pointer, which must point to a Text.
struct Text {
    std::vector<std::string> lines;
    // Index of the line to be read next. Writing does not move it, so one object can be written
    // and then read from its start.
    std::size_t next = 0;

    static int Write(void *self, const char *line) {
        static_cast<Text *>(self)->lines.push_back(line);
        return 0;
    }

    // Gives out one line a call and raises the end flag only on the call after the last line. The
    // line number is counted from 1: the first line has index 0 and is reported as 1.
    static int Read(void *self, char *line, int maxChars, int *endOfFile, int *lineNumber) {
        auto text = static_cast<Text *>(self);
        if (text->next == text->lines.size()) {
            *endOfFile = 1;
            return 0;
        }
        // maxChars leaves out the terminating zero, hence the extra one. A longer line would be
        // cut at that length.
        std::snprintf(line, static_cast<std::size_t>(maxChars) + 1, "%s", text->lines[text->next].c_str());
        *lineNumber = static_cast<int>(++text->next);
        return 0;
    }
};

// Takes the text from the caller so that a test can also look at the written lines.
IniPtr WrittenAndRead(IniFile ini, Text *text) {
    EXPECT_EQ(Ini_WriteGeneric(ini, Text::Write, text), 0);
    IniPtr back = NewIni();
    EXPECT_EQ(Ini_ReadGeneric(back.get(), Text::Read, text), 0);
    return back;
}

IniPtr WrittenAndRead(IniFile ini) {
    Text text;
    return WrittenAndRead(ini, &text);
}

// The copy belongs to the caller and is released here. A call that gives no copy yields "<null>",
// which cannot be confused with an empty string.
std::string StringCopy(IniFile ini, const char *tag, int expected = 1) {
    char *copy = nullptr;
    EXPECT_EQ(Ini_GetStringCopy(ini, "S", tag, &copy), expected) << tag;
    std::string value = copy ? copy : "<null>";
    std::free(copy);
    return value;
}

TEST(ValuesInAFile, QuotesKeepEmptyAndSpacedStrings) {
    IniPtr ini = NewIni();
    Ini_PutString(ini.get(), "S", "empty", "");
    Ini_PutString(ini.get(), "S", "spaced", "  inner  ");
    Ini_PutString(ini.get(), "S", "escaped", "\t\"x\"\n\\");
    IniPtr back = WrittenAndRead(ini.get());
    EXPECT_EQ(StringCopy(back.get(), "empty"), "");
    EXPECT_EQ(StringCopy(back.get(), "spaced"), "  inner  ");
    EXPECT_EQ(StringCopy(back.get(), "escaped"), "\t\"x\"\n\\");
}

TEST(ValuesInAFile, WithoutQuotesEmptyAndSpacedStringsAreLost) {
    IniPtr ini = NewIni();
    Ini_SetAddQuotesToStrings(ini.get(), 0);
    Ini_PutString(ini.get(), "S", "empty", "");
    Ini_PutString(ini.get(), "S", "spaced", "  inner  ");
    Ini_PutString(ini.get(), "S", "quoteFirst", "\"x\"");
    Ini_PutRawString(ini.get(), "S", "rawQuotes", "\"x\"");
    IniPtr back = WrittenAndRead(ini.get());
    // An empty value without quotes looks like no value once it is read again, hence the expected
    // result 0.
    EXPECT_EQ(StringCopy(back.get(), "empty", 0), "<null>");
    EXPECT_EQ(StringCopy(back.get(), "spaced"), "inner");
    // An escaped value never starts with a bare quote, so it stays unquoted.
    EXPECT_EQ(StringCopy(back.get(), "quoteFirst"), "\"x\"");
    EXPECT_EQ(FindItem(back.get(), "S", "quoteFirst")->quoted, 0);
    // A raw one that does is taken for a quoted value from then on.
    EXPECT_EQ(FindItem(back.get(), "S", "rawQuotes")->Value(), std::string("x"));
    EXPECT_EQ(FindItem(back.get(), "S", "rawQuotes")->quoted, 1);
}

TEST(ValuesInAFile, TypedValuesAreWrittenUnquotedAndReadBack) {
    IniPtr ini = NewIni();
    Ini_PutInt(ini.get(), "S", "int", -7);
    Ini_PutDouble(ini.get(), "S", "double", 0.1 + 0.2);
    Ini_PutBoolean(ini.get(), "S", "bool", 1);
    // Quoting is still on and applies to a raw string, so this 12 is written between quotes, while
    // the typed values are not.
    Ini_PutRawString(ini.get(), "S", "quotedTwelve", "12");
    Text text;
    IniPtr back = WrittenAndRead(ini.get(), &text);
    // Matches only the beginning of a line, so whatever follows the given text goes unnoticed.
    auto has = [&text](const std::string &line) {
        for (const auto &written : text.lines)
            if (written.rfind(line, 0) == 0)
                return true;
        return false;
    };
    EXPECT_TRUE(has("int = -7"));
    EXPECT_TRUE(has("double = 0.3"));
    EXPECT_TRUE(has("bool = True"));
    EXPECT_TRUE(has("quotedTwelve = \"12\""));
    int i = 0, b = 0, twelve = 0;
    double d = 0;
    EXPECT_EQ(Ini_GetInt(back.get(), "S", "int", &i), 1);
    EXPECT_EQ(Ini_GetDouble(back.get(), "S", "double", &d), 1);
    EXPECT_EQ(Ini_GetBoolean(back.get(), "S", "bool", &b), 1);
    EXPECT_EQ(Ini_GetInt(back.get(), "S", "quotedTwelve", &twelve), 1);
    EXPECT_EQ(i, -7);
    // The exact comparison is with 0.3 and not with the sum that was put in, since the text in the
    // file is 0.3.
    EXPECT_EQ(d, 0.3);
    EXPECT_EQ(b, 1);
    EXPECT_EQ(twelve, 12);
}

TEST(ValuesInAFile, DataSurvivesSplittingOverLines) {
    IniPtr ini = NewIni();
    std::vector<unsigned char> block(500);
    // As 37 is odd, the products run through all 256 byte values before they repeat, so 500 bytes
    // cover each value at least once.
    for (std::size_t i = 0; i < block.size(); ++i)
        block[i] = static_cast<unsigned char>(i * 37);
    for (int addQuotes : {1, 0}) {
        // The setting has to precede the put, so that the block is stored once with quotes and
        // once without.
        Ini_SetAddQuotesToStrings(ini.get(), addQuotes);
        ASSERT_EQ(Ini_PutData(ini.get(), "S", "block", block.data(), static_cast<long>(block.size())), 0);
        Text text;
        IniPtr back = WrittenAndRead(ini.get(), &text);
        EXPECT_GT(text.lines.size(), 5u) << "the block should span several lines";
        unsigned char *data = nullptr;
        long size = 0;
        ASSERT_EQ(Ini_GetData(back.get(), "S", "block", &data, &size), 1);
        // The bytes are copied for the comparison, so the block can be freed right after it.
        EXPECT_EQ(std::vector<unsigned char>(data, data + size), block) << "addQuotes " << addQuotes;
        std::free(data);
    }
}

TEST(ValuesInAFile, AnEmptyBlockSurvivesOnlyBetweenQuotes) {
    for (int addQuotes : {1, 0}) {
        IniPtr ini = NewIni();
        Ini_SetAddQuotesToStrings(ini.get(), addQuotes);
        ASSERT_EQ(Ini_PutData(ini.get(), "S", "t", nullptr, 0), 0);
        IniPtr back = WrittenAndRead(ini.get());
        unsigned char *data = reinterpret_cast<unsigned char *>(1);
        long size = -1;
        // The setting doubles as the expected result: 1 when the quotes show that an empty value
        // is there, 0 when nothing is left to tell it from a missing one. Block and size are
        // cleared either way.
        EXPECT_EQ(Ini_GetData(back.get(), "S", "t", &data, &size), addQuotes) << "addQuotes " << addQuotes;
        EXPECT_EQ(data, nullptr);
        EXPECT_EQ(size, 0);
    }
}

} // namespace
