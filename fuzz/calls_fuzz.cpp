// Any sequence of public calls on one or two objects, with names and values
// from the input or taken from the objects themselves and passed straight
// back (AddressSanitizer sees any use of a freed text), must keep both
// objects sound and give what a small model says:
//   - after every call the lists, indexes and name order hold, every record
//     is found again by its name, and an object that believes its names
//     checked passes the check;
//   - a put that succeeds (duplicate checking on) is read back at once by
//     the matching get, exactly; a put refused for its name changes
//     nothing;
//   - a write that succeeds hands over lines without line breaks, which read
//     into a new object give back every section and every quoted or plain
//     item exactly; a write refused hands over nothing.
// The first byte chooses the code page (single-byte and the four
// double-byte ones) and how the objects sort; then each call takes what it
// needs from the input until the input is used up.
#include <setwick/ini.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <string>
#include <vector>

#include "fuzz_input.h"
#include "line_classifier.h"
#include "model.h"
#include "name_check.h"
#include "platform/codepage.h"
#include "toolbox/ascii.h"
#include "toolbox/names.h"

namespace {

const int kCodePages[] = {1252, 932, 936, 949, 950};

struct TokenSet {
    char start, end;
    const char *separator, *marker;
};
const TokenSet kTokens[] = {{'[', ']', "=", ";"}, {'<', '>', ":=", "#"},  {'[', ']', " = ", "//"},
                            {'(', ')', "e", "L"}, {'[', '[', "==", ";;"}, {'[', ']', "1", "["}};

// ---- Invariants -------------------------------------------------------

template <typename Record> void CheckList(NamedList<Record> &named) {
    for (int i = 2; named.Sorted() && i <= named.Count(); ++i)
        Check(toolbox::CompareNames(ini::RecordName(named.At(i - 1)), ini::RecordName(named.At(i))) <= 0);
    if (named.Index()) {
        Check(named.Index()->Count() == named.Count());
        for (int i = 2; i <= named.Index()->Count(); ++i)
            Check(toolbox::CompareNames(ini::RecordName(static_cast<Record *>(named.Index()->At(i - 1))),
                                        ini::RecordName(static_cast<Record *>(named.Index()->At(i)))) <= 0);
        for (int i = 1; i <= named.Count(); ++i)
            Check(named.Index()->PositionOf(named.At(i)) != 0);
    }
    for (int i = 1; i <= named.Count(); ++i) {
        const char *name = ini::RecordName(named.At(i));
        Record *found = named.Lookup(name);
        Check(found && toolbox::NamesEqual(ini::RecordName(found), name));
        // An unsorted list without index gives the first of the name.
        if (!named.Sorted() && !named.Index()) {
            int first = named.List().FindFirst(name, [](const void *key, const void *record) {
                return toolbox::CompareNames(static_cast<const char *>(key),
                                             ini::RecordName(static_cast<const Record *>(record)));
            });
            Check(found == named.At(first));
        }
    }
}

void CheckObject(IniFile ini) {
    CheckList(ini->sections);
    for (int s = 1; s <= ini->sections.Count(); ++s)
        CheckList(ini->sections.At(s)->items);
    if (ini->namesChecked)
        Check(!ini::NameCheck(*ini).FindRefused(nullptr).any);
}

// ---- The calls --------------------------------------------------------

class Session {
  public:
    explicit Session(FuzzInput &input) : in_(input) {
        unsigned sorting = in_.Byte();
        objects_[0] = Ini_New(sorting & 1);
        objects_[1] = Ini_New(sorting >> 1 & 1);
    }
    ~Session() {
        Ini_Dispose(objects_[0]);
        Ini_Dispose(objects_[1]);
    }

    void Run() {
        for (int calls = 0; calls < 200 && !in_.Empty(); ++calls) {
            IniFile ini = objects_[in_.Flag()];
            Call(ini, objects_[in_.Flag()]);
            CheckObject(objects_[0]);
            CheckObject(objects_[1]);
        }
    }

