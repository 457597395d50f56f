// Names the written text gives back.
//
// A section name or tag is valid when the line the writer makes of it (the
// header, or the item line) reads back, under the object's current tokens,
// as that header or item with that same name.  The check builds the line as
// the writer builds it and classifies it with the reader's own classifier,
// so that every token setting is covered without a list of forbidden bytes
// that could fall out of step with the reader.
#pragma once

#include <cstddef>

#include "line_classifier.h"
#include "model.h"

namespace setwick::detail::ini {

class Layout;

class NameCheck {
  public:
    // Judges under the object's tokens as they are now.
    explicit NameCheck(const IniFileRecord &ini);

    // The section name, as stored (without surrounding white space).
    bool SectionNameComesBack(const char *name, std::size_t length) const;
    // The tag, as stored.  The empty tag never comes back.
    bool TagComesBack(const char *tag, std::size_t length) const {
        return PlainTag(tag, length) || ItemLineComesBack(tag, length);
    }
    // Every piece tag of a value of that length under the tag (of
    // `tagLength` bytes), split by the writer.
    bool PiecesComeBack(const char *tag, std::size_t tagLength, std::size_t valueLength) const;
    // What a write refuses first, in the object's order: its tokens when
    // one holds a CR or LF byte (no line can hold it), else the first
    // section whose name, or item whose tag, piece tags or raw value (one
    // holding a CR or LF byte), would not come back.
    struct Refused {
        bool any;
        const IniSection *section; // null: the tokens
        const IniItem *item;       // null: the section's name
    };
    // With a kept layout, only the records the write makes anew are judged:
    // lines written as they stood need none.
    Refused FindRefused(const Layout *kept) const;

    // A tag that holds no byte that could change how its line reads: no
    // white space at its ends, at most kMaxNameLength bytes, and none of CR, LF, the
    // first bytes of the separator and of the comment marker, the
    // section-start character, or (in multi-byte mode) a lead byte.  Such a
    // tag always comes back, without its line being built: the line starts
    // with the tag's first byte, so it is neither a comment nor a header;
    // no occurrence of the separator can start inside the tag, so the first
    // one starts in the padded separator after it, and what comes before
    // that is the tag and at most one blank.  Most tags are plain; the
    // others are judged on their lines.
    bool PlainTag(const char *tag, std::size_t length) const;
    // The tag judged on the line the writer makes of it.
    bool ItemLineComesBack(const char *tag, std::size_t length) const;
    // No token holds a CR or LF byte.
    bool TokensFitALine() const;
    // The item's tag, its piece tags where the writer splits its value, and
    // its value (no CR or LF byte) come back.
    bool ItemComesBack(const IniItem &item) const;

  private:
    const IniFileRecord &ini_;
    // A byte with this bit set may be a lead byte: 0x80 in multi-byte mode.
    const unsigned char leadBit_;
};

// What a write checks first: 0, or IniError_InvalidName.  The whole object
// is checked unless it is known to have passed since it last changed in a
// way the puts did not judge.
int CheckBeforeWriting(IniFile ini);

} // namespace setwick::detail::ini
namespace ini = setwick::detail::ini;
