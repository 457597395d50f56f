// Lookup, ordered insertion, removal and indexing of the named records of an
// object: its sections, and the items of each section.
#include <new>
#include <utility>

#include "model.h"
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

} // namespace

template <typename Record> NamedList<Record>::~NamedList() {
    Destroy(index);
    Destroy(table);
}

template <typename Record> toolbox::NameTable *NamedList<Record>::Table() {
    if (!table && list.Count() >= kTableThreshold) {
        table = Create<toolbox::NameTable>(NameOfRecord<Record>);
        if (table && !table->Build(list))
            Destroy(std::exchange(table, nullptr));
    }
    return table;
}

template <typename Record> Record *NamedList<Record>::Find(const char *name) {
    if (!name)
        return nullptr;
    if (Table()) {
        auto match = table->Find(name);
        if (match.count < 2)
            return static_cast<Record *>(match.record);
        // Several records share the name: the search decides which one.
    }
    if (index) {
        int position = index->BinarySearch(name, CompareKeyWithRecord<Record>);
        return position ? static_cast<Record *>(index->At(position)) : nullptr;
    }
    int position = PositionInList(name);
    return position ? At(position) : nullptr;
}

template <typename Record> int NamedList<Record>::PositionInList(const char *name) {
    if (!name)
        return 0;
    if (Table()) {
        auto match = table->Find(name);
        if (match.count == 0)
            return 0;
        if (match.count == 1)
            return sorted ? PositionInOrderedList(list, static_cast<Record *>(match.record))
                          : list.PositionOf(match.record);
    }
    return sorted ? list.BinarySearch(name, CompareKeyWithRecord<Record>)
                  : list.FindFirst(name, CompareKeyWithRecord<Record>);
}

template <typename Record> bool NamedList<Record>::Insert(Record *record, int position) {
    return Place(record, sorted != 0, position);
}

template <typename Record> bool NamedList<Record>::Append(Record *record) { return Place(record, false, 0); }

template <typename Record> bool NamedList<Record>::Place(Record *record, bool inOrder, int position) {
    bool indexed = false;
    if (index) {
        // An index that cannot grow is dropped alone: lookups then search
        // the list, which stays complete.
        if (index->InsertInOrder(record, CompareRecords<Record>))
            indexed = true;
        else
            DropIndex();
    }
    bool inserted = inOrder ? list.InsertInOrder(record, CompareRecords<Record>) : list.Insert(position, record);
    if (!inserted) {
        if (indexed)
            index->Remove(PositionInOrderedList(*index, record));
        return false;
    }
    if (table && !table->Add(record))
        Destroy(std::exchange(table, nullptr));
    return true;
}

template <typename Record> Record *NamedList<Record>::RemoveAt(int position) {
    auto record = static_cast<Record *>(list.Remove(position));
    if (index)
        index->Remove(PositionInOrderedList(*index, record));
    if (table)
        table->Remove(record);
    return record;
}

template <typename Record> Record *NamedList<Record>::ReplaceAt(int position, Record *record) {
    auto old = static_cast<Record *>(list.At(position));
    list.Replace(position, record);
    if (index)
        index->Replace(PositionInOrderedList(*index, old), record);
    if (table)
        table->Replace(old, record);
    return old;
}

template <typename Record> bool NamedList<Record>::MayHoldSeveral(const char *name) {
    return !Table() || table->Find(name).count > 1;
}

template <typename Record> void NamedList<Record>::Sort() {
    list.Sort(CompareRecords<Record>);
    sorted = 1;
}

template <typename Record> bool NamedList<Record>::BuildIndex() {
    DropIndex();
    index = Create<toolbox::PointerList>();
    if (!index || !list.CopyTo(*index)) {
        DropIndex();
        return false;
    }
    index->Sort(CompareRecords<Record>);
    return true;
}

template <typename Record> void NamedList<Record>::DropIndex() { Destroy(std::exchange(index, nullptr)); }

template <typename Record> void NamedList<Record>::ListRewritten() {
    DropIndex();
    Destroy(std::exchange(table, nullptr));
}

template struct NamedList<IniItem>;
template struct NamedList<IniSection>;
