#include "document.h"

#include <strings.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>

#include "failure.h"
#include "system.h"
#include "text_lines.h"

namespace {

constexpr int kMissing = 1;

// Standard input holds one text; a second reader would find it used up.
void TakeStandardInput() {
    static bool taken = false;
    if (taken)
        throw UsageError("standard input (-) can be read only once");
    taken = true;
}

// The whole file into `bytes`: 0, kMissing when there is no such file, or
// the code the library gives for a file it cannot open or read.
int ReadFile(const std::string &path, std::string *bytes) {
    bool standardInput = path == "-";
    if (standardInput)
        TakeStandardInput();
    switch (ReadWholeFile(standardInput ? nullptr : path.c_str(), bytes)) {
    case ReadOutcome::kRead: return 0;
    case ReadOutcome::kMissing: return kMissing;
    case ReadOutcome::kNotOpened: return IniError_FileNotOpenedForReading;
    case ReadOutcome::kReadFailed: break;
    }
    return IniError_ErrorReadingFromFile;
}

int RootNamed(const std::string &word) {
    static const char *const kNames[][4] = {
        {"0", "classes", "HKCR", "HKEY_CLASSES_ROOT"},
        {"1", "user", "HKCU", "HKEY_CURRENT_USER"},
        {"2", "machine", "HKLM", "HKEY_LOCAL_MACHINE"},
        {"3", "users", "HKU", "HKEY_USERS"},
    };
    for (int root = 0; root < 4; ++root)
        for (const char *name : kNames[root])
            if (strcasecmp(word.c_str(), name) == 0)
                return root;
    throw UsageError("--registry: unknown root '" + word + "' (classes, user, machine or users)");
}

struct TextBeingWritten {
    std::string text;
    std::string_view lineEnd;
};

int AppendLine(void *written, const char *line) {
    // No exception may pass through the library's frames.
    try {
        auto being = static_cast<TextBeingWritten *>(written);
        being->text.append(line).append(being->lineEnd);
        return 0;
    } catch (const std::bad_alloc &) {
        return IniError_OutOfMemory;
    }
}

// The kept text as a write to its file gives it, byte for byte.
std::string KeptText(IniFile ini) {
    char *text;
    long size;
    if (int result = Ini_WriteToMemory(ini, &text, &size); result == IniError_InvalidName)
        throw LibraryError(UnwritableName(ini).value_or("text"), result);
    else if (result < 0)
        throw std::bad_alloc();
    std::unique_ptr<char, decltype(&std::free)> owned(text, std::free);
    return std::string(text, static_cast<std::size_t>(size));
}

// The length of a text the library is to read.
long SizeOf(const std::string &bytes) {
    if (bytes.size() > static_cast<std::size_t>(LONG_MAX))
        throw std::bad_alloc();
    return static_cast<long>(bytes.size());
}

// A code met at a place; a file's message says the system's reason too.
Failure ErrorAt(const Place &place, int code) {
    return place.kind == Place::kFile ? FileError(place.name, code) : LibraryError(place.name, code);
}

} // namespace

IniPtr NewObject(const Options &options) {
    IniPtr ini;
    const Tokens &tokens = options.tokens;
    Ini_SetTokens(ini.get(), tokens.sectionStart, tokens.sectionEnd, tokens.separator.c_str(),
                  tokens.commentMarker.c_str());
    Ini_SetSecondCommentMarker(ini.get(), tokens.secondCommentMarker.c_str());
    if (options.maxLine)
        Ini_SetMaxValueLineLength(ini.get(), *options.maxLine);
    Ini_SetAddQuotesToStrings(ini.get(), options.noQuotes ? 0 : 1);
    Ini_SetTrailingRemarks(ini.get(), options.stripRemarks ? 1 : 0);
    return ini;
}

std::string OriginOf(const Place &place, int line) {
    return place.kind == Place::kKeyStore ? place.name : place.name + ":" + std::to_string(line);
}

Place PlaceOf(const std::string &operand, bool keyStore, bool forWriting) {
    Place place;
    place.name = operand;
    if (!keyStore) {
        place.kind = operand == "-" ? Place::kStandardStreams : Place::kFile;
        return place;
    }
    place.kind = Place::kKeyStore;
    std::size_t slash = operand.find('\\');
    place.root = RootNamed(operand.substr(0, slash));
    if (slash != std::string::npos)
        place.key = operand.substr(slash + 1);
    if (forWriting && place.key.find_first_not_of('\\') == std::string::npos)
        throw UsageError("--registry: '" + operand + "' names no key below its root");
    return place;
}

