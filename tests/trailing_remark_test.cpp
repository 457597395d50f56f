// Trailing remarks (Ini_SetTrailingRemarks): what reading leaves out of a
// value, and what a kept layout writes back after a changed value.
#include <setwick/ini.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "ini_fixture.h"

namespace {

IniPtr Read(const std::string &text, bool remarks, const char *secondMarker = "#", bool keepLayout = false) {
    IniPtr ini = NewIni();
    Ini_SetSecondCommentMarker(ini.get(), secondMarker);
    Ini_SetTrailingRemarks(ini.get(), remarks ? 1 : 0);
    Ini_SetKeepLayout(ini.get(), keepLayout ? 1 : 0);
    EXPECT_EQ(Ini_ReadFromMemory(ini.get(), text.data(), static_cast<long>(text.size())), 0);
    return ini;
}

std::string Written(IniFile ini) {
    char *text = nullptr;
    long size = 0;
    EXPECT_EQ(Ini_WriteToMemory(ini, &text, &size), 0);
    std::string written = text ? std::string(text, static_cast<std::size_t>(size)) : "<null>";
    std::free(text);
    return written;
}

// The value each line stores, with remarks taken apart and without; the
// second marker is "#" unless the case says otherwise.
TEST(TrailingRemarks, AreLeftOutOfTheValueOnlyWhenAsked) {
    struct Case {
        const char *line;
        const char *separated; // the raw value stored with the flag on
        int quoted;
    };
    const Case cases[] = {
        {"port=8080 ; default port", "8080", 0},
        {"port = 8080\t;tab before", "8080", 0},
        {"port = 8080   # hash, blanks before", "8080", 0},
        {"path = a;b", "a;b", 0},                       // no blank before the marker
        {"colour = #fff", "#fff", 0},                   // a marker opening the value is value
        {"note = ; only", "; only", 0},                 // likewise
        {"x = a ; b ; c", "a", 0},                      // the first remark decides
        {"s = \"a ; b\" ; note", "a ; b", 1},           // inside quotes: value
        {"s = \"a \\\" ; b\" ; note", "a \\\" ; b", 1}, // an escaped quote does not close
        {"s = \"open ; note", "\"open", 0},             // an open quote is no quote
        {"s = \"a\" \"b\" ; note", "a\" \"b", 1},       // after the first closing quote
        {"url = http://host/#part ; site", "http://host/#part", 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.line);
        std::string line = c.line;
        std::string tag = line.substr(0, line.find_first_of(" ="));
        std::string text = "[s]\n" + line + "\n";
        IniPtr separated = Read(text, true);
        IniItem *item = FindItem(separated.get(), "s", tag.c_str());
        ASSERT_NE(item, nullptr);
        EXPECT_STREQ(item->Value(), c.separated);
        EXPECT_EQ(item->quoted, c.quoted);
        // Without the flag the value runs to the end of the line.
        IniPtr whole = Read(text, false);
        std::string rest = line.substr(line.find('=') + 1);
        rest = rest.substr(rest.find_first_not_of(" \t"));
        IniItem *wholeItem = FindItem(whole.get(), "s", tag.c_str());
        ASSERT_NE(wholeItem, nullptr);
        EXPECT_EQ(wholeItem->Value(), rest);
        EXPECT_EQ(wholeItem->quoted, 0);
    }
}

TEST(TrailingRemarks, OnlyTheMarkersInForceStartOne) {
    IniPtr ini = Read("[s]\na = 1 # hash\nb = 2 ; semi\n", true, "");
    EXPECT_EQ(Items(ini.get(), "s"), (std::vector<std::string>{"a=1 # hash", "b=2"}));
    int number = 0;
    EXPECT_EQ(Ini_GetInt(ini.get(), "s", "b", &number), 1);
    EXPECT_EQ(number, 2);
    IniPtr whole = Read("[s]\nb = 2 ; semi\n", false);
    EXPECT_EQ(Ini_GetInt(whole.get(), "s", "b", &number), IniError_InvalidIntegerNumber);
}

TEST(TrailingRemarks, AKeptLayoutWritesAChangedValuesRemarkBack) {
    const std::string text = "[server]\n"
                             "  port = 8080   ; default port\n"
                             "host = example.org # public name\n";
    IniPtr ini = Read(text, true, "#", true);
    EXPECT_EQ(Written(ini.get()), text);
    ASSERT_EQ(Ini_PutInt(ini.get(), "server", "port", 9090), 0);
    ASSERT_EQ(Ini_PutString(ini.get(), "server", "host", "a ; b"), 0);
    ASSERT_EQ(Ini_PutInt(ini.get(), "server", "workers", 4), 0); // a new item takes no remark
    EXPECT_EQ(Written(ini.get()), "[server]\n"
                                  "  port = 9090   ; default port\n"
                                  "host = \"a ; b\" # public name\n"
                                  "workers = 4\n");
    // What was written reads back as put, remarks apart.
    std::string written = Written(ini.get());
    IniPtr back = Read(written, true);
    EXPECT_EQ(Items(back.get(), "server"), (std::vector<std::string>{"port=9090", "host=a ; b", "workers=4"}));
}

TEST(TrailingRemarks, AValueInPiecesOrWithoutRoomDropsTheRemark) {
    // Split into pieces at the longest value line, 80 bytes.
    IniPtr pieces = Read("[s]\nlong = 1 ; remark\n", true, "#", true);
    ASSERT_EQ(Ini_PutRawString(pieces.get(), "s", "long", std::string(100, 'v').c_str()), 0);
    std::string written = Written(pieces.get());
    EXPECT_EQ(written.find("remark"), std::string::npos) << written;
    IniPtr back = Read(written, true);
    const char *value;
    ASSERT_EQ(Ini_GetPointerToRawString(back.get(), "s", "long", &value), 1);
    EXPECT_EQ(value, std::string(100, 'v'));
    // One line, whose remark would pass the longest line.
    IniPtr wide = Read("[s]\nwide = 2 ; " + std::string(900, 'r') + "\n", true, "#", true);
    Ini_SetMaxValueLineLength(wide.get(), 0);
    ASSERT_EQ(Ini_PutRawString(wide.get(), "s", "wide", std::string(200, 'w').c_str()), 0);
    EXPECT_EQ(Written(wide.get()), "[s]\nwide = \"" + std::string(200, 'w') + "\"\n");
}

} // namespace
