// The lines the writer makes of an item: one line of tag, separator and
// value, or numbered pieces of a long value.  Shared by the ordinary writer
// and the writer of a kept layout, which rebuilds a changed item within the
// frame of its own line (its indentation and the blanks around its
// separator).
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstring>

#include "model.h"
#include "toolbox/names.h"

namespace setwick::detail::ini {

// Hands lines to the caller's function and keeps what it said last.
class LineOutput {
  public:
    LineOutput(IniLineWriter writer, void *callbackData) : writer_(writer), callbackData_(callbackData) {}

    // False when the function failed; its code is then `Result()`.
    bool Put(const char *text) {
        result_ = writer_(callbackData_, text);
        return result_ >= 0;
    }
    int Result() const { return result_; }

  private:
    IniLineWriter writer_;
    void *callbackData_;
    int result_ = 0; // what the last call returned; 0 before the first
};

// What an item line holds around its tag and value: the text before the tag,
// the text between tag and value, and a trailing remark after the value
// (Ini_SetTrailingRemarks) that goes with a value written on one line.  The
// library's own is no indentation, the padded separator and no remark.
struct ItemFrame {
    toolbox::Span indent;
    toolbox::Span separator;
    toolbox::Span remark;
};

inline ItemFrame LibraryFrame(const IniFileRecord &ini) {
    return {{"", 0}, {ini.paddedSeparator, static_cast<std::size_t>(ini.paddedSeparatorLength)}, {"", 0}};
}

// Writes the item lines of one object, built in one fixed buffer.
class ItemLines {
  public:
    ItemLines(const IniFileRecord &ini, LineOutput &output) : ItemLines(ini, output, LibraryFrame(ini)) {}
    // The frame's indentation and separator must leave room for a tag and a
    // value on a line: together at most kMaxFrameLength bytes.  A remark
    // that leaves the value no room on its line is dropped.
    ItemLines(const IniFileRecord &ini, LineOutput &output, ItemFrame frame)
        : ini_(ini), output_(output), frame_(frame) {}

    static constexpr std::size_t kMaxFrameLength = 64;

    // The item's comment, if it has one, then its lines.
    bool Put(const IniItem &item) { return (!item.comment || output_.Put(item.comment)) && PutValue(item); }
    // The item's lines alone.
    bool PutValue(const IniItem &item);

  private:
    // Value bytes a line has room for after a tag of that length.
    std::size_t Room(std::size_t tagLength, int quoted) const {
        return kMaxLineLength - frame_.indent.length - tagLength - frame_.separator.length - (quoted ? 2 : 0);
    }
    bool PutPieces(const IniItem &item, std::size_t tagLength, std::size_t remaining);
    static std::size_t PieceLength(const char *next, std::size_t remaining, std::size_t take);
    bool PutLine(const char *tag, std::size_t tagLength, const char *value, std::size_t valueLength, int quoted);

    const IniFileRecord &ini_;
    LineOutput &output_;
    ItemFrame frame_;
    char line_[kMaxLineLength + 1];
    char pieceTag_[kMaxNameLength + 1];
};

// The header line "[name]", the name cut as tags are; 0, the function's
// code, or -12 when its memory cannot be had.
int PutSectionHeader(const IniFileRecord &ini, const IniSection &section, LineOutput &output);

} // namespace setwick::detail::ini
namespace ini = setwick::detail::ini;
