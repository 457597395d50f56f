// The INI object: creation and disposal, the item put and item lookup that
// every value passes through, counting, enumeration and removal.
#include <cstring>
#include <new>

#include "layout.h"
#include "model.h"
#include "name_check.h"
#include "toolbox/memory.h"
#include "toolbox/names.h"

namespace setwick::detail::ini {

namespace {

// One block holds the record, the tag and the value.
IniItem *NewItem(toolbox::Arena &arena, toolbox::Span tag, const char *value, std::size_t valueLength, int quoted) {
    std::size_t size = sizeof(IniItem) + tag.length + 1 + valueLength + 1;
    auto item = static_cast<IniItem *>(arena.Allocate(size));
    if (!item)
        return nullptr;
    // Made whole at once: the fields that share a word are stored together.
    auto text = reinterpret_cast<char *>(item + 1);
    *item = IniItem{text, nullptr, 0, quoted != 0, toolbox::Arena::KeptSize(size), IniItem::ValueAt(tag.length)};
    std::memcpy(text, tag.begin, tag.length);
    text[tag.length] = '\0';
    char *stored = text + tag.length + 1;
    if (value)
        std::memcpy(stored, value, valueLength);
    stored[valueLength] = '\0';
    return item;
}

} // namespace

IniItem *MakeItem(toolbox::Arena &arena, const char *tag, std::size_t tagLength, const char *value,
                  std::size_t valueLength, bool stripQuotes) {
    // No code page has the double quote among its trail bytes, so the
    // closing quote is always a character of its own.
    int quoted = 0;
    if (stripQuotes && valueLength > 1 && value[0] == '"' && value[valueLength - 1] == '"') {
        ++value;
        valueLength -= 2;
        quoted = 1;
    }
    return NewItem(arena, toolbox::TrimSpace(tag, tagLength), value, valueLength, quoted);
}

IniItem *MakeItemUntrimmed(toolbox::Arena &arena, const char *tag, std::size_t tagLength, const char *value,
                           std::size_t valueLength) {
    return NewItem(arena, {tag, tagLength}, value, valueLength, 0);
}

// The block a put gave the item's tag and value, when one did; its size.
std::size_t RenewedTextSize(const IniItem *item) {
    if (item->tag == reinterpret_cast<const char *>(item + 1))
        return 0;
    return std::strlen(item->tag) + 1 + std::strlen(item->Value()) + 1;
}

void FreeComment(toolbox::Arena &arena, char *comment) {
    if (comment)
        arena.Free(comment, std::strlen(comment) + 1);
}

void DisposeItem(toolbox::Arena &arena, IniItem *item) {
    if (!item)
        return;
    FreeComment(arena, item->comment);
    if (std::size_t renewed = RenewedTextSize(item))
        arena.Free(item->tag, renewed);
    arena.Free(item, item->blockSize);
}

IniSection *MakeSection(toolbox::Arena &arena, const char *name, std::size_t nameLength, bool sorted) {
    toolbox::Span trimmed = toolbox::TrimSpace(name, nameLength);
    std::size_t size = sizeof(IniSection) + trimmed.length + 1;
    void *block = arena.Allocate(size);
    if (!block)
        return nullptr;
    auto section = new (block) IniSection{};
    section->name = reinterpret_cast<char *>(section + 1);
    std::memcpy(section->name, trimmed.begin, trimmed.length);
    section->name[trimmed.length] = '\0';
    if (sorted)
        section->items.Sort(); // empty: this only keeps it in order
    section->blockSize = toolbox::Arena::KeptSize(size);
    return section;
}

void DisposeSection(toolbox::Arena &arena, IniSection *section) {
    if (!section)
        return;
    for (IniItem *item : section->items)
        DisposeItem(arena, item);
    FreeComment(arena, section->comment);
    std::uint32_t blockSize = section->blockSize;
    section->~IniSection();
    arena.Free(section, blockSize);
}

bool AddSection(IniFile ini, IniSection *section) { return ini->sections.Insert(section); }

IniSection *LookupSection(IniFile ini, const char *name) {
    if (!ini || !name)
        return nullptr;
    // Where there are enough sections for a hash table, the name is hashed
    // once, and a differing hash rules the last section out without a
    // comparison of the names.
    std::uint64_t hash = ini->sections.Hashed() ? toolbox::HashName(name) : 0;
    if (ini->lastSection && (!hash || !ini->lastSectionHash || hash == ini->lastSectionHash) &&
        toolbox::NamesEqual(name, ini->lastSection->name))
        return ini->lastSection;
    IniSection *section = hash ? ini->sections.Lookup(name, hash) : ini->sections.Lookup(name);
    if (section) {
        ini->lastSection = section;
        ini->lastSectionHash = hash;
    }
    return section;
}

int LookupItem(IniFile ini, const char *section, const char *tag, const char **value) {
    if (!ini)
        return IniError_NullArgument;
    if (value)
        *value = nullptr;
    IniSection *found = LookupSection(ini, section);
    IniItem *item = found ? found->items.Lookup(tag) : nullptr;
    if (!item)
        return 0;
    if (value)
        *value = item->Value();
    ini->lastAccessLine = item->line;
    return 1;
}

namespace {

// A kept layout follows the records it holds lines of.
void NoteItemRemoved(const IniFileRecord &ini, const IniItem *item) {
    if (Layout *layout = KeptLayout(ini))
        layout->ItemRemoved(item);
}
void NoteItemChanged(const IniFileRecord &ini, const IniItem *item) {
    if (Layout *layout = KeptLayout(ini))
        layout->ItemChanged(item);
}

// Removes every item of the tag from the section; false when there was none.
// The tag may be the text of any of the items removed: the first one found
// is taken out of the list but released last, and the search for the others
// goes on with its own tag, a name equal to the one asked for.  So no copy
// of the tag is made, and the removal needs no memory.
bool RemoveItemsOfTag(IniFile ini, IniSection *section, const char *tag) {
    NamedList<IniItem> &items = section->items;
    auto first = items.FirstInList(tag);
    if (!first.record)
        return false;
    items.Remove(first.record);
    NoteItemRemoved(*ini, first.record);
    if (!first.unique)
        while (IniItem *other = items.FirstInList(first.record->tag).record) {
            items.Remove(other);
            NoteItemRemoved(*ini, other);
            DisposeItem(ini->arena, other);
        }
    DisposeItem(ini->arena, first.record);
    return true;
}

// Makes the item what a put of this tag and value makes: new texts, line 0.
// The comment stays: in a hand-written file it describes the setting, and a
// program that changes the value must not lose it.  The record keeps its
// place in the lists, index and hash table, which its name, equal to the old
// one, keeps valid.  False, with the item unchanged, when memory is short.
bool RenewItem(toolbox::Arena &arena, IniItem *item, toolbox::Span trimmed, const char *value, std::size_t valueLength,
               int quoted) {
    std::size_t size = trimmed.length + 1 + valueLength + 1;
    auto text = static_cast<char *>(arena.Allocate(size));
    if (!text)
        return false;
    std::memcpy(text, trimmed.begin, trimmed.length);
    text[trimmed.length] = '\0';
    std::memcpy(text + trimmed.length + 1, value, valueLength);
    text[size - 1] = '\0';
    // Only now: the tag and the value given may be the old text itself.
    if (std::size_t renewed = RenewedTextSize(item))
        arena.Free(item->tag, renewed);
    item->SetTexts(text, trimmed.length);
    item->line = 0;
    item->quoted = quoted != 0;
    return true;
}

// A put onto a tag the section holds: the first item of the tag takes the
// new text and every other item of the tag goes.  Renewing in place leaves
// the old value whole when memory is short.  1 when replaced, 0 when the
// section holds no item of the tag, -12.
int ReplaceItemsOfTag(IniFile ini, IniSection *section, const char *tag, toolbox::Span trimmed, const char *value,
                      std::size_t valueLength, int quoted) {
    NamedList<IniItem> &items = section->items;
    auto first = items.FirstInList(tag);
    if (!first.record)
        return 0;
    if (!RenewItem(ini->arena, first.record, trimmed, value, valueLength, quoted))
        return IniError_OutOfMemory;
    NoteItemChanged(*ini, first.record);
    if (first.unique)
        return 1;
    // The caller's tag may be the text of a record freed from here on (the
    // old text of the renewed item, or another item of the tag): the search
    // goes on with the renewed item's own copy, a name equal to it.
    const char *name = first.record->tag;
    for (int position = items.Count(); position >= 1; --position)
        if (items.At(position) != first.record && toolbox::NamesEqual(items.At(position)->tag, name)) {
            NoteItemRemoved(*ini, items.At(position));
            DisposeItem(ini->arena, items.RemoveAt(position));
        }
    return 1;
}

// Whether a write takes what a put stores: the tag, the section name unless
// null (the section exists), and a value of that length, which the writer
// may split.  An empty tag and a split value are left for the write to
// judge.
bool NamesComeBack(const IniFileRecord &ini, const char *section, toolbox::Span tag, std::size_t valueLength,
                   int quoted) {
    NameCheck check(ini);
    if (tag.length == 0 || !check.TagComesBack(tag.begin, tag.length))
        return false;
    if (section) {
        toolbox::Span name = toolbox::TrimSpace(section);
        if (!check.SectionNameComesBack(name.begin, name.length))
            return false;
    }
    return !WritesInPieces(ini, toolbox::WholeCharacters(tag.begin, tag.length, kMaxNameLength), valueLength, quoted);
}

} // namespace

int PutItem(IniFile ini, const char *section, const char *tag, const char *value, int quoted) {
    return PutItem(ini, section, tag, value ? value : "", value ? std::strlen(value) : 0, quoted);
}

int PutItem(IniFile ini, const char *section, const char *tag, const char *value, std::size_t valueLength, int quoted) {
    if (!ini || !section || !tag)
        return IniError_NullArgument;
    // Every name is stored; a write refuses those the text would not give
    // back.  A write need not judge the object again as long as the puts
    // stored only names that come back: the tag, the section name when the
    // put makes the section, and the pieces of a value the writer splits.
    toolbox::Span trimmed = toolbox::TrimSpace(tag);
    IniSection *existing = LookupSection(ini, section);
    if (ini->namesChecked && !NamesComeBack(*ini, existing ? nullptr : section, trimmed, valueLength, quoted))
        ini->namesChecked = false;
    if (existing && ini->checkDuplicates) {
        int replaced = ReplaceItemsOfTag(ini, existing, tag, trimmed, value, valueLength, quoted);
        if (replaced != 0)
            return replaced < 0 ? replaced : 0;
    }
    toolbox::Arena &arena = ini->arena;
    IniItem *item = MakeItemUntrimmed(arena, trimmed.begin, trimmed.length, value, valueLength);
    if (!item)
        return IniError_OutOfMemory;
    item->quoted = quoted != 0;

    if (existing) {
        if (!existing->items.Insert(item)) {
            DisposeItem(arena, item);
            return IniError_OutOfMemory;
        }
        return 0;
    }

    IniSection *made = MakeSection(arena, section, std::strlen(section), ini->sections.Sorted());
    if (!made || !made->items.Insert(item)) {
        DisposeSection(arena, made);
        DisposeItem(arena, item);
        return IniError_OutOfMemory;
    }
    if (!AddSection(ini, made)) {
        DisposeSection(arena, made); // frees the item with it
        return IniError_OutOfMemory;
    }
    return 0;
}

} // namespace setwick::detail::ini

