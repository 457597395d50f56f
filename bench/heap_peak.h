// The high-water mark of the C heap over one operation, beside what the
// operation leaves held.  mallinfo2 tells only the heap in use now, so the
// program's malloc, calloc, realloc and free are replaced by ones that pass
// to glibc's and, while a measurement runs, add up the usable size of every
// block given and taken back.  Every library in the process allocates
// through them (GLib and libstdc++ alike), so peers are measured the same
// way.  Outside a measurement each call costs one test of a flag.
//
// Include it in one source file per program: it defines the C allocation
// functions.  Under AddressSanitizer, which replaces them itself, nothing is
// counted and Measure reports no peak (HeapPeak::counted is false).
#pragma once
#include <malloc.h>

#include <cstddef>

#if defined(__SANITIZE_ADDRESS__)
#define SETWICK_BENCH_COUNTS_HEAP 0
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define SETWICK_BENCH_COUNTS_HEAP 0
#endif
#endif
#ifndef SETWICK_BENCH_COUNTS_HEAP
#define SETWICK_BENCH_COUNTS_HEAP 1
#endif

namespace heap_peak {

// Bytes given and not taken back since the measurement began (negative when
// it frees blocks made before it), and the most there were at any moment.
struct Count {
    bool on = false;
    long long live = 0;
    long long peak = 0;
};

inline Count g_count;

inline void Add(void *block) {
    if (block) {
        g_count.live += static_cast<long long>(malloc_usable_size(block));
        if (g_count.live > g_count.peak)
            g_count.peak = g_count.live;
    }
}

inline void Take(void *block) {
    if (block)
        g_count.live -= static_cast<long long>(malloc_usable_size(block));
}

} // namespace heap_peak

#if SETWICK_BENCH_COUNTS_HEAP
extern "C" {
void *__libc_malloc(std::size_t size);
void *__libc_calloc(std::size_t count, std::size_t size);
void *__libc_realloc(void *block, std::size_t size);
void *__libc_memalign(std::size_t alignment, std::size_t size);
void __libc_free(void *block);

void *malloc(std::size_t size) noexcept {
    void *block = __libc_malloc(size);
    if (heap_peak::g_count.on)
        heap_peak::Add(block);
    return block;
}

void *calloc(std::size_t count, std::size_t size) noexcept {
    void *block = __libc_calloc(count, size);
    if (heap_peak::g_count.on)
        heap_peak::Add(block);
    return block;
}

// A block that moves is counted out and back in; one that grows in place
// changes by the difference, which Take and Add give as well.
void *realloc(void *block, std::size_t size) noexcept {
    if (!heap_peak::g_count.on)
        return __libc_realloc(block, size);
    long long before = block ? static_cast<long long>(malloc_usable_size(block)) : 0;
    void *moved = __libc_realloc(block, size);
    if (moved) {
        heap_peak::g_count.live -= before;
        heap_peak::Add(moved);
    } else if (size == 0) {
        heap_peak::g_count.live -= before; // glibc frees the block
    }
    return moved;
}

// Aligned blocks come back through free: they are counted like the others.
void *aligned_alloc(std::size_t alignment, std::size_t size) noexcept {
    void *block = __libc_memalign(alignment, size);
    if (heap_peak::g_count.on)
        heap_peak::Add(block);
    return block;
}

void *memalign(std::size_t alignment, std::size_t size) noexcept { return aligned_alloc(alignment, size); }

int posix_memalign(void **result, std::size_t alignment, std::size_t size) noexcept {
    void *block = aligned_alloc(alignment, size);
    if (!block)
        return 12; // ENOMEM
    *result = block;
    return 0;
}

void free(void *block) noexcept {
    if (heap_peak::g_count.on)
        heap_peak::Take(block);
    __libc_free(block);
}
}
#endif

namespace heap_peak {

struct Measured {
    bool counted;   // false under a sanitizer: peak and held are 0
    long long held; // usable bytes left by the operation
    long long peak; // usable bytes at its highest moment, from its start
};

// Runs `operation` and counts the heap it holds at its peak and at its end.
template <typename Operation> Measured Measure(Operation operation) {
    g_count = Count{true, 0, 0};
    operation();
    Count seen = g_count;
    g_count.on = false;
    return {SETWICK_BENCH_COUNTS_HEAP != 0, seen.live, seen.peak};
}

} // namespace heap_peak
