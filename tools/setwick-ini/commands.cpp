// The commands that read, put and remove single values, list names, copy
// sections and rewrite a file.
#include "commands.h"

#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <optional>
#include <vector>

#include "check.h"
#include "document.h"
#include "failure.h"
#include "file_lock.h"
#include "unified_diff.h"
#include "values.h"

namespace {

Document LoadToRead(const Options &options) {
    return Load(PlaceOf(options.operands[0], options.registry, false), options, IfMissing::kFail);
}

// A put the library refused changes nothing; a name or value it cannot
// store is the caller's to mend.
[[noreturn]] void Refused(const std::string &what, int code) {
    if (code == IniError_OutOfMemory)
        throw std::bad_alloc();
    throw UsageError(what + ": " + Ini_GetErrorString(code));
}

// A document to change.  set, del and merge change it in place, under the
// file's lock; fmt rewrites it in the library's layout, and refuses to lose
// the lines the library does not read (see check) unless --force is given:
// `original` is its text before the change, `loss` the first such line,
// found before any change renumbers its records.
struct Changing {
    std::unique_ptr<FileLock> lock; // held until the document is put back
    Document document;
    std::string original;
    std::optional<std::string> loss;
};

// The lock of a file to change; none for standard input and the key store.
std::unique_ptr<FileLock> LockOf(const Place &place) {
    return place.kind == Place::kFile ? std::make_unique<FileLock>(place.name) : nullptr;
}

Changing LoadToEdit(const Place &place, const Options &options) {
    std::unique_ptr<FileLock> lock = LockOf(place);
    bool exists = !lock || lock->FileExisted();
    Changing changing{std::move(lock), LoadKeepingLayout(place, options, exists), {}, std::nullopt};
    // The key store's text is compared in the library's layout.
    if (!changing.document.keptLayout)
        changing.original = TextOf(changing.document.ini.get());
    return changing;
}

Changing LoadToRewrite(const Place &place, const Options &options) {
    std::unique_ptr<FileLock> lock = LockOf(place);
    Changing changing{std::move(lock), Load(place, options, IfMissing::kFail), {}, std::nullopt};
    changing.original = TextOf(changing.document.ini.get());
    if (!options.force && changing.original != changing.document.bytes)
        changing.loss = FirstLoss(changing.document, options);
    return changing;
}

// The status of a changing command that left its file as it was.
int Unchanged(const Options &options, int status = kExitDone) { return options.unchangedStatus.value_or(status); }

// Puts a changed document back, unless the change changed nothing, or
// writing would lose text of the file that the library does not read; shows
// the change first under --diff, and writes nothing under --dry-run.
// Standard output gets the document, changed or not, unless --diff or
// --dry-run is given.  Returns the command's status.
int Finish(const Changing &changing, const std::string *before, const Options &options) {
    const Document &document = changing.document;
    std::optional<std::string> text = ChangedText(document, before);
    bool toOutput = document.place.kind == Place::kStandardStreams && !options.diff && !options.dryRun;
    if (!text) {
        if (toOutput)
            WriteOut(document.keptLayout ? document.bytes : WrittenText(document));
        return Unchanged(options);
    }
    if (changing.loss)
        throw Failure{kExitFailure, *changing.loss + "; writing would lose it (nothing changed; see check)"};
    if (options.diff)
        WriteOut(UnifiedDiff(document.bytes, *text, document.place.name));
    if (toOutput || (!options.dryRun && document.place.kind != Place::kStandardStreams))
        Write(document, *text);
    return kExitDone;
}

// Every item of source into ini, section by section, each written as set
// writes a value; an item that holds the stored text already stays as it is
// written.
void CopyItems(IniFile source, IniFile ini, const Options &options) {
    const char *section, *tag, *stored, *held;
    int line, count, quoted;
    for (int s = 1; Ini_NthSection(source, s, &section, &line, &count) == 1; ++s)
        for (int i = 1; Ini_NthItem(source, s, i, &tag, &stored, &line, &quoted) == 1; ++i) {
            if (Ini_GetPointerToRawString(ini, section, tag, &held) == 1 && std::strcmp(held, stored) == 0)
                continue;
            if (int result = PutStoredText(ini, section, tag, stored, options); result < 0)
                Refused("[" + std::string(section) + "] " + tag, result);
        }
}

void PrintLine(const char *text) {
    WriteOut(text);
    WriteOut("\n");
}

// A value get prints, after its origin under --show-origin.
void PrintValue(const Options &options, const std::string &origin, const std::string &value) {
    if (options.showOrigin)
        WriteOut(origin + "\t");
    WriteOut(value);
    if (options.type != ValueType::kData)
        WriteOut("\n");
}

// Every item of the tag in the section, in file order: the values as get
// prints them, a line each.  Which items are of that section and tag is the
// library's to say: a lookup of each item's names in an object holding only
// the asked one.  The number of items printed.
int GetAll(const Document &document, const std::string &section, const std::string &tag, const Options &options) {
    IniPtr asked;
    if (int result = Ini_PutRawString(asked.get(), section.c_str(), tag.c_str(), "v"); result < 0)
        Refused("[" + section + "] " + tag, result);
    IniFile ini = document.ini.get();
    const char *name, *itemTag, *stored;
    int line, count, quoted, found = 0;
    for (int s = 1; Ini_NthSection(ini, s, &name, &line, &count) == 1; ++s)
        for (int i = 1; Ini_NthItem(ini, s, i, &itemTag, &stored, &line, &quoted) == 1; ++i) {
            if (Ini_ItemExists(asked.get(), name, itemTag) != 1)
                continue;
            char *decoded = nullptr;
            if (!options.raw && Ini_UnescapeStringCopy(stored, &decoded) < 0)
                throw std::bad_alloc();
            std::unique_ptr<char, decltype(&std::free)> owned(decoded, &std::free);
            PrintValue(options, OriginOf(document.place, line), options.raw ? stored : decoded);
            ++found;
        }
    return found;
}

} // namespace

