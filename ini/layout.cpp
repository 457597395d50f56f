// Keeping the layout of the text an object was read from: recording the
// bytes and the lines while the reader reads, and following the changes made
// to the object afterwards.
#include "layout.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <new>
#include <utility>

#include "line_file.h"

namespace setwick::detail::ini {

namespace {

constexpr std::size_t kMaxKeptText = UINT32_MAX;

} // namespace

bool Layout::BeginText() {
    if (kept_)
        return false;
    kept_ = true;
    return true;
}

void Layout::Drop() {
    text_.reset();
    textLength_ = textCapacity_ = keptLength_ = rawAt_ = 0;
    rawOffset_ = streamLength_ = expectedSize_ = 0;
    carve_.pending = carving_ = false;
    lines_.reset();
    lineCount_ = lineCapacity_ = 0;
    entries_.reset();
    entryCount_ = 0;
    indexed_ = false;
    pendingFrom_ = static_cast<std::size_t>(-1);
    kept_ = false;
}

bool Layout::AppendBytes(const char *bytes, std::size_t length) {
    // An empty line may come first, while the text has no block yet, and
    // memcpy takes no null pointer even for no bytes.
    if (length == 0)
        return true;
    if (rawAt_ > keptLength_) {
        // The bytes not settled yet, at most a block's worth, close up on
        // the lines settled, so that the text holds no gap.
        std::memmove(text_.get() + keptLength_, text_.get() + rawAt_, textLength_ - rawAt_);
        textLength_ -= rawAt_ - keptLength_;
        rawAt_ = keptLength_;
    }
    if (length > kMaxKeptText - textLength_ ||
        !toolbox::GrowOwned(text_, textCapacity_, textLength_ + length, ExpectedTextLength(length)))
        return false;
    std::memcpy(text_.get() + textLength_, bytes, length);
    textLength_ += length;
    streamLength_ += length;
    if (!carving_)
        keptLength_ = rawAt_ = textLength_;
    return true;
}

// The room the text is likely to need in the end, from how much the lines
// settled so far kept of the stream: growing to it, rather than doubling,
// keeps the read's peak near what the layout holds after.  0 when there is
// nothing to go by.
std::size_t Layout::ExpectedTextLength(std::size_t adding) const {
    if (expectedSize_ <= rawOffset_ || rawOffset_ == 0 || expectedSize_ > kMaxKeptText)
        return 0;
    double kept =
        static_cast<double>(keptLength_) * static_cast<double>(expectedSize_) / static_cast<double>(rawOffset_);
    return static_cast<std::size_t>(kept) + (textLength_ - rawAt_) + adding;
}

namespace {

// Moves bytes down the kept text, to at or before where they are.  Most of
// what a carved line keeps is a few bytes, for which a call, or a loop made
// for many, costs more than the copy: up to 8 go as one word where the word
// stored clobbers nothing still wanted (before `live`) and the word loaded
// lies within the block (before `readable`).
inline char *MoveDown(char *to, const char *from, std::size_t length, const char *live, const char *readable) {
    if (length <= 8 && to + 8 <= live && from + 8 <= readable) {
        std::uint64_t word;
        std::memcpy(&word, from, 8);
        std::memcpy(to, &word, 8);
        return to + length;
    }
    if (length > 16) {
        std::memmove(to, from, length);
        return to + length;
    }
#if defined(__clang__)
#pragma clang loop vectorize(disable) unroll(disable)
#endif
    for (std::size_t i = 0; i < length; ++i)
        to[i] = from[i];
    return to + length;
}

inline bool IsTerminator(char c) { return IsLineTerminator(static_cast<unsigned char>(c)); }

// A carved item line of a piece of a long value: the read's joins release
// its record.
bool IsCarvedPiece(const Layout::Line &line) {
    return line.carved && line.role == Layout::Role::kItem &&
           PieceNumber(static_cast<const IniItem *>(line.owner)->tag) >= 0;
}

// The usual line ends, as EndKind numbers them.
constexpr toolbox::Span kEnds[] = {{"", 0}, {"\n", 1}, {"\r\n", 2}, {"\r", 1}};

// The kind of line end the `length` bytes after a value end in: a usual one
// that all the terminators at their end make up, or kEndKept.
inline unsigned EndKindOf(const char *tail, std::size_t length) {
    char last = length > 0 ? tail[length - 1] : 'x';
    char before = length > 1 ? tail[length - 2] : 'x';
    char third = length > 2 ? tail[length - 3] : 'x';
    if (last == '\n')
        return before == '\r' ? (IsTerminator(third) ? Layout::kEndKept : Layout::kEndCrLf)
                              : (IsTerminator(before) ? Layout::kEndKept : Layout::kEndLf);
    return last == '\r' && !IsTerminator(before) ? Layout::kEndCr : Layout::kEndKept;
}

} // namespace

void Layout::SettleThrough(std::uint64_t end) {
    auto length = static_cast<std::size_t>(end - rawOffset_);
    const char *raw = text_.get() + rawAt_;
    const char *rawEnd = raw + length;
    const char *readable = text_.get() + textCapacity_;
    char *kept = text_.get() + keptLength_;
    rawAt_ += length;
    rawOffset_ = end;
    // The places are those of the line as the line reader handed it out,
    // and it hands out a line's own bytes, from where the line starts, a
    // prefix of them when it cuts the line: the record's texts are the
    // bytes there.  (The layout fuzz target holds every text written back
    // unchanged to its bytes.)  A line keeps at least its separator.
    const Place tag = carve_.tag, value = carve_.value;
    std::size_t tagEnd = tag.at + tag.length, valueEnd = value.at + value.length;
    if (std::exchange(carve_.pending, false) && length <= kMaxCarvedLine && tagEnd <= value.at &&
        value.at - tagEnd <= UINT8_MAX && valueEnd <= length && tag.length > 0 && length > tag.length + value.length) {
        Line &line = lines_.get()[lineCount_ - 1];
        line.tagAt = static_cast<std::uint16_t>(tag.at);
        line.valueGap = static_cast<std::uint8_t>(value.at - tagEnd);
        line.carved = true;
        // What stood before the tag, between tag and value, and after the
        // value, in that order.
        if (tag.at > 0)
            kept = MoveDown(kept, raw, tag.at, raw + tagEnd, readable);
        kept = MoveDown(kept, raw + tagEnd, line.valueGap, raw + valueEnd, readable);
        unsigned end = EndKindOf(raw + valueEnd, length - valueEnd);
        line.end = static_cast<std::uint8_t>(end) & 3;
        kept = MoveDown(kept, raw + valueEnd, length - valueEnd - kEnds[end].length, rawEnd, readable);
    } else {
        kept = kept == raw ? kept + length : MoveDown(kept, raw, length, rawEnd, readable);
    }
    keptLength_ = static_cast<std::size_t>(kept - text_.get());
}

bool Layout::KeepPiecesWhole() {
    // Pieces are rare: most texts hold none, and go without a new text.
    std::size_t added = 0;
    for (std::size_t i = 0; i < lineCount_; ++i)
        if (const Line &line = lines_.get()[i]; IsCarvedPiece(line)) {
            const auto &item = *static_cast<const IniItem *>(line.owner);
            added += item.TagLength() + std::strlen(item.Value()) + kEnds[line.end].length;
        }
    if (added == 0)
        return true;
    toolbox::Owned<char> text = toolbox::AllocateOwned<char>(textLength_ + added);
    if (!text)
        return false;
    std::size_t firstStart = lineCount_ > 0 ? lines_.get()[0].start : textLength_;
    std::memcpy(text.get(), text_.get(), firstStart);
    char *end = text.get() + firstStart;
    for (std::size_t i = 0; i < lineCount_; ++i) {
        Line &line = lines_.get()[i];
        const char *kept = text_.get() + line.start;
        std::size_t keptLength = LineEnd(i) - line.start;
        bool whole = IsCarvedPiece(line);
        std::size_t start = static_cast<std::size_t>(end - text.get());
        if (whole) {
            // Rebuilt in place: the line's text, then its end.
            Bytes bytes = LineBytes(i, end);
            end += bytes.text.length;
            std::memcpy(end, bytes.end.begin, bytes.end.length);
            end += bytes.end.length;
            line.carved = false;
            line.end = kEndKept;
        } else {
            std::memcpy(end, kept, keptLength);
            end += keptLength;
        }
        line.start = static_cast<std::uint32_t>(start);
    }
    text_ = std::move(text);
    textLength_ = textCapacity_ = keptLength_ = static_cast<std::size_t>(end - text_.get());
    return true;
}

Layout::Bytes Layout::LineBytes(std::size_t index, char *scratch) const {
    const Line &line = lines_.get()[index];
    const char *kept = text_.get() + line.start;
    const char *keptEnd = text_.get() + LineEnd(index);
    if (!line.carved) {
        const char *end = kept;
        while (end < keptEnd && !IsTerminator(*end))
            ++end;
        return {{kept, static_cast<std::size_t>(end - kept)}, {end, static_cast<std::size_t>(keptEnd - end)}};
    }
    toolbox::Span tag{"t", 1}, value{"v", 1};
    if (line.role == Role::kHeader) {
        // A section's name, the only text a header holds, never changes.
        const char *name = line.removed ? "s" : static_cast<const IniSection *>(line.owner)->name;
        tag = {name, std::strlen(name)};
        value = {"", 0};
    } else if (!line.removed && !line.edited) {
        const auto &item = *static_cast<const IniItem *>(line.owner);
        tag = {item.tag, item.TagLength()};
        value = {item.Value(), std::strlen(item.Value())};
    }
    char *end = scratch;
    auto put = [&end](const char *bytes, std::size_t length) {
        std::memcpy(end, bytes, length);
        end += length;
    };
    put(kept, line.tagAt);
    put(tag.begin, tag.length);
    put(kept + line.tagAt, line.valueGap);
    put(value.begin, value.length);
    // What follows the value up to the line end, which the tag and the
    // value, or their stand-ins, hold no terminator of.
    const char *rest = kept + line.tagAt + line.valueGap;
    const char *restEnd = rest;
    while (restEnd < keptEnd && !IsTerminator(*restEnd))
        ++restEnd;
    put(rest, static_cast<std::size_t>(restEnd - rest));
    toolbox::Span lineEnd =
        line.end != kEndKept ? kEnds[line.end] : toolbox::Span{restEnd, static_cast<std::size_t>(keptEnd - restEnd)};
    return {{scratch, static_cast<std::size_t>(end - scratch)}, lineEnd};
}

// While a stream of known size is read, the lines to come are about as
// many per byte as those so far.  Growing the lines to that estimate, where
// doubling would reach up to twice as far, keeps the read's peak near what
// the layout holds after EndText gives back the room left over: 16 bytes a
// line, as much as the text kept of a file of short lines.
bool Layout::GrowLines() {
    std::size_t expected = 0;
    if (streamLength_ > 0 && expectedSize_ > streamLength_) {
        double estimate =
            static_cast<double>(lineCount_) * static_cast<double>(expectedSize_) / static_cast<double>(streamLength_);
        if (estimate < 2.0 * static_cast<double>(lineCapacity_))
            expected = static_cast<std::size_t>(estimate); // beyond that, doubling
    }
    return toolbox::GrowOwned(lines_, lineCapacity_, lineCount_ + 1, expected);
}

void Layout::EndText() {
    if (carving_) {
        SettleThrough(streamLength_);
        textLength_ = keptLength_;
        carving_ = false;
    }
    // A failed shrink leaves the larger block, which is as good.
    if (textLength_ > 0 && textLength_ < textCapacity_ && toolbox::ReallocateOwned(text_, textLength_))
        textCapacity_ = textLength_;
    if (lineCount_ > 0 && lineCount_ < lineCapacity_ && toolbox::ReallocateOwned(lines_, lineCount_))
        lineCapacity_ = lineCount_;
}

bool Layout::AppendCallerLine(const char *line, std::size_t length) {
    std::size_t start = textLength_;
    // The library's own line end: a file write puts it after every line.
    return AppendBytes(line, length) && AppendBytes("\r\n", 2) && StartLine(start);
}

void Layout::GiveComment(const void *owner, bool toSection) {
    for (std::size_t i = pendingFrom_; i < lineCount_; ++i) {
        Line &line = lines_.get()[i];
        if (line.role == Role::kComment && !line.owner) {
            line.owner = owner;
            if (toSection && owner)
                line.role = Role::kSectionComment;
        }
    }
    pendingFrom_ = static_cast<std::size_t>(-1);
}

bool Layout::IndexOwners() {
    if (indexed_)
        return true;
    std::size_t owned = 0;
    for (std::size_t i = 0; i < lineCount_; ++i)
        owned += lines_.get()[i].owner != nullptr;
    toolbox::Owned<OwnerEntry> entries = toolbox::AllocateOwned<OwnerEntry>(owned > 0 ? owned : 1);
    if (!entries)
        return false;
    std::size_t count = 0;
    for (std::size_t i = 0; i < lineCount_; ++i)
        if (lines_.get()[i].owner)
            entries.get()[count++] = OwnerEntry{lines_.get()[i].owner, static_cast<std::uint32_t>(i)};
    std::sort(entries.get(), entries.get() + count, [](const OwnerEntry &a, const OwnerEntry &b) {
        return std::less<const void *>()(a.owner, b.owner) || (a.owner == b.owner && a.line < b.line);
    });
    entries_ = std::move(entries);
    entryCount_ = count;
    indexed_ = true;
    return true;
}

std::size_t Layout::FirstEntry(const void *owner) const {
    const OwnerEntry *begin = entries_.get(), *end = begin + entryCount_;
    const OwnerEntry *found = std::lower_bound(begin, end, owner, [](const OwnerEntry &entry, const void *wanted) {
        return std::less<const void *>()(entry.owner, wanted);
    });
    return static_cast<std::size_t>(found - begin);
}

template <typename Mark> void Layout::ForEachLineOf(const void *owner, Mark mark) {
    if (IndexOwners()) {
        for (std::size_t e = FirstEntry(owner); e < entryCount_ && entries_.get()[e].owner == owner; ++e)
            if (lines_.get()[entries_.get()[e].line].owner == owner)
                mark(entries_.get()[e].line);
        return;
    }
    // Without memory for the index, a walk of every line finds them too.
    for (std::size_t i = 0; i < lineCount_; ++i)
        if (lines_.get()[i].owner == owner)
            mark(i);
}

bool Layout::Holds(const void *owner) const {
    for (std::size_t e = FirstEntry(owner); e < entryCount_ && entries_.get()[e].owner == owner; ++e)
        if (const Line &line = lines_.get()[entries_.get()[e].line]; !line.removed && line.owner == owner)
            return true;
    return false;
}

bool Layout::Rebuilds(const IniItem *item) const {
    bool held = false;
    for (std::size_t e = FirstEntry(item); e < entryCount_ && entries_.get()[e].owner == item; ++e) {
        const Line &line = lines_.get()[entries_.get()[e].line];
        if (line.removed || line.owner != item)
            continue;
        if (line.edited)
            return true;
        held = true;
    }
    return !held;
}

template <typename Mark> void Layout::ForEachLineOfItemRead(const IniItem *item, Mark mark) {
    // A file's line numbers count the lines as the layout does: the item's
    // line, and the comment lines it took, above it up to the line of the
    // record before, are found where they are.  A caller's numbers are its
    // own, and the lines are searched for.
    auto at = static_cast<std::size_t>(item->line - 1);
    if (item->line < 1 || at >= lineCount_ || lines_.get()[at].owner != item) {
        ForEachLineOf(item, mark);
        return;
    }
    mark(at);
    while (at-- > 0) {
        const Line &line = lines_.get()[at];
        if (line.role != Role::kComment && line.role != Role::kOther)
            break;
        if (line.owner == item)
            mark(at);
    }
}

void Layout::Joined(const NamedList<IniItem> &items, int first, int last, const IniItem *joined) {
    // When the lines are searched for, the index stays in use for the rest
    // of the joins: it is searched for pieces alone, whose entries are
    // right, and each line found is checked against its owner.
    // JoinsDone() drops it, since the joined items have no entries.
    for (int k = first; k <= last; ++k)
        ForEachLineOfItemRead(items.At(k), [&](std::size_t i) {
            Line &line = lines_.get()[i];
            line.owner = joined;
            if (k > first && line.role == Role::kItem)
                line.role = Role::kPiece;
        });
}

void Layout::ItemChanged(const IniItem *item) {
    ForEachLineOf(item, [&](std::size_t i) {
        Line &line = lines_.get()[i];
        if (line.role == Role::kItem || line.role == Role::kPiece)
            line.edited = true;
    });
}

void Layout::ItemRemoved(const IniItem *item) {
    ForEachLineOf(item, [&](std::size_t i) { lines_.get()[i].removed = true; });
}

void Layout::SectionRemoved(const IniSection *section) {
    // The section's comment lines and its header, then everything up to what
    // belongs to the next section: its comment lines or its header.
    std::size_t header = lineCount_;
    ForEachLineOf(section, [&](std::size_t i) {
        lines_.get()[i].removed = true;
        if (lines_.get()[i].role == Role::kHeader)
            header = i;
    });
    for (std::size_t i = header + 1; i < lineCount_; ++i) {
        Line &line = lines_.get()[i];
        if ((line.role == Role::kHeader && line.owner) || line.role == Role::kSectionComment)
            break;
        line.removed = true;
    }
}

} // namespace setwick::detail::ini

namespace setwick::detail::ini {

void DisposeLayout(Layout *layout) {
    if (layout) {
        layout->~Layout();
        toolbox::Release(layout);
    }
}

} // namespace setwick::detail::ini

int Ini_SetKeepLayout(IniFile ini, int keep) {
    if (!ini)
        return IniError_NullArgument;
    int previous = ini->layout ? 1 : 0;
    if (keep && !ini->layout) {
        void *block = toolbox::Allocate(sizeof(ini::Layout));
        if (!block)
            return IniError_OutOfMemory;
        ini->layout = new (block) ini::Layout();
    } else if (!keep && ini->layout) {
        ini::DisposeLayout(std::exchange(ini->layout, nullptr));
    }
    return previous;
}
