#include "memory.h"

#include <atomic>
#include <cstdlib>
#include <cstring>

namespace toolbox {

namespace {

// Different threads may own different objects, so the counters are atomic;
// they only mean something in the single-threaded tests that arm them.
std::atomic<long> g_failAt{0};
std::atomic<long> g_count{0};

bool ShouldFail() {
    long n = g_count.fetch_add(1, std::memory_order_relaxed) + 1;
    long failAt = g_failAt.load(std::memory_order_relaxed);
    if (failAt != 0 && n == failAt) {
        g_failAt.store(0, std::memory_order_relaxed);
        return true;
    }
    return false;
}

} // namespace

void *Allocate(std::size_t size) {
    if (ShouldFail())
        return nullptr;
    return std::malloc(size == 0 ? 1 : size);
}

void *AllocateZeroed(std::size_t size) {
    if (ShouldFail())
        return nullptr;
    return std::calloc(1, size == 0 ? 1 : size);
}

void *Reallocate(void *block, std::size_t size) {
    if (ShouldFail())
        return nullptr;
    return std::realloc(block, size == 0 ? 1 : size);
}

void Release(void *block) { std::free(block); }

char *CopyText(const char *text, std::size_t length) {
    char *copy = static_cast<char *>(Allocate(length + 1));
    if (copy) {
        std::memcpy(copy, text, length);
        copy[length] = '\0';
    }
    return copy;
}

char *CopyText(const char *text) { return CopyText(text, std::strlen(text)); }

void FailAllocationAt(long k) {
    g_count.store(0, std::memory_order_relaxed);
    g_failAt.store(k, std::memory_order_relaxed);
}

long AllocationsSinceArmed() { return g_count.load(std::memory_order_relaxed); }

} // namespace toolbox