  private:
    // A text for a call: a new one from the input, one used before, or a
    // text the object hands out, passed straight back.  A text decoded into
    // the object's string buffer lasts only until the next decoding, so
    // only the last text taken for a call may be one (`last`).
    const char *Name(IniFile ini, bool last = false) {
        switch (in_.Below(8)) {
        case 0:
        case 1:
        case 2: return Keep(in_.Text(in_.Flag() ? 12 : 300));
        case 3: return texts_.empty() ? "" : texts_[in_.Below(texts_.size())].c_str();
        case 4: {
            const char *name = "S";
            Ini_NthSectionName(ini, 1 + static_cast<int>(in_.Below(8)), &name);
            return name;
        }
        case 5: {
            const char *section = "S", *tag = "t";
            Ini_NthSectionName(ini, 1 + static_cast<int>(in_.Below(8)), &section);
            Ini_NthItemName(ini, section, 1 + static_cast<int>(in_.Below(16)), &tag);
            return tag;
        }
        case 6: {
            const char *section = "S", *tag = "t", *value = nullptr;
            Ini_NthSectionName(ini, 1 + static_cast<int>(in_.Below(8)), &section);
            Ini_NthItemName(ini, section, 1 + static_cast<int>(in_.Below(16)), &tag);
            if (last && in_.Flag())
                Ini_GetPointerToString(ini, section, tag, &value);
            else
                Ini_GetPointerToRawString(ini, section, tag, &value);
            return value ? value : "v";
        }
        default: {
            static const char *const kCommon[] = {"S", "s", " S ", "t", "T", "Step Line1", "a=b", "", "x Line0002"};
            return kCommon[in_.Below(9)];
        }
        }
    }

    const char *Keep(std::string text) {
        texts_.push_back(std::move(text));
        return texts_.back().c_str();
    }

    // Puts one value by one of the puts, whatever its names, and checks
    // that the matching get gives it back.
    void Put(IniFile ini) {
        const char *section = Name(ini);
        const char *tag = Name(ini);
        const char *value = Name(ini, true);
        // The model's copies, taken before the call may free the texts.
        const std::string s = section, t = tag, v = value;
        int kind = static_cast<int>(in_.Below(7));
        int result = 0;
        switch (kind) {
        case 0: result = Ini_PutString(ini, section, tag, value); break;
        case 1: result = Ini_PutRawString(ini, section, tag, value); break;
        case 2: result = Ini_PutInt(ini, section, tag, static_cast<int>(in_.Below(65536)) - 32768); break;
        case 3: result = Ini_PutUInt(ini, section, tag, static_cast<unsigned>(in_.Below(65536)) << 16); break;
        case 4: result = Ini_PutDouble(ini, section, tag, static_cast<double>(in_.Below(65536)) / 7); break;
        case 5: result = Ini_PutBoolean(ini, section, tag, in_.Flag()); break;
        case 6:
            result = Ini_PutData(ini, section, tag, reinterpret_cast<const unsigned char *>(v.data()),
                                 static_cast<long>(v.size()));
            break;
        }
        Check(result == 0);
        Check(Ini_SectionExists(ini, s.c_str()) == 1 && Ini_ItemExists(ini, s.c_str(), t.c_str()) == 1);
        if (!ini->checkDuplicates)
            return;
        if (kind == 0) {
            char *copy = nullptr;
            Check(Ini_GetStringCopy(ini, s.c_str(), t.c_str(), &copy) == 1 && v == copy);
            std::free(copy);
        } else if (kind == 1) {
            const char *stored = nullptr;
            Check(Ini_GetPointerToRawString(ini, s.c_str(), t.c_str(), &stored) == 1 && v == stored);
        } else if (kind == 5) {
            int flag = -1;
            Check(Ini_GetBoolean(ini, s.c_str(), t.c_str(), &flag) == 1 && (flag == 0 || flag == 1));
        } else if (kind == 6) {
            unsigned char *data = nullptr;
            long size = -1;
            Check(Ini_GetData(ini, s.c_str(), t.c_str(), &data, &size) == 1 && size == static_cast<long>(v.size()) &&
                  (v.empty() || std::memcmp(data, v.data(), v.size()) == 0));
            std::free(data);
        }
    }

    // Every getter, with names from anywhere: no crash, and the forms agree.
    void Get(IniFile ini) {
        const char *section = Name(ini);
        const char *tag = Name(ini, true);
        const std::string s = section, t = tag;
        char *copy = nullptr;
        int found = Ini_GetStringCopy(ini, section, tag, &copy);
        const char *pointer = nullptr;
        Check(Ini_GetPointerToString(ini, s.c_str(), t.c_str(), &pointer) == found);
        Check(found != 1 || std::strcmp(pointer, copy) == 0);
        char buffer[8];
        int size = 1 + static_cast<int>(in_.Below(sizeof buffer));
        Check(Ini_GetStringIntoBuffer(ini, s.c_str(), t.c_str(), buffer, size) == found);
        Check(found != 1 || std::strncmp(buffer, copy, std::strlen(buffer)) == 0);
        std::free(copy);
        const char *raw = nullptr;
        Check(Ini_GetPointerToRawString(ini, s.c_str(), t.c_str(), &raw) == found);
        int number;
        unsigned unsignedNumber;
        long long wide;
        unsigned long long unsignedWide;
        double real;
        int flag;
        Ini_GetInt(ini, s.c_str(), t.c_str(), &number);
        Ini_GetUInt(ini, s.c_str(), t.c_str(), &unsignedNumber);
        Ini_GetInt64(ini, s.c_str(), t.c_str(), &wide);
        Ini_GetUInt64(ini, s.c_str(), t.c_str(), &unsignedWide);
        Ini_GetDouble(ini, s.c_str(), t.c_str(), &real);
        Ini_GetBoolean(ini, s.c_str(), t.c_str(), &flag);
        unsigned char *data = nullptr;
        long dataSize;
        Ini_GetData(ini, s.c_str(), t.c_str(), &data, &dataSize);
        std::free(data);
        Check(Ini_ItemExists(ini, s.c_str(), t.c_str()) == (found == 1 ? 1 : 0));
    }

