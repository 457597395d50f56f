// Reading INI files, side by side with GLib's GKeyFile, inih and SimpleIni,
// and with a floor: reading the file and counting its lines with memchr.
// Every reader builds its whole in-memory result and frees it again inside
// the timed loop, so the heap stays warm from one iteration to the next.
//
// Counters: "heap/file" is the heap a reader holds after reading, over the
// file's size, and "heap/item" the same heap over the number of sections
// and items (measured once, outside the timing).  "peak/held" is the most
// heap the read held at any moment over what it holds when done, and
// "peak/file" that peak over the file's size (both in usable bytes of the
// blocks, counted by heap_peak.h; absent in a sanitizer build).  The
// "memory/" runs measure only these, once, on a 200 MB file of short lines.
//
// Lookups over the typical file, beside GKeyFile's hashed ones: "first"
// times 10,000 lookups on an object just read, so that whatever lookup
// structures a library builds lazily is paid in them; "steady" times the
// same lookups once those structures exist.
#include <benchmark/benchmark.h>

#include "heap_peak.h"
#include "warm_heap.h"
#include "workloads.h"

namespace {

using namespace workloads;

// One read of `file`, its result freed again, giving the heap counters.
template <typename Reader> void CountHeap(benchmark::State &state, const File &file) {
    const char *path = PathFor<Reader>(file);
    void *result = nullptr;
    std::size_t before = HeapInUse();
    heap_peak::Measured counted = heap_peak::Measure([&] { result = Reader::Read(path); });
    auto heap = static_cast<double>(HeapInUse() - before);
    Reader::Free(result);
    state.counters["heap/file"] = heap / static_cast<double>(file.size);
    state.counters["heap/item"] = heap / static_cast<double>(file.items);
    state.counters["file_bytes"] = static_cast<double>(file.size);
    if (counted.counted && counted.held > 0) {
        state.counters["peak/held"] = static_cast<double>(counted.peak) / static_cast<double>(counted.held);
        state.counters["peak/file"] = static_cast<double>(counted.peak) / static_cast<double>(file.size);
    }
}

template <typename Reader> void ReadFile(benchmark::State &state, const Shape &shape) {
    const File &file = FileOf(shape);
    CountHeap<Reader>(state, file);
    const char *path = PathFor<Reader>(file);
    for (auto _ : state)
        Reader::Free(Reader::Read(path));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * file.size));
}

// The heap counters alone, for a file too large to read many times over.
template <typename Reader> void HeapOfRead(benchmark::State &state, const Shape &shape) {
    const File &file = FileOf(shape);
    for (auto _ : state)
        CountHeap<Reader>(state, file);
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
    std::string large = std::string("memory/") + kShortLines.name + "/";
    benchmark::RegisterBenchmark((large + "setwick").c_str(), HeapOfRead<Setwick<0>>, kShortLines)->Iterations(1);
    benchmark::RegisterBenchmark((large + "setwick_sorted").c_str(), HeapOfRead<Setwick<1>>, kShortLines)
        ->Iterations(1);
    benchmark::RegisterBenchmark((large + "setwick_layout").c_str(), HeapOfRead<SetwickKeepingLayout>, kShortLines)
        ->Iterations(1);
    benchmark::RegisterBenchmark((large + "gkeyfile").c_str(), HeapOfRead<GKeyFileReader>, kShortLines)->Iterations(1);
    benchmark::RegisterBenchmark((large + "inih").c_str(), HeapOfRead<Inih>, kShortLines)->Iterations(1);
    benchmark::RegisterBenchmark((large + "simpleini").c_str(), HeapOfRead<SimpleIniReader>, kShortLines)
        ->Iterations(1);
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
