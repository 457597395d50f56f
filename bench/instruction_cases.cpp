// The benchmark workloads as single operations, for callgrind: the program
// runs one case a given number of times, each run inside measured_run(), and
// bench/instructions.py has callgrind count only what that function does.
// Instruction counts repeat exactly from run to run, where times on this
// shared machine do not.
//
//   instruction_cases CASE [RUNS]     run CASE
//   instruction_cases --list          the cases, one per line, and the
//                                     operations one run of each performs
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "workloads.h"

namespace {

using namespace workloads;

// One case: `prepare` makes what a run needs, outside the count; `run` is
// counted; `finish` disposes of what is left, outside the count again.
struct Case {
    std::string name;
    long operations; // what one run does, for a count per operation
    std::function<void *()> prepare;
    std::function<void(void *)> run;
    std::function<void(void *)> finish;
};

void Nothing(void *) {}
void *NoState() { return nullptr; }

template <typename Reader> Case ParseCase(const Shape &shape, const char *reader) {
    // The state is the file's path.
    return {std::string("parse/") + shape.name + "/" + reader, 1,
            [&shape] { return const_cast<void *>(static_cast<const void *>(PathFor<Reader>(FileOf(shape)))); },
            [](void *path) { Reader::Free(Reader::Read(static_cast<const char *>(path))); }, Nothing};
}

std::vector<Case> Cases() {
    std::vector<Case> cases;
    for (const Shape &shape : kShapes) {
        cases.push_back(ParseCase<Floor>(shape, "floor_memchr"));
        cases.push_back(ParseCase<Setwick<0>>(shape, "setwick"));
        cases.push_back(ParseCase<Setwick<1>>(shape, "setwick_sorted"));
        cases.push_back(ParseCase<SetwickKeepingLayout>(shape, "setwick_layout"));
        cases.push_back(ParseCase<GKeyFileReader>(shape, "gkeyfile"));
        cases.push_back(ParseCase<Inih>(shape, "inih"));
        cases.push_back(ParseCase<SimpleIniReader>(shape, "simpleini"));
    }
    auto settingsPath = [] { return const_cast<char *>(FileOf(ShapeNamed("settings")).path.c_str()); };
    static SettingsRecord record;
    cases.push_back({"load/settings/setwick", 1, settingsPath,
                     [](void *path) { LoadSettings(static_cast<const char *>(path), &record); }, Nothing});
    cases.push_back({"load/settings/inih", 1, settingsPath,
                     [](void *path) { LoadSettingsWithInih(static_cast<const char *>(path), &record); }, Nothing});

    const long lookups = static_cast<long>(LookupKeys().size());
    auto readSorted = [] { return Setwick<1>::Read(FileOf(kShapes[0]).path.c_str()); };
    auto readGKeyFile = [] { return GKeyFileReader::Read(FileOf(kShapes[0]).hashCommentPath.c_str()); };
    auto lookUp = [](void *ini) { LookUpAll(static_cast<IniFile>(ini)); };
    auto getValue = [](void *file) { LookUpAll(static_cast<GKeyFile *>(file), true); };
    auto hasKey = [](void *file) { LookUpAll(static_cast<GKeyFile *>(file), false); };
    // "first": on an object just read; "steady": after the same lookups once.
    cases.push_back({"lookup/first/setwick_sorted", lookups, readSorted, lookUp, Setwick<1>::Free});
    cases.push_back({"lookup/first/gkeyfile_get_value", lookups, readGKeyFile, getValue, GKeyFileReader::Free});
    cases.push_back({"lookup/first/gkeyfile_has_key", lookups, readGKeyFile, hasKey, GKeyFileReader::Free});
    auto warm = [](auto read, auto look) {
        return [read, look] {
            void *handle = read();
            look(handle);
            return handle;
        };
    };
    cases.push_back({"lookup/steady/setwick_sorted", lookups, warm(readSorted, lookUp), lookUp, Setwick<1>::Free});
    cases.push_back(
        {"lookup/steady/gkeyfile_get_value", lookups, warm(readGKeyFile, getValue), getValue, GKeyFileReader::Free});
    cases.push_back(
        {"lookup/steady/gkeyfile_has_key", lookups, warm(readGKeyFile, hasKey), hasKey, GKeyFileReader::Free});

    static const std::vector<std::string> shuffled = Tags(100000, true);
    cases.push_back({"puts/sorted_shuffled/setwick", 100000, NoState,
                     [](void *) {
                         IniFile ini = Ini_New(1);
                         PutAll(ini, shuffled);
                         Ini_Dispose(ini);
                     },
                     Nothing});
    cases.push_back({"puts/shuffled/gkeyfile", 100000, NoState,
                     [](void *) {
                         GKeyFile *file = g_key_file_new();
                         PutAll(file, shuffled);
                         g_key_file_free(file);
                     },
                     Nothing});
    return cases;
}

} // namespace

// Callgrind counts from the entry of this function to its return.
extern "C" __attribute__((noinline)) void measured_run(const Case *measured, void *state) {
    measured->run(state);
    asm volatile("" ::: "memory");
}

int main(int argc, char **argv) {
    std::vector<Case> cases = Cases();
    if (argc == 2 && std::string(argv[1]) == "--list") {
        for (const Case &c : cases)
            std::printf("%s %ld\n", c.name.c_str(), c.operations);
        return 0;
    }
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s CASE [RUNS] | --list\n", argv[0]);
        return 2;
    }
    long runs = argc > 2 ? std::atol(argv[2]) : 1;
    for (const Case &c : cases) {
        if (c.name != argv[1])
            continue;
        // One run first, uncounted: first-use costs of the C library, GLib
        // or the file cache belong to no single operation.
        void *state = c.prepare();
        c.run(state);
        c.finish(state);
        for (long r = 0; r < runs; ++r) {
            state = c.prepare();
            measured_run(&c, state);
            c.finish(state);
        }
        return 0;
    }
    std::fprintf(stderr, "no case %s\n", argv[1]);
    return 2;
}
