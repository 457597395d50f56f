// check: what reading a file loses, or would surprise its author, one report
// a line as FILE:LINE: message.
//
// The library's own reading decides which lines are headers and items: the
// object read from the file holds their line numbers.  The lines it did not
// take are then classified here, the way the reader classifies them, only to
// say why.
#include "check.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "commands.h"
#include "failure.h"
#include "local_text.h"
#include "text_lines.h"

namespace {

// The longest line the reader takes whole, and the longest name it keeps.
constexpr std::size_t kLongestLine = 1024;
constexpr std::size_t kLongestName = 255;
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
constexpr std::string_view kPieceMark = " Line";

constexpr char kNeither[] = "line is neither comment, header nor item";
constexpr char kInvalidHeader[] = "section header is not valid";

// A line as the reader classifies it.
struct Line {
    enum Kind { kBlank, kComment, kHeader, kItem, kOther };
    Kind kind;
    std::string_view name;         // kHeader: the section name; kItem: the tag
    const char *problem = nullptr; // kOther: why it is neither header nor item
};

Line Classify(std::string_view text, const Tokens &tokens) {
    text = Trim(text);
    if (text.empty())
        return {Line::kBlank, {}};
    if (text.starts_with(tokens.commentMarker))
        return {Line::kComment, {}};
    if (text.front() == tokens.sectionStart) {
        std::string_view inner = text.substr(1);
        std::size_t end = inner.rfind(tokens.sectionEnd);
        if (end != std::string_view::npos && Trim(inner.substr(end + 1)).empty()) {
            std::string_view name = Trim(inner.substr(0, end));
            if (!name.empty())
                return {Line::kHeader, name};
        }
        return {Line::kOther, {}, kInvalidHeader};
    }
    std::size_t separator = text.find(tokens.separator);
    if (separator == std::string_view::npos)
        return {Line::kOther, {}, kNeither};
    std::string_view tag = Trim(text.substr(0, separator));
    if (tag.empty())
        return {Line::kOther, {}, "item has no tag"};
    if (Trim(text.substr(separator + tokens.separator.size())).empty())
        return {Line::kOther, {}, "item has no value"};
    return {Line::kItem, tag};
}

// The number of a continuation piece ("tag Line0002"): the first " Line" of
// the tag followed by nothing but digits.  -1 for any other tag.
int PieceNumber(std::string_view tag) {
    std::size_t mark = tag.find(kPieceMark);
    if (mark == std::string_view::npos || mark + kPieceMark.size() == tag.size())
        return -1;
    long long number = 0;
    for (char c : tag.substr(mark + kPieceMark.size())) {
        if (c < '0' || c > '9' || (number = number * 10 + (c - '0')) > 0x7FFFFFFF)
            return -1;
    }
    return static_cast<int>(number);
}

std::string_view PieceBase(std::string_view tag) { return tag.substr(0, tag.find(kPieceMark)); }

bool SameName(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               auto fold = [](char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c; };
               return fold(x) == fold(y);
           });
}

class Checker {
  public:
    Checker(const Document &document, const Options &options, bool lossOnly)
        : document_(document), options_(options), lossOnly_(lossOnly) {}

    std::vector<Problem> Run() {
        TakeRecords();
        ReadLines();
        std::stable_sort(problems_.begin(), problems_.end(),
                         [](const Problem &a, const Problem &b) { return a.line < b.line; });
        return std::move(problems_);
    }

  private:
    enum Taken : unsigned char { kNotTaken, kTakenAsHeader, kTakenAsItem };

    std::string Bracketed(const char *name) const {
        return options_.tokens.sectionStart + std::string(name) + options_.tokens.sectionEnd;
    }

    // The lines the library took as headers and items, and, unless only
    // losses count, sections of one name and items of one tag in a section
    // by the library's own name comparison: each name is looked up among
    // those seen before, held as section names of a scratch object.
    void TakeRecords() {
        IniFile ini = document_.ini.get();
        IniPtr sectionsSeen = NewObject(options_);
        const char *name;
        int line, count;
        for (int s = 1; Ini_NthSection(ini, s, &name, &line, &count) == 1; ++s) {
            Mark(line, kTakenAsHeader);
            int first;
            if (!lossOnly_ && Ini_GetInt(sectionsSeen.get(), name, "line", &first) == 1)
                Add(line, "duplicate section " + Bracketed(name) + ", first at line " + std::to_string(first));
            else if (!lossOnly_)
                Ini_PutInt(sectionsSeen.get(), name, "line", line);
            IniPtr tagsSeen = lossOnly_ ? nullptr : NewObject(options_);
            const char *tag;
            int itemLine;
            for (int i = 1; Ini_NthItem(ini, s, i, &tag, nullptr, &itemLine, nullptr) == 1; ++i) {
                Mark(itemLine, kTakenAsItem);
                if (!tagsSeen)
                    continue;
                if (Ini_GetInt(tagsSeen.get(), tag, "line", &first) == 1)
                    Add(itemLine, "duplicate tag " + std::string(tag) + " in " + Bracketed(name) + ", first at line " +
                                      std::to_string(first));
                else
                    Ini_PutInt(tagsSeen.get(), tag, "line", itemLine);
            }
        }
    }

    void Mark(int line, Taken taken) {
        if (line >= static_cast<int>(taken_.size()))
            taken_.resize(static_cast<std::size_t>(line) + 1, kNotTaken);
        taken_[static_cast<std::size_t>(line)] = taken;
    }

