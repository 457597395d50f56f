// What the command line asks for: the command, its operands and options.
#pragma once

#include <optional>
#include <string>
#include <vector>

enum class Command { kGet, kSet, kDel, kSections, kTags, kDump, kMerge, kFmt, kCheck };

enum class ValueType { kString, kInt, kUInt, kInt64, kUInt64, kDouble, kBool, kData };

enum class DumpFormat { kIni, kLines, kSh, kJson };

// The tokens a text is read and written with.
struct Tokens {
    char sectionStart = '[';
    char sectionEnd = ']';
    std::string separator = "=";
    std::string commentMarker = ";";
    // Files write comments with either marker; --comment picks one alone.
    std::string secondCommentMarker = "#";
};

struct Options {
    Command command = Command::kGet;
    std::vector<std::string> operands;
    bool raw = false;                        // stored text, escapes neither decoded nor made
    ValueType type = ValueType::kString;     // --type; kString when not given
    std::optional<std::string> defaultValue; // get: printed when the item is missing
    DumpFormat format = DumpFormat::kIni;
    std::optional<std::string> shellPrefix; // dump --format sh: "ini_" when not given
    bool sorted = false;
    std::optional<int> maxLine; // the library's own maximum when not given
    bool noQuotes = false;
    bool stripRemarks = false;          // a value's trailing remark is no part of it
    bool force = false;                 // fmt: write even when that loses text the library does not read
    bool diff = false;                  // changing commands: print the change as a unified diff
    bool dryRun = false;                // changing commands: write nothing
    std::optional<int> unchangedStatus; // changing commands: the status when nothing changed
    bool all = false;                   // get: every item of the tag
    bool showOrigin = false;            // get, dump: where each value came from
    bool add = false;                   // set: one more item of the tag
    Tokens tokens;
    bool registry = false; // FILE names a key of the key store
};

// A command to run, or a text to print and end with success (help, version).
struct Request {
    std::optional<Options> options;
    std::string text;
};

// Throws a usage Failure for a command line that makes no sense.
Request ParseCommandLine(int argc, char **argv);

// Where a usage error sends the user: the command's help, or the tool's when
// the command is not known.
std::string HelpHint(std::optional<Command> command = std::nullopt);
