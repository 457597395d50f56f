/*
 * Turns argv into a Request holding either the Options of one command or a help or version text.
 * Parse walks the arguments once and holds back options and the first fault; a version request, a
 * help request, that fault and a missing command are then settled in this order. After that each
 * held option is checked against the command's bit and applied, and CheckCombination judges the
 * result as a whole. The tables kCommands and kOptions feed both the parsing and the help texts,
 * so an entry changed there changes both. Faults leave as a Failure, to which ParseCommandLine
 * adds a hint.
 */
#include "command_line.h"

#include <cstring>
#include <string_view>

#include "failure.h"

#ifndef SETWICK_VERSION
#error "SETWICK_VERSION must name the project's version"
#endif

namespace {

// The enumerator's value is the bit position, so a set of commands fits in one unsigned and asking
// whether a command belongs to it takes a single AND.
constexpr unsigned Bit(Command command) { return 1u << static_cast<unsigned>(command); }

// The nine low bits, as many as kCommands has entries. A tenth command needs a further bit here,
// or every option marked kAll would be refused for it.
constexpr unsigned kAll = 0x1FF;
// The commands that change FILE, and so the ones that take --diff, --dry-run and
// --unchanged-status.
constexpr unsigned kWriting = Bit(Command::kSet) | Bit(Command::kDel) | Bit(Command::kMerge) | Bit(Command::kFmt);
// The commands that handle a single typed value. CommandHelp uses the same set to decide who gets
// the text about types.
constexpr unsigned kValues = Bit(Command::kGet) | Bit(Command::kSet);

struct CommandInfo {
    Command command;
    const char *name;
    // Shown in the usage line and, word for word, in the message for a wrong operand count.
    const char *operands;
    // Both counts leave out the command name itself.
    int minOperands;
    int maxOperands; // -1: no limit
    const char *summary;
    // Has to end with a newline: CommandHelp puts another one straight after it to make the empty
    // line before the options.
    const char *description;
};

// The order here is the order of the tool's help. The first entry is also what InfoOf falls back
// to. For set the least count is 3 although VALUE is the fourth operand, because --type data may
// read the value from standard input; CheckCombination refuses three operands for the other types.
const CommandInfo kCommands[] = {
    {Command::kGet, "get", "FILE... SECTION TAG", 3, -1, "print the value and a newline",
     "Prints the value of TAG in SECTION and a newline, its escapes (\\n, \\t, \\r,\n"
     "\\\", \\\\, \\xNN) decoded unless --raw is given.  Exit status 1 when the item is\n"
     "missing (or blank, with --type) and no --default is given; --default also\n"
     "answers for a file that does not exist.  Of several items of TAG, the first\n"
     "is printed; --all prints every one, a line each, in file order.  Of several\n"
     "FILEs, the last that holds the item decides, as drop-in folders are read\n"
     "(app.ini, then app.d/*.ini); --all prints the items of every FILE in turn.\n"},
    {Command::kSet, "set", "FILE SECTION TAG VALUE", 3, 4, "put the value, making file and section",
     "Puts VALUE under TAG in SECTION, changing only that item's line.  VALUE is\n"
     "written as typed, without quotes, whenever it reads back so; otherwise\n"
     "(empty, blanks or a quote at either end, backslashes, control characters)\n"
     "between quotes, with line breaks, tabs, quotes, backslashes and control\n"
     "characters escaped unless --raw is given.  A value that reads back as VALUE\n"
     "already is left alone.  The file and the section are made when missing; an\n"
     "item of that tag keeps its place and the comment above it, and further items\n"
     "of the tag are removed; --add adds one more item of TAG after the last\n"
     "instead.  A value or name the library refuses ends with exit status 2 and\n"
     "changes nothing.\n"},
    {Command::kDel, "del", "FILE SECTION [TAG]", 2, 3, "remove an item, or a whole section",
     "Removes every item of TAG from SECTION or, without TAG, every section of\n"
     "that name, and only their lines.  Exit status 1 (or --unchanged-status),\n"
     "and nothing changed, when there is none.\n"},
    {Command::kSections, "sections", "FILE", 1, 1, "section names, one a line, in file order",
     "Prints the name of every section, one a line, in file order.\n"},
    {Command::kTags, "tags", "FILE SECTION", 2, 2, "tags of a section, one a line",
     "Prints the tag of every item of SECTION, one a line, in file order.  Exit\n"
     "status 1 when there is no such section.\n"},
    {Command::kDump, "dump", "FILE...", 1, -1, "every item as ini, lines, sh or json",
     "Prints every item, values decoded unless --raw is given.  Of several FILEs,\n"
     "each item of a later one overrides the item of that section and tag that\n"
     "an earlier one holds, as drop-in folders are read (comments and sections\n"
     "without items are then left out):\n"
     "  ini    the text in the library's layout (values as stored)\n"
     "  lines  \"[section] tag = value\", one item a line\n"
     "  sh     ini_section_tag='value' lines for eval: every byte outside\n"
     "         [A-Za-z0-9_] of a name becomes _; only the item a get finds is\n"
     "         printed for a section and tag.  Every variable starts with the\n"
     "         prefix (--prefix, default ini_), so that no file can set one the\n"
     "         shell or the dynamic loader acts on (PATH, PROMPT_COMMAND,\n"
     "         LD_PRELOAD, BASH_ENV...) or a read-only one\n"
     "  json   an array of sections in file order, each with its name, line and\n"
     "         items (tag, value, line, quoted, and origin with --show-origin);\n"
     "         duplicates are kept\n"},
    {Command::kMerge, "merge", "FILE SOURCE...", 2, -1, "copy the sections of each SOURCE into FILE",
     "Copies every section of each SOURCE, in turn, into FILE (made when\n"
     "missing); tags present in both take SOURCE's value, and other items and\n"
     "lines stay.  Values are written as set writes them.\n"},
    {Command::kFmt, "fmt", "FILE", 1, 1, "rewrite FILE in the library's layout",
     "Rewrites the whole of FILE in the library's layout: one item a line as\n"
     "\"tag = value\", an empty line after each section, CR LF line ends (on\n"
     "standard output, FILE -, the line ends of the input, LF when it has none).\n"
     "Lines the library does not read would be lost: fmt refuses them (status 3,\n"
     "see check) unless --force is given.\n"},
    {Command::kCheck, "check", "FILE", 1, 1, "report problems as FILE:LINE: message",
     "Reports what reading FILE loses or would surprise its author, one problem a\n"
     "line as FILE:LINE: message on standard output: duplicate sections and tags,\n"
     "lines that are neither comment, header nor item, text before the first\n"
     "section, lines and names cut for length, continuation pieces that do not\n"
     "join, a byte-order mark, and text not valid in the current code page.\n"
     "Exit status 1 when it reports anything.\n"},
};

// One option, spelled without its dashes. The mask decides both which commands accept it and whose
// help lists it.
struct OptionInfo {
    const char *name;
    const char *argument; // null for a flag
    unsigned commands;
    const char *help;
    // Run after the whole command line has been read and the command is known to take the option.
    // A flag gets an empty text, and a value that does not fit is refused by throwing UsageError.
    void (*apply)(Options &options, const std::string &value);
};

// The string type has no name here, because CheckCombination reads kString as the sign that no
// --type was given. A name added to this table also belongs in the error text below and in
// kTypesHelp.
ValueType TypeNamed(const std::string &name) {
    static const struct {
        const char *name;
        ValueType type;
    } kTypes[] = {
        {"int", ValueType::kInt},       {"uint", ValueType::kUInt},     {"int64", ValueType::kInt64},
        {"uint64", ValueType::kUInt64}, {"double", ValueType::kDouble}, {"bool", ValueType::kBool},
        {"data", ValueType::kData},
    };
    // The names match exactly, letter case included: "int" is found, "Int" is refused.
    for (const auto &entry : kTypes)
        if (name == entry.name)
            return entry.type;
    throw UsageError("--type: unknown type '" + name + "' (int, uint, int64, uint64, double, bool or data)");
}

// The shells and the dynamic loader give meaning to upper-case names (and
// bash to auto_resume and histchars, which no name made with such a prefix
// can be, as the part after it always holds a '_').
std::string ShellPrefixNamed(const std::string &text) {
    // The size is tested first, so the first and last characters are looked at only when they
    // exist. The shortest prefix is a letter and an underscore: "a_" passes, while "_", "app" and
    // "App_" are refused.
    bool valid = text.size() >= 2 && text[0] >= 'a' && text[0] <= 'z' && text.back() == '_';
    for (char c : text)
        valid = valid && ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_');
    if (!valid)
        throw UsageError("--prefix: '" + text +
                         "' must be lower-case letters, digits and _, start with a letter and end with _");
    return text;
}

DumpFormat FormatNamed(const std::string &name) {
    if (name == "ini")
        return DumpFormat::kIni;
    if (name == "lines")
        return DumpFormat::kLines;
    if (name == "sh")
        return DumpFormat::kSh;
    if (name == "json")
        return DumpFormat::kJson;
    throw UsageError("--format: unknown format '" + name + "' (ini, lines, sh or json)");
}

// Decimal digits only, no sign or blank. Leading zeros count towards the four characters: "0080"
// gives 80, "00080" is refused for its length, and "1025" passes the digit test but fails the
// range test.
int MaxLineNamed(const std::string &text) {
    int length = 0;
    bool digits = !text.empty() && text.size() <= 4;
    for (char c : text) {
        digits = digits && c >= '0' && c <= '9';
        length = length * 10 + (c - '0');
    }
    if (!digits || length > 1024)
        throw UsageError("--max-line: '" + text + "' is not a number from 0 to 1024");
    return length;
}

// A status of its own for "nothing changed": never 2 or 3, which scripts
// take for a refused command line and a failure.
int StatusNamed(const std::string &text) {
    // An empty text fails the digit test, so it is not mistaken for 0. "007" gives 7, and "126" is
    // refused: shells report 126, 127 and 128 plus a signal number on their own account, so a
    // higher status would be ambiguous.
    int status = 0;
    bool digits = !text.empty() && text.size() <= 3;
    for (char c : text) {
        digits = digits && c >= '0' && c <= '9';
        status = status * 10 + (c - '0');
    }
    if (!digits || status == 2 || status == 3 || status > 125)
        throw UsageError("--unchanged-status: '" + text + "' is not 0, 1 or a number from 4 to 125");
    return status;
}

// The limit counts bytes, so a character outside ASCII uses up several of the seven. The option's
// name is passed in just to word the error.
std::string TokenNamed(const char *option, const std::string &text) {
    if (text.empty() || text.size() > 7)
        throw UsageError(std::string(option) + ": '" + text + "' must be 1 to 7 bytes");
    return text;
}

// Listed in the order the help prints them. The entries carry no state of their own: each apply
// writes into the Options it is handed, so an option given twice ends with its later value. The
// help texts repeat limits that the functions above enforce, such as 0 to 1024 and 4 to 125, and
// have to change with them.
const OptionInfo kOptions[] = {
    {"raw", nullptr, kValues | Bit(Command::kDump), "stored text: escapes not decoded (get, dump) or made (set)",
     [](Options &o, const std::string &) { o.raw = true; }},
    {"type", "TYPE", kValues, "int, uint, int64, uint64, double, bool or data (see Types)",
     [](Options &o, const std::string &v) { o.type = TypeNamed(v); }},
    {"default", "VALUE", Bit(Command::kGet), "print VALUE and succeed when the item is missing",
     [](Options &o, const std::string &v) { o.defaultValue = v; }},
    {"all", nullptr, Bit(Command::kGet), "print the value of every item of TAG, in file order",
     [](Options &o, const std::string &) { o.all = true; }},
    {"show-origin", nullptr, Bit(Command::kGet) | Bit(Command::kDump),
     "tell where each value came from: FILE:LINE (a key's name) and a tab before it",
     [](Options &o, const std::string &) { o.showOrigin = true; }},
    {"add", nullptr, Bit(Command::kSet), "add one more item of TAG after the last, keeping the others",
     [](Options &o, const std::string &) { o.add = true; }},
    {"format", "FORMAT", Bit(Command::kDump), "ini (default), lines, sh or json",
     [](Options &o, const std::string &v) { o.format = FormatNamed(v); }},
    {"prefix", "P", Bit(Command::kDump), "sh: the variables' prefix, such as app_ (default ini_)",
     [](Options &o, const std::string &v) { o.shellPrefix = ShellPrefixNamed(v); }},
    {"sorted", nullptr, kWriting | Bit(Command::kDump) | Bit(Command::kSections) | Bit(Command::kTags),
     "sections and items in name order", [](Options &o, const std::string &) { o.sorted = true; }},
    {"max-line", "N", kWriting | Bit(Command::kDump), "split values over N bytes (0 to 1024; 0: never; default 80)",
     [](Options &o, const std::string &v) { o.maxLine = MaxLineNamed(v); }},
    {"no-quotes", nullptr, Bit(Command::kSet) | Bit(Command::kMerge),
     "write the values this command puts without double quotes",
     [](Options &o, const std::string &) { o.noQuotes = true; }},
    {"strip-remarks", nullptr, kValues | Bit(Command::kDump) | Bit(Command::kMerge),
     "leave a value's trailing remark (a blank, then ; or #) out of it; set keeps the remark after the new value "
     "(see Remarks)",
     [](Options &o, const std::string &) { o.stripRemarks = true; }},
    {"force", nullptr, Bit(Command::kFmt), "rewrite even if lines the library does not read are lost",
     [](Options &o, const std::string &) { o.force = true; }},
    {"diff", nullptr, kWriting, "print the change as a unified diff (nothing when nothing changes)",
     [](Options &o, const std::string &) { o.diff = true; }},
    {"dry-run", nullptr, kWriting, "write nothing (with --diff: show what would change)",
     [](Options &o, const std::string &) { o.dryRun = true; }},
    {"unchanged-status", "N", kWriting, "exit with N (0, 1 or 4 to 125) when FILE is left as it was",
     [](Options &o, const std::string &v) { o.unchangedStatus = StatusNamed(v); }},
    {"separator", "S", kAll, "token between tag and value (default =)",
     [](Options &o, const std::string &v) { o.tokens.separator = TokenNamed("--separator", v); }},
    {"comment", "C", kAll, "the one marker that starts a comment line (default: ; and #, as files write them)",
     [](Options &o, const std::string &v) {
         // The default has two markers, ; and #, while this option promises a single one, so the
         // second is cleared along with replacing the first.
         o.tokens.commentMarker = TokenNamed("--comment", v);
         o.tokens.secondCommentMarker.clear();
     }},
    {"brackets", "XY", kAll, "the characters around a section name (default [])",
     [](Options &o, const std::string &v) {
         // The first byte opens a section name and the second closes it: --brackets "<>" makes <
         // the start and > the end.
         if (v.size() != 2)
             throw UsageError("--brackets: '" + v + "' must be two characters, such as []");
         o.tokens.sectionStart = v[0];
         o.tokens.sectionEnd = v[1];
     }},
    {"registry", nullptr, kAll & ~(Bit(Command::kFmt) | Bit(Command::kCheck)),
     "FILE is a key of the key store: ROOT\\KEY\\... (see Key store)",
     [](Options &o, const std::string &) { o.registry = true; }},
};

// Added to the help of get and set, the two commands with --type.
const char kTypesHelp[] = "Types (--type):\n"
                          "  int, int64    decimal with an optional sign, 32 or 64 bits\n"
                          "  uint, uint64  decimal without a minus sign, 32 or 64 bits\n"
                          "  double        a decimal number, Inf or -Inf; get prints the shortest text\n"
                          "                that reads back as the same number\n"
                          "  bool          get prints 1 or 0; set takes true or false in any case, or 1\n"
                          "                or 0, and stores True or False\n"
                          "  data          get writes the bytes as they are; set reads them from\n"
                          "                standard input, or from the file F given as VALUE @F\n"
                          "A value the type refuses: set ends with status 2; get ends with status 3.\n";

// Added to the help of the commands that take --strip-remarks: get, set, dump and merge.
const char kRemarksHelp[] = "Remarks (--strip-remarks): in 'port = 8080 ; default port' the value is\n"
                            "'8080 ; default port' unless --strip-remarks is given, as the library reads\n"
                            "it: taking values whole is the default because it never cuts a value that\n"
                            "holds ' ;' or ' #' (a password, a pattern, a command line).  With the\n"
                            "option the value is '8080' (typed reads then take it), a remark is looked\n"
                            "for after a quoted value's closing quote only, and set writes the new value\n"
                            "before the remark, quoting it when it would otherwise read back cut.\n";

const char kKeyStoreHelp[] = "Key store (--registry ROOT\\KEY\\...): ROOT is one of classes (HKCR, 0),\n"
                             "user (HKCU, 1), machine (HKLM, 2) or users (HKU, 3), in any letter case; the\n"
                             "store is the file SETWICK_REGISTRY names, or\n"
                             "$XDG_DATA_HOME/setwick/registry.sqlite3.\n";

// Part of the tool's general help, not of a single command's. It repeats the exit statuses the
// command descriptions mention, so the two have to agree.
const char kExitHelp[] = "FILE may be - for standard input; a changing command then writes the result\n"
                         "to standard output (unless --diff or --dry-run is given).  set, del and\n"
                         "merge edit FILE in place: every line they do not change stays byte for\n"
                         "byte, line ends, comments and lines the library does not read included;\n"
                         "the lines they make take the file's first line end (LF in a new file or\n"
                         "one without line ends, on every system).\n"
                         "fmt rewrites FILE in the library's layout and refuses (status 3) when that\n"
                         "would lose lines the library does not read (see check), unless --force is\n"
                         "given.  A changing command leaves FILE untouched when it changes nothing,\n"
                         "and otherwise replaces it safely, holding an advisory lock on FILE so that\n"
                         "two setwick-ini commands changing one file at once lose neither change.\n"
                         "\n"
                         "For scripts and configuration management: --diff prints the change as a\n"
                         "unified diff, --dry-run writes nothing, and --unchanged-status N makes a\n"
                         "command that leaves FILE as it was exit with N, so that status 0 means\n"
                         "\"changed\":\n"
                         "  setwick-ini set --unchanged-status 4 app.ini server port 9090\n"
                         "  case $? in 0) echo changed;; 4) echo ok;; *) echo failed;; esac\n"
                         "\n"
                         "Exit status: 0 done; 1 get, del or tags found nothing, or check found\n"
                         "problems; 2 usage error (nothing changed); 3 a file, key-store or format\n"
                         "error.\n";

// Exact names, no abbreviations; null when there is no such command. The result points into the
// static table, so ParseCommandLine can still use it after Parse has thrown.
const CommandInfo *CommandNamed(std::string_view name) {
    for (const auto &info : kCommands)
        if (name == info.name)
            return &info;
    return nullptr;
}

// The fallback after the loop is reached only by a command that has no entry in kCommands; it
// gives the function a valid reference to return in that case too.
const CommandInfo &InfoOf(Command command) {
    for (const auto &info : kCommands)
        if (info.command == command)
            return info;
    return kCommands[0];
}

std::string ToolHelp() {
    std::string text = "Usage: setwick-ini COMMAND [OPTIONS] ARGUMENTS\n"
                       "Reads and changes INI files and keys of the key store.\n\nCommands:\n";
    for (const auto &info : kCommands) {
        // The name is padded to ten columns, so the operands line up after twelve. A name longer
        // than ten characters would wrap the unsigned subtraction and make the string constructor
        // throw; the longest one now, "sections", has eight.
        std::string line =
            std::string("  ") + info.name + std::string(10 - std::strlen(info.name), ' ') + info.operands;
        // Summaries start after 37 columns, or one blank after operands that reach further. The
        // line for set is 12 + 22 = 34 characters long and is filled up to 37.
        line.resize(std::max<std::size_t>(line.size() + 1, 37), ' ');
        text += line + info.summary + "\n";
    }
    text += "\n";
    text += kExitHelp;
    text += "\n'setwick-ini COMMAND --help' (or -h) describes a command and its options.\n";
    return text;
}

// Lists the options whose mask holds the command's bit, then adds the general texts that apply to
// it.
std::string CommandHelp(const CommandInfo &info) {
    std::string text = std::string("Usage: setwick-ini ") + info.name + " [OPTIONS] " + info.operands + "\n" +
                       info.description + "\nOptions:\n";
    for (const auto &option : kOptions) {
        if (!(option.commands & Bit(info.command)))
            continue;
        // A flag's argument is null, and a null pointer must not be added to a std::string, hence
        // the two conditions.
        std::string line =
            std::string("  --") + option.name + (option.argument ? " " : "") + (option.argument ? option.argument : "");
        // Help texts start after 19 columns, or two blanks after a longer option. "--raw" with its
        // indent is 7 characters and is filled up to 19; "--unchanged-status N" is 22, so its text
        // starts after 24. The -h line below has its 19 columns written out by hand.
        line.resize(std::max<std::size_t>(line.size() + 2, 19), ' ');
        text += line + option.help + "\n";
    }
    text += "  -h, --help       describe this command\n";
    // The three masks from here on mirror those of --type, --strip-remarks and --registry in
    // kOptions. If one of those options is opened to another command, its mask here has to follow,
    // or that command's help lacks the explanation.
    if (kValues & Bit(info.command))
        text += std::string("\n") + kTypesHelp;
    if ((kValues | Bit(Command::kDump) | Bit(Command::kMerge)) & Bit(info.command))
        text += std::string("\n") + kRemarksHelp;
    if (Bit(info.command) & (kAll & ~(Bit(Command::kFmt) | Bit(Command::kCheck))))
        text += std::string("\n") + kKeyStoreHelp;
    return text;
}

// Takes the name without the dashes and without any "=value". "help" and "version" are not in the
// table, since Parse deals with them before it asks here.
const OptionInfo *OptionNamed(std::string_view name) {
    for (const auto &option : kOptions)
        if (name == option.name)
            return &option;
    return nullptr;
}

// Options that make sense alone but not together, and operand counts.
void CheckCombination(const Options &options) {
    // Runs after all options are applied, because several tests compare two of them and the order
    // on the command line must not matter. The first test that fails decides the message.
    const CommandInfo &info = InfoOf(options.command);
    int count = static_cast<int>(options.operands.size());
    // A maxOperands of -1 skips the upper test. For example, "del app.ini" has one operand where
    // del needs two, and is refused with "del takes FILE SECTION [TAG]".
    if (count < info.minOperands || (info.maxOperands >= 0 && count > info.maxOperands))
        throw UsageError(std::string(info.name) + " takes " + info.operands);
    if (options.raw && options.type != ValueType::kString)
        throw UsageError("--raw and --type exclude each other");
    // kCommands lets set through with three operands for the sake of --type data; here that is
    // narrowed to this one type.
    if (options.command == Command::kSet && count == 3 && options.type != ValueType::kData)
        throw UsageError("set takes FILE SECTION TAG VALUE");
    if (options.maxLine && options.command == Command::kDump && options.format != DumpFormat::kIni)
        throw UsageError("--max-line applies to --format ini only");
    if (options.all && (options.type != ValueType::kString || options.defaultValue))
        throw UsageError("--all takes neither --type nor --default");
    if (options.registry && (options.diff || options.dryRun))
        throw UsageError("--diff and --dry-run apply to files");
    // The command is tested as well because get takes --show-origin but has no --format, and must
    // not be judged by a format it cannot choose. As ini is the default format, a plain "dump
    // --show-origin" is refused until lines or json is asked for.
    if (options.showOrigin && (options.format == DumpFormat::kIni || options.format == DumpFormat::kSh) &&
        options.command == Command::kDump)
        throw UsageError("--show-origin applies to --format lines and json");
    // No test of the command is needed: --prefix belongs to dump alone, so for any other command
    // Parse has already refused it.
    if (options.shellPrefix && options.format != DumpFormat::kSh)
        throw UsageError("--prefix applies to --format sh only");
}

} // namespace

