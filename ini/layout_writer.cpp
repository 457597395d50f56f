// Writing an object through the layout of the text it was read from: the
// lines of the text in their order, each as it stood unless its record
// changed or went; a changed item rebuilt in its own line; new items after
// the last item of their section; new sections at the end.
#include <cstring>

#include "item_lines.h"
#include "layout.h"
#include "line_classifier.h"
#include "model.h"
#include "name_check.h"
#include "toolbox/names.h"

namespace setwick::detail::ini {

namespace {

using Role = Layout::Role;

// The line end new lines take: that of the text's first ended line; the
// object's made line end for a text without one.
toolbox::Span FileLineEnd(const IniFileRecord &ini, const Layout &layout) {
    char scratch[Layout::kMaxCarvedLine];
    for (std::size_t i = 0; i < layout.LineCount(); ++i)
        if (Layout::Bytes line = layout.LineBytes(i, scratch); line.end.length > 0)
            return line.end;
    return MadeLineEnd(ini);
}

// Whether the text sets its sections apart with a blank line: the line
// before its last header but the first line is blank.  A text whose only
// header opens it, or that has none, is taken to do so when it holds
// anything.
bool SetsSectionsApart(const Layout &layout) {
    char scratch[Layout::kMaxCarvedLine];
    for (std::size_t i = layout.LineCount(); i-- > 1;)
        if (layout.LineAt(i).role == Role::kHeader) {
            Layout::Bytes before = layout.LineBytes(i - 1, scratch);
            return toolbox::TrimSpace(before.text.begin, before.text.length).length == 0;
        }
    return layout.LineCount() > 0;
}

// Where the new items of a section go: after this line.
struct Anchor {
    const IniSection *section;
    std::size_t line;
};

class KeptLayoutWriter {
  public:
    KeptLayoutWriter(const IniFileRecord &ini, Layout &layout, const LayoutSink &sink)
        : ini_(ini), layout_(layout), sink_(sink), fileEnd_(FileLineEnd(ini, layout)) {}

    int Write();

  private:
    bool PutLine(toolbox::Span text, toolbox::Span end);
    bool PutKeptLine(std::size_t index);
    bool PutChangedItem(std::size_t index);
    bool PutNewItems(const Anchor &anchor);
    bool PutNewSections();
    // The frame of the item line at `index` when the item's tag still reads
    // back in it, with the line's trailing remark when keepRemark is set;
    // the library's otherwise.  It holds on to frameScratch_.
    ItemFrame FrameOf(std::size_t index, const IniItem &item, bool keepRemark);
    // The end of the last line of the item whose first line is at `index`.
    toolbox::Span LastEndOf(std::size_t index);
    // Anchors of the sections of the text, in line order; false when memory
    // is short.
    bool FindAnchors();

    // Hands generated lines to the sink, each with the line end the one
    // after it decides: every line but the last takes `between`, the last
    // `last`.
    class Generated {
      public:
        Generated(KeptLayoutWriter &writer, toolbox::Span between)
            : writer_(writer), between_(between), output_(Take, this) {}
        LineOutput &Output() { return output_; }
        bool Finish(toolbox::Span last) { return !held_ || writer_.PutLine({line_, length_}, last); }

      private:
        static int Take(void *self, const char *text) {
            auto generated = static_cast<Generated *>(self);
            if (generated->held_ &&
                !generated->writer_.PutLine({generated->line_, generated->length_}, generated->between_))
                return generated->writer_.result_;
            return generated->Hold(text);
        }
        int Hold(const char *text) {
            length_ = std::strlen(text);
            if (length_ > sizeof line_ - 1) {
                // Only comments can be longer than a line: they go at once.
                held_ = false;
                return writer_.PutLine({text, length_}, between_) ? 0 : writer_.result_;
            }
            std::memcpy(line_, text, length_ + 1);
            held_ = true;
            return 0;
        }

