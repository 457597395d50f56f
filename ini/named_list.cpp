// Lookup, ordered insertion, removal and indexing of the named records of an
// object: its sections, and the items of each section.
#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <new>
#include <utility>

#include "model.h"
#include "platform/codepage.h"
#include "toolbox/ascii.h"
#include "toolbox/memory.h"
#include "toolbox/names.h"

namespace {

// Below this many records a list search is as cheap as hashing the name.
constexpr int kTableThreshold = 8;

template <typename Record> int CompareKeyWithRecord(const void *key, const void *record) {
    return toolbox::CompareNames(static_cast<const char *>(key), ini::RecordName(static_cast<const Record *>(record)));
}

template <typename Record> int CompareRecords(const void *a, const void *b) {
    return toolbox::CompareNames(ini::RecordName(static_cast<const Record *>(a)),
                                 ini::RecordName(static_cast<const Record *>(b)));
}

template <typename Record> const char *NameOfRecord(const void *record) {
    return ini::RecordName(static_cast<const Record *>(record));
}

// A record's name with its length, for a table build: an item knows its
// tag's length, which spares the build a pass over each tag.
toolbox::Span NameSpan(const ini::IniItem *item) { return {item->tag, item->TagLength()}; }
toolbox::Span NameSpan(const ini::IniSection *section) { return {section->name, std::strlen(section->name)}; }

template <typename T> void Destroy(T *object) {
    if (object) {
        object->~T();
        toolbox::Release(object);
    }
}

template <typename T, typename... Args> T *Create(Args... args) {
    void *memory = toolbox::Allocate(sizeof(T));
    return memory ? new (memory) T(args...) : nullptr;
}

// Position of exactly this record in a list ordered by name: a binary search
// lands on some record of the same name, and the record sits among its
// neighbours of that name.
template <typename Record> int PositionInOrderedList(const toolbox::PointerList &list, const Record *record) {
    int found = list.BinarySearch(ini::RecordName(record), CompareKeyWithRecord<Record>);
    if (found == 0)
        return list.PositionOf(record);
    for (int p = found; p >= 1 && CompareRecords<Record>(list.At(p), record) == 0; --p)
        if (list.At(p) == record)
            return p;
    for (int p = found + 1; p <= list.Count() && CompareRecords<Record>(list.At(p), record) == 0; ++p)
        if (list.At(p) == record)
            return p;
    return list.PositionOf(record);
}

// Sorting compares names over and over, and each comparison of two records
// reaches into two blocks anywhere in the heap.  In single-byte mode twelve
// bytes of each name, folded as the comparison folds them and packed so that
// integer order is the comparison's order, decide most comparisons from one
// contiguous array; only names that share those bytes are compared in full.
// They are the bytes after the start that every name of the list shares (a
// section's tags often share one: "settingName"), which orders nothing.  A
// key holds its record's place in the list, not the record: 16 bytes a
// record, as the array is the largest block a sorted read takes beside what
// it keeps.
struct SortKey {
    std::uint64_t high;
    std::uint32_t low;
    std::uint32_t place; // of the record, counted from the first sorted
};

// Eight bytes of a name from `p`, of which `n` are left (zero past its
// end), folded, with the first byte most significant.  One load and a
// word's folding instead of a loop over bytes: a sort takes a key per record.
std::uint64_t PackFolded(const unsigned char *p, std::size_t n) {
    std::uint64_t word = 0;
    std::memcpy(&word, p, n < 8 ? n : 8);
    word = toolbox::ToUpperEightBytes(word);
    if constexpr (std::endian::native == std::endian::little)
        word = __builtin_bswap64(word);
    return word;
}

template <typename Record> toolbox::Span KeyedName(void *record) {
    toolbox::Span name = NameSpan(static_cast<const Record *>(record));
    return toolbox::TrimSpace(name.begin, name.length);
}

// How many bytes, folded, the names of the `count` records from position
// `from` all start with.
template <typename Record> std::size_t SharedStart(const toolbox::PointerList &list, int from, int count) {
    toolbox::Span first = KeyedName<Record>(list.At(from));
    auto p = reinterpret_cast<const unsigned char *>(first.begin);
    std::size_t shared = first.length;
    for (int i = 1; i < count && shared > 0; ++i) {
        toolbox::Span name = KeyedName<Record>(list.At(from + i));
        auto q = reinterpret_cast<const unsigned char *>(name.begin);
        std::size_t limit = name.length < shared ? name.length : shared, k = 0;
        while (k + 8 <= limit && PackFolded(p + k, 8) == PackFolded(q + k, 8))
            k += 8;
        while (k < limit && toolbox::ToUpper(p[k]) == toolbox::ToUpper(q[k]))
            ++k;
        shared = k;
    }
    return shared;
}

// The key of a name whose first `skipped` bytes every name shares.
SortKey KeyOf(toolbox::Span name, std::size_t skipped, std::uint32_t place) {
    auto p = reinterpret_cast<const unsigned char *>(name.begin) + skipped;
    std::size_t n = name.length - skipped;
    std::uint64_t high = PackFolded(p, n);
    auto low = static_cast<std::uint32_t>(n > 8 ? PackFolded(p + 8, n - 8) >> 32 : 0);
    return {high, low, place};
}

// Puts the records from position `from` in the order of the sorted keys:
// the record at place keys[i].place goes to place i.  Each cycle of the
// permutation is followed once, marking each key done as its place is
// filled, so that no copy of the list is needed.
void Permute(toolbox::PointerList &list, int from, SortKey *keys, int count) {
    for (int i = 0; i < count; ++i) {
        if (keys[i].place == static_cast<std::uint32_t>(i))
            continue;
        void *first = list.At(from + i);
        int j = i;
        while (keys[j].place != static_cast<std::uint32_t>(i)) {
            int next = static_cast<int>(keys[j].place);
            list.Replace(from + j, list.At(from + next));
            keys[j].place = static_cast<std::uint32_t>(j);
            j = next;
        }
        list.Replace(from + j, first);
        keys[j].place = static_cast<std::uint32_t>(j);
    }
}

// Sorts the records from position `from` on.
template <typename Record> void SortByName(toolbox::PointerList &list, int from = 1) {
    const int count = list.Count() - from + 1;
    for (int i = from + 1;; ++i) {
        if (i > list.Count())
            return; // already in order, as a file written sorted is
        if (CompareRecords<Record>(list.At(i - 1), list.At(i)) > 0)
            break;
    }
    auto owned = platform::IsMultiByte() ? toolbox::Owned<SortKey>()
                                         : toolbox::AllocateOwned<SortKey>(static_cast<std::size_t>(count));
    SortKey *keys = owned.get();
    if (!keys) {
        list.Sort(CompareRecords<Record>, from);
        return;
    }
    const std::size_t shared = SharedStart<Record>(list, from, count);
    for (int i = 0; i < count; ++i)
        keys[i] = KeyOf(KeyedName<Record>(list.At(from + i)), shared, static_cast<std::uint32_t>(i));
    std::sort(keys, keys + count, [&](const SortKey &a, const SortKey &b) {
        if (a.high != b.high)
            return a.high < b.high;
        if (a.low != b.low)
            return a.low < b.low;
        return CompareRecords<Record>(list.At(from + static_cast<int>(a.place)),
                                      list.At(from + static_cast<int>(b.place))) < 0;
    });
    Permute(list, from, keys, count);
}

} // namespace

