// A printable text for byte blocks: six bits a character, from the 64
// consecutive characters '0' (0x30) to 'o' (0x6F), which hold no white
// space, no double quote and nothing below '0', so the text survives
// quoting, trimming and splitting over lines unchanged.
//
// Each group of three bytes b0 b1 b2 gives four characters: first the top two
// bits of the three bytes (b0's as 16s, b1's as 4s, b2's as 1s), then the low
// six bits of each byte.  A last group of one or two bytes gives two or three
// characters.  No length, no checksum, no separators.
#pragma once

#include <cstddef>

namespace setwick::detail::toolbox {

// Length of the text of `size` bytes, terminator not included.
constexpr std::size_t DataTextLength(std::size_t size) { return 4 * (size / 3) + (size % 3 == 0 ? 0 : size % 3 + 1); }

// Number of bytes a text of `length` characters decodes to.  A last group of
// one character (never written) carries no whole byte and is ignored.
constexpr std::size_t DataSizeOfText(std::size_t length) {
    return 3 * (length / 4) + (length % 4 == 0 ? 0 : length % 4 - 1);
}

// Writes the text of the `size` bytes at `data` into `text`, which holds
// DataTextLength(size) + 1 bytes.  Terminated; returns the length.
std::size_t ConvertDataToText(const unsigned char *data, std::size_t size, char *text);

// Decodes the `length` characters of `text` into `data`, which holds
// DataSizeOfText(length) bytes.  Characters are not checked: any text decodes
// by the same arithmetic, modulo 256.  Returns the number of bytes written.
std::size_t ConvertTextToData(const char *text, std::size_t length, unsigned char *data);

} // namespace setwick::detail::toolbox
namespace toolbox = setwick::detail::toolbox;
