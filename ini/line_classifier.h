// How the reader takes one line of INI text under an object's tokens: a
// comment, a section header and its name, an item and its tag and value, or
// any other line.  The reader classifies every line it reads with it, and
// the name check (name_check.h) classifies the lines the writer would write,
// so that the two can never disagree about what a line means.
#pragma once

#include <cstddef>

#include "model.h"
#include "toolbox/names.h"

namespace setwick::detail::ini {

struct ClassifiedLine {
    // The other lines say why they are neither comment, header nor item.
    enum Kind { kComment, kHeader, kItem, kBlank, kUnrecognised, kInvalidHeader, kEmptyTag, kEmptyValue } kind;
    toolbox::Span name;  // header: the section name; item: the tag; trimmed
    toolbox::Span value; // item: the value, trimmed
    // item, under Ini_SetTrailingRemarks: the remark after the value, from
    // the blanks before its marker to the end of the line; empty for none.
    toolbox::Span remark;
};

class LineClassifier {
  public:
    // Takes the object's tokens as they are now.
    explicit LineClassifier(const IniFileRecord &ini);

    // The line without its terminator, `length` bytes.
    ClassifiedLine Classify(const char *line, std::size_t length) const;

  private:
    bool HeaderName(const char *p, const char *end, toolbox::Span *name) const;
    const char *FindSeparator(const char *p, const char *end) const;
    const char *FindRemark(const char *p, const char *end) const;
    bool StartsComment(const char *p, const char *end) const;

    const IniFileRecord &ini_;
    const bool multiByte_;
    const std::size_t markerLength_;
    const std::size_t secondMarkerLength_;
};

// The name a record read from a line stores: the classified name (trimmed)
// cut to kMaxNameLength bytes between two characters, and trimmed again.
toolbox::Span StoredName(toolbox::Span name);

} // namespace setwick::detail::ini
namespace ini = setwick::detail::ini;
