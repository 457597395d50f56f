#include "memory_text.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>

namespace setwick::python {

namespace {

struct TextSource {
    const std::string &text;
    std::size_t offset = 0;
};

int DeliverBytes(void *sourceValue, int maxBytes, int *bytesDelivered, char *buffer) {
    auto *source = static_cast<TextSource *>(sourceValue);
    std::size_t count = std::min(static_cast<std::size_t>(maxBytes), source->text.size() - source->offset);
    std::memcpy(buffer, source->text.data() + source->offset, count);
    source->offset += count;
    *bytesDelivered = static_cast<int>(count);
    return 0;
}

int DeliverLine(void *callbackData, char *line, int maxChars, int *endOfFile, int *lineNumber) {
    auto lines = static_cast<LineFile>(callbackData);
    int result = LineFile_Read(lines, line, static_cast<unsigned>(maxChars), nullptr, endOfFile);
    if (result >= 0)
        *lineNumber = LineFile_NumLinesRead(lines);
    return result;
}

struct TextSink {
    const std::string &newline;
    std::string &text;
};

// No exception may cross the library, so a string that cannot grow is
// reported as the library reports its own shortage.
int TakeLine(void *callbackData, const char *line) {
    auto *sink = static_cast<TextSink *>(callbackData);
    try {
        for (const char *rest = line;;) {
            const char *end = std::strstr(rest, "\r\n");
            sink->text.append(rest, end ? end : rest + std::strlen(rest));
            sink->text += sink->newline;
            if (!end)
                return 0;
            rest = end + 2;
        }
    } catch (const std::bad_alloc &) {
        return IniError_OutOfMemory;
    }
}

} // namespace

int ReadText(IniFile ini, const std::string &text) {
    TextSource source{text};
    std::unique_ptr<LineFileRecord, void (*)(LineFile)> lines(LineFile_New(DeliverBytes, &source), LineFile_Dispose);
    if (!lines)
        return IniError_OutOfMemory;
    return Ini_ReadGeneric(ini, DeliverLine, lines.get());
}

int WriteText(IniFile ini, const std::string &newline, std::string &text) {
    TextSink sink{newline, text};
    int result = Ini_WriteGeneric(ini, TakeLine, &sink);
    return result < 0 ? result : 0;
}

} // namespace setwick::python
