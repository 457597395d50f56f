// Backslash escapes that let any byte string live on one line of a text
// file, and the bounded copy into a caller's buffer.
//
// In multi-byte mode (platform/codepage.h) a lead byte and a trail byte
// after it are one character: it is copied whole and neither of its bytes is
// escaped or read as an escape, so a trail byte of 0x5C is never taken for a
// backslash.  A lead byte before any other byte (a control byte, a quote, the
// end of the text) is a character by itself, so the byte after it is escaped
// as usual and no line break ever reaches the stored text.  Such a lone lead
// byte is itself written as \xNN: as a bare byte it could pair with the
// backslash of an escape after it.
#pragma once

#include <cstddef>

namespace setwick::detail::toolbox {

// Room the escaped form of a text of `length` bytes may need, terminator
// included: every byte may become a four-byte \xNN.
constexpr std::size_t EscapedCapacity(std::size_t length) { return 4 * length + 1; }

// Writes the escaped form of `text` into `out`, which holds
// EscapedCapacity(strlen(text)) bytes: a double quote, backslash, tab, line
// feed and carriage return become \" \\ \t \n \r, any other control
// character and any lone lead byte \xNN with lower-case digits, every other
// byte stays.
// Terminated; returns the length.
std::size_t EscapeText(const char *text, char *out);

// Decodes escaped text into `out`, which holds strlen(text) + 1 bytes: \n,
// \r, \t give their control characters, \x takes the hexadecimal digits that
// follow (two at most, either case; with none it stands for the letter x),
// any other byte after a backslash stands for itself, and a backslash that
// ends the text is dropped.  A decoded zero byte ends the value.  Terminated;
// returns the length.
std::size_t UnescapeText(const char *text, char *out);

// Copies the `length` bytes of `text` into `buffer` of `bufferSize` bytes (at
// least 1), terminated; when it does not fit, the first bufferSize - 1 bytes,
// less a double-byte character that would be cut in two.  Returns the number
// of bytes copied.
std::size_t BoundedCopy(char *buffer, std::size_t bufferSize, const char *text, std::size_t length);

} // namespace setwick::detail::toolbox
namespace toolbox = setwick::detail::toolbox;
