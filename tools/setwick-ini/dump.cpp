// dump: every item of a document, as INI text or in a form other programs
// read: greppable lines, shell assignments or JSON.
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "commands.h"
#include "document.h"
#include "failure.h"
#include "local_text.h"

namespace {

struct Item {
    const char *tag;
    const char *stored;
    int line;
    int quoted;
};

// The value as printed: decoded as the string getters decode it, or as
// stored with --raw.
std::string Printed(const char *stored, bool raw) {
    if (raw)
        return stored;
    char *decoded = nullptr;
    if (Ini_UnescapeStringCopy(stored, &decoded) < 0)
        throw std::bad_alloc();
    std::unique_ptr<char, decltype(&std::free)> owned(decoded, &std::free);
    return decoded;
}

// Walks the object in order: `section(name, line, numberOfItems)` for each
// section, then `visit(sectionName, item, position)` for each of its items.
template <typename SectionVisit, typename ItemVisit> void Walk(IniFile ini, SectionVisit section, ItemVisit visit) {
    const char *name;
    int line, count;
    for (int s = 1; Ini_NthSection(ini, s, &name, &line, &count) == 1; ++s) {
        section(name, line, count);
        Item item;
        for (int i = 1; Ini_NthItem(ini, s, i, &item.tag, &item.stored, &item.line, &item.quoted) == 1; ++i)
            visit(name, item, i);
    }
}

// Where the items of a dump came from: one document's items carry their own
// lines; the items of several documents layered into one are looked up by
// section and tag in a table of their origins.
class Origins {
  public:
    // The items of one document read from the place.
    explicit Origins(const Place &place)
        : place_(&place), table_(IniPtr::adopt(nullptr)), sectionLines_(IniPtr::adopt(nullptr)) {}
    // Items layered from several documents: Add each as it is taken.
    Origins() = default;

    void Add(const char *section, int sectionLine, const char *tag, const Place &place, int line) {
        std::string origin = std::to_string(line) + " " + OriginOf(place, line);
        const char *known;
        // A section is where it first appeared; the table's names compare
        // as section names do.
        if ((Ini_GetPointerToRawString(sectionLines_.get(), "sections", section, &known) != 1 &&
             Ini_PutRawString(sectionLines_.get(), "sections", section, std::to_string(sectionLine).c_str()) < 0) ||
            Ini_PutRawString(table_.get(), section, tag, origin.c_str()) < 0)
            throw std::bad_alloc();
    }
    // The section's line in the text it first came from.
    int SectionLineOf(const char *section, int line) const {
        const char *known = nullptr;
        if (place_ || Ini_GetPointerToRawString(sectionLines_.get(), "sections", section, &known) != 1)
            return line;
        return std::atoi(known);
    }
    // The item's line in the text it came from, and its origin as
    // --show-origin tells it.
    int LineOf(const char *section, const Item &item) const {
        return place_ ? item.line : std::atoi(Stored(section, item).c_str());
    }
    std::string Of(const char *section, const Item &item) const {
        if (place_)
            return OriginOf(*place_, item.line);
        std::string stored = Stored(section, item);
        return stored.substr(stored.find(' ') + 1);
    }

  private:
    std::string Stored(const char *section, const Item &item) const {
        const char *stored = nullptr;
        Ini_GetPointerToRawString(table_.get(), section, item.tag, &stored);
        return stored ? stored : "0 ";
    }

