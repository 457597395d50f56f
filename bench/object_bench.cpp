// Puts and lookups on the in-memory object, side by side with GLib's
// GKeyFile, the fastest peer measured here.  Puts into one growing section
// must cost the same per item however large it grows (compare the
// per-item time across sizes), and a lookup must not cost more than
// GKeyFile's hashed one.
#include <benchmark/benchmark.h>
#include <glib.h>

#include <algorithm>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "model.h"
#include "warm_heap.h"

namespace {

std::vector<std::string> Tags(int n, bool shuffled) {
    std::vector<std::string> tags;
    tags.reserve(n);
    // Zero-padded, so that the unshuffled tags are in name order.
    char tag[16];
    for (int i = 0; i < n; ++i) {
        std::snprintf(tag, sizeof tag, "key%06d", i);
        tags.push_back(tag);
    }
    if (shuffled)
        std::shuffle(tags.begin(), tags.end(), std::mt19937(42));
    return tags;
}

void SetwickPuts(benchmark::State &state, int sorting, bool shuffled) {
    auto tags = Tags(static_cast<int>(state.range(0)), shuffled);
    for (auto _ : state) {
        IniFile ini = Ini_New(sorting);
        for (const auto &tag : tags)
            ini::PutItem(ini, "section", tag.c_str(), "value", 0);
        benchmark::DoNotOptimize(ini);
        Ini_Dispose(ini);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void GKeyFilePuts(benchmark::State &state) {
    auto tags = Tags(static_cast<int>(state.range(0)), true);
    for (auto _ : state) {
        GKeyFile *file = g_key_file_new();
        for (const auto &tag : tags)
            g_key_file_set_value(file, "section", tag.c_str(), "value");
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
            ini::PutItem(ini, ("section" + std::to_string(s)).c_str(), tag.c_str(), "value", 0);
    std::size_t i = 0;
    for (auto _ : state) {
        const char *value;
        // Alternate sections, so that the last-section cache does not hide
        // the section search.
        benchmark::DoNotOptimize(
            ini::LookupItem(ini, (i & 1) ? "section3" : "section7", tags[i % tags.size()].c_str(), &value));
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

} // namespace

BENCHMARK_CAPTURE(SetwickPuts, unsorted, 0, true)->Arg(1000)->Arg(100000);
BENCHMARK_CAPTURE(SetwickPuts, sorted_in_order, 1, false)->Arg(1000)->Arg(100000);
BENCHMARK_CAPTURE(SetwickPuts, sorted_shuffled, 1, true)->Arg(1000)->Arg(100000);
BENCHMARK(GKeyFilePuts)->Arg(1000)->Arg(100000);
BENCHMARK_CAPTURE(SetwickLookups, unsorted, 0)->Arg(25)->Arg(10000);
BENCHMARK_CAPTURE(SetwickLookups, sorted, 1)->Arg(25)->Arg(10000);
BENCHMARK(GKeyFileLookups)->Arg(25)->Arg(10000);

int main(int argc, char **argv) { return RunBenchmarksOnWarmHeap(argc, argv); }
