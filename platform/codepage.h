// Multi-byte mode: whether the process's code page is a double-byte one, and
// which byte values open a two-byte character in it.
//
// The mode is one process-wide setting, fixed at first use, so that a program
// that sets its locale before using the library gets the mode of that locale.
// INI_CODEPAGE names the code page when it is set (932, 936, 949 or 950 switch
// the mode on; any other value switches it off); otherwise the system's code
// page decides: the ANSI code page on Windows, the character set of the
// current locale elsewhere.  The library never calls setlocale itself.
#pragma once

#include <atomic>

namespace setwick::detail::platform {

struct LeadByteTable {
    bool multiByte;  // any lead bytes at all
    int codePage;    // 932, 936, 949, 950, or 0 when the mode is off
    bool lead[256];  // lead[b]: byte b opens a double-byte character
    bool trail[256]; // trail[b]: byte b can close one

    // The one rule every scanner of text follows, so that escaping, trimming,
    // cutting, comparing, writing and reading always agree on where a
    // character ends: a lead byte and the byte after it are one character
    // when that byte can be a trail byte of the code page; any other byte,
    // a lead byte before a byte that cannot follow it (a control byte, the
    // terminator) among them, is a character by itself.
    //
    // The width in bytes, 1 or 2, of the character at `p` in a terminated
    // text (p[0] not the terminator).
    int CharacterLength(const char *p) const {
        auto b = reinterpret_cast<const unsigned char *>(p);
        return lead[b[0]] && trail[b[1]] ? 2 : 1;
    }
    // The same in a text that ends at `end` (p before end).
    int CharacterLength(const char *p, const char *end) const {
        auto b = reinterpret_cast<const unsigned char *>(p);
        return lead[b[0]] && end - p > 1 && trail[b[1]] ? 2 : 1;
    }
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
inline int CharacterLength(const char *p) { return CodePage().CharacterLength(p); }
inline int CharacterLength(const char *p, const char *end) { return CodePage().CharacterLength(p, end); }

// The code page the system runs the process in, as a Windows code page
// number: on Windows the ANSI code page (GetACP); elsewhere the one whose
// lead bytes the current locale's character set shares (Shift_JIS gives
// 932), or 0 for a character set without lead bytes.
int SystemCodePage();

// For tests and fuzz targets only: switches the whole process to the code
// page (932, 936, 949, 950, or any other number for single-byte mode).  No
// other thread may use the library meanwhile.
void UseCodePage(int codePage);

} // namespace setwick::detail::platform
namespace platform = setwick::detail::platform;
