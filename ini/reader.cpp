// Reading INI text into an object: each line is classified as a comment, a
// section header, an item or anything else; sections and items are appended
// in text order with their line numbers and the comments before them; values
// split over numbered continuation lines are joined at the end.
#include <climits>
#include <cstring>
#include <utility>

#include "layout.h"
#include "line_classifier.h"
#include "line_file.h"
#include "line_report.h"
#include "model.h"
#include "platform/files.h"
#include "toolbox/ascii.h"
#include "toolbox/memory.h"
#include "toolbox/names.h"

namespace {

using ini::kMaxLineLength;
using ini::kMaxNameLength;
using ini::kPieceMark;
using ini::kPieceMarkLength;

// Where the reader's lines come from: the caller's line function, or a
// LineFile read directly.  Delivers one line (`*line`: in `buffer`, of
// kMaxLineLength + 1 bytes, or wherever the source holds it until the next
// call) and its length, or sets the end flag; a negative result is an error
// code.
using NextLine = int (*)(void *source, char *buffer, const char **line, std::size_t *length, int *endOfFile,
                         int *lineNumber);
// What the source did to the line it delivered last, `length` bytes long:
// IniLineChange flags.  Asked only while a line report is installed.
using LineChanges = int (*)(void *source, std::size_t length);

// Comment lines waiting for the record they belong to, joined by CR LF.
// They gather in a scratch block of the reader, reused from comment to
// comment; the record they belong to gets a copy of its exact size, in the
// object's arena.
class PendingComment {
  public:
    bool Pending() const { return pending_; }

    bool Append(const char *line, std::size_t length) {
        std::size_t needed = (pending_ ? length_ + 2 : 0) + length + 1;
        if (needed > capacity_) {
            // Geometric growth, so that a huge block of lines is not copied
            // over and over.
            std::size_t capacity = needed < 2 * capacity_ ? 2 * capacity_ : needed;
            if (!toolbox::ReallocateOwned(text_, capacity))
                return false;
            capacity_ = capacity;
        }
        char *end = text_.get() + (pending_ ? length_ : 0);
        if (pending_) {
            *end++ = '\r';
            *end++ = '\n';
        }
        std::memcpy(end, line, length);
        end[length] = '\0';
        length_ = static_cast<std::size_t>(end - text_.get()) + length;
        pending_ = true;
        return true;
    }

    // Hands a copy over, made in the arena: null when nothing is pending.
    // Nothing is pending after, unless memory is short (`*failed` set).
    char *Take(toolbox::Arena &arena, bool *failed) {
        if (!pending_)
            return nullptr;
        char *copy = arena.CopyText(text_.get(), length_);
        *failed = !copy;
        pending_ = !copy;
        return copy;
    }

    void Discard() { pending_ = false; }

