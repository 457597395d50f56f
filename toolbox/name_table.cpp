#include "name_table.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "memory.h"
#include "names.h"
#include "pointer_list.h"

namespace setwick::detail::toolbox {

NameTable::~NameTable() { Clear(); }

void NameTable::Clear() {
    if (slots_ != slotsInBlock_)
        Release(slots_);
    Release(spill_);
    Release(byRecord_);
    slots_ = nullptr;
    spill_ = nullptr;
    byRecord_ = nullptr;
    mask_ = used_ = spillCount_ = spillCapacity_ = 0;
    nextOrder_ = 1;
    severalOfAName_ = false;
}

bool NameTable::Place(std::uint32_t hash, void *record, Order order) {
    return PlaceInWindow<false>(hash, record, order);
}

bool NameTable::PlaceNoting(std::uint32_t hash, void *record, Order order) {
    return PlaceInWindow<true>(hash, record, order);
}

template <bool kNoting> inline bool NameTable::PlaceInWindow(std::uint32_t hash, void *record, Order order) {
    // While a table is built nothing has left it, so a record of the same
    // name lies between the home slot and the first free one, or in the
    // spill, whose records already set severalOfAName_: the probe that finds
    // the free slot also tells whether the name is held, where a search of
    // its own would go over the same slots again.
    for (std::size_t d = 0; d < kWindow; ++d) {
        Slot &slot = slots_[(hash + d) & mask_];
        if (!slot.record) {
            slot = {hash, order, record};
            ++used_;
            return true;
        }
        if constexpr (kNoting)
            if (!severalOfAName_ && slot.hash == hash && NamesEqual(nameOf_(record), nameOf_(slot.record)))
                severalOfAName_ = true;
    }
    return false;
}

int NameTable::CompareSpilled(const Spilled &a, const Spilled &b) const {
    int byName = CompareNames(nameOf_(a.record), nameOf_(b.record));
    return byName != 0 ? byName : (a.order < b.order ? -1 : (a.order > b.order ? 1 : 0));
}

std::size_t NameTable::SpillLowerBound(const char *name) const {
    std::size_t low = 0, high = spillCount_;
    while (low < high) {
        std::size_t middle = low + (high - low) / 2;
        if (CompareNames(nameOf_(spill_[middle].record), name) < 0)
            low = middle + 1;
        else
            high = middle;
    }
    return low;
}

std::size_t NameTable::ByNamePosition(const Spilled &spilled) const {
    std::size_t low = 0, high = spillCount_;
    while (low < high) {
        std::size_t middle = low + (high - low) / 2;
        if (CompareSpilled(spill_[middle], spilled) < 0)
            low = middle + 1;
        else
            high = middle;
    }
    return low;
}

std::size_t NameTable::ByRecordPosition(const void *record) const {
    auto address = reinterpret_cast<std::uintptr_t>(record);
    std::size_t low = 0, high = spillCount_;
    while (low < high) {
        std::size_t middle = low + (high - low) / 2;
        if (reinterpret_cast<std::uintptr_t>(byRecord_[middle].record) < address)
            low = middle + 1;
        else
            high = middle;
    }
    return low;
}

bool NameTable::ReserveSpill(std::size_t count) {
    if (count <= spillCapacity_)
        return true;
    std::size_t capacity = std::max<std::size_t>(count, spillCapacity_ * 2);
    auto byName = static_cast<Spilled *>(Reallocate(spill_, sizeof(Spilled) * capacity));
    if (!byName)
        return false;
    spill_ = byName;
    auto byRecord = static_cast<Spilled *>(Reallocate(byRecord_, sizeof(Spilled) * capacity));
    if (!byRecord)
        return false; // the larger first block is kept for the next try
    byRecord_ = byRecord;
    spillCapacity_ = capacity;
    return true;
}

namespace {

template <typename T> void InsertAt(T *array, std::size_t count, std::size_t at, const T &entry) {
    std::memmove(array + at + 1, array + at, sizeof(T) * (count - at));
    array[at] = entry;
}

template <typename T> void EraseAt(T *array, std::size_t count, std::size_t at) {
    std::memmove(array + at, array + at + 1, sizeof(T) * (count - at - 1));
}

} // namespace

void NameTable::Spill(void *record, Order order) {
    Spilled spilled{record, order};
    InsertAt(spill_, spillCount_, ByNamePosition(spilled), spilled);
    InsertAt(byRecord_, spillCount_, ByRecordPosition(record), spilled);
    ++spillCount_;
    severalOfAName_ = true; // a spilled name may also be in a slot
}

void NameTable::Unspill(const void *record) {
    std::size_t at = ByRecordPosition(record);
    if (at == spillCount_ || byRecord_[at].record != record)
        return;
    Spilled spilled = byRecord_[at];
    EraseAt(byRecord_, spillCount_, at);
    EraseAt(spill_, spillCount_, ByNamePosition(spilled));
    --spillCount_;
}

bool NameTable::Grow() {
    std::size_t capacity = slots_ ? (mask_ + 1) * 2 : 16;
    auto fresh = static_cast<Slot *>(AllocateZeroed(sizeof(Slot) * capacity));
    if (!fresh)
        return false;
    Slot *old = slots_;
    std::size_t oldCapacity = slots_ ? mask_ + 1 : 0;
    std::size_t oldUsed = used_;
    slots_ = fresh;
    mask_ = capacity - 1;
    used_ = 0;
    // Records that find no room in their windows now (names that collide)
    // go to the spill, once room for them is had.
    Owned<Slot> homeless;
    std::size_t homelessCount = 0;
    bool failed = false;
    for (std::size_t i = 0; i < oldCapacity && !failed; ++i) {
        if (!old[i].record || Place(old[i].hash, old[i].record, old[i].order))
            continue;
        if (!homeless)
            homeless = AllocateOwned<Slot>(oldUsed);
        if (homeless)
            homeless.get()[homelessCount++] = old[i];
        failed = !homeless;
    }
    if (failed || !ReserveSpill(spillCount_ + homelessCount)) {
        Release(slots_);
        slots_ = old;
        mask_ = oldCapacity - 1;
        used_ = oldUsed;
        return false;
    }
    for (std::size_t i = 0; i < homelessCount; ++i)
        Spill(homeless.get()[i].record, homeless.get()[i].order);
    if (old != slotsInBlock_)
        Release(old);
    return true;
}

bool NameTable::Add(void *record) { return Add(record, HashOf(record)); }

bool NameTable::Add(void *record, std::uint64_t hash) {
    // Orders are not reused: a table that has taken all of them must be
    // built anew, which numbers its records from 1 again.
    if (nextOrder_ == static_cast<Order>(-1))
        return false;
    // The load stays at most three quarters: probes stay short, and the
    // table small enough to stay cached.
    if (!slots_ || (used_ + 1) * 4 > (mask_ + 1) * 3)
        if (!Grow())
            return false;
    const char *name = nameOf_(record);
    bool held = !severalOfAName_ && Find(name, hash).count > 0;
    Order order = nextOrder_;
    // A full window at a low load means colliding names, which more slots
    // would not part: they go to the spill.
    if (!Place(static_cast<std::uint32_t>(hash), record, order) &&
        !(used_ * 2 > mask_ + 1 && Grow() && Place(static_cast<std::uint32_t>(hash), record, order))) {
        if (!ReserveSpill(spillCount_ + 1))
            return false;
        Spill(record, order);
    }
    ++nextOrder_;
    severalOfAName_ = severalOfAName_ || held;
    return true;
}

bool NameTable::Build(const PointerList &records) {
    return Build(records, [this](const void *record) {
        const char *name = nameOf_(record);
        return Span{name, std::strlen(name)};
    });
}

std::size_t NameTable::CapacityFor(std::size_t count) {
    std::size_t capacity = 16;
    while (capacity * 3 < count * 4 + 4)
        capacity *= 2;
    return capacity;
}

NameTable *NameTable::MakeEmptyInOneBlock(NameOf nameOf, std::size_t count) {
    static_assert(sizeof(NameTable) % alignof(Slot) == 0, "the slots follow the table aligned");
    std::size_t capacity = CapacityFor(count);
    void *block = AllocateZeroed(sizeof(NameTable) + sizeof(Slot) * capacity);
    if (!block)
        return nullptr;
    auto table = new (block) NameTable(nameOf);
    table->slots_ = table->slotsInBlock_ = reinterpret_cast<Slot *>(table + 1);
    table->mask_ = capacity - 1;
    return table;
}

bool NameTable::StartBuild(std::size_t count) {
    Clear();
    std::size_t capacity = CapacityFor(count);
    slots_ = static_cast<Slot *>(AllocateZeroed(sizeof(Slot) * capacity));
    if (!slots_)
        return false;
    mask_ = capacity - 1;
    return true;
}

bool NameTable::PlaceBuiltFurther(std::uint32_t hash, void *record) {
    Order order = nextOrder_++;
    if (PlaceNoting(hash, record, order))
        return true;
    if (!ReserveSpill(spillCount_ + 1)) {
        Clear();
        return false;
    }
    // Nothing is searched once a record is spilled, so the spill is put in
    // order once, when the build finishes.
    spill_[spillCount_++] = {record, order};
    severalOfAName_ = true;
    return true;
}

void NameTable::FinishBuild() {
    if (spillCount_ == 0)
        return;
    std::sort(spill_, spill_ + spillCount_,
              [this](const Spilled &a, const Spilled &b) { return CompareSpilled(a, b) < 0; });
    std::memcpy(byRecord_, spill_, sizeof(Spilled) * spillCount_);
    std::sort(byRecord_, byRecord_ + spillCount_, [](const Spilled &a, const Spilled &b) {
        return reinterpret_cast<std::uintptr_t>(a.record) < reinterpret_cast<std::uintptr_t>(b.record);
    });
}

void NameTable::Remove(const void *record) {
    if (!slots_)
        return;
    std::uint64_t hash = HashOf(record);
    std::size_t hole = mask_ + 1;
    for (std::size_t d = 0; d < kWindow; ++d) {
        std::size_t i = (hash + d) & mask_;
        if (!slots_[i].record)
            break;
        if (slots_[i].record == record) {
            hole = i;
            break;
        }
    }
    if (hole > mask_) {
        Unspill(record);
        return;
    }
    // Backward-shift deletion: pull later members of the probe run into the
    // hole, so that no tombstones are needed and searches stay short.  An
    // entry within its window of the hole is the farthest that can move.
    for (std::size_t j = (hole + 1) & mask_, distance = 1; slots_[j].record && distance < kWindow;
         j = (j + 1) & mask_) {
        std::size_t home = slots_[j].hash & mask_;
        // Move slot j into the hole unless its home lies cyclically in
        // (hole, j], where it would then be unreachable.
        bool homeBetween = hole <= j ? (home > hole && home <= j) : (home > hole || home <= j);
        if (homeBetween) {
            ++distance;
        } else {
            slots_[hole] = slots_[j];
            hole = j;
            distance = 1;
        }
    }
    slots_[hole] = {0, 0, nullptr};
    --used_;
}

NameTable::Match NameTable::Find(const char *name) const {
    return name ? Find(name, HashName(name)) : Match{nullptr, 0};
}

NameTable::Match NameTable::Find(const char *name, std::uint64_t hash) const {
    if (!slots_ || !name)
        return {nullptr, 0};
    return severalOfAName_ ? FindAmongSeveral(name, hash) : FindOnly(name, hash);
}

NameTable::Match NameTable::FindOnly(const char *name, std::uint64_t hash) const {
    // No name is carried twice, so nothing is spilled (a spill sets
    // severalOfAName_) and the first match is the only one.
    for (std::size_t d = 0; d < kWindow; ++d) {
        const Slot &slot = slots_[(hash + d) & mask_];
        if (!slot.record)
            break;
        if (slot.hash == static_cast<std::uint32_t>(hash) && NamesEqual(name, nameOf_(slot.record)))
            return {slot.record, 1};
    }
    return {nullptr, 0};
}

NameTable::Match NameTable::FindAmongSeveral(const char *name, std::uint64_t hash) const {
    Match match{nullptr, 0};
    Order first = 0;
    for (std::size_t d = 0; d < kWindow; ++d) {
        const Slot &slot = slots_[(hash + d) & mask_];
        if (!slot.record)
            break;
        if (slot.hash != static_cast<std::uint32_t>(hash) || !NamesEqual(name, nameOf_(slot.record)))
            continue;
        if (match.count++ == 0 || slot.order < first) {
            match.record = slot.record;
            first = slot.order;
        }
    }
    if (spillCount_) {
        std::size_t at = SpillLowerBound(name);
        for (std::size_t n = 0; n < 2 && at + n < spillCount_; ++n) {
            const Spilled &spilled = spill_[at + n];
            if (CompareNames(nameOf_(spilled.record), name) != 0)
                break;
            // The first spilled one of the name was added before the rest.
            if (match.count++ == 0 || (n == 0 && spilled.order < first)) {
                match.record = spilled.record;
                first = spilled.order;
            }
        }
    }
    match.count = std::min(match.count, 2);
    return match;
}

} // namespace setwick::detail::toolbox
