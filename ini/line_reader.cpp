// The line reader: cuts a byte stream, delivered in fixed blocks by a source
// function, into lines ended by LF, CR or NUL.  Two different terminators in
// a row end one line; the terminator that ended the previous line decides
// whether a terminator opening the next read is such a second half.
#include <cstdint>
#include <cstdio>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "line_file.h"
#include "model.h"
#include "toolbox/memory.h"
#include "toolbox/numbers.h"

namespace {

// The first terminator in [p, end), or end.
const char *FindTerminator(const char *p, const char *end) {
#if defined(__SSE2__)
    const __m128i lf = _mm_set1_epi8('\n'), cr = _mm_set1_epi8('\r'), nul = _mm_setzero_si128();
    const __m128i thirteen = _mm_set1_epi8('\r');
    auto terminators = [&](__m128i bytes) {
        return _mm_movemask_epi8(_mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(bytes, lf), _mm_cmpeq_epi8(bytes, cr)),
                                              _mm_cmpeq_epi8(bytes, nul)));
    };
    // At most 13, as every terminator is: one unsigned minimum and one
    // comparison where exact tests take three comparisons and two ors.
    auto atMostThirteen = [&](__m128i bytes) { return _mm_cmpeq_epi8(_mm_min_epu8(bytes, thirteen), bytes); };
    // The loads may reach past `end`, into the block's zeroed slack.
    auto first = [end](const char *from, int mask) {
        const char *found = from + __builtin_ctz(static_cast<unsigned>(mask));
        return found < end ? found : end;
    };
    // Most lines are short: the first 64 bytes are searched exactly, 16 at
    // a time, where a round of 64 would cost a short line more.
    for (int round = 0; round < 4 && p < end; ++round, p += 16)
        if (int mask = terminators(_mm_loadu_si128(reinterpret_cast<const __m128i *>(p))))
            return first(p, mask);
    while (p < end) {
        // Then 64 bytes a round, with one test of the four blocks: the
        // lines of long values span dozens of blocks, and the exact search
        // runs only where a low byte (a terminator, or a tab) is among them.
        auto block = reinterpret_cast<const __m128i *>(p);
        __m128i a = _mm_loadu_si128(block), b = _mm_loadu_si128(block + 1);
        __m128i c = _mm_loadu_si128(block + 2), d = _mm_loadu_si128(block + 3);
        __m128i low = _mm_or_si128(_mm_or_si128(atMostThirteen(a), atMostThirteen(b)),
                                   _mm_or_si128(atMostThirteen(c), atMostThirteen(d)));
        if (_mm_movemask_epi8(low) != 0) {
            for (__m128i bytes : {a, b, c, d}) {
                if (int mask = terminators(bytes))
                    return first(p, mask);
                p += 16;
            }
        } else {
            p += 64;
        }
    }
    return end;
#else
    while (p < end && !ini::IsLineTerminator(static_cast<unsigned char>(*p)))
        ++p;
    return p;
#endif
}

// Asks the source for the next block.  A source that claims more bytes than
// it was asked for, or fewer than none, is held to the block's bounds.
int Refill(LineFile lineFile) {
    int delivered = 0;
    int result = lineFile->source(lineFile->sourceValue, ini::kLineFileBlockSize, &delivered, lineFile->block);
    if (result < 0)
        return result;
    if (delivered < 0)
        delivered = 0;
    if (delivered > ini::kLineFileBlockSize)
        delivered = ini::kLineFileBlockSize;
    // The scan's loads past the delivered bytes read defined bytes.
    std::memset(lineFile->block + delivered, 0, ini::kLineFileScanSlack);
    lineFile->position = lineFile->block;
    lineFile->remaining = delivered;
    lineFile->bytesDelivered += delivered;
    return 0;
}

void Consume(LineFile lineFile, int count) {
    lineFile->position += count;
    lineFile->remaining -= count;
}

} // namespace

