// A hash table of named records (sections or items), keyed by their names
// under the name comparison of names.h.
//
// It only accelerates lookups in a PointerList: it holds the same records,
// owns none of them, and tells how many records carry a name and which of
// them was added first, so that the caller can return exactly the record
// its list search would.
//
// Its cost stays bounded whatever the names.  Open addressing with linear
// probing, but a record is placed within kWindow slots of its home slot and
// no search looks further.  Records that find no room there, because their
// names collide (equal names always share their hash, and whoever knows
// the hash can choose names that share it too), go to the spill instead: an
// array in name order, searched by bisection.  A lookup therefore compares
// at most kWindow names and then bisects the spill, which ordinary names,
// spread by the keyed hash, hardly ever reach.
#pragma once

#include <cstddef>
#include <cstdint>

#include "memory.h"
#include "names.h"
#include "pointer_list.h"

namespace setwick::detail::toolbox {

class NameTable {
  public:
    using NameOf = const char *(*)(const void *record);

    explicit NameTable(NameOf nameOf) : nameOf_(nameOf) {}
    NameTable(const NameTable &) = delete;
    NameTable &operator=(const NameTable &) = delete;
    ~NameTable();

    // Fills the table with every record of the list, taken as added in list
    // order; false when memory is short (the table is then empty).
    bool Build(const PointerList &records);
    // The same, for records whose names `nameSpanOf(record)` gives with
    // their lengths (a Span) without a call: a first lookup in a list builds
    // its table, so the build hashes and places each record inline.
    template <typename NameSpanOf> bool Build(const PointerList &records, NameSpanOf nameSpanOf);
    // A new table built from the list so, made in one block from Allocate
    // together with the slots the records need: a table made on a first
    // lookup costs one allocation.  The block is released whole (Release)
    // after the table's destructor has run.  Null when memory is short.
    template <typename NameSpanOf>
    static NameTable *MakeBuilt(NameOf nameOf, const PointerList &records, NameSpanOf nameSpanOf);
    // Adds a record as added after all those held; false when memory is
    // short (the table then holds what it held).
    bool Add(void *record);
    // The same, for a caller that already holds HashName of its name.
    bool Add(void *record, std::uint64_t hash);
    // Takes the record out (found by its pointer); nothing if it is not held.
    void Remove(const void *record);

    struct Match {
        void *record; // of the records of the name, the one added first; null for none
        int count;    // how many records carry the name, counting at most 2
    };
    Match Find(const char *name) const;
    // The same, for a caller that already holds HashName(name).
    Match Find(const char *name, std::uint64_t hash) const;
    // False when no name is carried by several records.
    bool MayHoldSeveralOfAName() const { return severalOfAName_; }

    // Slots searched from a name's home slot at most.
    static constexpr std::size_t kWindow = 64;

  private:
    // Sixteen bytes: the low half of the name's hash (enough for its home
    // slot, and to rule out most other names without comparing them), and
    // when the record was added.
    using Order = std::uint32_t;
    struct Slot {
        std::uint32_t hash;
        Order order;
        void *record; // null: free slot
    };
    // A record in the spill.  The spill is kept twice: in name order (and
    // among equal names in the order records were added) for searches, and
    // in the order of the records' addresses, so that taking out one of
    // many records of a name costs a bisection too.
    struct Spilled {
        void *record;
        Order order;
    };