        KeptLayoutWriter &writer_;
        toolbox::Span between_;
        LineOutput output_;
        char line_[kMaxLineLength + 1];
        std::size_t length_ = 0;
        bool held_ = false;
    };

    const IniFileRecord &ini_;
    Layout &layout_;
    const LayoutSink &sink_;
    const toolbox::Span fileEnd_;
    toolbox::Owned<Anchor> anchors_;
    std::size_t anchorCount_ = 0;
    // The last line went out without a line end (the text's last line had
    // none): a line after it gives it one.
    bool endMissing_ = false;
    int result_ = 0;
    // Carved lines rebuilt: one for a line written, one for the frame of
    // the lines made while it is in use.
    char lineScratch_[Layout::kMaxCarvedLine];
    char frameScratch_[Layout::kMaxCarvedLine];
};

bool KeptLayoutWriter::PutLine(toolbox::Span text, toolbox::Span end) {
    if (endMissing_ && (result_ = sink_.Put("", 0, fileEnd_.begin, fileEnd_.length)) < 0)
        return false;
    result_ = sink_.Put(text.begin, text.length, end.begin, end.length);
    endMissing_ = end.length == 0;
    return result_ >= 0;
}

bool KeptLayoutWriter::PutKeptLine(std::size_t index) {
    Layout::Bytes line = layout_.LineBytes(index, lineScratch_);
    return PutLine(line.text, line.end);
}

ItemFrame KeptLayoutWriter::FrameOf(std::size_t index, const IniItem &item, bool keepRemark) {
    Layout::Bytes line = layout_.LineBytes(index, frameScratch_);
    LineClassifier classifier(ini_);
    ClassifiedLine read = classifier.Classify(line.text.begin, line.text.length);
    if (read.kind != ClassifiedLine::kItem)
        return LibraryFrame(ini_);
    ItemFrame frame{{line.text.begin, static_cast<std::size_t>(read.name.begin - line.text.begin)},
                    {read.name.begin + read.name.length,
                     static_cast<std::size_t>(read.value.begin - (read.name.begin + read.name.length))},
                    keepRemark ? read.remark : toolbox::Span{"", 0}};
    if (frame.indent.length + frame.separator.length > ItemLines::kMaxFrameLength)
        return LibraryFrame(ini_);
    // The tag must read back in the frame as it does in the library's.
    char test[ItemLines::kMaxFrameLength + kMaxNameLength + 2];
    std::size_t tagLength = toolbox::WholeCharacters(item.tag, std::strlen(item.tag), kMaxNameLength);
    char *end = test;
    std::memcpy(end, frame.indent.begin, frame.indent.length);
    end += frame.indent.length;
    std::memcpy(end, item.tag, tagLength);
    end += tagLength;
    std::memcpy(end, frame.separator.begin, frame.separator.length);
    end += frame.separator.length;
    *end++ = 'x';
    ClassifiedLine back = classifier.Classify(test, static_cast<std::size_t>(end - test));
    toolbox::Span expected = toolbox::TrimSpace(item.tag, tagLength);
    toolbox::Span stored = StoredName(back.name);
    bool comesBack = back.kind == ClassifiedLine::kItem && stored.length == expected.length &&
                     std::memcmp(stored.begin, expected.begin, expected.length) == 0;
    return comesBack ? frame : LibraryFrame(ini_);
}

toolbox::Span KeptLayoutWriter::LastEndOf(std::size_t index) {
    const void *owner = layout_.LineAt(index).owner;
    std::size_t last = index;
    for (std::size_t i = index + 1; i < layout_.LineCount() && layout_.LineAt(i).role != Role::kHeader; ++i)
        if (layout_.LineAt(i).owner == owner && layout_.LineAt(i).role == Role::kPiece)
            last = i;
    return layout_.LineBytes(last, lineScratch_).end;
}

bool KeptLayoutWriter::PutChangedItem(std::size_t index) {
    const auto &item = *static_cast<const IniItem *>(layout_.LineAt(index).owner);
    toolbox::Span firstEnd = layout_.LineBytes(index, lineScratch_).end;
    Generated generated(*this, firstEnd.length > 0 ? firstEnd : fileEnd_);
    ItemLines lines(ini_, generated.Output(), FrameOf(index, item, true));
    return lines.PutValue(item) && generated.Finish(LastEndOf(index));
}

bool KeptLayoutWriter::PutNewItems(const Anchor &anchor) {
    const Layout::Line &line = layout_.LineAt(anchor.line);
    bool afterItem = line.role == Role::kItem || line.role == Role::kPiece;
    for (const IniItem *item : anchor.section->items) {
        if (layout_.Holds(item))
            continue;
        Generated generated(*this, fileEnd_);
        ItemLines lines(ini_, generated.Output(), afterItem ? FrameOf(anchor.line, *item, false) : LibraryFrame(ini_));
        if (!lines.Put(*item) || !generated.Finish(fileEnd_))
            return false;
    }
    return true;
}

bool KeptLayoutWriter::PutNewSections() {
    bool apart = SetsSectionsApart(layout_);
    for (const IniSection *section : ini_.sections) {
        if (layout_.Holds(section))
            continue;
        if (apart && !PutLine({"", 0}, fileEnd_))
            return false;
        apart = true;
        Generated generated(*this, fileEnd_);
        if (section->comment && !generated.Output().Put(section->comment))
            return false;
        if (int result = PutSectionHeader(ini_, *section, generated.Output())) {
            if (result_ >= 0)
                result_ = result;
            return false;
        }
        ItemLines lines(ini_, generated.Output());
        for (const IniItem *item : section->items)
            if (!lines.Put(*item))
                return false;
        if (!generated.Finish(fileEnd_))
            return false;
    }
    return true;
}

bool KeptLayoutWriter::FindAnchors() {
    anchors_ = toolbox::AllocateOwned<Anchor>(layout_.LineCount() > 0 ? layout_.LineCount() : 1);
    if (!anchors_)
        return false;
    // The section a line belongs to is the one of the header above it; the
    // lines after a header the filter refused, or one removed, to none.
    Anchor *current = nullptr;
    for (std::size_t i = 0; i < layout_.LineCount(); ++i) {
        const Layout::Line &line = layout_.LineAt(i);
        if (line.role == Role::kHeader) {
            auto section = static_cast<const IniSection *>(line.owner);
            current = section && !line.removed ? &(anchors_.get()[anchorCount_++] = Anchor{section, i}) : nullptr;
        } else if (current && !line.removed && (line.role == Role::kItem || line.role == Role::kPiece)) {
            current->line = i;
        }
    }
    return true;
}

int KeptLayoutWriter::Write() {
    if (!layout_.IndexOwners() || !FindAnchors())
        return IniError_OutOfMemory;
    // What the line reader swallowed before the first line.
    std::size_t firstStart = layout_.LineCount() > 0 ? layout_.LineAt(0).start : layout_.TextLength();
    if (firstStart > 0 && sink_.takesLineEnds && (result_ = sink_.Put("", 0, layout_.Text(), firstStart)) < 0)
        return result_;
    std::size_t next = 0;
    for (std::size_t i = 0; i < layout_.LineCount(); ++i) {
        const Layout::Line &line = layout_.LineAt(i);
        // A changed item's later pieces went out with its first line.
        bool put = true;
        if (!line.removed && !(line.edited && line.role == Role::kPiece))
            put = line.edited ? PutChangedItem(i) : PutKeptLine(i);
        for (; put && next < anchorCount_ && anchors_.get()[next].line == i; ++next)
            put = PutNewItems(anchors_.get()[next]);
        if (!put)
            return result_;
    }
    PutNewSections();
    return result_;
}

} // namespace

int WriteKeptLayout(const IniFileRecord &ini, const LayoutSink &sink) {
    return KeptLayoutWriter(ini, *ini.layout, sink).Write();
}

} // namespace setwick::detail::ini
