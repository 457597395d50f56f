// check: what reading a file loses, or would surprise its author, one report
// a line as FILE:LINE: message.
//
// The library's own reading says what became of every line (its line
// report): which lines it took as headers and items, which pieces it joined
// into long values, which lines it dropped and why.  The check reads the
// file's text again with that report and words it; it judges no line
// itself.
#include "check.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <string>
#include <string_view>
#include <vector>

#include "commands.h"
#include "failure.h"
#include "local_text.h"
#include "text_lines.h"

namespace {

bool SameName(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               auto fold = [](char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c; };
               return fold(x) == fold(y);
           });
}

// Why the reader dropped a line, as the check words it.
const char *DropMessage(const IniLineFate &fate, bool sectionRead) {
    switch (fate.outcome) {
    case IniLineOutcome_Unrecognised:
        return sectionRead ? "line is neither comment, header nor item" : "text before the first section is ignored";
    case IniLineOutcome_InvalidHeader: return "section header is not valid";
    case IniLineOutcome_EmptyTag: return "item has no tag";
    case IniLineOutcome_EmptyValue: return "item has no value";
    case IniLineOutcome_BeforeSection:
        return fate.kind == IniLineKind_Comment ? "comment before an item before the first section is dropped"
                                                : "item before the first section is ignored";
    case IniLineOutcome_CommentOfPiece: return "comment before a continuation piece is dropped";
    default: return "line is dropped";
    }
}

class Checker {
  public:
    Checker(const Document &document, const Options &options, bool lossOnly)
        : document_(document), options_(options), lossOnly_(lossOnly), lines_(document.bytes) {}

    std::vector<Problem> Run() {
        FindDuplicates();
        ReadLines();
        std::stable_sort(problems_.begin(), problems_.end(),
                         [](const Problem &a, const Problem &b) { return a.line < b.line; });
        return std::move(problems_);
    }

  private:
    std::string Bracketed(const char *name) const {
        return options_.tokens.sectionStart + std::string(name) + options_.tokens.sectionEnd;
    }

    // Unless only losses count: sections of one name, and items of one tag
    // in a section, by the library's own name comparison: each name is
    // looked up among those seen before, held as section names of a
    // scratch object.
    void FindDuplicates() {
        if (lossOnly_)
            return;
        IniFile ini = document_.ini.get();
        IniPtr sectionsSeen = NewObject(options_);
        const char *name;
        int line, count, first;
        for (int s = 1; Ini_NthSection(ini, s, &name, &line, &count) == 1; ++s) {
            if (Ini_GetInt(sectionsSeen.get(), name, "line", &first) == 1)
                Add(line, "duplicate section " + Bracketed(name) + ", first at line " + std::to_string(first));
            else
                Ini_PutInt(sectionsSeen.get(), name, "line", line);
            IniPtr tagsSeen = NewObject(options_);
            const char *tag;
            int itemLine;
            for (int i = 1; Ini_NthItem(ini, s, i, &tag, nullptr, &itemLine, nullptr) == 1; ++i) {
                if (Ini_GetInt(tagsSeen.get(), tag, "line", &first) == 1)
                    Add(itemLine, "duplicate tag " + std::string(tag) + " in " + Bracketed(name) + ", first at line " +
                                      std::to_string(first));
                else
                    Ini_PutInt(tagsSeen.get(), tag, "line", itemLine);
            }
        }
    }

    // The text read again into a scratch object, the report on.
    void ReadLines() {
        IniPtr ini = NewObject(options_);
        Ini_SetLineReport(ini.get(), Report, this);
        if (int result = Ini_ReadGeneric(ini.get(), DeliverLine, this); result == IniError_OutOfMemory)
            throw std::bad_alloc();
    }

    // The library's line function: the document's next line, and what the
    // reader cannot know of it: whether it was longer than the reader takes,
    // and whether its text is valid in the local character set.
    static int DeliverLine(void *self, char *line, int maxChars, int *endOfFile, int *lineNumber) {
        // No exception may pass through the library's frames.
        try {
            return static_cast<Checker *>(self)->Deliver(line, static_cast<std::size_t>(maxChars), endOfFile,
                                                         lineNumber);
        } catch (const std::bad_alloc &) {
            return IniError_OutOfMemory;
        }
    }

