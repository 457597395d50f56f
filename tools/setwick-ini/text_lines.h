// Text held in memory, read line by line through the library's line reader,
// so that lines end and are numbered exactly as when the library reads a file.
#pragma once

#include <setwick/ini.h>

#include <cstring>
#include <memory>
#include <new>
#include <string_view>
#include <type_traits>

// The white space the library's reader trims around names and values.
inline bool IsSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

inline std::string_view Trim(std::string_view text) {
    while (!text.empty() && IsSpace(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && IsSpace(text.back()))
        text.remove_suffix(1);
    return text;
}

class TextLines {
  public:
    explicit TextLines(std::string_view text) : rest_(text), lines_(LineFile_New(Deliver, this)) {
        if (!lines_)
            throw std::bad_alloc();
    }
    TextLines(const TextLines &) = delete;
    TextLines &operator=(const TextLines &) = delete;

    LineFile Get() const { return lines_.get(); }

    // An IniLineReader over the lines: hands each line to the library's
    // text reader with its number.
    static int ReadLine(void *lineFile, char *line, int maxChars, int *endOfFile, int *lineNumber) {
        auto lines = static_cast<LineFile>(lineFile);
        int result = LineFile_Read(lines, line, static_cast<unsigned>(maxChars), nullptr, endOfFile);
        *lineNumber = LineFile_NumLinesRead(lines);
        return result;
    }

  private:
    static int Deliver(void *self, int maxBytes, int *delivered, char *buffer) {
        std::string_view &rest = static_cast<TextLines *>(self)->rest_;
        std::size_t count = std::min(rest.size(), static_cast<std::size_t>(maxBytes));
        std::memcpy(buffer, rest.data(), count);
        rest.remove_prefix(count);
        *delivered = static_cast<int>(count);
        return 0;
    }

    struct LineFileDisposer {
        void operator()(LineFile lines) const { LineFile_Dispose(lines); }
    };

    std::string_view rest_;
    std::unique_ptr<std::remove_pointer_t<LineFile>, LineFileDisposer> lines_;
};
