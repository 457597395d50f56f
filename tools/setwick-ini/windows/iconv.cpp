/*
 * Converts text from a Windows code page to UTF-8, one character at a time by way of UTF-16.
 * iconv_open checks the pair and keeps the code page number in a heap object, which iconv reads
 * and iconv_close deletes. Nothing else is remembered between calls, so the caller's pointers and
 * counts are the only record of progress.
 */
#include "iconv.h"

#include <windows.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <new>

struct CodePageConverter {
    UINT codePage;
};

namespace {

iconv_t Refused() {
    errno = EINVAL;
    return reinterpret_cast<iconv_t>(-1);
}

// The bytes of the character at `in` in the code page: 2 for a lead byte of
// a double-byte code page, else 1.
std::size_t CharacterLength(UINT codePage, const char *in) {
    return IsDBCSLeadByteEx(codePage, static_cast<BYTE>(*in)) ? 2 : 1;
}

} // namespace

iconv_t iconv_open(const char *to, const char *from) {
    if (std::strcmp(to, "UTF-8") != 0)
        return Refused();
    UINT codePage = std::strcmp(from, "UTF-8") == 0    ? CP_UTF8
                    : std::strncmp(from, "CP", 2) == 0 ? static_cast<UINT>(std::atoi(from + 2))
                                                       : 0;
    CPINFO info;
    // Zero stands for an unknown name or a number atoi could not read; it has to be refused here
    // because Windows takes code page 0 as the system default.
    if (codePage == 0 || codePage == CP_UTF8 || !GetCPInfo(codePage, &info))
        return Refused();
    auto converter = new (std::nothrow) CodePageConverter{codePage};
    return converter ? converter : Refused();
}

std::size_t iconv(iconv_t converter, char **in, std::size_t *inLeft, char **out, std::size_t *outLeft) {
    if (!in || !*in)
        return 0;
    while (*inLeft > 0) {
        std::size_t length = CharacterLength(converter->codePage, *in);
        if (length > *inLeft) {
            errno = EINVAL;
            return static_cast<std::size_t>(-1);
        }
        wchar_t wide[2];
        int units =
            MultiByteToWideChar(converter->codePage, MB_ERR_INVALID_CHARS, *in, static_cast<int>(length), wide, 2);
        char utf8[8];
        int bytes = units > 0 ? WideCharToMultiByte(CP_UTF8, 0, wide, units, utf8, sizeof utf8, nullptr, nullptr) : 0;
        if (bytes <= 0) {
            errno = EILSEQ;
            return static_cast<std::size_t>(-1);
        }
        // The pointers and counts move only after this check, so a character that does not fit
        // stays unread. In CP1252, byte 0x80 becomes three bytes (E2 82 AC); with two left, *in
        // still points at 0x80.
        if (static_cast<std::size_t>(bytes) > *outLeft) {
            errno = E2BIG;
            return static_cast<std::size_t>(-1);
        }
        std::memcpy(*out, utf8, static_cast<std::size_t>(bytes));
        *out += bytes;
        *outLeft -= static_cast<std::size_t>(bytes);
        *in += length;
        *inLeft -= length;
    }
    return 0;
}

int iconv_close(iconv_t converter) {
    delete converter;
    return 0;
}
