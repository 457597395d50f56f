// The text the writer produces: layout, splitting of long values, results of
// the line function, and what reads back.
#include <setwick/ini.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "allocation_failure.h"
#include "ini_fixture.h"
#include "multibyte.h"
#include "scratch_directory.h"

namespace {

// Every line the writer hands over, in order.
int Collect(void *lines, const char *line) {
    // The text is copied into a std::string, so the line pointer need not outlive the call.
    // Returning 0 lets the writer go on and makes 0 the final result that Lines expects.
    static_cast<std::vector<std::string> *>(lines)->push_back(line);
    return 0;
}

std::vector<std::string> Lines(IniFile ini) {
    std::vector<std::string> lines;
    EXPECT_EQ(Ini_WriteGeneric(ini, Collect, &lines), 0);
    return lines;
}

// Gives the record a comment as the reader would: a text of the object's arena.
void SetComment(IniFile ini, char *&field, const char *text) {
    // The arena finds a block's free list from the size passed to Free, so it has to match what
    // CopyText took: the length plus the terminator. "; head" is 6 characters, taken and freed as
    // 7 bytes, which rounds to the 8-byte class.
    if (field)
        ini->arena.Free(field, std::strlen(field) + 1);
    // The text is copied, so literals and temporaries may be passed. When memory is short CopyText
    // gives null, which leaves the record without a comment.
    field = ini->arena.CopyText(text, std::strlen(text));
}

class WriterFile : public ::testing::Test {
  protected:
    // Writes to the same path on each call, so a test may save twice and compare the second text
    // alone.
    std::string Saved(IniFile ini) {
        EXPECT_EQ(Ini_WriteToFile(ini, path_.c_str()), 0);
        return ReadWholeFile(path_);
    }