namespace setwick::detail::ini {

template <typename Record> NamedList<Record>::~NamedList() {
    Destroy(index_);
    Destroy(table_);
}

template <typename Record> void NamedList<Record>::MergeTailNow() const {
    const int tail = std::exchange(unmerged_, 0);
    SortByName<Record>(list_, list_.Count() - tail + 1);
    list_.MergeTail(tail, CompareRecords<Record>);
}

template <typename Record> toolbox::NameTable *NamedList<Record>::MakeTable() {
    if (!table_ && list_.Count() >= kTableThreshold) {
        MergeTail(); // the table takes the records as added in list order
        auto nameSpan = [](const void *record) { return NameSpan(static_cast<const Record *>(record)); };
        table_ = toolbox::NameTable::MakeBuilt(NameOfRecord<Record>, list_, nameSpan);
    }
    return table_;
}

template <typename Record> Record *NamedList<Record>::Search(const char *name) {
    if (!name)
        return nullptr;
    if (index_) {
        int position = index_->BinarySearch(name, CompareKeyWithRecord<Record>);
        return position ? static_cast<Record *>(index_->At(position)) : nullptr;
    }
    int position = SearchList(name);
    return position ? At(position) : nullptr;
}

template <typename Record> int NamedList<Record>::SearchList(const char *name) const {
    MergeTail();
    return sorted_ ? list_.BinarySearch(name, CompareKeyWithRecord<Record>)
                   : list_.FindFirst(name, CompareKeyWithRecord<Record>);
}

template <typename Record> typename NamedList<Record>::FirstMatch NamedList<Record>::FirstInList(const char *name) {
    if (!name)
        return {nullptr, true};
    if (Table()) {
        auto match = table_->Find(name);
        // The table knows the first of several records in a list kept in
        // the order they came; in name order a binary search decides.
        if (match.count < 2 || !sorted_)
            return {static_cast<Record *>(match.record), match.count < 2};
        return {At(SearchList(name)), false};
    }
    // No table: a short list, where telling whether another record carries
    // the name costs a few comparisons more (or memory was short).  Records
    // of one name are neighbours in name order.
    auto equal = [&](int position) { return CompareKeyWithRecord<Record>(name, list_.At(position)) == 0; };
    const int count = list_.Count();
    int position = SearchList(name);
    if (position == 0)
        return {nullptr, true};
    bool unique = true;
    if (sorted_)
        unique = (position == 1 || !equal(position - 1)) && (position == count || !equal(position + 1));
    else
        for (int other = position + 1; other <= count && unique; ++other)
            unique = !equal(other);
    return {At(position), unique};
}

template <typename Record> bool NamedList<Record>::Insert(Record *record) { return Place(record, sorted_); }

template <typename Record> bool NamedList<Record>::Place(Record *record, bool inOrder) {
    // Out of order, and a name the list does not hold: to the unmerged tail.
    const int count = list_.Count();
    bool mayDefer =
        inOrder && count > 0 && (unmerged_ > 0 || CompareRecords<Record>(list_.At(count), record) >= 0) && Table();
    // Hashed once, for the search and for the table.
    const char *name = ini::RecordName(record);
    std::uint64_t hash = table_ ? toolbox::HashName(name) : 0;
    bool deferred = mayDefer && table_->Find(name, hash).count == 0;
    if (!deferred)
        MergeTail();
    bool indexed = false;
    if (index_) {
        // An index that cannot grow is dropped alone: lookups then search
        // the list, which stays complete.
        if (index_->InsertInOrder(record, CompareRecords<Record>))
            indexed = true;
        else
            DropIndex();
    }
    bool inserted = inOrder && !deferred ? list_.InsertInOrder(record, CompareRecords<Record>) : list_.Append(record);
    if (!inserted) {
        if (indexed)
            index_->Remove(PositionInOrderedList(*index_, record));
        return false;
    }
    if (deferred)
        ++unmerged_;
    if (table_ && !table_->Add(record, hash))
        Destroy(std::exchange(table_, nullptr));
    return true;
}

template <typename Record> Record *NamedList<Record>::RemoveAt(int position) {
    MergeTail(); // the caller's position is one of the merged list
    auto record = static_cast<Record *>(list_.Remove(position));
    if (index_)
        index_->Remove(PositionInOrderedList(*index_, record));
    if (table_)
        table_->Remove(record);
    return record;
}

template <typename Record> void NamedList<Record>::Remove(const Record *record) {
    MergeTail();
    RemoveAt(sorted_ ? PositionInOrderedList(list_, record) : list_.PositionOf(record));
}

template <typename Record> void NamedList<Record>::Sort() {
    MergeTail(); // a list in order is left as it is
    SortByName<Record>(list_);
    sorted_ = true;
}

template <typename Record> void NamedList<Record>::StopSorting() {
    // The table knows which of several records of a name came first, and
    // while sorted, the list was not kept in that order.
    MergeTail();
    if (sorted_)
        Destroy(std::exchange(table_, nullptr));
    sorted_ = false;
}

template <typename Record> bool NamedList<Record>::BuildIndex() {
    DropIndex();
    MergeTail(); // the index is sorted from a copy of the list in its order
    index_ = Create<toolbox::PointerList>();
    if (!index_ || !list_.CopyTo(*index_)) {
        DropIndex();
        return false;
    }
    SortByName<Record>(*index_);
    return true;
}

template <typename Record> void NamedList<Record>::DropIndex() { Destroy(std::exchange(index_, nullptr)); }

template <typename Record> void NamedList<Record>::ListRewritten() {
    DropIndex();
    Destroy(std::exchange(table_, nullptr));
}

template class NamedList<IniItem>;
template class NamedList<IniSection>;

} // namespace setwick::detail::ini
