// Put and get of each value type on a small sorted object, the settings
// program's use, side by side with GLib's GKeyFile where it has the same
// operation (set/get integer, double, boolean, string), and with the same
// calls through the C++ face, which should cost nothing on top.  Each put
// replaces an existing item; each get reads one of twenty items of the
// section.
#include <benchmark/benchmark.h>
#include <glib.h>

#include <cstdlib>
#include <string>
#include <vector>

#include <setwick/ini.h>
#include <setwick/ini.hpp>

#include "warm_heap.h"

namespace {

// Length of the tag list and also the modulus in TagAt. SharedTags must hold exactly this many
// strings, or the index there would run past its end or leave tags unread.
constexpr int kItems = 20;
const char kSection[] = "Settings";
// 39 characters, among them backslashes, a tab and double quotes, so storing it as a string
// involves more than copying plain words. The buffer in BM_Setwick_GetStringIntoBuffer has to stay
// larger than this text.
const char kText[] = "C:\\Program Files\\Setwick\tnotes \"quoted\"";

std::vector<std::string> Tags() {
    std::vector<std::string> tags;
    for (int i = 0; i < kItems; ++i)
        tags.push_back("tag" + std::to_string(i));
    return tags;
}

// Built once, on the first call, and kept until the program ends, so the pointers TagAt hands out
// stay valid. The Filled helpers make that first call before a timed loop starts, which keeps the
// building of the strings out of the measurements.
const std::vector<std::string> &SharedTags() {
    static const std::vector<std::string> tags = Tags();
    return tags;
}

// Wraps a running counter round the tags: 0 gives tag0, 19 gives tag19 and 20 gives tag0 again.
// The timed loops can therefore count up without a bound and still name an item that exists.
const char *TagAt(std::size_t i) { return SharedTags()[i % kItems].c_str(); }

// An object whose section holds the twenty tags, each put by `put`.
template <typename Put> IniFile FilledIni(Put put) {
    // The handle passes to the caller, which must dispose of it or give it to an owning object.
    IniFile ini = Ini_New(1);
    for (const auto &tag : SharedTags())
        put(ini, tag.c_str());
    return ini;
}

// The GKeyFile twin of FilledIni, with the same tags in the same order. The caller releases the
// result with g_key_file_free.
template <typename Put> GKeyFile *FilledKeyFile(Put put) {
    GKeyFile *file = g_key_file_new();
    for (const auto &tag : SharedTags())
        put(file, tag.c_str());
    return file;
}

// The same callable fills the object and is then timed, so a timed put finds its item already
// there with a value of the same type, and the object does not grow with the iteration count.
// Filling and disposal lie outside the state loop and are not timed.
template <typename Put> void SetwickPut(benchmark::State &state, Put put) {
    IniFile ini = FilledIni(put);
    std::size_t i = 0;
    for (auto _ : state)
        put(ini, TagAt(i++));
    Ini_Dispose(ini);
}

// `put` must store something `get` can read, since the results are not checked: a mismatched pair
// would time the failure path without a word. DoNotOptimize keeps the compiler from dropping a
// result that nothing else reads.
template <typename Put, typename Get> void SetwickGet(benchmark::State &state, Put put, Get get) {
    IniFile ini = FilledIni(put);
    std::size_t i = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(get(ini, TagAt(i++)));
    Ini_Dispose(ini);
}

// The face over the same object as SetwickPut and SetwickGet.
template <typename Put, typename FacePut> void FacePutBench(benchmark::State &state, Put fill, FacePut put) {
    // adopt takes over the handle from FilledIni and the face object disposes of it at the end of
    // the scope, so there must be no Ini_Dispose here.
    setwick::IniFile ini = setwick::IniFile::adopt(FilledIni(fill));
    std::size_t i = 0;
    for (auto _ : state)
        put(ini, TagAt(i++));
}

// The object is const because the getters take it as a Face, a const reference. As in
// FacePutBench, the filling goes through the C call, so only the reading differs from SetwickGet.
template <typename Put, typename FaceGet> void FaceGetBench(benchmark::State &state, Put fill, FaceGet get) {
    const setwick::IniFile ini = setwick::IniFile::adopt(FilledIni(fill));
    std::size_t i = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(get(ini, TagAt(i++)));
}

template <typename Put> void GKeyFilePut(benchmark::State &state, Put put) {
    GKeyFile *file = FilledKeyFile(put);
    std::size_t i = 0;
    for (auto _ : state)
        put(file, TagAt(i++));
    g_key_file_free(file);
}

// Mirrors SetwickGet step by step, index and modulus included, so the loop's own cost is the same
// on both sides of a comparison.
template <typename Put, typename Get> void GKeyFileGet(benchmark::State &state, Put put, Get get) {
    GKeyFile *file = FilledKeyFile(put);
    std::size_t i = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(get(file, TagAt(i++)));
    g_key_file_free(file);
}

auto iniPutInt = [](IniFile ini, const char *tag) { return Ini_PutInt(ini, kSection, tag, -123456); };
// 4000000000 is above 2147483647, the largest 32-bit int, so this value needs the unsigned calls.
auto iniPutUInt = [](IniFile ini, const char *tag) { return Ini_PutUInt(ini, kSection, tag, 4000000000u); };
// One third has no finite decimal form, so its digits run to the limit of the precision instead of
// ending early as those of 0.5 would.
auto iniPutDouble = [](IniFile ini, const char *tag) { return Ini_PutDouble(ini, kSection, tag, 1.0 / 3); };
auto iniPutBoolean = [](IniFile ini, const char *tag) { return Ini_PutBoolean(ini, kSection, tag, 1); };
auto iniPutString = [](IniFile ini, const char *tag) { return Ini_PutString(ini, kSection, tag, kText); };
auto iniPutRawString = [](IniFile ini, const char *tag) { return Ini_PutRawString(ini, kSection, tag, kText); };
// The six values given are followed by 58 zero bytes, which makes the 64 that the Data64
// benchmarks are named for.
const unsigned char kBlock[64] = {1, 2, 3, 250, 251, 252};
auto iniPutData = [](IniFile ini, const char *tag) { return Ini_PutData(ini, kSection, tag, kBlock, sizeof kBlock); };

// These use the same section, tags and values as the iniPut callables. Change a value in both
// places, or the pairs no longer do the same work.
auto keyPutInt = [](GKeyFile *file, const char *tag) { g_key_file_set_integer(file, kSection, tag, -123456); };
auto keyPutDouble = [](GKeyFile *file, const char *tag) { g_key_file_set_double(file, kSection, tag, 1.0 / 3); };
auto keyPutBoolean = [](GKeyFile *file, const char *tag) { g_key_file_set_boolean(file, kSection, tag, TRUE); };
auto keyPutString = [](GKeyFile *file, const char *tag) { g_key_file_set_string(file, kSection, tag, kText); };

void BM_Setwick_PutInt(benchmark::State &s) { SetwickPut(s, iniPutInt); }
void BM_GKeyFile_PutInt(benchmark::State &s) { GKeyFilePut(s, keyPutInt); }
void BM_Setwick_GetInt(benchmark::State &s) {
    SetwickGet(s, iniPutInt, [](IniFile ini, const char *tag) {
        int v;
        return Ini_GetInt(ini, kSection, tag, &v) + v;
    });
}
// The null error argument means a failed read would just return 0 and go unnoticed; the fill with
// keyPutInt is what makes the key present and numeric.
void BM_GKeyFile_GetInt(benchmark::State &s) {
    GKeyFileGet(s, keyPutInt,
                [](GKeyFile *f, const char *tag) { return g_key_file_get_integer(f, kSection, tag, nullptr); });
}

void BM_Setwick_PutDouble(benchmark::State &s) { SetwickPut(s, iniPutDouble); }
void BM_GKeyFile_PutDouble(benchmark::State &s) { GKeyFilePut(s, keyPutDouble); }
void BM_Setwick_GetDouble(benchmark::State &s) {
    SetwickGet(s, iniPutDouble, [](IniFile ini, const char *tag) {
        double v;
        Ini_GetDouble(ini, kSection, tag, &v);
        return v;
    });
}
void BM_GKeyFile_GetDouble(benchmark::State &s) {
    GKeyFileGet(s, keyPutDouble,
                [](GKeyFile *f, const char *tag) { return g_key_file_get_double(f, kSection, tag, nullptr); });
}

void BM_Setwick_PutBoolean(benchmark::State &s) { SetwickPut(s, iniPutBoolean); }
void BM_GKeyFile_PutBoolean(benchmark::State &s) { GKeyFilePut(s, keyPutBoolean); }
void BM_Setwick_GetBoolean(benchmark::State &s) {
    SetwickGet(s, iniPutBoolean, [](IniFile ini, const char *tag) {
        int v;
        return Ini_GetBoolean(ini, kSection, tag, &v) + v;
    });
}
void BM_GKeyFile_GetBoolean(benchmark::State &s) {
    GKeyFileGet(s, keyPutBoolean,
                [](GKeyFile *f, const char *tag) { return g_key_file_get_boolean(f, kSection, tag, nullptr); });
}

void BM_Setwick_PutString(benchmark::State &s) { SetwickPut(s, iniPutString); }
void BM_GKeyFile_PutString(benchmark::State &s) { GKeyFilePut(s, keyPutString); }
// Both hand out a fresh copy that the caller frees.
void BM_Setwick_GetStringCopy(benchmark::State &s) {
    // The copy comes from the C heap and goes back through std::free within the iteration, so the
    // time covers allocation and release as well as the lookup.
    SetwickGet(s, iniPutString, [](IniFile ini, const char *tag) {
        char *v;
        int found = Ini_GetStringCopy(ini, kSection, tag, &v);
        std::free(v);
        return found;
    });
}
void BM_GKeyFile_GetString(benchmark::State &s) {
    GKeyFileGet(s, keyPutString, [](GKeyFile *f, const char *tag) {
        // Strings from GLib are released with g_free, the counterpart of the std::free above.
        gchar *v = g_key_file_get_string(f, kSection, tag, nullptr);
        g_free(v);
        return v != nullptr;
    });
}

// The rest have no GKeyFile counterpart.
void BM_Setwick_PutUInt(benchmark::State &s) { SetwickPut(s, iniPutUInt); }
void BM_Setwick_GetUInt(benchmark::State &s) {
    SetwickGet(s, iniPutUInt, [](IniFile ini, const char *tag) {
        unsigned v;
        return Ini_GetUInt(ini, kSection, tag, &v) + v;
    });
}
// Reads the items that iniPutInt stored, through the wider type; there is no separate 64-bit put.
void BM_Setwick_GetInt64(benchmark::State &s) {
    SetwickGet(s, iniPutInt, [](IniFile ini, const char *tag) {
        long long v;
        return Ini_GetInt64(ini, kSection, tag, &v) + v;
    });
}
void BM_Setwick_GetUInt64(benchmark::State &s) {
    SetwickGet(s, iniPutUInt, [](IniFile ini, const char *tag) {
        unsigned long long v;
        return Ini_GetUInt64(ini, kSection, tag, &v) + v;
    });
}
// No copy is handed out, so nothing is freed here. Only the pointer is kept as a result; the text
// behind it is not read.
void BM_Setwick_GetPointerToString(benchmark::State &s) {
    SetwickGet(s, iniPutString, [](IniFile ini, const char *tag) {
        const char *v;
        Ini_GetPointerToString(ini, kSection, tag, &v);
        return v;
    });
}
void BM_Setwick_GetStringIntoBuffer(benchmark::State &s) {
    SetwickGet(s, iniPutString, [](IniFile ini, const char *tag) {
        // The 39 characters of kText and their terminator fit, so this times a complete copy, not
        // a truncated one.
        char buffer[64];
        Ini_GetStringIntoBuffer(ini, kSection, tag, buffer, sizeof buffer);
        return buffer[0];
    });
}
// Stores the same kText as BM_Setwick_PutString, so the two differ only in the call used.
void BM_Setwick_PutRawString(benchmark::State &s) { SetwickPut(s, iniPutRawString); }
void BM_Setwick_GetPointerToRawString(benchmark::State &s) {
    SetwickGet(s, iniPutRawString, [](IniFile ini, const char *tag) {
        const char *v;
        Ini_GetPointerToRawString(ini, kSection, tag, &v);
        return v;
    });
}
void BM_Setwick_PutData64(benchmark::State &s) { SetwickPut(s, iniPutData); }
void BM_Setwick_GetData64(benchmark::State &s) {
    // The block handed out belongs to the caller and is freed in the same iteration; the size
    // alone is returned.
    SetwickGet(s, iniPutData, [](IniFile ini, const char *tag) {
        unsigned char *v;
        long size;
        Ini_GetData(ini, kSection, tag, &v, &size);
        std::free(v);
        return size;
    });
}

// Through the C++ face: the same C calls behind an owning object, optional
// results and, for views, names copied to be terminated.
using Face = const setwick::IniFile &;
// Puts the same value that the C call filled in, so the result compares directly with
// BM_Setwick_PutInt.
void BM_Face_PutInt(benchmark::State &s) {
    FacePutBench(s, iniPutInt, [](setwick::IniFile &ini, const char *tag) { ini.put(kSection, tag, -123456); });
}
void BM_Face_GetInt(benchmark::State &s) {
    FaceGetBench(s, iniPutInt, [](Face ini, const char *tag) { return ini.get<int>(kSection, tag); });
}
// The same read as BM_Face_GetInt. Building a view of the tag also measures its length, which
// counts towards the time.
void BM_Face_GetIntNamedByViews(benchmark::State &s) {
    FaceGetBench(s, iniPutInt, [](Face ini, const char *tag) {
        return ini.get<int>(std::string_view(kSection), std::string_view(tag));
    });
}
void BM_Face_GetIntWithErrorCode(benchmark::State &s) {
    FaceGetBench(s, iniPutInt, [](Face ini, const char *tag) {
        std::error_code ec;
        // Uses both outcomes: the value if there is one, else the error number. From C++17 on, the
        // get call is complete before ec.value() is evaluated, so the code read is the one it set.
        return ini.get<int>(kSection, tag, ec).value_or(ec.value());
    });
}
void BM_Face_GetDouble(benchmark::State &s) {
    // The 0.0 gives the type to read as well as the fallback, so no template argument is needed.
    FaceGetBench(s, iniPutDouble, [](Face ini, const char *tag) { return ini.get_or(kSection, tag, 0.0); });
}
void BM_Face_GetBoolean(benchmark::State &s) {
    FaceGetBench(s, iniPutBoolean, [](Face ini, const char *tag) { return ini.get<bool>(kSection, tag); });
}
void BM_Face_GetInt64(benchmark::State &s) {
    FaceGetBench(s, iniPutInt, [](Face ini, const char *tag) { return ini.get<long long>(kSection, tag); });
}
// The counterpart of Ini_GetPointerToString: a view of the decoded text.
void BM_Face_GetStringView(benchmark::State &s) {
    FaceGetBench(s, iniPutString, [](Face ini, const char *tag) { return ini.get<std::string_view>(kSection, tag); });
}
// The counterpart of Ini_GetStringCopy: a string of one's own.
void BM_Face_GetString(benchmark::State &s) {
    // The temporary string is destroyed before the next iteration, so its release is timed, like
    // std::free in BM_Setwick_GetStringCopy.
    FaceGetBench(s, iniPutString, [](Face ini, const char *tag) { return ini.get<std::string>(kSection, tag); });
}

} // namespace

