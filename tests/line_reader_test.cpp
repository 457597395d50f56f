/*
 * Tests a reader that pulls blocks of bytes from a callback and hands them out as lines. A
 * MemorySource usually supplies the bytes: the reader gets its address and calls back into it
 * while reading, so the source is declared first and outlives the reader. Hand-written cases pin
 * the terminator rules, the counters, cut lines and errors. Two further tests compare the reader
 * line by line with ReferenceLines, a second implementation of the same rules, so a change to the
 * rules has to be made there too.
 */
#include <setwick/ini.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "allocation_failure.h"

using namespace std::string_literals;

namespace {

// Bytes handed out in chunks of at most `chunk`; the call numbered `failAt`
// (from 1) fails with `failCode`.
struct MemorySource {
    std::string bytes;
    std::size_t chunk = 1 << 30;
    int failAt = 0;
    int failCode = -7;
    std::size_t next = 0;
    int calls = 0;

    // When the bytes run out this returns 0 with *delivered 0, which the reader takes as the end
    // of the stream. A failing call leaves next alone, so the call after it hands out the bytes
    // the failed one withheld.
    static int Deliver(void *self, int maxBytes, int *delivered, char *buffer) {
        auto source = static_cast<MemorySource *>(self);
        if (++source->calls == source->failAt)
            return source->failCode;
        // With 5000 bytes left, chunk 3000 and maxBytes 2048, 2048 bytes are copied. next never
        // passes the size, so the subtraction cannot wrap.
        std::size_t count =
            std::min({source->chunk, static_cast<std::size_t>(maxBytes), source->bytes.size() - source->next});
        std::memcpy(buffer, source->bytes.data() + source->next, count);
        source->next += count;
        *delivered = static_cast<int>(count);
        return 0;
    }
};

struct LineFileDeleter {
    void operator()(LineFileRecord *lineFile) const { LineFile_Dispose(lineFile); }
};
using LineFilePtr = std::unique_ptr<LineFileRecord, LineFileDeleter>;

LineFilePtr Open(MemorySource &source) { return LineFilePtr(LineFile_New(MemorySource::Deliver, &source)); }

// Every line until the end-of-file flag.
std::vector<std::string> AllLines(LineFile lineFile, unsigned maxChars = 1024) {
    std::vector<std::string> lines;
    std::vector<char> buffer(maxChars + 1);
    for (;;) {
        int count = -1, endOfFile = 0;
        EXPECT_EQ(LineFile_Read(lineFile, buffer.data(), maxChars, &count, &endOfFile), 0);
        if (endOfFile)
            return lines;
        // NUL ends a line just as LF and CR do, so the text holds none and strlen has to agree
        // with the count.
        EXPECT_EQ(count, static_cast<int>(std::strlen(buffer.data())));
        lines.emplace_back(buffer.data(), static_cast<std::size_t>(count));
    }
}

// The line reader's rules applied one byte at a time, for comparison.
struct ReferenceLine {
    std::string text;
    long offset;
    int extra;
};
// A line may start with one left-over terminator, which is skipped when it differs from the one
// that ended the line before. In "a\r\n\r\nb" the first CR ends "a"; the LF at 2 is skipped, so
// the next line starts at 3, where a CR ends it, empty, with extra 1; the LF at 4 is skipped in
// turn and "b" starts at 5. maxChars has to be at least 1, or a last line without a terminator
// would look empty and be lost.
std::vector<ReferenceLine> ReferenceLines(const std::string &bytes, std::size_t maxChars) {
    std::vector<ReferenceLine> lines;
    auto isTerminator = [](char c) { return c == '\n' || c == '\r' || c == '\0'; };
    // Starting from NUL makes a leading LF or CR count as the second half of a pair, while a
    // leading NUL ends an empty line.
    char remembered = '\0';
    std::size_t i = 0;
    for (;;) {
        ReferenceLine line{"", static_cast<long>(i), 0};
        bool first = true, ended = false;
        while (i < bytes.size() && !ended) {
            char c = bytes[i++];
            if (isTerminator(c)) {
                if (first && c != remembered) {
                    ++line.offset;
                    ++line.extra;
                } else {
                    remembered = c;
                    ended = true;
                }
            } else if (line.text.size() < maxChars) {
                // Characters past the limit are dropped but still consumed, so the next line
                // starts after the terminator and not inside this line.
                line.text += c;
            }
            first = false;
        }
        // An empty line counts when a terminator ended it. Without one there is at most the
        // skipped half of a pair left, as after "a\r\n", and that makes no line.
        if (!ended && line.text.empty())
            return lines;
        lines.push_back(line);
    }
}

} // namespace