Document Load(const Place &place, const Options &options, IfMissing ifMissing) {
    Document document{place, NewObject(options), true, {}};
    int result;
    if (place.kind == Place::kKeyStore) {
        result = Ini_ReadFromRegistry(document.ini.get(), place.root, place.key.c_str());
        if (result == IniError_NotFound && ifMissing == IfMissing::kReadAsEmpty)
            document.existed = false;
    } else {
        result = ReadFile(place.kind == Place::kFile ? place.name : "-", &document.bytes);
        if (result == kMissing && ifMissing == IfMissing::kReadAsEmpty)
            document.existed = false;
        else if (result == kMissing)
            result = IniError_FileNotOpenedForReading;
        if (result == 0) {
            TextLines lines(document.bytes);
            result = Ini_ReadGeneric(document.ini.get(), TextLines::ReadLine, lines.Get());
        }
    }
    // A missing file or key read as empty is no failure.
    if (result < 0 && document.existed)
        throw ErrorAt(place, result);
    // Sorted from now on: what a change adds goes in name order too.
    if (options.sorted)
        Ini_Sort(document.ini.get());
    return document;
}

Document LoadKeepingLayout(const Place &place, const Options &options, bool fileExists) {
    if (place.kind == Place::kKeyStore)
        return Load(place, options, IfMissing::kReadAsEmpty);
    Document document{place, NewObject(options), fileExists, {}, true};
    if (Ini_SetKeepLayout(document.ini.get(), 1) < 0)
        throw std::bad_alloc();
    // A new file starts as an empty text kept: it is then laid out as the
    // files the tool edits.
    if (fileExists) {
        int result = ReadFile(place.kind == Place::kFile ? place.name : "-", &document.bytes);
        if (result == 0)
            result = Ini_ReadFromMemory(document.ini.get(), document.bytes.data(), SizeOf(document.bytes));
        else if (result == kMissing)
            result = IniError_FileNotOpenedForReading;
        if (result < 0)
            throw ErrorAt(place, result);
    } else if (Ini_ReadFromMemory(document.ini.get(), nullptr, 0) < 0) {
        throw std::bad_alloc();
    }
    // Lines made where the text lends no line end (a new file, a text
    // without one, or the whole file once --sorted rewrites it) end as the
    // text's first line does: LF on every system when it has none.
    Ini_SetNewLineEnd(document.ini.get(), LineEndOf(document.bytes) == "\n" ? 1 : 0);
    if (options.sorted)
        Ini_Sort(document.ini.get());
    return document;
}

std::string TextOf(IniFile ini, std::string_view lineEnd) {
    TextBeingWritten written{{}, lineEnd};
    // Besides a name no text holds, only the line function can fail, when
    // the text outgrows memory.
    if (int result = Ini_WriteGeneric(ini, AppendLine, &written); result == IniError_InvalidName)
        throw LibraryError(UnwritableName(ini).value_or("text"), result);
    else if (result < 0)
        throw std::bad_alloc();
    return std::move(written.text);
}

std::string_view LineEndOf(std::string_view text) {
    std::size_t end = text.find_first_of("\r\n");
    if (end == std::string_view::npos || text[end] == '\n')
        return "\n";
    return end + 1 < text.size() && text[end + 1] == '\n' ? "\r\n" : "\r";
}

std::string WrittenText(const Document &document) {
    if (document.keptLayout)
        return KeptText(document.ini.get());
    // A file or key takes the library's layout whole; standard output gets
    // it with the input's line ends, as dump prints it.
    return TextOf(document.ini.get(),
                  document.place.kind == Place::kStandardStreams ? LineEndOf(document.bytes) : "\r\n");
}

std::optional<std::string> UnwritableName(IniFile ini) {
    const char *section, *tag;
    if (Ini_FindUnwritableName(ini, &section, &tag) != 1)
        return std::nullopt;
    if (!section)
        return "tokens holding a line break";
    return "[" + std::string(section) + "]" + (tag ? " " + std::string(tag) : "");
}

std::optional<std::string> ChangedText(const Document &document, const std::string *before) {
    std::string text = WrittenText(document);
    bool unchanged = document.keptLayout ? text == document.bytes
                                         : (before && *before == text) || (document.place.kind == Place::kFile &&
                                                                           document.existed && document.bytes == text);
    if (unchanged)
        return std::nullopt;
    return text;
}

void Write(const Document &document, const std::string &text) {
    const Place &place = document.place;
    if (place.kind == Place::kStandardStreams)
        return WriteOut(text);
    int result = place.kind == Place::kKeyStore ? Ini_WriteToRegistry(document.ini.get(), place.root, place.key.c_str())
                                                : Ini_WriteToFile(document.ini.get(), place.name.c_str());
    if (result < 0)
        throw ErrorAt(place, result);
}

std::string ReadBytes(const std::string &path) {
    std::string bytes;
    int result = ReadFile(path, &bytes);
    if (result != 0)
        throw FileError(path, result == kMissing ? IniError_FileNotOpenedForReading : result);
    return bytes;
}

void WriteOut(std::string_view text) { std::fwrite(text.data(), 1, text.size(), stdout); }
