// A hash table of named records (sections or items), keyed by their names
// under the name comparison of names.h.
//
// It only accelerates lookups in a PointerList: it holds the same records,
// owns none of them, and says how many records of a name there are, so that
// the caller can still return exactly the record its list search would.
// Open addressing with linear probing; several records may share a name.
#pragma once

#include <cstddef>
#include <cstdint>

namespace toolbox {

class PointerList;

class NameTable {
  public:
    using NameOf = const char *(*)(const void *record);

    explicit NameTable(NameOf nameOf) : nameOf_(nameOf) {}
    NameTable(const NameTable &) = delete;
    NameTable &operator=(const NameTable &) = delete;
    ~NameTable();

    // Fills the table with every record of the list; false when memory is
    // short (the table is then empty).
    bool Build(const PointerList &records);
    bool Add(void *record);
    // Takes the record out (found by its pointer); nothing if it is not held.
    void Remove(const void *record);

    struct Match {
        void *record; // one record of the name, or null
        int count;    // how many records carry the name, counting at most 2
    };
    Match Find(const char *name) const;
    // The same, for a caller that already holds HashName(name).
    Match Find(const char *name, std::uint64_t hash) const;

  private:
    struct Slot {
        std::uint64_t hash;
        void *record; // null: free slot
    };
    bool Grow();
    void Place(std::uint64_t hash, void *record);
    // Places a record of a table with room, counting it when its name is
    // already held.
    void PlaceCounted(void *record);

    // Slot of the first record of the name after `start`, or -1.
    long Next(std::uint64_t hash, const char *name, std::size_t start) const;
    long First(std::uint64_t hash, const char *name) const;
    // Slot holding exactly this record, or -1.
    long SlotOf(const void *record) const;

    NameOf nameOf_;
    Slot *slots_ = nullptr;
    std::size_t mask_ = 0; // capacity - 1; capacity is a power of two
    std::size_t used_ = 0;
    // Records beyond the first of their name.  While it is 0, a search can
    // stop at the first match instead of walking the rest of the probe run.
    std::size_t extraRecords_ = 0;
};

} // namespace toolbox
