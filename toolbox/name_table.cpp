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

bool NameTable::Add(void *record) {
    // Keep the load at most one half: probes stay short and every search
    // ends at a free slot.
    if (!slots_ || (used_ + 1) * 2 > mask_ + 1)
        if (!Grow())
            return false;
    Place(HashName(nameOf_(record)), record);
    return true;
}

bool NameTable::Build(const PointerList &records) {
    Release(slots_);
    slots_ = nullptr;
    mask_ = used_ = 0;
    std::size_t capacity = 16;
    while (capacity < static_cast<std::size_t>(records.Count()) * 2)
        capacity *= 2;
    slots_ = static_cast<Slot *>(AllocateZeroed(sizeof(Slot) * capacity));
    if (!slots_)
        return false;
    mask_ = capacity - 1;
    for (void *record : records)
        Place(HashName(nameOf_(record)), record);
    return true;
}

void NameTable::Remove(const void *record) {
    if (!slots_)
        return;
    std::size_t i = HashName(nameOf_(record)) & mask_;
    while (slots_[i].record != record) {
        if (!slots_[i].record)
            return;
        i = (i + 1) & mask_;
    }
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
}

NameTable::Match NameTable::Find(const char *name) const {
    Match match{nullptr, 0};
    if (!slots_ || !name)
        return match;
    std::uint64_t hash = HashName(name);
    for (std::size_t i = hash & mask_; slots_[i].record; i = (i + 1) & mask_) {
        if (slots_[i].hash == hash && NamesEqual(name, nameOf_(slots_[i].record))) {
            if (match.count++ == 0)
                match.record = slots_[i].record;
            else
                break;
        }
    }
    return match;
}

} // namespace toolbox