  private:
    toolbox::Owned<char> text_;
    std::size_t length_ = 0;
    std::size_t capacity_ = 0;
    bool pending_ = false;
};

// kKeepsLayout: the read records the text in the object's layout; an
// ordinary read is compiled without a trace of it.
template <bool kKeepsLayout> class TextReader {
  public:
    // `layout`: the layout this read records (null for an ordinary read).
    TextReader(IniFile ini, ini::Layout *layout)
        : ini_(ini), classifier_(*ini), layout_(layout), reporter_(ini->lineReport, ini->lineReportData) {}

    // Reads every line the source delivers; 0 or the first error code.
    // `changes` may be null: the source cannot tell.
    int ReadAll(NextLine next, LineChanges changes, void *source) {
        // An ordinary read runs a loop that knows nothing of the report.
        // Each loop is a function of its own: inlined into Read, the
        // ordinary one took 1% more instructions a line.
        return reporter_.On() ? ReadLines<true>(next, changes, source) : ReadLines<false>(next, nullptr, source);
    }
    // Whether an item read may open a run of continuation pieces (its tag
    // is that of a first piece); false means no item read did.
    bool MayHoldPieces() const { return mayHoldPieces_; }

  private:
    template <bool kReporting> [[gnu::noinline]] int ReadLines(NextLine next, LineChanges changes, void *source);
    int TakeLine(const char *line, std::size_t length, int number);
    // Inlined into the ordinary read's loop, as when it was their only
    // caller: the reported read calls them too, and a call per line cost a
    // large file's load 2% more instructions.
    [[gnu::always_inline]] inline int TakeHeader(toolbox::Span name, int number);
    [[gnu::always_inline]] inline int TakeItem(toolbox::Span tag, toolbox::Span value, int number);
    int TakeOtherLine();
    // The section read so far gets no more items: its list gives back the
    // room it holds beyond them.
    void CloseSection();
    // As TakeLine, and tells the line report what became of the line.
    int TakeReportedLine(const char *line, std::size_t length, int number, int changes);
    int ReportHeader(toolbox::Span name, IniLineFate fate);
    int ReportItem(toolbox::Span tag, toolbox::Span value, IniLineFate fate);
    int ReportOtherLine(ini::ClassifiedLine::Kind kind, IniLineFate fate);
    // The pending comment, copied into the object; `*failed` when memory
    // is short.
    char *TakeComment(bool *failed) { return pending_.Take(ini_->arena, failed); }

    // What the line just taken is to the object, for a kept layout.
    void KeepCommentLine() {
        if constexpr (kKeepsLayout)
            layout_->PendingComment();
    }
    // `name`: where the line holds the name the section stores (the
    // section refused: null).
    void KeepHeaderLine(const IniSection *section, toolbox::Span name) {
        if constexpr (kKeepsLayout) {
            layout_->GivePendingComment(section, true);
            layout_->HeaderLine(section,
                                {static_cast<std::size_t>(name.begin - lineStart_), section ? name.length : 0});
        }
    }
    // `tag` and `value`: where the line holds the item's texts.
    void KeepItemLine(const IniItem *item, toolbox::Span tag, toolbox::Span value) {
        if constexpr (kKeepsLayout) {
            layout_->GivePendingComment(item, false);
            layout_->ItemLine(item, {static_cast<std::size_t>(tag.begin - lineStart_), tag.length},
                              {static_cast<std::size_t>(value.begin - lineStart_), value.length});
        }
    }
    // The pending comment went to no record: dropped, or the head comment.
    void KeepCommentGone() {
        if constexpr (kKeepsLayout)
            layout_->GivePendingComment(nullptr, false);
    }

    IniFile ini_;
    const ini::LineClassifier classifier_;
    ini::Layout *const layout_;
    // A kept layout's line being read, as it stood: before a byte-order mark
    // is taken off it.
    const char *lineStart_ = nullptr;
    IniSection *current_ = nullptr;
    int lastItemCount_ = 0; // of the section read before current_
    PendingComment pending_;
    bool mayHoldPieces_ = false;
    // While reporting: the run of pieces in the current section and the
    // line of its first piece, and whether the section filter refused the
    // last header.
    ini::LineReporter reporter_;
    ini::PieceRun run_;
    int runLine_ = 0;
    bool refused_ = false;
};

template <bool kKeepsLayout>
template <bool kReporting>
int TextReader<kKeepsLayout>::ReadLines(NextLine next, LineChanges changes, void *source) {
    char buffer[kMaxLineLength + 1];
    bool firstLine = true;
    // Set once: a line function that stores no number keeps the last one.
    int endOfFile = 0, number = 0;
    for (;;) {
        std::size_t length = 0;
        const char *text = buffer;
        if (int result = next(source, buffer, &text, &length, &endOfFile, &number); result < 0)
            return result;
        if (endOfFile) {
            CloseSection();
            bool failed = false, becomesTail = !ini_->tailComment;
            if (becomesTail) {
                ini_->tailComment = TakeComment(&failed);
            }
            if (failed)
                return IniError_OutOfMemory;
            if constexpr (kReporting)
                return reporter_.SettleComment(becomesTail ? IniLineOutcome_Taken : IniLineOutcome_CommentAtEnd);
            return 0;
        }
        int lineChanges = 0;
        if constexpr (kReporting)
            lineChanges = changes ? changes(source, length) : 0;
        if constexpr (kKeepsLayout)
            lineStart_ = text;
        // An editor's UTF-8 byte-order mark before the first line is no part
        // of the text.
        if (std::exchange(firstLine, false) && length >= 3 && std::memcmp(text, "\xEF\xBB\xBF", 3) == 0) {
            text += 3;
            length -= 3;
            lineChanges |= IniLineChange_ByteOrderMark;
        }
        if constexpr (kReporting) {
            if (int result = TakeReportedLine(text, length, number, lineChanges); result < 0)
                return result;
        } else if (int result = TakeLine(text, length, number); result < 0) {
            return result;
        }
    }
}

template <bool kKeepsLayout> int TextReader<kKeepsLayout>::TakeLine(const char *line, std::size_t length, int number) {
    ini::ClassifiedLine classified = classifier_.Classify(line, length);
    switch (classified.kind) {
    case ini::ClassifiedLine::kComment:
        KeepCommentLine();
        return pending_.Append(line, length) ? 0 : IniError_OutOfMemory;
    case ini::ClassifiedLine::kHeader: return TakeHeader(classified.name, number);
    // Most lines are items.
    case ini::ClassifiedLine::kItem: [[likely]] return TakeItem(classified.name, classified.value, number);
    default: return TakeOtherLine();
    }
}

// The name cut to at most kMaxNameLength, never inside a double-byte
// character.  The cut may leave white space at the end, which the record's
// own trimming removes.
toolbox::Span CutName(toolbox::Span name) {
    return {name.begin, toolbox::WholeCharacters(name.begin, name.length, kMaxNameLength)};
}

template <bool kKeepsLayout> int TextReader<kKeepsLayout>::TakeHeader(toolbox::Span name, int number) {
    CloseSection();
    name = ini::StoredName(name);
    if (ini_->sectionFilter) {
        char stored[kMaxNameLength + 1];
        std::memcpy(stored, name.begin, name.length);
        stored[name.length] = '\0';
        if (!ini_->sectionFilter(ini_, ini_->sectionFilterData, stored)) {
            current_ = nullptr;
            pending_.Discard();
            KeepHeaderLine(nullptr, name);
            return 0;
        }
    }
    IniSection *section = ini::MakeSection(ini_->arena, name.begin, name.length, ini_->sections.Sorted());
    if (!section)
        return IniError_OutOfMemory;
    section->line = number;
    bool failed = false;
    section->comment = TakeComment(&failed);
    if (failed || !ini_->sections.Append(section)) {
        ini::DisposeSection(ini_->arena, section);
        return IniError_OutOfMemory;
    }
    current_ = section;
    // A file's sections mostly hold alike many items: the list takes the
    // last one's count at once rather than growing to it step by step, and
    // a guess that was too large is given back when the section closes.
    // Without memory for it, the list grows as items come.
    section->items.Reserve(lastItemCount_);
    KeepHeaderLine(section, name);
    return 0;
}

template <bool kKeepsLayout> void TextReader<kKeepsLayout>::CloseSection() {
    if (current_) {
        lastItemCount_ = current_->items.Count();
        current_->items.ReleaseRoom();
    }
}

template <bool kKeepsLayout>
int TextReader<kKeepsLayout>::TakeItem(toolbox::Span tag, toolbox::Span value, int number) {
    if (!current_) {
        pending_.Discard();
        KeepCommentGone();
        return 0;
    }
    tag = ini::StoredName(tag);
    IniItem *item = ini::MakeItem(ini_->arena, tag.begin, tag.length, value.begin, value.length, true);
    if (!item)
        return IniError_OutOfMemory;
    item->line = number;
    bool failed = false;
    item->comment = TakeComment(&failed);
    if (failed || !current_->items.Append(item)) {
        ini::DisposeItem(ini_->arena, item);
        return IniError_OutOfMemory;
    }
    // A first piece's tag ends in its number's last digit, 1; the rare tags
    // that do are judged in full.  The new item's value follows its tag.
    const std::size_t tagLength = item->TagLength();
    // The tag stored is the line's, trimmed; a quoted value stands after
    // its opening quote.
    KeepItemLine(item, {tag.begin, tagLength}, {value.begin + item->quoted, value.length - 2 * item->quoted});
    if (tagLength > kPieceMarkLength && item->tag[tagLength - 1] == '1' && ini::PieceNumber(item->tag) == 1)
        mayHoldPieces_ = true;
    return 0;
}

template <bool kKeepsLayout> int TextReader<kKeepsLayout>::TakeOtherLine() {
    bool failed = false;
    if (!current_ && !ini_->headComment) {
        ini_->headComment = TakeComment(&failed);
        KeepCommentGone();
    }
    return failed ? IniError_OutOfMemory : 0;
}

// The piece number of the tag an item line would store.
int StoredPieceNumber(toolbox::Span tag) {
    toolbox::Span stored = ini::StoredName(tag);
    char text[kMaxNameLength + 1];
    std::memcpy(text, stored.begin, stored.length);
    text[stored.length] = '\0';
    return ini::PieceNumber(text);
}

template <bool kKeepsLayout>
int TextReader<kKeepsLayout>::TakeReportedLine(const char *line, std::size_t length, int number, int changes) {
    IniLineFate fate{number, IniLineKind_Other, IniLineOutcome_Taken, changes, nullptr, -1, 0, 0};
    ini::ClassifiedLine classified = classifier_.Classify(line, length);
    switch (classified.kind) {
    case ini::ClassifiedLine::kComment:
        KeepCommentLine();
        if (!pending_.Append(line, length))
            return IniError_OutOfMemory;
        return reporter_.Comment(fate.line, fate.changes);
    case ini::ClassifiedLine::kHeader: return ReportHeader(classified.name, fate);
    case ini::ClassifiedLine::kItem: return ReportItem(classified.name, classified.value, fate);
    default: return ReportOtherLine(classified.kind, fate);
    }
}

template <bool kKeepsLayout> int TextReader<kKeepsLayout>::ReportHeader(toolbox::Span name, IniLineFate fate) {
    fate.kind = IniLineKind_Header;
    if (CutName(name).length < name.length)
        fate.changes |= IniLineChange_NameCut;
    if (int result = TakeHeader(name, fate.line); result < 0)
        return result;
    refused_ = !current_;
    if (refused_) {
        fate.outcome = IniLineOutcome_Filtered;
    } else {
        fate.name = current_->name;
        run_ = {};
    }
    if (int result = reporter_.SettleComment(fate.outcome); result < 0)
        return result;
    return reporter_.Report(fate);
}

template <bool kKeepsLayout>
int TextReader<kKeepsLayout>::ReportItem(toolbox::Span tag, toolbox::Span value, IniLineFate fate) {
    fate.kind = IniLineKind_Item;
    if (CutName(tag).length < tag.length)
        fate.changes |= IniLineChange_NameCut;
    IniSection *section = current_;
    if (int result = TakeItem(tag, value, fate.line); result < 0)
        return result;
    int number = StoredPieceNumber(tag);
    if (number >= 0) {
        fate.kind = IniLineKind_Piece;
        fate.pieceNumber = number;
    }
    int commentOutcome = IniLineOutcome_Taken;
    if (!section) {
        fate.outcome = commentOutcome = refused_ ? IniLineOutcome_Filtered : IniLineOutcome_BeforeSection;
    } else {
        const IniItem *item = section->items.At(section->items.Count());
        fate.name = item->tag;
        if (number >= 0)
            fate.baseTagLength = static_cast<int>(std::strstr(item->tag, kPieceMark) - item->tag);
        if (run_.Joins(number)) {
            fate.outcome = IniLineOutcome_Joined;
            fate.runLine = runLine_;
            commentOutcome = IniLineOutcome_CommentOfPiece;
        } else if (run_.Open()) {
            runLine_ = fate.line;
        }
    }
    if (int result = reporter_.SettleComment(commentOutcome); result < 0)
        return result;
    return reporter_.Report(fate);
}

template <bool kKeepsLayout>
int TextReader<kKeepsLayout>::ReportOtherLine(ini::ClassifiedLine::Kind kind, IniLineFate fate) {
    switch (kind) {
    case ini::ClassifiedLine::kBlank: fate.outcome = IniLineOutcome_Blank; break;
    case ini::ClassifiedLine::kInvalidHeader: fate.outcome = IniLineOutcome_InvalidHeader; break;
    case ini::ClassifiedLine::kEmptyTag: fate.outcome = IniLineOutcome_EmptyTag; break;
    case ini::ClassifiedLine::kEmptyValue: fate.outcome = IniLineOutcome_EmptyValue; break;
    default: fate.outcome = IniLineOutcome_Unrecognised; break;
    }
    // The comment waiting becomes the head comment, or keeps waiting.
    bool becomesHead = !current_ && !ini_->headComment && pending_.Pending();
    if (int result = TakeOtherLine(); result < 0)
        return result;
    if (becomesHead)
        if (int result = reporter_.SettleComment(IniLineOutcome_Taken); result < 0)
            return result;
    return reporter_.Report(fate);
}

} // namespace

