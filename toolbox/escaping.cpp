#include "escaping.h"

#include <cstring>

#include "ascii.h"
#include "names.h"
#include "platform/codepage.h"

namespace setwick::detail::toolbox {

namespace {

// A lead byte and a trail byte after it form one character.
inline bool StartsPair(const unsigned char *p, const platform::LeadByteTable &codePage) {
    return codePage.CharacterLength(reinterpret_cast<const char *>(p)) == 2;
}

char EscapeLetter(unsigned char c) {
    switch (c) {
    case '"': return '"';
    case '\\': return '\\';
    case '\t': return 't';
    case '\n': return 'n';
    case '\r': return 'r';
    default: return 0;
    }
}

int HexValue(unsigned char c) {
    if (IsDigit(c))
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Decodes what follows a backslash at `p` into `*decoded`; returns the
// position after what it consumed.
const unsigned char *DecodeEscape(const unsigned char *p, unsigned char *decoded) {
    switch (*p) {
    case 'n': *decoded = '\n'; return p + 1;
    case 'r': *decoded = '\r'; return p + 1;
    case 't': *decoded = '\t'; return p + 1;
    case 'x': break;
    default: *decoded = *p; return p + 1;
    }
    const unsigned char *digits = p + 1;
    int value = 0, count = 0;
    for (int digit; count < 2 && (digit = HexValue(digits[count])) >= 0; ++count)
        value = value * 16 + digit;
    // Stored text the encoder never writes (\x with no digits) keeps its x.
    *decoded = count == 0 ? 'x' : static_cast<unsigned char>(value);
    return digits + count;
}

} // namespace

std::size_t EscapeText(const char *text, char *out) {
    static const char hex[] = "0123456789abcdef";
    const platform::LeadByteTable &codePage = platform::CodePage();
    auto p = reinterpret_cast<const unsigned char *>(text);
    char *o = out;
    while (*p) {
        if (StartsPair(p, codePage)) {
            *o++ = static_cast<char>(*p++);
            *o++ = static_cast<char>(*p++);
        } else if (char letter = EscapeLetter(*p)) {
            *o++ = '\\';
            *o++ = letter;
            ++p;
        } else if (IsControl(*p) || codePage.lead[*p]) {
            // A lead byte that pairs with nothing is written as an escape:
            // as a bare byte it could pair with the backslash of an escape
            // written after it, or with a trail byte a later edit puts there.
            *o++ = '\\';
            *o++ = 'x';
            *o++ = hex[*p >> 4];
            *o++ = hex[*p & 0xF];
            ++p;
        } else {
            *o++ = static_cast<char>(*p++);
        }
    }
    *o = '\0';
    return static_cast<std::size_t>(o - out);
}

std::size_t UnescapeText(const char *text, char *out) {
    const platform::LeadByteTable &codePage = platform::CodePage();
    auto p = reinterpret_cast<const unsigned char *>(text);
    auto o = reinterpret_cast<unsigned char *>(out);
    if (!codePage.multiByte) {
        // Most values hold no backslash: what comes before the first is
        // copied in one call rather than byte by byte.  Not so in a
        // double-byte code page, where the backslash's byte may end a
        // character.
        const char *slash = std::strchr(text, '\\');
        std::size_t plain = slash ? static_cast<std::size_t>(slash - text) : std::strlen(text);
        std::memcpy(o, p, plain);
        p += plain;
        o += plain;
    }
    bool pendingEscape = false;
    while (*p) {
        if (StartsPair(p, codePage)) {
            // A pair after a backslash drops the backslash; the escape stays
            // pending for the byte after the pair.
            *o++ = *p++;
            *o++ = *p++;
        } else if (pendingEscape) {
            pendingEscape = false;
            p = DecodeEscape(p, o);
            if (*o == '\0')
                break;
            ++o;
        } else if (*p == '\\') {
            pendingEscape = true;
            ++p;
        } else {
            *o++ = *p++;
        }
    }
    *o = '\0';
    return static_cast<std::size_t>(o - reinterpret_cast<unsigned char *>(out));
}

std::size_t BoundedCopy(char *buffer, std::size_t bufferSize, const char *text, std::size_t length) {
    std::size_t count = WholeCharacters(text, length, bufferSize - 1);
    std::memcpy(buffer, text, count);
    buffer[count] = '\0';
    return count;
}

} // namespace setwick::detail::toolbox
