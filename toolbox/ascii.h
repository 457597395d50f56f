// Character classes of the "C" locale, whatever locale the process has set.
// A GTK program runs in the user's locale, where <ctype.h> may call 0xA0 white
// space or fold 0xE9; a file must mean the same to every user, so the library
// classifies bytes only through these.
#pragma once

namespace toolbox {

// Space, tab, line feed, vertical tab, form feed, carriage return.
constexpr bool IsSpace(unsigned char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
constexpr bool IsDigit(unsigned char c) { return c >= '0' && c <= '9'; }
constexpr bool IsControl(unsigned char c) { return c < 0x20 || c == 0x7F; }
constexpr unsigned char ToUpper(unsigned char c) { return (c >= 'a' && c <= 'z') ? c - ('a' - 'A') : c; }

} // namespace toolbox