int ini::PieceNumber(const char *tag) {
    // Most tags fail the cheap test: " Line" and digits at the very end.
    const char *digits = tag + std::strlen(tag);
    while (digits > tag && toolbox::IsDigit(static_cast<unsigned char>(digits[-1])))
        --digits;
    if (*digits == '\0' || digits - tag < static_cast<std::ptrdiff_t>(kPieceMarkLength) ||
        std::memcmp(digits - kPieceMarkLength, kPieceMark, kPieceMarkLength) != 0)
        return -1;
    const char *mark = std::strstr(tag, kPieceMark);
    if (mark != digits - kPieceMarkLength)
        return -1;
    long long number = 0;
    for (const char *p = digits; *p; ++p) {
        if (!toolbox::IsDigit(static_cast<unsigned char>(*p)))
            return -1;
        number = number * 10 + (*p - '0');
        if (number > INT_MAX)
            return -1;
    }
    return static_cast<int>(number);
}

namespace {

// One item in place of the run of pieces items[first..last]: the base tag
// of the first piece, the values joined, the first piece's line, comment and
// quoting; the pieces are released.  Null, with the pieces untouched, when
// memory is short.
IniItem *JoinRun(toolbox::Arena &arena, const NamedList<IniItem> &items, int first, int last, ini::Layout *layout) {
    std::size_t total = 0;
    for (int i = first; i <= last; ++i)
        total += std::strlen(items.At(i)->Value());
    // The base tag is the text before the first " Line", as it stands: the
    // white space it may end in stays, and lookups ignore it.
    IniItem *head = items.At(first);
    auto baseLength = static_cast<std::size_t>(std::strstr(head->tag, kPieceMark) - head->tag);
    IniItem *item = ini::MakeItemUntrimmed(arena, head->tag, baseLength, nullptr, total);
    if (!item)
        return nullptr;
    char *end = item->Value();
    for (int i = first; i <= last; ++i) {
        const char *value = items.At(i)->Value();
        std::size_t length = std::strlen(value);
        std::memcpy(end, value, length);
        end += length;
    }
    item->line = head->line;
    item->quoted = head->quoted;
    item->comment = std::exchange(head->comment, nullptr);
    if (layout)
        layout->Joined(items, first, last, item);
    for (int i = first; i <= last; ++i)
        ini::DisposeItem(arena, items.At(i));
    return item;
}

// The last position of the run of pieces that begins at `first`: a piece
// numbered 1 and the pieces numbered otherwise that directly follow it.  0
// when no run begins there.
int RunOfPiecesEnd(const NamedList<IniItem> &items, int first) {
    ini::PieceRun run;
    run.Joins(ini::PieceNumber(items.At(first)->tag));
    if (!run.Open())
        return 0;
    int last = first;
    while (last < items.Count() && run.Joins(ini::PieceNumber(items.At(last + 1)->tag)))
        ++last;
    return last;
}

// Joins every run of pieces in every section.  -12 when memory is short;
// the runs joined so far stay.
int JoinAllMultiLineRuns(IniFile ini) {
    ini::Layout *layout = ini::KeptLayout(*ini);
    if (layout && !layout->KeepPiecesWhole())
        return IniError_OutOfMemory;
    int result = 0;
    for (IniSection *section : ini->sections) {
        NamedList<IniItem> &items = section->items;
        if (!items.ReplaceRuns([&](int first) { return RunOfPiecesEnd(items, first); },
                               [&](int first, int last) { return JoinRun(ini->arena, items, first, last, layout); })) {
            result = IniError_OutOfMemory;
            break;
        }
    }
    if (layout)
        layout->JoinsDone();
    return result;
}

struct CallerLines {
    IniLineReader reader;
    void *callbackData;
};

int NextCallerLine(void *source, char *line, const char **delivered, std::size_t *length, int *endOfFile,
                   int *lineNumber) {
    auto caller = static_cast<CallerLines *>(source);
    *delivered = line;
    line[0] = '\0';
    int result = caller->reader(caller->callbackData, line, kMaxLineLength, endOfFile, lineNumber);
    // A line function that overruns its limit or forgets the terminator
    // still leaves a bounded text.
    line[kMaxLineLength] = '\0';
    *length = std::strlen(line);
    return result;
}

int NextFileLine(void *source, char *buffer, const char **line, std::size_t *length, int *endOfFile, int *lineNumber) {
    auto lineFile = static_cast<LineFile>(source);
    int stored = 0;
    int result = ini::ReadLineInPlace(lineFile, buffer, kMaxLineLength, line, &stored, endOfFile);
    *length = static_cast<std::size_t>(stored);
    *lineNumber = LineFile_NumLinesRead(lineFile);
    return result;
}

int FileLineChanges(void *source, std::size_t length) {
    return ini::LastLineChanges(static_cast<LineFile>(source), length);
}

// The line reader's source over a file descriptor.  The line reader asks
// for 2 kB at a time.  The first few blocks are read straight into its
// block, without a stream between: a small file's load then takes no heap
// block, and a tenth fewer instructions than through a stream.  A longer
// file is read 64 kB at a time into a buffer of its own, and handed out
// from there: a system call for every 2 kB was a tenth of a large file's
// read.  Without memory for the buffer, every block is read straight.
class FileBytes {
  public:
    explicit FileBytes(int descriptor) : descriptor_(descriptor) {}
    FileBytes(const FileBytes &) = delete;
    FileBytes &operator=(const FileBytes &) = delete;
    ~FileBytes() { platform::CloseReadFile(descriptor_); }

