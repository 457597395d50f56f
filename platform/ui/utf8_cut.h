// Cutting text to a number of bytes without splitting a UTF-8 character.
// The panel's text controls hold at most so many bytes, and so does the
// program's settings record, which takes its text from a file as well as from
// the panel: both cut here, so the two agree on where a text ends.
#ifndef SETWICK_PLATFORM_UI_UTF8_CUT_H
#define SETWICK_PLATFORM_UI_UTF8_CUT_H

#include <cstddef>

namespace ui {

// The number of bytes of the longest start of a text of the given length
// that holds at most maxBytes bytes and does not end inside a UTF-8
// character.  Bytes that belong to no valid sequence count as characters of
// their own, so text in another encoding is cut at the byte count.
inline std::size_t Utf8CutLength(const char *text, std::size_t length, std::size_t maxBytes) {
    if (length <= maxBytes)
        return length;
    const auto *bytes = reinterpret_cast<const unsigned char *>(text);
    auto isContinuation = [](unsigned char byte) { return (byte & 0xC0) == 0x80; };
    // The bytes of a sequence that begins with this byte, or 0 when it begins
    // no sequence of more than one byte.
    auto sequenceLength = [](unsigned char lead) -> std::size_t {
        if ((lead & 0xE0) == 0xC0)
            return 2;
        if ((lead & 0xF0) == 0xE0)
            return 3;
        if ((lead & 0xF8) == 0xF0)
            return 4;
        return 0;
    };
    // Back from the first byte left out to the start of its character, which
    // is kept out too when it reaches past the cut.
    std::size_t start = maxBytes;
    while (start > 0 && maxBytes - start < 3 && isContinuation(bytes[start]))
        --start;
    if (start < maxBytes && start + sequenceLength(bytes[start]) > maxBytes)
        return start;
    return maxBytes;
}

} // namespace ui

#endif // SETWICK_PLATFORM_UI_UTF8_CUT_H
