// Reading INI files, side by side with GLib's GKeyFile, inih and SimpleIni,
// and with a floor: reading the file and counting its lines with memchr.
// Every reader builds its whole in-memory result and frees it again inside
// the timed loop, so the heap stays warm from one iteration to the next.
//
// Counters: "heap/file" is the heap a reader holds after reading, over the
// file's size, and "heap/item" the same heap over the number of sections
// and items (measured once, outside the timing).
//
// Lookups over the typical file, beside GKeyFile's hashed ones: "first"
// times 10,000 lookups on an object just read, so that whatever lookup
// structures a library builds lazily is paid in them; "steady" times the
// same lookups once those structures exist.
#include <benchmark/benchmark.h>

#include "warm_heap.h"
#include "workloads.h"

namespace {

using namespace workloads;

template <typename Reader> void ReadFile(benchmark::State &state, const Shape &shape) {
    const File &file = FileOf(shape);
    const char *path = PathFor<Reader>(file);
    std::size_t before = HeapInUse();
    void *held = Reader::Read(path);
    auto heap = static_cast<double>(HeapInUse() - before);
    Reader::Free(held);
    for (auto _ : state)
        Reader::Free(Reader::Read(path));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * file.size));
    state.counters["heap/file"] = heap / static_cast<double>(file.size);
    state.counters["heap/item"] = heap / static_cast<double>(file.items);
    state.counters["file_bytes"] = static_cast<double>(file.size);
}

const File &Typical() { return FileOf(kShapes[0]); }

// Sorting 1: read into a sorting object, as the settings program does;
// 2: read unsorted, then index (Ini_SortInternally); 0: neither.
IniFile ReadTypical(int sorting) {
    IniFile ini = static_cast<IniFile>(Setwick<0>::Read(Typical().path.c_str()));
    if (sorting == 1)
        Ini_Sort(ini);
    if (sorting == 2)
        Ini_SortInternally(ini);
    return ini;
}

void SetwickFirstLookups(benchmark::State &state, int sorting) {
    for (auto _ : state) {
        state.PauseTiming();
        IniFile ini = ReadTypical(sorting);
        state.ResumeTiming();
        LookUpAll(ini);
        state.PauseTiming();
        Ini_Dispose(ini);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * LookupKeys().size()));
}

void GKeyFileFirstLookups(benchmark::State &state, bool copyValue) {
    for (auto _ : state) {
        state.PauseTiming();
        auto file = static_cast<GKeyFile *>(GKeyFileReader::Read(Typical().hashCommentPath.c_str()));
        state.ResumeTiming();
        LookUpAll(file, copyValue);
        state.PauseTiming();
        g_key_file_free(file);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * LookupKeys().size()));
}

void SetwickSteadyLookups(benchmark::State &state, int sorting) {
    IniFile ini = ReadTypical(sorting);
    LookUpAll(ini);
    for (auto _ : state)
        LookUpAll(ini);
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * LookupKeys().size()));
    Ini_Dispose(ini);
}

void GKeyFileSteadyLookups(benchmark::State &state, bool copyValue) {
    auto file = static_cast<GKeyFile *>(GKeyFileReader::Read(Typical().hashCommentPath.c_str()));
    LookUpAll(file, copyValue);
    for (auto _ : state)
        LookUpAll(file, copyValue);
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * LookupKeys().size()));
    g_key_file_free(file);
}

// The settings program's load: its file read into a sorted object and its
// six values taken out; inih's handler taking the same values.
template <void (*Load)(const char *, SettingsRecord *)> void LoadSettingsFile(benchmark::State &state) {
    const char *path = FileOf(ShapeNamed("settings")).path.c_str();
    SettingsRecord record{};
    for (auto _ : state)
        Load(path, &record);
    benchmark::DoNotOptimize(record);
}

void RegisterAll() {
    benchmark::RegisterBenchmark("load/settings/setwick", LoadSettingsFile<LoadSettings>);
    benchmark::RegisterBenchmark("load/settings/inih", LoadSettingsFile<LoadSettingsWithInih>);
    for (const Shape &shape : kShapes) {
        std::string prefix = std::string("read/") + shape.name + "/";
        benchmark::RegisterBenchmark((prefix + "floor_memchr").c_str(), ReadFile<Floor>, shape);
        benchmark::RegisterBenchmark((prefix + "setwick").c_str(), ReadFile<Setwick<0>>, shape);
        benchmark::RegisterBenchmark((prefix + "setwick_sorted").c_str(), ReadFile<Setwick<1>>, shape);
        benchmark::RegisterBenchmark((prefix + "setwick_layout").c_str(), ReadFile<SetwickKeepingLayout>, shape);
        benchmark::RegisterBenchmark((prefix + "gkeyfile").c_str(), ReadFile<GKeyFileReader>, shape);
        benchmark::RegisterBenchmark((prefix + "inih").c_str(), ReadFile<Inih>, shape);
        benchmark::RegisterBenchmark((prefix + "simpleini").c_str(), ReadFile<SimpleIniReader>, shape);
    }
    for (const char *kind : {"first", "steady"}) {
        bool first = kind[0] == 'f';
        std::string prefix = std::string("lookup/") + kind + "/";
        auto setwick = first ? SetwickFirstLookups : SetwickSteadyLookups;
        auto gkeyfile = first ? GKeyFileFirstLookups : GKeyFileSteadyLookups;
        benchmark::RegisterBenchmark((prefix + "setwick_sorted").c_str(), setwick, 1);
        benchmark::RegisterBenchmark((prefix + "setwick_indexed").c_str(), setwick, 2);
        benchmark::RegisterBenchmark((prefix + "setwick_unsorted").c_str(), setwick, 0);
        benchmark::RegisterBenchmark((prefix + "gkeyfile_get_value").c_str(), gkeyfile, true);
        benchmark::RegisterBenchmark((prefix + "gkeyfile_has_key").c_str(), gkeyfile, false);
    }
}

} // namespace

int main(int argc, char **argv) {
    RegisterAll();
    return RunBenchmarksOnWarmHeap(argc, argv);
}
