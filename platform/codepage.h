// Multi-byte mode: whether the process's code page is a double-byte one, and
// which byte values open a two-byte character in it.
//
// The mode is one process-wide setting, fixed at first use, so that a program
// that sets its locale before using the library gets the mode of that locale.
// INI_CODEPAGE names the code page when it is set (932, 936, 949 or 950 switch
// the mode on; any other value switches it off); otherwise the character set
// of the current locale decides.  The library never calls setlocale itself.
#pragma once

#include <atomic>

namespace platform {

struct LeadByteTable {
    bool multiByte; // any lead bytes at all
    int codePage;   // 932, 936, 949, 950, or 0 when the mode is off
    bool lead[256]; // lead[b]: byte b opens a double-byte character
};

namespace detail {
// Filled in on first use.  The hot paths test one flag (a plain load on
// common processors) instead of a function-local static's guard.
extern LeadByteTable codePage;
extern std::atomic<bool> codePageReady;
const LeadByteTable &InitCodePage();
} // namespace detail

inline const LeadByteTable &CodePage() {
    return detail::codePageReady.load(std::memory_order_acquire) ? detail::codePage : detail::InitCodePage();
}
inline bool IsMultiByte() { return CodePage().multiByte; }
inline bool IsLeadByte(unsigned char byte) { return CodePage().lead[byte]; }

} // namespace platform
