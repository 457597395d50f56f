// The kept layout of an object that keeps its text (Ini_SetKeepLayout): the
// bytes of the text read, where each of its lines starts, and what each line
// is to the object.  A write walks the lines: a line whose record is
// unchanged goes out as it stood, a changed item is rebuilt in its own line,
// and what the object holds beyond the text (new items, new sections) is
// written in between, where it belongs.
//
// Byte-exactness holds by construction: the kept bytes, with the texts the
// records hold, are exactly the bytes the text was given in, and a line runs
// from where the line reader found it to where the next one starts, so the
// line ends, the pairs of terminators, a byte-order mark and whatever the
// line reader cut or swallowed go out with the lines they came with.
//
// Most of a file is names and values, which the records hold already.  A
// file's item line is kept carved: without the bytes of its tag and its
// value, which the line takes back from its record when written, as long as
// the record stands unchanged; a header line likewise without its section's
// name.  The kept text of a file then costs the bytes around the names and
// values instead of the whole text again.
#pragma once

#include <cstddef>
#include <cstdint>

#include "model.h"
#include "toolbox/memory.h"
#include "toolbox/names.h"

namespace setwick::detail::ini {

class Layout {
  public:
    // What a line is to the object.  A comment line belongs to the record
    // that took it as its comment (or to none; kSectionComment: to a
    // section), an item's first line and the later lines of its pieces to
    // the item, a header to its section (to none when the section filter
    // refused it).
    enum class Role : std::uint8_t { kOther, kComment, kSectionComment, kHeader, kItem, kPiece };

    struct Line {
        std::uint32_t start; // offset of the line's first kept byte in the kept text
        // A carved line: where its tag stood in it, and the bytes between
        // the tag's end and the value.
        std::uint16_t tagAt;
        std::uint8_t valueGap;
        Role role : 3;
        bool removed : 1; // taken away with its record
        bool edited : 1;  // its item changed: rebuilt when written
        bool carved : 1;  // kept without the texts `owner` holds
        // A carved line's line end, when it is one of the usual ones, is
        // not kept either: the EndKind here says which it was.  (Bit fields
        // of one size share their byte under every compiler's layout.)
        std::uint8_t end : 2;
        const void *owner;
    };
    enum EndKind : unsigned { kEndKept, kEndLf, kEndCrLf, kEndCr };
    // A line of a large file costs this much beside its text.
    static_assert(sizeof(Line) == 16);
    // Where a text stands in a line: bytes from the line's first, and its
    // length.
    struct Place {
        std::size_t at;
        std::size_t length;
    };
    // The longest carved line, as it stood: room enough for a line the line
    // reader takes whole, a byte-order mark and a pair of terminators.
    static constexpr std::size_t kMaxCarvedLine = 1040;

    Layout() = default;
    Layout(const Layout &) = delete;
    Layout &operator=(const Layout &) = delete;

    // Whether a text is kept: the layout then decides how the object is
    // written.
    bool Kept() const { return kept_; }
    // Begins keeping the text of a read: false when one is kept already.
    bool BeginText();
    // The read is over: the kept text gives back the room it grew into.
    void EndText();
    // Forgets the kept text; the object is written in the library's layout.
    void Drop();

    // Recording a read.  False when memory is short (or the text passes
    // 4 GB).  Bytes the line reader was given, in order:
    bool AppendBytes(const char *bytes, std::size_t length);
    // The bytes come as a stream of about `size` bytes (0: not known) and
    // its item and header lines are carved: called before the first bytes.
    void CarveStream(std::uint64_t size) {
        carving_ = true;
        expectedSize_ = size;
    }
    // A line the line reader found at that offset of the bytes given.
    bool StartLine(std::uint64_t offset) {
        if (offset > streamLength_ || (lineCount_ == lineCapacity_ && !GrowLines()))
            return false;
        std::size_t start = offset;
        if (carving_) {
            SettleThrough(offset);
            start = keptLength_;
        }
        lines_.get()[lineCount_++] =
            Line{static_cast<std::uint32_t>(start), 0, 0, Role::kOther, false, false, false, kEndKept, nullptr};
        return true;
    }
    // A line of a caller's line function: kept with CR LF after it.
    bool AppendCallerLine(const char *line, std::size_t length);
    // The line last started is a comment line, pending for the next record.
    void PendingComment() {
        lines_.get()[lineCount_ - 1].role = Role::kComment;
        if (pendingFrom_ > lineCount_)
            pendingFrom_ = lineCount_ - 1;
    }
    // The pending comment lines belong to `owner` (a section when
    // `toSection`), or to no record.
    void GivePendingComment(const void *owner, bool toSection) {
        if (pendingFrom_ <= lineCount_)
            GiveComment(owner, toSection);
    }
    // The line last started is the header of `section` (null: refused), or
    // the line of `item`.  The places say where the record's texts stand in
    // the line; the line is carved of them.
    void HeaderLine(const IniSection *section, Place name) {
        MarkLast(Role::kHeader, section);
        if (carving_ && section)
            carve_ = {name, {name.at + name.length, 0}, true};
    }
    void ItemLine(const IniItem *item, Place tag, Place value) {
        MarkLast(Role::kItem, item);
        if (carving_)
            carve_ = {tag, value, true};
    }
    // The run of pieces items[first..last] is about to be joined into
    // `joined`: their lines, and the comment lines of the pieces, belong to
    // the joined item.  JoinsDone() after the last run of a read.
    void Joined(const NamedList<IniItem> &items, int first, int last, const IniItem *joined);
    // Before the joins of a read: the carved lines of pieces, whose records
    // the joins release, are kept whole again.  False when memory is short.
    bool KeepPiecesWhole();
    void JoinsDone() {
        entries_.reset();
        entryCount_ = 0;
        indexed_ = false;
    }

