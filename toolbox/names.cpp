#include "names.h"

#include <string>

#include "ascii.h"
#include "platform/codepage.h"

namespace toolbox {

namespace {

// One character of a name: its comparison value and its width in bytes.  A
// lead byte at the very end of a text has no trail byte to pair with and
// stands for itself.
struct Character {
    unsigned value;
    int width;
};

inline Character NextCharacter(const unsigned char *p, bool multiByte) {
    if (multiByte && platform::IsLeadByte(p[0]) && p[1] != 0)
        return {unsigned(p[0]) * 256u + p[1], 2};
    return {ToUpper(p[0]), 1};
}

inline const unsigned char *SkipSpace(const unsigned char *p) {
    while (IsSpace(*p))
        ++p;
    return p;
}

inline bool OnlySpaceFollows(const unsigned char *p) { return *SkipSpace(p) == 0; }

} // namespace

int CompareNames(const char *a, const char *b) {
    if (!a || !b)
        return a ? 1 : (b ? -1 : 0);
    const bool multiByte = platform::IsMultiByte();
    auto p = SkipSpace(reinterpret_cast<const unsigned char *>(a));
    auto q = SkipSpace(reinterpret_cast<const unsigned char *>(b));
    for (;;) {
        if (*p == 0)
            return OnlySpaceFollows(q) ? 0 : -1;
        if (*q == 0)
            return OnlySpaceFollows(p) ? 0 : 1;
        Character c = NextCharacter(p, multiByte);
        Character d = NextCharacter(q, multiByte);
        if (c.value != d.value)
            return c.value < d.value ? -1 : 1;
        p += c.width;
        q += d.width;
    }
}

std::uint64_t HashName(const char *name) {
    if (!name)
        return 0;
    const bool multiByte = platform::IsMultiByte();
    // FNV-1a over the comparison values.  The hash is committed after each
    // character that is not white space, so trailing white space, which
    // the comparison ignores, never reaches the result.
    std::uint64_t running = 14695981039346656037ull;
    std::uint64_t committed = running;
    auto p = SkipSpace(reinterpret_cast<const unsigned char *>(name));
    while (*p) {
        Character c = NextCharacter(p, multiByte);
        running = (running ^ c.value) * 1099511628211ull;
        if (c.width == 2 || !IsSpace(*p))
            committed = running;
        p += c.width;
    }
    return committed;
}

Span TrimSpace(const char *text, std::size_t length) {
    auto begin = reinterpret_cast<const unsigned char *>(text);
    auto end = begin + length;
    while (begin < end && IsSpace(*begin))
        ++begin;
    if (!platform::IsMultiByte()) {
        while (end > begin && IsSpace(end[-1]))
            --end;
    } else {
        // Walking backwards cannot tell a trail byte from a lead byte, so
        // find the end of the last character that is not white space from
        // the front.  A lead byte pairs with whatever byte follows it.
        auto last = begin;
        for (auto p = begin; p < end;) {
            int width = (platform::IsLeadByte(*p) && p + 1 < end) ? 2 : 1;
            if (width == 2 || !IsSpace(*p))
                last = p + width;
            p += width;
        }
        end = last;
    }
    return {reinterpret_cast<const char *>(begin), static_cast<std::size_t>(end - begin)};
}

Span TrimSpace(const char *text) { return TrimSpace(text, std::char_traits<char>::length(text)); }

} // namespace toolbox
