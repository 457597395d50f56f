// Keeping the layout of the text an object was read from: recording the
// bytes and the lines while the reader reads, and following the changes made
// to the object afterwards.
#include "layout.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <new>
#include <utility>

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
    textLength_ = textCapacity_ = 0;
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
    if (length > kMaxKeptText - textLength_ || !toolbox::GrowOwned(text_, textCapacity_, textLength_ + length))
        return false;
    std::memcpy(text_.get() + textLength_, bytes, length);
    textLength_ += length;
    return true;
}

void Layout::ReserveText(std::uint64_t size) {
    if (size <= kMaxKeptText)
        toolbox::GrowOwned(text_, textCapacity_, static_cast<std::size_t>(size));
}

// While a file is read, its text has its room reserved from the file's
// size, and the lines to come are about as many per byte as those so far.
// Growing the lines to that estimate, where doubling would reach up to
// twice as far, keeps the read's peak near what the layout holds after
// EndText gives back the room left over: 16 bytes a line, nearly as much as
// the text itself in a file of short lines.
bool Layout::GrowLines() {
    std::size_t expected = 0;
    if (textLength_ > 0 && textCapacity_ > textLength_) {
        double estimate =
            static_cast<double>(lineCount_) * static_cast<double>(textCapacity_) / static_cast<double>(textLength_);
        if (estimate < 2.0 * static_cast<double>(lineCapacity_))
            expected = static_cast<std::size_t>(estimate); // beyond that, doubling
    }
    return toolbox::GrowOwned(lines_, lineCapacity_, lineCount_ + 1, expected);
}

void Layout::EndText() {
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