    void Remove(IniFile ini) {
        const char *section = Name(ini);
        const char *tag = Name(ini, true);
        const std::string s = section, t = tag;
        if (in_.Flag()) {
            int removed = Ini_RemoveItem(ini, section, tag);
            Check(removed == 0 || removed == 1);
            Check(Ini_ItemExists(ini, s.c_str(), t.c_str()) == 0);
        } else {
            int count = Ini_NumberOfSections(ini);
            int removed = Ini_RemoveSection(ini, section);
            Check(Ini_NumberOfSections(ini) == count - removed);
        }
    }

    void Copy(IniFile source, IniFile destination) {
        const char *section = in_.Flag() ? Name(source) : nullptr;
        int overwrite = in_.Flag();
        int result = 0;
        if (in_.Flag()) {
            result = Ini_CopySection(source, section, destination, overwrite);
        } else {
            const char *newSection = Name(destination);
            result = Ini_CopySectionEx(source, section ? section : "S", destination, newSection, overwrite);
        }
        Check(result == 0);
    }

    void Options(IniFile ini) {
        switch (in_.Below(7)) {
        case 0: Ini_Sort(ini); break;
        case 1: Ini_DisableSorting(ini); break;
        case 2: Check(Ini_SortInternally(ini) == 0); break;
        case 3: Ini_DisableInternalSorting(ini); break;
        case 4: {
            const TokenSet &set = kTokens[in_.Below(6)];
            Check(Ini_SetTokens(ini, set.start, set.end, set.separator, set.marker) == 0);
            break;
        }
        case 5:
            Ini_SetDuplicateChecking(ini, in_.Flag());
            Ini_SetAddQuotesToStrings(ini, in_.Flag());
            break;
        case 6: {
            int length = static_cast<int>(in_.Below(1100)) - 40;
            int previous = Ini_SetMaxValueLineLength(ini, length);
            Check(length < 0 || length > 1024 ? previous == IniError_ValueOutOfRange : previous >= 0);
            break;
        }
        }
    }

    // Reads text from the input into the object: what a file may hold, next
    // to what the puts made.
    void Read(IniFile ini) {
        std::string text = in_.Text(200);
        ByteStream stream{reinterpret_cast<const std::uint8_t *>(text.data()), text.size(), 1 + in_.Below(64)};
        LineFile lineFile = LineFile_New(ByteStream::Deliver, &stream);
        Check(Ini_ReadGeneric(
                  ini,
                  [](void *file, char *line, int maxChars, int *endOfFile, int *lineNumber) {
                      int result = LineFile_Read(static_cast<LineFile>(file), line, static_cast<unsigned>(maxChars),
                                                 nullptr, endOfFile);
                      *lineNumber = LineFile_NumLinesRead(static_cast<LineFile>(file));
                      return result;
                  },
                  lineFile) == 0);
        LineFile_Dispose(lineFile);
    }

    void WriteAndReadBack(IniFile ini);

    void Call(IniFile ini, IniFile other) {
        switch (in_.Below(12)) {
        case 0:
        case 1:
        case 2:
        case 3: Put(ini); break;
        case 4:
        case 5: Get(ini); break;
        case 6: Remove(ini); break;
        case 7: Copy(ini, other); break;
        case 8:
        case 9: Options(ini); break;
        case 10: WriteAndReadBack(ini); break;
        case 11: Read(ini); break;
        }
    }

