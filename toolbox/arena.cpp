#include "arena.h"

#include <cstring>

#include "memory.h"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#define SETWICK_POISON(address, size) ASAN_POISON_MEMORY_REGION(address, size)
#define SETWICK_UNPOISON(address, size) ASAN_UNPOISON_MEMORY_REGION(address, size)
#else
#define SETWICK_POISON(address, size) ((void)(address), (void)(size))
#define SETWICK_UNPOISON(address, size) ((void)(address), (void)(size))
#endif

namespace setwick::detail::toolbox {

namespace {

// The first chunk holds a small file's records (a settings file of ten
// lines needs well under a kilobyte); each next one doubles, up to a size
// that stays below the C heap's threshold for mapping blocks of their own,
// which would cost page faults on every read.
constexpr std::size_t kFirstChunk = 1024;
constexpr std::size_t kLargestChunk = 64 * 1024;

constexpr std::size_t Rounded(std::size_t size) {
    return size == 0 ? Arena::kAlignment : (size + Arena::kAlignment - 1) & ~(Arena::kAlignment - 1);
}

constexpr std::size_t ClassOf(std::size_t rounded) { return rounded / Arena::kAlignment - 1; }

} // namespace

struct Arena::Chunk {
    Chunk *next;
};

// A large block's header: the blocks form a list, so that ReleaseAll finds
// them and Free can unlink one.  Two pointers keep the block 16-aligned.
struct Arena::Large {
    Large *previous;
    Large *next;
};

void *Arena::Allocate(std::size_t size) {
    std::size_t rounded = Rounded(size);
    if (rounded > kLargestPooled)
        return AllocateLarge(size);
    void *block = nullptr;
    if (freeLists_) {
        void *&head = freeLists_[ClassOf(rounded)];
        if (head) {
            block = head;
            SETWICK_UNPOISON(block, sizeof(void *));
            head = *static_cast<void **>(block);
        }
    }
    if (!block) {
        if (static_cast<std::size_t>(limit_ - cursor_) < rounded && !Grow(rounded))
            return nullptr;
        block = cursor_;
        cursor_ += rounded;
    }
    SETWICK_UNPOISON(block, size);
    return block;
}

void Arena::Free(void *block, std::size_t size) {
    if (!block)
        return;
    std::size_t rounded = Rounded(size);
    if (rounded > kLargestPooled)
        FreeLarge(block);
    else
        Pool(block, rounded);
}

void Arena::Pool(void *block, std::size_t rounded) {
    if (!freeLists_) {
        // The heads come from the arena itself, so keeping blocks for reuse
        // never needs the heap.  When even that fails, this block is simply
        // not reused; it goes with the arena.
        std::size_t size = sizeof(void *) * kClasses;
        if (static_cast<std::size_t>(limit_ - cursor_) < size && !Grow(size))
            return;
        freeLists_ = reinterpret_cast<void **>(cursor_);
        cursor_ += size;
        SETWICK_UNPOISON(freeLists_, size);
        std::memset(freeLists_, 0, size);
    }
    void *&head = freeLists_[ClassOf(rounded)];
    SETWICK_UNPOISON(block, sizeof(void *));
    *static_cast<void **>(block) = head;
    SETWICK_POISON(block, rounded);
    head = block;
}

bool Arena::Grow(std::size_t size) {
    std::size_t chunkSize = nextChunkSize_ ? nextChunkSize_ : kFirstChunk;
    while (chunkSize - sizeof(Chunk) < size)
        chunkSize *= 2;
    auto chunk = static_cast<Chunk *>(toolbox::Allocate(chunkSize));
    if (!chunk)
        return false;
    // The rest of the current chunk, smaller than the request that did not
    // fit, serves later requests of its size.
    auto rest = static_cast<std::size_t>(limit_ - cursor_);
    if (rest >= kAlignment && freeLists_)
        Pool(cursor_, rest);
    chunk->next = chunks_;
    chunks_ = chunk;
    cursor_ = reinterpret_cast<char *>(chunk) + Rounded(sizeof(Chunk));
    limit_ = reinterpret_cast<char *>(chunk) + chunkSize;
    SETWICK_POISON(cursor_, static_cast<std::size_t>(limit_ - cursor_));
    nextChunkSize_ = chunkSize < kLargestChunk ? chunkSize * 2 : kLargestChunk;
    return true;
}

void *Arena::AllocateLarge(std::size_t size) {
    if (size > static_cast<std::size_t>(-1) - sizeof(Large))
        return nullptr;
    auto large = static_cast<Large *>(toolbox::Allocate(sizeof(Large) + size));
    if (!large)
        return nullptr;
    large->previous = nullptr;
    large->next = large_;
    if (large_)
        large_->previous = large;
    large_ = large;
    return large + 1;
}

void Arena::FreeLarge(void *block) {
    Large *large = static_cast<Large *>(block) - 1;
    (large->previous ? large->previous->next : large_) = large->next;
    if (large->next)
        large->next->previous = large->previous;
    toolbox::Release(large);
}

char *Arena::CopyText(const char *text, std::size_t length) {
    auto copy = static_cast<char *>(Allocate(length + 1));
    if (copy) {
        std::memcpy(copy, text, length);
        copy[length] = '\0';
    }
    return copy;
}

void Arena::ReleaseAll() {
    while (chunks_) {
        Chunk *next = chunks_->next;
        toolbox::Release(chunks_);
        chunks_ = next;
    }
    while (large_)
        FreeLarge(large_ + 1);
    cursor_ = limit_ = nullptr;
    nextChunkSize_ = 0;
    freeLists_ = nullptr;
}

} // namespace setwick::detail::toolbox
