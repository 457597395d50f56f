#include "name_table.h"

#include "memory.h"
#include "names.h"
#include "pointer_list.h"

namespace toolbox {

NameTable::~NameTable() { Release(slots_); }

void NameTable::Place(std::uint64_t hash, void *record) {
    std::size_t i = hash & mask_;
    while (slots_[i].record)
        i = (i + 1) & mask_;
    slots_[i] = {hash, record};
    ++used_;
}

bool NameTable::Grow() {
    std::size_t capacity = slots_ ? (mask_ + 1) * 2 : 16;
    auto fresh = static_cast<Slot *>(AllocateZeroed(sizeof(Slot) * capacity));
    if (!fresh)
        return false;
    Slot *old = slots_;
    std::size_t oldCapacity = slots_ ? mask_ + 1 : 0;
    slots_ = fresh;
    mask_ = capacity - 1;
    used_ = 0;
    for (std::size_t i = 0; i < oldCapacity; ++i)
        if (old[i].record)
            Place(old[i].hash, old[i].record);
    Release(old);
    return true;
}

long NameTable::Next(std::uint64_t hash, const char *name, std::size_t i) const {
    for (; slots_[i].record; i = (i + 1) & mask_)
        if (slots_[i].hash == hash && NamesEqual(name, nameOf_(slots_[i].record)))
            return static_cast<long>(i);
    return -1;
}

long NameTable::First(std::uint64_t hash, const char *name) const { return Next(hash, name, hash & mask_); }

bool NameTable::Add(void *record) {
    // Keep the load at most three quarters: probes stay short, every search
    // ends at a free slot, and the table stays small enough to stay cached.
    if (!slots_ || (used_ + 1) * 4 > (mask_ + 1) * 3)
        if (!Grow())
            return false;
    PlaceCounted(record);
    return true;
}

void NameTable::PlaceCounted(void *record) {
    const char *name = nameOf_(record);
    std::uint64_t hash = HashName(name);
    if (First(hash, name) >= 0)
        ++extraRecords_;
    Place(hash, record);
}

bool NameTable::Build(const PointerList &records) {
    Release(slots_);
    slots_ = nullptr;
    mask_ = used_ = 0;
    std::size_t capacity = 16;
    while (capacity * 3 < static_cast<std::size_t>(records.Count()) * 4 + 4)
        capacity *= 2;
    slots_ = static_cast<Slot *>(AllocateZeroed(sizeof(Slot) * capacity));
    if (!slots_)
        return false;
    mask_ = capacity - 1;
    extraRecords_ = 0;
    for (void *record : records)
        PlaceCounted(record);
    return true;
}

long NameTable::SlotOf(const void *record) const {
    if (!slots_)
        return -1;
    std::size_t i = HashName(nameOf_(record)) & mask_;
    for (; slots_[i].record != record; i = (i + 1) & mask_)
        if (!slots_[i].record)
            return -1;
    return static_cast<long>(i);
}

void NameTable::Remove(const void *record) {
    long slot = SlotOf(record);
    if (slot < 0)
        return;
    const char *name = nameOf_(record);
    std::uint64_t hash = slots_[slot].hash;
    std::size_t i = static_cast<std::size_t>(slot);
    // Backward-shift deletion: pull later members of the probe run into the
    // hole, so that no tombstones are needed and searches stay short.
    std::size_t hole = i;
    for (std::size_t j = (i + 1) & mask_; slots_[j].record; j = (j + 1) & mask_) {
        std::size_t home = slots_[j].hash & mask_;
        // Move slot j into the hole unless its home lies cyclically in
        // (hole, j], where it would then be unreachable.
        bool homeBetween = hole <= j ? (home > hole && home <= j) : (home > hole || home <= j);
        if (!homeBetween) {
            slots_[hole] = slots_[j];
            hole = j;
        }
    }
    slots_[hole] = {0, nullptr};
    --used_;
    if (extraRecords_ > 0 && First(hash, name) >= 0)
        --extraRecords_;
}

NameTable::Match NameTable::Find(const char *name) const {
    return name ? Find(name, HashName(name)) : Match{nullptr, 0};
}

NameTable::Match NameTable::Find(const char *name, std::uint64_t hash) const {
    Match match{nullptr, 0};
    if (!slots_ || !name)
        return match;
    long first = First(hash, name);
    if (first < 0)
        return match;
    match = {slots_[first].record, 1};
    if (extraRecords_ > 0 && Next(hash, name, (static_cast<std::size_t>(first) + 1) & mask_) >= 0)
        match.count = 2;
    return match;
}

} // namespace toolbox
