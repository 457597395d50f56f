// Lookups in a section whose tags were chosen to collide in its hash table,
// side by side with the same number of ordinary tags.  The first lookup in
// a long section builds the table; later ones probe it.  Neither may cost
// much more with colliding tags than with ordinary ones.
//
// Three kinds of colliding tags:
//   - tags crafted against the unkeyed hash the table used before it was
//     keyed per process (a frozen copy of that hash is below);
//   - 2^15 tags of 240 bytes that collide under the keyed hash whatever
//     the key (tests/colliding_names.h);
//   - one tag, many times: equal names always share their hash.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <setwick/ini.h>

#include "tests/colliding_names.h"
#include "warm_heap.h"

namespace {

constexpr std::uint64_t kOdd = 0x9E3779B97F4A7C15ull;

// Bytes a tag may hold in any position: printable, no white space, no
// lower-case letter (which the hash folds), no token of the default text.
bool UsableByte(unsigned char c) {
    return c > 0x20 && c != 0x7F && !(c >= 'a' && c <= 'z') && c != '=' && c != ';' && c != '[' && c != ']';
}

// One step of the hash over eight bytes that hold no lower-case letter.
std::uint64_t Step(std::uint64_t h, std::uint64_t word) {
    h = (h ^ word) * kOdd;
    return h ^ (h >> 29);
}

std::uint64_t Word(const char *bytes) {
    std::uint64_t word;
    std::memcpy(&word, bytes, 8);
    return word;
}

// Sixteen-byte tags with equal hashes under the unkeyed hash: the first
// word counts, the second is chosen so that the state after it is fixed.
std::vector<std::string> CraftedForTheUnkeyedHash(int count) {
    const std::uint64_t start = 16 * kOdd; // the unkeyed hash began from the length
    const std::uint64_t target = Step(start, Word("K0000000")) ^ Word("Q0000000");
    std::vector<std::string> tags;
    char first[9];
    for (std::uint64_t n = 0; static_cast<int>(tags.size()) < count; ++n) {
        std::snprintf(first, sizeof first, "K%07llX", static_cast<unsigned long long>(n));
        std::uint64_t second = target ^ Step(start, Word(first));
        char bytes[8];
        std::memcpy(bytes, &second, 8);
        bool usable = true;
        for (char c : bytes)
            usable = usable && UsableByte(static_cast<unsigned char>(c));
        if (usable)
            tags.push_back(std::string(first, 8) + std::string(bytes, 8));
    }
    return tags;
}

std::vector<std::string> Ordinary(int count, std::size_t length) {
    std::vector<std::string> tags;
    for (int n = 0; n < count; ++n) {
        std::string tag = "key" + std::to_string(n);
        tags.push_back(tag + std::string(length > tag.size() ? length - tag.size() : 0, 'X'));
    }
    return tags;
}

std::vector<std::string> Same(int count) { return std::vector<std::string>(count, "Same"); }

struct Lines {
    const std::vector<std::string> *tags;
    std::size_t next;
};

int NextLine(void *self, char *line, int maxChars, int *endOfFile, int *lineNumber) {
    auto lines = static_cast<Lines *>(self);
    if (lines->next > lines->tags->size()) {
        *endOfFile = 1;
        return 0;
    }
    if (lines->next == 0)
        std::snprintf(line, static_cast<std::size_t>(maxChars) + 1, "[S]");
    else
        std::snprintf(line, static_cast<std::size_t>(maxChars) + 1, "%s = v", (*lines->tags)[lines->next - 1].c_str());
    *lineNumber = static_cast<int>(++lines->next);
    return 0;
}

// The section as a reader leaves it: every tag appended, no table yet.
IniFile Read(const std::vector<std::string> &tags) {
    IniFile ini = Ini_New(0);
    Lines lines{&tags, 0};
    if (Ini_ReadGeneric(ini, NextLine, &lines) != 0 || Ini_NumberOfItems(ini, "S") != static_cast<int>(tags.size()))
        std::abort();
    return ini;
}

using Maker = std::vector<std::string> (*)(int count);

void FirstLookup(benchmark::State &state, Maker make) {
    const std::vector<std::string> tags = make(static_cast<int>(state.range(0)));
    const std::string &wanted = tags[tags.size() / 2];
    for (auto _ : state) {
        state.PauseTiming();
        IniFile ini = Read(tags);
        state.ResumeTiming();
        benchmark::DoNotOptimize(Ini_ItemExists(ini, "S", wanted.c_str()));
        state.PauseTiming();
        Ini_Dispose(ini);
        state.ResumeTiming();
    }
}

void LaterLookup(benchmark::State &state, Maker make) {
    const std::vector<std::string> tags = make(static_cast<int>(state.range(0)));
    IniFile ini = Read(tags);
    Ini_ItemExists(ini, "S", tags[0].c_str());
    std::size_t i = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(Ini_ItemExists(ini, "S", tags[i++ * 7919 % tags.size()].c_str()));
    Ini_Dispose(ini);
}

std::vector<std::string> OrdinaryShort(int count) { return Ordinary(count, 0); }
std::vector<std::string> OrdinaryLong(int count) { return Ordinary(count, 240); }

} // namespace

// Sizes of 50,000 show how the cost grows with the size where the largest
// would take too long on a table without bounds.
#define FLOOD_BENCHMARK(kind, make, ...)                                                                               \
    BENCHMARK_CAPTURE(FirstLookup, kind, make)->Unit(benchmark::kMillisecond)->Iterations(1)->Args({__VA_ARGS__});     \
    BENCHMARK_CAPTURE(LaterLookup, kind, make)->Args({__VA_ARGS__})

FLOOD_BENCHMARK(ordinary, OrdinaryShort, 50000);
FLOOD_BENCHMARK(ordinary, OrdinaryShort, 200000);
FLOOD_BENCHMARK(crafted_for_the_unkeyed_hash, CraftedForTheUnkeyedHash, 50000);
FLOOD_BENCHMARK(crafted_for_the_unkeyed_hash, CraftedForTheUnkeyedHash, 200000);
FLOOD_BENCHMARK(one_tag_many_times, Same, 50000);
FLOOD_BENCHMARK(one_tag_many_times, Same, 200000);
FLOOD_BENCHMARK(ordinary_240_bytes, OrdinaryLong, 32768);
FLOOD_BENCHMARK(crafted_for_any_key_240_bytes, NamesCollidingForAnyKey, 32768);

int main(int argc, char **argv) { return RunBenchmarksOnWarmHeap(argc, argv); }