    int Descriptor() const { return descriptor_; }
    // Up to `wanted` bytes into `block`; 0, or an errno.
    int Deliver(char *block, std::size_t wanted, std::size_t *delivered) {
        if (at_ == held_) {
            if (!Buffered())
                return platform::ReadFile(descriptor_, block, wanted, delivered);
            at_ = held_ = 0;
            if (int error = platform::ReadFile(descriptor_, buffer_.get(), kBufferSize, &held_))
                return error;
        }
        std::size_t count = held_ - at_ < wanted ? held_ - at_ : wanted;
        std::memcpy(block, buffer_.get() + at_, count);
        at_ += count;
        *delivered = count;
        return 0;
    }

  private:
    static constexpr int kStraightReads = 4;
    static constexpr std::size_t kBufferSize = 64 * 1024;

    // Whether the next bytes go through the buffer: false for the first
    // few blocks, and while there is no memory for it.
    bool Buffered() {
        if (straightReads_ < kStraightReads) {
            ++straightReads_;
            return false;
        }
        if (!buffer_)
            buffer_ = toolbox::AllocateOwned<char>(kBufferSize);
        return buffer_ != nullptr;
    }

    int descriptor_;
    int straightReads_ = 0;
    toolbox::Owned<char> buffer_;
    std::size_t at_ = 0, held_ = 0;
};

int ReadFileBlock(void *source, int maxBytes, int *bytesDelivered, char *buffer) {
    std::size_t got = 0;
    int error = static_cast<FileBytes *>(source)->Deliver(buffer, static_cast<std::size_t>(maxBytes), &got);
    *bytesDelivered = static_cast<int>(got);
    return error ? IniError_ErrorReadingFromFile : 0;
}

std::uint64_t FileBlockCount(void *source) {
    std::uint64_t size = 0;
    return platform::ReadFileSize(static_cast<FileBytes *>(source)->Descriptor(), &size) == 0 ? size : 0;
}

// The line reader's source over a caller's bytes, handed out as asked.
struct MemoryBytes {
    const char *next;
    std::size_t left;
};

int ReadMemoryBlock(void *source, int maxBytes, int *bytesDelivered, char *buffer) {
    auto bytes = static_cast<MemoryBytes *>(source);
    std::size_t count =
        bytes->left < static_cast<std::size_t>(maxBytes) ? bytes->left : static_cast<std::size_t>(maxBytes);
    if (count > 0)
        std::memcpy(buffer, bytes->next, count);
    bytes->next += count;
    bytes->left -= count;
    *bytesDelivered = static_cast<int>(count);
    return 0;
}

std::uint64_t MemoryBlockCount(void *source) { return static_cast<MemoryBytes *>(source)->left; }

// The lines of a read that keeps its text: the caller's lines are kept with
// a line end of the library's; a file's bytes are kept as the line reader
// is given them (but for the texts the records hold), and each line where
// the line reader found it.
struct KeptCallerLines {
    CallerLines caller;
    ini::Layout *layout;
};

int NextCallerLineKeepingLayout(void *source, char *buffer, const char **line, std::size_t *length, int *endOfFile,
                                int *lineNumber) {
    auto kept = static_cast<KeptCallerLines *>(source);
    int result = NextCallerLine(&kept->caller, buffer, line, length, endOfFile, lineNumber);
    if (result >= 0 && !*endOfFile && !kept->layout->AppendCallerLine(*line, *length))
        return IniError_OutOfMemory;
    return result;
}

// A byte stream read through the line reader: a file's descriptor or a
// caller's bytes in memory.
struct BlockSource {
    LineFileSource read;
    // How many bytes the stream holds: 0 when it cannot tell.
    std::uint64_t (*count)(void *value);
    void *value;

