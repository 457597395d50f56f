// Names made of a prefix and a number, for tests that fill long lists.
#pragma once

#include <string>

// Built by appending to a named string: the shorter "k" + std::to_string(i)
// inserts into a temporary, which GCC 12 at -O3 wrongly reports as an
// overlapping copy (-Wrestrict).
inline std::string NumberedName(const char *prefix, int number) {
    std::string name = prefix;
    name += std::to_string(number);
    return name;
}
