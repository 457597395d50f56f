// The one door through which the library allocates.  Blocks come from the C
// heap, so a block handed to a caller is released with free().  A test can make
// the k-th allocation from now on fail, to prove every out-of-memory path.
#pragma once

#include <cstddef>

namespace toolbox {

void *Allocate(std::size_t size);
void *AllocateZeroed(std::size_t size);
void *Reallocate(void *block, std::size_t size);
void Release(void *block);

// A heap copy of the first `length` bytes of `text`, terminated; null when
// memory is short.
char *CopyText(const char *text, std::size_t length);
char *CopyText(const char *text);

// Test hook: the `k`-th allocation from now on (1 = the next one) fails, and
// every one after it succeeds again.  0 switches failures off.
void FailAllocationAt(long k);
// Allocations made since the last FailAllocationAt call.
long AllocationsSinceArmed();

} // namespace toolbox