    const Place *place_ = nullptr;
    IniPtr table_;        // under each section and tag: "LINE ORIGIN"
    IniPtr sectionLines_; // the line of each section, by name, in one section
};

// The items of every document, each later one's overriding the item of that
// section and tag an earlier one holds, in the order they first appear; of
// a document's repeated tags, the item a get finds.
IniPtr Layered(const std::vector<Document> &documents, const Options &options, Origins &origins) {
    IniPtr layered = NewObject(options);
    Ini_SetDuplicateChecking(layered.get(), 1);
    for (const Document &document : documents) {
        IniFile ini = document.ini.get();
        int sectionLine = 0;
        Walk(
            ini, [&](const char *, int line, int) { sectionLine = line; },
            [&](const char *section, const Item &item, int) {
                const char *found = nullptr;
                if (Ini_GetPointerToRawString(ini, section, item.tag, &found) != 1 || found != item.stored)
                    return;
                Ini_SetAddQuotesToStrings(layered.get(), item.quoted);
                if (Ini_PutRawString(layered.get(), section, item.tag, item.stored) < 0)
                    throw std::bad_alloc();
                origins.Add(section, sectionLine, item.tag, document.place, item.line);
            });
    }
    if (options.sorted)
        Ini_Sort(layered.get());
    return layered;
}

void DumpLines(IniFile ini, bool raw, const Origins *shown) {
    Walk(
        ini, [](const char *, int, int) {},
        [raw, shown](const char *section, const Item &item, int) {
            WriteOut((shown ? shown->Of(section, item) + "\t" : std::string()) + "[" + section + "] " + item.tag +
                     " = " + Printed(item.stored, raw) + "\n");
        });
}

// A shell variable of the prefix's: every byte of the name outside
// [A-Za-z0-9_] becomes '_'.  The prefix, a lower-case word ending in '_',
// keeps every variable clear of those the shell and the loader act on, and
// of the read-only ones.
std::string ShellName(const std::string &prefix, const std::string &name) {
    std::string mapped = prefix;
    for (char c : name) {
        bool word = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
        mapped += word ? c : '_';
    }
    return mapped;
}

std::string ShellQuoted(const std::string &value) {
    std::string quoted = "'";
    for (char c : value)
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

// One assignment for each section and tag: the item a get finds, which is
// the one whose stored text a lookup hands out.
void DumpShell(IniFile ini, bool raw, const std::string &prefix) {
    Walk(
        ini, [](const char *, int, int) {},
        [ini, raw, &prefix](const char *section, const Item &item, int) {
            const char *found = nullptr;
            if (Ini_GetPointerToRawString(ini, section, item.tag, &found) != 1 || found != item.stored)
                return;
            WriteOut(ShellName(prefix, std::string(section) + "_" + item.tag) + "=" +
                     ShellQuoted(Printed(item.stored, raw)) + "\n");
        });
}

std::string JsonString(LocalText &local, const std::string &text) {
    std::string json = "\"";
    for (char c : local.ToUtf8(text)) {
        switch (c) {
        case '"': json += "\\\""; break;
        case '\\': json += "\\\\"; break;
        case '\n': json += "\\n"; break;
        case '\r': json += "\\r"; break;
        case '\t': json += "\\t"; break;
        default:
            if (static_cast<unsigned char>(c) < 0x20) {
                char escaped[8];
                std::snprintf(escaped, sizeof escaped, "\\u%04x", static_cast<unsigned char>(c));
                json += escaped;
            } else {
                json += c;
            }
        }
    }
    return json + "\"";
}

// One section a line, then its items one a line:
//   [
//     {"name": "A", "line": 1, "items": [
//       {"tag": "x", "value": "1", "line": 2, "quoted": false}
//     ]}
//   ]
void DumpJson(IniFile ini, bool raw, const Origins &origins, bool showOrigin) {
    LocalText local;
    std::string json = "[";
    int sections = 0;
    auto closeSection = [&] {
        if (sections > 0)
            json += json.back() == '[' ? "]}" : "\n  ]}";
    };
    Walk(
        ini,
        [&](const char *name, int line, int) {
            closeSection();
            json += std::string(sections++ > 0 ? "," : "") + "\n  {\"name\": " + JsonString(local, name) +
                    ", \"line\": " + std::to_string(origins.SectionLineOf(name, line)) + ", \"items\": [";
        },
        [&](const char *section, const Item &item, int position) {
            json += std::string(position > 1 ? "," : "") + "\n    {\"tag\": " + JsonString(local, item.tag) +
                    ", \"value\": " + JsonString(local, Printed(item.stored, raw)) +
                    ", \"line\": " + std::to_string(origins.LineOf(section, item)) +
                    ", \"quoted\": " + (item.quoted ? "true" : "false") +
                    (showOrigin ? ", \"origin\": " + JsonString(local, origins.Of(section, item)) : std::string()) +
                    "}";
        });
    closeSection();
    json += sections > 0 ? "\n]\n" : "]\n";
    WriteOut(json);
}

} // namespace

int Dump(const Options &options) {
    std::vector<Document> documents;
    for (const std::string &file : options.operands)
        documents.push_back(Load(PlaceOf(file, options.registry, false), options, IfMissing::kFail));
    bool layering = documents.size() > 1;
    Origins origins = layering ? Origins() : Origins(documents[0].place);
    IniPtr layered = layering ? Layered(documents, options, origins) : IniPtr::adopt(nullptr);
    IniFile ini = layering ? layered.get() : documents[0].ini.get();
    switch (options.format) {
    case DumpFormat::kIni: WriteOut(TextOf(ini, LineEndOf(documents[0].bytes))); break;
    case DumpFormat::kLines: DumpLines(ini, options.raw, options.showOrigin ? &origins : nullptr); break;
    case DumpFormat::kSh: DumpShell(ini, options.raw, options.shellPrefix.value_or("ini_")); break;
    case DumpFormat::kJson: DumpJson(ini, options.raw, origins, options.showOrigin); break;
    }
    return kExitDone;
}
