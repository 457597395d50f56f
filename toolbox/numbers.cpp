#include "numbers.h"

#include <cerrno>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "ascii.h"
#include "platform/c_locale.h"

namespace setwick::detail::toolbox {

namespace {

struct ScannedInteger {
    bool valid;
    bool negative;
    unsigned long long magnitude;
};

// Scans the integer syntax, refusing a magnitude above `limit` as soon as a
// digit takes it there.
ScannedInteger ScanInteger(const char *text, unsigned long long limit) {
    const auto *p = reinterpret_cast<const unsigned char *>(text);
    ScannedInteger result{false, false, 0};
    while (IsSpace(*p))
        ++p;
    if (*p == '+' || *p == '-')
        result.negative = *p++ == '-';
    if (!IsDigit(*p))
        return result;
    for (; IsDigit(*p); ++p) {
        unsigned digit = *p - '0';
        if (result.magnitude > (limit - digit) / 10)
            return result;
        result.magnitude = result.magnitude * 10 + digit;
    }
    while (IsSpace(*p))
        ++p;
    result.valid = *p == '\0';
    return result;
}

// The signed value of a scanned integer, when it lies in [-(max+1), max].
template <typename Signed> bool ToSigned(const char *text, unsigned long long widthLimit, Signed *value) {
    ScannedInteger scanned = ScanInteger(text, widthLimit);
    if (!scanned.valid)
        return false;
    constexpr auto max = static_cast<unsigned long long>(std::numeric_limits<Signed>::max());
    if (scanned.magnitude > max + (scanned.negative ? 1 : 0))
        return false;
    // Negating in the unsigned type keeps the minimum, whose magnitude has no
    // positive counterpart, well defined.
    *value = static_cast<Signed>(scanned.negative ? 0 - scanned.magnitude : scanned.magnitude);
    return true;
}

template <typename Unsigned> bool ToUnsigned(const char *text, Unsigned *value) {
    ScannedInteger scanned = ScanInteger(text, std::numeric_limits<Unsigned>::max());
    if (!scanned.valid || scanned.negative)
        return false;
    *value = static_cast<Unsigned>(scanned.magnitude);
    return true;
}

} // namespace

bool StrToInt(const char *text, int *value) { return ToSigned(text, UINT_MAX, value); }
bool StrToUInt(const char *text, unsigned int *value) { return ToUnsigned(text, value); }
bool StrToLongLong(const char *text, long long *value) { return ToSigned(text, ULLONG_MAX, value); }
bool StrToULongLong(const char *text, unsigned long long *value) { return ToUnsigned(text, value); }

bool HasNonWhiteSpace(const char *text) {
    for (auto p = reinterpret_cast<const unsigned char *>(text); *p; ++p)
        if (!IsSpace(*p))
            return true;
    return false;
}

std::size_t FormatDouble(double value, char (&text)[kDoubleTextSize]) {
    const char *word = nullptr;
    if (std::isnan(value))
        word = "NaN";
    else if (std::isinf(value))
        word = value > 0 ? "Inf" : "-Inf";
    if (word) {
        std::size_t length = std::strlen(word);
        std::memcpy(text, word, length + 1);
        return length;
    }
    // to_chars with a precision writes what printf writes in the "C" locale
    // with the same precision, whatever locale the process has set.
    auto end = std::to_chars(text, text + kDoubleTextSize - 1, value, std::chars_format::general, 16).ptr;
    *end = '\0';
    return static_cast<std::size_t>(end - text);
}

bool ParseDouble(const char *text, double *value) {
    char *end;
    errno = 0;
    *value = platform::ParseDoubleInCLocale(text, &end);
    bool rangeError = errno == ERANGE && (std::isinf(*value) || *value == 0);
    return !rangeError && end != text && *end == '\0';
}

} // namespace setwick::detail::toolbox
