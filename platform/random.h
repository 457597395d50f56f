// Randomness from the system.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>

namespace setwick::detail::platform {

namespace detail {
// Drawn on first use.  Every name looked up is hashed with the key, so the
// hot paths test one flag (a plain load on common processors) instead of
// calling out to a function-local static's guard.
extern std::uint64_t processKey;
extern std::atomic<bool> processKeyReady;
std::uint64_t InitProcessKey();
} // namespace detail

// A random 64-bit key drawn once per process from the system's generator, on
// first use.  It seeds the hash of names, so that a text cannot be written in
// advance to make names collide.  Should the system give no randomness, the
// key mixes the clock and addresses instead.
inline std::uint64_t ProcessKey() {
    return detail::processKeyReady.load(std::memory_order_acquire) ? detail::processKey : detail::InitProcessKey();
}

// Fills `size` bytes from the system's generator (getrandom on Linux,
// BCryptGenRandom on Windows); false when it gives fewer.
bool FillFromSystem(void *bytes, std::size_t size);

} // namespace setwick::detail::platform
namespace platform = setwick::detail::platform;
