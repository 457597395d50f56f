// Saving INI files, side by side with SimpleIni and GLib's GKeyFile in one
// run: 200,000 items built by API calls and saved, and a file of that size
// read from disk and saved again.  Only the saves are timed.
//
// Each library saves the way it does by default: this library and GKeyFile
// write a temporary file, sync it and rename it over the target; SimpleIni
// writes straight into the target without syncing.  The *_Text benchmarks
// time making the text alone, without the file system.
// Plain bytes in and out, as this library handles them.
#define SI_NO_CONVERSION
#define SI_IMPLEMENTATION
#include <SimpleIni.h>
#include <benchmark/benchmark.h>
#include <glib.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <setwick/ini.h>

#include "warm_heap.h"

namespace {

constexpr int kSections = 200;
constexpr int kItemsPerSection = 1000;

struct Entry {
    std::string section, tag, value;
};

const std::vector<Entry> &Entries() {
    static const std::vector<Entry> entries = [] {
        std::vector<Entry> made;
        made.reserve(kSections * kItemsPerSection);
        for (int s = 0; s < kSections; ++s)
            for (int i = 0; i < kItemsPerSection; ++i)
                made.push_back({"Section" + std::to_string(s), "item" + std::to_string(i),
                                "value " + std::to_string(s * kItemsPerSection + i) + " of the benchmark"});
        return made;
    }();
    return entries;
}

// A directory of its own under /tmp for the files of this run, made when
// first needed; empty until then.
std::string directory;

const std::string &Directory() {
    if (directory.empty()) {
        char pattern[] = "/tmp/write_bench.XXXXXX";
        if (!mkdtemp(pattern))
            std::abort();
        directory = pattern;
    }
    return directory;
}

std::string PathFor(const char *name) { return Directory() + "/" + name; }

IniFile SetwickBuilt() {
    IniFile ini = Ini_New(0);
    for (const Entry &e : Entries())
        Ini_PutRawString(ini, e.section.c_str(), e.tag.c_str(), e.value.c_str());
    return ini;
}

void SimpleIniBuilt(CSimpleIniA &ini) {
    for (const Entry &e : Entries())
        ini.SetValue(e.section.c_str(), e.tag.c_str(), e.value.c_str());
}

GKeyFile *GKeyFileBuilt() {
    GKeyFile *file = g_key_file_new();
    for (const Entry &e : Entries())
        g_key_file_set_value(file, e.section.c_str(), e.tag.c_str(), e.value.c_str());
    return file;
}

// The file the "read from disk" benchmarks load, written once.
const std::string &SourceFile() {
    static const std::string path = [] {
        std::string written = PathFor("source.ini");
        IniFile ini = SetwickBuilt();
        if (Ini_WriteToFile(ini, written.c_str()) != 0)
            std::abort();
        Ini_Dispose(ini);
        return written;
    }();
    return path;
}

IniFile SetwickRead() {
    IniFile ini = Ini_New(0);
    if (Ini_ReadFromFile(ini, SourceFile().c_str()) != 0)
        std::abort();
    return ini;
}

void SetwickSave(benchmark::State &state, IniFile ini) {
    std::string path = PathFor("setwick.ini");
    for (auto _ : state)
        if (Ini_WriteToFile(ini, path.c_str()) != 0)
            state.SkipWithError("save failed");
    Ini_Dispose(ini);
}

void SimpleIniSave(benchmark::State &state, CSimpleIniA &ini) {
    std::string path = PathFor("simpleini.ini");
    for (auto _ : state)
        if (ini.SaveFile(path.c_str()) < 0)
            state.SkipWithError("save failed");
}

void GKeyFileSave(benchmark::State &state, GKeyFile *file) {
    std::string path = PathFor("gkeyfile.ini");
    for (auto _ : state)
        if (!g_key_file_save_to_file(file, path.c_str(), nullptr))
            state.SkipWithError("save failed");
    g_key_file_free(file);
}

void BM_Built_Setwick(benchmark::State &state) { SetwickSave(state, SetwickBuilt()); }

void BM_Built_SimpleIni(benchmark::State &state) {
    CSimpleIniA ini;
    SimpleIniBuilt(ini);
    SimpleIniSave(state, ini);
}

void BM_Built_GKeyFile(benchmark::State &state) { GKeyFileSave(state, GKeyFileBuilt()); }

void BM_Read_Setwick(benchmark::State &state) { SetwickSave(state, SetwickRead()); }

void BM_Read_SimpleIni(benchmark::State &state) {
    CSimpleIniA ini;
    if (ini.LoadFile(SourceFile().c_str()) < 0)
        std::abort();
    SimpleIniSave(state, ini);
}

void BM_Read_GKeyFile(benchmark::State &state) {
    GKeyFile *file = g_key_file_new();
    if (!g_key_file_load_from_file(file, SourceFile().c_str(), G_KEY_FILE_KEEP_COMMENTS, nullptr))
        std::abort();
    GKeyFileSave(state, file);
}

// The text alone, made in memory by each library: a line function that
// appends each line and its CR LF to a string, a string, a GLib block.
int AppendLine(void *text, const char *line) {
    static_cast<std::string *>(text)->append(line).append("\r\n");
    return 0;
}

void BM_Text_Setwick(benchmark::State &state) {
    IniFile ini = SetwickBuilt();
    for (auto _ : state) {
        std::string text;
        Ini_WriteGeneric(ini, AppendLine, &text);
        benchmark::DoNotOptimize(text.data());
    }
    Ini_Dispose(ini);
}

void BM_Text_SimpleIni(benchmark::State &state) {
    CSimpleIniA ini;
    SimpleIniBuilt(ini);
    for (auto _ : state) {
        std::string text;
        ini.Save(text);
        benchmark::DoNotOptimize(text.data());
    }
}

void BM_Text_GKeyFile(benchmark::State &state) {
    GKeyFile *file = GKeyFileBuilt();
    for (auto _ : state) {
        gsize length;
        gchar *text = g_key_file_to_data(file, &length, nullptr);
        benchmark::DoNotOptimize(text);
        g_free(text);
    }
    g_key_file_free(file);
}

#define SAVE_BENCHMARK(name) BENCHMARK(name)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1.0)

SAVE_BENCHMARK(BM_Built_Setwick);
SAVE_BENCHMARK(BM_Built_SimpleIni);
SAVE_BENCHMARK(BM_Built_GKeyFile);
SAVE_BENCHMARK(BM_Read_Setwick);
SAVE_BENCHMARK(BM_Read_SimpleIni);
SAVE_BENCHMARK(BM_Read_GKeyFile);
SAVE_BENCHMARK(BM_Text_Setwick);
SAVE_BENCHMARK(BM_Text_SimpleIni);
SAVE_BENCHMARK(BM_Text_GKeyFile);

// Removes this run's files, if it made any.
void RemoveFiles() {
    if (directory.empty())
        return;
    for (const char *name : {"source.ini", "setwick.ini", "simpleini.ini", "gkeyfile.ini"})
        std::remove(PathFor(name).c_str());
    rmdir(directory.c_str());
}

} // namespace

int main(int argc, char **argv) {
    RunBenchmarksOnWarmHeap(argc, argv);
    RemoveFiles();
    return 0;
}
