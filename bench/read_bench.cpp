// Reading INI files, side by side with GLib's GKeyFile, inih and SimpleIni,
// and with a floor: reading the file and counting its lines with memchr.
// Every reader builds its whole in-memory result and frees it again inside
// the timed loop, so the heap stays warm from one iteration to the next.
//
// Counters: "heap/file" is the heap a reader holds after reading, over the
// file's size (measured once, outside the timing).  Lookups in a sorted or
// indexed object are compared with GKeyFile's hashed ones on the typical
// file.
// SimpleIni reads bytes as they are, like the other readers here.
#define SI_NO_CONVERSION
#define SI_IMPLEMENTATION
#include <SimpleIni.h>
#include <benchmark/benchmark.h>
#include <glib.h>
#include <ini.h>
#include <malloc.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "model.h"
#include "warm_heap.h"

namespace {

// The generated files, made once per run in the temporary directory.
struct Shape {
    const char *name;
    int sections;
    int itemsPerSection;
    int valueLength;
    bool comments;
};

const Shape kShapes[] = {
    {"typical", 2000, 25, 0, true},         // about 3 MB with comments
    {"one_section", 1, 200000, 0, false},   // one very long section
    {"many_sections", 100000, 2, 0, false}, // many tiny sections
    {"long_values", 100, 200, 500, false},  // 20,000 values of 500 bytes
    {"settings", 3, 3, 0, false},           // the program's own 10-line file
};

std::string ValueText(std::mt19937 &random, int length) {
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

std::string Generate(const Shape &shape) {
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
};

void WriteFile(const std::string &path, const std::string &text) {
    std::FILE *out = std::fopen(path.c_str(), "wb");
    std::fwrite(text.data(), 1, text.size(), out);
    std::fclose(out);
}

// The files made so far, by shape name.
std::map<std::string, File> files;

const File &FileOf(const Shape &shape) {
    auto found = files.find(shape.name);
    if (found != files.end())
        return found->second;
    std::string text = Generate(shape);
    std::string path = "/tmp/setwick_read_bench_" + std::to_string(getpid()) + "_" + shape.name + ".ini";
    WriteFile(path, text);
    for (std::size_t at = 0; (at = text.find("\n;", at)) != std::string::npos; ++at)
        text[at + 1] = '#';
    if (text[0] == ';')
        text[0] = '#';
    WriteFile(path + ".hash", text);
    return files[shape.name] = File{path, path + ".hash", text.size()};
}

std::size_t HeapInUse() { return mallinfo2().uordblks; }

// The readers under test: each reads the file into its own structure, and
// returns it for disposal.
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
        benchmark::DoNotOptimize(lines);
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

template <typename Reader> void ReadFile(benchmark::State &state, const Shape &shape) {
    const File &file = FileOf(shape);
    const char *path = Reader::kHashComments ? file.hashCommentPath.c_str() : file.path.c_str();
    std::size_t before = HeapInUse();
    void *held = Reader::Read(path);
    double heap = static_cast<double>(HeapInUse() - before);
    Reader::Free(held);
    for (auto _ : state)
        Reader::Free(Reader::Read(path));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * file.size));
    state.counters["heap/file"] = heap / static_cast<double>(file.size);
}

// Lookups of every item of the typical file, in a shuffled order.
std::vector<std::pair<std::string, std::string>> LookupKeys() {
    std::vector<std::pair<std::string, std::string>> keys;
    for (int s = 0; s < 2000; ++s)
        for (int i = 0; i < 25; ++i)
            keys.emplace_back("Section " + std::to_string(s), "settingName" + std::to_string(i));
    std::shuffle(keys.begin(), keys.end(), std::mt19937(7));
    keys.resize(20000);
    return keys;
}

void SetwickLookups(benchmark::State &state, int sorting, bool indexed) {
    IniFile ini = static_cast<IniFile>(Setwick<0>::Read(FileOf(kShapes[0]).path.c_str()));
    if (sorting)
        Ini_Sort(ini);
    if (indexed)
        Ini_SortInternally(ini);
    auto keys = LookupKeys();
    for (auto _ : state)
        for (const auto &[section, tag] : keys) {
            const char *value;
            if (Ini_GetPointerToRawString(ini, section.c_str(), tag.c_str(), &value) != 1)
                std::abort();
            benchmark::DoNotOptimize(value);
        }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * keys.size()));
    Ini_Dispose(ini);
}

void GKeyFileLookups(benchmark::State &state, bool copyValue) {
    auto file = static_cast<GKeyFile *>(GKeyFileReader::Read(FileOf(kShapes[0]).hashCommentPath.c_str()));
    auto keys = LookupKeys();
    for (auto _ : state)
        for (const auto &[section, tag] : keys) {
            if (copyValue) {
                gchar *value = g_key_file_get_value(file, section.c_str(), tag.c_str(), nullptr);
                if (!value)
                    std::abort();
                benchmark::DoNotOptimize(value);
                g_free(value);
            } else if (!g_key_file_has_key(file, section.c_str(), tag.c_str(), nullptr)) {
                std::abort();
            }
        }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * keys.size()));
    g_key_file_free(file);
}

void RegisterAll() {
    for (const Shape &shape : kShapes) {
        std::string prefix = std::string("read/") + shape.name + "/";
        benchmark::RegisterBenchmark((prefix + "floor_memchr").c_str(), ReadFile<Floor>, shape);
        benchmark::RegisterBenchmark((prefix + "setwick").c_str(), ReadFile<Setwick<0>>, shape);
        benchmark::RegisterBenchmark((prefix + "setwick_sorted").c_str(), ReadFile<Setwick<1>>, shape);
        benchmark::RegisterBenchmark((prefix + "gkeyfile").c_str(), ReadFile<GKeyFileReader>, shape);
        benchmark::RegisterBenchmark((prefix + "inih").c_str(), ReadFile<Inih>, shape);
        benchmark::RegisterBenchmark((prefix + "simpleini").c_str(), ReadFile<SimpleIniReader>, shape);
    }
    benchmark::RegisterBenchmark("lookup/setwick_sorted", SetwickLookups, 1, false);
    benchmark::RegisterBenchmark("lookup/setwick_indexed", SetwickLookups, 0, true);
    benchmark::RegisterBenchmark("lookup/setwick_unsorted", SetwickLookups, 0, false);
    benchmark::RegisterBenchmark("lookup/gkeyfile_get_value", GKeyFileLookups, true);
    benchmark::RegisterBenchmark("lookup/gkeyfile_has_key", GKeyFileLookups, false);
}

} // namespace

int main(int argc, char **argv) {
    RegisterAll();
    RunBenchmarksOnWarmHeap(argc, argv);
    for (const auto &[name, file] : files) {
        std::remove(file.path.c_str());
        std::remove(file.hashCommentPath.c_str());
    }
    return 0;
}
