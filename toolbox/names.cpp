#include "names.h"

#include <cstring>
#include <string>

#include "ascii.h"
#include "platform/codepage.h"
#include "platform/random.h"

namespace setwick::detail::toolbox {

namespace {

// One character of a name: its comparison value and its width in bytes.
struct Character {
    unsigned value;
    int width;
};

// Multi-byte mode only: single-byte names never need the pairing.
inline Character CharacterOfWidth(const unsigned char *p, int width) {
    return width == 2 ? Character{unsigned(p[0]) * 256u + p[1], 2} : Character{ToUpper(p[0]), 1};
}
inline Character NextCharacter(const platform::LeadByteTable &codePage, const unsigned char *p) {
    return CharacterOfWidth(p, codePage.CharacterLength(reinterpret_cast<const char *>(p)));
}
inline Character NextCharacter(const platform::LeadByteTable &codePage, const unsigned char *p,
                               const unsigned char *end) {
    return CharacterOfWidth(
        p, codePage.CharacterLength(reinterpret_cast<const char *>(p), reinterpret_cast<const char *>(end)));
}

inline const unsigned char *SkipSpace(const unsigned char *p) {
    while (IsSpace(*p))
        ++p;
    return p;
}

inline const unsigned char *SkipSpace(const unsigned char *p, const unsigned char *end) {
    while (p < end && IsSpace(*p))
        ++p;
    return p;
}

inline bool OnlySpaceFollows(const unsigned char *p) { return *SkipSpace(p) == 0; }

// Where two names first differ, one whose rest is white space has ended:
// the order is that of the names without white space at their ends, so
// that names equal to each other order alike against any third.  0 when
// neither has ended.
inline int EndedFirst(const unsigned char *p, const unsigned char *q) {
    bool pEnded = IsSpace(*p) && OnlySpaceFollows(p);
    bool qEnded = IsSpace(*q) && OnlySpaceFollows(q);
    if (pEnded && qEnded)
        return 2; // equal
    return pEnded ? -1 : (qEnded ? 1 : 0);
}

int CompareMultiByte(const unsigned char *p, const unsigned char *q) {
    const platform::LeadByteTable &codePage = platform::CodePage();
    for (;;) {
        if (*p == 0)
            return OnlySpaceFollows(q) ? 0 : -1;
        if (*q == 0)
            return OnlySpaceFollows(p) ? 0 : 1;
        Character c = NextCharacter(codePage, p);
        Character d = NextCharacter(codePage, q);
        if (c.value != d.value) {
            if (int ended = EndedFirst(p, q))
                return ended == 2 ? 0 : ended;
            return c.value < d.value ? -1 : 1;
        }
        p += c.width;
        q += d.width;
    }
}

// Single-byte names: equal bytes are the common case and need no folding.
int CompareSingleByte(const unsigned char *p, const unsigned char *q) {
    for (;; ++p, ++q) {
        unsigned char c = *p, d = *q;
        if (c == d) {
            if (c == 0)
                return 0;
            continue;
        }
        if (c == 0)
            return OnlySpaceFollows(q) ? 0 : -1;
        if (d == 0)
            return OnlySpaceFollows(p) ? 0 : 1;
        c = ToUpper(c);
        d = ToUpper(d);
        if (c != d) {
            if (int ended = EndedFirst(p, q))
                return ended == 2 ? 0 : ended;
            return c < d ? -1 : 1;
        }
    }
}

inline std::uint64_t Mix(std::uint64_t h) {
    h ^= h >> 33;
    h *= 0xff51afd7ed558ccdull;
    h ^= h >> 33;
    h *= 0xc4ceb9fe1a85ec53ull;
    h ^= h >> 33;
    return h;
}

// A single-byte name of more than kShortName bytes at p, without white
// space at its ends: eight bytes at a time.
std::uint64_t HashLong(const unsigned char *p, std::size_t n, std::uint64_t key) {
    std::uint64_t h = (n + key) * 0x9E3779B97F4A7C15ull;
    std::size_t i = 0;
    for (; i + 8 <= n; i += 8) {
        std::uint64_t word;
        std::memcpy(&word, p + i, 8);
        h = (h ^ name_hash::FoldForHash(word)) * 0x9E3779B97F4A7C15ull;
        h ^= h >> 29;
    }
    if (i < n) {
        std::uint64_t word;
        // The last eight bytes, shifted down to the ones not yet taken.
        std::memcpy(&word, p + n - 8, 8);
        word >>= 8 * (8 - (n - i));
        h = (h ^ name_hash::FoldForHash(word)) * 0x9E3779B97F4A7C15ull;
    }
    return Mix(h ^ key);
}

std::uint64_t HashMultiByte(const unsigned char *p, const unsigned char *end, std::uint64_t key) {
    // FNV-1a over the comparison values.  The hash is committed after each
    // character that is not white space, so trailing white space, which
    // the comparison ignores, never reaches the result.
    const platform::LeadByteTable &codePage = platform::CodePage();
    std::uint64_t running = 14695981039346656037ull ^ key;
    std::uint64_t committed = running;
    p = SkipSpace(p, end);
    while (p < end) {
        Character c = NextCharacter(codePage, p, end);
        running = (running ^ c.value) * 1099511628211ull;
        if (c.width == 2 || !IsSpace(*p))
            committed = running;
        p += c.width;
    }
    return Mix(committed ^ key);
}

} // namespace

int CompareNames(const char *a, const char *b) {
    if (!a || !b)
        return a ? 1 : (b ? -1 : 0);
    auto p = SkipSpace(reinterpret_cast<const unsigned char *>(a));
    auto q = SkipSpace(reinterpret_cast<const unsigned char *>(b));
    return platform::IsMultiByte() ? CompareMultiByte(p, q) : CompareSingleByte(p, q);
}

namespace name_hash {

std::uint64_t HashOther(const char *name, std::size_t length) {
    if (!name)
        return 0;
    std::uint64_t key = platform::ProcessKey();
    auto p = reinterpret_cast<const unsigned char *>(name);
    if (platform::IsMultiByte())
        return HashMultiByte(p, p + length, key);
    Span trimmed = TrimSpace(name, length);
    auto q = reinterpret_cast<const unsigned char *>(trimmed.begin);
    if (trimmed.length == 0)
        return Mix(key);
    return trimmed.length <= kShortName ? HashShort(q, trimmed.length, key) : HashLong(q, trimmed.length, key);
}

} // namespace name_hash

Span TrimSpace(const char *text, std::size_t length) {
    auto begin = reinterpret_cast<const unsigned char *>(text);
    auto end = begin + length;
    // Most texts come trimmed, as every tag a read stores does: a look at
    // both ends settles that.  White space is never a trail byte, so a last
    // byte that is none ends a character that is none.
    if (length == 0 || (!IsSpace(begin[0]) && !IsSpace(end[-1])))
        return {text, length};
    while (begin < end && IsSpace(*begin))
        ++begin;
    if (!platform::IsMultiByte()) {
        while (end > begin && IsSpace(end[-1]))
            --end;
    } else {
        // Walking backwards cannot tell a trail byte from a lead byte, so
        // find the end of the last character that is not white space from
        // the front.
        const platform::LeadByteTable &codePage = platform::CodePage();
        auto last = begin;
        for (auto p = begin; p < end;) {
            int width =
                codePage.CharacterLength(reinterpret_cast<const char *>(p), reinterpret_cast<const char *>(end));
            if (width == 2 || !IsSpace(*p))
                last = p + width;
            p += width;
        }
        end = last;
    }
    return {reinterpret_cast<const char *>(begin), static_cast<std::size_t>(end - begin)};
}

std::size_t CutToWholeCharacters(const char *text, std::size_t length, std::size_t limit) {
    if (!platform::IsMultiByte())
        return length < limit ? length : limit;
    const platform::LeadByteTable &codePage = platform::CodePage();
    std::size_t end = 0;
    while (end < length) {
        auto width = static_cast<std::size_t>(codePage.CharacterLength(text + end, text + length));
        if (end + width > limit)
            break;
        end += width;
    }
    return end;
}

Span TrimSpace(const char *text) { return TrimSpace(text, std::char_traits<char>::length(text)); }

} // namespace setwick::detail::toolbox