namespace {

// -h or --help anywhere before "--" asks for help, also on a command line
// that is wrong otherwise: the first fault found is said only when no help
// is asked for.
Request Parse(int argc, char **argv, const CommandInfo *&command) {
    // The command parameter is an output as well: it starts out null and is set as soon as the
    // name is recognised, so the caller knows the command even when this function throws later.
    Options options;
    bool help = false, version = false, operandsOnly = false, commandRefused = false;
    std::optional<Failure> refused;
    // Keeps the first fault and ignores later ones. It is stored instead of thrown so that the
    // walk goes on and can still find a request for help or the version.
    auto refuse = [&refused](std::string message) {
        if (!refused)
            refused = UsageError(std::move(message));
    };
    // Options wait here because they may stand before the command name: "--raw get FILE S T" has
    // to work like "get --raw FILE S T", and whether --raw fits is known only after get has been
    // read.
    std::vector<std::pair<const OptionInfo *, std::string>> given;
    for (int i = 1; i < argc; ++i) {
        std::string argument = argv[i];
        // "-h" is the one short option. Any other argument with a single dash, such as "-" for
        // standard input or the value "-5", falls through to the operands.
        if (!operandsOnly && argument == "-h") {
            help = true;
            continue;
        }
        // The search is pinned to position 0, so this asks whether the argument begins with "--".
        // The first argument that does not is the command, and the later ones are its operands.
        // After "--" everything lands here, even a command name: "-- get FILE S T" works.
        if (operandsOnly || argument.rfind("--", 0) != 0) {
            // A refused name still uses up the command's place. Without the flag, "foo get FILE"
            // would go on to take get as the command, and the hint or help would speak of get
            // instead of the tool.
            if (command || commandRefused) {
                options.operands.push_back(argument);
            } else if ((command = CommandNamed(argument))) {
                options.command = command->command;
            } else {
                refuse("unknown command '" + argument + "'");
                commandRefused = true;
            }
            continue;
        }
        // Only the first "--" is dropped. A second one arrives with operandsOnly set and is kept
        // as an operand, which is how a value that reads "--" can be given.
        if (argument == "--") {
            operandsOnly = true;
            continue;
        }
        std::string name = argument.substr(2);
        std::optional<std::string> value;
        // Split at the first "=", so that the value may hold more of them: "--default=a=b" has the
        // value "a=b". "--default=" gives a value that is present but empty, which is not the same
        // as giving none. The value is copied out before the name is cut.
        if (std::size_t equals = name.find('='); equals != std::string::npos) {
            value = name.substr(equals + 1);
            name.resize(equals);
        }
        if (name == "help" || name == "version") {
            (name == "help" ? help : version) = true;
            continue;
        }
        // The faults are told apart before the next argument is touched: i + 1 == argc means that
        // nothing follows to serve as the value. After a fault the walk goes on with the next
        // argument, which may be taken for an operand; that does no harm, since the stored fault
        // ends the parse anyway.
        const OptionInfo *option = OptionNamed(name);
        if (!option) {
            refuse("unknown option --" + name);
        } else if (option->argument && !value && i + 1 == argc) {
            refuse("--" + name + " needs " + option->argument);
        } else if (!option->argument && value) {
            refuse("--" + name + " takes no value");
        } else {
            // The next argument is taken whatever it looks like and is skipped by the loop. In
            // "--default --help" the text "--help" is therefore the default value and asks for no
            // help.
            if (option->argument && !value)
                value = argv[++i];
            given.emplace_back(option, value.value_or(""));
        }
    }
    // The version wins over help, and both win over a stored fault. Help after an unknown command
    // is the tool's general help, since no command was set.
    if (version)
        return {std::nullopt, "setwick-ini (Setwick) " SETWICK_VERSION "\n"};
    if (help)
        return {std::nullopt, command ? CommandHelp(*command) : ToolHelp()};
    if (refused)
        throw *refused;
    if (!command)
        throw UsageError("no command given");
    // The command is checked before the value is read, so "get --format x" is told that get takes
    // no --format, not that the format is unknown. Applying in the order given lets a repeated
    // option end with its last value.
    for (const auto &[option, value] : given) {
        if (!(option->commands & Bit(command->command)))
            throw UsageError(std::string(command->name) + " takes no --" + option->name);
        option->apply(options, value);
    }
    CheckCombination(options);
    // With options filled in, the text stays empty; the two returns above do the reverse.
    return {std::move(options), {}};
}

} // namespace

// The pointer lives outside the try block so that the handler can still read it. The hint is
// written into the exception through the reference, and the bare throw passes on that same object,
// so the hint travels with it.
Request ParseCommandLine(int argc, char **argv) {
    const CommandInfo *command = nullptr;
    try {
        return Parse(argc, argv, command);
    } catch (Failure &failure) {
        failure.hint = command ? HelpHint(command->command) : HelpHint();
        throw;
    }
}

// With get this reads "Try 'setwick-ini get --help'.", and without a command "Try 'setwick-ini
// --help'."; the blank after the name comes with the name, so neither form has two.
std::string HelpHint(std::optional<Command> command) {
    return std::string("Try 'setwick-ini ") + (command ? InfoOf(*command).name + std::string(" ") : "") + "--help'.";
}