    // Changes made to the object.
    void ItemChanged(const IniItem *item);
    void ItemRemoved(const IniItem *item);
    void SectionRemoved(const IniSection *section);

    // For the writer.
    const char *Text() const { return text_.get(); }
    std::size_t TextLength() const { return textLength_; }
    std::size_t LineCount() const { return lineCount_; }
    const Line &LineAt(std::size_t index) const { return lines_.get()[index]; }
    // Where the kept bytes of line `index` end: the start of the next one,
    // or the end of the text.
    std::size_t LineEnd(std::size_t index) const {
        return index + 1 < lineCount_ ? lines_.get()[index + 1].start : textLength_;
    }
    // Line `index` as it stood: what it holds, up to its first terminator,
    // and its line end, from there to where the next line starts.  A line
    // kept whole is in the kept text; a carved one is rebuilt in `scratch`
    // (kMaxCarvedLine bytes), with its record's texts while the record
    // stands unchanged, and with a one-byte stand-in for each once it
    // changed or went: the line then still reads as what it was, in the
    // frame it had.  The line end is never in the scratch: it stays good
    // while the scratch is reused.
    struct Bytes {
        toolbox::Span text;
        toolbox::Span end;
    };
    Bytes LineBytes(std::size_t index, char *scratch) const;
    // Builds the index from records to their lines; false when memory is
    // short.
    bool IndexOwners();
    // Whether the record has a line of the text that is still there.  Needs
    // the index.
    bool Holds(const void *owner) const;
    // Whether a write makes the item's lines: a new item, or a changed one.
    // Needs the index.
    bool Rebuilds(const IniItem *item) const;

  private:
    struct OwnerEntry {
        const void *owner;
        std::uint32_t line;
    };
    bool GrowLines();
    // The stream's bytes up to `end` are the last line's, or, before the
    // first line, what the line reader swallowed: they move to the end of
    // the kept text, carved when the line may be.
    void SettleThrough(std::uint64_t end);
    std::size_t ExpectedTextLength(std::size_t adding) const;
    void GiveComment(const void *owner, bool toSection);
    void MarkLast(Role role, const void *owner) {
        Line &line = lines_.get()[lineCount_ - 1];
        line.role = role;
        line.owner = owner;
    }
    // Calls mark(line index) for each line of the owner; through the index
    // when it can be had, by a walk of all lines otherwise.
    template <typename Mark> void ForEachLineOf(const void *owner, Mark mark);
    // The same for an item of the read going on.
    template <typename Mark> void ForEachLineOfItemRead(const IniItem *item, Mark mark);
    // First index entry of the owner, or entryCount_.
    std::size_t FirstEntry(const void *owner) const;

    // The kept text.  While a stream is carved, the settled lines come
    // first, up to keptLength_; the stream's bytes not yet settled follow
    // from rawAt_ (stream offset rawOffset_) to textLength_, and are moved
    // down to keptLength_ before more are added.
    toolbox::Owned<char> text_;
    std::size_t textLength_ = 0;
    std::size_t textCapacity_ = 0;
    std::size_t keptLength_ = 0;
    std::size_t rawAt_ = 0;
    std::uint64_t rawOffset_ = 0;
    std::uint64_t streamLength_ = 0; // bytes given so far
    std::uint64_t expectedSize_ = 0;
    // Where the last line holds its record's texts, while it may be carved.
    struct PendingCarve {
        Place tag, value;
        bool pending = false;
    } carve_;
    bool carving_ = false;
    toolbox::Owned<Line> lines_;
    std::size_t lineCount_ = 0;
    std::size_t lineCapacity_ = 0;
    // The first pending comment line; past every line when none is pending.
    std::size_t pendingFrom_ = static_cast<std::size_t>(-1);
    // Records to lines, in the order of the records' addresses.  Built when
    // first needed; owners never change after it, except by the joins of a
    // read, which drop it when they are done.
    toolbox::Owned<OwnerEntry> entries_;
    std::size_t entryCount_ = 0;
    bool indexed_ = false;
    bool kept_ = false;
};

// Frees a layout made by Ini_SetKeepLayout; null does nothing.
void DisposeLayout(Layout *layout);

// The object's layout when it keeps one of a text read; null otherwise.
inline Layout *KeptLayout(const IniFileRecord &ini) { return ini.layout && ini.layout->Kept() ? ini.layout : nullptr; }

// The line end of the lines a write makes where no kept text lends one: LF
// when the object keeps its layout and asked for it (Ini_SetNewLineEnd), the
// library's CR LF otherwise.
inline toolbox::Span MadeLineEnd(const IniFileRecord &ini) {
    return ini.layout && ini.newLinesEndLf ? toolbox::Span{"\n", 1} : toolbox::Span{"\r\n", 2};
}

// Where the lines of a kept layout go: a file takes each line with its own
// line end, a caller's line function the line alone.
struct LayoutSink {
    // Takes the line's `length` bytes (not terminated) and its line end
    // (empty: none): 0 or more, or a negative code that stops the write.
    int (*put)(void *target, const char *text, std::size_t length, const char *end, std::size_t endLength);
    void *target;
    // False: line ends are not written, nor the line ends the line reader
    // swallowed before the first line.
    bool takesLineEnds;

    int Put(const char *text, std::size_t length, const char *end, std::size_t endLength) const {
        return put(target, text, length, end, endLength);
    }
};

// Writes the object through its kept layout: the first negative code, or
// what the sink's last call returned (0 when nothing was written).
int WriteKeptLayout(const IniFileRecord &ini, const LayoutSink &sink);

} // namespace setwick::detail::ini
namespace ini = setwick::detail::ini;