int Get(const Options &options) {
    // A first run finds no file yet: --default answers for it too.
    IfMissing ifMissing = options.defaultValue ? IfMissing::kReadAsEmpty : IfMissing::kFail;
    std::vector<std::string> files(options.operands.begin(), options.operands.end() - 2);
    const std::string &section = options.operands[files.size()], &tag = options.operands[files.size() + 1];
    auto load = [&](const std::string &file) {
        return Load(PlaceOf(file, options.registry, false), options, ifMissing);
    };
    if (options.all) {
        int found = 0;
        for (const std::string &file : files)
            found += GetAll(load(file), section, tag, options);
        return found > 0 ? kExitDone : kExitNothingFound;
    }
    // The last file that holds the item decides.
    for (auto file = files.rbegin(); file != files.rend(); ++file) {
        Document document = load(*file);
        std::string printed;
        int result = GetValue(document.ini.get(), section.c_str(), tag.c_str(), options, &printed);
        if (result < 0)
            throw LibraryError(document.place.name, result);
        if (result == 1) {
            PrintValue(options, OriginOf(document.place, Ini_LineOfLastAccess(document.ini.get())), printed);
            return kExitDone;
        }
    }
    if (!options.defaultValue)
        return kExitNothingFound;
    PrintValue(options, "(default)", *options.defaultValue);
    return kExitDone;
}

int Set(const Options &options) {
    const std::string &section = options.operands[1];
    const std::string &tag = options.operands[2];
    Place place = PlaceOf(options.operands[0], options.registry, true);
    std::string text = options.operands.size() > 3 ? options.operands[3] : "-";
    if (options.type == ValueType::kData) {
        if (text != "-" && text.rfind('@', 0) != 0)
            throw UsageError("--type data takes its bytes from standard input (-) or from @FILE");
        text = ReadBytes(text == "-" ? text : text.substr(1));
    }
    // The value is checked before the file is read: a refused value leaves
    // even a missing file missing.
    PreparedValue value = PrepareValue(options, std::move(text));
    Changing changing = LoadToEdit(place, options);
    IniFile ini = changing.document.ini.get();
    // A value that reads back as given already is left as it is written;
    // --add puts one item more beside those of the tag.
    if (options.add)
        Ini_SetDuplicateChecking(ini, 0);
    else if (HoldsValue(ini, section.c_str(), tag.c_str(), options, value))
        return Finish(changing, &changing.original, options);
    if (int result = PutValue(ini, section.c_str(), tag.c_str(), value); result < 0)
        Refused("[" + section + "] " + tag, result);
    // The library takes every name; the text refuses those it cannot hold.
    if (std::optional<std::string> name = UnwritableName(ini))
        Refused(*name, IniError_InvalidName);
    return Finish(changing, &changing.original, options);
}

int Del(const Options &options) {
    Changing changing = LoadToEdit(PlaceOf(options.operands[0], options.registry, true), options);
    IniFile ini = changing.document.ini.get();
    const char *section = options.operands[1].c_str();
    bool found = false;
    if (options.operands.size() == 3)
        found = Ini_RemoveItem(ini, section, options.operands[2].c_str()) == 1;
    else
        while (Ini_RemoveSection(ini, section) == 1)
            found = true;
    // A pipe gets its text back also when nothing was removed.
    int status = Finish(changing, &changing.original, options);
    return found ? status : Unchanged(options, kExitNothingFound);
}

int Sections(const Options &options) {
    Document document = LoadToRead(options);
    const char *name;
    for (int position = 1; Ini_NthSectionName(document.ini.get(), position, &name) == 1; ++position)
        PrintLine(name);
    return kExitDone;
}

int Tags(const Options &options) {
    Document document = LoadToRead(options);
    IniFile ini = document.ini.get();
    const char *section = options.operands[1].c_str();
    if (!Ini_SectionExists(ini, section))
        return kExitNothingFound;
    const char *tag;
    for (int position = 1; Ini_NthItemName(ini, section, position, &tag) == 1; ++position)
        PrintLine(tag);
    return kExitDone;
}

int Merge(const Options &options) {
    Place place = PlaceOf(options.operands[0], options.registry, true);
    // Every source is read before FILE: one that cannot be read leaves FILE
    // as it was.
    std::vector<Document> sources;
    for (std::size_t i = 1; i < options.operands.size(); ++i)
        sources.push_back(Load(PlaceOf(options.operands[i], false, false), options, IfMissing::kFail));
    Changing changing = LoadToEdit(place, options);
    IniFile ini = changing.document.ini.get();
    for (const Document &source : sources)
        CopyItems(source.ini.get(), ini, options);
    return Finish(changing, &changing.original, options);
}

int Fmt(const Options &options) {
    return Finish(LoadToRewrite(PlaceOf(options.operands[0], false, true), options), nullptr, options);
}

int RunCommand(const Options &options) {
    switch (options.command) {
    case Command::kGet: return Get(options);
    case Command::kSet: return Set(options);
    case Command::kDel: return Del(options);
    case Command::kSections: return Sections(options);
    case Command::kTags: return Tags(options);
    case Command::kDump: return Dump(options);
    case Command::kMerge: return Merge(options);
    case Command::kFmt: return Fmt(options);
    case Command::kCheck: return Check(options);
    }
    return kExitUsage;
}
