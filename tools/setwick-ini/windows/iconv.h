// The part of iconv the tool uses (from a code page to UTF-8), over the
// code page conversions of Windows, which has no iconv of its own.
#pragma once

#include <cstddef>

using iconv_t = struct CodePageConverter *;

// A converter from "CPnnnn" or "UTF-8" to "UTF-8"; (iconv_t)-1 with errno
// EINVAL for any other pair, or a code page Windows does not have.
iconv_t iconv_open(const char *to, const char *from);
// Converts whole characters as iconv does: -1 with errno EILSEQ at a byte
// sequence the code page does not define, EINVAL at a character cut short
// by the end of the input, E2BIG when the output is full.  Null input
// resets (there is no state to reset).
std::size_t iconv(iconv_t converter, char **in, std::size_t *inLeft, char **out, std::size_t *outLeft);
int iconv_close(iconv_t converter);
