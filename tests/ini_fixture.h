// Helpers shared by the tests of the INI object.
#pragma once

#include <setwick/ini.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "model.h"
#include "toolbox/names.h"

// Builds INI objects for tests, feeds them text and reduces their state to plain strings and
// vectors that a test can compare. Text goes in through ReadLines and comes out through
// WrittenLines, both by callbacks on in-memory lines, so neither opens a file itself. The other
// helpers look straight into the section and item lists, whose positions count from 1. An IniPtr
// owns its object and disposes of it, while the helpers borrow the raw handle.
struct IniDeleter {
    void operator()(IniFileRecord *ini) const { Ini_Dispose(ini); }
};
using IniPtr = std::unique_ptr<IniFileRecord, IniDeleter>;

inline IniPtr NewIni(int sorting = 0) { return IniPtr(Ini_New(sorting)); }

inline std::vector<std::string> SectionNames(IniFile ini) {
    std::vector<std::string> names;
    const char *name;
    // The first position that does not return 1 ends the walk, so an object without sections gives
    // an empty vector.
    for (int i = 1; Ini_NthSectionName(ini, i, &name) == 1; ++i)
        names.emplace_back(name);
    return names;
}

// Tags with their stored values, in list order: "tag=value".
inline std::vector<std::string> Items(IniFile ini, const char *section) {
    std::vector<std::string> items;
    // A missing section gives an empty vector, just as a section without items does.
    IniSection *found = ini::LookupSection(ini, section);
    for (int i = 1; found && i <= found->items.Count(); ++i)
        items.push_back(std::string(found->items.At(i)->tag) + "=" + found->items.At(i)->Value());
    return items;
}

inline IniItem *FindItem(IniFile ini, const char *section, const char *tag) {
    IniSection *found = ini::LookupSection(ini, section);
    return found ? found->items.Lookup(tag) : nullptr;
}

// Checks the invariants that tie the lists, their indexes and the name order.
template <typename Record> void ExpectConsistent(const NamedList<Record> &named) {
    auto ordered = [](const toolbox::PointerList &list) {
        // Starts at 2 because each record is compared with the one before it; lists of none or one
        // pass, and so do neighbours that compare equal.
        for (int i = 2; i <= list.Count(); ++i)
            if (toolbox::CompareNames(ini::RecordName(static_cast<Record *>(list.At(i - 1))),
                                      ini::RecordName(static_cast<Record *>(list.At(i)))) > 0)
                return false;
        return true;
    };
    if (named.Sorted()) {
        EXPECT_TRUE(ordered(named.List()));
    }
    if (named.Index()) {
        EXPECT_TRUE(ordered(*named.Index()));
        // ASSERT_EQ leaves this function on a mismatch, so the membership loop runs only when the
        // counts agree. Position 0 means the index lacks the record.
        ASSERT_EQ(named.Index()->Count(), named.List().Count());
        for (void *record : named.List()) {
            EXPECT_NE(named.Index()->PositionOf(record), 0);
        }
    }
}

inline void ExpectConsistent(IniFile ini) {
    ExpectConsistent(ini->sections);
    for (void *section : ini->sections.List())
        ExpectConsistent(static_cast<IniSection *>(section)->items);
}

// Everything an object holds, as text: a snapshot to compare two objects.
inline std::string Dump(IniFile ini) {
    std::ostringstream out;
    // A null string prints as a bare dash and an empty one as a pair of quotes, so the snapshot
    // tells them apart. PrintToString also escapes line breaks, which keeps a comment on one line.
    auto text = [](const char *s) { return s ? testing::PrintToString(std::string(s)) : std::string("-"); };
    out << "head " << text(ini->headComment) << " tail " << text(ini->tailComment) << "\n";
    for (void *s : ini->sections.List()) {
        auto section = static_cast<IniSection *>(s);
        out << "[" << section->name << "] line " << section->line << " " << text(section->comment) << "\n";
        for (void *i : section->items.List()) {
            auto item = static_cast<IniItem *>(i);
            out << "  " << item->tag << "=" << item->Value() << " q" << item->quoted << " line " << item->line << " "
                << text(item->comment) << "\n";
        }
    }
    return out.str();
}

// The lines a write hands to its line function; the write's result through
// `result`.
inline std::vector<std::string> WrittenLines(IniFile ini, int *result) {
    std::vector<std::string> lines;
    *result = Ini_WriteGeneric(
        ini,
        [](void *out, const char *line) { return static_cast<std::vector<std::string> *>(out)->push_back(line), 0; },
        &lines);
    return lines;
}

// Reads the lines into the object as a line function delivers them,
// numbered from 1.
inline int ReadLines(IniFile ini, const std::vector<std::string> &lines) {
    struct Source {
        const std::vector<std::string> &lines;
        std::size_t next;
    } source{lines, 0};
    return Ini_ReadGeneric(
        ini,
        [](void *self, char *line, int maxChars, int *endOfFile, int *lineNumber) {
            auto source = static_cast<Source *>(self);
            // The end is signalled through the flag while the return value stays 0, as for a
            // delivered line.
            if (source->next == source->lines.size()) {
                *endOfFile = 1;
                return 0;
            }
            // The size given to snprintf includes the terminator: with maxChars 80 it is 81, so up
            // to 80 characters are kept and the rest is cut.
            std::snprintf(line, static_cast<std::size_t>(maxChars) + 1, "%s", source->lines[source->next].c_str());
            *lineNumber = static_cast<int>(++source->next);
            return 0;
        },
        &source);
}
