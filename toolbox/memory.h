// The one door through which the library allocates.  Blocks come from the C
// heap, so a block handed to a caller is released with free().  A test can make
// the k-th allocation from now on fail, to prove every out-of-memory path.
#pragma once

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <memory>

#include "platform/failure_seam.h"

namespace setwick::detail::toolbox {

void *Allocate(std::size_t size);
void *AllocateZeroed(std::size_t size);
void *Reallocate(void *block, std::size_t size);
void Release(void *block);

// A heap copy of the first `length` bytes of `text`, terminated; null when
// memory is short.
char *CopyText(const char *text, std::size_t length);
char *CopyText(const char *text);

// Owning handle over a block from Allocate: a routine that holds one needs no
// Release on any of its exit paths.  It never throws, so it may live behind
// the C API.
struct Releaser {
    void operator()(void *block) const { Release(block); }
};
template <typename T> using Owned = std::unique_ptr<T, Releaser>;

// An owned, uninitialised block of `count` objects of a trivial type; empty
// when memory is short or the size would overflow.
template <typename T> Owned<T> AllocateOwned(std::size_t count = 1) {
    if (count > static_cast<std::size_t>(-1) / sizeof(T))
        return Owned<T>();
    return Owned<T>(static_cast<T *>(Allocate(sizeof(T) * count)));
}

// Resizes an owned block of `count` objects as Reallocate does; false, with
// the block as it was, when memory is short or the size would overflow.
template <typename T> bool ReallocateOwned(Owned<T> &block, std::size_t count) {
    if (count > static_cast<std::size_t>(-1) / sizeof(T))
        return false;
    void *moved = Reallocate(block.get(), sizeof(T) * count);
    if (!moved)
        return false;
    static_cast<void>(block.release()); // moved, or freed by the move
    block.reset(static_cast<T *>(moved));
    return true;
}

// Grows an owned array of `capacity` entries to hold `needed`,
// geometrically: to twice its size, or less when `expected` (0: not known)
// says that fewer entries will come in all.  A little more than the expected
// number is taken, and never less than an eighth more than before, so that
// an estimate a little short still grows the array in a few steps.  False,
// with the array as it was, when memory is short.
template <typename T>
bool GrowOwned(Owned<T> &block, std::size_t &capacity, std::size_t needed, std::size_t expected = 0) {
    if (needed <= capacity)
        return true;
    std::size_t grown = capacity < 64 ? 64 : capacity * 2;
    if (expected > 0 && capacity >= 64)
        grown = std::clamp(expected + expected / 16, capacity + capacity / 8, grown);
    grown = std::max(needed, grown);
    if (!ReallocateOwned(block, grown))
        return false;
    capacity = grown;
    return true;
}

// Every allocation passes this seam; an armed failure gives null.
platform::FailureSeam &AllocationSeam();

// Test hook: the `k`-th allocation from now on (1 = the next one) fails, and
// every one after it succeeds again.  0 switches failures off.
inline void FailAllocationAt(long k) { AllocationSeam().FailAt(k, ENOMEM); }
// Allocations made since the last FailAllocationAt call.
inline long AllocationsSinceArmed() { return AllocationSeam().CallsSinceArmed(); }

} // namespace setwick::detail::toolbox
namespace toolbox = setwick::detail::toolbox;
