// The line report: what a read made of each line of its text, told line by
// line in text order.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "allocation_failure.h"
#include "ini_fixture.h"
#include "multibyte.h"
#include "scratch_directory.h"

using Strings = std::vector<std::string>;

namespace {

// One fate as a line of text: number, kind, outcome, then the name as
// stored ('name'), the piece number and base tag (#2 of 'v'), the line the
// piece joined (to 4) and the changes.
std::string Describe(const IniLineFate &fate) {
    // Indexed by the enum values, so an entry has to stay at the position of its kind or outcome:
    // "comment" answers to kind 1, "taken" to outcome 0.
    static const char *const kKinds[] = {"?", "comment", "header", "item", "piece", "other"};
    static const char *const kOutcomes[] = {"taken",          "joined",           "blank",         "unrecognised",
                                            "invalid header", "empty tag",        "empty value",   "before section",
                                            "filtered",       "comment of piece", "comment at end"};
    std::string text = std::to_string(fate.line) + " " + kKinds[fate.kind] + " " + kOutcomes[fate.outcome];
    if (fate.name)
        text += " '" + std::string(fate.name) + "'";
    if (fate.kind == IniLineKind_Piece)
        text += " #" + std::to_string(fate.pieceNumber);
    // The base tag is no string of its own but the first baseTagLength characters of the name: 1
    // for 'v Line0001'.
    if (fate.baseTagLength)
        text += " of '" + std::string(fate.name, static_cast<std::size_t>(fate.baseTagLength)) + "'";
    if (fate.runLine)
        text += " to " + std::to_string(fate.runLine);
    // The changes are bits that can be set together, so they are tested one by one.
    if (fate.changes & IniLineChange_Cut)
        text += " cut";
    if (fate.changes & IniLineChange_NameCut)
        text += " name cut";
    if (fate.changes & IniLineChange_ByteOrderMark)
        text += " byte-order mark";
    if (fate.changes & IniLineChange_NoLineEnd)
        text += " no line end";
    return text;
}

// Collects the fates of a read. Take turns the fate into a string of its own, so nothing points
// into it after the call, and it records the line before it returns, so the line that stops the
// read is in the list too. Lines of a file count from 1, so a stopAt of 0 stops nothing.
struct Report {
    Strings fates = {};
    int stopAt = 0; // the line whose report stops the read
    static int Take(void *self, const IniLineFate *fate) {
        auto report = static_cast<Report *>(self);
        report->fates.push_back(Describe(*fate));
        return fate->line == report->stopAt ? -4321 : 0;
    }
};

int ReadFile(IniFile ini, const std::string &text) {
    ScratchDirectory scratch;
    std::string path = scratch.At("text.ini");
    WriteWholeFile(path, text);
    return Ini_ReadFromFile(ini, path.c_str());
}

// Reads the text into the object, telling `report`: the read's result.
int ReadReported(IniFile ini, const std::string &text, Report *report) {
    EXPECT_EQ(Ini_SetLineReport(ini, Report::Take, report), 0);
    return ReadFile(ini, text);
}

// The object still holds the address of this local report after the return, so a caller that reads
// into it again has to set another first, as ReadReported does.
Strings Reported(const std::string &text, IniFile ini) {
    Report report;
    EXPECT_EQ(ReadReported(ini, text, &report), 0);
    return report.fates;
}

Strings Reported(const std::string &text) { return Reported(text, NewIni().get()); }

// 0 refuses the section, anything else keeps it.
int RefuseB(IniFile, void *, const char *name) { return std::string(name) != "B"; }

struct Case {
    const char *name;
    std::string text;
    Strings fates;
    bool filter = false;
};

// Binds tighter than +, so the long texts below need no parentheses.
std::string operator*(const std::string &text, int times) {
    std::string repeated;
    for (int i = 0; i < times; ++i)
        repeated += text;
    return repeated;
}

const Case kCases[] = {
    {"EveryKindAndWhatBecameOfIt",
     "; head\n"
     "\n"
     "hello\n"
     "; lost with the item\n"
     "k = v\n"
     "[A]\n"
     "x = 1\n"
     "x =\n"
     "= y\n"
     "[B ; open\n"
     "; kept by the value\n"
     "v Line0001 = a\n"
     "; lost in the join\n"
     "v Line0002 = b\n"
     "q Line0003 = c\n"
     "z = 1\n"
     "w Line0002 = d\n"
     "; tail",
     {"1 comment taken", "2 other blank", "3 other unrecognised", "4 comment before section", "5 item before section",
      "6 header taken 'A'", "7 item taken 'x'", "8 other empty value", "9 other empty tag", "10 other invalid header",
      "11 comment taken", "12 piece taken 'v Line0001' #1 of 'v'", "13 comment comment of piece",
      "14 piece joined 'v Line0002' #2 of 'v' to 12", "15 piece joined 'q Line0003' #3 of 'q' to 12",
      "16 item taken 'z'", "17 piece taken 'w Line0002' #2 of 'w'", "18 comment taken no line end"}},
    // The lines after a comment wait with it for the record it belongs to.
    {"LinesAfterACommentKeepTheirPlace",
     "[A]\n; c\n\njunk\nk = 1\n",
     {"1 header taken 'A'", "2 comment taken", "3 other blank", "4 other unrecognised", "5 item taken 'k'"}},
    {"APieceNumberedOneOpensANewRun",
     "[A]\nv Line1 = a\nv Line0002 = b\nv Line0001 = c\n[B]\nv Line0002 = d\n",
     {"1 header taken 'A'", "2 piece taken 'v Line1' #1 of 'v'", "3 piece joined 'v Line0002' #2 of 'v' to 2",
      "4 piece taken 'v Line0001' #1 of 'v'", "5 header taken 'B'", "6 piece taken 'v Line0002' #2 of 'v'"}},
    {"ASectionTheFilterRefuses",
     "[A]\n; c\n[B]\nb = 1\n; d\n[C]\nc = 1",
     {"1 header taken 'A'", "2 comment filtered", "3 header filtered", "4 item filtered", "5 comment taken",
      "6 header taken 'C'", "7 item taken 'c' no line end"},
     true},
    {"WhatTheReadCuts",
     "[" + std::string("n") * 256 + "]\n" + std::string("t") * 300 + " = v\nk = " + std::string("x") * 1100 + "\n",
     {"1 header taken '" + std::string("n") * 255 + "' name cut",
      "2 item taken '" + std::string("t") * 255 + "' name cut", "3 item taken 'k' cut"}},
    {"AByteOrderMark", "\xEF\xBB\xBF[A]\r\nk=1\r\n", {"1 header taken 'A' byte-order mark", "2 item taken 'k'"}},
    {"AnEmptyText", "", {}},
};

class LineReport : public testing::TestWithParam<Case> {};

TEST_P(LineReport, TellsEveryLineOnceInOrder) {
    const Case &test = GetParam();
    auto ini = NewIni();
    if (test.filter)
        Ini_SetSectionFilter(ini.get(), RefuseB, nullptr);
    EXPECT_EQ(Reported(test.text, ini.get()), test.fates);
}

// googletest builds the test's name from this, so a case name has to be unique and made of letters
// and digits.
INSTANTIATE_TEST_SUITE_P(Texts, LineReport, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<Case> &info) { return info.param.name; });

