#include "line_classifier.h"

#include <cstring>

#include "platform/codepage.h"
#include "toolbox/ascii.h"

namespace setwick::detail::ini {

namespace {

inline bool IsLead(const char *p, const char *end, bool multiByte) {
    return multiByte && platform::CharacterLength(p, end) == 2;
}

inline bool StartsWith(const char *p, const char *end, const char *marker, std::size_t length) {
    return length > 0 && static_cast<std::size_t>(end - p) >= length && *p == marker[0] &&
           std::memcmp(p, marker, length) == 0;
}

// The text without white space before and after it.  Single-byte text is
// trimmed in place here, on the reader's hot path; double-byte text needs
// the character walk of TrimSpace.
inline toolbox::Span Trim(const char *begin, const char *end, bool multiByte) {
    if (multiByte)
        return toolbox::TrimSpace(begin, static_cast<std::size_t>(end - begin));
    while (begin < end && toolbox::IsSpace(static_cast<unsigned char>(*begin)))
        ++begin;
    while (end > begin && toolbox::IsSpace(static_cast<unsigned char>(end[-1])))
        --end;
    return {begin, static_cast<std::size_t>(end - begin)};
}

inline bool IsBlank(char c) { return c == ' ' || c == '\t'; }

} // namespace

LineClassifier::LineClassifier(const IniFileRecord &ini)
    : ini_(ini), multiByte_(platform::IsMultiByte()), markerLength_(std::strlen(ini.commentMarker)),
      secondMarkerLength_(std::strlen(ini.secondCommentMarker)) {}

// The first rule that fits decides, after leading white space: a comment,
// a header, an item; anything else (an invalid header among it) is an
// other line, of the kind that says why.
ClassifiedLine LineClassifier::Classify(const char *line, std::size_t length) const {
    const char *end = line + length;
    const char *p = line;
    while (p < end && toolbox::IsSpace(static_cast<unsigned char>(*p)))
        ++p;
    if (StartsComment(p, end))
        return {ClassifiedLine::kComment, {}, {}, {}};
    if (p < end && *p == ini_.sectionStartChar) {
        toolbox::Span name;
        if (HeaderName(p + 1, end, &name))
            return {ClassifiedLine::kHeader, name, {}, {}};
        return {ClassifiedLine::kInvalidHeader, {}, {}, {}};
    }
    if (const char *separator = FindSeparator(p, end)) {
        toolbox::Span tag = Trim(p, separator, multiByte_);
        toolbox::Span value = Trim(separator + ini_.separatorLength, end, multiByte_);
        toolbox::Span remark{};
        if (ini_.trailingRemarks && value.length > 0)
            if (const char *marker = FindRemark(value.begin, value.begin + value.length)) {
                // The marker follows a blank inside the trimmed value, so
                // some value is left before the blanks.
                const char *valueEnd = marker;
                while (IsBlank(valueEnd[-1]))
                    --valueEnd;
                value.length = static_cast<std::size_t>(valueEnd - value.begin);
                remark = {valueEnd, static_cast<std::size_t>(end - valueEnd)};
            }
        if (tag.length > 0 && value.length > 0)
            return {ClassifiedLine::kItem, tag, value, remark};
        return {tag.length == 0 ? ClassifiedLine::kEmptyTag : ClassifiedLine::kEmptyValue, {}, {}, {}};
    }
    return {p == end ? ClassifiedLine::kBlank : ClassifiedLine::kUnrecognised, {}, {}, {}};
}

// A valid header runs from the start character to the last end character,
// which only white space may follow, and holds a name that is not blank.
bool LineClassifier::HeaderName(const char *p, const char *end, toolbox::Span *name) const {
    const unsigned char endChar = static_cast<unsigned char>(ini_.sectionEndChar);
    if (!multiByte_ && !toolbox::IsSpace(endChar)) {
        // Single bytes, and an end character that is no white space: the
        // last end character is the last visible byte exactly when that
        // byte is one, so a walk back over the white space at the end
        // decides.  A file of many small sections reads a header every
        // third line, and the walk forward over every byte of each was a
        // tenth of its read.
        const char *last = end;
        while (last > p && toolbox::IsSpace(static_cast<unsigned char>(last[-1])))
            --last;
        if (last == p || static_cast<unsigned char>(last[-1]) != endChar)
            return false;
        *name = Trim(p, last - 1, false);
        return name->length > 0;
    }
    const char *lastEnd = nullptr;
    const char *lastVisible = nullptr;
    for (const char *q = p; q < end;) {
        if (IsLead(q, end, multiByte_)) {
            lastVisible = q;
            q += 2;
            continue;
        }
        if (*q == ini_.sectionEndChar)
            lastEnd = q;
        if (!toolbox::IsSpace(static_cast<unsigned char>(*q)))
            lastVisible = q;
        ++q;
    }
    if (!lastEnd || lastVisible != lastEnd)
        return false;
    *name = Trim(p, lastEnd, multiByte_);
    return name->length > 0;
}

// The first occurrence of the separator at a character boundary, or null.
const char *LineClassifier::FindSeparator(const char *p, const char *end) const {
    const char *separator = ini_.separator;
    auto length = static_cast<std::size_t>(ini_.separatorLength);
    if (!multiByte_) {
        while (const void *hit = std::memchr(p, separator[0], static_cast<std::size_t>(end - p))) {
            p = static_cast<const char *>(hit);
            if (static_cast<std::size_t>(end - p) < length)
                return nullptr;
            if (length == 1 || std::memcmp(p, separator, length) == 0)
                return p;
            ++p;
        }
        return nullptr;
    }
    for (; static_cast<std::size_t>(end - p) >= length; p += IsLead(p, end, true) ? 2 : 1)
        if (std::memcmp(p, separator, length) == 0)
            return p;
    return nullptr;
}

bool LineClassifier::StartsComment(const char *p, const char *end) const {
    return StartsWith(p, end, ini_.commentMarker, markerLength_) ||
           StartsWith(p, end, ini_.secondCommentMarker, secondMarkerLength_);
}

// The marker of a trailing remark in a trimmed value: the first comment
// marker after a blank, at a character boundary; in a value that opens with
// a double quote, only after the quote that closes it (a backslash escapes
// the byte after it).  Null when there is none.
const char *LineClassifier::FindRemark(const char *p, const char *end) const {
    const char *q = p;
    if (*p == '"') {
        for (q = p + 1; q < end && *q != '"';)
            q += IsLead(q, end, multiByte_) ? 2 : *q == '\\' && q + 1 < end ? 2 : 1;
        q = q < end ? q + 1 : p; // an open quote is no quote: the whole value is searched
    }
    for (; q < end; q += IsLead(q, end, multiByte_) ? 2 : 1)
        if (IsBlank(*q) && StartsComment(q + 1, end))
            return q + 1;
    return nullptr;
}

toolbox::Span StoredName(toolbox::Span name) {
    // A classified name is trimmed already: only a cut can leave white
    // space at its end.  A read takes the name of every item line here.
    if (name.length <= kMaxNameLength)
        return name;
    return toolbox::TrimSpace(name.begin, toolbox::CutToWholeCharacters(name.begin, name.length, kMaxNameLength));
}

} // namespace setwick::detail::ini