TEST(LineFile, TerminatorsAndPairs) {
    struct Case {
        std::string bytes;
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        {"a\nb\n", {"a", "b"}},
        {"a\r\n\r\nb", {"a", "", "b"}},
        {"a\r\r\n", {"a", ""}},
        {"", {}},
        {"\nx", {"x"}}, // a lone first LF is the second half of a pair
        {"\rx", {"x"}},
        {"\r\nx", {"", "x"}},
        {"\0x"s, {"", "x"}},
        {"a\0b"s, {"a", "b"}},  // NUL inside a line ends it
        {"a\n\rb", {"a", "b"}}, // LF CR is one line end too
        {"a\rb\rc", {"a", "b", "c"}},
        {"a\n\nb", {"a", "", "b"}},
        {"a\0\0b"s, {"a", "", "b"}},
        {"a\r\0b"s, {"a", "b"}},
        {"a", {"a"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.bytes));
        MemorySource source{c.bytes};
        auto lineFile = Open(source);
        EXPECT_EQ(AllLines(lineFile.get()), c.lines);
        EXPECT_EQ(LineFile_NumLinesRead(lineFile.get()), static_cast<int>(c.lines.size()));
    }
}

TEST(LineFile, OffsetsAndExtraTerminators) {
    MemorySource source{"a\r\n\r\nb"};
    auto lineFile = Open(source);
    char buffer[16];
    int count, endOfFile;
    const struct {
        const char *text;
        int offset, extra;
    } expected[] = {{"a", 0, 0}, {"", 3, 1}, {"b", 5, 1}};
    for (const auto &line : expected) {
        ASSERT_EQ(LineFile_Read(lineFile.get(), buffer, 15, &count, &endOfFile), 0);
        EXPECT_STREQ(buffer, line.text);
        EXPECT_EQ(LineFile_OffsetOfLastLine(lineFile.get()), line.offset);
        EXPECT_EQ(LineFile_NumExtraLineTermChars(lineFile.get()), line.extra);
    }
    ASSERT_EQ(LineFile_Read(lineFile.get(), buffer, 15, nullptr, &endOfFile), 0);
    EXPECT_EQ(endOfFile, 1);
    EXPECT_STREQ(buffer, "");
    EXPECT_EQ(LineFile_NumLinesRead(lineFile.get()), 3);
}

TEST(LineFile, FreshCountersAndNullArguments) {
    MemorySource source{"x"};
    auto lineFile = Open(source);
    // -1 marks a reader that has not read yet, since 0 is a real offset, that of a first line.
    EXPECT_EQ(LineFile_OffsetOfLastLine(lineFile.get()), -1);
    EXPECT_EQ(LineFile_NumLinesRead(lineFile.get()), 0);
    char buffer[8];
    int endOfFile = 7;
    EXPECT_EQ(LineFile_Read(nullptr, buffer, 7, nullptr, &endOfFile), IniError_NullArgument);
    EXPECT_EQ(LineFile_Read(lineFile.get(), buffer, 7, nullptr, nullptr), IniError_NullArgument);
    EXPECT_EQ(LineFile_Read(lineFile.get(), nullptr, 7, nullptr, &endOfFile), IniError_NullArgument);
    EXPECT_EQ(LineFile_ReadNonEmpty(nullptr, buffer, 7, nullptr, &endOfFile), IniError_NullArgument);
    EXPECT_EQ(endOfFile, 7);
    EXPECT_EQ(source.calls, 0);
    EXPECT_EQ(LineFile_NumLinesRead(nullptr), 0);
    EXPECT_EQ(LineFile_OffsetOfLastLine(nullptr), 0);
    EXPECT_EQ(LineFile_NumExtraLineTermChars(nullptr), 0);
    EXPECT_EQ(LineFile_NumCharsInEmptyLines(nullptr), 0);
    LineFile_Dispose(nullptr);
}

