// The records of an INI object and the internal routines through which every
// value of the library is stored and found.
#pragma once

#include <setwick/ini.h>

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "toolbox/arena.h"
#include "toolbox/growable_block.h"
#include "toolbox/name_table.h"
#include "toolbox/names.h"
#include "toolbox/pointer_list.h"

namespace setwick::detail::ini {

class Layout;

struct IniItem {
    // Without surrounding white space, except that a tag joined from
    // continuation pieces ("P  Line0001") keeps what its base tag ends in.
    // Its terminator is followed by the value: exactly as put, or as read
    // without its double quotes.
    char *tag;
    char *comment;       // in the object's arena, as every text of the object
    int line;            // line it was read from (first of several); 0 when put
    unsigned quoted : 1; // the writer puts the value between double quotes
    // The record's block in the object's arena, as Arena::KeptSize gives
    // it.
    unsigned blockSize : 11;
    // Where the value starts, counted from the tag: kFarValue for a tag too
    // long to say, whose value is found past its terminator.  The three
    // fields share a word, so that a record takes 24 bytes: a large file
    // holds one per line.
    unsigned valueAt : 20;
    static constexpr unsigned kFarValue = (1u << 20) - 1;

    char *Value() const { return tag + (valueAt != kFarValue ? valueAt : std::strlen(tag) + 1); }
    std::size_t TagLength() const { return valueAt != kFarValue ? valueAt - 1 : std::strlen(tag); }
    // The value's start after a tag of that length.
    static constexpr unsigned ValueAt(std::size_t tagLength) {
        return tagLength + 1 < kFarValue ? static_cast<unsigned>(tagLength + 1) : kFarValue;
    }
    // The tag and value are `text`: the tag, of `tagLength` bytes, its
    // terminator, then the value and its terminator.
    void SetTexts(char *text, std::size_t tagLength) {
        tag = text;
        valueAt = ValueAt(tagLength);
    }
    // Tag and value live in the record's own block, right after it, or,
    // once a put has replaced them, in a block of the object's arena that
    // starts at `tag` and holds just the two texts.
};
static_assert(toolbox::Arena::KeptSize(SIZE_MAX) < (1u << 11), "a block's kept size fits its field");

// Sections in an object and items in a section are both held this way: the
// list in output order, an optional name-ordered index for lookups, and a
// hash table that makes lookups cheap however large the list grows, and
// whatever its names.  Every lookup returns exactly the record that the list
// search described by the index and the sorted flag would return; the table
// only makes it cheaper.  An unsorted list keeps the order records come in
// (records are only appended, or renewed in place), which the table knows.
// The list, index and table change only through the operations below, which
// keep the three in step.

template <typename Record> class NamedList {
  public:
    NamedList() = default;
    NamedList(const NamedList &) = delete;
    NamedList &operator=(const NamedList &) = delete;
    ~NamedList();

    int Count() const { return list_.Count(); }
    Record *At(int position) const {
        MergeTail();
        return static_cast<Record *>(list_.At(position));
    }

    // The records in list order.
    class Iterator {
      public:
        explicit Iterator(void *const *entry) : entry_(entry) {}
        Record *operator*() const { return static_cast<Record *>(*entry_); }
        Iterator &operator++() {
            ++entry_;
            return *this;
        }
        bool operator!=(const Iterator &other) const { return entry_ != other.entry_; }

      private:
        void *const *entry_;
    };
    Iterator begin() const {
        MergeTail();
        return Iterator(list_.begin());
    }
    Iterator end() const { return Iterator(list_.end()); }

    // Read-only views of the state, for checks of the invariants.
    const toolbox::PointerList &List() const {
        MergeTail();
        return list_;
    }
    const toolbox::PointerList *Index() const { return index_; }
    bool Sorted() const { return sorted_; }

    // The record a lookup of `name` finds: the only one of its name, or the
    // first in list order (linear search), or one of them (binary search
    // of the index, or of the list while sorted).  Null when none.
    Record *Lookup(const char *name) { return name && Table() ? Lookup(name, toolbox::HashName(name)) : Search(name); }
    // The same, for a caller that holds the name's HashName; only lists
    // that are Hashed() use it.
    Record *Lookup(const char *name, std::uint64_t hash) {
        if (name && Table()) {
            auto match = table_->Find(name, hash);
            // Several records share the name: a list kept in the order
            // records came takes the first of them, which the table knows;
            // a search in name order decides for itself.
            if (match.count < 2 || (!sorted_ && !index_))
                return static_cast<Record *>(match.record);
        }
        return Search(name);
    }
    // Lookups go through the hash table (built here if the list is long).
    bool Hashed() { return Table() != nullptr; }

    // The record a search of the list itself finds, whatever the index: the
    // first of the name in list order, or, while sorted, the one a binary
    // search lands on.
    struct FirstMatch {
        Record *record; // null when the list holds no record of the name
        bool unique;    // no other record of the list carries the name
    };
    FirstMatch FirstInList(const char *name);

    // Appends, or inserts in order while sorted.  False when memory is
    // short; the record is then in none of the lists.
    bool Insert(Record *record);
    // Appends whatever the sorted flag says: a reader appends in text order
    // and sorts once at the end.  False when memory is short.
    bool Append(Record *record) {
        // A read appends every record it makes, to lists that have neither
        // index, table nor unmerged tail to keep in step.
        if (!index_ && !table_ && unmerged_ == 0)
            return list_.Append(record);
        return Place(record, false);
    }
    // Takes the record out of the list, the index and the table; the caller
    // owns it from then on.
    Record *RemoveAt(int position);
    void Remove(const Record *record);

    // Puts one record in place of each run of neighbouring records, in one
    // pass over the list.  runEnd(position) gives the last position of a run
    // that begins there, or 0 where none does.  join(first, last) gives the
    // record that takes the run's place, having released the records of the
    // run, or null, with them untouched, when memory is short: the run and
    // every record after it then stay as they are, and the result is false.
    template <typename RunEnd, typename Join> bool ReplaceRuns(RunEnd runEnd, Join join);

    // Room for `count` records, taken at once by a caller that expects
    // them; false when memory is short (the list is as it was).
    bool Reserve(int count) { return list_.Reserve(count); }
    // Gives back the room beyond the records, once the list is done growing.
    void ReleaseRoom() { list_.ReleaseRoom(); }

    // Puts the list in name order and keeps it so from now on.
    void Sort();
    // From now on the list keeps the order records come in.
    void StopSorting();
    bool BuildIndex();
    void DropIndex();

  private:
    toolbox::NameTable *Table() { return table_ ? table_ : MakeTable(); }
    // Builds the table if the list is long enough for one; null otherwise,
    // or when memory is short.
    toolbox::NameTable *MakeTable();
    // The record a lookup finds without the table: by a binary search of
    // the index, or a search of the list.
    Record *Search(const char *name);
    bool Place(Record *record, bool inOrder);
    // Position of the record a search of the list finds, without the table;
    // 0 when none.
    int SearchList(const char *name) const;
    // Drops the index and the hash table after the list was rewritten.
    void ListRewritten();
    // Puts the unmerged tail in place (see unmerged_).
    void MergeTail() const {
        if (unmerged_ > 0)
            MergeTailNow();
    }
    void MergeTailNow() const;

    // A sorted list takes a record out of order at its end when no record
    // of the list carries its name, and counts it in unmerged_; the unmerged tail is
    // merged into place before anything looks at the order or at positions.
    // The list then reads as if each had been inserted in order (names that
    // occur once have but one place), while puts in any order cost n log n
    // in total instead of moving half the list each.  Merging changes no
    // record, so the order seen is the same whether it happened or not:
    // hence the list is mutable for the const readers that merge.
    //
    // The small members come last, after the pointers, where they share one
    // word: a section's record is 8 bytes smaller than with each padded.
    mutable toolbox::PointerList list_;
    toolbox::PointerList *index_ = nullptr; // exists after Ini_SortInternally
    toolbox::NameTable *table_ = nullptr;   // built on the first lookup in a long list
    mutable int unmerged_ = 0;
    bool sorted_ = false; // list kept in name order
};

template <typename Record>
template <typename RunEnd, typename Join>
bool NamedList<Record>::ReplaceRuns(RunEnd runEnd, Join join) {
    MergeTail();
    const int count = list_.Count();
    int next = 1, last = 0;
    while (next <= count && (last = runEnd(next)) == 0)
        ++next;
    if (next > count)
        return true; // no run: the list, index and table stay as they are
    bool joined = true;
    int kept = next - 1;
    while (next <= count) {
        Record *record = last ? join(next, last) : nullptr;
        if (record) {
            list_.Replace(++kept, record);
            next = last + 1;
        } else {
            if (last)
                joined = false;
            list_.Replace(++kept, list_.At(next++));
        }
        last = joined && next <= count ? runEnd(next) : 0;
    }
    while (list_.Count() > kept)
        list_.Remove(list_.Count());
    ListRewritten();
    return joined;
}

struct IniSection {
    char *name; // without surrounding white space; stored in the same block
    NamedList<IniItem> items;
    int line;           // header line it was read from; 0 when made by a put
    unsigned blockSize; // the record's block in the object's arena
    char *comment;      // in the object's arena
};

} // namespace setwick::detail::ini
using setwick::detail::ini::IniItem;
using setwick::detail::ini::IniSection;
using setwick::detail::ini::NamedList;

