// Randomness from the system.
#pragma once

#include <cstddef>
#include <cstdint>

namespace setwick::detail::platform {

// A random 64-bit key drawn once per process from the system's generator, on
// first use.  It seeds the hash of names, so that a text cannot be written in
// advance to make names collide.  Should the system give no randomness, the
// key mixes the clock and addresses instead.
std::uint64_t ProcessKey();

// Fills `size` bytes from the system's generator (getrandom on Linux,
// BCryptGenRandom on Windows); false when it gives fewer.
bool FillFromSystem(void *bytes, std::size_t size);

} // namespace setwick::detail::platform
namespace platform = setwick::detail::platform;
