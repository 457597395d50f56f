// Puts, lookups and removals on the in-memory object, side by side with
// GLib's GKeyFile, the fastest peer measured here.
//
// Puts into one growing section must cost the same per item however large
// it grows (compare the per-item time across sizes), in name order or not.
// A lookup must not cost more than GKeyFile's hashed one.  A long-lived
// object under a million cycles of puts, replacements and removals must hold
// steady memory: the counters give the heap in use after 0, 250,000, ...
// 1,000,000 cycles, in bytes.
#include <benchmark/benchmark.h>

#include "warm_heap.h"
#include "workloads.h"

namespace {

using namespace workloads;

void SetwickPuts(benchmark::State &state, int sorting, bool shuffled) {
    auto tags = Tags(static_cast<int>(state.range(0)), shuffled);
    for (auto _ : state) {
        IniFile ini = Ini_New(sorting);
        PutAll(ini, tags);
        benchmark::DoNotOptimize(ini);
        Ini_Dispose(ini);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void GKeyFilePuts(benchmark::State &state) {
    auto tags = Tags(static_cast<int>(state.range(0)), true);
    for (auto _ : state) {
        GKeyFile *file = g_key_file_new();
        PutAll(file, tags);
        benchmark::DoNotOptimize(file);
        g_key_file_free(file);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void SetwickLookups(benchmark::State &state, int sorting) {
    const int n = static_cast<int>(state.range(0));
    auto tags = Tags(n, true);
    IniFile ini = Ini_New(sorting);
    for (int s = 0; s < 10; ++s)
        for (const auto &tag : tags)
            Ini_PutRawString(ini, ("section" + std::to_string(s)).c_str(), tag.c_str(), "value");
    std::size_t i = 0;
    for (auto _ : state) {
        const char *value;
        // Alternate sections, so that the last-section cache does not hide
        // the section search.
        benchmark::DoNotOptimize(
            Ini_GetPointerToRawString(ini, (i & 1) ? "section3" : "section7", tags[i % tags.size()].c_str(), &value));
        ++i;
    }
    Ini_Dispose(ini);
}

void GKeyFileLookups(benchmark::State &state) {
    const int n = static_cast<int>(state.range(0));
    auto tags = Tags(n, true);
    GKeyFile *file = g_key_file_new();
    for (int s = 0; s < 10; ++s)
        for (const auto &tag : tags)
            g_key_file_set_value(file, ("section" + std::to_string(s)).c_str(), tag.c_str(), "value");
    std::size_t i = 0;
    for (auto _ : state) {
        gchar *value =
            g_key_file_get_value(file, (i & 1) ? "section3" : "section7", tags[i % tags.size()].c_str(), nullptr);
        benchmark::DoNotOptimize(value);
        g_free(value);
        ++i;
    }
    g_key_file_free(file);
}

constexpr long kChurnCycles = 1000000;

// One run of a million cycles; the heap in use is sampled every quarter.
template <typename Handle, typename New, typename Free> void ChurnRun(benchmark::State &state, New make, Free release) {
    Churn churn;
    for (auto _ : state) {
        std::size_t base = HeapInUse();
        Handle handle = make();
        churn.Fill(handle);
        for (long i = 0; i < kChurnCycles; ++i) {
            if (i % (kChurnCycles / 4) == 0) {
                state.PauseTiming();
                state.counters["heap@" + std::to_string(i / 1000) + "k"] = static_cast<double>(HeapInUse() - base);
                state.ResumeTiming();
            }
            churn.Cycle(handle, i);
        }
        state.counters["heap@1000k"] = static_cast<double>(HeapInUse() - base);
        release(handle);
    }
    state.SetItemsProcessed(state.iterations() * kChurnCycles);
}

void SetwickChurn(benchmark::State &state, int sorting) {
    ChurnRun<IniFile>(
        state, [sorting] { return Ini_New(sorting); }, Ini_Dispose);
}

void GKeyFileChurn(benchmark::State &state) { ChurnRun<GKeyFile *>(state, g_key_file_new, g_key_file_free); }

} // namespace

BENCHMARK_CAPTURE(SetwickPuts, unsorted, 0, true)->Arg(1000)->Arg(100000);
BENCHMARK_CAPTURE(SetwickPuts, sorted_in_order, 1, false)->Arg(1000)->Arg(100000);
BENCHMARK_CAPTURE(SetwickPuts, sorted_shuffled, 1, true)->Arg(1000)->Arg(100000);
BENCHMARK(GKeyFilePuts)->Arg(1000)->Arg(100000);
BENCHMARK_CAPTURE(SetwickLookups, unsorted, 0)->Arg(25)->Arg(10000);
BENCHMARK_CAPTURE(SetwickLookups, sorted, 1)->Arg(25)->Arg(10000);
BENCHMARK(GKeyFileLookups)->Arg(25)->Arg(10000);
BENCHMARK_CAPTURE(SetwickChurn, unsorted, 0)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(SetwickChurn, sorted, 1)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(GKeyFileChurn)->Iterations(1)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv) { return RunBenchmarksOnWarmHeap(argc, argv); }
