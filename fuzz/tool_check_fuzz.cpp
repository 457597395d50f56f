// setwick-ini's loss check, and the library's line report it stands on,
// against what a read and a rewrite keep:
//   - the report names every line of the text once, in order;
//   - the lines it reports taken are exactly the object's sections and
//     items, in order, and each joined piece follows the first piece of its
//     value;
//   - when the check finds no text the library does not read, every comment
//     line of the text comes back verbatim from the rewrite, every header
//     line as its header, and every item line as an item of its tag.  A line
//     the check let through and the rewrite dropped is data a user would
//     lose.
#include <setwick/ini.h>

#include <cstddef>
#include <cstdint>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "check.h"
#include "document.h"
#include "text_lines.h"

namespace {

void Check(bool condition) {
    if (!condition)
        __builtin_trap();
}

struct Fate {
    IniLineFate fate;
    std::string name; // fate.name, kept past the call
};

int Collect(void *fates, const IniLineFate *fate) {
    static_cast<std::vector<Fate> *>(fates)->push_back({*fate, fate->name ? fate->name : ""});
    return 0;
}

// The lines of the text as the tool's reads take them, numbered, each with
// one byte more than the reader takes, if it has more.
std::vector<std::string> LinesOf(const std::string &text) {
    TextLines lines(text);
    std::vector<std::string> all;
    char buffer[1026];
    for (;;) {
        int count = 0, end = 0;
        Check(LineFile_Read(lines.Get(), buffer, 1025, &count, &end) == 0);
        if (end)
            return all;
        all.emplace_back(buffer, static_cast<std::size_t>(count));
        Check(LineFile_NumLinesRead(lines.Get()) == static_cast<int>(all.size()));
    }
}

// The report names each line once, in order, and takes exactly what the
// object holds.
void CheckReport(IniFile ini, const std::vector<Fate> &fates, std::size_t lineCount) {
    Check(fates.size() == lineCount);
    std::vector<int> headers, items;
    int runLine = 0;
    for (std::size_t i = 0; i < fates.size(); ++i) {
        const IniLineFate &fate = fates[i].fate;
        Check(fate.line == static_cast<int>(i) + 1);
        Check((fate.name != nullptr) == (fate.kind == IniLineKind_Header
                                             ? fate.outcome == IniLineOutcome_Taken
                                             : fate.kind >= IniLineKind_Item && fate.outcome <= IniLineOutcome_Joined));
        if (fate.outcome == IniLineOutcome_Taken && fate.kind == IniLineKind_Header)
            headers.push_back(fate.line);
        if (fate.outcome == IniLineOutcome_Taken && fate.kind >= IniLineKind_Item)
            items.push_back(fate.line);
        if (fate.outcome == IniLineOutcome_Taken && fate.pieceNumber == 1)
            runLine = fate.line;
        if (fate.outcome == IniLineOutcome_Joined)
            Check(fate.kind == IniLineKind_Piece && fate.runLine == runLine && fate.pieceNumber != 1);
        if (fate.kind == IniLineKind_Header && fate.outcome == IniLineOutcome_Taken)
            runLine = 0;
    }
    std::vector<int> sectionLines, itemLines;
    const char *name;
    int line, count;
    for (int s = 1; Ini_NthSection(ini, s, &name, &line, &count) == 1; ++s) {
        sectionLines.push_back(line);
        for (int i = 1; Ini_NthItem(ini, s, i, nullptr, nullptr, &line, nullptr) == 1; ++i)
            itemLines.push_back(line);
    }
    Check(headers == sectionLines);
    Check(items == itemLines);
}

// The tags of the items a text holds as the library reads it: a value too
// long for one line comes back whole under its tag, whatever pieces the
// writer split it into.
void AddTagsRead(const std::string &text, const Options &options, std::set<std::string, std::less<>> *tags) {
    IniPtr back = NewObject(options);
    TextLines lines(text);
    Check(Ini_ReadGeneric(back.get(), TextLines::ReadLine, lines.Get()) == 0);
    const char *name, *tag;
    int line, count;
    for (int s = 1; Ini_NthSection(back.get(), s, &name, &line, &count) == 1; ++s)
        for (int i = 1; Ini_NthItem(back.get(), s, i, &tag, nullptr, &line, nullptr) == 1; ++i)
            tags->insert(tag);
}

// The rewrite keeps every comment verbatim, every header, and an item of
// every tag taken.
void CheckRewrite(IniFile ini, const Options &options, const std::vector<Fate> &fates,
                  const std::vector<std::string> &lines) {
    std::string text = TextOf(ini);
    std::set<std::string, std::less<>> written;
    std::set<std::string, std::less<>> writtenTags;
    AddTagsRead(text, options, &writtenTags);
    for (std::size_t at = 0; at < text.size();) {
        std::size_t end = text.find("\r\n", at);
        std::string line = text.substr(at, end - at);
        // The tag before the padded separator, as the object stores it (a
        // joined value's tag may end in a blank: "P  Line0001" joins under
        // "P ").
        if (std::size_t separator = line.find(" = "); separator != std::string::npos)
            writtenTags.insert(line.substr(0, separator));
        written.insert(std::move(line));
        at = end + 2;
    }
    for (const Fate &each : fates) {
        const IniLineFate &fate = each.fate;
        Check(lines[static_cast<std::size_t>(fate.line) - 1].size() <= 1024); // a longer line is a loss
        if (fate.outcome == IniLineOutcome_Joined || fate.outcome == IniLineOutcome_Blank)
            continue;
        Check(fate.outcome == IniLineOutcome_Taken && !(fate.changes & IniLineChange_NameCut));
        if (fate.kind == IniLineKind_Comment)
            // Without the byte-order mark the reader skipped.
            Check(written.count(lines[static_cast<std::size_t>(fate.line) - 1].substr(
                      fate.changes & IniLineChange_ByteOrderMark ? 3 : 0)) == 1);
        else if (fate.kind == IniLineKind_Header)
            Check(written.count("[" + each.name + "]") == 1);
        else if (fate.pieceNumber == 1)
            Check(writtenTags.count(each.name.substr(0, static_cast<std::size_t>(fate.baseTagLength))) == 1);
        else
            Check(writtenTags.count(each.name) == 1);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    Options options;
    options.maxLine = 0; // one line per item, so that every tag shows whole
    Document document{{Place::kFile, "fuzz", 0, {}},
                      NewObject(options),
                      true,
                      std::string(reinterpret_cast<const char *>(data), size)};
    std::vector<Fate> fates;
    Ini_SetLineReport(document.ini.get(), Collect, &fates);
    {
        TextLines lines(document.bytes);
        Check(Ini_ReadGeneric(document.ini.get(), TextLines::ReadLine, lines.Get()) == 0);
    }
    std::vector<std::string> lines = LinesOf(document.bytes);
    CheckReport(document.ini.get(), fates, lines.size());
    if (FindProblems(document, options, true).empty())
        CheckRewrite(document.ini.get(), options, fates, lines);
    return 0;
}
