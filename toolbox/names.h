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
std::uint64_t HashName(const char *name);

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