    // Find, while no name is carried by several records.
    Match FindOnly(const char *name, std::uint64_t hash) const;
    Match FindAmongSeveral(const char *name, std::uint64_t hash) const;
    // Puts the record into a free slot of its window; false when there is
    // none.
    bool Place(std::uint32_t hash, void *record, Order order);
    // The same, while a table is built: notes in severalOfAName_ whether a
    // record of the name is held already.
    bool PlaceNoting(std::uint32_t hash, void *record, Order order);
    template <bool kNoting> bool PlaceInWindow(std::uint32_t hash, void *record, Order order);
    // Doubles the slots; false, with nothing changed, when memory is short.
    bool Grow();
    bool ReserveSpill(std::size_t count);
    // Inserts into the spill, which has room for it.
    void Spill(void *record, Order order);
    void Unspill(const void *record);
    // The first spilled record whose name does not order before `name`.
    std::size_t SpillLowerBound(const char *name) const;
    // Where the entry belongs in each order of the spill.
    std::size_t ByNamePosition(const Spilled &spilled) const;
    std::size_t ByRecordPosition(const void *record) const;
    int CompareSpilled(const Spilled &a, const Spilled &b) const;
    // HashName of the record's name.
    std::uint64_t HashOf(const void *record) const { return HashName(nameOf_(record)); }
    // Slots for `count` records and one more, at most three quarters full.
    static std::size_t CapacityFor(std::size_t count);
    // A build: an empty table with room for `count` records; false when
    // memory is short.
    bool StartBuild(std::size_t count);
    // The block of a table from MakeBuilt, the table made in it, empty with
    // room for `count` records; null when memory is short.
    static NameTable *MakeEmptyInOneBlock(NameOf nameOf, std::size_t count);
    // Places every record of the list in an empty table with room for them;
    // false when memory is short (the table is then empty).
    template <typename NameSpanOf> bool Fill(const PointerList &records, NameSpanOf nameSpanOf);
    // Puts the next record of a build in place; false when memory is short
    // (the table is then empty).  Most records find a free slot a step or
    // two from home past records of other hashes; a record of the same
    // hash on the way (perhaps the same name, which a build must note) or
    // a full window takes the careful path.
    bool PlaceBuilt(std::uint32_t hash, void *record) {
        for (std::size_t d = 0; d < kWindow; ++d) {
            Slot &slot = slots_[(hash + d) & mask_];
            if (!slot.record) {
                slot = {hash, nextOrder_++, record};
                ++used_;
                return true;
            }
            if (slot.hash == hash)
                break;
        }
        return PlaceBuiltFurther(hash, record);
    }
    bool PlaceBuiltFurther(std::uint32_t hash, void *record);
    void FinishBuild();
    void Clear();

    NameOf nameOf_;
    Slot *slots_ = nullptr;
    // The slots that came in the table's own block (MakeBuilt), released
    // with it and never on their own.
    Slot *slotsInBlock_ = nullptr;
    std::size_t mask_ = 0; // capacity - 1; capacity is a power of two
    std::size_t used_ = 0;
    Spilled *spill_ = nullptr;    // in name order
    Spilled *byRecord_ = nullptr; // the same, in address order
    std::size_t spillCount_ = 0;
    std::size_t spillCapacity_ = 0;
    Order nextOrder_ = 1;
    // Some name may be carried by several records.  While it is false, a
    // search stops at its first match.
    bool severalOfAName_ = false;
};

template <typename NameSpanOf> bool NameTable::Build(const PointerList &records, NameSpanOf nameSpanOf) {
    return StartBuild(static_cast<std::size_t>(records.Count())) && Fill(records, nameSpanOf);
}

template <typename NameSpanOf>
NameTable *NameTable::MakeBuilt(NameOf nameOf, const PointerList &records, NameSpanOf nameSpanOf) {
    NameTable *table = MakeEmptyInOneBlock(nameOf, static_cast<std::size_t>(records.Count()));
    if (table && !table->Fill(records, nameSpanOf)) {
        table->~NameTable();
        Release(table);
        return nullptr;
    }
    return table;
}

template <typename NameSpanOf> bool NameTable::Fill(const PointerList &records, NameSpanOf nameSpanOf) {
    const NameHasher hash;
    for (void *record : records) {
        Span name = nameSpanOf(record);
        if (!PlaceBuilt(static_cast<std::uint32_t>(hash(name.begin, name.length)), record))
            return false;
    }
    FinishBuild();
    return true;
}

} // namespace setwick::detail::toolbox
namespace toolbox = setwick::detail::toolbox;
