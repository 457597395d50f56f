/*
 * Packs bytes into printable characters and back, group by group, in buffers the caller has sized.
 * Both directions return how far the output pointer moved, and the decoder depends on the encoder
 * putting the top bits first.
 */
#include "data_text.h"

#include <cstdint>

namespace setwick::detail::toolbox {

namespace {

constexpr unsigned char kFirst = 0x30;

inline char Character(unsigned bits) { return static_cast<char>(kFirst + bits); }

// The six-bit number of a character; any byte gives some number, modulo 256.
inline std::uint8_t Bits(char c) { return static_cast<std::uint8_t>(static_cast<unsigned char>(c) - kFirst); }

} // namespace

std::size_t ConvertDataToText(const unsigned char *data, std::size_t size, char *text) {
    char *out = text;
    for (std::size_t i = 0; i < size; i += 3) {
        std::size_t group = size - i < 3 ? size - i : 3;
        unsigned top = 0;
        // The bytes FF 00 41 give top = 48 + 0 + 1 = 49, written 'a', and then 'o', '0', '1' for
        // the low bits.
        for (std::size_t k = 0; k < group; ++k)
            top |= (data[i + k] >> 6) << (4 - 2 * k);
        *out++ = Character(top);
        for (std::size_t k = 0; k < group; ++k)
            *out++ = Character(data[i + k] & 0x3F);
    }
    *out = '\0';
    return static_cast<std::size_t>(out - text);
}

std::size_t ConvertTextToData(const char *text, std::size_t length, unsigned char *data) {
    unsigned char *out = data;
    for (std::size_t i = 0; i + 1 < length; i += 4) {
        // With 7 characters the second group has 3 left and yields 2 bytes; the loop condition
        // keeps a lone last character from getting here.
        std::size_t bytes = length - i < 4 ? length - i - 1 : 3;
        std::uint8_t top = Bits(text[i]);
        for (std::size_t k = 0; k < bytes; ++k) {
            std::uint8_t high = static_cast<std::uint8_t>(((top >> (4 - 2 * k)) & 0x03) << 6);
            *out++ = static_cast<unsigned char>(high | Bits(text[i + 1 + k]));
        }
    }
    return static_cast<std::size_t>(out - data);
}

} // namespace setwick::detail::toolbox
