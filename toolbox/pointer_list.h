// An ordered list of pointers: the container that holds sections and items.
//
// Positions count from 1; inserting at position 0 (or count + 1) appends.
// Every operation that may grow the list reports failure instead of throwing,
// and leaves the list as it was when it fails.
#pragma once

#include <cstddef>

namespace setwick::detail::toolbox {

class PointerList {
  public:
    // Comparison of a searched key with an entry, or of two entries (the
    // stored pointers themselves): negative, zero or positive as the first
    // orders before, with or after the second.
    using KeyCompare = int (*)(const void *key, const void *entry);
    using EntryCompare = int (*)(const void *a, const void *b);

    PointerList() = default;
    PointerList(const PointerList &) = delete;
    PointerList &operator=(const PointerList &) = delete;
    PointerList(PointerList &&other) noexcept;
    PointerList &operator=(PointerList &&other) noexcept;
    ~PointerList();

    int Count() const { return count_; }
    void *At(int position) const { return entries_[position - 1]; }
    void Replace(int position, void *entry) { entries_[position - 1] = entry; }
    void *const *begin() const { return entries_; }
    void *const *end() const { return entries_ + count_; }

    bool Insert(int position, void *entry);
    // Inline while there is room: a read appends every record it makes,
    // and the call of the general insertion was 4% of a large file's read.
    bool Append(void *entry) {
        if (count_ < capacity_) {
            entries_[count_++] = entry;
            return true;
        }
        return Insert(0, entry);
    }
    void *Remove(int position);
    void Clear();

    // Position of the entry holding exactly this pointer, or 0.
    int PositionOf(const void *entry) const;
    // First position, from the front, whose entry compares equal to the key.
    int FindFirst(const void *key, KeyCompare compare) const;
    // Some position whose entry compares equal to the key, in a list ordered
    // by the same comparison; 0 when there is none.
    int BinarySearch(const void *key, KeyCompare compare) const;
    // Binary search for the entry; inserts it just before an equal entry
    // found, or at its ordered position.
    bool InsertInOrder(void *entry, EntryCompare compare);
    // Ascending order of the entries from position `from` on; entries that
    // compare equal end in no defined order.
    void Sort(EntryCompare compare, int from = 1);
    // The last `tail` entries, in order among themselves and appended to an
    // ordered list, merged into place: the list ends ordered.  An entry of
    // the tail that compares equal to another entry of the list ends in no
    // defined place among them.  Never fails: without memory for the merge,
    // the entries are moved in one by one.
    void MergeTail(int tail, EntryCompare compare);
    // A list holding the same entries, or false when memory is short.
    bool CopyTo(PointerList &copy) const;
    bool Reserve(int capacity);
    // Gives back the room beyond the entries, where a heap block can give
    // back that much: a list that is done growing then holds what it needs.
    // Never fails: without memory the list keeps its room.
    void ReleaseRoom();

  private:
    // Entries a list holds in itself before it takes a block of the heap.
    // A small file's sections hold a few items each: their lists, and the
    // list of the sections, then cost no heap block at all.
    static constexpr int kInlineCapacity = 4;

    bool OnHeap() const { return entries_ != inline_; }
    // Back to the empty list in its own entries; the heap block is released.
    void Reset();

    void **entries_ = inline_;
    int count_ = 0;
    int capacity_ = kInlineCapacity;
    void *inline_[kInlineCapacity];
};

} // namespace setwick::detail::toolbox
namespace toolbox = setwick::detail::toolbox;