using namespace ini;

IniFile Ini_New(int automaticSorting) {
    // The braces zero every field; the block need not come zeroed too.
    void *block = toolbox::Allocate(sizeof(IniFileRecord));
    if (!block)
        return nullptr;
    auto ini = new (block) IniFileRecord{};
    // Only the low 8 bits of the argument count.
    if (automaticSorting & 0xFF)
        ini->sections.Sort();
    ini->lastAccessLine = -1;
    ini->addQuotes = 1;
    ini->maxValueLineLength = 80;
    ini->checkDuplicates = 1;
    Ini_SetTokens(ini, '[', ']', "=", ";");
    ini->namesChecked = true;
    return ini;
}

void Ini_Dispose(IniFile ini) {
    if (!ini)
        return;
    // The arena goes whole with the object: only the lists' own blocks are
    // freed one by one.
    for (IniSection *section : ini->sections)
        section->~IniSection();
    if (ini->layout)
        DisposeLayout(ini->layout);
    ini->~IniFileRecord();
    toolbox::Release(ini);
}

int Ini_SectionExists(IniFile ini, const char *section) { return LookupSection(ini, section) ? 1 : 0; }

int Ini_NumberOfSections(IniFile ini) { return ini ? ini->sections.Count() : IniError_NullArgument; }

