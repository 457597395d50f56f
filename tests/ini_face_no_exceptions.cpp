// The C++ face in a program built without exceptions: the error_code forms
// alone carry every outcome.  Exits with the number of failed checks.
#include <setwick/ini.hpp>

#include <cstdio>
#include <sstream>
#include <string>
#include <utility>

namespace {

// It is also main's return value, so zero failures is the exit status of success.
int failures = 0;

// A failed check is printed and counted without stopping, so one run shows the later failures too.
void Check(bool ok, const char *what) {
    if (!ok) {
        std::printf("failed: %s\n", what);
        ++failures;
    }
}

} // namespace

int main() {
    std::error_code ec;
    setwick::IniFile ini(true, ec);
    Check(!ec && ini, "a new object");

    ini.put("Panel", "width", 640, ec);
    ini.put("Panel", "title", "tab\there", ec);
    ini.put_raw("Panel", "word", "abc", ec);
    Check(!ec, "puts");
    Check(ini.get<int>("Panel", "width", ec) == 640 && !ec, "an int back");
    Check(ini.get<std::string>("Panel", "title", ec) == "tab\there" && !ec, "a string back");
    Check(!ini.get<int>("Panel", "word", ec) && ec == IniError_InvalidIntegerNumber, "a format error");
    // A missing item gives nothing and no error, which tells it apart from text that does not
    // parse.
    Check(!ini.get<int>("Panel", "missing", ec) && !ec, "a missing item");
    Check(ini.get_or("Panel", "word", 5, ec) == 5 && ec == IniError_InvalidIntegerNumber, "a fallback");

    std::string text = ini.write_string(ec);
    Check(!ec, "written text");
    // Made unsorted, back keeps the order it reads, and that order is already sorted, so both
    // objects write the same text.
    setwick::IniFile back(false, ec);
    std::istringstream in(text);
    back.read_stream(in, ec);
    Check(!ec && back.write_string(ec) == text, "the same text read back");

    int walked = 0;
    for (auto section : back.sections(ec))
        for (auto [tag, value] : back.items(section, ec))
            walked += !tag.empty() && !value.empty();
    // Panel holds title, width and word, each with a nonempty tag and value, which makes 3.
    Check(walked == 3, "iteration");

    setwick::IniFile moved = std::move(ini);
    ini.put("Panel", "width", 1, ec);
    Check(ec == IniError_NullArgument, "a moved-from object");
    // The absent object is reported ahead of the absent file; the same path gives the file error
    // below, where moved holds an object.
    ini.read_file("/nonexistent/x.ini", ec);
    Check(ec == IniError_NullArgument, "a moved-from object reads nothing");
    moved.read_file("/nonexistent/x.ini", ec);
    Check(ec == IniError_FileNotOpenedForReading, "a missing file");
    return failures;
}
