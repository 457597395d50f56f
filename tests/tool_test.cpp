// setwick-ini run as a user runs it: command lines with the output, exit
// status and file they must leave, and what the file system must see.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "scratch_directory.h"

// The environment of the test program itself, which RunTool searches for the few variables it
// hands on. POSIX leaves the declaration to the program.
extern char **environ;

namespace {

// LF line ends as fmt writes a file: CR LF.
std::string Crlf(const std::string &text) {
    // Each LF gains a CR and other bytes are copied as they are. The text must therefore come with
    // bare LF ends; one that already has CR LF would end up with two CRs.
    std::string converted;
    for (char c : text)
        converted += c == '\n' ? std::string("\r\n") : std::string(1, c);
    return converted;
}

// Works on its own copy of the text, taken by value, so the shared sample texts stay as they are.
// If the searched text does not occur, the copy comes back unchanged, and an expectation built on
// it would then equal the text before the run.
std::string Replaced(std::string text, const std::string &from, const std::string &to) {
    // The search goes on behind the text just put in, so a replacement may contain what it
    // replaces: turning k=2 into k=2 and k=4 ends after one step instead of growing without end.
    // The searched text must not be empty, because an empty one is found at every position.
    for (std::size_t at = 0; (at = text.find(from, at)) != std::string::npos; at += to.size())
        text.replace(at, from.size(), to);
    return text;
}

// What one run of the tool left: its exit status and both output streams, with the scratch paths
// already turned back into placeholders so that expectations do not depend on the folder's name.
struct Outcome {
    // Stays -1 when the tool could not be started or was ended by a signal. Exit statuses run from
    // 0 to 255, so such a run cannot pass for an expected one.
    int status = -1;
    std::string out;
    std::string err;
};

// The settings of one run. The default values let a caller name just the members it needs, as in
// {.args = ..., .input = ...}; named members have to keep the order of their declaration, so
// moving one here can break the callers.
struct Spawn {
    std::vector<std::string> args = {};
    // Becomes the tool's standard input by way of a file. When empty, the tool meets the end of
    // input at once and does not wait for the terminal of the test.
    std::string input = {};
    std::vector<std::string> environment = {}; // added to the tool's own
    // Needed for tests of file permissions, since root may write a file whatever its mode says.
    bool unprivileged = false;                 // as the user nobody, when run as root
    std::string outputPath = {};               // standard output; a scratch file when empty
};

// Runs the tool in the scratch folder's world: its key store, its home, the
// C.UTF-8 locale.  {F}, {S} and {D} in the arguments stand for the file, the
// source file and the folder; the same paths in the output become them again.
Outcome RunTool(const ScratchDirectory &scratch, Spawn spawn) {
    // The two names are fixed here whether or not the files exist. Tests that prepare a file have
    // to use the same f.ini and s.ini for the placeholders to reach it.
    std::string file = scratch.At("f.ini"), source = scratch.At("s.ini");
    std::vector<std::string> argv;
    // setpriv changes to user and group 65534 and then runs the rest of its command line, so the
    // tool and its arguments simply follow. A test program not run as root starts the tool
    // directly, because its user is already bound by file modes.
    if (spawn.unprivileged && geteuid() == 0)
        argv = {"/usr/bin/setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"};
    argv.push_back(SETWICK_INI_TOOL);
    // A placeholder may stand anywhere in an argument: @{S} becomes @ and the source's path, and
    // {D}/missing/f.ini a path below the scratch folder.
    for (const std::string &arg : spawn.args)
        argv.push_back(Replaced(Replaced(Replaced(arg, "{F}", file), "{S}", source), "{D}", scratch.Path()));
    // The environment is put together afresh instead of inherited, so the locale, home folder or
    // key store of whoever runs the tests cannot change a result. The key store lies in the
    // scratch folder, which lets several runs in one test share it and keeps tests apart.
    std::vector<std::string> environment = {"PATH=/usr/bin:/bin", "LC_ALL=C.UTF-8", "HOME=" + scratch.Path(),
                                            "SETWICK_REGISTRY=" + scratch.At("registry.sqlite3")};
    // Options for the sanitizers are the one thing passed on, so a tool built with them runs under
    // the settings chosen for the tests. The compared prefix includes the equals sign, so a longer
    // name that starts alike does not match.
    for (char **variable = environ; *variable; ++variable)
        for (const char *kept : {"ASAN_OPTIONS=", "UBSAN_OPTIONS=", "LSAN_OPTIONS="})
            if (std::strncmp(*variable, kept, std::strlen(kept)) == 0)
                environment.push_back(*variable);
    // The variables of the case are added, not merged: a name already in the list would then stand
    // in it twice. The cases use this for INI_CODEPAGE, which is not set above.
    environment.insert(environment.end(), spawn.environment.begin(), spawn.environment.end());

    // The three stream files lie in the scratch folder beside the files under test. They are
    // removed before RunTool returns, because some tests list the folder and expect only what the
    // tool left there.
    std::string in = scratch.At(".stdin"), out = scratch.At(".stdout"), err = scratch.At(".stderr");
    WriteWholeFile(in, spawn.input);
    // With a path of its own, such as /dev/full, standard output goes there and not into the file
    // that the outcome's text is read from.
    std::string outPath = spawn.outputPath.empty() ? out : spawn.outputPath;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The child opens its own streams before the tool starts, and the descriptors of the test stay
    // untouched. Plain files rather than pipes mean that long output cannot fill a pipe and block
    // the child while the test sits in waitpid and reads nothing.
    posix_spawn_file_actions_addopen(&actions, 0, in.c_str(), O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // posix_spawn takes arrays of pointers to writable characters, each array closed by a null
    // pointer. The pointers lead into the strings of argv and environment, so neither vector may
    // change until the call is done.
    std::vector<char *> args, env;
    for (std::string &arg : argv)
        args.push_back(arg.data());
    args.push_back(nullptr);
    for (std::string &variable : environment)
        env.push_back(variable.data());
    env.push_back(nullptr);

    Outcome run;
    pid_t child;
    // This call does not search PATH, so the first argument must be a path to the program. It
    // returns the error number itself and leaves errno out of it, which is why the result goes
    // straight to strerror.
    int spawned = posix_spawn(&child, args[0], &actions, nullptr, args.data(), env.data());
    posix_spawn_file_actions_destroy(&actions);
    EXPECT_EQ(spawned, 0) << std::strerror(spawned);
    int status = 0;
    // The order of the conditions matters: child is set only after a successful spawn, and
    // WEXITSTATUS has a meaning only once WIFEXITED is true. If a step fails, the status stays -1.
    if (spawned == 0 && waitpid(child, &status, 0) == child && WIFEXITED(status))
        run.status = WEXITSTATUS(status);
    // The file and source paths are replaced before the folder, because both begin with it. The
    // other way round, a message about the file would read {D}/f.ini and match no expectation
    // written with {F}.
    auto placeholders = [&](const std::string &text) {
        return Replaced(Replaced(Replaced(text, file, "{F}"), source, "{S}"), scratch.Path(), "{D}");
    };
    run.out = placeholders(ReadWholeFile(out));
    run.err = placeholders(ReadWholeFile(err));
    // Clears the stream files away, so that a listing of the folder shows no trace of how the tool
    // was run.
    for (const std::string &scratchFile : {in, out, err})
        unlink(scratchFile.c_str());
    return run;
}

// One row of the table below: the files and input before a run, the command line, and what the run
// must print and leave. Rows name their members, so these have to stay in the order the rows use.
struct Case {
    // Becomes the last part of the GoogleTest name, so it must be unique in the table and made of
    // letters, digits and underscores.
    const char *name;
    std::vector<std::string> args;
    // The optional keeps an empty file apart from a missing one: sections_of_an_empty_file gives
    // an empty text and gets a file of no bytes, while set_makes_file_and_section gives none and
    // starts without the file.
    std::optional<std::string> before = std::nullopt; // {F} before the run; none: no such file
    std::string input = {};
    int status = 0;
    // Output and error text are compared even when a row leaves them out, so a row without them
    // demands that the tool prints nothing there.
    std::string out = {};
    std::string err = {};
    // Without a text here, the text before the run is expected. A row can therefore say that a
    // file is made, changed or left alone, but not that it is removed.
    std::optional<std::string> after = std::nullopt;  // {F} after the run; none: as before
    std::optional<std::string> source = std::nullopt; // {S}
    std::vector<std::string> environment = {};
};

// GoogleTest calls this to show a parameter in its messages. Without it, a row would be printed as
// the raw bytes of the struct; the name is enough to find it.
void PrintTo(const Case &c, std::ostream *os) { *os << c.name; }

// The first item is quoted and holds escaped quotes and an escaped tab, so decoded and raw reading
// give different results. The count line has no blanks around its equals sign, unlike its
// neighbours, which shows whether an edit keeps the form of the line: setting Count to 4 must give
// Count=4.
const std::string kSettings = "; Settings of the app\n"
                              "\n"
                              "[General]\n"
                              "; shown in the title\n"
                              "name = \"Ada \\\"the first\\\"\\tLovelace\"\n"
                              "count=3\n"
                              "[Panel]\n"
                              "top = 10\n"
                              "flag = TRUE\n";

// A configuration file as Linux programs ship them: LF, key=value, # lines,
// blank lines, an inline remark.
const std::string kConfig = "# app settings\n"
                            "name=demo\n"
                            "\n"
                            "[server]\n"
                            "host=example.org\n"
                            "port=8080 ; default port\n"
                            "# workers=4\n"
                            "\n"
                            "[log]\n"
                            "level=info\n";

// A tag three times, in two sections of the same name.
const std::string kRepeated = "[s]\nk=1\nj=0\nk=2\n[S]\nK = \"tab\\there\"\n";

// The rows, grouped by command; each runs as a test of its own. An expected file is often built
// from the text before with Replaced, so only the changed line is spelled out and the rest must
// match byte for byte. In set_in_place_changes_one_line, the port line turns into port=9090 and
// loses its remark, while blank lines and comments stay. The rows copy the sample texts above
// during start-up, so those texts have to be defined before the table.
const Case kCases[] = {
    // get
    {.name = "get_decodes_escapes",
     .args = {"get", "{F}", "general", "NAME"},
     .before = kSettings,
     .out = "Ada \"the first\"\tLovelace\n"},
    {.name = "get_raw_prints_the_stored_text",
     .args = {"get", "--raw", "{F}", "General", "name"},
     .before = kSettings,
     .out = "Ada \\\"the first\\\"\\tLovelace\n"},
    {.name = "get_keeps_the_space_inside_quotes",
     .args = {"get", "{F}", "s", "k"},
     .before = "[s]\nk = \"  two  \"\n",
     .out = "  two  \n"},
    {.name = "get_finds_the_first_of_two_items",
     .args = {"get", "{F}", "s", "k"},
     .before = "[s]\nk = 1\nk = 2\n",
     .out = "1\n"},
    {.name = "get_joins_continuation_lines",
     .args = {"get", "{F}", "s", "v"},
     .before = "[s]\nv Line0001 = \"ab \"\nv Line0002 = \"cd\"\n",
     .out = "ab cd\n"},
    {.name = "get_reads_past_a_byte_order_mark",
     .args = {"get", "{F}", "s", "k"},
     .before = "\xEF\xBB\xBF[s]\nk = 1\n",
     .out = "1\n"},
    {.name = "get_non_ascii_names_and_values",
     .args = {"get", "{F}", "Größe", "Straße"},
     .before = "[Größe]\nStraße = \"Grüße, 世界\"\n",
     .out = "Grüße, 世界\n"},
    {.name = "get_missing_item", .args = {"get", "{F}", "General", "nope"}, .before = kSettings, .status = 1},
    {.name = "get_missing_section", .args = {"get", "{F}", "Nope", "name"}, .before = kSettings, .status = 1},
    {.name = "get_default_for_a_missing_item",
     .args = {"get", "--default", "none", "{F}", "General", "nope"},
     .before = kSettings,
     .out = "none\n"},
    {.name = "get_default_unused_when_found",
     .args = {"get", "--default=none", "{F}", "Panel", "top"},
     .before = kSettings,
     .out = "10\n"},
    {.name = "get_missing_file",
     .args = {"get", "{F}", "s", "k"},
     .status = 3,
     .err = "setwick-ini: {F}: Could Not Open File For Reading (no such file)\n"},
    {.name = "get_from_standard_input",
     .args = {"get", "-", "s", "k"},
     .input = "[s]\r\nk = \"piped\"\r\n",
     .out = "piped\n"},

    // get --type: canonical forms, and stored text that is no such value
    {.name = "get_int",
     .args = {"get", "--type", "int", "{F}", "s", "k"},
     .before = "[s]\nk = \" +042 \"\n",
     .out = "42\n"},
    {.name = "get_int_refused",
     .args = {"get", "--type", "int", "{F}", "General", "count"},
     .before = "[General]\ncount = 12abc\n",
     .status = 3,
     .err = "setwick-ini: {F}: Invalid Integer Number\n"},
    {.name = "get_uint_refuses_a_minus",
     .args = {"get", "--type", "uint", "{F}", "s", "k"},
     .before = "[s]\nk = -1\n",
     .status = 3,
     .err = "setwick-ini: {F}: Invalid Unsigned Integer Number\n"},
    {.name = "get_int64",
     .args = {"get", "--type", "int64", "{F}", "s", "k"},
     .before = "[s]\nk = -9223372036854775808\n",
     .out = "-9223372036854775808\n"},
    {.name = "get_uint64",
     .args = {"get", "--type", "uint64", "{F}", "s", "k"},
     .before = "[s]\nk = 18446744073709551615\n",
     .out = "18446744073709551615\n"},
    {.name = "get_double_shortest",
     .args = {"get", "--type", "double", "{F}", "s", "k"},
     .before = "[s]\nk = 0.100000000000000000\n",
     .out = "0.1\n"},
    {.name = "get_double_all_digits",
     .args = {"get", "--type", "double", "{F}", "s", "k"},
     .before = "[s]\nk = 0.30000000000000004\n",
     .out = "0.30000000000000004\n"},
    {.name = "get_double_large",
     .args = {"get", "--type", "double", "{F}", "s", "k"},
     .before = "[s]\nk = 1e20\n",
     .out = "1e+20\n"},
    {.name = "get_double_infinity",
     .args = {"get", "--type", "double", "{F}", "s", "k"},
     .before = "[s]\nk = -inf\n",
     .out = "-Inf\n"},
    {.name = "get_double_refused",
     .args = {"get", "--type", "double", "{F}", "s", "k"},
     .before = "[s]\nk = 2.5x\n",
     .status = 3,
     .err = "setwick-ini: {F}: Invalid Floating Point Number\n"},
    {.name = "get_bool_true",
     .args = {"get", "--type", "bool", "{F}", "Panel", "flag"},
     .before = kSettings,
     .out = "1\n"},
    {.name = "get_bool_false",
     .args = {"get", "--type", "bool", "{F}", "s", "k"},
     .before = "[s]\nk = false\n",
     .out = "0\n"},
    {.name = "get_bool_refused",
     .args = {"get", "--type", "bool", "{F}", "s", "k"},
     .before = "[s]\nk = yes\n",
     .status = 3,
     .err = "setwick-ini: {F}: Invalid Boolean Value\n"},
    {.name = "get_typed_blank_counts_as_missing",
     .args = {"get", "--type", "int", "{F}", "s", "k"},
     .before = "[s]\nk = \"  \"\n",
     .status = 1},
    {.name = "get_typed_default",
     .args = {"get", "--type", "int", "--default", "7", "{F}", "s", "k"},
     .before = "[s]\nj = 1\n",
     .out = "7\n"},
    {.name = "get_data_writes_the_bytes",
     .args = {"get", "--type", "data", "{F}", "s", "k"},
     .before = "[s]\nk = \"EQRS=0o1\"\n",
     .out = std::string("abc\x00\xFF\x41", 6)},

    // set
    {.name = "set_makes_file_and_section", .args = {"set", "{F}", "s", "k", "v"}, .after = "[s]\nk = v\n"},
    {.name = "set_escapes_the_value",
     .args = {"set", "{F}", "s", "k", "tab\there \"quoted\" back\\slash\nnext"},
     .after = "[s]\nk = \"tab\\there \\\"quoted\\\" back\\\\slash\\nnext\"\n"},
    {.name = "set_raw_stores_as_given",
     .args = {"set", "--raw", "{F}", "s", "k", "a\\tb"},
     .after = "[s]\nk = a\\tb\n"},
    {.name = "set_no_quotes", .args = {"set", "--no-quotes", "{F}", "s", "k", "v"}, .after = "[s]\nk = v\n"},
    {.name = "set_keeps_comments_order_and_the_rest",
     .args = {"set", "{F}", "GENERAL", "Count", "4"},
     .before = kSettings,
     .after = Replaced(kSettings, "count=3", "Count=4")},
    {.name = "set_replaces_every_item_of_the_tag_in_the_first_place",
     .args = {"set", "{F}", "s", "k", "3"},
     .before = "[s]\n; first\nk = 1\nj = 0\n; second\nk = 2\n",
     .after = "[s]\n; first\nk = 3\nj = 0\n"},
    {.name = "set_adds_a_section_at_the_end",
     .args = {"set", "{F}", "New", "k", "v"},
     .before = "[s]\nk = 1\n; tail\n",
     .after = "[s]\nk = 1\n; tail\n\n[New]\nk = v\n"},
    {.name = "set_non_ascii",
     .args = {"set", "{F}", "Größe", "Straße", "Grüße, 世界"},
     .before = "[Größe]\nStraße = alt\n",
     .after = "[Größe]\nStraße = Grüße, 世界\n"},
    {.name = "set_value_starting_with_a_dash", .args = {"set", "{F}", "s", "k", "-5"}, .after = "[s]\nk = -5\n"},
    {.name = "set_value_after_double_dash", .args = {"set", "{F}", "s", "k", "--", "--x"}, .after = "[s]\nk = --x\n"},
    {.name = "set_sorted",
     .args = {"set", "--sorted", "{F}", "b", "m", "3"},
     .before = "[b]\nz = 1\na = 2\n[a]\nx = 1\n",
     .after = "[a]\nx = 1\n\n[b]\na = 2\nm = 3\nz = 1\n\n"},
    {.name = "set_sorted_keeps_the_files_crlf",
     .args = {"set", "--sorted", "{F}", "b", "m", "3"},
     .before = "[b]\r\nz = 1\r\n[a]\r\nx = 1\r\n",
     .after = Crlf("[a]\nx = 1\n\n[b]\nm = 3\nz = 1\n\n")},
    {.name = "set_through_an_empty_pipe_ends_lines_with_lf",
     .args = {"set", "-", "s", "k", "v"},
     .input = "",
     .out = "[s]\nk = v\n"},
    {.name = "set_after_a_line_without_an_end_ends_lines_with_lf",
     .args = {"set", "{F}", "t", "k", "v"},
     .before = "[s]",
     .after = "[s]\n\n[t]\nk = v\n"},
    {.name = "set_max_line_splits",
     .args = {"set", "--max-line", "4", "{F}", "s", "k", "abcdefgh"},
     .after = "[s]\nk Line0001 = abcd\nk Line0002 = efgh\n"},
    {.name = "set_other_tokens",
     .args = {"set", "--separator", ":", "--comment", "#", "--brackets", "<>", "{F}", "s", "k", "2"},
     .before = "<s>\n# about k\nk: 1\n",
     .after = "<s>\n# about k\nk: 2\n"},
    {.name = "set_through_a_pipe",
     .args = {"set", "-", "s", "j", "2"},
     .input = "[s]\nk=1\n",
     .out = "[s]\nk=1\nj=2\n"},
    {.name = "set_int_canonical",
     .args = {"set", "--type", "int", "{F}", "s", "k", " +042 "},
     .after = "[s]\nk = 42\n"},
    {.name = "set_int_refused_leaves_the_file",
     .args = {"set", "--type", "int", "{F}", "s", "k", "12abc"},
     .before = "[s]\nk = 1\n",
     .status = 2,
     .err = "setwick-ini: value '12abc': Invalid Integer Number\nTry 'setwick-ini set --help'.\n"},
    {.name = "set_tag_that_cannot_come_back_leaves_the_file",
     .args = {"set", "{F}", "s", "a=b", "v"},
     .before = "[s]\nk = 1\n",
     .status = 2,
     .err = "setwick-ini: [s] a=b: Invalid Section Name or Tag\nTry 'setwick-ini set --help'.\n"},
    {.name = "set_section_that_cannot_come_back_makes_no_file",
     .args = {"set", "{F}", "s\nx", "k", "v"},
     .status = 2,
     .err = "setwick-ini: [s\nx]: Invalid Section Name or Tag\nTry 'setwick-ini set --help'.\n"},
    {.name = "set_int_refused_makes_no_file",
     .args = {"set", "--type", "int", "{F}", "s", "k", "2147483648"},
     .status = 2,
     .err = "setwick-ini: value '2147483648': Invalid Integer Number\nTry 'setwick-ini set --help'.\n"},
    {.name = "set_uint_refused",
     .args = {"set", "--type", "uint", "{F}", "s", "k", "-0"},
     .status = 2,
     .err = "setwick-ini: value '-0': Invalid Unsigned Integer Number\nTry 'setwick-ini set --help'.\n"},
    {.name = "set_int64_unquoted",
     .args = {"set", "--type", "int64", "{F}", "s", "k", "-9223372036854775808"},
     .after = "[s]\nk = -9223372036854775808\n"},
    {.name = "set_uint64_refused",
     .args = {"set", "--type", "uint64", "{F}", "s", "k", "18446744073709551616"},
     .status = 2,
     .err = "setwick-ini: value '18446744073709551616': Invalid Integer Number\nTry 'setwick-ini set --help'.\n"},
    {.name = "set_double", .args = {"set", "--type", "double", "{F}", "s", "k", "0.1"}, .after = "[s]\nk = 0.1\n"},
    {.name = "set_double_refused",
     .args = {"set", "--type", "double", "{F}", "s", "k", "1,5"},
     .status = 2,
     .err = "setwick-ini: value '1,5': Invalid Floating Point Number\nTry 'setwick-ini set --help'.\n"},
    {.name = "set_bool_word", .args = {"set", "--type", "bool", "{F}", "s", "k", "tRuE"}, .after = "[s]\nk = True\n"},
    {.name = "set_bool_digit", .args = {"set", "--type", "bool", "{F}", "s", "k", "0"}, .after = "[s]\nk = False\n"},
    {.name = "set_bool_refused",
     .args = {"set", "--type", "bool", "{F}", "s", "k", "yes"},
     .status = 2,
     .err = "setwick-ini: value 'yes': Invalid Boolean Value\nTry 'setwick-ini set --help'.\n"},
    {.name = "set_data_from_standard_input",
     .args = {"set", "--type", "data", "{F}", "s", "k"},
     .input = std::string("abc\x00\xFF\x41", 6),
     .after = "[s]\nk = \"EQRS=0o1\"\n"},
    {.name = "set_data_from_a_file",
     .args = {"set", "--type", "data", "{F}", "s", "k", "@{S}"},
     .after = "[s]\nk = \"EQRS\"\n",
     .source = "abc"},
    {.name = "set_data_needs_input_or_a_file",
     .args = {"set", "--type", "data", "{F}", "s", "k", "abc"},
     .status = 2,
     .err = "setwick-ini: --type data takes its bytes from standard input (-) or from @FILE\n"
            "Try 'setwick-ini set --help'.\n"},
    {.name = "set_standard_input_twice",
     .args = {"set", "--type", "data", "-", "s", "k", "-"},
     .status = 2,
     .err = "setwick-ini: standard input (-) can be read only once\nTry 'setwick-ini set --help'.\n"},
    {.name = "set_in_a_missing_folder",
     .args = {"set", "{D}/missing/f.ini", "s", "k", "v"},
     .status = 3,
     .err = "setwick-ini: {D}/missing/f.ini: Access denied (no such folder: {D}/missing)\n"},

    // set, del and merge edit in place: the whole file after each shows that
    // every line they do not change stays as it was
    {.name = "set_in_place_changes_one_line",
     .args = {"set", "{F}", "server", "port", "9090"},
     .before = kConfig,
     .after = Replaced(kConfig, "port=8080 ; default port", "port=9090")},
    {.name = "set_in_place_adds_after_the_last_item",
     .args = {"set", "{F}", "server", "timeout", "30"},
     .before = kConfig,
     .after = Replaced(kConfig, "default port\n", "default port\ntimeout=30\n")},
    {.name = "set_in_place_adds_a_section",
     .args = {"set", "{F}", "cache", "size", "64"},
     .before = kConfig,
     .after = kConfig + "\n[cache]\nsize = 64\n"},
    {.name = "set_in_place_crlf",
     .args = {"set", "{F}", "a", "z", "3"},
     .before = "[a]\r\nx = 1\r\n\r\n[b]\r\ny = 2\r\n",
     .after = "[a]\r\nx = 1\r\nz = 3\r\n\r\n[b]\r\ny = 2\r\n"},
    {.name = "set_in_place_mixed_line_ends",
     .args = {"set", "{F}", "a", "x", "5"},
     .before = "[a]\nx=1\r\ny=2\n",
     .after = "[a]\nx=5\r\ny=2\n"},
    {.name = "set_in_place_without_a_final_line_end",
     .args = {"set", "{F}", "s", "j", "2"},
     .before = "[s]\nk=1",
     .after = "[s]\nk=1\nj=2\n"},
    {.name = "set_in_place_keeps_a_byte_order_mark",
     .args = {"set", "{F}", "s", "k", "2"},
     .before = "\xEF\xBB\xBF[s]\nk=1\n",
     .after = "\xEF\xBB\xBF[s]\nk=2\n"},
    {.name = "set_quotes_a_value_with_blanks_at_its_ends",
     .args = {"set", "{F}", "s", "k", " padded "},
     .before = "[s]\nk=1\n",
     .after = "[s]\nk=\" padded \"\n"},
    {.name = "set_writes_an_inner_quote_as_typed",
     .args = {"set", "{F}", "s", "k", "a\"b"},
     .before = "[s]\nk=1\n",
     .after = "[s]\nk=a\"b\n"},
    {.name = "set_of_the_value_there_changes_nothing",
     .args = {"set", "--unchanged-status", "4", "{F}", "log", "level", "info"},
     .before = kConfig,
     .status = 4},
    {.name = "set_of_a_quoted_value_there_changes_nothing",
     .args = {"set", "{F}", "s", "k", "v"},
     .before = "[s]\nk = \"v\"\n"},
    {.name = "set_diff",
     .args = {"set", "--diff", "{F}", "server", "port", "9090"},
     .before = kConfig,
     .out = "--- {F}\n+++ {F}\n@@ -3,7 +3,7 @@\n \n [server]\n host=example.org\n-port=8080 ; default port\n"
            "+port=9090\n # workers=4\n \n [log]\n",
     .after = Replaced(kConfig, "port=8080 ; default port", "port=9090")},
    {.name = "set_dry_run_diff_writes_nothing",
     .args = {"set", "--dry-run", "--diff", "{F}", "log", "level", "debug"},
     .before = kConfig,
     .out = "--- {F}\n+++ {F}\n@@ -7,4 +7,4 @@\n # workers=4\n \n [log]\n-level=info\n+level=debug\n"},
    {.name = "set_dry_run_tells_by_its_status",
     .args = {"set", "--dry-run", "--unchanged-status", "4", "{F}", "log", "level", "info"},
     .before = kConfig,
     .status = 4},
    {.name = "set_diff_without_a_final_line_end",
     .args = {"set", "--diff", "{F}", "s", "k", "2"},
     .before = "[s]\nk=1",
     .out = "--- {F}\n+++ {F}\n@@ -1,2 +1,2 @@\n [s]\n-k=1\n\\ No newline at end of file\n+k=2\n"
            "\\ No newline at end of file\n",
     .after = "[s]\nk=2"},
    {.name = "set_diff_makes_a_file",
     .args = {"set", "--diff", "{F}", "s", "k", "v"},
     .out = "--- {F}\n+++ {F}\n@@ -0,0 +1,2 @@\n+[s]\n+k = v\n",
     .after = "[s]\nk = v\n"},
    {.name = "set_diff_through_a_pipe",
     .args = {"set", "--diff", "-", "s", "k", "2"},
     .input = "[s]\nk=1\n",
     .out = "--- -\n+++ -\n@@ -1,2 +1,2 @@\n [s]\n-k=1\n+k=2\n"},
    {.name = "set_usage_unchanged_status_of_a_failure",
     .args = {"set", "--unchanged-status", "3", "{F}", "s", "k", "v"},
     .status = 2,
     .err = "setwick-ini: --unchanged-status: '3' is not 0, 1 or a number from 4 to 125\n"
            "Try 'setwick-ini set --help'.\n"},
    {.name = "del_in_place",
     .args = {"del", "{F}", "server", "host"},
     .before = kConfig,
     .after = Replaced(kConfig, "host=example.org\n", "")},
    {.name = "del_in_place_a_section",
     .args = {"del", "{F}", "log"},
     .before = kConfig,
     // The comment lines above a header go with its section.
     .after = Replaced(kConfig, "# workers=4\n\n[log]\nlevel=info\n", "\n")},
    {.name = "del_nothing_with_its_own_status",
     .args = {"del", "--unchanged-status", "4", "{F}", "log", "nope"},
     .before = kConfig,
     .status = 4},
    {.name = "merge_in_place",
     .args = {"merge", "--diff", "{F}", "{S}"},
     .before = kConfig,
     .out = "--- {F}\n+++ {F}\n@@ -3,7 +3,8 @@\n \n [server]\n host=example.org\n-port=8080 ; default port\n"
            "+port=1\n+new=x\n # workers=4\n \n [log]\n",
     .after = Replaced(kConfig, "port=8080 ; default port\n", "port=1\nnew=x\n"),
     .source = "[server]\nport=1\nnew=x\n"},
    // A trailing remark: part of the value by default, left out of it and
    // kept after a new value under --strip-remarks
    {.name = "get_takes_a_remark_as_value_by_default",
     .args = {"get", "{F}", "server", "port"},
     .before = kConfig,
     .out = "8080 ; default port\n"},
    {.name = "get_strip_remarks",
     .args = {"get", "--strip-remarks", "--type", "int", "{F}", "server", "port"},
     .before = kConfig,
     .out = "8080\n"},
    {.name = "get_strip_remarks_after_a_closing_quote",
     .args = {"get", "--strip-remarks", "{F}", "s", "k"},
     .before = "[s]\nk = \"a ; b\"   # hash remark\n",
     .out = "a ; b\n"},
    {.name = "dump_strip_remarks",
     .args = {"dump", "--strip-remarks", "--format", "lines", "{F}"},
     .before = kConfig,
     .out = "[server] host = example.org\n[server] port = 8080\n[log] level = info\n"},
    {.name = "set_strip_remarks_keeps_the_remark",
     .args = {"set", "--strip-remarks", "{F}", "server", "port", "9090"},
     .before = kConfig,
     .after = Replaced(kConfig, "port=8080 ; default port", "port=9090 ; default port")},
    {.name = "set_strip_remarks_quotes_a_value_a_remark_would_cut",
     .args = {"set", "--strip-remarks", "{F}", "server", "port", "a ; b"},
     .before = kConfig,
     .after = Replaced(kConfig, "port=8080 ; default port", "port=\"a ; b\" ; default port")},
    {.name = "set_strip_remarks_of_the_value_there_changes_nothing",
     .args = {"set", "--strip-remarks", "--unchanged-status", "4", "{F}", "server", "port", "8080"},
     .before = kConfig,
     .status = 4},
    {.name = "set_without_strip_remarks_writes_a_marker_as_typed",
     .args = {"set", "{F}", "server", "port", "a ; b"},
     .before = kConfig,
     .after = Replaced(kConfig, "port=8080 ; default port", "port=a ; b")},
    {.name = "merge_strip_remarks_keeps_the_targets_remark",
     .args = {"merge", "--strip-remarks", "{F}", "{S}"},
     .before = kConfig,
     .after = Replaced(kConfig, "port=8080 ; default port", "port=1 ; default port"),
     .source = "[server]\nport=1 ; from the drop-in\n"},
    // Several files, later ones overriding earlier ones as drop-in folders
    // are read, and where each value came from
    {.name = "get_several_files_the_last_holding_the_item_decides",
     .args = {"get", "--show-origin", "{F}", "{S}", "server", "port"},
     .before = kConfig,
     .out = "{S}:3\t9090\n",
     .source = "# drop-in\n[server]\nport=9090\n"},
    {.name = "get_several_files_falls_back_to_an_earlier_one",
     .args = {"get", "--show-origin", "{F}", "{S}", "log", "level"},
     .before = kConfig,
     .out = "{F}:10\tinfo\n",
     .source = "# drop-in\n[server]\nport=9090\n"},
    {.name = "get_show_origin_of_a_default",
     .args = {"get", "--show-origin", "--default", "5", "{F}", "{S}", "server", "workers"},
     .before = kConfig,
     .out = "(default)\t5\n",
     .source = "[server]\nport=9090\n"},
    {.name = "get_all_of_several_files",
     .args = {"get", "--all", "--show-origin", "{F}", "{S}", "server", "port"},
     .before = kConfig,
     .out = "{F}:6\t8080 ; default port\n{S}:2\t9090\n",
     .source = "[server]\nport=9090\n"},
    {.name = "dump_several_files_layers_their_items",
     .args = {"dump", "{F}", "{S}"},
     .before = kConfig,
     .out = "[server]\nhost = example.org\nport = 9090\n\n[log]\nlevel = info\n\n[cache]\nsize = 64\n\n",
     .source = "# drop-in\n[server]\nport=9090\n[cache]\nsize=64\n"},
    {.name = "dump_lines_show_origin",
     .args = {"dump", "--show-origin", "--format", "lines", "{F}", "{S}"},
     .before = kConfig,
     .out = "{F}:5\t[server] host = example.org\n{S}:3\t[server] port = 9090\n{F}:10\t[log] level = info\n"
            "{S}:5\t[cache] size = 64\n",
     .source = "# drop-in\n[server]\nport=9090\n[cache]\nsize=64\n"},
    {.name = "dump_json_show_origin",
     .args = {"dump", "--show-origin", "--format", "json", "{F}"},
     .before = "[a]\nx=1\n",
     .out = "[\n  {\"name\": \"a\", \"line\": 1, \"items\": [\n    {\"tag\": \"x\", \"value\": \"1\", \"line\": 2, "
            "\"quoted\": false, \"origin\": \"{F}:2\"}\n  ]}\n]\n"},
    {.name = "dump_usage_show_origin_of_ini_text",
     .args = {"dump", "--show-origin", "{F}"},
     .before = kConfig,
     .status = 2,
     .err = "setwick-ini: --show-origin applies to --format lines and json\nTry 'setwick-ini dump --help'.\n"},
    {.name = "get_default_for_a_missing_file",
     .args = {"get", "--default", "8080", "{F}", "server", "port"},
     .out = "8080\n"},
    {.name = "get_from_a_missing_file",
     .args = {"get", "{F}", "server", "port"},
     .status = 3,
     .err = "setwick-ini: {F}: Could Not Open File For Reading (no such file)\n"},
    {.name = "get_all_of_a_repeated_tag",
     .args = {"get", "--all", "{F}", "s", "k"},
     .before = kRepeated,
     .out = "1\n2\ntab\there\n"},
    {.name = "get_all_raw",
     .args = {"get", "--all", "--raw", "{F}", "S", "K"},
     .before = kRepeated,
     .out = "1\n2\ntab\\there\n"},
    {.name = "get_all_finding_nothing", .args = {"get", "--all", "{F}", "s", "x"}, .before = kRepeated, .status = 1},
    {.name = "get_first_of_a_repeated_tag", .args = {"get", "{F}", "s", "k"}, .before = kRepeated, .out = "1\n"},
    {.name = "set_add_after_the_last",
     .args = {"set", "--add", "{F}", "s", "k", "4"},
     .before = kRepeated,
     .after = Replaced(kRepeated, "k=2\n", "k=2\nk=4\n")},
    {.name = "set_replaces_the_first_and_removes_the_others",
     .args = {"set", "{F}", "s", "k", "4"},
     .before = kRepeated,
     // Only in the first section of the name, as get finds it.
     .after = "[s]\nk=4\nj=0\n[S]\nK = \"tab\\there\"\n"},
    {.name = "del_every_item_of_the_tag",
     .args = {"del", "{F}", "s", "k"},
     .before = kRepeated,
     .after = "[s]\nj=0\n[S]\nK = \"tab\\there\"\n"},
    {.name = "hash_lines_are_comments",
     .args = {"dump", "--format", "lines", "{F}"},
     .before = kConfig,
     .out = "[server] host = example.org\n[server] port = 8080 ; default port\n[log] level = info\n"},
    {.name = "comment_picks_one_marker",
     .args = {"tags", "--comment", ";", "{F}", "server"},
     .before = kConfig,
     .out = "host\nport\n# workers\n"},
    {.name = "dump_ini_ends_lines_as_the_file",
     .args = {"dump", "{F}"},
     .before = "[s]\r\nk=1\r\n",
     .out = "[s]\r\nk = 1\r\n\r\n"},

    // del
    {.name = "del_item_with_its_comment",
     .args = {"del", "{F}", "General", "name"},
     .before = kSettings,
     .after = "; Settings of the app\n\n[General]\ncount=3\n[Panel]\ntop = 10\nflag = TRUE\n"},
    {.name = "del_every_section_of_the_name",
     .args = {"del", "{F}", "a"},
     .before = "[a]\nx = 1\n[b]\ny = 2\n[A]\nz = 3\n",
     .after = "[b]\ny = 2\n"},
    {.name = "del_missing_item", .args = {"del", "{F}", "General", "nope"}, .before = kSettings, .status = 1},
    {.name = "del_missing_section", .args = {"del", "{F}", "Nope"}, .before = kSettings, .status = 1},
    {.name = "del_in_a_missing_file", .args = {"del", "{F}", "s", "k"}, .status = 1},
    {.name = "del_through_a_pipe_finding_nothing",
     .args = {"del", "-", "s", "nope"},
     .input = "[s]\nk=1\n",
     .status = 1,
     .out = "[s]\nk=1\n"},

    // sections, tags
    {.name = "sections_in_file_order",
     .args = {"sections", "{F}"},
     .before = "[b]\nx = 1\n[a]\n[B]\ny = 2\n",
     .out = "b\na\nB\n"},
    {.name = "sections_sorted",
     .args = {"sections", "--sorted", "{F}"},
     .before = "[b]\n[C]\n[a]\n",
     .out = "a\nb\nC\n"},
    {.name = "sections_of_an_empty_file", .args = {"sections", "{F}"}, .before = ""},
    {.name = "tags_in_file_order",
     .args = {"tags", "{F}", "s"},
     .before = "[s]\nz = 1\na = 2\nz = 3\n",
     .out = "z\na\nz\n"},
    {.name = "tags_of_an_empty_section", .args = {"tags", "{F}", "e"}, .before = "[e]\n[s]\nk = 1\n"},
    {.name = "tags_of_a_missing_section", .args = {"tags", "{F}", "nope"}, .before = "[s]\nk = 1\n", .status = 1},

    // dump
    {.name = "dump_ini", .args = {"dump", "{F}"}, .before = "[s]\nk=1\n;tail\n", .out = "[s]\nk = 1\n\n;tail\n"},
    {.name = "dump_lines",
     .args = {"dump", "--format", "lines", "{F}"},
     .before = kSettings,
     .out = "[General] name = Ada \"the first\"\tLovelace\n[General] count = 3\n[Panel] top = 10\n"
            "[Panel] flag = TRUE\n"},
    {.name = "dump_lines_raw",
     .args = {"dump", "--format=lines", "--raw", "{F}"},
     .before = "[s]\nk = \"a\\nb\"\n",
     .out = "[s] k = a\\nb\n"},
    {.name = "dump_sh",
     .args = {"dump", "--format", "sh", "{F}"},
     .before = "[my-app.cfg]\n1st key = it's \"here\"\nk = first\nk = second\n[2nd]\nGröße = a\\nb\n",
     .out = "ini_my_app_cfg_1st_key='it'\\''s \"here\"'\nini_my_app_cfg_k='first'\nini_2nd_Gr____e='a\nb'\n"},
    {.name = "dump_sh_prefix",
     .args = {"dump", "--format", "sh", "--prefix", "app2_", "{F}"},
     .before = "[LD]\nPRELOAD = x\n",
     .out = "app2_LD_PRELOAD='x'\n"},
    {.name = "dump_json",
     .args = {"dump", "--format", "json", "{F}"},
     .before = "[A]\nx = \"1\"\nx = \"tab\\there\"\n[Empty]\n[A]\ny = Grüße \\\\ 世界\n",
     .out = "[\n"
            "  {\"name\": \"A\", \"line\": 1, \"items\": [\n"
            "    {\"tag\": \"x\", \"value\": \"1\", \"line\": 2, \"quoted\": true},\n"
            "    {\"tag\": \"x\", \"value\": \"tab\\there\", \"line\": 3, \"quoted\": true}\n"
            "  ]},\n"
            "  {\"name\": \"Empty\", \"line\": 4, \"items\": []},\n"
            "  {\"name\": \"A\", \"line\": 5, \"items\": [\n"
            "    {\"tag\": \"y\", \"value\": \"Grüße \\\\ 世界\", \"line\": 6, \"quoted\": false}\n"
            "  ]}\n"
            "]\n"},
    {.name = "dump_json_raw_and_control_characters",
     .args = {"dump", "--format", "json", "--raw", "{F}"},
     .before = "[s]\nk = \\x01\"\n",
     .out = "[\n  {\"name\": \"s\", \"line\": 1, \"items\": [\n"
            "    {\"tag\": \"k\", \"value\": \"\\\\x01\\\"\", \"line\": 2, \"quoted\": false}\n  ]}\n]\n"},
    {.name = "dump_json_of_nothing", .args = {"dump", "--format", "json", "{F}"}, .before = "; only\n", .out = "[]\n"},
    {.name = "dump_json_invalid_utf8",
     .args = {"dump", "--format", "json", "{F}"},
     .before = "[s]\nk = a\xFF\n",
     .out = "[\n  {\"name\": \"s\", \"line\": 1, \"items\": [\n"
            "    {\"tag\": \"k\", \"value\": \"a\xEF\xBF\xBD\", \"line\": 2, \"quoted\": false}\n  ]}\n]\n"},
    {.name = "dump_json_in_a_double_byte_code_page",
     .args = {"dump", "--format", "json", "{F}"},
     .before = "[s]\nk = \x83\x65\x83\x5C\n",
     .out = "[\n  {\"name\": \"s\", \"line\": 1, \"items\": [\n"
            "    {\"tag\": \"k\", \"value\": \"テソ\", \"line\": 2, \"quoted\": false}\n  ]}\n]\n",
     .environment = {"INI_CODEPAGE=932"}},

    // merge
    {.name = "merge_takes_the_sources_values",
     .args = {"merge", "{F}", "{S}"},
     .before = "[s]\n; about k\nk = 1\nj = 2\n[t]\nx = 1\n",
     .after = "[s]\n; about k\nK = 9\nj = 2\nn = new\n[t]\nx = 1\n[u]\ny = 3\n",
     .source = "[S]\n; not copied\nK = 9\nn = new\n[u]\ny = 3\n[empty]\n"},
    {.name = "merge_into_a_missing_file",
     .args = {"merge", "--no-quotes", "{F}", "{S}"},
     .after = "[u]\ny = 3\n",
     .source = "[u]\ny = \"3\"\n"},
    {.name = "merge_sorted_into_a_missing_file",
     .args = {"merge", "--sorted", "{F}", "{S}"},
     .after = "[a]\nx = 1\n\n[b]\na = 2\nz = 1\n\n",
     .source = "[b]\nz = 1\na = 2\n[a]\nx = 1\n"},
    {.name = "merge_from_a_pipe",
     .args = {"merge", "{F}", "-"},
     .before = "[s]\nk = 1\n",
     .input = "[s]\nk = 2\n",
     .after = "[s]\nk = 2\n"},
    {.name = "merge_from_a_missing_source",
     .args = {"merge", "{F}", "{S}"},
     .before = "[s]\nk = 1\n",
     .status = 3,
     .err = "setwick-ini: {S}: Could Not Open File For Reading (no such file)\n"},

    // fmt
    {.name = "fmt_lays_out_the_text",
     .args = {"fmt", "{F}"},
     .before = "; head\n[s]\n  k=1\n\n\n;c\n  j   =   \" x \"\n",
     .after = Crlf("; head\n[s]\nk = 1\n;c\nj = \" x \"\n\n")},
    {.name = "fmt_sorted",
     .args = {"fmt", "--sorted", "{F}"},
     .before = "[b]\nz = 1\na = 2\n[A]\nx = 1\n",
     .after = Crlf("[A]\nx = 1\n\n[b]\na = 2\nz = 1\n\n")},
    {.name = "fmt_joins_pieces_onto_one_line",
     .args = {"fmt", "--max-line", "0", "{F}"},
     .before = "[s]\nk Line0001 = ab\nk Line0002 = cd\n",
     .after = Crlf("[s]\nk = abcd\n\n")},
    {.name = "fmt_through_a_pipe_ends_lines_as_its_input",
     .args = {"fmt", "-"},
     .input = "[s]\nk=1\n",
     .out = "[s]\nk = 1\n\n"},
    {.name = "fmt_missing_file",
     .args = {"fmt", "{F}"},
     .status = 3,
     .err = "setwick-ini: {F}: Could Not Open File For Reading (no such file)\n"},

    // check
    {.name = "check_clean_file", .args = {"check", "{F}"}, .before = kSettings},
    {.name = "check_reports_every_kind_of_problem",
     .args = {"check", "{F}"},
     .before = "\xEF\xBB\xBFkey = lost\n"
               "hello\n"
               "[A]\n"
               "x = 1\n"
               "x = 2\n"
               "junk\n"
               "[B ; no close\n"
               "y =\n"
               "= z\n"
               "v Line0001 = ab\n"
               "w Line0002 = cd\n"
               "v Line0004 = ef\n"
               "[a]\n"
               "q Line0002 = x\n"
               "ok = \xFF\n",
     .status = 1,
     .out = "{F}:1: byte-order mark\n"
            "{F}:1: item before the first section is ignored\n"
            "{F}:2: text before the first section is ignored\n"
            "{F}:5: duplicate tag x in [A], first at line 4\n"
            "{F}:6: line is neither comment, header nor item\n"
            "{F}:7: section header is not valid\n"
            "{F}:8: item has no value\n"
            "{F}:9: item has no tag\n"
            "{F}:11: continuation piece w Line0002 joins the value of v\n"
            "{F}:12: continuation piece v Line0004 is out of order\n"
            "{F}:13: duplicate section [a], first at line 3\n"
            "{F}:14: continuation piece q Line0002 joins no value\n"
            "{F}:15: text not valid in UTF-8\n"},
    {.name = "check_lengths",
     .args = {"check", "{F}"},
     .before = "[s]\n" + std::string(300, 't') + " = v\nk = " + std::string(1100, 'x') + "\n[" + std::string(256, 'n') +
               "]\n",
     .status = 1,
     .out = "{F}:2: tag longer than 255 bytes is cut\n{F}:3: line longer than 1024 bytes is cut\n"
            "{F}:4: section name longer than 255 bytes is cut\n"},
    {.name = "check_in_a_double_byte_code_page",
     .args = {"check", "-"},
     .input = "[s]\nk = \x83\x65\nj = \x83\n",
     .status = 1,
     .out = "-:3: text not valid in CP932\n",
     .environment = {"INI_CODEPAGE=932"}},
    // The separator's byte inside a double-byte character separates nothing.
    {.name = "check_reads_double_byte_text_as_the_library_does",
     .args = {"check", "--separator", "|", "-"},
     .input = "k\x83|v\n[s]\nj\x83|w\n",
     .status = 1,
     .out = "-:1: text before the first section is ignored\n-:3: line is neither comment, header nor item\n",
     .environment = {"INI_CODEPAGE=932"}},
    {.name = "check_other_tokens",
     .args = {"check", "--comment", "#", "{F}"},
     .before = "# fine\n[s]\n; not a comment here\nk = 1\n",
     .status = 1,
     .out = "{F}:3: line is neither comment, header nor item\n"},

    // set, del and merge keep what the library does not read; fmt loses it only
    // with --force
    {.name = "set_keeps_lines_the_library_does_not_read",
     .args = {"set", "{F}", "s", "k", "2"},
     .before = "[s]\npassword =\nk = 1\n",
     .after = "[s]\npassword =\nk = 2\n"},
    {.name = "fmt_refuses_to_lose_lines",
     .args = {"fmt", "{F}"},
     .before = "[s]\npassword =\nk = 1\n",
     .status = 3,
     .err = "setwick-ini: {F}:2: item has no value; writing would lose it (nothing changed; see check)\n"},
    {.name = "fmt_force_loses_lines",
     .args = {"fmt", "--force", "{F}"},
     .before = "[s]\npassword =\nk = 1\n",
     .after = Crlf("[s]\nk = 1\n\n")},
    {.name = "set_takes_no_force",
     .args = {"set", "--force", "{F}", "s", "k", "2"},
     .status = 2,
     .err = "setwick-ini: set takes no --force\nTry 'setwick-ini set --help'.\n"},
    {.name = "set_changing_nothing_needs_no_force",
     .args = {"set", "{F}", "s", "k", "1"},
     .before = "[s]\npassword =\nk = \"1\"\n"},
    {.name = "del_keeps_an_invalid_header",
     .args = {"del", "{F}", "a", "x"},
     .before = "[a]\nx = 1\n[b] ; note\ny = 2\n",
     .after = "[a]\n[b] ; note\ny = 2\n"},
    {.name = "fmt_refuses_to_lose_a_long_line",
     .args = {"fmt", "-"},
     .input = "[s]\nk = " + std::string(1100, 'x') + "\n",
     .status = 3,
     .err =
         "setwick-ini: -:2: line longer than 1024 bytes is cut; writing would lose it (nothing changed; see check)\n"},
    {.name = "merge_keeps_a_comment_inside_a_value",
     .args = {"merge", "{F}", "{S}"},
     .before = "[s]\nv Line0001 = a\n; lost\nv Line0002 = b\n",
     .after = "[s]\nv Line0001 = a\n; lost\nv Line0002 = b\n\n[t]\nk = 1\n",
     .source = "[t]\nk = 1\n"},
    {.name = "check_comment_inside_a_value",
     .args = {"check", "{F}"},
     .before = "[s]\nv Line0001 = a\n; lost\nv Line0002 = b\n",
     .status = 1,
     .out = "{F}:3: comment before a continuation piece is dropped\n"},

    // usage errors change nothing
    {.name = "usage_no_command",
     .args = {},
     .status = 2,
     .err = "setwick-ini: no command given\nTry 'setwick-ini --help'.\n"},
    {.name = "usage_unknown_command",
     .args = {"put", "{F}"},
     .status = 2,
     .err = "setwick-ini: unknown command 'put'\nTry 'setwick-ini --help'.\n"},
    {.name = "usage_unknown_option",
     .args = {"get", "--bogus", "{F}", "s", "k"},
     .status = 2,
     .err = "setwick-ini: unknown option --bogus\nTry 'setwick-ini get --help'.\n"},
    {.name = "usage_option_of_another_command",
     .args = {"get", "--sorted", "{F}", "s", "k"},
     .before = "[s]\nk = 1\n",
     .status = 2,
     .err = "setwick-ini: get takes no --sorted\nTry 'setwick-ini get --help'.\n"},
    {.name = "usage_operand_count",
     .args = {"set", "{F}", "s", "k"},
     .status = 2,
     .err = "setwick-ini: set takes FILE SECTION TAG VALUE\nTry 'setwick-ini set --help'.\n"},
    {.name = "usage_raw_and_type",
     .args = {"get", "--raw", "--type", "int", "{F}", "s", "k"},
     .status = 2,
     .err = "setwick-ini: --raw and --type exclude each other\nTry 'setwick-ini get --help'.\n"},
    {.name = "usage_max_line",
     .args = {"fmt", "--max-line", "1025", "{F}"},
     .before = "[s]\nk=1\n",
     .status = 2,
     .err = "setwick-ini: --max-line: '1025' is not a number from 0 to 1024\nTry 'setwick-ini fmt --help'.\n"},
    {.name = "usage_unknown_type",
     .args = {"get", "--type", "float", "{F}", "s", "k"},
     .status = 2,
     .err = "setwick-ini: --type: unknown type 'float' (int, uint, int64, uint64, double, bool or data)\n"
            "Try 'setwick-ini get --help'.\n"},
    {.name = "usage_brackets",
     .args = {"sections", "--brackets", "[", "{F}"},
     .status = 2,
     .err = "setwick-ini: --brackets: '[' must be two characters, such as []\nTry 'setwick-ini sections --help'.\n"},
    {.name = "usage_long_separator",
     .args = {"sections", "--separator", "12345678", "{F}"},
     .status = 2,
     .err = "setwick-ini: --separator: '12345678' must be 1 to 7 bytes\nTry 'setwick-ini sections --help'.\n"},
    {.name = "usage_missing_option_value",
     .args = {"dump", "{F}", "--format"},
     .status = 2,
     .err = "setwick-ini: --format needs FORMAT\nTry 'setwick-ini dump --help'.\n"},
    {.name = "usage_prefix_upper_case",
     .args = {"dump", "--format", "sh", "--prefix", "LD_", "{F}"},
     .status = 2,
     .err = "setwick-ini: --prefix: 'LD_' must be lower-case letters, digits and _, start with a letter and end with "
            "_\nTry 'setwick-ini dump --help'.\n"},
    {.name = "usage_prefix_empty",
     .args = {"dump", "--format", "sh", "--prefix=", "{F}"},
     .status = 2,
     .err = "setwick-ini: --prefix: '' must be lower-case letters, digits and _, start with a letter and end with "
            "_\nTry 'setwick-ini dump --help'.\n"},
    {.name = "usage_prefix_without_underscore",
     .args = {"dump", "--format", "sh", "--prefix", "auto", "{F}"},
     .status = 2,
     .err = "setwick-ini: --prefix: 'auto' must be lower-case letters, digits and _, start with a letter and end "
            "with _\nTry 'setwick-ini dump --help'.\n"},
    {.name = "usage_prefix_of_another_format",
     .args = {"dump", "--prefix", "app_", "{F}"},
     .status = 2,
     .err = "setwick-ini: --prefix applies to --format sh only\nTry 'setwick-ini dump --help'.\n"},
    {.name = "usage_registry_fmt",
     .args = {"fmt", "--registry", "user\\k"},
     .status = 2,
     .err = "setwick-ini: fmt takes no --registry\nTry 'setwick-ini fmt --help'.\n"},
    {.name = "usage_registry_root",
     .args = {"get", "--registry", "HKXX\\Software", "s", "k"},
     .status = 2,
     .err = "setwick-ini: --registry: unknown root 'HKXX' (classes, user, machine or users)\n"
            "Try 'setwick-ini get --help'.\n"},
    {.name = "usage_registry_write_to_a_root",
     .args = {"set", "--registry", "user\\", "s", "k", "v"},
     .status = 2,
     .err = "setwick-ini: --registry: 'user\\' names no key below its root\nTry 'setwick-ini set --help'.\n"},
};

// Adds nothing to the base class, which carries the row. The test below makes its scratch folder
// itself, so no state passes from one row to the next.
class ToolCase : public ::testing::TestWithParam<Case> {};

// Runs one row from start to end: write the files it names, run the tool, then compare status,
// output, error text and the file. The comparisons do not stop at the first difference, so one run
// shows the status together with the message that explains it.
TEST_P(ToolCase, OutputStatusAndFile) {
    const Case &c = GetParam();
    ScratchDirectory scratch;
    std::string file = scratch.At("f.ini");
    // Nothing is written when the row has no text, so the tool really meets a missing file.
    if (c.before)
        WriteWholeFile(file, *c.before);
    if (c.source)
        WriteWholeFile(scratch.At("s.ini"), *c.source);
    // The row's arguments still hold their placeholders here; RunTool puts the paths in and turns
    // them back in the output.
    Outcome run = RunTool(scratch, {.args = c.args, .input = c.input, .environment = c.environment});
    EXPECT_EQ(run.status, c.status);
    EXPECT_EQ(run.out, c.out);
    EXPECT_EQ(run.err, c.err);
    // The text after the run counts first, then the text before. For get_int only the latter is
    // given, so the command must leave the file as it was.
    std::optional<std::string> expected = c.after ? c.after : c.before;
    // With neither text the file must not exist at the end. This is how
    // set_int_refused_makes_no_file shows that a refused value does not leave an empty file
    // behind.
    if (expected)
        EXPECT_EQ(ReadWholeFile(file), *expected);
    else
        EXPECT_NE(access(file.c_str(), F_OK), 0) << "the tool made a file";
}

// Puts the row's name into the name of the test, as in Tool/ToolCase.OutputStatusAndFile/get_int,
// so that a single row can be picked with a filter. Without the function the rows would be
// numbered, and the numbers would shift whenever a row is added.
INSTANTIATE_TEST_SUITE_P(Tool, ToolCase, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case> &info) { return std::string(info.param.name); });

// What tells a file left alone from one written again: a replacement by rename gives a new inode,
// and writing in place moves the modification time. Bytes alone would not show that the same text
// was written a second time.
struct FileState {
    ino_t inode;
    timespec modified;
    mode_t mode;
};

// Follows a symbolic link to the file it names, so the state of a link itself has to be read with
// lstat.
FileState StateOf(const std::string &path) {
    // The word struct is needed because stat is also the name of the function. The zeroed fields
    // give a failed call a defined result instead of random values.
    struct stat info {};
    EXPECT_EQ(stat(path.c_str(), &info), 0) << path;
    // The mask keeps the permission bits and the set-id and sticky bits and drops the file type,
    // so a regular file of mode 0640 gives exactly 0640.
    return {info.st_ino, info.st_mtim, info.st_mode & 07777};
}

// A file dated far back, so that any write would show in its time.
void WriteOldFile(const std::string &path, const std::string &text) {
    // The text has to be written first, as writing sets the time to now.
    WriteWholeFile(path, text);
    // The first entry is the access time and the second the modification time, in seconds since
    // 1970. The value lies in 2001, far enough from the present that a comparison in whole seconds
    // shows any later write.
    timespec times[2] = {{1000000000, 0}, {1000000000, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
}

// A command that changes nothing leaves the file alone: same inode, same
// time, same bytes, also when the file is not in the library's layout.
TEST(Tool, CommandsThatChangeNothingLeaveTheFileAlone) {
    // One text is laid out as fmt writes it, with CR LF, blanks around the equals sign and an
    // empty line at the end; the other is not. The fmt row needs the first, because fmt would
    // rightly rewrite the second.
    const std::string layout = Crlf("; about\n\n[s]\nk = \"v\"\nn = 3\n\n");
    const std::string handWritten = "[s]\nk=\"v\"\nn=3\n";
    // Each row asks for what the file already says. The value +3 is the integer 3 that n holds,
    // and S names the section s. The two del rows find nothing to remove and report that with
    // status 1, yet they too must not touch the file.
    const struct {
        std::vector<std::string> args;
        // A reference to one of the two texts above, not a copy, so those have to live as long as
        // the table.
        const std::string &text;
        int status;
    } untouched[] = {
        {{"set", "{F}", "s", "k", "v"}, handWritten, 0},
        {{"set", "--type", "int", "{F}", "S", "n", "+3"}, layout, 0},
        {{"set", "--max-line", "1", "{F}", "s", "k", "v"}, handWritten, 0},
        {{"fmt", "{F}"}, layout, 0},
        {{"merge", "{F}", "{S}"}, handWritten, 0},
        {{"del", "{F}", "s", "nope"}, handWritten, 1},
        {{"del", "{F}", "nope"}, handWritten, 1},
    };
    for (const auto &c : untouched) {
        // Names the command and its first argument in a failure message, so each row must have at
        // least two arguments.
        SCOPED_TRACE(c.args[0] + " " + c.args[1]);
        ScratchDirectory scratch;
        std::string file = scratch.At("f.ini");
        WriteOldFile(file, c.text);
        // Read by the merge row alone. Its k = v equals the quoted value in the target, and a
        // section without items adds nothing, so the merge has no change to make.
        WriteWholeFile(scratch.At("s.ini"), "[s]\nk = v\n[empty]\n");
        FileState before = StateOf(file);
        EXPECT_EQ(RunTool(scratch, {.args = c.args}).status, c.status);
        FileState after = StateOf(file);
        // A new inode would mean that the file was replaced, even if by one with the same bytes
        // and a copied time.
        EXPECT_EQ(after.inode, before.inode);
        EXPECT_EQ(after.modified.tv_sec, before.modified.tv_sec);
        EXPECT_EQ(ReadWholeFile(file), c.text);
    }
}

// Writers that each set their own tags of one file, many times and all at
// once, lose nothing: the file's lock makes each wait for the one before,
// also while the file does not exist yet and when it is being replaced.
TEST(Tool, ConcurrentSetsLoseNothing) {
    // Four writers run side by side, each making its twenty sets in turn, so up to four tools
    // compete for the file and eighty items must be in it at the end.
    constexpr int kWriters = 4, kSets = 20;
    ScratchDirectory scratch;
    std::string file = scratch.At("f.ini");
    std::vector<pid_t> writers;
    for (int writer = 0; writer < kWriters; ++writer) {
        // The parent notes the new process and goes on to the next writer. The child falls through
        // to the code below and leaves the test there, so the loop goes on in the parent alone.
        pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid > 0) {
            writers.push_back(pid);
            continue;
        }
        // The writer: one set after the other, each its own process.
        int failures = 0;
        for (int set = 0; set < kSets; ++set) {
            // Each writer has a section of its own, and no two sets use the same tag. A change
            // that was overwritten by another writer therefore shows as a missing line and cannot
            // be hidden by a later set.
            std::string section = "w" + std::to_string(writer), tag = "t" + std::to_string(set);
            pid_t child = fork();
            if (child == 0) {
                // The list of arguments must end with a null pointer. The cast is needed because a
                // variable argument list does not convert a bare nullptr to a character pointer
                // for the callee.
                execl(SETWICK_INI_TOOL, "setwick-ini", "set", file.c_str(), section.c_str(), tag.c_str(),
                      std::to_string(set).c_str(), static_cast<char *>(nullptr));
                // Reached only if the tool could not be started; a successful execl does not
                // return. _exit skips the exit handlers and the flushing of buffers that the child
                // copied from the test program, which would otherwise print pending output twice.
                _exit(127);
            }
            int status = 0;
            // Adds 1 for a failed fork, a failed wait, an end by a signal or a nonzero status. The
            // order keeps waitpid from being called with the -1 of a failed fork, which would wait
            // for any child.
            failures +=
                child < 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0;
        }
        // The writer is a copy of the whole test program and must end here; otherwise it would run
        // the outer loop and the remaining tests as well. Its exit status is the way to report,
        // since assertions failing in the copy would not reach the parent.
        _exit(failures == 0 ? 0 : 1);
    }
    // All writers are waited for before the file is read, so the text below is final.
    for (pid_t pid : writers) {
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "a writer's set failed";
    }
    // Every section once, holding every tag its writer set.
    std::string text = Replaced(ReadWholeFile(file), "\r\n", "\n");
    for (int writer = 0; writer < kWriters; ++writer) {
        // The closing bracket and the line end belong to the searched text, so it matches a whole
        // header line and not the start of a longer name.
        std::string header = "[w" + std::to_string(writer) + "]\n";
        std::size_t at = text.find(header);
        ASSERT_NE(at, std::string::npos) << header << text;
        // A second header would mean that a writer missed the section made by its own earlier set,
        // or added to an outdated text.
        EXPECT_EQ(text.find(header, at + 1), std::string::npos) << header << text;
        // Cuts from the header to the line end before the next one. In the last section the search
        // finds nothing, and the resulting huge length makes substr take the rest of the text. The
        // blank line in front of an added section keeps the line end of the last item inside the
        // piece, which the search below relies on.
        std::string section = text.substr(at, text.find("\n[", at + 1) - at);
        // The line ends on both sides make the match a whole line: with writer 0 holding t1 = 1
        // and t11 = 11, a search for the first cannot be satisfied by the second.
        for (int set = 0; set < kSets; ++set)
            EXPECT_NE(section.find("\nt" + std::to_string(set) + " = " + std::to_string(set) + "\n"), std::string::npos)
                << section;
    }
    // No lock file, no temporary file is left beside it.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(scratch.Path()), {}), 1);
}

// While a new file is being made, its maker holds the folder's lock, and the
// library's check that the file may be made puts an empty file under its
// name for a moment.  A set that comes then waits for the maker and changes
// the file made, not the empty one.  The test plays the maker: the set has
// long had time to take the empty file before the file made replaces it.
TEST(Tool, ASetWaitsForTheMakerOfANewFile) {
    ScratchDirectory scratch;
    std::string file = scratch.At("f.ini"), made = scratch.At("made.tmp");
    // The lock belongs to the open description, which a forked child shares. O_CLOEXEC closes the
    // child's copy when the tool starts; without it, the tool would itself keep the lock alive
    // after the test closes the folder and then wait for it without end.
    int folder = open(scratch.Path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(folder, 0);
    // Taken before the empty file appears and before the tool starts, so there is no moment in
    // which the set could find the file unguarded.
    ASSERT_EQ(flock(folder, LOCK_EX), 0);
    // Stands for the empty file that the check leaves under the name for a moment.
    WriteWholeFile(file, "");
    pid_t set = fork();
    ASSERT_GE(set, 0);
    if (set == 0) {
        execl(SETWICK_INI_TOOL, "setwick-ini", "set", file.c_str(), "s", "k", "1", static_cast<char *>(nullptr));
        _exit(127);
    }
    // Gives a set that does not wait 0.3 seconds to read the empty file and write its own. A tool
    // that waits as it should is not affected by the length of the pause; on a slow machine that
    // starts it late, the test merely proves less.
    usleep(300 * 1000);
    WriteWholeFile(made, "[a]\nx=1\n");
    // The finished file takes the name in one step while the lock is still held, as a maker's
    // rename does. The set that has been waiting must look the name up again and not go on with
    // the empty file.
    ASSERT_EQ(std::rename(made.c_str(), file.c_str()), 0);
    // Closing the descriptor releases the lock and lets the set go on. It has to come after the
    // rename.
    close(folder);
    int status = 0;
    ASSERT_EQ(waitpid(set, &status, 0), set);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    // The maker's section comes first and the new one is added behind it. Had the set worked on
    // the empty file, [a] or [s] would be missing, depending on which write came last.
    EXPECT_EQ(ReadWholeFile(file), "[a]\nx=1\n\n[s]\nk = 1\n");
}

// A change replaces the file with a new one that keeps its mode; through a
// symbolic link, the file it names is replaced and the link stays.
TEST(Tool, AChangeReplacesTheFileSafely) {
    ScratchDirectory scratch;
    // The link carries the name f.ini, so the {F} in the arguments leads the tool through it to
    // the real file.
    std::string real = scratch.At("real.ini"), link = scratch.At("f.ini");
    WriteOldFile(real, "[s]\nk = 1\n");
    // A mode that a new file would hardly get by itself, so finding it again shows that it was
    // carried over. chmod is not subject to the process's mask, unlike the mode given when a file
    // is made.
    ASSERT_EQ(chmod(real.c_str(), 0640), 0);
    // A relative target is looked up from the folder of the link, not from the working folder, so
    // the plain name is enough.
    ASSERT_EQ(symlink("real.ini", link.c_str()), 0);
    FileState before = StateOf(real);
    Outcome run = RunTool(scratch, {.args = {"set", "{F}", "s", "k", "2"}});
    EXPECT_EQ(run.status, 0) << run.err;
    struct stat info {};
    // lstat looks at the link and not at what it names. If the tool had renamed its new file over
    // the link, this would find a regular file.
    ASSERT_EQ(lstat(link.c_str(), &info), 0);
    EXPECT_TRUE(S_ISLNK(info.st_mode));
    FileState after = StateOf(real);
    // Another inode shows that the old file was not overwritten in place: a program that has it
    // open goes on reading the complete old text.
    EXPECT_NE(after.inode, before.inode);
    EXPECT_EQ(after.mode, 0640u);
    EXPECT_EQ(ReadWholeFile(real), "[s]\nk = 2\n");
    // No temporary file is left beside it.
    std::vector<std::string> names;
    for (const auto &entry : std::filesystem::directory_iterator(scratch.Path()))
        names.push_back(entry.path().filename().string());
    // The order in which a directory is listed is not defined, so the names are sorted before they
    // are compared.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"f.ini", "real.ini"}));
}

// Without the right to write, a change fails with the library's text and the
// system's reason; the file stays; reading still works.
TEST(Tool, AReadOnlyFile) {
    ScratchDirectory scratch;
    // Lets the unprivileged user enter the folder and read in it, but not make or rename files
    // there.
    ASSERT_EQ(chmod(scratch.Path().c_str(), 0755), 0);
    std::string file = scratch.At("f.ini");
    WriteOldFile(file, "[s]\nk = 1\n");
    // Readable by all and writable by no one. When an ordinary user runs the tests, that user owns
    // the folder and could still rename a new file over this one, so the refusal has to come from
    // the mode of the file itself.
    ASSERT_EQ(chmod(file.c_str(), 0444), 0);
    // Root can write the file whatever its mode, so without setpriv to give up that right the test
    // could not show anything and is skipped.
    if (geteuid() == 0 && access("/usr/bin/setpriv", X_OK) != 0)
        GTEST_SKIP() << "no setpriv to run as an unprivileged user";
    Outcome set = RunTool(scratch, {.args = {"set", "{F}", "s", "k", "2"}, .unprivileged = true});
    // setpriv ends with 126 or 127 when it cannot run the program it was given, and names itself
    // in its messages when it cannot change the user. Neither is a result of the tool, so the test
    // is skipped instead of failing.
    if (set.status == 126 || set.status == 127 || set.err.find("setpriv") != std::string::npos)
        GTEST_SKIP() << "cannot run the tool as nobody here: " << set.err;
    EXPECT_EQ(set.status, 3);
    // The part before the brackets is the library's text for the failure, and the part inside them
    // the reason given by the system.
    EXPECT_EQ(set.err, "setwick-ini: {F}: Access denied (permission denied)\n");
    EXPECT_EQ(ReadWholeFile(file), "[s]\nk = 1\n");
    // The same file under the same user, now only read: the missing right to write must not get in
    // the way of get.
    Outcome get = RunTool(scratch, {.args = {"get", "{F}", "s", "k"}, .unprivileged = true});
    EXPECT_EQ(get.status, 0) << get.err;
    EXPECT_EQ(get.out, "1\n");
}

TEST(Tool, AFolderInPlaceOfTheFile) {
    ScratchDirectory scratch;
    // The folder takes the very name the tool is told to use as its file.
    ASSERT_EQ(mkdir(scratch.At("f.ini").c_str(), 0755), 0);
    // One command that reads, one that writes and one that checks must fail alike. The first list
    // is spelled with its type so that the compiler can tell what the braces of the others hold.
    for (const std::vector<std::string> &args :
         {std::vector<std::string>{"get", "{F}", "s", "k"}, {"set", "{F}", "s", "k", "v"}, {"check", "{F}"}}) {
        SCOPED_TRACE(args[0]);
        Outcome run = RunTool(scratch, {.args = args});
        EXPECT_EQ(run.status, 3);
        EXPECT_EQ(run.err, "setwick-ini: {F}: Error Reading From File (a folder, not a file)\n");
    }
    // After the failed set the folder must still be there and not have been replaced by a file.
    EXPECT_TRUE(std::filesystem::is_directory(scratch.At("f.ini")));
}

// Output that cannot be written is a failure, not success.
TEST(Tool, StandardOutputThatCannotBeWritten) {
    ScratchDirectory scratch;
    WriteWholeFile(scratch.At("f.ini"), "[s]\nk = 1\n");
    // /dev/full can be opened like a normal file but fails each write with the error for a full
    // disk. The value is short enough to sit in an output buffer, so a program that does not check
    // its last flush would end with 0 here.
    Outcome run = RunTool(scratch, {.args = {"get", "{F}", "s", "k"}, .outputPath = "/dev/full"});
    EXPECT_EQ(run.status, 3);
    EXPECT_EQ(run.err, "setwick-ini: standard output: No space left on device\n");
}

// Every byte value comes back as it went in.
TEST(Tool, DataRoundTrip) {
    // Sends all 256 byte values through set and get as data. They run from 255 down to 0, so the
    // zero byte comes last, where treating the bytes as a C string would lose it; CR, LF, quotes
    // and backslashes are among them too.
    ScratchDirectory scratch;
    std::string bytes;
    for (int i = 0; i < 256; ++i)
        bytes += static_cast<char>(255 - i);
    // The lone dash makes set take the bytes from standard input, since an argument cannot hold a
    // zero byte.
    Outcome set = RunTool(scratch, {.args = {"set", "--type", "data", "{F}", "s", "k", "-"}, .input = bytes});
    ASSERT_EQ(set.status, 0) << set.err;
    Outcome get = RunTool(scratch, {.args = {"get", "--type", "data", "{F}", "s", "k"}});
    EXPECT_EQ(get.status, 0);
    // The comparison also shows that get adds no line end to data, as it does after text: one more
    // byte would make the two differ.
    EXPECT_EQ(get.out, bytes);
}

// The key store: a scratch store, each root by its names, changes written
// only when they change something.
TEST(Tool, KeyStore) {
    ScratchDirectory scratch;
    // The same path that RunTool passes to the tool, so the test can look at the store as a plain
    // file.
    std::string store = scratch.At("registry.sqlite3");
    // Runs a command against the key store instead of a file. The runs share the one scratch
    // folder, so they see each other's changes, and the order of the steps below matters.
    auto run = [&](std::vector<std::string> args, const std::string &input = "") {
        // The option goes right after the command name: get with a key, section and tag becomes
        // get --registry with the same three. The list must hold at least the command.
        args.insert(args.begin() + 1, "--registry");
        return RunTool(scratch, {.args = std::move(args), .input = input});
    };
    Outcome missing = run({"get", "user\\Software\\App", "Window", "width"});
    // Reading a key that is not there is a failure, status 3, as with a missing file. Deleting
    // from it only means that nothing was found, status 1.
    EXPECT_EQ(missing.status, 3);
    EXPECT_EQ(missing.err, "setwick-ini: user\\Software\\App: Not found\n");
    EXPECT_EQ(run({"del", "user\\Software\\App", "Window"}).status, 1);
    // Must be checked before the first set, which makes the store.
    EXPECT_NE(access(store.c_str(), F_OK), 0) << "reading made a store";

    // Three sets reach the same key through three names of its root: user, HKCU and the number 1.
    // The reads that follow would miss values if the names led to different places.
    EXPECT_EQ(run({"set", "user\\Software\\App", "Window", "width", "800"}).status, 0);
    EXPECT_EQ(run({"set", "--type", "bool", "HKCU\\Software\\App", "Window", "max", "true"}).status, 0);
    EXPECT_EQ(run({"set", "1\\Software\\App", "Title", "text", "tab\there"}).status, 0);
    // Each name of the root must lead to the value, and the key, section and tag are written in
    // another case than when they were stored.
    for (const char *root : {"user", "HKCU", "hkey_current_user", "1"}) {
        Outcome get = run({"get", std::string(root) + "\\software\\app", "window", "WIDTH"});
        EXPECT_EQ(get.status, 0) << root;
        EXPECT_EQ(get.out, "800\n") << root;
    }
    // The same path below another root holds nothing, so roots do not share their keys.
    EXPECT_EQ(run({"get", "machine\\Software\\App", "Window", "width"}).status, 3);
    // The value was given as true, is kept as the word True, as the dump further down shows, and
    // is printed as 1 when read as bool.
    EXPECT_EQ(run({"get", "--type", "bool", "user\\Software\\App", "Window", "max"}).out, "1\n");
    EXPECT_EQ(run({"get", "user\\Software\\App", "Title", "text"}).out, "tab\there\n");
    // Window was set first, yet Title is listed first: sections of the store come in sorted order.
    EXPECT_EQ(run({"sections", "user\\Software\\App"}).out, "Title\nWindow\n");

    // A change that changes nothing does not write the store.
    std::string stored = ReadWholeFile(store);
    // A set of the value already there, and a merge that names the section in lower case, both
    // have nothing to change. The whole store file is compared, so a write that altered even its
    // internal records would show.
    EXPECT_EQ(run({"set", "user\\Software\\App", "Window", "width", "800"}).status, 0);
    EXPECT_EQ(run({"merge", "user\\Software\\App", "-"}, "[window]\nwidth = 800\n").status, 0);
    EXPECT_EQ(ReadWholeFile(store), stored);

    EXPECT_EQ(run({"del", "user\\Software\\App", "Title"}).status, 0);
    EXPECT_EQ(run({"merge", "user\\Software\\App", "-"}, "[Window]\nheight = 600\n").status, 0);
    // The merge added height beside the earlier items, and the deleted Title is gone. The lines
    // come sorted by tag, although width was stored first and height last.
    EXPECT_EQ(run({"dump", "--format", "lines", "user\\Software\\App"}).out,
              "[Window] height = 600\n[Window] max = True\n[Window] width = 800\n");
    for (const char *root : {"classes", "HKCR", "0", "machine", "HKLM", "2", "users", "HKU", "3"})
        EXPECT_EQ(run({"get", std::string(root) + "\\Software\\App", "Window", "width"}).status, 3) << root;

    // A name that no text of the default tokens holds is read from the store;
    // a change, which is first written as text, is refused and names it.
    EXPECT_EQ(run({"set", "--separator", ":", "user\\Software\\Names", "s", "a=b", "1"}).status, 0);
    // The tag was stored under a different separator, which let the equals sign be part of it.
    // Reading from the store parses no line, so the default separator does not get in the way.
    EXPECT_EQ(run({"get", "user\\Software\\Names", "s", "a=b"}).out, "1\n");
    Outcome change = run({"set", "user\\Software\\Names", "s", "c", "2"});
    // Status 3 and not 2: the new tag c is fine, and what cannot be written is the a=b already in
    // the key. The message names that item and not the one being set.
    EXPECT_EQ(change.status, 3);
    EXPECT_EQ(change.err, "setwick-ini: [s] a=b: Invalid Section Name or Tag\n");
}

// What `eval "$(setwick-ini dump --format sh FILE)"` does in bash to a file
// that names the variables bash and the dynamic loader act on, and
// read-only ones: the script goes on, those variables keep their values, and
// every new variable is the prefix's.
TEST(Tool, ShellDumpSetsOnlyItsOwnVariables) {
    ScratchDirectory scratch;
    // Section and tag are joined with an underscore, so [PROMPT] with COMMAND would spell
    // PROMPT_COMMAND if no prefix were put in front. The {D} is written literally into this file
    // and comes out of the dump unchanged. Two of the values are commands, which would leave a
    // trace if the shell ran them.
    WriteWholeFile(scratch.At("f.ini"), "[PROMPT]\nCOMMAND = touch {D}/leaked\n"
                                        "[LD]\nPRELOAD = /nonexistent/evil.so\nLIBRARY_PATH = /nonexistent\n"
                                        "[BASH]\nENV = /nonexistent/env\nVERSINFO = 1\nARGV = 2\n"
                                        "[PATH]\nSEP = /nonexistent\n[IFS]\nx=1\n[HOME]\nDIR=x\n[PS]\n4=$(id)\n");
    Outcome dump = RunTool(scratch, {.args = {"dump", "--format", "sh", "{F}"}});
    ASSERT_EQ(dump.status, 0) << dump.err;
    // Puts the real folder into the dumped text, so that the touch command, should it ever run,
    // makes its file where the last check looks for it.
    WriteWholeFile(scratch.At("dump.sh"), Replaced(dump.out, "{D}", scratch.Path()));
    // The variables that the sections and tags would hit without a prefix. The script asks bash to
    // describe all of them before and after the dump is evaluated, and the two descriptions must
    // be equal.
    const std::string watched = "PROMPT_COMMAND LD_PRELOAD LD_LIBRARY_PATH BASH_ENV BASH_VERSINFO BASH_ARGV PATH "
                                "IFS HOME PS4";
    // Notes the names of all shell variables, evaluates the dump given as the first argument and
    // prints "changed" if a watched variable differs. comm -13 then lists the names that exist
    // only afterwards; the script's own two variables and PIPESTATUS, which bash sets itself, are
    // left out. The closing line proves that the script got to its end and shows four values as
    // the shell received them.
    const std::string script =
        "names=$(compgen -v | sort); before=$(declare -p " + watched +
        " 2>/dev/null)\n"
        "eval \"$(cat \"$1\")\"\n"
        "[ \"$before\" = \"$(declare -p " +
        watched +
        " 2>/dev/null)\" ] || echo changed\n"
        "comm -13 <(echo \"$names\") <(compgen -v | grep -vx 'names\\|before\\|PIPESTATUS' | sort)\n"
        "echo \"done $ini_PROMPT_COMMAND|$ini_LD_PRELOAD|$ini_BASH_VERSINFO|$ini_PS_4\"\n";
    WriteWholeFile(scratch.At("check.sh"), script);
    std::string command = "bash " + scratch.At("check.sh") + " " + scratch.At("dump.sh");
    // popen runs the command through the system's shell, which starts bash for the script; the
    // script needs bash for compgen and the <( ) form.
    FILE *pipe = popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::string out;
    char block[256];
    // Reads until a block comes back empty, as a pipe may deliver the text in pieces. The count is
    // used because the block has no terminator.
    for (std::size_t count; (count = fread(block, 1, sizeof block, pipe)) > 0;)
        out.append(block, count);
    // The result is a wait status, zero only if the command ended by itself with 0.
    EXPECT_EQ(pclose(pipe), 0);
    // Ten items give ten new names, each with the ini_ prefix, and no line says "changed". The
    // last line shows $(id) as plain text, so the quoting of the dump kept the shell from running
    // it.
    EXPECT_EQ(Replaced(out, scratch.Path(), "{D}"),
              "ini_BASH_ARGV\nini_BASH_ENV\nini_BASH_VERSINFO\nini_HOME_DIR\nini_IFS_x\nini_LD_LIBRARY_PATH\n"
              "ini_LD_PRELOAD\nini_PATH_SEP\nini_PROMPT_COMMAND\nini_PS_4\n"
              "done touch {D}/leaked|/nonexistent/evil.so|1|$(id)\n");
    // The touch command was stored as a value and must not have run at any point, neither in the
    // evaluation nor as a prompt command.
    EXPECT_FALSE(std::filesystem::exists(scratch.At("leaked")));
}

TEST(Tool, HelpAndVersion) {
    ScratchDirectory scratch;
    Outcome help = RunTool(scratch, {.args = {"--help"}});
    EXPECT_EQ(help.status, 0);
    // Searching backwards from position 0 can match only at the very start, so this asks whether
    // the text begins with the usage line without looking through the rest.
    EXPECT_EQ(help.out.rfind("Usage: setwick-ini COMMAND", 0), 0u) << help.out;
    // A command added to the tool should be added here too: the loop checks both its own help page
    // and its entry in the general help.
    for (const char *command : {"get", "set", "del", "sections", "tags", "dump", "merge", "fmt", "check"}) {
        Outcome run = RunTool(scratch, {.args = {command, "--help"}});
        EXPECT_EQ(run.status, 0) << command;
        EXPECT_EQ(run.out.rfind(std::string("Usage: setwick-ini ") + command + " [OPTIONS]", 0), 0u) << run.out;
        // The two blanks in front and the one behind tie the match to the name's entry in the
        // list, so set is not found inside another word.
        EXPECT_NE(help.out.find(std::string("  ") + command + " "), std::string::npos) << command;
    }
    // The text is matched with its exact run of blanks, so a change to the column layout of the
    // help breaks this check as well.
    EXPECT_NE(RunTool(scratch, {.args = {"get", "--help"}}).out.find("bool          get prints 1 or 0"),
              std::string::npos);
    // -h as --help, before or after the command, and over any other fault of
    // the command line; after "--" it is an operand.
    const struct {
        std::vector<std::string> args;
        // The word that must follow the tool's name in the usage line: a command for its own page,
        // or COMMAND for the general one, which is also what a made-up command such as bogus gets.
        const char *usage;
    } asked[] = {
        {{"-h"}, "COMMAND"},
        {{"-h", "get"}, "get"},
        {{"get", "-h"}, "get"},
        {{"--help", "set"}, "set"},
        {{"dump", "{F}", "-h"}, "dump"},
        {{"bogus", "-h"}, "COMMAND"},
        {{"get", "--bogus", "-h", "--type"}, "get"},
        {{"--registry", "-h", "fmt", "extra", "operands"}, "fmt"},
    };
    for (const auto &[args, usage] : asked) {
        Outcome run = RunTool(scratch, {.args = args});
        // Shows the first and the last argument in a failure message, so a row must not be empty.
        SCOPED_TRACE(args.front() + " " + args.back());
        // Help that was asked for is a success, even for command lines that would otherwise be
        // refused with status 2.
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(run.out.rfind(std::string("Usage: setwick-ini ") + usage, 0), 0u) << run.out;
        // Nothing is said about the other faults in the line, such as the unknown --bogus or the
        // --type without a value.
        EXPECT_EQ(run.err, "");
    }
    // Behind the double dash, -h is the value to store and not a request for help.
    Outcome operand = RunTool(scratch, {.args = {"set", "{F}", "s", "k", "--", "-h"}});
    EXPECT_EQ(operand.status, 0) << operand.err;
    // The file did not exist before, so the set made it, with the dash kept and no quotes around
    // the value.
    EXPECT_EQ(ReadWholeFile(scratch.At("f.ini")), "[s]\nk = -h\n");
    Outcome version = RunTool(scratch, {.args = {"--version"}});
    EXPECT_EQ(version.status, 0);
    // SETWICK_VERSION is joined to its neighbours by the compiler, so it has to be defined as a
    // quoted string.
    EXPECT_EQ(version.out, "setwick-ini (Setwick) " SETWICK_VERSION "\n");
}

} // namespace