    std::uint64_t Count() const { return count(value); }
};

struct KeptFile {
    BlockSource blocks;
    LineFile lineFile;
    ini::Layout *layout;
};

int ReadFileBlockKeepingLayout(void *source, int maxBytes, int *bytesDelivered, char *buffer) {
    auto kept = static_cast<KeptFile *>(source);
    int result = kept->blocks.read(kept->blocks.value, maxBytes, bytesDelivered, buffer);
    if (result >= 0 && *bytesDelivered > 0 &&
        !kept->layout->AppendBytes(buffer, static_cast<std::size_t>(*bytesDelivered)))
        return IniError_OutOfMemory;
    return result;
}

int NextFileLineKeepingLayout(void *source, char *buffer, const char **line, std::size_t *length, int *endOfFile,
                              int *lineNumber) {
    auto kept = static_cast<KeptFile *>(source);
    int result = NextFileLine(kept->lineFile, buffer, line, length, endOfFile, lineNumber);
    if (result >= 0 && !*endOfFile &&
        !kept->layout->StartLine(static_cast<std::uint64_t>(kept->lineFile->offsetOfLastLine)))
        return IniError_OutOfMemory;
    return result;
}

// The layout a read into an object that keeps one records: the object's,
// when it holds neither a text kept nor any section.  Null otherwise: a later
// read adds its sections and items as new ones.
ini::Layout *LayoutToKeep(IniFile ini) {
    ini::Layout *layout = ini->layout;
    return ini->sections.Count() == 0 && layout->BeginText() ? layout : nullptr;
}

int FileLineChangesKeepingLayout(void *source, std::size_t length) {
    return FileLineChanges(static_cast<KeptFile *>(source)->lineFile, length);
}

// `layout`: the layout the read records (kKeepsLayout), or null.  `changes`
// may be null: the source cannot tell.
template <bool kKeepsLayout>
int Read(IniFile ini, NextLine next, LineChanges changes, void *source, ini::Layout *layout) {
    // Indexes are rebuilt once at the end rather than kept up to date
    // record by record.
    bool indexed = ini->sections.Index() != nullptr;
    if (indexed)
        Ini_DisableInternalSorting(ini);

    // Runs of pieces are joined in every section, those put before the read
    // too; in an object that was empty, only the items read can open one.
    bool hadSections = ini->sections.Count() > 0;
    TextReader<kKeepsLayout> reader(ini, layout);
    int result = reader.ReadAll(next, changes, source);
    if constexpr (kKeepsLayout)
        layout->EndText();
    // What was read was never judged as it will be written.
    ini->namesChecked = false;
    ini->sections.ReleaseRoom();
    if (result == 0 && (hadSections || reader.MayHoldPieces()))
        result = JoinAllMultiLineRuns(ini);
    // Sorting on means the lists are in name order, whatever happened:
    // lookups binary-search them and puts insert into them.
    if (ini->sections.Sorted())
        ini::SortObject(ini);
    // A section filter may have asked for indexes while the text was read.
    if (indexed || ini->sections.Index())
        Ini_SortInternally(ini);
    return result;
}

// A byte stream's lines into the object, as a file's are read: the bytes kept
// as they came when the object keeps its layout.
int ReadBlocks(IniFile ini, BlockSource blocks) {
    LineFileRecord lineFile;
    if (ini->layout)
        if (ini::Layout *layout = LayoutToKeep(ini)) {
            // The stream's size guides the kept text's growth.  Asked only
            // here, so that an ordinary read makes no extra call.
            layout->CarveStream(blocks.Count());
            KeptFile kept{blocks, &lineFile, layout};
            ini::StartLineFile(&lineFile, ReadFileBlockKeepingLayout, &kept);
            return Read<true>(ini, NextFileLineKeepingLayout, FileLineChangesKeepingLayout, &kept, layout);
        }
    ini::StartLineFile(&lineFile, blocks.read, blocks.value);
    return Read<false>(ini, NextFileLine, FileLineChanges, &lineFile, nullptr);
}

} // namespace

int Ini_ReadGeneric(IniFile ini, IniLineReader reader, void *callbackData) {
    if (!ini || !reader)
        return IniError_NullArgument;
    CallerLines caller{reader, callbackData};
    if (ini->layout)
        if (ini::Layout *layout = LayoutToKeep(ini)) {
            KeptCallerLines kept{caller, layout};
            return Read<true>(ini, NextCallerLineKeepingLayout, nullptr, &kept, layout);
        }
    return Read<false>(ini, NextCallerLine, nullptr, &caller, nullptr);
}

int Ini_ReadFromFile(IniFile ini, const char *path) {
    if (!ini)
        return IniError_NullArgument;
    int descriptor;
    if (!path || platform::OpenForReading(path, &descriptor) != 0)
        return IniError_FileNotOpenedForReading;
    FileBytes file(descriptor);
    return ReadBlocks(ini, {ReadFileBlock, FileBlockCount, &file});
}

int Ini_ReadFromMemory(IniFile ini, const char *text, long size) {
    if (!ini || size < 0 || (!text && size > 0))
        return IniError_NullArgument;
    MemoryBytes bytes{text, static_cast<std::size_t>(size)};
    return ReadBlocks(ini, {ReadMemoryBlock, MemoryBlockCount, &bytes});
}
