// The workloads the benchmarks and the instruction counter share: the
// generated INI files of each shape, the program's own settings file, the
// readers under comparison (this library, GLib's GKeyFile, inih, SimpleIni
// and a floor that only reads the file and counts its lines), the lookup
// keys over the typical file and the tags of the put workloads.
//
// Include it in one source file per program: it brings SimpleIni's
// implementation with it.
#pragma once

// SimpleIni reads bytes as they are, like the other readers here.
#define SI_NO_CONVERSION
#define SI_IMPLEMENTATION
#include <SimpleIni.h>
#include <glib.h>
#include <ini.h>
#include <malloc.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <random>
#include <string>
#include <vector>

#include <setwick/ini.h>

namespace workloads {

// A generated file: `sections` sections of `itemsPerSection` items, values
// of `valueLength` bytes (0: a few words, some quoted), comment lines before
// sections and every fifth item when `comments` is set.  `text`, when not
// null, is the file itself instead.
struct Shape {
    const char *name;
    int sections;
    int itemsPerSection;
    int valueLength;
    bool comments;
    const char *text = nullptr;
};

// The file the settings program writes, with values a user might have set:
// 10 lines, 137 bytes.
constexpr const char kSettingsText[] = "[General]\r\n"
                                       "bsPower = 1\r\n"
                                       "chkOpt1 = 1\r\n"
                                       "numSettingTime = 2.5\r\n"
                                       "strSTRING = \"Hello, Setwick!\"\r\n"
                                       "\r\n"
                                       "[Panel]\r\n"
                                       "panel_left = 120\r\n"
                                       "panel_top = 80\r\n"
                                       "\r\n";

inline const Shape kShapes[] = {
    {"typical", 2000, 25, 0, true},              // about 3 MB with comments
    {"one_section", 1, 200000, 0, false},        // one very wide section
    {"many_sections", 100000, 2, 0, false},      // many tiny sections
    {"long_values", 100, 200, 500, false},       // 20,000 values of 500 bytes
    {"settings", 0, 0, 0, false, kSettingsText}, // the fields above unused
};

// About 200 MB of short lines ("settingName12 = a"), 35,000 sections of 300
// items, for the memory a read holds: too large to read many times over in
// a timed loop.
inline const Shape kShortLines = {"short_lines", 35000, 300, 1, false};

inline const Shape &ShapeNamed(const std::string &name) {
    for (const Shape &shape : kShapes)
        if (name == shape.name)
            return shape;
    std::fprintf(stderr, "no shape %s\n", name.c_str());
    std::exit(2);
}

inline std::string ValueText(std::mt19937 &random, int length) {
    static const char words[][8] = {"alpha", "beta", "gamma", "delta", "42", "3.25", "on", "off", "C:\\x"};
    std::string value;
    if (length > 0) {
        while (static_cast<int>(value.size()) < length)
            value += words[random() % 9], value += ' ';
        value.resize(static_cast<std::size_t>(length));
        return value;
    }
    int count = 1 + static_cast<int>(random() % 6);
    for (int i = 0; i < count; ++i) {
        if (i)
            value += ' ';
        value += words[random() % 9];
    }
    return random() % 4 == 0 ? "\"" + value + "\"" : value;
}

inline std::string Generate(const Shape &shape) {
    if (shape.text)
        return shape.text;
    std::mt19937 random(1234);
    std::string text;
    if (shape.comments)
        text += "; Settings written by a program\r\n; with a head comment of two lines\r\n\r\n";
    for (int s = 0; s < shape.sections; ++s) {
        if (shape.comments)
            text += "; section " + std::to_string(s) + " holds the settings of one panel\r\n";
        text += "[Section " + std::to_string(s) + "]\r\n";
        for (int i = 0; i < shape.itemsPerSection; ++i) {
            if (shape.comments && i % 5 == 0)
                text += "; the next value is read at start-up\r\n";
            text.append("settingName").append(std::to_string(i)).append(" = ");
            text.append(ValueText(random, shape.valueLength)).append("\r\n");
        }
        text += "\r\n";
    }
    return text;
}

// GKeyFile takes only '#' as comment marker: it reads its own copy of each
// file, of the same size, with '#' in place of ';'.
struct File {
    std::string path;
    std::string hashCommentPath;
    std::size_t size;
    long items; // sections and items
};

inline void WriteFile(const std::string &path, const std::string &text) {
    std::FILE *out = std::fopen(path.c_str(), "wb");
    std::fwrite(text.data(), 1, text.size(), out);
    std::fclose(out);
}

// The files made so far in this run, by shape name; removed at exit.
inline std::map<std::string, File> &Files() {
    static struct Made {
        std::map<std::string, File> files;
        ~Made() {
            for (const auto &[name, file] : files) {
                std::remove(file.path.c_str());
                std::remove(file.hashCommentPath.c_str());
            }
        }
    } made;
    return made.files;
}

inline const File &FileOf(const Shape &shape) {
    auto found = Files().find(shape.name);
    if (found != Files().end())
        return found->second;
    std::string text = Generate(shape);
    std::string path = "/tmp/setwick_bench_" + std::to_string(getpid()) + "_" + shape.name + ".ini";
    WriteFile(path, text);
    // Sections and items: the lines that are neither comments nor blank.
    long items = 0;
    for (std::size_t at = 0; at < text.size(); at = text.find('\n', at) + 1) {
        if (text[at] != ';' && text[at] != '\r')
            ++items;
        if (text.find('\n', at) == std::string::npos)
            break;
    }
    for (std::size_t at = 0; (at = text.find("\n;", at)) != std::string::npos; ++at)
        text[at + 1] = '#';
    if (text[0] == ';')
        text[0] = '#';
    WriteFile(path + ".hash", text);
    return Files()[shape.name] = File{path, path + ".hash", text.size(), items};
}

// Keeps the compiler from dropping a result that nothing reads.
template <typename T> inline void Keep(const T &value) { asm volatile("" : : "g"(value) : "memory"); }

// Bytes the C heap has handed out and not taken back.
inline std::size_t HeapInUse() { return mallinfo2().uordblks; }

// The readers under comparison: each reads a file into its own structure
// and returns it for disposal.
struct Floor {
    static constexpr bool kHashComments = false;
    static void *Read(const char *path) {
        static std::vector<char> buffer(1 << 16);
        std::FILE *file = std::fopen(path, "rb");
        std::size_t lines = 0, count;
        while ((count = std::fread(buffer.data(), 1, buffer.size(), file)) > 0)
            for (const char *p = buffer.data(), *end = p + count;
                 (p = static_cast<const char *>(std::memchr(p, '\n', static_cast<std::size_t>(end - p)))); ++p)
                ++lines;
        std::fclose(file);
        Keep(lines);
        return nullptr;
    }
    static void Free(void *) {}
};

template <int Sorting> struct Setwick {
    static constexpr bool kHashComments = false;
    static void *Read(const char *path) {
        IniFile ini = Ini_New(Sorting);
        if (Ini_ReadFromFile(ini, path) != 0)
            std::abort();
        return ini;
    }
    static void Free(void *ini) { Ini_Dispose(static_cast<IniFile>(ini)); }
};

// The same read into an object that keeps the file's layout.
struct SetwickKeepingLayout {
    static constexpr bool kHashComments = false;
    static void *Read(const char *path) {
        IniFile ini = Ini_New(0);
        if (Ini_SetKeepLayout(ini, 1) != 0 || Ini_ReadFromFile(ini, path) != 0)
            std::abort();
        return ini;
    }
    static void Free(void *ini) { Ini_Dispose(static_cast<IniFile>(ini)); }
};

struct GKeyFileReader {
    static constexpr bool kHashComments = true;
    static void *Read(const char *path) {
        GKeyFile *file = g_key_file_new();
        if (!g_key_file_load_from_file(file, path, G_KEY_FILE_KEEP_COMMENTS, nullptr))
            std::abort();
        return file;
    }
    static void Free(void *file) { g_key_file_free(static_cast<GKeyFile *>(file)); }
};

// inih as its own C++ reader uses it: every value kept in a map under
// "section=name".
struct Inih {
    static constexpr bool kHashComments = false;
    using Map = std::map<std::string, std::string>;
    static int Keep(void *map, const char *section, const char *name, const char *value) {
        (*static_cast<Map *>(map))[std::string(section) + "=" + name] = value;
        return 1;
    }
    static void *Read(const char *path) {
        auto map = new Map;
        if (ini_parse(path, Keep, map) < 0)
            std::abort();
        return map;
    }
    static void Free(void *map) { delete static_cast<Map *>(map); }
};

struct SimpleIniReader {
    static constexpr bool kHashComments = false;
    static void *Read(const char *path) {
        auto file = new CSimpleIniA(false, true, false);
        if (file->LoadFile(path) < 0)
            std::abort();
        return file;
    }
    static void Free(void *file) { delete static_cast<CSimpleIniA *>(file); }
};

// Loading the settings file into a record, as a program does with each
// library: the settings program's six gets on a sorted object; inih's
// handler picking the same six values out as its lines go by.
struct SettingsRecord {
    int power, option, left, top;
    double time;
    char text[100];
};

inline void CopyText(char *destination, const char *text) {
    std::strncpy(destination, text, 99);
    destination[99] = '\0';
}

inline void LoadSettings(const char *path, SettingsRecord *record) {
    IniFile ini = Ini_New(1);
    if (Ini_ReadFromFile(ini, path) != 0)
        std::abort();
    Ini_GetInt(ini, "General", "bsPower", &record->power);
    Ini_GetInt(ini, "General", "chkOpt1", &record->option);
    Ini_GetDouble(ini, "General", "numSettingTime", &record->time);
    char *copy = nullptr;
    if (Ini_GetStringCopy(ini, "General", "strSTRING", &copy) > 0 && copy) {
        CopyText(record->text, copy);
        std::free(copy);
    }
    Ini_GetInt(ini, "Panel", "panel_left", &record->left);
    Ini_GetInt(ini, "Panel", "panel_top", &record->top);
    Ini_Dispose(ini);
}

inline int TakeSetting(void *user, const char *section, const char *name, const char *value) {
    auto record = static_cast<SettingsRecord *>(user);
    if (std::strcmp(section, "General") == 0) {
        if (std::strcmp(name, "bsPower") == 0)
            record->power = std::atoi(value);
        else if (std::strcmp(name, "chkOpt1") == 0)
            record->option = std::atoi(value);
        else if (std::strcmp(name, "numSettingTime") == 0)
            record->time = std::strtod(value, nullptr);
        else if (std::strcmp(name, "strSTRING") == 0)
            CopyText(record->text, value);
    } else if (std::strcmp(section, "Panel") == 0) {
        if (std::strcmp(name, "panel_left") == 0)
            record->left = std::atoi(value);
        else if (std::strcmp(name, "panel_top") == 0)
            record->top = std::atoi(value);
    }
    return 1;
}

inline void LoadSettingsWithInih(const char *path, SettingsRecord *record) {
    if (ini_parse(path, TakeSetting, record) < 0)
        std::abort();
}

template <typename Reader> const char *PathFor(const File &file) {
    return Reader::kHashComments ? file.hashCommentPath.c_str() : file.path.c_str();
}

// Section and tag of a lookup in the typical file.
struct Key {
    std::string section, tag;
};

// 10,000 lookups of items of the typical file, in a shuffled order.
inline const std::vector<Key> &LookupKeys() {
    static const std::vector<Key> keys = [] {
        std::vector<Key> made;
        for (int s = 0; s < 2000; ++s)
            for (int i = 0; i < 25; ++i)
                made.push_back({"Section " + std::to_string(s), "settingName" + std::to_string(i)});
        std::shuffle(made.begin(), made.end(), std::mt19937(7));
        made.resize(10000);
        return made;
    }();
    return keys;
}

inline void LookUpAll(IniFile ini) {
    for (const Key &key : LookupKeys()) {
        const char *value;
        if (Ini_GetPointerToRawString(ini, key.section.c_str(), key.tag.c_str(), &value) != 1)
            std::abort();
        Keep(value);
    }
}

// GKeyFile hands out a copy of each value; has_key is its lookup alone.
inline void LookUpAll(GKeyFile *file, bool copyValue) {
    for (const Key &key : LookupKeys()) {
        if (copyValue) {
            gchar *value = g_key_file_get_value(file, key.section.c_str(), key.tag.c_str(), nullptr);
            if (!value)
                std::abort();
            g_free(value);
        } else if (!g_key_file_has_key(file, key.section.c_str(), key.tag.c_str(), nullptr)) {
            std::abort();
        }
    }
}

// `n` distinct tags, zero-padded so that unshuffled they are in name order.
inline std::vector<std::string> Tags(int n, bool shuffled) {
    std::vector<std::string> tags;
    tags.reserve(static_cast<std::size_t>(n));
    char tag[16];
    for (int i = 0; i < n; ++i) {
        std::snprintf(tag, sizeof tag, "key%06d", i);
        tags.push_back(tag);
    }
    if (shuffled)
        std::shuffle(tags.begin(), tags.end(), std::mt19937(42));
    return tags;
}

inline void PutAll(IniFile ini, const std::vector<std::string> &tags) {
    for (const auto &tag : tags)
        if (Ini_PutRawString(ini, "section", tag.c_str(), "value") != 0)
            std::abort();
}

inline void PutAll(GKeyFile *file, const std::vector<std::string> &tags) {
    for (const auto &tag : tags)
        g_key_file_set_value(file, "section", tag.c_str(), "value");
}

// A long-lived object under changes: it holds a window of `kChurnWindow`
// items; each cycle puts a new item, gives an older one a value of another
// length, and removes the oldest.  Values vary from 1 to 200 bytes.
constexpr int kChurnWindow = 1000;

struct Churn {
    std::vector<std::string> values;
    Churn() {
        std::mt19937 random(99);
        for (int i = 0; i < 4096; ++i)
            values.emplace_back(1 + random() % 200, static_cast<char>('a' + i % 26));
    }
    static std::string Tag(long i) { return "tag" + std::to_string(i); }
    const char *Value(long i) const { return values[static_cast<std::size_t>(i) % values.size()].c_str(); }

