// Character classes of the "C" locale, whatever locale the process has set.
// A GTK program runs in the user's locale, where <ctype.h> may call 0xA0 white
// space or fold 0xE9; a file must mean the same to every user, so the library
// classifies bytes only through these.
#pragma once

#include <cstdint>

namespace setwick::detail::toolbox {

// Space, tab, line feed, vertical tab, form feed, carriage return.
constexpr bool IsSpace(unsigned char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
constexpr bool IsDigit(unsigned char c) { return c >= '0' && c <= '9'; }
constexpr bool IsControl(unsigned char c) { return c < 0x20 || c == 0x7F; }
constexpr unsigned char ToUpper(unsigned char c) { return (c >= 'a' && c <= 'z') ? c - ('a' - 'A') : c; }
// ToUpper of each of eight bytes at once.
constexpr std::uint64_t ToUpperEightBytes(std::uint64_t x) {
    constexpr std::uint64_t ones = 0x0101010101010101ull;
    std::uint64_t low = x & (0x7F * ones);
    std::uint64_t atLeastA = low + (0x80 - 'a') * ones;   // high bit set where byte >= 'a'
    std::uint64_t aboveZ = low + (0x80 - 'z' - 1) * ones; // high bit set where byte > 'z'
    std::uint64_t lower = atLeastA & ~aboveZ & ~x & (0x80 * ones);
    return x - (lower >> 2); // 0x80 >> 2 == 0x20, the case bit
}

} // namespace setwick::detail::toolbox
namespace toolbox = setwick::detail::toolbox;