// The object holds what the report says it took, joined as it says.
TEST(LineReportRead, LeavesTheObjectAsAnOrdinaryRead) {
    std::string text = "[A]\nv Line0001 = a\n; c\nv Line0002 = b\nk = 1\n";
    auto reported = NewIni(), ordinary = NewIni();
    Reported(text, reported.get());
    ASSERT_EQ(ReadFile(ordinary.get(), text), 0);
    EXPECT_EQ(Items(reported.get(), "A"), (Strings{"v=ab", "k=1"}));
    EXPECT_EQ(Items(reported.get(), "A"), Items(ordinary.get(), "A"));
}

TEST(LineReportRead, ACommentAtTheEndOfASecondTextIsDropped) {
    auto ini = NewIni();
    Reported("[A]\n; first\n", ini.get());
    EXPECT_EQ(Reported("[B]\n; second\n", ini.get()), (Strings{"1 header taken 'B'", "2 comment comment at end"}));
}

// A line function cannot say what it cut, nor whether its last line ended.
TEST(LineReportRead, AGenericReadReportsWhatItsLinesAre) {
    struct Lines {
        Strings lines{"[A]", "k = v", std::string(1024, 'x')};
        std::size_t next = 0;
        static int Deliver(void *self, char *line, int, int *endOfFile, int *lineNumber) {
            auto source = static_cast<Lines *>(self);
            if (source->next == source->lines.size()) {
                *endOfFile = 1;
                return 0;
            }
            std::string &text = source->lines[source->next];
            std::copy(text.begin(), text.end(), line);
            line[text.size()] = '\0';
            *lineNumber = static_cast<int>(++source->next) * 10;
            return 0;
        }
    } lines;
    auto ini = NewIni();
    Report report;
    Ini_SetLineReport(ini.get(), Report::Take, &report);
    ASSERT_EQ(Ini_ReadGeneric(ini.get(), Lines::Deliver, &lines), 0);
    // The source numbers its lines in tens, which shows that the report passes on those numbers
    // and not a count of its own.
    EXPECT_EQ(report.fates, (Strings{"10 header taken 'A'", "20 item taken 'k'", "30 other unrecognised"}));
}