    Taken TakenAs(int line) const {
        return line < static_cast<int>(taken_.size()) ? static_cast<Taken>(taken_[static_cast<std::size_t>(line)])
                                                      : kNotTaken;
    }

    void ReadLines() {
        LocalText local;
        TextLines lines(document_.bytes);
        char buffer[kLongestLine + 2];
        for (bool firstLine = true;; firstLine = false) {
            int count = 0, end = 0;
            if (LineFile_Read(lines.Get(), buffer, kLongestLine + 1, &count, &end) < 0 || end)
                return;
            int number = LineFile_NumLinesRead(lines.Get());
            std::string_view text(buffer, static_cast<std::size_t>(count));
            bool cut = text.size() > kLongestLine;
            if (cut) {
                Lose(number, "line longer than " + std::to_string(kLongestLine) + " bytes is cut");
                text = text.substr(0, kLongestLine);
            }
            if (!lossOnly_ && !local.Valid(text, cut))
                Add(number, "text not valid in " + local.Name());
            if (firstLine && text.starts_with(kByteOrderMark)) {
                Add(number, "byte-order mark");
                text.remove_prefix(kByteOrderMark.size());
            }
            TakeLine(number, Classify(text, options_.tokens));
        }
    }

    void TakeLine(int number, const Line &line) {
        switch (TakenAs(number)) {
        case kTakenAsHeader:
            inSection_ = true;
            runOpen_ = false;
            commentLine_ = 0;
            if (line.kind == Line::kHeader && line.name.size() > kLongestName)
                Lose(number, "section name longer than " + std::to_string(kLongestName) + " bytes is cut");
            return;
        case kTakenAsItem: return TakeItem(number, line.kind == Line::kItem ? line.name : std::string_view());
        case kNotTaken: break;
        }
        switch (line.kind) {
        case Line::kBlank: return;
        case Line::kComment:
            if (commentLine_ == 0)
                commentLine_ = number;
            return;
        case Line::kItem: return TakeLostItem(number, line.name);
        case Line::kHeader: return Lose(number, kInvalidHeader); // the library read it otherwise (double-byte text)
        case Line::kOther:
            return Lose(number, inSection_ || line.problem != kNeither ? line.problem
                                                                       : "text before the first section is ignored");
        }
    }

    // An item the library made: the first piece of a run opens it, a later
    // piece on its own joins nothing.
    void TakeItem(int number, std::string_view tag) {
        commentLine_ = 0;
        if (tag.size() > kLongestName)
            Lose(number, "tag longer than " + std::to_string(kLongestName) + " bytes is cut");
        int piece = PieceNumber(tag.substr(0, kLongestName));
        runOpen_ = piece == 1;
        if (runOpen_) {
            runBase_ = PieceBase(tag);
            runNext_ = 2;
        } else if (piece >= 0) {
            Add(number, "continuation piece " + std::string(tag) + " joins no value");
        }
    }

    // An item line the library made no item of: before the first section,
    // or a piece it joined to the run before it, dropping the comment above.
    void TakeLostItem(int number, std::string_view tag) {
        int piece = PieceNumber(tag.substr(0, kLongestName));
        if (!inSection_)
            return Lose(number, "item before the first section is ignored");
        if (!runOpen_ || piece < 0 || piece == 1)
            return Lose(number, kNeither);
        if (commentLine_ != 0)
            Lose(commentLine_, "comment before a continuation piece is dropped");
        commentLine_ = 0;
        if (!SameName(PieceBase(tag), runBase_))
            Add(number, "continuation piece " + std::string(tag) + " joins the value of " + runBase_);
        else if (piece != runNext_)
            Add(number, "continuation piece " + std::string(tag) + " is out of order");
        runNext_ = piece + 1;
    }

    // A problem of the text that a rewrite keeps as the library reads it.
    void Add(int line, std::string message) {
        if (!lossOnly_)
            problems_.push_back({line, std::move(message), false});
    }

    // Text the library does not read, which a rewrite therefore loses.
    void Lose(int line, std::string message) { problems_.push_back({line, std::move(message), true}); }

    const Document &document_;
    const Options &options_;
    const bool lossOnly_;
    std::vector<Problem> problems_;
    std::vector<unsigned char> taken_; // by line number
    bool inSection_ = false;
    int commentLine_ = 0;  // first comment line since the last record
    bool runOpen_ = false; // the last item opened a run of pieces
    std::string runBase_;
    int runNext_ = 0;
};

} // namespace

std::vector<Problem> FindProblems(const Document &document, const Options &options, bool lossOnly) {
    return Checker(document, options, lossOnly).Run();
}

std::optional<std::string> FirstLoss(const Document &document, const Options &options) {
    if (document.place.kind == Place::kKeyStore)
        return std::nullopt;
    std::vector<Problem> losses = FindProblems(document, options, true);
    if (losses.empty())
        return std::nullopt;
    return document.place.name + ":" + std::to_string(losses[0].line) + ": " + losses[0].message;
}

int Check(const Options &options) {
    Document document = Load(PlaceOf(options.operands[0], false, false), options, IfMissing::kFail);
    std::vector<Problem> problems = FindProblems(document, options, false);
    for (const Problem &problem : problems)
        WriteOut(document.place.name + ":" + std::to_string(problem.line) + ": " + problem.message + "\n");
    return problems.empty() ? kExitDone : kExitProblems;
}
