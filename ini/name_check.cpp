#include "name_check.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "layout.h"
#include "platform/codepage.h"
#include "toolbox/ascii.h"
#include "toolbox/names.h"

namespace setwick::detail::ini {

namespace {

// The longest line the check builds: a cut name, the padded separator and
// one byte of value.
constexpr std::size_t kLineRoom = kMaxNameLength + sizeof IniFileRecord::paddedSeparator + 2;

bool HoldsLineBreak(const char *text, std::size_t length) {
    return std::memchr(text, '\n', length) || std::memchr(text, '\r', length);
}

bool SameText(toolbox::Span a, toolbox::Span b) {
    return a.length == b.length && std::memcmp(a.begin, b.begin, a.length) == 0;
}

// The name as the writer writes it: cut to kMaxNameLength bytes between
// two characters.
std::size_t WrittenLength(const char *name, std::size_t length) {
    return toolbox::WholeCharacters(name, length, kMaxNameLength);
}

// The 1 to 8 bytes at p in one word, some of them twice, the rest zero
// (no token byte is zero): fixed-size loads, no byte loop.
inline std::uint64_t Load(const unsigned char *p, std::size_t n) {
    if (n >= 4) {
        std::uint32_t low, high;
        std::memcpy(&low, p, 4);
        std::memcpy(&high, p + n - 4, 4);
        return low | std::uint64_t(high) << 32;
    }
    return p[0] | std::uint64_t(p[n / 2]) << 8 | std::uint64_t(p[n - 1]) << 16;
}

} // namespace

NameCheck::NameCheck(const IniFileRecord &ini) : ini_(ini), leadBit_(platform::IsMultiByte() ? 0x80 : 0) {}

bool NameCheck::PlainTag(const char *tag, std::size_t length) const {
    auto p = reinterpret_cast<const unsigned char *>(tag);
    if (length == 0 || length > kMaxNameLength || toolbox::IsSpace(p[0]) || toolbox::IsSpace(p[length - 1]))
        return false;
    // Eight bytes at a time, each looked up without a branch: tags are
    // short, and nearly all of them are plain.
    bool token = false;
    unsigned char high = 0;
    for (std::size_t i = 0; i < length; i += 8) {
        std::uint64_t word = Load(p + i, std::min<std::size_t>(length - i, 8));
        for (int k = 0; k < 8; ++k) {
            auto byte = static_cast<unsigned char>(word >> 8 * k);
            token |= ini_.tokenByte[byte];
            high |= byte;
        }
    }
    if (token)
        return false;
    if (high & leadBit_) {
        const platform::LeadByteTable &codePage = platform::CodePage();
        for (std::size_t i = 0; i < length; ++i)
            if (codePage.lead[p[i]])
                return false;
    }
    return true;
}

bool NameCheck::SectionNameComesBack(const char *name, std::size_t length) const {
    length = WrittenLength(name, length);
    if (HoldsLineBreak(name, length))
        return false;
    char line[kLineRoom];
    line[0] = ini_.sectionStartChar;
    std::memcpy(line + 1, name, length);
    line[length + 1] = ini_.sectionEndChar;
    ClassifiedLine read = LineClassifier(ini_).Classify(line, length + 2);
    return read.kind == ClassifiedLine::kHeader &&
           SameText(StoredName(read.name), toolbox::TrimSpace(line + 1, length));
}

// Whether the item line the writer makes of the tag reads back as an item
// of that tag.
bool NameCheck::ItemLineComesBack(const char *tag, std::size_t length) const {
    length = WrittenLength(tag, length);
    if (HoldsLineBreak(tag, length))
        return false;
    char line[kLineRoom];
    std::memcpy(line, tag, length);
    std::memcpy(line + length, ini_.paddedSeparator, static_cast<std::size_t>(ini_.paddedSeparatorLength));
    std::size_t lineLength = length + static_cast<std::size_t>(ini_.paddedSeparatorLength);
    line[lineLength++] = 'x';
    ClassifiedLine read = LineClassifier(ini_).Classify(line, lineLength);
    toolbox::Span expected = toolbox::TrimSpace(tag, length);
    return read.kind == ClassifiedLine::kItem && expected.length > 0 && SameText(StoredName(read.name), expected);
}

// 1, then 10000, 100000, ...: the first piece number of each width.
static std::size_t NextWidth(std::size_t number) { return number < 10000 ? 10000 : number * 10; }

// A piece tag comes back when its line reads back as an item of that tag
// and the reader takes the tag for that piece of that base tag.  Pieces
// differ only in their numbers, and in a base tag one byte shorter per digit
// past four: unless a token holds a digit, which could make the number
// matter, one piece of each width stands for all pieces of that width.
bool NameCheck::PiecesComeBack(const char *tag, std::size_t tagLength, std::size_t valueLength) const {
    bool everyNumber = std::strpbrk(ini_.separator, "0123456789") || std::strpbrk(ini_.commentMarker, "0123456789") ||
                       std::strpbrk(ini_.secondCommentMarker, "0123456789");
    // Every piece holds at least one byte of the value.
    for (std::size_t number = 1; number <= valueLength; number = everyNumber ? number + 1 : NextWidth(number)) {
        char pieceTag[kMaxNameLength + 1];
        std::size_t length = PieceTag(tag, tagLength, number, pieceTag);
        if (!TagComesBack(pieceTag, length) || PieceNumber(pieceTag) != static_cast<long long>(number))
            return false;
    }
    return true;
}

bool NameCheck::TokensFitALine() const {
    auto breaks = [](char c) { return c == '\r' || c == '\n'; };
    return !breaks(ini_.sectionStartChar) && !breaks(ini_.sectionEndChar) &&
           !HoldsLineBreak(ini_.separator, std::strlen(ini_.separator)) &&
           !HoldsLineBreak(ini_.commentMarker, std::strlen(ini_.commentMarker));
}

bool NameCheck::ItemComesBack(const IniItem &item) const {
    std::size_t valueLength = std::strcspn(item.Value(), "\r\n");
    std::size_t tagLength = std::strlen(item.tag);
    if (item.Value()[valueLength] != '\0' || !TagComesBack(item.tag, tagLength))
        return false;
    std::size_t writtenLength = WrittenLength(item.tag, tagLength);
    return !WritesInPieces(ini_, writtenLength, valueLength, item.quoted) ||
           PiecesComeBack(item.tag, tagLength, valueLength);
}

NameCheck::Refused NameCheck::FindRefused(const Layout *kept) const {
    const bool tokensFit = TokensFitALine();
    if (!kept && !tokensFit)
        return {true, nullptr, nullptr};
    for (const IniSection *section : ini_.sections) {
        bool madeAnew = !kept || !kept->Holds(section);
        if (madeAnew && !tokensFit)
            return {true, nullptr, nullptr};
        if (madeAnew && !SectionNameComesBack(section->name, std::strlen(section->name)))
            return {true, section, nullptr};
        for (const IniItem *item : section->items) {
            if (!madeAnew && !kept->Rebuilds(item))
                continue;
            if (!tokensFit)
                return {true, nullptr, nullptr};
            if (!ItemComesBack(*item))
                return {true, section, item};
        }
    }
    return {false, nullptr, nullptr};
}

namespace {

// 0 and, in `*refused`, the first name a write refuses, as FindRefused gives
// it; -12 when memory is short.  An object without a kept layout found
// writable stays known so until it changes in a way the puts do not judge.
int FindRefusedName(IniFile ini, NameCheck::Refused *refused) {
    *refused = {false, nullptr, nullptr};
    Layout *kept = KeptLayout(*ini);
    if (kept) {
        if (!kept->IndexOwners())
            return IniError_OutOfMemory;
    } else if (ini->namesChecked) {
        return 0;
    }
    *refused = NameCheck(*ini).FindRefused(kept);
    if (!kept)
        ini->namesChecked = !refused->any;
    return 0;
}

} // namespace

int CheckBeforeWriting(IniFile ini) {
    NameCheck::Refused refused;
    if (int result = FindRefusedName(ini, &refused))
        return result;
    return refused.any ? IniError_InvalidName : 0;
}

} // namespace setwick::detail::ini

using namespace ini;

int Ini_FindUnwritableName(IniFile ini, const char **section, const char **tag) {
    if (!ini)
        return IniError_NullArgument;
    if (section)
        *section = nullptr;
    if (tag)
        *tag = nullptr;
    NameCheck::Refused refused;
    if (int result = FindRefusedName(ini, &refused))
        return result;
    if (!refused.any)
        return 0;
    if (section && refused.section)
        *section = refused.section->name;
    if (tag && refused.item)
        *tag = refused.item->tag;
    return 1;
}