TEST(LineFile, OverLongLinesAreCutAndTheRestConsumed) {
    // Well over the limit, exactly at it, one over it, and 3145728 characters, which take many
    // deliveries to pass.
    for (std::size_t length : {3000u, 1024u, 1025u, 3u << 20}) {
        SCOPED_TRACE(length);
        std::string line(length, 'x');
        for (std::size_t i = 0; i < length; ++i)
            line[i] = static_cast<char>('a' + i % 26);
        // With length 1024 the CR at 1024 ends the long line and the LF at 1025 is skipped by the
        // next read, so "next" starts at 1026. Its LF is at 1030, and the read that finds the end
        // starts at 1031.
        MemorySource source{line + "\r\nnext\n"};
        auto lineFile = Open(source);
        std::vector<std::string> lines = AllLines(lineFile.get(), 1024);
        ASSERT_EQ(lines.size(), 2u);
        EXPECT_EQ(lines[0], line.substr(0, 1024));
        EXPECT_EQ(lines[1], "next");
        // The read that found the end of the stream started after "next\n".
        EXPECT_EQ(LineFile_OffsetOfLastLine(lineFile.get()), static_cast<int>(length + 2 + 5));
    }
}

TEST(LineFile, ReadNonEmptyCountsTheSkippedCharacters) {
    // Lines of spaces and tabs count as empty. The first call skips two spaces with their LF and
    // then a lone LF, 3 + 1 = 4 characters, and returns "x" as the third line read.
    MemorySource source{"  \n\nx\n\r\n \t\n"};
    auto lineFile = Open(source);
    char buffer[32];
    int count = -1, endOfFile = 0;
    ASSERT_EQ(LineFile_ReadNonEmpty(lineFile.get(), buffer, 31, &count, &endOfFile), 0);
    EXPECT_STREQ(buffer, "x");
    EXPECT_EQ(count, 1);
    EXPECT_EQ(LineFile_NumCharsInEmptyLines(lineFile.get()), 4);
    EXPECT_EQ(LineFile_NumLinesRead(lineFile.get()), 3);
    // What follows is blank to the end: the end-of-file flag, and every
    // skipped character counted (CR of the pair, the blank line with its LF).
    ASSERT_EQ(LineFile_ReadNonEmpty(lineFile.get(), buffer, 31, &count, &endOfFile), 0);
    EXPECT_EQ(endOfFile, 1);
    EXPECT_EQ(count, 0);
    // The count covers the latest call alone, so the 4 from before are not in it.
    EXPECT_EQ(LineFile_NumCharsInEmptyLines(lineFile.get()), 1 + 1 + 3);
}

TEST(LineFile, SourceErrorsComeBackWithThePartialLine) {
    // Six of the 2048 letters give way to "line1\n", so the first delivery holds that line and
    // 2042 letters with no end. The second read needs another delivery to finish its line, and
    // that is the call that fails.
    std::string first(2048, 'a');
    first.replace(0, 6, "line1\n");
    MemorySource source{first + "tail\nmore\n", 2048, 2, -7};
    auto lineFile = Open(source);
    char buffer[4096];
    int count, endOfFile;
    ASSERT_EQ(LineFile_Read(lineFile.get(), buffer, 4095, &count, &endOfFile), 0);
    EXPECT_STREQ(buffer, "line1");
    EXPECT_EQ(LineFile_Read(lineFile.get(), buffer, 4095, &count, &endOfFile), -7);
    EXPECT_EQ(count, 2042);
    EXPECT_EQ(std::string(buffer), std::string(2042, 'a'));
    EXPECT_EQ(endOfFile, 0);
    EXPECT_EQ(LineFile_NumLinesRead(lineFile.get()), 1);
    // The source works again: reading resumes where it stopped.
    ASSERT_EQ(LineFile_Read(lineFile.get(), buffer, 4095, &count, &endOfFile), 0);
    // The 2042 letters were handed out with the error and do not come again in front of "tail".
    EXPECT_STREQ(buffer, "tail");
}