int Ini_NthSectionName(IniFile ini, int position, const char **sectionName) {
    if (!ini || !sectionName)
        return IniError_NullArgument;
    if (position < 1 || position > ini->sections.Count())
        return 0;
    *sectionName = ini->sections.At(position)->name;
    return 1;
}

int Ini_NumberOfItems(IniFile ini, const char *section) {
    IniSection *found = LookupSection(ini, section);
    return found ? found->items.Count() : 0;
}

int Ini_NthItemName(IniFile ini, const char *section, int position, const char **tag) {
    if (!tag)
        return IniError_NullArgument;
    IniSection *found = LookupSection(ini, section);
    if (!found || position < 1 || position > found->items.Count())
        return 0;
    *tag = found->items.At(position)->tag;
    return 1;
}

int Ini_NthSection(IniFile ini, int position, const char **name, int *line, int *numberOfItems) {
    if (!ini)
        return IniError_NullArgument;
    if (position < 1 || position > ini->sections.Count())
        return 0;
    const IniSection *section = ini->sections.At(position);
    if (name)
        *name = section->name;
    if (line)
        *line = section->line;
    if (numberOfItems)
        *numberOfItems = section->items.Count();
    return 1;
}

int Ini_NthItem(IniFile ini, int sectionPosition, int itemPosition, const char **tag, const char **value, int *line,
                int *quoted) {
    if (!ini)
        return IniError_NullArgument;
    if (sectionPosition < 1 || sectionPosition > ini->sections.Count())
        return 0;
    const NamedList<IniItem> &items = ini->sections.At(sectionPosition)->items;
    if (itemPosition < 1 || itemPosition > items.Count())
        return 0;
    const IniItem *item = items.At(itemPosition);
    if (tag)
        *tag = item->tag;
    if (value)
        *value = item->Value();
    if (line)
        *line = item->line;
    if (quoted)
        *quoted = item->quoted;
    return 1;
}

int Ini_ItemExists(IniFile ini, const char *section, const char *tag) { return LookupItem(ini, section, tag, nullptr); }

int Ini_ItemOrMultiLineItemExists(IniFile ini, const char *section, const char *tag) {
    // A value read over several lines is held as one item under its plain tag.
    return Ini_ItemExists(ini, section, tag);
}

int Ini_LineOfLastAccess(IniFile ini) { return ini ? ini->lastAccessLine : IniError_NullArgument; }

int Ini_RemoveSection(IniFile ini, const char *section) {
    if (!ini)
        return 0;
    // One section, also where several share the name.
    IniSection *removed = ini->sections.FirstInList(section).record;
    if (!removed)
        return 0;
    ini->sections.Remove(removed);
    if (ini->lastSection == removed)
        ini->lastSection = nullptr;
    if (Layout *layout = KeptLayout(*ini))
        layout->SectionRemoved(removed);
    DisposeSection(ini->arena, removed);
    return 1;
}

int Ini_RemoveItem(IniFile ini, const char *section, const char *tag) {
    IniSection *found = LookupSection(ini, section);
    if (!found)
        return 0;
    return RemoveItemsOfTag(ini, found, tag) ? 1 : 0;
}
