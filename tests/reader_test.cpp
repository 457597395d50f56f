/*
 * Feeds ini texts to the reader and checks what ends up in the object: sections, items, comments,
 * line numbers, quoting and order. Read and ReadText write the text to a scratch file and read it
 * by path, while LineList plays the line function for Ini_ReadGeneric and can stop the reading
 * with an error at a chosen line. Reading adds to what an object already holds, so a test either
 * takes a new object or checks the sum of both reads. ExpectConsistent is run where sorting,
 * indexes, random bytes or failed allocations could upset the lists.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "allocation_failure.h"
#include "ini_fixture.h"
#include "multibyte.h"
#include "scratch_directory.h"

using namespace std::string_literals;
using Strings = std::vector<std::string>;

namespace {

// The scratch directory lives until the return, so the file exists for the whole read. The
// reader's own result code is passed on for the caller to judge.
int ReadText(IniFile ini, const std::string &text) {
    ScratchDirectory scratch;
    std::string path = scratch.At("text.ini");
    WriteWholeFile(path, text);
    return Ini_ReadFromFile(ini, path.c_str());
}

// A failed read is recorded as a test failure, but the object is still returned. With sorting 0
// the lists keep file order.
IniPtr Read(const std::string &text, int sorting = 0) {
    auto ini = NewIni(sorting);
    EXPECT_EQ(ReadText(ini.get(), text), 0);
    return ini;
}

// Lines split at LF and numbered from 1; fails with `failCode` when asked
// for line `failAt`.
struct LineList {
    Strings lines;
    // Counts from 1, so the default 0 matches no line and the list never fails.
    int failAt = 0;
    int failCode = -1234;
    std::size_t next = 0;

    static int Deliver(void *self, char *line, int maxChars, int *endOfFile, int *lineNumber) {
        auto list = static_cast<LineList *>(self);
        // The failure is tested before the end of the list, so failAt may also be one past the
        // last line, to fail where the end would have been reported.
        if (static_cast<int>(list->next) + 1 == list->failAt)
            return list->failCode;
        if (list->next == list->lines.size()) {
            *endOfFile = 1;
            return 0;
        }
        // maxChars leaves out the terminator, hence the + 1 for the buffer size; snprintf cuts a
        // longer line to fit and terminates it.
        std::snprintf(line, static_cast<std::size_t>(maxChars) + 1, "%s", list->lines[list->next].c_str());
        *lineNumber = static_cast<int>(++list->next);
        return 0;
    }
};

} // namespace

TEST(Reader, SectionsItemsAndLineNumbers) {
    auto ini = Read("[A]\r\nx = 1\r\n\r\n[B]\r\ny=2\r\n");
    EXPECT_EQ(SectionNames(ini.get()), (Strings{"A", "B"}));
    EXPECT_EQ(Items(ini.get(), "A"), (Strings{"x=1"}));
    EXPECT_EQ(Items(ini.get(), "B"), (Strings{"y=2"}));
    EXPECT_EQ(ini::LookupSection(ini.get(), "B")->line, 4);
    EXPECT_EQ(FindItem(ini.get(), "B", "y")->line, 5);
    EXPECT_EQ(Ini_ItemExists(ini.get(), "A", "x"), 1);
    EXPECT_EQ(Ini_LineOfLastAccess(ini.get()), 2);

    // An empty first line ended by a lone LF is not counted.
    ini = Read("\n[A]\nx=1\n");
    EXPECT_EQ(ini::LookupSection(ini.get(), "A")->line, 1);
    EXPECT_EQ(FindItem(ini.get(), "A", "x")->line, 2);
}

TEST(Reader, LineClassification) {
    struct Case {
        const char *line;
        const char *items; // of section S after "[S]" and the line, "tag=value" joined by |
    };
    // A line splits at its first separator, and a remark after the value stays in the value. An
    // unquoted empty value gives no item, but a quoted empty one gives an item with an empty
    // value. One pair of outer quotes is removed, and a lone quote is kept as text.
    const Case cases[] = {
        {"p = q = r", "p=q = r"},
        {"p = 1 ; note", "p=1 ; note"},
        {"x =", ""},
        {"x =  \t ", ""},
        {"= v", ""},
        {"  = v", ""},
        {"no separator", ""},
        {"[] ", ""},
        {"[ ]", ""},
        {"[a] ; note", ""}, // not a header: S stays current
        {"\t in ner  =  v a l \t", "in ner=v a l"},
        {"k = \"v\"", "k=v"},
        {"k = \"", "k=\""},
        {"k = \"a\"b\"", "k=a\"b"},
        {"k = \"\"", "k="},
        {"  ; a comment = 1", ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.line);
        auto ini = Read("[S]\n"s + c.line + "\n");
        Strings items = Items(ini.get(), "S");
        std::string joined;
        for (const std::string &item : items)
            joined += (joined.empty() ? "" : "|") + item;
        EXPECT_EQ(joined, c.items);
        EXPECT_EQ(SectionNames(ini.get()), (Strings{"S"}));
    }
    auto ini = Read("[S]\nk = \"v\"\nn = v\n");
    EXPECT_EQ(FindItem(ini.get(), "S", "k")->quoted, 1);
    EXPECT_EQ(FindItem(ini.get(), "S", "n")->quoted, 0);
}

TEST(Reader, SectionHeaders) {
    // A header ends at its last ']' and only white space may follow, so "[a]b]" names a]b. The
    // lines for c and d are not headers and, having no separator, not items either, so z=3 still
    // lands in a]b.
    auto ini = Read("  [  a b  ]  \nx=1\n[a]b]\ny=2\n[c] ; not a header\nz=3\n[d]x\n");
    EXPECT_EQ(SectionNames(ini.get()), (Strings{"a b", "a]b"}));
    EXPECT_EQ(Items(ini.get(), "a]b"), (Strings{"y=2", "z=3"}));

    // Items and comments before the first header are dropped.
    ini = Read("x=1\n; about y\ny=2\n[A]\nz=3\n");
    EXPECT_EQ(Items(ini.get(), "A"), (Strings{"z=3"}));
    // The comment belonged to the dropped y and goes with it, becoming neither the head nor the
    // comment of A.
    EXPECT_EQ(ini->headComment, nullptr);
    EXPECT_EQ(ini::LookupSection(ini.get(), "A")->comment, nullptr);
}

TEST(Reader, CommentsAttachAsTheTableSays) {
    auto ini =
        Read("; head 1\n;head 2\n\n; about A\n[A]\n  ; about x\n\nx=1\n; dangling\n\n[B]\ny=2\n; tail 1\n; tail 2\n");
    // The empty line before any header cuts the first block loose and makes it the head comment.
    // Its lines are joined by CR LF although the file used LF alone.
    EXPECT_STREQ(ini->headComment, "; head 1\r\n;head 2");
    EXPECT_STREQ(ini::LookupSection(ini.get(), "A")->comment, "; about A");
    EXPECT_STREQ(FindItem(ini.get(), "A", "x")->comment, "  ; about x");
    // An other line inside a section does not detach a comment.
    EXPECT_STREQ(ini::LookupSection(ini.get(), "B")->comment, "; dangling");
    EXPECT_STREQ(ini->tailComment, "; tail 1\r\n; tail 2");

    // A second text adds sections but keeps the first head and tail.
    EXPECT_EQ(ReadText(ini.get(), "; other head\n\n[C]\nz=3\n; other tail\n"), 0);
    EXPECT_STREQ(ini->headComment, "; head 1\r\n;head 2");
    EXPECT_STREQ(ini->tailComment, "; tail 1\r\n; tail 2");
    // With the head already taken, the detached comment is not lost but goes to the next header.
    EXPECT_STREQ(ini::LookupSection(ini.get(), "C")->comment, "; other head");

    // A comment directly before a header is the section's, not the head.
    ini = Read("; about A\n[A]\n");
    EXPECT_EQ(ini->headComment, nullptr);
    EXPECT_STREQ(ini::LookupSection(ini.get(), "A")->comment, "; about A");
}

TEST(Reader, CommentMarkerAndTokensComeFromTheObject) {
    auto ini = NewIni();
    Ini_SetTokens(ini.get(), '<', '>', ":=", "#");
    ASSERT_EQ(ReadText(ini.get(), "# c\n<A>\nk := v = w\n; x := y\n[B]\n"), 0);
    EXPECT_EQ(SectionNames(ini.get()), (Strings{"A"}));
    // The first ":=" splits, so the later '=' stays in the value; Items puts its own '=' between
    // tag and value. With these tokens ';' opens no comment and "[B]" no section.
    EXPECT_EQ(Items(ini.get(), "A"), (Strings{"k=v = w", "; x=y"}));
    EXPECT_STREQ(ini::LookupSection(ini.get(), "A")->comment, "# c");
}

TEST(Reader, MultiLineRunsAreJoined) {
    struct Case {
        const char *text;
        Strings items;
    };
    // Number 1 opens a run, and a following piece with another number joins it whatever its base
    // tag: V Line0001 and W Line0007 give V=ab. A new number 1 starts a second item, an ordinary
    // item ends the run, and a piece with no run open keeps its whole tag. "Line" is matched with
    // its case, and only digits may follow it.
    const Case cases[] = {
        {"V Line0001 = ab\nV Line0002 = cd\n", {"V=abcd"}},
        {"V Line1 = x\n", {"V=x"}},
        {"V Line0002 = x\n", {"V Line0002=x"}},
        {"V Line0001 = a\nW Line0007 = b\n", {"V=ab"}},
        {"V Line0001 = a\nZ = 1\nV Line0002 = b\n", {"V=a", "Z=1", "V Line0002=b"}},
        {"My Line Line0001 = a\nMy Line Line0002 = b\n", {"My Line Line0001=a", "My Line Line0002=b"}},
        {"V Line0001 = a\nV Line0001 = b\nV Line0003 = c\n", {"V=a", "V=bc"}},
        {"V Line99999999999 = a\n", {"V Line99999999999=a"}}, // overflows: an ordinary tag
        {"V Line2147483647 = a\nV Line0001 = b\nV Line2147483647 = c\n", {"V Line2147483647=a", "V=bc"}},
        {"V Line = a\nV Line1x = b\nV line1 = c\n", {"V Line=a", "V Line1x=b", "V line1=c"}},
        // The base tag is the text before the first " Line", spaces and all.
        {"P  Line0001 = a\nP  Line0002 = b\n", {"P =ab"}},
        {"P \t Line1 = a\n", {"P \t=a"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        auto ini = Read("[S]\n"s + c.text);
        EXPECT_EQ(Items(ini.get(), "S"), c.items);
    }
    // The joined item keeps the first piece's line, comment and quoting.
    auto ini = Read("[S]\n; about V\nV Line0001 = \"ab\"\n; lost\nV Line0002 = cd\nW = 1\n");
    IniItem *joined = FindItem(ini.get(), "S", "V");
    ASSERT_NE(joined, nullptr);
    EXPECT_STREQ(joined->Value(), "abcd");
    EXPECT_EQ(joined->quoted, 1);
    EXPECT_EQ(joined->line, 3);
    EXPECT_STREQ(joined->comment, "; about V");
    EXPECT_EQ(Ini_ItemOrMultiLineItemExists(ini.get(), "S", "v"), 1);
    EXPECT_EQ(Ini_ItemExists(ini.get(), "S", "W"), 1);
    // Lookups ignore the spaces a base tag may end in.
    auto spaced = Read("[S]\nP  Line0001 = a\n", 1);
    EXPECT_EQ(Ini_ItemExists(spaced.get(), "S", "P"), 1);
    EXPECT_EQ(Ini_ItemExists(spaced.get(), "S", " p  "), 1);
}

// Positional access reaches namesakes that lookups by name cannot tell apart,
// with the lines and quoting the reader recorded, and leaves the lookup state
// alone.
TEST(Reader, PositionalAccessReachesEveryNamesake) {
    auto ini = Read("[A]\r\nx = 1\r\nx = \"2\"\r\n\r\n[B]\r\n[a]\r\ny = 3\r\n");
    ASSERT_EQ(Ini_ItemExists(ini.get(), "A", "x"), 1);
    const char *name = nullptr;
    int line = -1, count = -1;
    struct Section {
        const char *name;
        int line, count;
    };
    const Section sections[] = {{"A", 1, 2}, {"B", 5, 0}, {"a", 6, 1}};
    for (int p = 1; p <= 3; ++p) {
        ASSERT_EQ(Ini_NthSection(ini.get(), p, &name, &line, &count), 1);
        EXPECT_STREQ(name, sections[p - 1].name);
        EXPECT_EQ(line, sections[p - 1].line);
        EXPECT_EQ(count, sections[p - 1].count);
    }
    const char *tag = nullptr, *value = nullptr;
    int quoted = -1;
    ASSERT_EQ(Ini_NthItem(ini.get(), 1, 2, &tag, &value, &line, &quoted), 1);
    EXPECT_STREQ(tag, "x");
    EXPECT_STREQ(value, "2");
    EXPECT_EQ(line, 3);
    EXPECT_EQ(quoted, 1);
    ASSERT_EQ(Ini_NthItem(ini.get(), 3, 1, &tag, &value, &line, &quoted), 1);
    EXPECT_STREQ(value, "3");
    EXPECT_EQ(quoted, 0);
    EXPECT_EQ(Ini_NthItem(ini.get(), 1, 1, nullptr, nullptr, nullptr, nullptr), 1);
    EXPECT_EQ(Ini_LineOfLastAccess(ini.get()), 2); // only the lookup above set it

    // Out of range: 0 and nothing stored.
    const std::pair<int, int> outside[] = {{0, 1}, {4, 1}, {1, 0}, {1, 3}, {2, 1}};
    for (auto [section, item] : outside) {
        tag = "untouched";
        EXPECT_EQ(Ini_NthItem(ini.get(), section, item, &tag, nullptr, nullptr, nullptr), 0) << section << item;
        EXPECT_STREQ(tag, "untouched");
    }
    EXPECT_EQ(Ini_NthSection(ini.get(), 0, &name, nullptr, nullptr), 0);
    EXPECT_EQ(Ini_NthSection(ini.get(), 4, &name, nullptr, nullptr), 0);
    EXPECT_EQ(Ini_NthSection(nullptr, 1, &name, nullptr, nullptr), IniError_NullArgument);
    EXPECT_EQ(Ini_NthItem(nullptr, 1, 1, &tag, nullptr, nullptr, nullptr), IniError_NullArgument);
}

TEST(Reader, SectionFilter) {
    auto ini = NewIni();
    std::vector<std::string> asked;
    Ini_SetSectionFilter(
        ini.get(),
        [](IniFile, void *data, const char *name) {
            static_cast<std::vector<std::string> *>(data)->push_back(name);
            // 0 skips the section with its items and comments, 1 keeps it. The name arrives
            // trimmed: "[  B  ]" is asked about as B.
            return std::string(name) == "B" ? 0 : 1;
        },
        &asked);
    ASSERT_EQ(ReadText(ini.get(), "[A]\na=1\n; about B\n[  B  ]\nb=1\n; about c\nc=2\n[C]\nc=3\n"), 0);
    EXPECT_EQ(asked, (Strings{"A", "B", "C"}));
    EXPECT_EQ(SectionNames(ini.get()), (Strings{"A", "C"}));
    EXPECT_EQ(Items(ini.get(), "C"), (Strings{"c=3"}));
    EXPECT_EQ(ini::LookupSection(ini.get(), "C")->comment, nullptr);
}

TEST(Reader, SortingAndIndexesAfterReading) {
    const std::string text = "[Panel]\ntop=1\nleft=2\n[General]\nz=1\na=2\n";
    auto sorted = Read(text, 1);
    EXPECT_EQ(SectionNames(sorted.get()), (Strings{"General", "Panel"}));
    EXPECT_EQ(Items(sorted.get(), "Panel"), (Strings{"left=2", "top=1"}));
    ExpectConsistent(sorted.get());

    auto indexed = Read(text);
    // Ini_SortInternally builds indexes but leaves the lists in file order. The second read must
    // keep them up to date and also index the items of Alpha, a section that did not exist when
    // the call was made.
    ASSERT_EQ(Ini_SortInternally(indexed.get()), 0);
    ASSERT_EQ(ReadText(indexed.get(), "[Alpha]\nk=v\nb=1\n"), 0);
    EXPECT_EQ(SectionNames(indexed.get()), (Strings{"Panel", "General", "Alpha"}));
    ASSERT_NE(indexed->sections.Index(), nullptr);
    EXPECT_NE(ini::LookupSection(indexed.get(), "Alpha")->items.Index(), nullptr);
    ExpectConsistent(indexed.get());
    EXPECT_EQ(Ini_ItemExists(indexed.get(), "alpha", "B"), 1);
}

TEST(Reader, ByteOrderMarkOpensOnlyTheFirstLine) {
    const std::string text = "; head\r\n\r\n[A]\r\nx=1\r\n[B]\r\ny=\"2\"\r\n";
    auto plain = Read(text);
    auto marked = Read("\xEF\xBB\xBF" + text);
    EXPECT_EQ(Dump(marked.get()), Dump(plain.get()));
    auto header = Read("\xEF\xBB\xBF[A]\nx=1\n");
    EXPECT_EQ(Items(header.get(), "A"), (Strings{"x=1"}));
    // Anywhere else the bytes are text.
    auto later = Read("[A]\n\xEF\xBB\xBF[B]\nx=1\n");
    EXPECT_EQ(SectionNames(later.get()), (Strings{"A"}));
    EXPECT_EQ(Items(later.get(), "A"), (Strings{"x=1"}));
}

TEST(Reader, LongNamesAreCutTo255Bytes) {
    std::string name(300, 'n'), tag(300, 't');
    // Index 254 is the 255th byte, the last one kept, and 255 the first one lost, so a cut one
    // byte off would show in the comparison.
    name[254] = 'X';
    name[255] = 'Y';
    auto ini = Read("[" + name + "]\n" + tag + " = v\n[" + std::string(254, 'm') + " tail]\nk=v\n");
    ASSERT_EQ(SectionNames(ini.get()).size(), 2u);
    EXPECT_EQ(SectionNames(ini.get())[0], name.substr(0, 255));
    EXPECT_EQ(Items(ini.get(), name.substr(0, 255).c_str()), (Strings{tag.substr(0, 255) + "=v"}));
    // A cut that ends in white space leaves no white space at the end.
    EXPECT_EQ(SectionNames(ini.get())[1], std::string(254, 'm'));
}

TEST(Reader, BadBytes) {
    // NUL, lone CR and LF CR all end lines; over-long lines are cut to 1024.
    auto ini = Read("[A]\rx=1\0y=2\n\rz=3"s + "\nlong=" + std::string(2000, 'v') + "\nafter=1\n");
    // "long=" takes 5 of the 1024 bytes, which leaves 1019 for the value. The rest of that line is
    // thrown away, so after=1 is read as a line of its own.
    EXPECT_EQ(Items(ini.get(), "A"), (Strings{"x=1", "y=2", "z=3", "long=" + std::string(1024 - 5, 'v'), "after=1"}));

    // The fixed seed gives the same texts on each run. About half the bytes are drawn from
    // characters the reader looks for, so that headers, quotes and pieces turn up often; the array
    // size less 1 leaves out the closing NUL but keeps the one inside.
    std::mt19937 random(7);
    for (int round = 0; round < 200; ++round) {
        std::string garbage(random() % 3000, ' ');
        const char favourites[] = "[]=;\" \r\n\0LineLine0001\xEF\xBB\xBF\x81";
        for (char &c : garbage)
            c = random() % 2 ? static_cast<char>(random()) : favourites[random() % (sizeof favourites - 1)];
        auto any = NewIni(round % 2);
        if (round % 3 == 0)
            Ini_SortInternally(any.get());
        EXPECT_EQ(ReadText(any.get(), garbage), 0);
        ExpectConsistent(any.get());
    }
}

TEST(Reader, FilesThatCannotBeRead) {
    ScratchDirectory scratch;
    auto ini = NewIni();
    EXPECT_EQ(Ini_ReadFromFile(nullptr, "x"), IniError_NullArgument);
    EXPECT_EQ(Ini_ReadFromFile(ini.get(), nullptr), IniError_FileNotOpenedForReading);
    EXPECT_EQ(Ini_ReadFromFile(ini.get(), scratch.At("missing").c_str()), IniError_FileNotOpenedForReading);
    // A folder opens on POSIX and fails at the first read; Windows opens none.
#ifdef _WIN32
    EXPECT_EQ(Ini_ReadFromFile(ini.get(), scratch.Path().c_str()), IniError_FileNotOpenedForReading);
#else
    EXPECT_EQ(Ini_ReadFromFile(ini.get(), scratch.Path().c_str()), IniError_ErrorReadingFromFile);
#endif
    EXPECT_EQ(Ini_ReadGeneric(ini.get(), nullptr, nullptr), IniError_NullArgument);
    LineList lines{{"[A]"}};
    EXPECT_EQ(Ini_ReadGeneric(nullptr, LineList::Deliver, &lines), IniError_NullArgument);
    EXPECT_EQ(Ini_NumberOfSections(ini.get()), 0);
}

#ifndef _WIN32 // no FIFOs
TEST(Reader, AFifoIsReadAsItsWriterSendsIt) {
    ScratchDirectory scratch;
    std::string path = scratch.At("fifo");
    ASSERT_EQ(mkfifo(path.c_str(), 0600), 0);
    // Opening a FIFO blocks until the other end is opened as well, so the writer needs its own
    // thread. Sending one byte at a time can make reads come back short, which must not be taken
    // for the end of the file; the close is what signals the end.
    std::thread writer([&] {
        int fd = open(path.c_str(), O_WRONLY);
        const std::string text = "[A]\nx=1\n";
        for (char c : text)
            EXPECT_EQ(write(fd, &c, 1), 1);
        close(fd);
    });
    auto ini = NewIni();
    EXPECT_EQ(Ini_ReadFromFile(ini.get(), path.c_str()), 0);
    writer.join();
    EXPECT_EQ(Items(ini.get(), "A"), (Strings{"x=1"}));
}
#endif

TEST(Reader, AFailingLineFunctionKeepsWhatWasRead) {
    LineList lines;
    lines.lines = {"; head", "", "[Z]", "V Line0001=a", "V Line0002=b", "[A]", "; about x", "x=1", "; pending"};
    lines.failAt = 9;
    auto ini = NewIni(1);
    ASSERT_EQ(Ini_SortInternally(ini.get()), 0);
    EXPECT_EQ(Ini_ReadGeneric(ini.get(), LineList::Deliver, &lines), -1234);
    EXPECT_STREQ(ini->headComment, "; head");
    EXPECT_EQ(ini->tailComment, nullptr);
    // Pieces stay apart; the lists are still in name order and indexed, so
    // lookups and puts go on working.
    EXPECT_EQ(Items(ini.get(), "Z"), (Strings{"V Line0001=a", "V Line0002=b"}));
    EXPECT_EQ(SectionNames(ini.get()), (Strings{"A", "Z"}));
    EXPECT_STREQ(FindItem(ini.get(), "A", "x")->comment, "; about x");
    EXPECT_NE(ini->sections.Index(), nullptr);
    ExpectConsistent(ini.get());

    // Line numbers are the line function's own.
    LineList numbered{{"[A]", "x=1"}};
    auto other = NewIni();
    ASSERT_EQ(Ini_ReadGeneric(other.get(), LineList::Deliver, &numbered), 0);
    EXPECT_EQ(FindItem(other.get(), "A", "x")->line, 2);
}

TEST(Reader, ALineFunctionThatOverrunsItsLimitIsBounded) {
    auto overrun = [](void *calls, char *line, int maxChars, int *endOfFile, int *lineNumber) {
        if ((*static_cast<int *>(calls))++ == 1) {
            *endOfFile = 1;
            return 0;
        }
        // Fills the terminator's place too, so the reader has to bound the line itself. With k's
        // after the ']' the line is no header, and the object stays without sections.
        std::memset(line, 'k', static_cast<std::size_t>(maxChars) + 1); // no terminator
        line[0] = '[';
        line[10] = ']';
        *lineNumber = 1;
        return 0;
    };
    int calls = 0;
    auto ini = NewIni();
    EXPECT_EQ(Ini_ReadGeneric(ini.get(), overrun, &calls), 0);
    EXPECT_EQ(Ini_NumberOfSections(ini.get()), 0);
}

TEST(ReaderMemory, EveryShortageLeavesAConsistentObject) {
    const std::string text =
        "; head\n\n; about A\n[A]\n; about x\nx=1\nV Line0001=a\nV Line0002=b\n[B]\ny=\"2\"\n; t\n";
    // Reference dumps from reads with no allocation made to fail, picked by the sorting value. The
    // same two serve for indexed objects, so an index must not change the dump.
    const std::string full[] = {Dump(Read(text, 0).get()), Dump(Read(text, 1).get())};
    ScratchDirectory scratch;
    std::string path = scratch.At("memory.ini");
    WriteWholeFile(path, text);
    for (int sorting : {0, 1}) {
        for (bool indexed : {false, true}) {
            auto fresh = [&] {
                IniPtr made = NewIni(sorting);
                if (indexed)
                    Ini_SortInternally(made.get());
                return made;
            };
            IniPtr ini = fresh();
            ForEachFailingAllocation(
                [&] {
                    int result = Ini_ReadFromFile(ini.get(), path.c_str());
                    // A shortage need not fail the read, but success is accepted only with the
                    // complete contents; anything less must come with the out-of-memory code.
                    if (result == 0) {
                        EXPECT_EQ(Dump(ini.get()), full[sorting]);
                    } else {
                        EXPECT_EQ(result, IniError_OutOfMemory);
                    }
                    ExpectConsistent(ini.get());
                    EXPECT_LE(Ini_NumberOfSections(ini.get()), 2);
                },
                [&] { ini = fresh(); });
        }
    }
}

// A file longer than the few blocks read straight is read through a buffer
// of the reader's: without memory for it, the blocks are read straight, and
// the read is the same.
TEST(ReaderMemory, ALongFileIsReadWholeOrReportsTheShortage) {
    std::string text;
    for (int i = 0; i < 3000; ++i)
        text += (i % 25 == 0 ? "[S" + std::to_string(i) + "]\r\n" : "") + "key" + std::to_string(i) +
                " = a value of some length " + std::to_string(i) + "\r\n";
    // Guards the test itself: a shorter text might not reach the buffered way of reading that is
    // meant here.
    ASSERT_GT(text.size(), 80000u);
    const std::string full = Dump(Read(text).get());
    ScratchDirectory scratch;
    std::string path = scratch.At("long.ini");
    WriteWholeFile(path, text);
    IniPtr ini = NewIni();
    ForEachFailingAllocation(
        [&] {
            int result = Ini_ReadFromFile(ini.get(), path.c_str());
            if (result == 0)
                EXPECT_EQ(Dump(ini.get()), full);
            else
                EXPECT_EQ(result, IniError_OutOfMemory);
        },
        [&] { ini = NewIni(); });
}

TEST(MultiByteReader, ScanningNeverSplitsADoubleByteCharacter) {
    REQUIRE_CODEPAGE_932();
    // 0x5D (']') and 0x40 ('@') are trail bytes after the lead byte 0x81.
    auto ini = NewIni();
    Ini_SetTokens(ini.get(), 0, 0, "@", nullptr);
    // 0x81 and the ']' after it form one character, so the first line has no closing bracket and
    // is no header; x@1 then comes before any section and is dropped.
    ASSERT_EQ(ReadText(ini.get(), "[A\x81]\nx@1\n[B]\nk\x81@v@w\nq@\"a\x81\"\"\n"), 0);
    EXPECT_EQ(SectionNames(ini.get()), (Strings{"B"}));
    // The '@' after 0x81 is half a character, so k's line splits at the next one. In the line for
    // q the last quote still closes the value, and the one before it is kept.
    EXPECT_EQ(Items(ini.get(), "B"), (Strings{"k\x81@v=w", "q=a\x81\""}));
    EXPECT_EQ(FindItem(ini.get(), "B", "q")->quoted, 1);

    // A 300-byte name of double-byte characters after one ASCII letter is
    // cut to 255 bytes; after two letters, to 254.
    std::string wide;
    for (int i = 0; i < 150; ++i)
        wide += "\x82\xA0";
    auto cut = Read("[a" + wide + "]\nk=v\n[aa" + wide + "]\nk=v\n");
    Strings names = SectionNames(cut.get());
    ASSERT_EQ(names.size(), 2u);
    EXPECT_EQ(names[0], std::string("a").append(wide, 0, 254));
    // 2 + 252 = 254 bytes, or 126 whole pairs after the two letters; the 255th byte would have
    // been a lead byte without its trail byte.
    EXPECT_EQ(names[1], std::string("aa").append(wide, 0, 252));
}
