// The commands that read, put and remove single values, list names, copy
// sections and rewrite a file.
#include "commands.h"

#include <new>
#include <optional>
#include <vector>

#include "check.h"
#include "document.h"
#include "failure.h"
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

// A document to change, its text as the library writes it before the
// change, and what writing it back would lose (unless --force gives that
// up), found before any change renumbers its records.  A file that holds
// the library's text already loses nothing.
struct Changing {
    Document document;
    std::string original;
    std::optional<std::string> loss;
};

Changing LoadToChange(const Place &place, const Options &options, IfMissing ifMissing = IfMissing::kReadAsEmpty) {
    Changing changing{Load(place, options, ifMissing), {}, std::nullopt};
    changing.original = TextOf(changing.document.ini.get());
    if (!options.force && changing.original != changing.document.bytes)
        changing.loss = FirstLoss(changing.document, options);
    return changing;
}

// Puts a changed document back, unless the change changed nothing, or
// writing would lose text of the file that the library does not read.
void Finish(const Changing &changing, const std::string *before) {
    if (std::optional<std::string> text = ChangedText(changing.document, before)) {
        if (changing.loss)
            throw Failure{kExitFailure, *changing.loss + "; writing would lose it (nothing changed; see check)"};
        Write(changing.document, *text);
    }
}

void PrintLine(const char *text) {
    WriteOut(text);
    WriteOut("\n");
}

} // namespace

int Get(const Options &options) {
    Document document = LoadToRead(options);
    std::string printed;
    int result =
        GetValue(document.ini.get(), options.operands[1].c_str(), options.operands[2].c_str(), options, &printed);
    if (result < 0)
        throw LibraryError(document.place.name, result);
    if (result == 0) {
        if (!options.defaultValue)
            return kExitNothingFound;
        printed = *options.defaultValue;
    }
    WriteOut(printed);
    if (options.type != ValueType::kData)
        WriteOut("\n");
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
    Changing changing = LoadToChange(place, options);
    IniFile ini = changing.document.ini.get();
    if (int result = PutValue(ini, section.c_str(), tag.c_str(), value); result < 0)
        Refused("[" + section + "] " + tag, result);
    // The library takes every name; the text refuses those it cannot hold.
    if (std::optional<std::string> name = UnwritableName(ini))
        Refused(*name, IniError_InvalidName);
    Finish(changing, &changing.original);
    return kExitDone;
}

int Del(const Options &options) {
    Changing changing = LoadToChange(PlaceOf(options.operands[0], options.registry, true), options);
    IniFile ini = changing.document.ini.get();
    const char *section = options.operands[1].c_str();
    bool found = false;
    if (options.operands.size() == 3)
        found = Ini_RemoveItem(ini, section, options.operands[2].c_str()) == 1;
    else
        while (Ini_RemoveSection(ini, section) == 1)
            found = true;
    // A pipe gets its text back also when nothing was removed.
    if (found || changing.document.place.kind == Place::kStandardStreams)
        Finish(changing, nullptr);
    return found ? kExitDone : kExitNothingFound;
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
    Changing changing = LoadToChange(place, options);
    IniFile ini = changing.document.ini.get();
    for (const Document &source : sources)
        if (int result = Ini_CopySection(source.ini.get(), nullptr, ini, 0); result < 0)
            throw LibraryError(source.place.name, result);
    Finish(changing, &changing.original);
    return kExitDone;
}

int Fmt(const Options &options) {
    Finish(LoadToChange(PlaceOf(options.operands[0], false, true), options, IfMissing::kFail), nullptr);
    return kExitDone;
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
