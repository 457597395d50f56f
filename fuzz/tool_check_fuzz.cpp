// setwick-ini's loss check against what a rewrite keeps: when it finds no
// text that the library does not read, every comment line of the text must
// come back verbatim from the rewrite, every header line as its header, and
// every item line as an item of its tag.  A line the check let through and
// the rewrite dropped is data a user would lose.
#include <setwick/ini.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <set>
#include <string>
#include <string_view>

#include "check.h"
#include "document.h"
#include "text_lines.h"

namespace {

void Check(bool condition) {
    if (!condition)
        __builtin_trap();
}

// The number of a piece of a value over several lines ("tag Line0002"), -1
// for any other tag.  The rewrite joins the pieces into one item under the
// tag before " Line".
long long PieceNumber(std::string_view tag) {
    std::size_t mark = tag.find(" Line");
    if (mark == std::string_view::npos || mark + 5 == tag.size())
        return -1;
    long long number = 0;
    for (char c : tag.substr(mark + 5))
        if (c < '0' || c > '9' || (number = number * 10 + (c - '0')) > 0x7FFFFFFF)
            return -1;
    return number;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    Options options;
    options.maxLine = 0; // one line per item, so that every tag shows whole
    Document document{{Place::kFile, "fuzz", 0, {}},
                      NewObject(options),
                      true,
                      std::string(reinterpret_cast<const char *>(data), size)};
    {
        TextLines lines(document.bytes);
        Check(Ini_ReadGeneric(document.ini.get(), TextLines::ReadLine, lines.Get()) == 0);
    }
    if (!FindProblems(document, options, true).empty())
        return 0;

    // The rewrite, line by line.
    std::string text = TextOf(document.ini.get());
    std::set<std::string, std::less<>> written;
    std::set<std::string, std::less<>> writtenTags;
    for (std::size_t at = 0; at < text.size();) {
        std::size_t end = text.find("\r\n", at);
        std::string line = text.substr(at, end - at);
        // A joined value's tag may end in a blank ("P  Line0001" joins under
        // "P "), so its written line pads the separator after that blank.
        if (std::size_t separator = line.find(" = "); separator != std::string::npos)
            writtenTags.insert(std::string(Trim(std::string_view(line).substr(0, separator))));
        written.insert(std::move(line));
        at = end + 2;
    }

    TextLines lines(document.bytes);
    char buffer[1026];
    for (bool first = true;; first = false) {
        int count = 0, end = 0;
        Check(LineFile_Read(lines.Get(), buffer, 1025, &count, &end) == 0);
        if (end)
            break;
        std::string_view line(buffer, static_cast<std::size_t>(count));
        Check(line.size() <= 1024); // a longer line is a loss
        if (first && line.starts_with("\xEF\xBB\xBF"))
            line.remove_prefix(3);
        std::string_view trimmed = Trim(line);
        if (trimmed.empty())
            continue;
        if (trimmed.starts_with(";")) {
            Check(written.count(line) == 1);
        } else if (trimmed.front() == '[') {
            std::size_t close = trimmed.rfind(']');
            Check(close != std::string_view::npos);
            std::string header = "[" + std::string(Trim(trimmed.substr(1, close - 1))) + "]";
            Check(written.count(header) == 1);
        } else {
            std::size_t separator = trimmed.find('=');
            Check(separator != std::string_view::npos);
            std::string_view tag = Trim(trimmed.substr(0, separator));
            Check(!tag.empty() && !Trim(trimmed.substr(separator + 1)).empty());
            long long piece = PieceNumber(tag);
            if (piece == 1) // the item takes the base tag, trimmed as every tag is
                tag = Trim(tag.substr(0, tag.find(" Line")));
            Check((piece >= 0 && piece != 1) || writtenTags.count(tag) == 1);
        }
    }
    return 0;
}
