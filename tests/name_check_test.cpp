// Names the written text cannot give back: every put takes them, and a
// write refuses an object holding one before a line is written;
// Ini_FindUnwritableName names the first.  Whatever a write takes comes back
// from a read.
#include <gtest/gtest.h>

#include <dirent.h>

#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "ini_fixture.h"
#include "multibyte.h"
#include "scratch_directory.h"

using namespace std::string_literals;

namespace {

struct Tokens {
    char start = '[', end = ']';
    const char *separator = "=", *marker = ";";
};

// An object holding the section and tag whatever they are, as one read
// under other tokens may.
IniPtr SourceHolding(const char *section, const char *tag) {
    IniPtr source = NewIni();
    IniSection *made = ini::MakeSection(source->arena, section, std::strlen(section), false);
    EXPECT_TRUE(made->items.Insert(ini::MakeItem(source->arena, tag, std::strlen(tag), "v", 1, false)));
    EXPECT_TRUE(ini::AddSection(source.get(), made));
    return source;
}

// Every way a name reaches an object: each put, a section copy under a new
// name, and a copy of a whole section into the object.
using Put = int (*)(IniFile ini, const char *section, const char *tag);
const struct {
    const char *name;
    Put put;
} kPuts[] = {
    {"PutString", [](IniFile ini, const char *s, const char *t) { return Ini_PutString(ini, s, t, "v"); }},
    {"PutRawString", [](IniFile ini, const char *s, const char *t) { return Ini_PutRawString(ini, s, t, "v"); }},
    {"PutInt", [](IniFile ini, const char *s, const char *t) { return Ini_PutInt(ini, s, t, 1); }},
    {"PutUInt", [](IniFile ini, const char *s, const char *t) { return Ini_PutUInt(ini, s, t, 1); }},
    {"PutDouble", [](IniFile ini, const char *s, const char *t) { return Ini_PutDouble(ini, s, t, 1.5); }},
    {"PutBoolean", [](IniFile ini, const char *s, const char *t) { return Ini_PutBoolean(ini, s, t, 1); }},
    {"PutData",
     [](IniFile ini, const char *s, const char *t) {
         const unsigned char data[] = {1, 2};
         return Ini_PutData(ini, s, t, data, sizeof data);
     }},
    {"CopySectionEx",
     [](IniFile ini, const char *s, const char *t) {
         IniPtr source = SourceHolding("From", t);
         return Ini_CopySectionEx(source.get(), "From", ini, s, 0);
     }},
    {"CopySection",
     [](IniFile ini, const char *s, const char *t) {
         IniPtr source = SourceHolding(s, t);
         return Ini_CopySection(source.get(), s, ini, 0);
     }},
};

// What a write refuses of the object holding the one section and item.
enum Fault { kNone, kTokens, kSection, kTag };

struct NameCase {
    Tokens tokens;
    std::string section, tag;
    Fault fault;
};

const std::string k300(300, 'n');

const NameCase kNameCases[] = {
    {{}, "S", "t", kNone},
    {{}, "S", "a\nb", kTag},
    {{}, "S", "a\rb", kTag},
    {{}, "S\n[Admin]", "t", kSection},
    {{}, "S\r", "t", kNone}, // trimmed away before it is judged
    {{}, "S", "a=b", kTag},
    {{}, "S", "a =", kTag},
    {{}, "S", ";t", kTag},
    {{}, "S", "[t", kTag},
    {{}, "S", "[t]", kTag},
    {{}, "S", "t;", kNone},
    {{}, "S", "t[x]", kNone},
    {{}, "a]b", "t", kNone}, // the name runs to the last end character
    {{}, "x]", "t", kNone},
    {{}, ";s", "t", kNone},
    {{}, "[s", "t", kNone},
    {{}, "s=t", "t", kNone},
    {{}, "", "t", kSection},
    {{}, "   ", "t", kSection},
    {{}, "S", "", kTag},    // the empty tag: a key store's default value
    {{}, "S", "   ", kTag}, // the same once trimmed
    {{}, "S", "Step Line1", kNone},
    {{}, k300, k300, kNone}, // cut to 255 bytes, and read back so
    {{'<', '>', ":", "#"}, "S", "a:b", kTag},
    {{'<', '>', ":", "#"}, "S", "a=b", kNone},
    {{'<', '>', ":", "#"}, "S", "#t", kTag},
    {{'<', '>', ":", "#"}, "S", ";t", kNone},
    {{'<', '>', ":", "#"}, "S", "<t", kTag},
    {{'<', '>', ":", "#"}, "S", "[t", kNone},
    {{'<', '>', ":", "#"}, "#S", "t", kNone},
    {{'[', ']', "e", ";"}, "S", "key", kTag},
    {{'[', ']', "=", "["}, "New", "t", kSection}, // every header is a comment
    {{'[', ']', "=", "[x"}, "xS", "t", kSection},
    {{'[', ']', "=", "[x"}, "yS", "t", kNone},
    {{'[', '[', "=", ";"}, "a[b", "t", kNone},
    {{'[', ']', "==", ";"}, "S", "a=b", kNone},
    {{'[', ']', "==", ";"}, "S", "a==b", kTag},
    {{'[', ']', "==", ";"}, "S", "a=", kNone}, // "a= == v": the padding keeps the two apart
    // No line holds a line break: an object whose tokens hold one has no text.
    {{'[', ']', "\n", ";"}, "S", "t", kTokens},
    {{'[', ']', "=\r", ";"}, "S", "t", kTokens},
    {{'[', ']', "=", "\n"}, "S", "t", kTokens},
    {{'[', ']', "=", ";\r"}, "S", "t", kTokens},
    {{'\n', ']', "=", ";"}, "S", "t", kTokens},
    {{'[', '\r', "=", ";"}, "S", "t", kTokens},
};

} // namespace

