// dump: every item of a document, as INI text or in a form other programs
// read: greppable lines, shell assignments or JSON.
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <new>
#include <string>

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

void DumpLines(IniFile ini, bool raw) {
    Walk(
        ini, [](const char *, int, int) {},
        [raw](const char *section, const Item &item, int) {
            WriteOut(std::string("[") + section + "] " + item.tag + " = " + Printed(item.stored, raw) + "\n");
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
void DumpJson(IniFile ini, bool raw) {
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
                    ", \"line\": " + std::to_string(line) + ", \"items\": [";
        },
        [&](const char *, const Item &item, int position) {
            json += std::string(position > 1 ? "," : "") + "\n    {\"tag\": " + JsonString(local, item.tag) +
                    ", \"value\": " + JsonString(local, Printed(item.stored, raw)) +
                    ", \"line\": " + std::to_string(item.line) + ", \"quoted\": " + (item.quoted ? "true" : "false") +
                    "}";
        });
    closeSection();
    json += sections > 0 ? "\n]\n" : "]\n";
    WriteOut(json);
}

} // namespace

int Dump(const Options &options) {
    Document document = Load(PlaceOf(options.operands[0], options.registry, false), options, IfMissing::kFail);
    IniFile ini = document.ini.get();
    switch (options.format) {
    case DumpFormat::kIni: WriteOut(TextOf(ini)); break;
    case DumpFormat::kLines: DumpLines(ini, options.raw); break;
    case DumpFormat::kSh: DumpShell(ini, options.raw, options.shellPrefix.value_or("ini_")); break;
    case DumpFormat::kJson: DumpJson(ini, options.raw); break;
    }
    return kExitDone;
}
