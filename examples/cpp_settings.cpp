// A program's settings kept in an INI file through the C++ face: defaults
// for what the file lacks or gets wrong, typed values, every item of a
// section even when tags repeat, a change saved safely, and errors reported
// both ways.
#include <setwick/ini.hpp>

#include <iostream>
#include <string>
#include <vector>

struct Settings {
    int width = 640;
    int height = 480;
    double zoom = 1.0;
    bool dark = false;
    std::vector<std::string> recent;
};

int main() {
    const char *path = "cpp_settings.ini";
    try {
        // The file as a user left it: one value is no number.
        setwick::IniFile edited;
        edited.read_string("; written by hand\n"
                           "[Window]\nwidth = 1024\nheight = tall\n"
                           "[View]\nzoom = 1.5\ndark = true\n"
                           "[Recent]\nfile = notes.txt\nfile = \"plan\\tB.txt\"\n");
        edited.write_file(path);

        setwick::IniFile ini;
        ini.read_file(path);
        Settings settings;
        settings.width = ini.get_or("Window", "width", settings.width);
        std::error_code ec;
        if (auto height = ini.get<int>("Window", "height", ec))
            settings.height = *height;
        else if (ec)
            std::cout << "Window.height, line " << ini.line_of_last_access() << ": " << ec.message() << "; keeping "
                      << settings.height << '\n';
        settings.zoom = ini.get_or("View", "zoom", settings.zoom);
        settings.dark = ini.get_or("View", "dark", settings.dark);
        for (auto [tag, file] : ini.items("Recent"))
            settings.recent.push_back(file);
        std::cout << settings.width << 'x' << settings.height << ", zoom " << settings.zoom << ", "
                  << (settings.dark ? "dark" : "light") << ", " << settings.recent.size() << " recent files\n";

        ini.put("Window", "height", settings.height);
        ini.put("View", "title", "Tab\tand \"quotes\"");
        ini.write_file(path);

        setwick::IniFile saved;
        saved.read_file(path);
        for (auto section : saved.sections())
            for (auto [tag, value] : saved.items(section))
                std::cout << section << '.' << tag << " = " << value << '\n';

        saved.read_file("missing.ini");
    } catch (const setwick::error &e) {
        std::cout << "error " << e.code().value() << ": " << e.code().message() << '\n';
    }
    return 0;
}