// Benchmarks run in the order they are registered, so each GKeyFile row is reported right below
// its Setwick counterpart. A new function does not run until it is added to this list.
BENCHMARK(BM_Setwick_PutInt);
BENCHMARK(BM_GKeyFile_PutInt);
BENCHMARK(BM_Setwick_GetInt);
BENCHMARK(BM_GKeyFile_GetInt);
BENCHMARK(BM_Setwick_PutDouble);
BENCHMARK(BM_GKeyFile_PutDouble);
BENCHMARK(BM_Setwick_GetDouble);
BENCHMARK(BM_GKeyFile_GetDouble);
BENCHMARK(BM_Setwick_PutBoolean);
BENCHMARK(BM_GKeyFile_PutBoolean);
BENCHMARK(BM_Setwick_GetBoolean);
BENCHMARK(BM_GKeyFile_GetBoolean);
BENCHMARK(BM_Setwick_PutString);
BENCHMARK(BM_GKeyFile_PutString);
BENCHMARK(BM_Setwick_GetStringCopy);
BENCHMARK(BM_GKeyFile_GetString);
BENCHMARK(BM_Setwick_PutUInt);
BENCHMARK(BM_Setwick_GetUInt);
BENCHMARK(BM_Setwick_GetInt64);
BENCHMARK(BM_Setwick_GetUInt64);
BENCHMARK(BM_Setwick_GetPointerToString);
BENCHMARK(BM_Setwick_GetStringIntoBuffer);
BENCHMARK(BM_Setwick_PutRawString);
BENCHMARK(BM_Setwick_GetPointerToRawString);
BENCHMARK(BM_Setwick_PutData64);
BENCHMARK(BM_Setwick_GetData64);
BENCHMARK(BM_Face_PutInt);
BENCHMARK(BM_Face_GetInt);
BENCHMARK(BM_Face_GetIntNamedByViews);
BENCHMARK(BM_Face_GetIntWithErrorCode);
BENCHMARK(BM_Face_GetDouble);
BENCHMARK(BM_Face_GetBoolean);
BENCHMARK(BM_Face_GetInt64);
BENCHMARK(BM_Face_GetStringView);
BENCHMARK(BM_Face_GetString);

// Stands in for BENCHMARK_MAIN because the heap thresholds have to be set before the first
// benchmark runs.
int main(int argc, char **argv) { return RunBenchmarksOnWarmHeap(argc, argv); }
