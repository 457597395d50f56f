// Storing an object in the registry key store and loading it back, side by
// side with keeping the same content in a file: this library's own file
// writer and reader, and GLib's GKeyFile.  A key-store write is one SQLite
// transaction made durable on disk (the journal and the file are synced),
// which the file writers do not all do, so the ratio says what the
// transaction costs, not which is "faster".
#include <benchmark/benchmark.h>
#include <glib.h>

#include <cstdlib>
#include <string>
#include <unistd.h>

#include "model.h"
#include "warm_heap.h"

namespace {

constexpr const char *kTarget = "Software\\Setwick\\Bench";

// A scratch folder for the whole run, with the key store in it.
struct Scratch {
    std::string dir;
    Scratch() {
        char pattern[] = "/tmp/setwick-bench-XXXXXX";
        dir = mkdtemp(pattern) ? pattern : "/tmp";
        setenv("SETWICK_REGISTRY", (dir + "/registry.sqlite3").c_str(), 1);
    }
    ~Scratch() {
        for (const char *name : {"/registry.sqlite3", "/bench.ini", "/bench-glib.ini"})
            unlink((dir + name).c_str());
        rmdir(dir.c_str());
    }
};

Scratch &TheScratch() {
    static Scratch scratch;
    return scratch;
}

std::string Name(const char *prefix, int i) { return prefix + std::to_string(i); }

// The shape of a run: range(0) sections of range(1) items each.
int Sections(const benchmark::State &state) { return static_cast<int>(state.range(0)); }
int ItemsPerSection(const benchmark::State &state) { return static_cast<int>(state.range(1)); }

// Sections of items whose values are about twenty bytes long.
IniFile Sample(const benchmark::State &state) {
    IniFile ini = Ini_New(0);
    for (int s = 0; s < Sections(state); ++s)
        for (int t = 0; t < ItemsPerSection(state); ++t)
            Ini_PutRawString(ini, Name("Section", s).c_str(), Name("tag", t).c_str(), "a value of some length");
    return ini;
}

GKeyFile *GSample(const benchmark::State &state) {
    GKeyFile *file = g_key_file_new();
    for (int s = 0; s < Sections(state); ++s)
        for (int t = 0; t < ItemsPerSection(state); ++t)
            g_key_file_set_string(file, Name("Section", s).c_str(), Name("tag", t).c_str(), "a value of some length");
    return file;
}

void ItemsProcessed(benchmark::State &state) {
    state.SetItemsProcessed(state.iterations() * Sections(state) * ItemsPerSection(state));
}

void RegistryWrite(benchmark::State &state) {
    TheScratch();
    IniFile ini = Sample(state);
    for (auto _ : state)
        if (Ini_WriteToRegistry(ini, 1, kTarget) != 0)
            state.SkipWithError("write failed");
    Ini_Dispose(ini);
    ItemsProcessed(state);
}

void FileWrite(benchmark::State &state) {
    std::string path = TheScratch().dir + "/bench.ini";
    IniFile ini = Sample(state);
    for (auto _ : state)
        if (Ini_WriteToFile(ini, path.c_str()) != 0)
            state.SkipWithError("write failed");
    Ini_Dispose(ini);
    ItemsProcessed(state);
}

void GKeyFileWrite(benchmark::State &state) {
    std::string path = TheScratch().dir + "/bench-glib.ini";
    GKeyFile *file = GSample(state);
    for (auto _ : state)
        if (!g_key_file_save_to_file(file, path.c_str(), nullptr))
            state.SkipWithError("write failed");
    g_key_file_free(file);
    ItemsProcessed(state);
}

void RegistryRead(benchmark::State &state) {
    TheScratch();
    IniFile written = Sample(state);
    Ini_WriteToRegistry(written, 1, kTarget);
    Ini_Dispose(written);
    for (auto _ : state) {
        IniFile ini = Ini_New(0);
        if (Ini_ReadFromRegistry(ini, 1, kTarget) != 0)
            state.SkipWithError("read failed");
        Ini_Dispose(ini);
    }
    ItemsProcessed(state);
}

void FileRead(benchmark::State &state) {
    std::string path = TheScratch().dir + "/bench.ini";
    IniFile written = Sample(state);
    Ini_WriteToFile(written, path.c_str());
    Ini_Dispose(written);
    for (auto _ : state) {
        IniFile ini = Ini_New(0);
        if (Ini_ReadFromFile(ini, path.c_str()) != 0)
            state.SkipWithError("read failed");
        Ini_Dispose(ini);
    }
    ItemsProcessed(state);
}

void GKeyFileRead(benchmark::State &state) {
    std::string path = TheScratch().dir + "/bench-glib.ini";
    GKeyFile *written = GSample(state);
    g_key_file_save_to_file(written, path.c_str(), nullptr);
    g_key_file_free(written);
    for (auto _ : state) {
        GKeyFile *file = g_key_file_new();
        if (!g_key_file_load_from_file(file, path.c_str(), G_KEY_FILE_NONE, nullptr))
            state.SkipWithError("read failed");
        g_key_file_free(file);
    }
    ItemsProcessed(state);
}

void SmallTrees(benchmark::internal::Benchmark *benchmark) { benchmark->Args({10, 10})->Args({100, 10}); }

// Large trees, wide and narrow: reading one must cost about what writing it
// does, which it cannot when each enumeration step starts from the first
// key again, nor when each item of a section is looked for from its start.
void LargeTrees(benchmark::internal::Benchmark *benchmark) {
    benchmark->Args({30000, 10})->Args({1, 30000})->Unit(benchmark::kMillisecond)->Iterations(3);
}

} // namespace

BENCHMARK(RegistryWrite)->Apply(SmallTrees);
BENCHMARK(FileWrite)->Apply(SmallTrees);
BENCHMARK(GKeyFileWrite)->Apply(SmallTrees);
BENCHMARK(RegistryRead)->Apply(SmallTrees);
BENCHMARK(FileRead)->Apply(SmallTrees);
BENCHMARK(GKeyFileRead)->Apply(SmallTrees);
BENCHMARK(RegistryWrite)->Apply(LargeTrees);
BENCHMARK(RegistryRead)->Apply(LargeTrees);

int main(int argc, char **argv) { return RunBenchmarksOnWarmHeap(argc, argv); }