TEST(NameCheck, EveryPutTakesEveryNameAndAWriteRefusesWhatCannotComeBack) {
    for (const NameCase &c : kNameCases) {
        for (const auto &put : kPuts) {
            SCOPED_TRACE(std::string(put.name) + " of [" + c.section.substr(0, 20) + "] " + c.tag.substr(0, 20) +
                         " under " + c.tokens.start + c.tokens.end + " " + c.tokens.separator + " " + c.tokens.marker);
            IniPtr ini = NewIni();
            ASSERT_EQ(Ini_SetTokens(ini.get(), c.tokens.start, c.tokens.end, c.tokens.separator, c.tokens.marker), 0);
            ASSERT_EQ(put.put(ini.get(), c.section.c_str(), c.tag.c_str()), 0);
            const char *storedSection = nullptr, *storedTag = nullptr;
            ASSERT_EQ(Ini_NthSection(ini.get(), 1, &storedSection, nullptr, nullptr), 1);
            ASSERT_EQ(Ini_NthItem(ini.get(), 1, 1, &storedTag, nullptr, nullptr, nullptr), 1);

            const char *section = "untouched", *tag = "untouched";
            int found = Ini_FindUnwritableName(ini.get(), &section, &tag);
            int written;
            std::vector<std::string> lines = WrittenLines(ini.get(), &written);
            EXPECT_EQ(found, c.fault == kNone ? 0 : 1);
            EXPECT_EQ(written, c.fault == kNone ? 0 : IniError_InvalidName);
            EXPECT_EQ(lines.empty(), c.fault != kNone);
            EXPECT_EQ(section, c.fault == kSection || c.fault == kTag ? storedSection : nullptr);
            EXPECT_EQ(tag, c.fault == kTag ? storedTag : nullptr);
        }
    }
}

// A double-byte character whose trail byte is the section-end character
// hides that character: the header would not close.
TEST(NameCheck, ALeadByteThatWouldSwallowTheEndOfAHeaderIsRefused) {
    for (int codePage : kEveryCodePage) {
        ScopedCodePage scoped(codePage);
        SCOPED_TRACE(codePage);
        bool pairs = platform::CharacterLength("\x81]") == 2;
        const struct {
            const char *section, *tag;
            bool refused;
        } cases[] = {
            {"a\x81", "t", pairs},
            // Before the padded separator a lead byte is always a byte of its own.
            {"S", "a\x81", false},
            {"S", "\x81=", true},
        };
        for (const auto &c : cases) {
            IniPtr ini = NewIni();
            ASSERT_EQ(Ini_PutRawString(ini.get(), c.section, c.tag, "v"), 0);
            EXPECT_EQ(Ini_FindUnwritableName(ini.get(), nullptr, nullptr), c.refused ? 1 : 0);
        }
    }
}