TEST(LineFile, MatchesTheByteByByteRulesOnRandomInput) {
    std::mt19937 random(12345);
    const char alphabet[] = {'a', 'b', ' ', '\n', '\r', '\0'};
    for (int round = 0; round < 400; ++round) {
        std::string bytes(random() % 5000, ' ');
        for (char &c : bytes)
            c = alphabet[random() % sizeof alphabet];
        if (round % 4 == 0) // long runs without terminators
            bytes.insert(random() % (bytes.size() + 1), std::string(random() % 4000, 'z'));
        // Both start at 1: ReferenceLines needs room for a character, and a chunk of 0 would
        // deliver nothing, which reads as the end of the stream.
        std::size_t maxChars = 1 + random() % 40;
        std::size_t chunk = 1 + random() % 3000;
        SCOPED_TRACE("round " + std::to_string(round));
        MemorySource source{bytes, chunk};
        auto lineFile = Open(source);
        std::vector<char> buffer(maxChars + 1);
        for (const ReferenceLine &expected : ReferenceLines(bytes, maxChars)) {
            int count, endOfFile;
            ASSERT_EQ(LineFile_Read(lineFile.get(), buffer.data(), static_cast<unsigned>(maxChars), &count, &endOfFile),
                      0);
            ASSERT_EQ(endOfFile, 0);
            ASSERT_EQ(std::string(buffer.data(), static_cast<std::size_t>(count)), expected.text);
            ASSERT_EQ(LineFile_OffsetOfLastLine(lineFile.get()), expected.offset);
            ASSERT_EQ(LineFile_NumExtraLineTermChars(lineFile.get()), expected.extra);
        }
        // One more read has to find the end, which catches a reader that gives more lines than the
        // rules do.
        int endOfFile;
        ASSERT_EQ(LineFile_Read(lineFile.get(), buffer.data(), static_cast<unsigned>(maxChars), nullptr, &endOfFile),
                  0);
        EXPECT_EQ(endOfFile, 1);
    }
}

// Long lines are searched for their end many bytes at a time, and control
// bytes below the terminators' (tab, 1, 11, 12) send the search down its
// exact path: lines of every length around those strides, holding such
// bytes anywhere, must read as the byte-by-byte rules say.
TEST(LineFile, ControlBytesInLongLinesEndNoLine) {
    std::mt19937 random(2026);
    const char lowBytes[] = {'\t', '\x01', '\x0b', '\x0c'};
    const char terminators[] = {'\n', '\r', '\0'};
    std::string bytes;
    for (std::size_t length = 0; length < 300; ++length) {
        std::string line(length, 'v');
        for (int n = length ? static_cast<int>(random() % 3) : 0; n > 0; --n)
            line[random() % length] = lowBytes[random() % sizeof lowBytes];
        // The line ends take turns by length: LF, CR, NUL. The LF of length 0 opens the text and
        // is skipped as half of a pair, so the 300 pieces make 299 lines.
        bytes += line + terminators[length % sizeof terminators];
    }
    // 2048 bytes fill the reader's block in one delivery; at 97 the longer lines run over several
    // deliveries.
    for (std::size_t chunk : {std::size_t{2048}, std::size_t{97}}) {
        SCOPED_TRACE("chunk " + std::to_string(chunk));
        MemorySource source{bytes, chunk};
        auto lineFile = Open(source);
        char buffer[1024];
        for (const ReferenceLine &expected : ReferenceLines(bytes, sizeof buffer - 1)) {
            int count, endOfFile;
            ASSERT_EQ(LineFile_Read(lineFile.get(), buffer, sizeof buffer - 1, &count, &endOfFile), 0);
            ASSERT_EQ(endOfFile, 0);
            ASSERT_EQ(std::string(buffer, static_cast<std::size_t>(count)), expected.text);
            ASSERT_EQ(LineFile_OffsetOfLastLine(lineFile.get()), expected.offset);
        }
    }
}