    int Deliver(char *line, std::size_t maxChars, int *endOfFile, int *lineNumber) {
        buffer_.resize(maxChars + 2);
        int count = 0;
        if (int result =
                LineFile_Read(lines_.Get(), buffer_.data(), static_cast<unsigned>(maxChars + 1), &count, endOfFile);
            result < 0 || *endOfFile)
            return result;
        *lineNumber = LineFile_NumLinesRead(lines_.Get());
        std::string_view text(buffer_.data(), static_cast<std::size_t>(count));
        bool cut = text.size() > maxChars;
        text = text.substr(0, maxChars);
        std::memcpy(line, text.data(), text.size());
        line[text.size()] = '\0';
        auto number = static_cast<std::size_t>(*lineNumber);
        if (number >= delivered_.size())
            delivered_.resize(number + 1, 0);
        delivered_[number] =
            static_cast<unsigned char>((cut ? kCut : 0) | (!lossOnly_ && !local_.Valid(text, cut) ? kNotValid : 0));
        maxChars_ = maxChars;
        return 0;
    }

    static int Report(void *self, const IniLineFate *fate) {
        try {
            static_cast<Checker *>(self)->Take(*fate);
            return 0;
        } catch (const std::bad_alloc &) {
            return IniError_OutOfMemory;
        }
    }

    void Take(const IniLineFate &fate) {
        unsigned char delivered = delivered_[static_cast<std::size_t>(fate.line)];
        if (delivered & kCut)
            Lose(fate.line, "line longer than " + std::to_string(maxChars_) + " bytes is cut");
        if (delivered & kNotValid)
            Add(fate.line, "text not valid in " + local_.Name());
        if (fate.changes & IniLineChange_ByteOrderMark)
            Add(fate.line, "byte-order mark");
        switch (fate.outcome) {
        case IniLineOutcome_Taken: return Taken(fate);
        case IniLineOutcome_Joined: return Joined(fate);
        case IniLineOutcome_Blank: return;
        default: return Lose(fate.line, DropMessage(fate, sectionRead_));
        }
    }

    // A header or item the library made: a long name is cut; the first
    // piece of a run opens it, a later piece on its own joins nothing.
    void Taken(const IniLineFate &fate) {
        std::string cut = " longer than 255 bytes is cut";
        if (fate.kind == IniLineKind_Header) {
            sectionRead_ = true;
            if (fate.changes & IniLineChange_NameCut)
                Lose(fate.line, "section name" + cut);
            return;
        }
        if (fate.changes & IniLineChange_NameCut)
            Lose(fate.line, "tag" + cut);
        if (fate.kind != IniLineKind_Piece)
            return;
        if (fate.pieceNumber == 1) {
            runBase_.assign(fate.name, static_cast<std::size_t>(fate.baseTagLength));
            runNext_ = 2;
        } else {
            Add(fate.line, "continuation piece " + std::string(fate.name) + " joins no value");
        }
    }

    // A piece the library joined to the run before it.
    void Joined(const IniLineFate &fate) {
        std::string_view base(fate.name, static_cast<std::size_t>(fate.baseTagLength));
        if (!SameName(base, runBase_))
            Add(fate.line, "continuation piece " + std::string(fate.name) + " joins the value of " + runBase_);
        else if (fate.pieceNumber != runNext_)
            Add(fate.line, "continuation piece " + std::string(fate.name) + " is out of order");
        runNext_ = fate.pieceNumber + 1;
    }

    // A problem of the text that a rewrite keeps as the library reads it.
    void Add(int line, std::string message) {
        if (!lossOnly_)
            problems_.push_back({line, std::move(message), false});
    }

    // Text the library does not read, which a rewrite therefore loses.
    void Lose(int line, std::string message) { problems_.push_back({line, std::move(message), true}); }

    enum Delivered : unsigned char { kCut = 1, kNotValid = 2 };

    const Document &document_;
    const Options &options_;
    const bool lossOnly_;
    TextLines lines_;
    LocalText local_;
    std::vector<char> buffer_;
    std::vector<unsigned char> delivered_; // Delivered flags by line number
    std::size_t maxChars_ = 0;
    std::vector<Problem> problems_;
    bool sectionRead_ = false;
    std::string runBase_; // the tag of the long value the last first piece opened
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
