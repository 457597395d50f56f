// strtod's syntax in the "C" locale over std::from_chars, which no locale
// touches: the runtime's own strtod in the "C" locale (_strtod_l of
// msvcrt.dll, which MinGW links) reads neither infinities, NaN nor
// hexadecimal texts.
#include <cctype>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstring>

#include "platform/c_locale.h"

namespace setwick::detail::platform {

namespace {

bool IsCSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// Whether a number from_chars found out of range, [first, last), is too
// small rather than too large: its exponent is negative, or it has none and
// no digit but 0 before the point.  strtod answers 0 then, else HUGE_VAL.
bool Underflows(const char *first, const char *last, bool hexadecimal) {
    char exponent = hexadecimal ? 'p' : 'e'; // 'e' is a digit of a hexadecimal number
    for (const char *c = first; c < last; ++c)
        if ((*c | 0x20) == exponent)
            return c[1] == '-';
    for (const char *c = first; c < last && *c != '.'; ++c)
        if (*c != '0')
            return false;
    return true;
}

} // namespace

double ParseDoubleInCLocale(const char *text, char **end) {
    const char *p = text;
    while (IsCSpace(*p))
        ++p;
    bool negative = *p == '-';
    if (*p == '+' || *p == '-')
        ++p;
    if (*p == '-') { // from_chars would take a second sign
        *end = const_cast<char *>(text);
        return 0;
    }
    std::chars_format format = std::chars_format::general;
    // "0x" followed by a hexadecimal digit or a point: the prefix belongs to
    // the number; otherwise the number is the 0 alone.
    if (p[0] == '0' && (p[1] | 0x20) == 'x' && (std::isxdigit(static_cast<unsigned char>(p[2])) || p[2] == '.')) {
        format = std::chars_format::hex;
        p += 2;
    }
    const char *last = p + std::strlen(p);
    double value = 0;
    std::from_chars_result result = std::from_chars(p, last, value, format);
    if (result.ec == std::errc::invalid_argument) {
        *end = const_cast<char *>(text);
        return 0;
    }
    if (result.ec == std::errc::result_out_of_range) {
        errno = ERANGE;
        value = Underflows(p, result.ptr, format == std::chars_format::hex) ? 0.0 : HUGE_VAL;
    }
    // from_chars reads "inf", "infinity" and "nan(...)" as strtod does.
    *end = const_cast<char *>(result.ptr);
    return negative ? -value : value;
}

} // namespace setwick::detail::platform
