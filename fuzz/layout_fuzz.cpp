// An object that keeps its layout: any text read as a file and written
// unchanged comes back byte for byte; after a random sequence of puts,
// removals and new sections, every line whose record was not touched is
// written as it stood and in its order, and the written text reads back, in
// an ordinary object, to the same sections, items and values.
#include <setwick/ini.h>

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "fuzz_input.h"
#include "layout.h"
#include "model.h"
#include "name_check.h"

namespace {

// The file the text is read from, one per fuzzing process.
const std::string &TextPath() {
    static const std::string path = [] {
        const char *folder = std::getenv("TMPDIR");
        return std::string(folder ? folder : "/tmp") + "/setwick_layout_fuzz." + std::to_string(getpid());
    }();
    return path;
}

void WriteText(const std::string &text) {
    std::FILE *file = std::fopen(TextPath().c_str(), "wb");
    Check(file != nullptr);
    Check(std::fwrite(text.data(), 1, text.size(), file) == text.size());
    Check(std::fclose(file) == 0);
}

// The bytes a file write would hold: the same layout writer, into memory.
int PutBytes(void *out, const char *text, std::size_t length, const char *end, std::size_t endLength) {
    auto bytes = static_cast<std::string *>(out);
    bytes->append(text, length);
    bytes->append(end, endLength);
    return 0;
}

// The text the object writes; false when the write refuses it.
bool Written(IniFile ini, std::string *text) {
    text->clear();
    if (ini::CheckBeforeWriting(ini) != 0)
        return false;
    Check(ini::WriteKeptLayout(*ini, {PutBytes, text, true}) == 0);
    return true;
}

int RejectX(IniFile, void *, const char *name) { return name[0] != 'x'; }

// The tokens, and whether a value's trailing remark is part of it.
void SetTokens(IniFile ini, std::uint8_t choice) {
    static const char *const kSeparators[] = {"=", ":", "==", " "};
    static const char *const kMarkers[] = {";", "#", "//", "["};
    Ini_SetTokens(ini, (choice & 16) ? '<' : '[', (choice & 16) ? '>' : ']', kSeparators[choice & 3],
                  kMarkers[(choice >> 2) & 3]);
    Ini_SetTrailingRemarks(ini, choice & 128);
}

IniFile ReadKeepingLayout(const std::string &text, std::uint8_t options, bool changing) {
    IniFile ini = Ini_New(!changing && (options & 32) ? 1 : 0);
    Check(ini != nullptr);
    SetTokens(ini, options);
    if (!changing && (options & 64))
        Ini_SetSectionFilter(ini, RejectX, nullptr);
    Check(Ini_SetKeepLayout(ini, 1) == 0);
    WriteText(text);
    Check(Ini_ReadFromFile(ini, TextPath().c_str()) == 0);
    return ini;
}

const char *Pick(FuzzInput &input, const char *const *names, std::size_t count) { return names[input.Below(count)]; }

// A few names, so that changes meet the records read; values with no blank
// or quote at their ends, so that every value written reads back.
const char *const kSections[] = {"a", "b", "A", "server", "new"};
const char *const kTags[] = {"x", "y", "X", "port", "host", "k"};
const char *const kValues[] = {"1", "9090", "v w", "a\\b", "long"};

void Change(IniFile ini, FuzzInput &input) {
    const char *section = Pick(input, kSections, std::size(kSections));
    const char *tag = Pick(input, kTags, std::size(kTags));
    switch (input.Below(8)) {
    case 0: Ini_PutInt(ini, section, tag, static_cast<int>(input.Byte()) - 100); break;
    case 1: Ini_PutString(ini, section, tag, Pick(input, kValues, std::size(kValues))); break;
    case 2: Ini_SetAddQuotesToStrings(ini, input.Flag()); break;
    case 3: Ini_RemoveItem(ini, section, tag); break;
    case 4: Ini_RemoveSection(ini, section); break;
    case 5: Ini_SetDuplicateChecking(ini, input.Flag()); break;
    case 6: Ini_SetMaxValueLineLength(ini, static_cast<int>(input.Below(8)) * 3); break;
    case 7: Ini_PutString(ini, section, tag, std::string(input.Below(200) + 1, 'z').c_str()); break;
    }
}

// The lines the layout writes as they stood, in order, with their line
// ends (the last may have gained one).
std::vector<std::string> KeptLines(const ini::Layout &layout) {
    std::vector<std::string> lines;
    char scratch[ini::Layout::kMaxCarvedLine];
    for (std::size_t i = 0; i < layout.LineCount(); ++i) {
        const ini::Layout::Line &line = layout.LineAt(i);
        if (!line.removed && !line.edited) {
            ini::Layout::Bytes bytes = layout.LineBytes(i, scratch);
            lines.emplace_back(std::string(bytes.text.begin, bytes.text.length) +
                               std::string(bytes.end.begin, bytes.end.length));
        }
    }
    return lines;
}

// The lines the line reader cuts the text into, whole, without line ends.
std::vector<std::string> LinesOf(const std::string &text) {
    ByteStream stream{reinterpret_cast<const std::uint8_t *>(text.data()), text.size(), 2048};
    LineFile lineFile = LineFile_New(ByteStream::Deliver, &stream);
    Check(lineFile != nullptr);
    std::vector<std::string> lines;
    std::string line(text.size() + 1, '\0');
    for (;;) {
        int stored = 0, endOfFile = 0;
        Check(LineFile_Read(lineFile, line.data(), static_cast<unsigned>(text.size()), &stored, &endOfFile) == 0);
        if (endOfFile)
            break;
        lines.emplace_back(line.data(), static_cast<std::size_t>(stored));
    }
    LineFile_Dispose(lineFile);
    return lines;
}

int CollectLine(void *lines, const char *line) {
    static_cast<std::vector<std::string> *>(lines)->push_back(line);
    return 0;
}

// Sections and items, in order, with values and quoting.
std::string Content(IniFile ini) {
    std::string content;
    for (IniSection *section : ini->sections) {
        content += "[" + std::string(section->name) + "]\n";
        for (IniItem *item : section->items)
            content += std::string(item->tag) + "=" + item->Value() + (item->quoted ? " q\n" : "\n");
    }
    return content;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    FuzzInput input(data, size);
    std::uint8_t options = input.Byte();
    std::size_t changes = input.Below(16);
    std::string script(input.Below(64), '\0');
    for (char &c : script)
        c = static_cast<char>(input.Byte());
    std::string text = input.Rest();

    // Unchanged: the same bytes.
    IniFile ini = ReadKeepingLayout(text, options, false);
    std::string written;
    Check(Written(ini, &written));
    Check(written == text);
    // A line function gets the same lines without their line ends.
    std::vector<std::string> lines;
    Check(Ini_WriteGeneric(ini, CollectLine, &lines) == 0);
    Check(lines == LinesOf(text));
    Ini_Dispose(ini);

    // Changed: untouched lines in place, and the text reads back.
    ini = ReadKeepingLayout(text, options, true);
    FuzzInput steps(reinterpret_cast<const std::uint8_t *>(script.data()), script.size());
    for (std::size_t i = 0; i < changes; ++i)
        Change(ini, steps);
    if (Written(ini, &written)) {
        std::size_t at = 0;
        std::vector<std::string> kept = KeptLines(*ini->layout);
        for (std::size_t i = 0; i < kept.size(); ++i) {
            std::size_t found = written.find(kept[i], at);
            Check(found != std::string::npos);
            at = found + kept[i].size();
        }
        // Pieces of long values joined across lines that a removal brought
        // together read back joined, as they would from any writer.
        if (text.find(" Line") == std::string::npos) {
            IniFile back = Ini_New(0);
            SetTokens(back, options);
            WriteText(written);
            Check(Ini_ReadFromFile(back, TextPath().c_str()) == 0);
            Check(Content(back) == Content(ini));
            Ini_Dispose(back);
        }
    }
    Ini_Dispose(ini);
    return 0;
}
