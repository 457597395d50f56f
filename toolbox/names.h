// Comparing and hashing section names and tags.
//
// Names compare case-insensitively and ignore white space before and after
// them.  Character by character: a single-byte character is folded to upper
// case (ASCII only, see ascii.h); in multi-byte mode a lead byte and its
// trail byte form one character of value lead * 256 + trail, compared
// unfolded.  The first differing character decides.  A name whose rest is
// white space has ended; when one name ends, the two are equal if the other
// has ended too, otherwise the longer orders after.  A null name orders
// before every other and equals another null.
//
// The same function orders names for sorting and binary search, so that a
// binary search always agrees with the order the lists are kept in, and
// HashName() is constant over every class of names that compare equal.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "ascii.h"
#include "platform/codepage.h"
#include "platform/random.h"

namespace setwick::detail::toolbox {

int CompareNames(const char *a, const char *b);
// Names are usually stored and looked up spelled alike: a byte comparison
// settles that case before the folding comparison runs.
inline bool NamesEqual(const char *a, const char *b) {
    return (a && b && std::strcmp(a, b) == 0) || CompareNames(a, b) == 0;
}

// A hash of the name's comparison key, keyed per process
// (platform/random.h).  Null names hash to 0.  It spreads ordinary names
// well, but is no defence on its own: whoever knows it can still make names
// collide, and equal names always do (name_table.h bounds the cost).
inline std::uint64_t HashName(const char *name);
// The same for a name of `length` bytes (a null name has length 0), found
// without a pass over it: a record that knows its name's length is hashed
// in a few instructions.
inline std::uint64_t HashName(const char *name, std::size_t length);

namespace name_hash {

// Names of at most this many bytes are hashed from two loads.
constexpr std::size_t kShortName = 16;

// The case folding the hash applies to a word of a name: each byte's case
// bit cleared.  Names equal under the comparison fold alike, as the hash
// needs; so do a few bytes the comparison keeps apart ('[' and '{', a digit
// and a control byte), which only costs the rare name that differs from
// another just there one more comparison in a table.  Two instructions a
// word where the exact folding (ToUpperEightBytes) takes a dozen: a first
// lookup in a list hashes every name the list holds.
constexpr std::uint64_t FoldForHash(std::uint64_t word) { return word & ~0x2020202020202020ull; }

// The 1 to 16 bytes at p as two words.  Overlapping fixed-size loads avoid
// a byte loop or a call; the words depend only on the bytes and their count.
struct TwoWords {
    std::uint64_t first, last;
};
inline TwoWords LoadShort(const unsigned char *p, std::size_t n) {
    if (n >= 8) {
        std::uint64_t first, last;
        std::memcpy(&first, p, 8);
        std::memcpy(&last, p + n - 8, 8);
        return {first, last};
    }
    if (n >= 4) {
        std::uint32_t low, high;
        std::memcpy(&low, p, 4);
        std::memcpy(&high, p + n - 4, 4);
        return {low, high};
    }
    return {p[0] | std::uint64_t(p[n / 2]) << 8 | std::uint64_t(p[n - 1]) << 16, 0};
}

// A single-byte name of 1 to kShortName bytes without white space at its
// ends.  A product's bits depend only on the bits of its operand at and
// below them, so each multiplication is followed by a shift that folds its
// high half, which every bit of the operand reaches, into the low half, by
// which a table chooses slots.  With one step fewer, names that differ in
// their last bytes only ("key1", "key2") crowded into neighbouring slots.
inline std::uint64_t HashShort(const unsigned char *p, std::size_t n, std::uint64_t key) {
    TwoWords words = LoadShort(p, n);
    std::uint64_t h = (FoldForHash(words.first) ^ key) * 0x9E3779B97F4A7C15ull;
    h = (h ^ h >> 32 ^ FoldForHash(words.last) ^ n) * 0xFF51AFD7ED558CCDull;
    h = (h ^ h >> 32) * 0x9E3779B97F4A7C15ull;
    return h ^ h >> 32;
}

// Every other name: white space at its ends, longer, or in multi-byte mode.
std::uint64_t HashOther(const char *name, std::size_t length);

} // namespace name_hash

// Hashes names one after another, with the process's key and the mode
// looked up once: what a table build does for each name of a list.
class NameHasher {
  public:
    NameHasher() : key_(platform::ProcessKey()), singleByte_(!platform::IsMultiByte()) {}

    // HashName(name, length).
    std::uint64_t operator()(const char *name, std::size_t length) const {
        // The common case, inline: names are stored without white space at
        // their ends (a byte above the space is none), and most are short.
        auto p = reinterpret_cast<const unsigned char *>(name);
        if (singleByte_ && length - 1 < name_hash::kShortName && p[0] > ' ' && p[length - 1] > ' ')
            return name_hash::HashShort(p, length, key_);
        return name_hash::HashOther(name, length);
    }

  private:
    std::uint64_t key_;
    bool singleByte_;
};

inline std::uint64_t HashName(const char *name, std::size_t length) { return NameHasher()(name, length); }

inline std::uint64_t HashName(const char *name) { return name ? HashName(name, std::strlen(name)) : 0; }

// The extent of `text` without white space before and after it.
struct Span {
    const char *begin;
    std::size_t length;
};
Span TrimSpace(const char *text);
Span TrimSpace(const char *text, std::size_t length);

// The longest start of `text` (of `length` bytes) that holds at most `limit`
// bytes and ends between two characters: in multi-byte mode a double-byte
// character is never split.
std::size_t CutToWholeCharacters(const char *text, std::size_t length, std::size_t limit);
inline std::size_t WholeCharacters(const char *text, std::size_t length, std::size_t limit) {
    return length <= limit ? length : CutToWholeCharacters(text, length, limit);
}

} // namespace setwick::detail::toolbox
namespace toolbox = setwick::detail::toolbox;
