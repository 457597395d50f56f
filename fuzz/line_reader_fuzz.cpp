// The line reader against the same rules applied one byte at a time: any
// difference in a line, an offset or a count is a crash.  The library's own
// reads, which take a line where it lies in the reader's block, are held to
// the same rules (the first byte's top bits choose which read takes which
// line).
#include <setwick/ini.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "fuzz_input.h"
#include "line_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    if (size < 2)
        return 0;
    std::size_t maxChars = data[0] % 64;
    // 0: LineFile_Read takes every line; 1: the read in place; 2 and 3:
    // the two take turns.
    const int reads = data[0] >> 6;
    ByteStream source{data + 2, size - 2, 1u + data[1] * 16u};
    LineFile lineFile = LineFile_New(ByteStream::Deliver, &source);
    std::vector<char> buffer(maxChars + 1);

    const std::uint8_t *bytes = source.data;
    std::size_t at = 0;
    unsigned char remembered = 0;
    int lines = 0;
    for (;;) {
        // The expected line, byte by byte.
        std::string expected;
        long offset = static_cast<long>(at);
        int extra = 0;
        bool first = true, ended = false;
        while (at < source.size && !ended) {
            unsigned char c = bytes[at++];
            if (c == '\n' || c == '\r' || c == '\0') {
                if (first && c != remembered) {
                    ++offset;
                    ++extra;
                } else {
                    remembered = c;
                    ended = true;
                }
            } else if (expected.size() < maxChars) {
                expected += static_cast<char>(c);
            }
            first = false;
        }
        bool endOfStream = !ended && expected.empty();

        int count = -1, endOfFile = -1;
        const char *line = buffer.data();
        if (reads == 1 || (reads > 1 && lines % 2 == 1))
            Check(ini::ReadLineInPlace(lineFile, buffer.data(), static_cast<unsigned>(maxChars), &line, &count,
                                       &endOfFile) == 0);
        else
            Check(LineFile_Read(lineFile, buffer.data(), static_cast<unsigned>(maxChars), &count, &endOfFile) == 0);
        Check(endOfFile == (endOfStream ? 1 : 0));
        if (endOfStream)
            break;
        ++lines;
        Check(count == static_cast<int>(expected.size()));
        Check(std::memcmp(line, expected.data(), expected.size()) == 0);
        Check(line != buffer.data() || buffer[expected.size()] == '\0');
        Check(LineFile_OffsetOfLastLine(lineFile) == offset);
        Check(LineFile_NumExtraLineTermChars(lineFile) == extra);
        Check(LineFile_NumLinesRead(lineFile) == lines);
    }
    LineFile_Dispose(lineFile);
    return 0;
}