struct IniFileRecord {
    NamedList<IniSection> sections;
    IniSection *lastSection;
    // HashName of lastSection's name, or 0 while it is not known.
    std::uint64_t lastSectionHash;
    int lastAccessLine;
    int separatorLength;
    char separator[8];
    int paddedSeparatorLength;
    char paddedSeparator[10];
    char sectionStartChar;
    char sectionEndChar;
    char commentMarker[8];
    // A second text that starts a comment line; empty: none.
    char secondCommentMarker[8];
    // tokenByte[b]: b is CR, LF or the first byte of a token, so a tag
    // holding it is judged on its written line (name_check.h).  Kept by
    // Ini_SetTokens.
    bool tokenByte[256];
    int checkDuplicates;
    IniSectionFilter sectionFilter;
    void *sectionFilterData;
    IniLineReport lineReport;
    void *lineReportData;
    toolbox::GrowableBlock stringBuffer;
    // Set by the reader, in the arena.
    char *headComment;
    char *tailComment;
    int addQuotes;
    int maxValueLineLength;
    // A blank and a comment marker in an item's value start a trailing
    // remark, which is no part of the value (Ini_SetTrailingRemarks).
    int trailingRemarks;
    // Every name and value the object holds is known to come back from the
    // written text (name_check.h), so a write need not check them again.
    // Set by a check that found nothing; cleared by whatever may store what
    // would not come back, or change how it is judged: the tokens, the
    // longest value line, a read, and a put of a name that would not come
    // back, of an empty tag, of a value holding a line break or of a value
    // the writer splits.
    bool namesChecked;
    // Every record and its texts, and the comments read, given back whole
    // by Ini_Dispose; removed and replaced ones are reused by later puts.
    toolbox::Arena arena;
    // Owned; exists while the object keeps the layout of its text
    // (Ini_SetKeepLayout).
    setwick::detail::ini::Layout *layout;
    // While the object keeps its layout, the lines a write makes end with
    // LF, not CR LF, where no kept text lends its own line end
    // (Ini_SetNewLineEnd).
    int newLinesEndLf;
};

