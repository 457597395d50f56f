// Memory for the many small records and texts of one owner (an INI object),
// taken from a few large chunks and given back all at once.
//
// Reading a file makes one record per section and item, each with its
// texts; taking each from the C heap costs a call, a header and a free
// again at the end, and was most of a read.  Here a record costs a pointer
// bump, and disposing of the owner frees a chunk per many records.
//
// A long-lived owner also removes and replaces records.  A block given back
// with Free() goes to the free list of its size class (sizes rounded up to
// 8 bytes) and serves the next request of that class, so an owner whose
// records come and go holds steady memory instead of growing.  Blocks
// larger than kLargestPooled are taken from the heap one by one (still
// freed with the arena), so a huge value never pins a chunk of its own size.
//
// Every chunk and large block comes through toolbox::Allocate: when memory
// is short, the failing allocation is the arena's own growth, and the
// request that needed it gets null.  Under AddressSanitizer free blocks and
// the unused ends of blocks are poisoned, so a use after Free() or a write
// past a record is still caught, as it is for heap blocks.
#pragma once

#include <cstddef>
#include <cstdint>

namespace setwick::detail::toolbox {

class Arena {
  public:
    static constexpr std::size_t kAlignment = 8;
    static constexpr std::size_t kLargestPooled = 1024;

    Arena() = default;
    Arena(const Arena &) = delete;
    Arena &operator=(const Arena &) = delete;
    ~Arena() { ReleaseAll(); }

    // A block of `size` bytes aligned to kAlignment; null when memory is
    // short.  A size of 0 is taken as 1.
    void *Allocate(std::size_t size);
    // Gives back a block from Allocate, with the size it was asked for.
    // Null does nothing.
    void Free(void *block, std::size_t size);
    // A copy of the first `length` bytes of `text`, terminated; null when
    // memory is short.  Free it with length + 1.
    char *CopyText(const char *text, std::size_t length);
    // Frees every chunk and large block: every block handed out is gone.
    void ReleaseAll();

    // A block's size as a record may keep it for Free, in a few bits: every
    // size above kLargestPooled is freed alike, so larger ones are capped.
    static constexpr std::uint32_t KeptSize(std::size_t size) {
        return static_cast<std::uint32_t>(size > kLargestPooled ? kLargestPooled + 1 : size);
    }

  private:
    struct Chunk;
    struct Large;
    static constexpr std::size_t kClasses = kLargestPooled / kAlignment;

    void *AllocateLarge(std::size_t size);
    void FreeLarge(void *block);
    // Starts a chunk with room for at least `size` bytes; the rest of the
    // current one goes to the free lists.  False when memory is short.
    bool Grow(std::size_t size);
    // Puts a block of a pooled (rounded) size on its free list.
    void Pool(void *block, std::size_t rounded);

    char *cursor_ = nullptr; // free space of the newest chunk
    char *limit_ = nullptr;
    Chunk *chunks_ = nullptr;
    std::size_t nextChunkSize_ = 0;
    // Head of each size class's free list, made on the first Free().
    void **freeLists_ = nullptr;
    Large *large_ = nullptr;
};

} // namespace setwick::detail::toolbox
namespace toolbox = setwick::detail::toolbox;