TEST(LineReportRead, ANegativeReportStopsTheReadWithWhatWasReadKept) {
    auto ini = NewIni();
    Report report{.stopAt = 3};
    EXPECT_EQ(ReadReported(ini.get(), "[A]\nv Line0001 = a\nv Line0002 = b\nk = 1\n", &report), -4321);
    EXPECT_EQ(report.fates.size(), 3u);
    // Nothing is joined after a read that stops.
    EXPECT_EQ(Items(ini.get(), "A"), (Strings{"v Line0001=a", "v Line0002=b"}));
}

// The comment lines that wait are told when the record after them comes: a
// report that stops there stops the read at that record.
TEST(LineReportRead, AReportThatStopsOnAWaitingCommentStopsTheRead) {
    auto ini = NewIni();
    Report report{.stopAt = 2};
    EXPECT_EQ(ReadReported(ini.get(), "[A]\n; c\n\nk = 1\nj = 2\n", &report), -4321);
    EXPECT_EQ(report.fates, (Strings{"1 header taken 'A'", "2 comment taken"}));
    EXPECT_EQ(Items(ini.get(), "A"), (Strings{"k=1"}));
}

TEST(LineReportRead, ANullReportRemovesItAndANullObjectIsRefused) {
    auto ini = NewIni();
    Report report;
    Ini_SetLineReport(ini.get(), Report::Take, &report);
    // A null function takes the earlier one away, so the read below leaves the list empty.
    EXPECT_EQ(Ini_SetLineReport(ini.get(), nullptr, nullptr), 0);
    EXPECT_EQ(ReadFile(ini.get(), "[A]\nk = 1\n"), 0);
    EXPECT_TRUE(report.fates.empty());
    EXPECT_EQ(Ini_SetLineReport(nullptr, Report::Take, &report), IniError_NullArgument);
}

TEST(LineReportRead, MemoryRunningShortGivesOutOfMemoryOrTheWholeReport) {
    std::string text = "[A]\n; a\n; b\n\nk = 1\nv Line0001 = a\n; c\n" + std::string("\n") * 40 + "v Line0002 = b\n";
    Strings whole = Reported(text);
    ForEachFailingAllocation([&] {
        auto ini = NewIni();
        if (!ini)
            return; // the failure hit the object
        Report report;
        int result = ReadReported(ini.get(), text, &report);
        // A read that returns 0 with lines missing from its report fails here.
        if (result == 0)
            EXPECT_EQ(report.fates, whole);
        else
            EXPECT_EQ(result, IniError_OutOfMemory);
    });
}

// A byte that would end a header or separate an item, inside a double-byte
// character, ends nothing: the report says what the reader made of it.
TEST(MultiByteLineReport, TellsDoubleByteTextAsTheReaderReadsIt) {
    REQUIRE_CODEPAGE_932();
    auto ini = NewIni();
    Ini_SetTokens(ini.get(), 0, 0, "|", nullptr);
    EXPECT_EQ(Reported("[s\x83]\n[t]\nk\x83|1\nj | 1\n\x83\x81 Line0001 | a\n\x83\x81 Line0002 | b\n", ini.get()),
              (Strings{"1 other invalid header", "2 header taken 't'", "3 other unrecognised", "4 item taken 'j'",
                       "5 piece taken '\x83\x81 Line0001' #1 of '\x83\x81'",
                       "6 piece joined '\x83\x81 Line0002' #2 of '\x83\x81' to 5"}));
    EXPECT_EQ(Items(ini.get(), "t"), (Strings{"j=1", "\x83\x81=ab"}));
}

} // namespace