void ini::StartLineFile(LineFile lineFile, LineFileSource source, void *sourceValue) {
    // The block is not zeroed: no byte of it is read before the source
    // delivers it, and clearing 2 kB was a fifth of a small file's load.
    lineFile->sourceValue = sourceValue;
    lineFile->source = source ? source : LineFile_ReadFromFile;
    lineFile->remaining = 0;
    lineFile->position = lineFile->block;
    lineFile->linesRead = 0;
    lineFile->bytesDelivered = 0;
    lineFile->rememberedTerminator = '\0';
    lineFile->offsetOfLastLine = -1;
    lineFile->extraTerminators = 0;
    lineFile->charsInEmptyLines = 0;
}

int ini::LastLineChanges(LineFile lineFile, std::size_t length) {
    // A line ended by a terminator consumed it, and no line content is one;
    // a line ended by the end of the stream left the block refilled empty.
    bool lineEnd = lineFile->position > lineFile->block &&
                   ini::IsLineTerminator(static_cast<unsigned char>(lineFile->position[-1]));
    std::int64_t consumed = lineFile->bytesDelivered - lineFile->remaining - lineFile->offsetOfLastLine;
    int changes = lineEnd ? 0 : IniLineChange_NoLineEnd;
    if (consumed - (lineEnd ? 1 : 0) > static_cast<std::int64_t>(length))
        changes |= IniLineChange_Cut;
    return changes;
}

LineFile LineFile_New(LineFileSource source, void *sourceValue) {
    auto lineFile = static_cast<LineFile>(toolbox::Allocate(sizeof(LineFileRecord)));
    if (lineFile)
        ini::StartLineFile(lineFile, source, sourceValue);
    return lineFile;
}

void LineFile_Dispose(LineFile lineFile) { toolbox::Release(lineFile); }

namespace {

// The rest of LineFile_Read once its first bytes are taken: `stored` bytes
// of the line are in `buffer` already, and `firstByte` says whether none of
// the line was looked at yet.
int ReadRestOfLine(LineFile lineFile, char *buffer, unsigned int maxChars, unsigned int stored, bool firstByte,
                   int *charsRead, int *endOfFile) {
    bool lineEnded = false;
    int result = 0;
    for (;;) {
        if (lineFile->remaining == 0 && (result = Refill(lineFile)) < 0)
            break;
        if (lineFile->remaining == 0) {
            // End of the stream: a last line without terminator is a line.
            if (stored > 0)
                lineEnded = true;
            else
                *endOfFile = 1;
            break;
        }
        auto first = static_cast<unsigned char>(*lineFile->position);
        if (firstByte && ini::IsLineTerminator(first) && first != lineFile->rememberedTerminator) {
            // The second half of a two-character line end.
            Consume(lineFile, 1);
            ++lineFile->offsetOfLastLine;
            ++lineFile->extraTerminators;
        }
        firstByte = false;

        const char *end = lineFile->position + lineFile->remaining;
        const char *terminator = FindTerminator(lineFile->position, end);
        auto length = static_cast<unsigned int>(terminator - lineFile->position);
        // Whatever does not fit is consumed and lost.
        unsigned int kept = length < maxChars - stored ? length : maxChars - stored;
        std::memcpy(buffer + stored, lineFile->position, kept);
        stored += kept;
        if (terminator < end) {
            lineFile->rememberedTerminator = static_cast<unsigned char>(*terminator);
            Consume(lineFile, static_cast<int>(length) + 1);
            lineEnded = true;
            break;
        }
        Consume(lineFile, static_cast<int>(length));
    }
    buffer[stored] = '\0';
    if (charsRead)
        *charsRead = static_cast<int>(stored);
    if (lineEnded)
        ++lineFile->linesRead;
    return result;
}

} // namespace

int LineFile_Read(LineFile lineFile, char *buffer, unsigned int maxChars, int *charsRead, int *endOfFile) {
    if (!lineFile || !endOfFile || !buffer)
        return IniError_NullArgument;
    *endOfFile = 0;
    lineFile->offsetOfLastLine = lineFile->bytesDelivered - lineFile->remaining;
    lineFile->extraTerminators = 0;
    return ReadRestOfLine(lineFile, buffer, maxChars, 0, true, charsRead, endOfFile);
}