namespace setwick::detail::ini {

// What reading and writing agree on: the longest line the reader takes
// whole, the longest section name or tag an object holds (longer ones are
// cut), and the mark between a tag and the number of one piece of a long
// value ("tag Line0001").
constexpr std::size_t kMaxLineLength = 1024;
constexpr std::size_t kMaxNameLength = 255;
constexpr char kPieceMark[] = " Line";
constexpr std::size_t kPieceMarkLength = sizeof kPieceMark - 1;

// The number of a continuation piece: a tag whose first " Line" is
// followed by decimal digits up to its end.  -1 when the tag is no piece.
int PieceNumber(const char *tag);

// Which items of a section join into one long value: a piece numbered 1
// opens a run, each piece numbered otherwise that directly follows the run
// joins it, and any other item ends it.  The join and the line report both
// follow it, item by item.
class PieceRun {
  public:
    // Takes the next item, of piece number `number` (-1: no piece); true
    // when it joins the run before it.
    bool Joins(int number) {
        bool joins = open_ && number >= 0 && number != 1;
        open_ = joins || number == 1;
        return joins;
    }
    bool Open() const { return open_; }

  private:
    bool open_ = false;
};

// The writer's layout of a long value, shared with the puts and the name
// check.  Value bytes a line has room for after a tag of that length (as
// written, cut).
inline std::size_t ValueRoom(const IniFileRecord &ini, std::size_t writtenTagLength, int quoted) {
    return kMaxLineLength - writtenTagLength - static_cast<std::size_t>(ini.paddedSeparatorLength) - (quoted ? 2 : 0);
}
// The longest value the writer puts on one line; 0 for no limit.
inline std::size_t MaximumValueLine(const IniFileRecord &ini) {
    return ini.maxValueLineLength > 0 ? static_cast<std::size_t>(ini.maxValueLineLength) : 0;
}
// Whether the writer splits a value of that length under a tag of that
// length (as written) into numbered pieces.
inline bool WritesInPieces(const IniFileRecord &ini, std::size_t writtenTagLength, std::size_t valueLength,
                           int quoted) {
    std::size_t maximum = MaximumValueLine(ini);
    return (maximum > 0 && valueLength > maximum) || valueLength > ValueRoom(ini, writtenTagLength, quoted);
}
// The tag of piece `number` of a value under the tag (of `tagLength` bytes
// before cutting), written into `out` (kMaxNameLength + 1 bytes); returns
// its length.
std::size_t PieceTag(const char *tag, std::size_t tagLength, std::size_t number, char *out);

inline const char *RecordName(const IniItem *item) { return item->tag; }
inline const char *RecordName(const IniSection *section) { return section->name; }

// Records, with their texts and comments, are made in an object's arena
// and freed into it again when a removal or a replacement drops them; the
// object's disposal releases the arena whole.

// A new item holding a trimmed copy of the tag and the value.  With
// stripQuotes, a value of two bytes or more that begins and ends with a double
// quote is stored without them and marked quoted.  Null when memory is short.
IniItem *MakeItem(toolbox::Arena &arena, const char *tag, std::size_t tagLength, const char *value,
                  std::size_t valueLength, bool stripQuotes);
// A new item holding exactly this tag and value, unquoted.  A null value
// leaves its `valueLength` bytes for the caller to fill.
IniItem *MakeItemUntrimmed(toolbox::Arena &arena, const char *tag, std::size_t tagLength, const char *value,
                           std::size_t valueLength);
// Frees the item and what it holds into the arena it was made in.  Null
// does nothing.
void DisposeItem(toolbox::Arena &arena, IniItem *item);
IniSection *MakeSection(toolbox::Arena &arena, const char *name, std::size_t nameLength, bool sorted);
// Frees the section with its items.  Null does nothing.
void DisposeSection(toolbox::Arena &arena, IniSection *section);
// Appends the section or inserts it in order; false when memory is short.
bool AddSection(IniFile ini, IniSection *section);

// Sorts the lists as Ini_Sort does, leaving a kept layout as it is: what a
// read of a sorted object does at its end.
void SortObject(IniFile ini);

IniSection *LookupSection(IniFile ini, const char *name);
// 1 and the item's own value through `value`; 0 when missing (value null);
// -65 for a null object (value untouched).
int LookupItem(IniFile ini, const char *section, const char *tag, const char **value);
// 0, -12 when memory is short, -65 for a null object or name.  Every name
// is taken; a write refuses those its text would not give back
// (name_check.h).
int PutItem(IniFile ini, const char *section, const char *tag, const char *value, int quoted);
// The same for a value (not null) whose length the caller knows.
int PutItem(IniFile ini, const char *section, const char *tag, const char *value, std::size_t valueLength, int quoted);

} // namespace setwick::detail::ini
namespace ini = setwick::detail::ini;
