/*
 * Passes each heap request through one shared failure seam before the C heap sees it; releasing a
 * block bypasses the seam.
 */
#include "memory.h"

#include <cstdlib>
#include <cstring>

namespace setwick::detail::toolbox {

namespace {

platform::FailureSeam g_allocations;

bool ShouldFail() { return g_allocations.Pass() != 0; }

} // namespace

platform::FailureSeam &AllocationSeam() { return g_allocations; }

void *Allocate(std::size_t size) {
    if (ShouldFail())
        return nullptr;
    // malloc(0) may return null, which would look like a failure, so an empty request takes one
    // byte.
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
    // A size of 0 could free the block and return null, leaving the caller holding a dangling
    // pointer.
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

} // namespace setwick::detail::toolbox
