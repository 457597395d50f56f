#include "pointer_list.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <utility>

#include "memory.h"

namespace setwick::detail::toolbox {

PointerList::PointerList(PointerList &&other) noexcept { *this = std::move(other); }

PointerList &PointerList::operator=(PointerList &&other) noexcept {
    if (this != &other) {
        Reset();
        if (other.OnHeap()) {
            entries_ = std::exchange(other.entries_, other.inline_);
            capacity_ = std::exchange(other.capacity_, kInlineCapacity);
        } else {
            std::memcpy(inline_, other.inline_, sizeof(void *) * static_cast<std::size_t>(other.count_));
        }
        count_ = std::exchange(other.count_, 0);
    }
    return *this;
}

PointerList::~PointerList() { Reset(); }

void PointerList::Reset() {
    if (OnHeap())
        Release(entries_);
    entries_ = inline_;
    count_ = 0;
    capacity_ = kInlineCapacity;
}

bool PointerList::Reserve(int capacity) {
    if (capacity <= capacity_)
        return true;
    std::size_t size = sizeof(void *) * static_cast<std::size_t>(capacity);
    void *grown = OnHeap() ? Reallocate(entries_, size) : Allocate(size);
    if (!grown)
        return false;
    if (!OnHeap())
        std::memcpy(grown, inline_, sizeof(void *) * static_cast<std::size_t>(count_));
    entries_ = static_cast<void **>(grown);
    capacity_ = capacity;
    return true;
}

void PointerList::ReleaseRoom() {
    // The heap splits a block only for a remainder of a few words; a
    // smaller one is no memory given back, and not worth the call.
    constexpr int kLeastReleased = 4;
    if (!OnHeap() || capacity_ - count_ < kLeastReleased)
        return;
    if (count_ <= kInlineCapacity) {
        void **heap = entries_;
        std::memcpy(inline_, heap, sizeof(void *) * static_cast<std::size_t>(count_));
        entries_ = inline_;
        capacity_ = kInlineCapacity;
        Release(heap);
        return;
    }
    if (void *fitted = Reallocate(entries_, sizeof(void *) * static_cast<std::size_t>(count_))) {
        entries_ = static_cast<void **>(fitted);
        capacity_ = count_;
    }
}

bool PointerList::Insert(int position, void *entry) {
    if (count_ == INT_MAX)
        return false;
    if (count_ == capacity_) {
        // Grow by half: appends stay amortised constant without doubling the
        // memory of the very large lists a big file makes.
        int grown = capacity_ < 8 ? 8 : capacity_ + capacity_ / 2;
        if (grown < capacity_)
            grown = INT_MAX;
        if (!Reserve(grown))
            return false;
    }
    int index = (position <= 0 || position > count_) ? count_ : position - 1;
    std::memmove(entries_ + index + 1, entries_ + index, sizeof(void *) * static_cast<std::size_t>(count_ - index));
    entries_[index] = entry;
    ++count_;
    return true;
}

void *PointerList::Remove(int position) {
    void *entry = entries_[position - 1];
    std::memmove(entries_ + position - 1, entries_ + position,
                 sizeof(void *) * static_cast<std::size_t>(count_ - position));
    --count_;
    return entry;
}

void PointerList::Clear() { Reset(); }

int PointerList::PositionOf(const void *entry) const {
    for (int i = 0; i < count_; ++i)
        if (entries_[i] == entry)
            return i + 1;
    return 0;
}

int PointerList::FindFirst(const void *key, KeyCompare compare) const {
    for (int i = 0; i < count_; ++i)
        if (compare(key, entries_[i]) == 0)
            return i + 1;
    return 0;
}

namespace {

// Where a binary search ends: the index of an entry for which `order` gives
// 0 (found), or the index the searched thing would be inserted at.
template <typename Order> int Locate(void *const *entries, int count, Order order, bool &found) {
    int low = 0, high = count;
    while (low < high) {
        int middle = low + (high - low) / 2;
        int o = order(entries[middle]);
        if (o == 0) {
            found = true;
            return middle;
        }
        if (o < 0)
            high = middle;
        else
            low = middle + 1;
    }
    found = false;
    return low;
}

} // namespace

int PointerList::BinarySearch(const void *key, KeyCompare compare) const {
    bool found;
    int index = Locate(
        entries_, count_, [&](const void *entry) { return compare(key, entry); }, found);
    return found ? index + 1 : 0;
}

bool PointerList::InsertInOrder(void *entry, EntryCompare compare) {
    // Names put or read in ascending order are the common case: one
    // comparison with the last entry instead of a search.
    if (count_ == 0 || compare(entries_[count_ - 1], entry) < 0)
        return Insert(0, entry);
    bool found;
    int index = Locate(
        entries_, count_, [&](const void *other) { return compare(entry, other); }, found);
    return Insert(index + 1, entry);
}

void PointerList::Sort(EntryCompare compare, int from) {
    std::sort(entries_ + from - 1, entries_ + count_,
              [compare](const void *a, const void *b) { return compare(a, b) < 0; });
}

void PointerList::MergeTail(int tail, EntryCompare compare) {
    if (tail <= 0)
        return;
    auto less = [compare](const void *a, const void *b) { return compare(a, b) < 0; };
    const int head = count_ - tail;
    void **first = entries_ + head;
    if (head == 0 || !less(*first, first[-1]))
        return;
    auto buffer = static_cast<void **>(Allocate(sizeof(void *) * static_cast<std::size_t>(tail)));
    if (!buffer) {
        for (void **entry = first; entry < entries_ + count_; ++entry)
            std::rotate(std::upper_bound(entries_, entry, *entry, less), entry, entry + 1);
        return;
    }
    // From the back: the tail waits in the buffer, and the larger of the two
    // last entries left takes the last free place.
    std::memcpy(buffer, first, sizeof(void *) * static_cast<std::size_t>(tail));
    for (int i = head - 1, j = tail - 1, k = count_ - 1; j >= 0; --k)
        entries_[k] = i >= 0 && less(buffer[j], entries_[i]) ? entries_[i--] : buffer[j--];
    Release(buffer);
}

bool PointerList::CopyTo(PointerList &copy) const {
    PointerList fresh;
    if (count_ && !fresh.Reserve(count_))
        return false;
    if (count_)
        std::memcpy(fresh.entries_, entries_, sizeof(void *) * static_cast<std::size_t>(count_));
    fresh.count_ = count_;
    copy = std::move(fresh);
    return true;
}

} // namespace setwick::detail::toolbox