TEST(LineFile, ASourceClaimingTooManyBytesIsHeldToTheBlock) {
    // Static, because a lambda that captured it would not convert to a plain function pointer.
    static int calls;
    calls = 0;
    auto liar = [](void *, int maxBytes, int *delivered, char *buffer) {
        std::memset(buffer, 'q', static_cast<std::size_t>(maxBytes));
        *delivered = ++calls == 1 ? 1 << 20 : -3;
        return 0;
    };
    auto lineFile = LineFilePtr(LineFile_New(liar, nullptr));
    std::vector<std::string> lines = AllLines(lineFile.get(), 4096);
    ASSERT_EQ(lines.size(), 1u);
    // The claim of 1048576 bytes is held to the 2048 of the block, and the -3 is taken as the end
    // of the stream. The limit of 4096 characters leaves the line uncut.
    EXPECT_EQ(lines[0], std::string(2048, 'q'));
}

TEST(LineFile, DefaultSourceReadsAStreamAndReportsItsErrors) {
    std::FILE *file = std::tmpfile();
    ASSERT_NE(file, nullptr);
    std::fputs("one\r\ntwo", file);
    std::rewind(file);
    auto lineFile = LineFilePtr(LineFile_New(nullptr, file));
    EXPECT_EQ(AllLines(lineFile.get()), (std::vector<std::string>{"one", "two"}));
    std::fclose(file);

    char buffer[4096];
#ifndef _WIN32 // fopencookie is glibc's
    // A stream that fails after its first block: the error indicator stays
    // set, so every later read fails as well.
    static int calls;
    calls = 0;
    cookie_io_functions_t functions{};
    functions.read = [](void *, char *buffer, std::size_t size) -> ssize_t {
        if (++calls > 1)
            return -1;
        std::memset(buffer, 'x', size);
        // The leading LF is skipped as half of a pair and no other terminator follows, so the
        // reader has to ask for more, and that call fails.
        buffer[0] = '\n';
        return static_cast<ssize_t>(size);
    };
    std::FILE *failing = fopencookie(nullptr, "r", functions);
    ASSERT_NE(failing, nullptr);
    setvbuf(failing, nullptr, _IONBF, 0);
    auto failingFile = LineFilePtr(LineFile_New(nullptr, failing));
    int endOfFile;
    int result = 0;
    for (int i = 0; i < 10 && result == 0; ++i)
        result = LineFile_Read(failingFile.get(), buffer, 4095, nullptr, &endOfFile);
    EXPECT_EQ(result, IniError_ErrorReadingFromFile);
    EXPECT_EQ(LineFile_Read(failingFile.get(), buffer, 4095, nullptr, &endOfFile), IniError_ErrorReadingFromFile);
    std::fclose(failing);
#endif

    // The 5 has to be overwritten: a failed delivery reports 0 bytes.
    int delivered = 5;
    EXPECT_EQ(LineFile_ReadFromFile(nullptr, 10, &delivered, buffer), IniError_ErrorReadingFromFile);
    EXPECT_EQ(delivered, 0);
}

TEST(LineFileMemory, NewFailsCleanly) {
    MemorySource source{"a\n"};
    ForEachFailingAllocation([&] {
        LineFile lineFile = LineFile_New(MemorySource::Deliver, &source);
        // LineFile_New gives null when its memory runs out, and LineFile_Dispose accepts null, so
        // both outcomes end in the same call.
        if (lineFile) {
            EXPECT_EQ(LineFile_OffsetOfLastLine(lineFile), -1);
        }
        LineFile_Dispose(lineFile);
    });
}