    FuzzInput &in_;
    IniFile objects_[2];
    std::deque<std::string> texts_;
};

// Whether the item must come back from the text exactly: one of its tag in
// its section, a tag that reads back whole and is no piece, and a value the
// text keeps (quoted, or plain without white space and not quote-ended).
bool ComesBackExactly(const IniSection &section, const IniItem &item) {
    if (std::strlen(item.tag) > 240 || section.items.Count() > 1000)
        return false;
    for (void *other : section.items.List()) {
        auto o = static_cast<const IniItem *>(other);
        if (ini::PieceNumber(o->tag) >= 0 || (o != &item && toolbox::NamesEqual(o->tag, item.tag)))
            return false;
    }
    if (item.quoted)
        return true;
    // Each line of a split value is trimmed and loses the quotes it may
    // begin and end with.
    std::size_t length = std::strlen(item.Value());
    for (std::size_t i = 0; i < length; ++i)
        if (toolbox::IsSpace(static_cast<unsigned char>(item.Value()[i])) || item.Value()[i] == '"')
            return false;
    return length > 0;
}

// The comments of an object: written back as they were read, lines joined
// by CR LF, whatever the tokens are now.
std::vector<std::string> Comments(IniFile ini) {
    std::vector<std::string> comments;
    for (const char *comment : {ini->headComment, ini->tailComment})
        if (comment)
            comments.push_back(comment);
    for (void *s : ini->sections.List()) {
        auto section = static_cast<IniSection *>(s);
        if (section->comment)
            comments.push_back(section->comment);
        for (void *i : section->items.List())
            if (auto item = static_cast<IniItem *>(i); item->comment)
                comments.push_back(item->comment);
    }
    return comments;
}

// Whether each line of each comment still reads as a comment: tokens
// changed since it was read may make it an item or a header.
bool CommentsStillComments(IniFile ini, const std::vector<std::string> &comments) {
    ini::LineClassifier classifier(*ini);
    for (const std::string &comment : comments)
        for (std::size_t begin = 0; begin <= comment.size();) {
            std::size_t end = comment.find("\r\n", begin);
            if (end == std::string::npos)
                end = comment.size();
            if (classifier.Classify(comment.data() + begin, end - begin).kind != ini::ClassifiedLine::kComment)
                return false;
            begin = end + 2;
        }
    return true;
}

void Session::WriteAndReadBack(IniFile ini) {
    std::vector<std::string> lines;
    int written = Ini_WriteGeneric(
        ini,
        [](void *out, const char *line) { return static_cast<std::vector<std::string> *>(out)->push_back(line), 0; },
        &lines);
    Check(written == 0 || written == IniError_InvalidName);
    // The query names something exactly when the write refuses.
    const char *section, *tag;
    Check(Ini_FindUnwritableName(ini, &section, &tag) == (written == 0 ? 0 : 1));
    if (written != 0) {
        Check(lines.empty());
        return;
    }
    const std::vector<std::string> comments = Comments(ini);
    for (const std::string &line : lines)
        Check(line.size() <= ini::kMaxLineLength ||
              std::find(comments.begin(), comments.end(), line) != comments.end());
    for (const std::string &line : lines)
        Check(line.find_first_of("\r\n") == std::string::npos ||
              std::find(comments.begin(), comments.end(), line) != comments.end());
    if (!CommentsStillComments(ini, comments))
        return; // text with other tokens reads back as something else

    IniFile back = Ini_New(0);
    Ini_SetTokens(back, ini->sectionStartChar, ini->sectionEndChar, ini->separator, ini->commentMarker);
    struct Source {
        const std::vector<std::string> &lines;
        std::size_t next;
    } source{lines, 0};
    Check(Ini_ReadGeneric(
              back,
              [](void *self, char *line, int maxChars, int *endOfFile, int *lineNumber) {
                  auto source = static_cast<Source *>(self);
                  if (source->next == source->lines.size()) {
                      *endOfFile = 1;
                      return 0;
                  }
                  std::memcpy(line, source->lines[source->next].c_str(), source->lines[source->next].size() + 1);
                  (void)maxChars;
                  *lineNumber = static_cast<int>(++source->next);
                  return 0;
              },
              &source) == 0);
    int sections = ini->sections.Count();
    for (int s = 1; s <= sections; ++s) {
        const IniSection &section = *ini->sections.At(s);
        bool unique = std::strlen(section.name) <= 240;
        for (int o = 1; o <= sections && unique; ++o)
            unique = o == s || !toolbox::NamesEqual(ini->sections.At(o)->name, section.name);
        if (!unique)
            continue;
        Check(Ini_SectionExists(back, section.name) == 1);
        for (void *record : section.items.List()) {
            auto &item = *static_cast<const IniItem *>(record);
            if (!ComesBackExactly(section, item))
                continue;
            const char *value = nullptr;
            Check(Ini_GetPointerToRawString(back, section.name, item.tag, &value) == 1);
            Check(std::strcmp(value, item.Value()) == 0);
        }
    }
    Ini_Dispose(back);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    FuzzInput input(data, size);
    platform::UseCodePage(kCodePages[input.Byte() % 5]);
    Session(input).Run();
    return 0;
}