namespace {

std::vector<std::string> FilesIn(const std::string &directory) {
    std::vector<std::string> names;
    if (DIR *dir = opendir(directory.c_str())) {
        while (dirent *entry = readdir(dir))
            if (entry->d_name[0] != '.')
                names.push_back(entry->d_name);
        closedir(dir);
    }
    return names;
}

// An object that was valid when it was filled and that `spoil` has made
// unwritable, and the section and tag that Ini_FindUnwritableName names
// (null for the tokens, or for the section's own name).
struct Spoiled {
    const char *name;
    void (*spoil)(IniFile ini);
    const char *section, *tag;
};

const Spoiled kSpoiled[] = {
    {"tokens changed under a tag", [](IniFile ini) { Ini_SetTokens(ini, 0, 0, "a", nullptr); }, "Panel", "label"},
    {"tokens changed under a section name", [](IniFile ini) { Ini_SetTokens(ini, 0, 0, nullptr, "[Pa"); }, "Panel",
     nullptr},
    {"a separator holding a line feed", [](IniFile ini) { Ini_SetTokens(ini, 0, 0, "\n", nullptr); }, nullptr, nullptr},
    {"a comment marker holding a carriage return", [](IniFile ini) { Ini_SetTokens(ini, 0, 0, nullptr, ";\r"); },
     nullptr, nullptr},
    {"a section-end character that is a line feed", [](IniFile ini) { Ini_SetTokens(ini, 0, '\n', nullptr, nullptr); },
     nullptr, nullptr},
    {"a tag holding the separator", [](IniFile ini) { Ini_PutRawString(ini, "Panel", "a=b", "1"); }, "Panel", "a=b"},
    {"a section name holding a line break", [](IniFile ini) { Ini_PutRawString(ini, "New\n[Admin]", "t", "1"); },
     "New\n[Admin]", nullptr},
    {"a raw value holding a line break", [](IniFile ini) { Ini_PutRawString(ini, "Panel", "v", "1\n[Admin]"); },
     "Panel", "v"},
    {"a raw value holding a carriage return", [](IniFile ini) { Ini_PutRawString(ini, "Panel", "v", "1\r"); }, "Panel",
     "v"},
    {"an empty tag", [](IniFile ini) { Ini_PutRawString(ini, "Panel", "", "default"); }, "Panel", ""},
    {"a piece mark in a split value's tag",
     [](IniFile ini) { Ini_PutRawString(ini, "Panel", "My Line 2", std::string(100, 'v').c_str()); }, "Panel",
     "My Line 2"},
    {"a tag ending in \" Line\" whose value is split",
     [](IniFile ini) { Ini_PutRawString(ini, "Panel", "Command Line", std::string(100, 'v').c_str()); }, "Panel",
     "Command Line"},
    {"a separator inside every piece mark",
     [](IniFile ini) {
         Ini_PutRawString(ini, "Panel", "long", std::string(100, 'v').c_str());
         Ini_SetTokens(ini, 0, 0, "L", nullptr);
     },
     "Panel", "long"},
    {"a separator inside a later piece number",
     [](IniFile ini) {
         Ini_SetMaxValueLineLength(ini, 1);
         Ini_PutRawString(ini, "Panel", "long", "abcdefgh");
         Ini_SetTokens(ini, 0, 0, "7", nullptr);
     },
     "Panel", "label"}, // its value is split in nine pieces too
    {"the longest value line shortened under a piece mark",
     [](IniFile ini) {
         Ini_PutRawString(ini, "Panel", "My Line 2", "twenty bytes of text");
         Ini_SetMaxValueLineLength(ini, 10);
     },
     "Panel", "My Line 2"},
    {"a line function that hands over a line break inside a tag",
     [](IniFile ini) {
         ReadLines(ini, {"[Panel]", "a\nb = 1"});
     },
     "Panel", "a\nb"},
    {"a comment marker that a piece line begins with",
     [](IniFile ini) {
         Ini_PutRawString(ini, "Panel", "x", std::string(100, 'v').c_str());
         Ini_SetTokens(ini, 0, 0, nullptr, "x Li");
     },
     "Panel", "x"},
};

IniPtr Writable() {
    IniPtr ini = NewIni();
    EXPECT_EQ(Ini_PutRawString(ini.get(), "Panel", "top", "10"), 0);
    EXPECT_EQ(Ini_PutRawString(ini.get(), "Panel", "label", "a = b ; c"), 0);
    return ini;
}

} // namespace

TEST(NameCheck, AWriteRefusesAnObjectHoldingWhatCannotComeBackBeforeWritingALine) {
    for (const Spoiled &c : kSpoiled) {
        SCOPED_TRACE(c.name);
        IniPtr ini = Writable();
        int written;
        WrittenLines(ini.get(), &written);
        ASSERT_EQ(written, 0);
        ASSERT_EQ(Ini_FindUnwritableName(ini.get(), nullptr, nullptr), 0);
        c.spoil(ini.get());
        EXPECT_TRUE(WrittenLines(ini.get(), &written).empty());
        EXPECT_EQ(written, IniError_InvalidName);
        const char *section, *tag;
        EXPECT_EQ(Ini_FindUnwritableName(ini.get(), &section, &tag), 1);
        EXPECT_STREQ(section, c.section);
        EXPECT_STREQ(tag, c.tag);

        ScratchDirectory scratch;
        std::string path = scratch.At("settings.ini");
        WriteWholeFile(path, "[Old]\r\nk = 1\r\n");
        EXPECT_EQ(Ini_WriteToFile(ini.get(), path.c_str()), IniError_InvalidName);
        EXPECT_EQ(ReadWholeFile(path), "[Old]\r\nk = 1\r\n");
        EXPECT_EQ(FilesIn(scratch.Path()), std::vector<std::string>{"settings.ini"});
    }
}

