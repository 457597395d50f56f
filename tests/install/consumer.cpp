// A small C++17 program that uses the library through its C++ face: puts
// and gets typed values, writes and reads the text back, walks it, and
// reports an error both ways.  Exits non-zero on any surprise.
#include <setwick/ini.hpp>

#include <cstdio>
#include <string>

namespace {

int Run() {
    setwick::IniFile ini(true);
    ini.put("Panel", "width", 640);
    ini.put("Panel", "title", "Tab\tand \"quotes\"");
    ini.put("General", "big", 18446744073709551615ULL);
    const std::string text = ini.write_string();

    setwick::IniFile back;
    back.read_string(text);
    if (back.get_or("Panel", "width", 0) != 640 || back.get<std::string>("Panel", "title") != "Tab\tand \"quotes\"" ||
        back.get<unsigned long long>("General", "big") != 18446744073709551615ULL)
        return 1;
    int items = 0;
    for (auto section : back.sections())
        for (auto [tag, value] : back.items(section))
            items += !tag.empty() && !value.empty();
    if (items != 3)
        return 2;

    std::error_code ec;
    back.read_file("/nonexistent/folder/settings.ini", ec);
    if (ec != IniError_FileNotOpenedForReading)
        return 3;
    try {
        back.read_file("/nonexistent/folder/settings.ini");
        return 4;
    } catch (const setwick::error &e) {
        std::printf("C++ face: %d items; %s\n", items, e.code().message().c_str());
    }
    return 0;
}

} // namespace

int main() { return Run(); }
