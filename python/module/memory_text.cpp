#include "memory_text.h"

#include <climits>
#include <cstring>
#include <new>

namespace setwick::python {

namespace {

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
    if (text.size() > static_cast<std::size_t>(LONG_MAX))
        return IniError_OutOfMemory;
    return Ini_ReadFromMemory(ini, text.data(), static_cast<long>(text.size()));
}

int WriteText(IniFile ini, const std::string &newline, std::string &text) {
    TextSink sink{newline, text};
    int result = Ini_WriteGeneric(ini, TakeLine, &sink);
    return result < 0 ? result : 0;
}

} // namespace setwick::python