// A put takes the empty tag (a key store default value is read as one, and
// goes back there); a line of text cannot hold it.
TEST(NameCheck, AWriteRefusesTheEmptyTagThatAPutAccepts) {
    IniPtr ini = Writable();
    ASSERT_EQ(Ini_PutRawString(ini.get(), "Panel", "", "default"), 0);
    int written;
    WrittenLines(ini.get(), &written);
    EXPECT_EQ(written, IniError_InvalidName);
    ASSERT_EQ(Ini_RemoveItem(ini.get(), "Panel", ""), 1);
    WrittenLines(ini.get(), &written);
    EXPECT_EQ(written, 0);
}

TEST(NameCheck, ASectionNameOver255BytesIsWrittenAndReadBackCut) {
    IniPtr ini = NewIni();
    std::string name = std::string(254, 's') + " tail";
    ASSERT_EQ(Ini_PutRawString(ini.get(), name.c_str(), "t", "v"), 0);
    int written;
    std::vector<std::string> lines = WrittenLines(ini.get(), &written);
    ASSERT_EQ(written, 0);
    EXPECT_EQ(lines[0], "[" + name.substr(0, 255) + "]");
    IniPtr back = NewIni();
    ASSERT_EQ(ReadLines(back.get(), lines), 0);
    EXPECT_EQ(SectionNames(back.get()), std::vector<std::string>{std::string(254, 's')});
}

// Random names over the bytes that matter to the text, under random tokens:
// as long as Ini_FindUnwritableName names something, a write refuses the
// object, and once what it named is removed, whatever is left is written
// and read back.
TEST(NameCheck, WhateverAWriteTakesComesBack) {
    const std::string alphabet = "ab =;[]<>#:\t\n\r\x81\x5D\xE0 Line01";
    std::mt19937 random(7);
    auto pick = [&](int n) { return std::uniform_int_distribution<int>(0, n - 1)(random); };
    auto name = [&] {
        std::string text;
        for (int n = pick(6); n >= 0; --n)
            text += alphabet[pick(static_cast<int>(alphabet.size()))];
        return text;
    };
    const char *separators[] = {"=", ":", "==", " = ", "e", "a"};
    const char *markers[] = {";", "#", "[", "//", "; L"};
    int accepted = 0, refused = 0;
    for (int codePage : {1252, 932}) {
        ScopedCodePage scoped(codePage);
        for (int round = 0; round < 400; ++round) {
            IniPtr ini = NewIni();
            Ini_SetTokens(ini.get(), "[<:"[pick(3)], "]>#"[pick(3)], separators[pick(6)], markers[pick(5)]);
            Ini_SetMaxValueLineLength(ini.get(), pick(2) ? 3 : 80);
            std::vector<std::pair<std::string, std::string>> names;
            for (int i = 0; i < 8; ++i) {
                // The "!" keeps a tag from ending in " Line" and digits.
                std::string section = name(), tag = name() + "!" + std::to_string(i);
                ASSERT_EQ(Ini_PutString(ini.get(), section.c_str(), tag.c_str(), "some value"), 0);
                names.emplace_back(section, tag);
            }
            int written;
            std::vector<std::string> lines = WrittenLines(ini.get(), &written);
            const char *section, *tag;
            while (Ini_FindUnwritableName(ini.get(), &section, &tag) == 1) {
                ASSERT_EQ(written, IniError_InvalidName);
                ASSERT_NE(section, nullptr); // these tokens fit a line
                std::erase_if(names, [&](const auto &put) {
                    return toolbox::NamesEqual(put.first.c_str(), section) &&
                           (!tag || toolbox::NamesEqual(put.second.c_str(), tag));
                });
                ASSERT_EQ(tag ? Ini_RemoveItem(ini.get(), section, tag) : Ini_RemoveSection(ini.get(), section), 1);
                ++refused;
                lines = WrittenLines(ini.get(), &written);
            }
            ASSERT_EQ(written, 0);
            IniPtr back = NewIni();
            Ini_SetTokens(back.get(), ini->sectionStartChar, ini->sectionEndChar, ini->separator, ini->commentMarker);
            ASSERT_EQ(ReadLines(back.get(), lines), 0);
            for (const auto &[section, tag] : names) {
                SCOPED_TRACE(testing::PrintToString(section) + " " + testing::PrintToString(tag) + " in\n" +
                             testing::PrintToString(lines));
                char *value = nullptr;
                EXPECT_EQ(Ini_GetStringCopy(back.get(), section.c_str(), tag.c_str(), &value), 1);
                EXPECT_STREQ(value, "some value");
                std::free(value);
                ++accepted;
            }
        }
    }
    // The property was tested, not skipped, both ways.
    EXPECT_GT(accepted, 1000);
    EXPECT_GT(refused, 1000);
}