    void Fill(IniFile ini) const {
        for (long i = 0; i < kChurnWindow; ++i)
            Ini_PutRawString(ini, "churn", Tag(i).c_str(), Value(i));
    }
    // Cycle `i`, from 0.
    void Cycle(IniFile ini, long i) const {
        long newest = i + kChurnWindow;
        if (Ini_PutRawString(ini, "churn", Tag(newest).c_str(), Value(newest)) != 0 ||
            Ini_PutRawString(ini, "churn", Tag(newest - kChurnWindow / 2).c_str(), Value(i * 7)) != 0 ||
            Ini_RemoveItem(ini, "churn", Tag(i).c_str()) != 1)
            std::abort();
    }
    void Fill(GKeyFile *file) const {
        for (long i = 0; i < kChurnWindow; ++i)
            g_key_file_set_value(file, "churn", Tag(i).c_str(), Value(i));
    }
    void Cycle(GKeyFile *file, long i) const {
        long newest = i + kChurnWindow;
        g_key_file_set_value(file, "churn", Tag(newest).c_str(), Value(newest));
        g_key_file_set_value(file, "churn", Tag(newest - kChurnWindow / 2).c_str(), Value(i * 7));
        if (!g_key_file_remove_key(file, "churn", Tag(i).c_str(), nullptr))
            std::abort();
    }
};

} // namespace workloads