    ScratchDirectory scratch_;
    // Initialised from scratch_, so it has to stay declared after it: members are constructed in
    // declaration order.
    std::string path_ = scratch_.At("out.ini");
};

TEST_F(WriterFile, LaysOutCommentsSectionsAndItemsWithCrLf) {
    IniPtr ini = NewIni();
    ASSERT_EQ(Ini_PutRawString(ini.get(), "Panel", "title", "a b"), 0);
    ASSERT_EQ(ini::PutItem(ini.get(), "Panel", "panel_top", "10", 0), 0);
    ASSERT_EQ(ini::PutItem(ini.get(), "Empty", "x", "1", 0), 0);
    // Removing the only item leaves the section in place, so the expected text still has the
    // [Empty] header and its closing blank line.
    ASSERT_EQ(Ini_RemoveItem(ini.get(), "Empty", "x"), 1);
    ASSERT_EQ(ini::PutItem(ini.get(), "Last", "v", "", 0), 0);
    // A comment of several lines is one text with CR LF between the lines but none at its end; the
    // writer adds the last one. The head comment is followed by a blank line, the tail comment is
    // not.
    SetComment(ini.get(), ini->headComment, "; head 1\r\n; head 2");
    SetComment(ini.get(), ini::LookupSection(ini.get(), "Panel")->comment, "; panel");
    SetComment(ini.get(), FindItem(ini.get(), "Panel", "panel_top")->comment, "  ; top");
    SetComment(ini.get(), ini->tailComment, "; tail");

    EXPECT_EQ(Saved(ini.get()), "; head 1\r\n; head 2\r\n\r\n"
                                "; panel\r\n[Panel]\r\ntitle = \"a b\"\r\n  ; top\r\npanel_top = 10\r\n\r\n"
                                "[Empty]\r\n\r\n"
                                "[Last]\r\nv = \r\n\r\n"
                                "; tail\r\n");
}

// A hand-written file whose values a program changes keeps the comments
// above them: a replacing put and a section copy renew the first item of the
// tag in place, comment and all; the namesakes after it go with theirs.
TEST_F(WriterFile, ReplacingAValueKeepsTheCommentAboveIt) {
    WriteWholeFile(path_, "[s]\r\n; about x\r\nx = 1\r\n; second x\r\nx = 2\r\n; about y\r\ny = 1\r\n");
    IniPtr ini = NewIni();
    ASSERT_EQ(Ini_ReadFromFile(ini.get(), path_.c_str()), 0);
    // Tags match without regard to case, so "X" replaces both x items: the first keeps its place
    // and comment but takes the new spelling, the second goes together with "; second x".
    ASSERT_EQ(Ini_PutInt(ini.get(), "s", "X", 7), 0);
    IniPtr source = NewIni();
    ASSERT_EQ(Ini_PutRawString(source.get(), "S", "y", "copied"), 0);
    ASSERT_EQ(Ini_PutRawString(source.get(), "S", "z", "new"), 0);
    // The copy lands in the existing [s], whose spelling stays. The item y is renewed under its
    // comment, while z, which had no counterpart, is appended without one.
    ASSERT_EQ(Ini_CopySection(source.get(), nullptr, ini.get(), 0), 0);
    EXPECT_EQ(Saved(ini.get()), "[s]\r\n; about x\r\nX = 7\r\n; about y\r\ny = \"copied\"\r\nz = \"new\"\r\n\r\n");

    // Without duplicate checking nothing is replaced, and the new item
    // comes without a comment.
    Ini_SetDuplicateChecking(ini.get(), 0);
    ASSERT_EQ(Ini_PutInt(ini.get(), "s", "x", 8), 0);
    EXPECT_EQ(Saved(ini.get()),
              "[s]\r\n; about x\r\nX = 7\r\n; about y\r\ny = \"copied\"\r\nz = \"new\"\r\nx = 8\r\n\r\n");
}

TEST_F(WriterFile, EmptyObjectGivesEmptyFile) {
    IniPtr ini = NewIni();
    EXPECT_EQ(Saved(ini.get()), "");
}

TEST(Writer, UsesTheObjectsTokens) {
    IniPtr ini = NewIni();
    ASSERT_EQ(Ini_SetTokens(ini.get(), '<', '>', "::", "#"), 0);
    ASSERT_EQ(ini::PutItem(ini.get(), "S", "t", "v", 1), 0);
    // The collected lines carry no line ends; the blank line that closes a section arrives as an
    // empty string.
    EXPECT_EQ(Lines(ini.get()), (std::vector<std::string>{"<S>", "t :: \"v\"", ""}));
}

TEST(Writer, WritesSectionsAndItemsInListOrder) {
    IniPtr ini = NewIni(0);
    for (const char *name : {"b", "a", "c"})
        ASSERT_EQ(ini::PutItem(ini.get(), name, name, "1", 0), 0);
    // Put last, yet written under [b] ahead of [a]: sections keep the order of their creation, and
    // a later item joins the end of its own section.
    ASSERT_EQ(ini::PutItem(ini.get(), "b", "a", "2", 0), 0);
    EXPECT_EQ(Lines(ini.get()),
              (std::vector<std::string>{"[b]", "b = 1", "a = 2", "", "[a]", "a = 1", "", "[c]", "c = 1", ""}));
}

// One item's lines under the given maximum value line length.
std::vector<std::string> ItemLines(int maximum, const std::string &tag, const std::string &value, int quoted) {
    IniPtr ini = NewIni();
    // The setter returns the maximum it replaces, which is 80 for a new object, so any result from
    // 0 up counts as success.
    EXPECT_GE(Ini_SetMaxValueLineLength(ini.get(), maximum), 0);
    EXPECT_EQ(ini::PutItem(ini.get(), "S", tag.c_str(), value.c_str(), quoted), 0);
    std::vector<std::string> lines = Lines(ini.get());
    EXPECT_GE(lines.size(), 3u);
    // Drops the section header in front and the blank line at the end, leaving just the item's own
    // lines.
    return std::vector<std::string>(lines.begin() + 1, lines.end() - 1);
}

TEST(Writer, SplitsLongValuesIntoNumberedPieces) {
    std::string a80(80, 'a');
    struct Case {
        // Counts the bytes of the value alone, without tag, separator or quotes: 80 letters stay
        // on one line under a maximum of 80, and the 81st starts a second piece. With 0 the value
        // is bounded by the length of the whole line only.
        int maximum;
        std::string tag, value;
        int quoted;
        std::vector<std::string> lines;
    } cases[] = {
        {80, "T", a80, 0, {"T = " + a80}},
        {80, "T", a80 + "b", 0, {"T Line0001 = " + a80, "T Line0002 = b"}},
        {80, "T", a80 + "b", 1, {"T Line0001 = \"" + a80 + "\"", "T Line0002 = \"b\""}},
        {3, "T", "abcdefg", 0, {"T Line0001 = abc", "T Line0002 = def", "T Line0003 = g"}},
        {0, "T", a80 + a80, 0, {"T = " + a80 + a80}},
        {1024, "T", "", 1, {"T = \"\""}},
        // Tags are cut: to 255 bytes on one line, to 246 before " Line".
        {80, std::string(300, 't'), "v", 0, {std::string(255, 't') + " = v"}},
        {1,
         std::string(300, 't'),
         "vw",
         0,
         {std::string(246, 't') + " Line0001 = v", std::string(246, 't') + " Line0002 = w"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.value.substr(0, 20) + " under maximum " + std::to_string(c.maximum));
        EXPECT_EQ(ItemLines(c.maximum, c.tag, c.value, c.quoted), c.lines);
    }
}

// A value whose line would pass 1024 characters is split rather than cut,
// whatever the maximum: each piece takes what the line has room for.
TEST(Writer, SplitsRatherThanCutsAValueTooLongForItsLine) {
    // The letters repeat every 26 bytes, so a piece that is lost, doubled or shifted at a boundary
    // shows up when the pieces are joined again.
    std::string value;
    for (int i = 0; i < 2000; ++i)
        value += static_cast<char>('a' + i % 26);
    std::string tag100(100, 't');
    struct Case {
        int maximum;
        std::string tag;
        int quoted;
        std::size_t length;
        // Expected piece sizes. "T Line0001" takes 10 of the 1024 characters and " = " takes 3,
        // which leaves 1011 for the first piece and 989 for the second; quotes cost 2 more. In the
        // last case 1000 bytes are within the maximum, but with a tag of 100 and the separator the
        // line would reach 1103, so 912 and 88 are written.
        std::vector<std::size_t> pieces;
    } cases[] = {
        {0, "T", 0, 2000, {1024 - 10 - 3, 2000 - 1011}},
        {0, "T", 1, 2000, {1024 - 10 - 3 - 2, 2000 - 1009}},
        {1024, tag100, 0, 1000, {1024 - 109 - 3, 1000 - 912}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE("maximum " + std::to_string(c.maximum) + " quoted " + std::to_string(c.quoted));
        std::string written = value.substr(0, c.length);
        std::vector<std::string> lines = ItemLines(c.maximum, c.tag, written, c.quoted);
        // Has to stop the test on a mismatch, because the loop below indexes c.pieces by line
        // number.
        ASSERT_EQ(lines.size(), c.pieces.size());
        std::string joined;
        for (std::size_t i = 0; i < lines.size(); ++i) {
            // The three fixed zeros hold for up to nine pieces; a case with more would need the
            // number padded to four digits.
            std::string head = c.tag + " Line000" + std::to_string(i + 1) + " = " + (c.quoted ? "\"" : "");
            // Once this passes the line is known to start with the head, so the substr that
            // follows begins at a valid offset.
            ASSERT_EQ(lines[i].compare(0, head.size(), head), 0) << lines[i].substr(0, 40);
            std::string piece = lines[i].substr(head.size(), lines[i].size() - head.size() - (c.quoted ? 1 : 0));
            EXPECT_EQ(piece.size(), c.pieces[i]);
            joined += piece;
        }
        EXPECT_EQ(joined, written);
    }
}

// Past 9999 pieces the number grows a digit and the base tag gives way, so
// that no piece tag passes the 255 bytes the reader holds.
TEST(Writer, PieceNumbersPastFourDigitsKeepTagsWithinBounds) {
    // A maximum of 1 makes every byte a piece of its own, so 10001 bytes give 10001 numbered
    // lines.
    std::vector<std::string> lines = ItemLines(1, std::string(300, 't'), std::string(10001, 'v'), 0);
    ASSERT_EQ(lines.size(), 10001u);
    // Index 9998 holds piece 9999. Its suffix " Line9999" is 9 bytes, and 246 + 9 = 255; "
    // Line10000" is 10 bytes, so the base is cut to 245. The cut is made for each number by
    // itself, so pieces of one value can have base tags of different length.
    EXPECT_EQ(lines[9998], std::string(246, 't') + " Line9999 = v");
    EXPECT_EQ(lines[9999], std::string(245, 't') + " Line10000 = v");
    EXPECT_EQ(lines[10000], std::string(245, 't') + " Line10001 = v");
}

TEST(Writer, WritesValuesAsStored) {
    IniPtr ini = NewIni();
    // Ini_PutString escapes the tab and the inner quotes before storing, so the writer has only
    // the outer quotes to add.
    ASSERT_EQ(Ini_PutString(ini.get(), "S", "s", "tab\there \"q\""), 0);
    // A plain value that contains quotes is written unchanged, and in the text it looks just like
    // a quoted one.
    ASSERT_EQ(ini::PutItem(ini.get(), "S", "r", "\"x\"", 0), 0);
    EXPECT_EQ(Lines(ini.get()), (std::vector<std::string>{"[S]", "s = \"tab\\there \\\"q\\\"\"", "r = \"x\"", ""}));
}

struct CountingWriter {
    int calls = 0;
    int failAt = 0;   // the call that fails, 0 for none
    int returned = 0; // what the other calls return
};

int CountCalls(void *data, const char *) {
    auto writer = static_cast<CountingWriter *>(data);
    ++writer->calls;
    // The call is counted before the comparison, so failAt = 1 fails the very first call, and 0
    // never matches.
    return writer->calls == writer->failAt ? -4242 : writer->returned;
}

// Each value is 100 bytes, over the default maximum of 80, so each item takes two lines, of 80 and
// 20 bytes. The call count checked in StopsAtTheFirstFailingCallWithItsCode depends on this and on
// the three comments set here.
IniPtr SampleObject() {
    IniPtr ini = NewIni();
    SetComment(ini.get(), ini->headComment, "; head");
    for (const char *section : {"A", "B"})
        for (const char *tag : {"x", "y"})
            EXPECT_EQ(ini::PutItem(ini.get(), section, tag, std::string(100, *tag).c_str(), 1), 0);
    SetComment(ini.get(), FindItem(ini.get(), "B", "y")->comment, "; c");
    SetComment(ini.get(), ini->tailComment, "; tail");
    return ini;
}

TEST(Writer, StopsAtTheFirstFailingCallWithItsCode) {
    IniPtr ini = SampleObject();
    CountingWriter all;
    ASSERT_EQ(Ini_WriteGeneric(ini.get(), CountCalls, &all), 0);
    // The head comment and its blank line make 2; each of two sections has a header, two items of
    // two pieces and a blank line, 6 in all; the item comment and the tail comment add 1 each.
    // That is 2 + 12 + 1 + 1 = 16.
    ASSERT_EQ(all.calls, 2 + 2 * (1 + 2 * 2 + 1) + 1 + 1);
    // Fails each position in turn, so every kind of line is once the failing one. The equal call
    // count proves that nothing more is handed over after the failure.
    for (int n = 1; n <= all.calls; ++n) {
        CountingWriter failing;
        failing.failAt = n;
        EXPECT_EQ(Ini_WriteGeneric(ini.get(), CountCalls, &failing), -4242) << "failing call " << n;
        EXPECT_EQ(failing.calls, n);
    }
}

TEST(Writer, ResultIsWhatTheLastCallReturned) {
    IniPtr ini = SampleObject();
    CountingWriter positive;
    positive.returned = 7;
    // A positive return does not stop the writer; only the value of the last call reaches the
    // caller.
    EXPECT_EQ(Ini_WriteGeneric(ini.get(), CountCalls, &positive), 7);

    IniPtr empty = NewIni();
    CountingWriter none;
    none.returned = 7;
    // With nothing to write the function is never called, so the result is 0 and not the 7 it
    // would have returned.
    EXPECT_EQ(Ini_WriteGeneric(empty.get(), CountCalls, &none), 0);
    EXPECT_EQ(none.calls, 0);

    EXPECT_EQ(Ini_WriteGeneric(nullptr, CountCalls, &none), IniError_NullArgument);
    EXPECT_EQ(Ini_WriteGeneric(ini.get(), nullptr, &none), IniError_NullArgument);
    EXPECT_EQ(Ini_WriteToFile(nullptr, "/tmp/never.ini"), IniError_NullArgument);
}

TEST(Writer, OutOfMemoryForAHeaderStopsWithMinus12) {
    IniPtr ini = SampleObject();
    // Collected before any allocation is made to fail, as the full text that a successful run has
    // to match.
    std::vector<std::string> expected = Lines(ini.get());
    ForEachFailingAllocation([&] {
        // Declared inside the lambda so that each run starts empty and lines of a run that stopped
        // halfway do not leak into the next.
        std::vector<std::string> lines;
        int result = Ini_WriteGeneric(ini.get(), Collect, &lines);
        if (result == 0)
            EXPECT_EQ(lines, expected);
        else
            EXPECT_EQ(result, IniError_OutOfMemory);
    });
}

// Writes the object to a file and reads that file into a new object.
IniPtr RoundTrip(IniFile ini) {
    ScratchDirectory scratch;
    std::string path = scratch.At("round.ini");
    EXPECT_EQ(Ini_WriteToFile(ini, path.c_str()), 0);
    IniPtr back = NewIni(0);
    EXPECT_EQ(Ini_ReadFromFile(back.get(), path.c_str()), 0);
    return back;
}

// Building a std::string from null is undefined, so a missing comment gets a text of its own,
// which also keeps it apart from an empty one.
std::string Described(const char *text) { return text ? text : "(none)"; }

// Everything the reader brings back: sections with their comments, items
// with values, quoted flags and comments.
std::vector<std::string> Content(IniFile ini) {
    // Flattening the object into strings lets one comparison cover order, values, quoted flags and
    // comments, and a failure prints readable text.
    std::vector<std::string> content{"head " + Described(ini->headComment), "tail " + Described(ini->tailComment)};
    for (void *entry : ini->sections.List()) {
        auto section = static_cast<IniSection *>(entry);
        std::string header = "[";
        content.push_back(header.append(section->name).append("] ").append(Described(section->comment)));
        for (void *i : section->items.List()) {
            auto item = static_cast<IniItem *>(i);
            content.push_back(std::string(item->tag) + "=" + item->Value() + (item->quoted ? " quoted " : " plain ") +
                              Described(item->comment));
        }
    }
    return content;
}

TEST(Writer, WhatIsWrittenReadsBack) {
    IniPtr ini = NewIni(0);
    // The characters run from '!' to 'z': quotes, backslashes, semicolons, equals signs and
    // brackets are in, white space is not. A plain value split next to a space would lose that
    // space on reading.
    std::string mixed;
    for (int i = 0; i < 3000; ++i)
        mixed += static_cast<char>('!' + i % 90);
    mixed[0] = 'x'; // no quote at either end
    mixed.back() = 'y';
    ASSERT_EQ(Ini_PutString(ini.get(), "Strings", "escaped", "tab\t, \"quote\" and \\"), 0);
    ASSERT_EQ(Ini_PutRawString(ini.get(), "Strings", "spaced", "  inner  "), 0);
    ASSERT_EQ(Ini_PutRawString(ini.get(), "Strings", "empty", ""), 0);
    ASSERT_EQ(Ini_PutRawString(ini.get(), "Strings", "long quoted", mixed.c_str()), 0);
    ASSERT_EQ(Ini_PutInt(ini.get(), "Numbers", "count", -42), 0);
    ASSERT_EQ(ini::PutItem(ini.get(), "Numbers", "long plain", mixed.c_str(), 0), 0);
    ASSERT_EQ(Ini_SetMaxValueLineLength(ini.get(), 0), 80);
    ASSERT_EQ(ini::PutItem(ini.get(), "Numbers", "beyond a line", mixed.c_str(), 0), 0);
    ASSERT_EQ(ini::PutItem(ini.get(), "Empty", "x", "1", 0), 0);
    ASSERT_EQ(Ini_RemoveItem(ini.get(), "Empty", "x"), 1);
    SetComment(ini.get(), ini->headComment, "; head\r\n; two lines");
    SetComment(ini.get(), ini::LookupSection(ini.get(), "Numbers")->comment, "; numbers");
    SetComment(ini.get(), FindItem(ini.get(), "Strings", "spaced")->comment, "; spaced\r\n  ; indented");
    SetComment(ini.get(), ini->tailComment, "; tail");

    // The default, no maximum but the line's own limit, many tiny pieces (3000 bytes by 7 give
    // 429), and a maximum above what a line has room for. Splitting happens on writing, so the
    // same object serves all four.
    for (int maximum : {80, 0, 7, 1024}) {
        SCOPED_TRACE("maximum " + std::to_string(maximum));
        ASSERT_GE(Ini_SetMaxValueLineLength(ini.get(), maximum), 0);
        IniPtr back = RoundTrip(ini.get());
        EXPECT_EQ(Content(back.get()), Content(ini.get()));
    }
}

TEST(Writer, WhatTheTextCannotHoldIsLostOnReading) {
    IniPtr ini = NewIni(0);
    // A plain item without a value is written, but the reader brings back no item for it.
    ASSERT_EQ(ini::PutItem(ini.get(), "S", "empty", "", 0), 0);
    // Five bytes under a maximum of 4 become "  v " and " "; each piece loses its outer spaces,
    // which leaves "v".
    ASSERT_EQ(ini::PutItem(ini.get(), "S", "spaced", "  v  ", 0), 0);
    // Cut into "abc " and "def"; the space at the end of the first piece is trimmed, so the halves
    // join as "abcdef".
    ASSERT_EQ(ini::PutItem(ini.get(), "S", "split", "abc def", 0), 0);
    // The tag itself looks like that of a numbered piece, so the reader takes " Line1" off and
    // stores the item as "Step".
    ASSERT_EQ(ini::PutItem(ini.get(), "S", "Step Line1", "1", 0), 0);
    // The reader takes the value's own quotes for delimiters: it strips them and marks the item as
    // quoted.
    ASSERT_EQ(ini::PutItem(ini.get(), "S", "quotes", "\"q\"", 0), 0);
    ASSERT_EQ(ini::PutItem(ini.get(), "S", std::string(300, 't').c_str(), "v", 0), 0);
    ASSERT_EQ(Ini_SetMaxValueLineLength(ini.get(), 4), 80);
    IniPtr back = RoundTrip(ini.get());
    EXPECT_EQ(Items(back.get(), "S"), (std::vector<std::string>{"spaced=v", "split=abcdef", "Step=1", "quotes=q",
                                                                std::string(255, 't') + "=v"}));
    EXPECT_EQ(FindItem(back.get(), "S", "quotes")->quoted, 1);
}

TEST(MultiByteWriter, CutsTagsBetweenCharacters) {
    REQUIRE_CODEPAGE_932();
    // 254 single bytes then a double-byte character: 255 bytes would split it.
    std::string tag = std::string(254, 't') + "\x82\xa0";
    EXPECT_EQ(ItemLines(80, tag, "v", 0), (std::vector<std::string>{std::string(254, 't') + " = v"}));
    // 245 bytes plus a double-byte character make 247, and the limit of 246 before " Line" falls
    // inside that character, so the whole of it is dropped.
    std::string pieceTag = std::string(245, 't') + "\x82\xa0";
    EXPECT_EQ(ItemLines(1, pieceTag, "vw", 0)[0], std::string(245, 't') + " Line0001 = v");
}

TEST(MultiByteWriter, QuotedPiecesReadBackWhole) {
    REQUIRE_CODEPAGE_932();
    IniPtr ini = NewIni(0);
    // One single byte followed by two double-byte characters, repeated to 66 bytes. The mixed
    // widths move the piece boundaries, so small maximums keep falling inside characters, while 80
    // leaves the value on one line.
    std::string value;
    for (int i = 0; i < 40; ++i)
        value += i % 3 ? "\x82\xa0" : "a";
    ASSERT_EQ(Ini_PutRawString(ini.get(), "S", "T", value.c_str()), 0);
    for (int maximum : {1, 2, 3, 8, 80}) {
        ASSERT_GE(Ini_SetMaxValueLineLength(ini.get(), maximum), 0);
        IniPtr back = RoundTrip(ini.get());
        EXPECT_EQ(Items(back.get(), "S"), std::vector<std::string>{"T=" + value}) << "maximum " << maximum;
    }
}

TEST(MultiByteWriter, PiecesNeverEndInsideACharacter) {
    REQUIRE_CODEPAGE_932();
    std::string value = "a\x82\xa0\x82\xa1";
    // After "a" one byte of the maximum is left, too little for the next character, so the first
    // piece ends short at one byte.
    EXPECT_EQ(ItemLines(2, "T", value, 1), (std::vector<std::string>{"T Line0001 = \"a\"", "T Line0002 = \"\x82\xa0\"",
                                                                     "T Line0003 = \"\x82\xa1\""}));
    // Not even one character fits a maximum of 1: the piece is the whole character.
    EXPECT_EQ(ItemLines(1, "T",
                        "\x82\xa0"
                        "b",
                        0),
              (std::vector<std::string>{"T Line0001 = \x82\xa0", "T Line0002 = b"}));
}

} // namespace
