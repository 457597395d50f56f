// An object that keeps the layout of its text: what a read keeps, what a
// write of an unchanged object gives back, and the whole text after each
// kind of change.
#include <setwick/ini.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "allocation_failure.h"
#include "ini_fixture.h"
#include "key_store_fixture.h"
#include "layout.h"
#include "multibyte.h"
#include "scratch_directory.h"

namespace {

class KeptLayout : public ::testing::Test {
  protected:
    // A new object keeping its layout, read from `text` as a file.
    IniPtr Read(const std::string &text, int sorting = 0) {
        IniPtr ini = NewIni(sorting);
        EXPECT_EQ(Ini_SetKeepLayout(ini.get(), 1), 0);
        WriteWholeFile(path_, text);
        EXPECT_EQ(Ini_ReadFromFile(ini.get(), path_.c_str()), 0);
        return ini;
    }
    std::string Saved(IniFile ini) {
        EXPECT_EQ(Ini_WriteToFile(ini, path_.c_str()), 0);
        return ReadWholeFile(path_);
    }

    ScratchDirectory scratch_;
    std::string path_ = scratch_.At("app.ini");
};

// The issue's example: a Linux configuration edited by a program.
const std::string kLinuxConfig = "# Application settings\n"
                                 "[server]\n"
                                 "host=example.org\n"
                                 "port=8080 ; default\n"
                                 "\n"
                                 "[client]\n"
                                 "retries=3\n";

TEST_F(KeptLayout, OnePutChangesExactlyOneLineOfALinuxConfig) {
    IniPtr ini = Read(kLinuxConfig);
    ASSERT_EQ(Ini_PutInt(ini.get(), "server", "port", 9090), 0);
    EXPECT_EQ(Saved(ini.get()), "# Application settings\n"
                                "[server]\n"
                                "host=example.org\n"
                                "port=9090\n"
                                "\n"
                                "[client]\n"
                                "retries=3\n");
    // The same through a string put with quotes off.
    ini = Read(kLinuxConfig);
    Ini_SetAddQuotesToStrings(ini.get(), 0);
    ASSERT_EQ(Ini_PutString(ini.get(), "server", "port", "9090"), 0);
    EXPECT_EQ(Saved(ini.get()),
              "# Application settings\n[server]\nhost=example.org\nport=9090\n\n[client]\nretries=3\n");
}

TEST_F(KeptLayout, AnUnchangedObjectGivesItsTextBackByteForByte) {
    const std::string texts[] = {
        "",
        "\n",
        "\r\n",
        "\n[a]\nx=1\n",                         // a first empty line the line reader swallows
        "[a]\r\nx = 1\r\n\r\n[b]\r\ny=2",       // CR LF, no final line end
        "[a]\nx=1\r\ny=2\rz=3\n\rw=4\0v=5\0\0", // mixed ends, LF CR pairs, NUL ends
        "\xEF\xBB\xBF[a]\nx=1\n",               // byte-order mark
        "# hash\n; semi\nstray\nx=before\n[a]\n  x = \"q\" \nempty=\n[ bad\n[b] ; no\n",
        "[a]\nv Line0001 = ab\n; between\nv Line0002 = cd\n",
        "[a]\nlong=" + std::string(3000, 'x') + "\ny=2\n", // an over-long line
    };
    for (const std::string &source : texts) {
        std::string text = source;
        if (&source == &texts[5])
            text = std::string("[a]\nx=1\r\ny=2\rz=3\n\rw=4\0v=5\0\0", 27);
        IniPtr ini = Read(text);
        EXPECT_EQ(Saved(ini.get()), text) << testing::PrintToString(text);
    }
}

TEST_F(KeptLayout, AFilesKeptTextHoldsWhatItsRecordsDoNot) {
    // The records hold the names and values; the kept text the rest, but
    // for a usual line end after them, which the line notes, and the lines
    // whole that hold no record's text where the line stood: a piece of a
    // long value (its record goes in the join), a line the line reader cut,
    // a header the filter refused.
    const std::string text = "; c\n[ server ]\n  host = example.org\nport=\"8080\" ; x\n\nv Line0001 = a\n"
                             "[skip]\nk=1\n[a]\nlong=" +
                             std::string(1100, 'z') + "\n";
    IniPtr ini = NewIni();
    Ini_SetSectionFilter(
        ini.get(), [](IniFile, void *, const char *name) { return std::string(name) != "skip" ? 1 : 0; }, nullptr);
    Ini_SetKeepLayout(ini.get(), 1);
    WriteWholeFile(path_, text);
    ASSERT_EQ(Ini_ReadFromFile(ini.get(), path_.c_str()), 0);
    const std::string kept = "; c\n[  ]   = =\nv Line0001 = a\n[skip]\nk=1\n[]long=" + std::string(1100, 'z') + "\n";
    EXPECT_EQ(std::string(ini->layout->Text(), ini->layout->TextLength()), kept);
    EXPECT_EQ(Saved(ini.get()), text);
}

TEST_F(KeptLayout, ALineFunctionGetsTheSameLinesWithoutTheirEnds) {
    IniPtr ini = Read("[a]\r\n  x = 1 ; note\n\n# c\ry=2");
    int result = 0;
    EXPECT_EQ(WrittenLines(ini.get(), &result), (std::vector<std::string>{"[a]", "  x = 1 ; note", "", "# c", "y=2"}));
    EXPECT_EQ(result, 0);
}

TEST_F(KeptLayout, ACallersLinesAreKeptWithCrLf) {
    IniPtr ini = NewIni();
    Ini_SetKeepLayout(ini.get(), 1);
    ASSERT_EQ(ReadLines(ini.get(), {"[a]", "  x=1", "; c"}), 0);
    ASSERT_EQ(Ini_PutInt(ini.get(), "a", "y", 2), 0);
    EXPECT_EQ(Saved(ini.get()), "[a]\r\n  x=1\r\n  y=2\r\n; c\r\n");
}

TEST_F(KeptLayout, ACallersEmptyFirstLineIsKept) {
    IniPtr ini = NewIni();
    Ini_SetKeepLayout(ini.get(), 1);
    ASSERT_EQ(ReadLines(ini.get(), {"", "[a]", "", "x=1"}), 0);
    EXPECT_EQ(Saved(ini.get()), "\r\n[a]\r\n\r\nx=1\r\n");
}

// Each change, and the whole text after it.
struct Change {
    const char *name;
    std::string before;
    void (*change)(IniFile);
    std::string after;
};

const Change kChanges[] = {
    {"changed item keeps indentation, blanks and CR LF", "[a]\r\n\tkey  =  old\r\nz=1\r\n",
     [](IniFile ini) { Ini_PutString(ini, "a", "KEY", "new"); }, "[a]\r\n\tKEY  =  \"new\"\r\nz=1\r\n"},
    {"inline remark goes with the value it was part of", "[net]\nport = 8080 ; default\n",
     [](IniFile ini) { Ini_PutInt(ini, "net", "port", 1); }, "[net]\nport = 1\n"},
    {"new item after the section's last item, spaced like it", "[a]\n  x = 1\n\n; about b\n[b]\ny=2\n",
     [](IniFile ini) { Ini_PutInt(ini, "a", "n", 5); }, "[a]\n  x = 1\n  n = 5\n\n; about b\n[b]\ny=2\n"},
    {"new item in a section without items", "[a]\n\n[b]\n", [](IniFile ini) { Ini_PutInt(ini, "a", "n", 5); },
     "[a]\nn = 5\n\n[b]\n"},
    {"mixed line ends: each kept line keeps its own, a new one takes the first line's", "[a]\r\nx=1\ny=2\r\n; end\r",
     [](IniFile ini) {
         Ini_PutInt(ini, "a", "x", 3);
         Ini_PutInt(ini, "a", "z", 4);
     },
     "[a]\r\nx=3\ny=2\r\nz=4\r\n; end\r"},
    {"new item after a last line without line end", "[a]\r\nx=1", [](IniFile ini) { Ini_PutInt(ini, "a", "y", 2); },
     "[a]\r\nx=1\r\ny=2\r\n"},
    {"new section set apart as the file sets its sections apart", "[a]\nx=1\n\n[b]\ny=2\n",
     [](IniFile ini) { Ini_PutInt(ini, "c", "z", 3); }, "[a]\nx=1\n\n[b]\ny=2\n\n[c]\nz = 3\n"},
    {"new section in a file that does not set sections apart", "[a]\nx=1\n[b]\ny=2",
     [](IniFile ini) { Ini_PutInt(ini, "c", "z", 3); }, "[a]\nx=1\n[b]\ny=2\n[c]\nz = 3\n"},
    {"removed item takes its comment lines, not the blank line", "[a]\n; about x\n\nx=1\ny=2\n",
     [](IniFile ini) { Ini_RemoveItem(ini, "a", "x"); }, "[a]\n\ny=2\n"},
    {"section whose last item goes keeps its header", "[a]\nx=1\n[b]\n",
     [](IniFile ini) { Ini_RemoveItem(ini, "a", "x"); }, "[a]\n[b]\n"},
    {"removed section takes everything up to the next section", "; a\n[a]\nx=1\nstray\n\n; b\n[b]\ny=2\n",
     [](IniFile ini) { Ini_RemoveSection(ini, "a"); }, "; b\n[b]\ny=2\n"},
    {"long value rewrites its own pieces only", "[a]\nv Line0001 = " + std::string(80, 'a') + "\nv Line0002 = b\nw=1\n",
     [](IniFile ini) { Ini_PutString(ini, "a", "v", "short"); }, "[a]\nv = \"short\"\nw=1\n"},
    {"value grown into pieces takes the line's frame and end", "[a]\r\n  v=1\r\n",
     [](IniFile ini) {
         Ini_PutInt64(ini, "a", "v", 1);
         Ini_SetMaxValueLineLength(ini, 1);
         Ini_PutInt(ini, "a", "v", 42);
     },
     "[a]\r\n  v Line0001=4\r\n  v Line0002=2\r\n"},
    {"duplicate checking off adds beside", "[a]\nx=1\n",
     [](IniFile ini) {
         Ini_SetDuplicateChecking(ini, 0);
         Ini_PutInt(ini, "a", "x", 2);
     },
     "[a]\nx=1\nx=2\n"},
    {"a put onto duplicates rewrites the first and takes the others", "[a]\nx=1\ny=0\nx=2\n",
     [](IniFile ini) { Ini_PutInt(ini, "a", "x", 3); }, "[a]\nx=3\ny=0\n"},
    {"token change: kept lines stay as they stood", "[a]\n; old marker\nx=1\n",
     [](IniFile ini) {
         Ini_SetTokens(ini, 0, 0, nullptr, "#");
         Ini_PutInt(ini, "a", "y", 2);
     },
     "[a]\n; old marker\nx=1\ny=2\n"},
    {"copied section items are new items", "[a]\nx=1\n\n[b]\ny=2\n",
     [](IniFile ini) { Ini_CopySectionEx(ini, "a", ini, "c", 0); }, "[a]\nx=1\n\n[b]\ny=2\n\n[c]\nx = \"1\"\n"},
    {"sorting gives the kept text up", "[b]\ny=2\n[a]\nx=1\n", [](IniFile ini) { Ini_Sort(ini); },
     "[a]\r\nx = 1\r\n\r\n[b]\r\ny = 2\r\n\r\n"},
    {"an index leaves the layout alone", "[b]\ny=2\n[a]\nx=1\n",
     [](IniFile ini) {
         Ini_SortInternally(ini);
         Ini_PutInt(ini, "a", "x", 3);
     },
     "[b]\ny=2\n[a]\nx=3\n"},
    {"lines the reader drops stay", "\xEF\xBB\xBFlost=1\n[a]\nempty=\n[ bad\nx=1\n",
     [](IniFile ini) { Ini_PutInt(ini, "a", "x", 2); }, "\xEF\xBB\xBFlost=1\n[a]\nempty=\n[ bad\nx=2\n"},
};

TEST_F(KeptLayout, EachChangeRewritesOnlyWhatChanged) {
    for (const Change &change : kChanges) {
        SCOPED_TRACE(change.name);
        IniPtr ini = Read(change.before);
        change.change(ini.get());
        std::string written = Saved(ini.get());
        EXPECT_EQ(written, change.after);
        // What was written reads back to the object's content.
        IniPtr back = NewIni();
        ASSERT_EQ(Ini_ReadFromFile(back.get(), path_.c_str()), 0);
        EXPECT_EQ(Items(back.get(), "a"), Items(ini.get(), "a"));
    }
}

TEST_F(KeptLayout, ASortedObjectKeepsTheTextsOrder) {
    IniPtr ini = Read("[b]\ny=2\n[a]\nx=1\n", 1);
    EXPECT_EQ(SectionNames(ini.get()), (std::vector<std::string>{"a", "b"}));
    ASSERT_EQ(Ini_PutInt(ini.get(), "b", "a", 0), 0);
    EXPECT_EQ(Saved(ini.get()), "[b]\ny=2\na=0\n[a]\nx=1\n");
}

TEST_F(KeptLayout, ASecondReadAddsItsItemsAsNewOnes) {
    IniPtr ini = Read("[a]\nx=1\n");
    WriteWholeFile(scratch_.At("more.ini"), "; more\n[m]\n  q = 1\n");
    ASSERT_EQ(Ini_ReadFromFile(ini.get(), scratch_.At("more.ini").c_str()), 0);
    EXPECT_EQ(Saved(ini.get()), "[a]\nx=1\n\n; more\n[m]\nq = 1\n");
}

TEST_F(KeptLayout, LinesReadBeforeTheFlagAreNotKept) {
    IniPtr ini = NewIni();
    WriteWholeFile(path_, "[a]\nx=1\n");
    ASSERT_EQ(Ini_ReadFromFile(ini.get(), path_.c_str()), 0);
    EXPECT_EQ(Ini_SetKeepLayout(ini.get(), 1), 0);
    EXPECT_EQ(Saved(ini.get()), "[a]\r\nx = 1\r\n\r\n");
}

// A text kept (none: nothing read), and the whole text after a new item in
// its section and a new section: with LF asked for the lines made, and by
// default.
struct MadeLines {
    const char *name;
    const char *text;
    std::string withLf;
    std::string byDefault;
};

const MadeLines kMadeLines[] = {
    {"none read: the library's layout", nullptr, "[a]\nz = 3\n\n[b]\ny = 2\n\n",
     "[a]\r\nz = 3\r\n\r\n[b]\r\ny = 2\r\n\r\n"},
    {"an empty text", "", "[a]\nz = 3\n\n[b]\ny = 2\n", "[a]\r\nz = 3\r\n\r\n[b]\r\ny = 2\r\n"},
    {"a text without a line end", "[a]", "[a]\nz = 3\n\n[b]\ny = 2\n", "[a]\r\nz = 3\r\n\r\n[b]\r\ny = 2\r\n"},
    {"an LF text lends its own", "[a]\nx=1\n", "[a]\nx=1\nz=3\n\n[b]\ny = 2\n", "[a]\nx=1\nz=3\n\n[b]\ny = 2\n"},
    {"a CR LF text lends its own", "[a]\r\nx=1\r\n", "[a]\r\nx=1\r\nz=3\r\n\r\n[b]\r\ny = 2\r\n",
     "[a]\r\nx=1\r\nz=3\r\n\r\n[b]\r\ny = 2\r\n"},
};

TEST_F(KeptLayout, OnlyATextWithoutALineEndOfItsOwnTakesTheNewLineEnd) {
    for (const MadeLines &made : kMadeLines) {
        SCOPED_TRACE(made.name);
        IniPtr ini = made.text ? Read(made.text) : NewIni();
        Ini_SetKeepLayout(ini.get(), 1);
        ASSERT_EQ(Ini_PutInt(ini.get(), "a", "z", 3), 0);
        ASSERT_EQ(Ini_PutInt(ini.get(), "b", "y", 2), 0);
        EXPECT_EQ(Saved(ini.get()), made.byDefault);
        EXPECT_EQ(Ini_SetNewLineEnd(ini.get(), 1), 0);
        EXPECT_EQ(Saved(ini.get()), made.withLf);
    }
}

TEST_F(KeptLayout, TheNewLineEndLeavesOtherWritesAlone) {
    // An object that does not keep its layout writes CR LF.
    IniPtr ordinary = NewIni();
    Ini_SetNewLineEnd(ordinary.get(), 1);
    ASSERT_EQ(Ini_PutInt(ordinary.get(), "a", "x", 1), 0);
    EXPECT_EQ(Saved(ordinary.get()), "[a]\r\nx = 1\r\n\r\n");
    // A text given up by sorting is written in the library's layout, its
    // lines made with LF.
    IniPtr sorted = Read("[b]\r\ny=2\r\n[a]\r\nx=1\r\n");
    Ini_SetNewLineEnd(sorted.get(), 1);
    Ini_Sort(sorted.get());
    EXPECT_EQ(Saved(sorted.get()), "[a]\nx = 1\n\n[b]\ny = 2\n\n");
    // A line function gets the lines without ends.
    int result = 0;
    EXPECT_EQ(WrittenLines(sorted.get(), &result), (std::vector<std::string>{"[a]", "x = 1", "", "[b]", "y = 2", ""}));
}

TEST_F(KeptLayout, ANameCheckJudgesOnlyTheLinesAWriteMakes) {
    // A tag holding the separator's first byte does not come back when
    // written, but a line that stood so in the text is written as it stood.
    IniPtr ini = Read("[a]\nx=1\n");
    Ini_SetTokens(ini.get(), 0, 0, ":", nullptr);
    EXPECT_EQ(Saved(ini.get()), "[a]\nx=1\n");
    // x=1 is no item line under ":": the item's line is made anew.
    ASSERT_EQ(Ini_PutInt(ini.get(), "a", "x", 2), 0);
    EXPECT_EQ(Saved(ini.get()), "[a]\nx : 2\n");
    ASSERT_EQ(Ini_SetTokens(ini.get(), 0, 0, "=", nullptr), 0);
    ASSERT_EQ(Ini_PutRawString(ini.get(), "a", "v", "two\nlines"), 0);
    EXPECT_EQ(Ini_WriteToFile(ini.get(), path_.c_str()), IniError_InvalidName);
    const char *section = nullptr, *tag = nullptr;
    EXPECT_EQ(Ini_FindUnwritableName(ini.get(), &section, &tag), 1);
    EXPECT_STREQ(section, "a");
    EXPECT_STREQ(tag, "v");
}

TEST_F(KeptLayout, TokensNoLineCanHoldRefuseOnlyALineMadeAnew) {
    IniPtr ini = Read("[a]\nx=1\n");
    Ini_SetTokens(ini.get(), 0, 0, "\n", nullptr);
    EXPECT_EQ(Ini_FindUnwritableName(ini.get(), nullptr, nullptr), 0);
    EXPECT_EQ(Saved(ini.get()), "[a]\nx=1\n");
    ASSERT_EQ(Ini_PutInt(ini.get(), "a", "y", 2), 0);
    EXPECT_EQ(Ini_FindUnwritableName(ini.get(), nullptr, nullptr), 1);
    EXPECT_EQ(Ini_WriteToFile(ini.get(), path_.c_str()), IniError_InvalidName);
}

class KeptLayoutKeyStore : public KeyStoreTest {
  protected:
    ScratchDirectory files_;
};

TEST_F(KeptLayoutKeyStore, StoresTheContentAndReadsBackNewItems) {
    std::string path = files_.At("app.ini");
    WriteWholeFile(path, "[a]\n  x=1\n");
    IniPtr ini = NewIni();
    Ini_SetKeepLayout(ini.get(), 1);
    ASSERT_EQ(Ini_ReadFromFile(ini.get(), path.c_str()), 0);
    // The store holds the content; its layout is the store's.
    ASSERT_EQ(Ini_WriteToRegistry(ini.get(), 1, "Software\\Setwick\\App"), 0);
    IniPtr other = NewIni();
    ASSERT_EQ(ini::PutItem(other.get(), "b", "y", "2", 0), 0);
    ASSERT_EQ(Ini_WriteToRegistry(other.get(), 1, "Software\\Setwick\\Other"), 0);
    // Items read from the store are new items of the kept text.
    ASSERT_EQ(Ini_ReadFromRegistry(ini.get(), 1, "Software\\Setwick\\Other"), 0);
    ASSERT_EQ(Ini_ReadFromRegistry(ini.get(), 1, "Software\\Setwick\\App"), 0);
    ASSERT_EQ(Ini_WriteToFile(ini.get(), path.c_str()), 0);
    EXPECT_EQ(ReadWholeFile(path), "[a]\n  x=\"1\"\n\n[b]\ny = \"2\"\n");
}

TEST(MultiByteKeptLayout, DoubleByteTextChangesInItsOwnLine) {
    REQUIRE_CODEPAGE_932();
    ScratchDirectory scratch;
    std::string path = scratch.At("sjis.ini");
    // A tag and a value of double-byte characters, one ending in 0x5C.
    std::string text = "[\x93\xfa\x96\x7b]\r\n\x95\x5c=\x83\x5c\r\nother=1\r\n";
    WriteWholeFile(path, text);
    IniPtr ini = NewIni();
    Ini_SetKeepLayout(ini.get(), 1);
    ASSERT_EQ(Ini_ReadFromFile(ini.get(), path.c_str()), 0);
    EXPECT_EQ(Ini_WriteToFile(ini.get(), path.c_str()), 0);
    EXPECT_EQ(ReadWholeFile(path), text);
    Ini_SetAddQuotesToStrings(ini.get(), 0);
    ASSERT_EQ(Ini_PutRawString(ini.get(), "\x93\xfa\x96\x7b", "\x95\x5c", "\x83\x41"), 0);
    EXPECT_EQ(Ini_WriteToFile(ini.get(), path.c_str()), 0);
    EXPECT_EQ(ReadWholeFile(path), "[\x93\xfa\x96\x7b]\r\n\x95\x5c=\x83\x41\r\nother=1\r\n");
}

TEST_F(KeptLayout, EveryAllocationFailureIsReportedAndLeavesTheFileSound) {
    const std::string text = "[a]\n# c\nx=1\nv Line0001 = a\nv Line0002 = b\n[b]\ny=2\n";
    const std::string changed = "[a]\n# c\nx=2\nv Line0001 = a\nv Line0002 = b\n";
    WriteWholeFile(path_, text);
    ForEachFailingAllocation(
        [&] {
            IniPtr ini = NewIni();
            if (!ini)
                return;
            // Each step either works or reports the shortage.
            int result = Ini_SetKeepLayout(ini.get(), 1);
            if (result == 0)
                result = Ini_ReadFromFile(ini.get(), path_.c_str());
            if (result == 0)
                result = Ini_PutInt(ini.get(), "a", "x", 2);
            if (result == 0)
                result = Ini_RemoveSection(ini.get(), "b") == 1 ? 0 : -1;
            if (result == 0)
                result = Ini_WriteToFile(ini.get(), path_.c_str());
            EXPECT_TRUE(result == 0 || result == IniError_OutOfMemory) << result;
            std::string now = ReadWholeFile(path_);
            EXPECT_EQ(now, result == 0 ? changed : text);
        },
        [&] { WriteWholeFile(path_, text); });
}

} // namespace