int ini::ReadLineInPlace(LineFile lineFile, char *buffer, unsigned int maxChars, const char **line, int *charsRead,
                         int *endOfFile) {
    // Most lines end in the block they start in: such a line is handed out
    // where it lies, by this path of LineFile_Read's steps alone.  The copy
    // and the general loop were a tenth of a large file's read.
    if (lineFile->remaining > 0) {
        const char *start = lineFile->position;
        const char *end = start + lineFile->remaining;
        auto first = static_cast<unsigned char>(*start);
        // The second half of a two-character line end.
        const bool secondHalf = ini::IsLineTerminator(first) && first != lineFile->rememberedTerminator;
        start += secondHalf;
        const char *terminator = FindTerminator(start, end);
        auto length = static_cast<unsigned int>(terminator - start);
        if (length <= maxChars && (terminator < end || start < end)) {
            *endOfFile = 0;
            lineFile->offsetOfLastLine = lineFile->bytesDelivered - lineFile->remaining + secondHalf;
            lineFile->extraTerminators = secondHalf;
            if (terminator < end) {
                lineFile->rememberedTerminator = static_cast<unsigned char>(*terminator);
                Consume(lineFile, static_cast<int>(terminator + 1 - lineFile->position));
                ++lineFile->linesRead;
                *line = start;
                *charsRead = static_cast<int>(length);
                return 0;
            }
            // The line goes on in the next block: what this one holds of it
            // is copied, not scanned again.
            std::memcpy(buffer, start, length);
            Consume(lineFile, lineFile->remaining);
            *line = buffer;
            return ReadRestOfLine(lineFile, buffer, maxChars, length, false, charsRead, endOfFile);
        }
    }
    *line = buffer;
    return LineFile_Read(lineFile, buffer, maxChars, charsRead, endOfFile);
}

int LineFile_ReadNonEmpty(LineFile lineFile, char *buffer, unsigned int maxChars, int *charsRead, int *endOfFile) {
    if (!lineFile)
        return IniError_NullArgument;
    std::int64_t skipped = 0;
    int result;
    for (;;) {
        int stored = 0;
        result = LineFile_Read(lineFile, buffer, maxChars, &stored, endOfFile);
        if (charsRead)
            *charsRead = stored;
        if (result < 0 || *endOfFile)
            break;
        // A line holds no NUL (one ends it), so the terminated buffer is
        // the whole line.
        if (toolbox::HasNonWhiteSpace(buffer))
            break;
        skipped += stored + lineFile->extraTerminators + 1;
    }
    lineFile->charsInEmptyLines = skipped;
    return result;
}

int LineFile_NumLinesRead(LineFile lineFile) { return lineFile ? static_cast<int>(lineFile->linesRead) : 0; }

int LineFile_OffsetOfLastLine(LineFile lineFile) { return lineFile ? static_cast<int>(lineFile->offsetOfLastLine) : 0; }

int LineFile_NumExtraLineTermChars(LineFile lineFile) { return lineFile ? lineFile->extraTerminators : 0; }

int LineFile_NumCharsInEmptyLines(LineFile lineFile) {
    return lineFile ? static_cast<int>(lineFile->charsInEmptyLines) : 0;
}

int LineFile_ReadFromFile(void *stream, int maxBytes, int *bytesDelivered, char *buffer) {
    auto file = static_cast<std::FILE *>(stream);
    std::size_t count = 0;
    if (file && buffer && maxBytes > 0)
        count = std::fread(buffer, 1, static_cast<std::size_t>(maxBytes), file);
    if (bytesDelivered)
        *bytesDelivered = static_cast<int>(count);
    return (!file || std::ferror(file)) ? IniError_ErrorReadingFromFile : 0;
}
