// Any bytes read as INI text, under options taken from the first byte, must
// leave an object whose lists, indexes and names keep their invariants, and
// which survives lookups, copying, sorting and removal.
#include <setwick/ini.h>

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "fuzz_input.h"
#include "model.h"
#include "platform/codepage.h"
#include "toolbox/ascii.h"
#include "toolbox/names.h"

namespace {

// Lines through a LineFile, numbered as the file reader numbers them.
int NextLine(void *lineFile, char *line, int maxChars, int *endOfFile, int *lineNumber) {
    int result =
        LineFile_Read(static_cast<LineFile>(lineFile), line, static_cast<unsigned>(maxChars), nullptr, endOfFile);
    *lineNumber = LineFile_NumLinesRead(static_cast<LineFile>(lineFile));
    return result;
}

int RejectX(IniFile, void *, const char *name) { return name[0] != 'x'; }

// No white space before or after the name; in multi-byte mode a lead byte
// and its trail byte are one character, never white space.  A tag joined
// from continuation pieces may end in the white space of its base tag.
void CheckName(const char *name, bool joined = false) {
    std::size_t length = std::strlen(name);
    Check(length > 0 && length <= 255);
    Check(!toolbox::IsSpace(static_cast<unsigned char>(name[0])));
    const char *last = name;
    for (const char *p = name; *p; p += platform::CharacterLength(p))
        last = p;
    Check(joined || platform::CharacterLength(last) == 2 || !toolbox::IsSpace(static_cast<unsigned char>(*last)));
}

template <typename Record> void CheckList(const NamedList<Record> &named) {
    for (int i = 2; named.Sorted() && i <= named.Count(); ++i)
        Check(toolbox::CompareNames(ini::RecordName(named.At(i - 1)), ini::RecordName(named.At(i))) <= 0);
    if (named.Index()) {
        Check(named.Index()->Count() == named.Count());
        for (int i = 1; i <= named.Count(); ++i)
            Check(named.Index()->PositionOf(named.At(i)) != 0);
    }
}

void CheckObject(IniFile ini) {
    CheckList(ini->sections);
    for (int s = 1; s <= ini->sections.Count(); ++s) {
        IniSection *section = ini->sections.At(s);
        CheckName(section->name);
        CheckList(section->items);
        Check(Ini_SectionExists(ini, section->name) == 1);
        for (int i = 1; i <= section->items.Count(); ++i) {
            IniItem *item = section->items.At(i);
            CheckName(item->tag, true);
            Check(item->Value()[0] != '\0' || item->quoted);
            Check(section->items.Lookup(item->tag) != nullptr);
        }
    }
}

int Read(IniFile ini, const std::uint8_t *data, std::size_t size) {
    ByteStream source{data, size, size};
    LineFile lineFile = LineFile_New(ByteStream::Deliver, &source);
    int result = Ini_ReadGeneric(ini, NextLine, lineFile);
    LineFile_Dispose(lineFile);
    return result;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    if (size < 1)
        return 0;
    const unsigned options = data[0];
    ++data;
    --size;
    IniFile ini = Ini_New(options & 1);
    if (options & 2)
        Ini_SortInternally(ini);
    if (options & 4)
        Ini_SetTokens(ini, '<', '>', ":=", "#");
    if (options & 8)
        Ini_SetSectionFilter(ini, RejectX, nullptr);
    if (options & 16) {
        // Two texts into one object.
        Check(Read(ini, data, size / 2) == 0);
        Check(Read(ini, data + size / 2, size - size / 2) == 0);
    } else {
        Check(Read(ini, data, size) == 0);
    }
    CheckObject(ini);

    IniFile copy = Ini_New(options & 32);
    if (options & 4)
        Ini_SetTokens(copy, '<', '>', ":=", "#");
    // A copy puts each name, also one its text would not give back under
    // the copy's tokens.
    Check(Ini_CopySection(ini, nullptr, copy, options & 64) == 0);
    CheckObject(copy);
    Ini_Sort(ini);
    Check(Ini_SortInternally(ini) == 0);
    CheckObject(ini);
    const char *name = nullptr;
    while (Ini_NthSectionName(copy, 1, &name) == 1)
        Check(Ini_RemoveSection(copy, name) == 1);
    Ini_Dispose(copy);
    Ini_Dispose(ini);
    return 0;
}
