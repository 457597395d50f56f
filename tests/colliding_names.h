// Names that share their hash whatever the process's key, for the tests and
// benchmarks of the name table under flooding.
//
// The hash of single-byte names of more than 16 bytes mixes eight bytes at a
// time: the state is xored with the word, multiplied by an odd constant, and
// xor-shifted right by 29.  Flipping the top bit of a word flips only the top bit of the
// product, which the shift copies to bit 34; flipping those two bits of the
// next word puts the state back as it was.  Fifteen such pairs of words give
// 2^15 names of 240 bytes with one hash, whatever the key the hash starts
// from.  The bits flipped are none of the case bits that the hash's folding
// clears.
#pragma once

#include <string>
#include <vector>

inline std::vector<std::string> NamesCollidingForAnyKey(int count) {
    std::vector<std::string> names;
    for (int n = 0; n < count; ++n) {
        std::string name;
        for (int pair = 0; pair < 15; ++pair) {
            std::string first = "PAIR" + std::to_string(10 + pair) + "XA"; // byte 7 is 'A'
            std::string second = "WORD0XYA";                               // byte 4 is '0'
            if (n >> pair & 1) {
                first[7] = static_cast<char>('A' | 0x80);  // bit 63 of the first word
                second[4] = '0' ^ 4;                       // bit 34 of the second
                second[7] = static_cast<char>('A' | 0x80); // and its bit 63
            }
            name += first + second;
        }
        names.push_back(name);
    }
    return names;
}
