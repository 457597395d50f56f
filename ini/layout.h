// The kept layout of an object that keeps its text (Ini_SetKeepLayout): the
// bytes of the text read, where each of its lines starts, and what each line
// is to the object.  A write walks the lines: a line whose record is
// unchanged goes out as it stood, a changed item is rebuilt in its own line,
// and what the object holds beyond the text (new items, new sections) is
// written in between, where it belongs.
//
// Byte-exactness holds by construction: the kept bytes are exactly the bytes
// the text was given in, and a line runs from where the line reader found it
// to where the next one starts, so the line ends, the pairs of terminators,
// a byte-order mark and whatever the line reader cut or swallowed go out
// with the lines they came with.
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
        std::uint32_t start; // offset of the line's first byte in the kept text
        Role role;
        bool removed; // taken away with its record
        bool edited;  // its item changed: rebuilt when written
        const void *owner;
    };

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
    // Room for a text of `size` bytes, made before its bytes come: the
    // text of a large file then takes one copy instead of a copy per
    // doubling.  Only a hint: when memory is short the text grows as
    // bytes come.
    void ReserveText(std::uint64_t size);
    // A line the line reader found at that offset of the bytes given.
    bool StartLine(std::uint64_t offset) {
        if (offset > textLength_ || (lineCount_ == lineCapacity_ && !GrowLines()))
            return false;
        lines_.get()[lineCount_++] = Line{static_cast<std::uint32_t>(offset), Role::kOther, false, false, nullptr};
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
    // The line last started is the header of `section` (null: refused) or
    // the line of `item`.
    void HeaderLine(const IniSection *section) { MarkLast(Role::kHeader, section); }
    void ItemLine(const IniItem *item) { MarkLast(Role::kItem, item); }
    // The run of pieces items[first..last] is about to be joined into
    // `joined`: their lines, and the comment lines of the pieces, belong to
    // the joined item.  JoinsDone() after the last run of a read.
    void Joined(const NamedList<IniItem> &items, int first, int last, const IniItem *joined);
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
    // Where line `index` ends: the start of the next one, or the end of the
    // text.
    std::size_t LineEnd(std::size_t index) const {
        return index + 1 < lineCount_ ? lines_.get()[index + 1].start : textLength_;
    }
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

    toolbox::Owned<char> text_;
    std::size_t textLength_ = 0;
    std::size_t textCapacity_ = 0;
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
