// Number texts of the library: the integer syntax of the typed gets, and the
// decimal texts of doubles, both independent of the process locale.
//
// A GTK program runs in the user's locale, where printf writes "2,5" and
// strtod stops at "2.5"; a file must mean the same to every user, so doubles
// are formatted and parsed as in the "C" locale whatever the process has set.
#pragma once

#include <cstddef>

namespace setwick::detail::toolbox {

// Integer syntax: white space, then at most one sign directly followed by
// decimal digits, then only white space.  No other byte is allowed, and at
// least one digit is needed.  The magnitude is checked as each digit is added
// against the largest unsigned value of the type's width, then the signed
// value against the type's range.  The unsigned forms accept "+" but no "-"
// at all, not even on zero.  On success the value is stored and true
// returned; otherwise the value is left alone.
bool StrToInt(const char *text, int *value);
bool StrToUInt(const char *text, unsigned int *value);
bool StrToLongLong(const char *text, long long *value);
bool StrToULongLong(const char *text, unsigned long long *value);

// True when the text holds anything but white space.
bool HasNonWhiteSpace(const char *text);

// Enough for every text FormatDouble writes, terminator included.
constexpr std::size_t kDoubleTextSize = 32;

// The text printf's "%.16g" writes in the "C" locale ("0.1", "1e+20"), except
// that infinities are written "Inf" and "-Inf", the words ParseDouble's
// callers read back, and every NaN "NaN".  Terminated; returns the length.
std::size_t FormatDouble(double value, char (&text)[kDoubleTextSize]);

// strtod in the "C" locale: leading white space skipped, then the longest
// decimal or hexadecimal floating-point number, "inf", "infinity" or "nan"
// (any case).  The converted value is always stored, 0 when nothing converts.
// True only when the whole text was consumed and no range error occurred: an
// overflow, or an underflow that loses the value to zero.  A result in the
// subnormal range is kept, since FormatDouble writes such texts.
bool ParseDouble(const char *text, double *value);

} // namespace setwick::detail::toolbox
namespace toolbox = setwick::detail::toolbox;
