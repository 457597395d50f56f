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

namespace ini {

class NameCheck {
  public:
    // Judges under the object's tokens as they are now.
    explicit NameCheck(const IniFileRecord &ini);

    // The section name, as stored (without surrounding white space).
    bool SectionNameComesBack(const char *name, std::size_t length) const;
    // The tag, as stored.  The empty tag never comes back.
    bool TagComesBack(const char *tag, std::size_t length) const;
    // Every piece tag of the item's value, when the writer splits it.
    bool PiecesComeBack(const IniItem &item, std::size_t valueLength) const;
    // 0, or IniError_InvalidName when the object holds any name, piece tag
    // or raw value (one holding a CR or LF byte) that would not come back.
    int CheckObject() const;

  private:
    bool ItemLineComesBack(const char *tag, std::size_t length, std::size_t readLength) const;

    const IniFileRecord &ini_;
    const LineClassifier classifier_;
};

} // namespace ini
