// The line reader's record, for the library's own reads, which keep it on
// the stack: a small file's load then takes one heap block fewer.
#pragma once

#include <setwick/ini.h>

#include <cstddef>
#include <cstdint>

namespace setwick::detail::ini {

// The bytes that end a line: LF, CR and NUL (a pair of two different ones
// ends one line).
constexpr bool IsLineTerminator(unsigned char c) { return c == '\n' || c == '\r' || c == '\0'; }

// The source delivers the file in blocks of this size.
constexpr int kLineFileBlockSize = 2048;
// The terminator scan loads 64 bytes at a time and may look past the bytes
// delivered; the slack keeps every load inside the record.
constexpr int kLineFileScanSlack = 64;

} // namespace setwick::detail::ini
namespace ini = setwick::detail::ini;

struct LineFileRecord {
    void *sourceValue;
    LineFileSource source;
    char block[ini::kLineFileBlockSize + ini::kLineFileScanSlack];
    int remaining;        // bytes of the block not yet consumed
    const char *position; // next unconsumed byte
    std::int64_t linesRead;
    std::int64_t bytesDelivered;
    unsigned char rememberedTerminator; // the byte that ended the last line
    std::int64_t offsetOfLastLine;
    int extraTerminators;
    std::int64_t charsInEmptyLines;
};

namespace setwick::detail::ini {

// Makes `lineFile` a line reader at the start of the source, as
// LineFile_New does for one of its own.
void StartLineFile(LineFile lineFile, LineFileSource source, void *sourceValue);

// LineFile_Read for the library's own reads: `*line` is the line, either
// where it lies in the line reader's block, valid until the next read and
// not ended by a NUL, or copied into `buffer` (maxChars + 1 bytes) and
// ended.  `charsRead` and `endOfFile` must not be null.
int ReadLineInPlace(LineFile lineFile, char *buffer, unsigned int maxChars, const char **line, int *charsRead,
                    int *endOfFile);

// What the last LineFile_Read did to the line it delivered, `length`
// characters: cut it (IniLineChange_Cut), or found the end of the stream
// and no line end after it (IniLineChange_NoLineEnd).
int LastLineChanges(LineFile lineFile, std::size_t length);

} // namespace setwick::detail::ini
namespace ini = setwick::detail::ini;
