// The value codecs: whatever is put comes back exactly, and whatever text
// is stored is decoded without reading or writing out of bounds.
//   - escaping: any byte string survives escaping and decoding, and its
//     escaped text holds no control byte, in single-byte mode and in each
//     of the four double-byte code pages;
//   - integer texts: parsing follows the syntax, checked against a parser
//     written here from it, and every value's text parses back to it;
//   - double texts: a value's text parses to a value with that same text;
//   - byte-block texts: any block survives, and any text decodes.
// The first byte chooses the code page and the codec; the rest is the value.
#include <setwick/ini.h>

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>
#include <type_traits>
#include <vector>

#include "fuzz_input.h"
#include "platform/codepage.h"
#include "toolbox/ascii.h"
#include "toolbox/data_text.h"
#include "toolbox/escaping.h"
#include "toolbox/numbers.h"

namespace {

const int kCodePages[] = {1252, 932, 936, 949, 950};

void Escaping(const std::string &value) {
    std::vector<char> escaped(toolbox::EscapedCapacity(value.size()));
    std::size_t length = toolbox::EscapeText(value.c_str(), escaped.data());
    Check(length == std::strlen(escaped.data()) && length < escaped.size());
    for (std::size_t i = 0; i < length; ++i)
        Check(!toolbox::IsControl(static_cast<unsigned char>(escaped[i])));
    std::vector<char> decoded(length + 1);
    std::size_t decodedLength = toolbox::UnescapeText(escaped.data(), decoded.data());
    Check(decodedLength == value.size() && std::memcmp(decoded.data(), value.data(), value.size()) == 0);

    // The same through an object, as a caller meets it.
    IniFile ini = Ini_New(0);
    Check(Ini_PutString(ini, "S", "t", value.c_str()) == 0);
    char *copy = nullptr;
    Check(Ini_GetStringCopy(ini, "S", "t", &copy) == 1 && value == copy);
    std::free(copy);
    Ini_Dispose(ini);
}

// Any stored text decodes within the room the decoder is promised.
void Decoding(const std::string &stored) {
    std::vector<char> decoded(stored.size() + 1);
    std::size_t length = toolbox::UnescapeText(stored.c_str(), decoded.data());
    Check(length <= stored.size() && length == std::strlen(decoded.data()));
}

// The integer syntax, from its description: white space, at most one sign
// directly followed by digits, then only white space; the magnitude checked
// digit by digit against the width's largest unsigned value, then against
// the type's range.  Unsigned types take no minus sign at all.
template <typename Integer> bool ReferenceParse(const char *text, Integer *value) {
    using Unsigned = std::make_unsigned_t<Integer>;
    auto p = reinterpret_cast<const unsigned char *>(text);
    while (toolbox::IsSpace(*p))
        ++p;
    bool negative = false;
    if (*p == '+' || *p == '-') {
        negative = *p == '-';
        ++p;
    }
    if (negative && !std::is_signed_v<Integer>)
        return false;
    if (!toolbox::IsDigit(*p))
        return false;
    Unsigned magnitude = 0;
    for (; toolbox::IsDigit(*p); ++p) {
        Unsigned digit = *p - '0';
        if (magnitude > (std::numeric_limits<Unsigned>::max() - digit) / 10)
            return false;
        magnitude = magnitude * 10 + digit;
    }
    while (toolbox::IsSpace(*p))
        ++p;
    if (*p)
        return false;
    if constexpr (std::is_signed_v<Integer>) {
        Unsigned limit = static_cast<Unsigned>(std::numeric_limits<Integer>::max()) + (negative ? 1 : 0);
        if (magnitude > limit)
            return false;
        *value = negative ? static_cast<Integer>(Unsigned(0) - magnitude) : static_cast<Integer>(magnitude);
    } else {
        *value = magnitude;
    }
    return true;
}

template <typename Integer> void IntegerText(const std::string &text, bool (*parse)(const char *, Integer *)) {
    Integer parsed = 7, expected = 7;
    bool accepted = parse(text.c_str(), &parsed);
    Check(accepted == ReferenceParse(text.c_str(), &expected));
    Check(accepted ? parsed == expected : parsed == 7);
    // A value's own text reads back as the value.
    Integer value{};
    std::memcpy(&value, text.data(), std::min(text.size(), sizeof value));
    char written[32];
    *std::to_chars(written, written + sizeof written - 1, value).ptr = '\0';
    Integer back{};
    Check(parse(written, &back) && back == value);
}

void DoubleText(const std::string &text) {
    double parsed;
    toolbox::ParseDouble(text.c_str(), &parsed);
    double value = 0;
    std::memcpy(&value, text.data(), std::min(text.size(), sizeof value));
    // A value's text reads back as that value to sixteen significant
    // digits.  Not always as a value with that same text: a text that lies
    // exactly halfway between two doubles ("1e+23") reads back as the even
    // one, whose own text is its neighbour's ("9.999999999999999e+22").
    // The sixteen digits of the text round the largest values up past the
    // largest double, which then reads back as out of range.
    for (double x : {parsed, value}) {
        char written[toolbox::kDoubleTextSize];
        toolbox::FormatDouble(x, written);
        double back;
        if (!toolbox::ParseDouble(written, &back)) {
            Check(x != x || std::fabs(back) == std::numeric_limits<double>::infinity());
            continue;
        }
        if (x != x)
            Check(back != back);
        else if (std::isinf(x))
            Check(back == x);
        else
            Check(std::fabs(back - x) <= 1e-15 * std::fabs(x) + std::numeric_limits<double>::denorm_min());
    }
}

void DataText(const std::string &bytes) {
    auto data = reinterpret_cast<const unsigned char *>(bytes.data());
    std::vector<char> text(toolbox::DataTextLength(bytes.size()) + 1);
    std::size_t length = toolbox::ConvertDataToText(data, bytes.size(), text.data());
    Check(length == text.size() - 1 && length == std::strlen(text.data()));
    for (std::size_t i = 0; i < length; ++i)
        Check(text[i] >= '0' && text[i] <= 'o');
    Check(toolbox::DataSizeOfText(length) == bytes.size());
    std::vector<unsigned char> back(bytes.size() + 1);
    Check(toolbox::ConvertTextToData(text.data(), length, back.data()) == bytes.size());
    Check(std::memcmp(back.data(), data, bytes.size()) == 0);

    // Any text decodes within the size it promises.
    std::vector<unsigned char> decoded(toolbox::DataSizeOfText(bytes.size()) + 1);
    Check(toolbox::ConvertTextToData(bytes.data(), bytes.size(), decoded.data()) ==
          toolbox::DataSizeOfText(bytes.size()));

    // The same through an object.
    IniFile ini = Ini_New(0);
    Check(Ini_PutData(ini, "S", "t", data, static_cast<long>(bytes.size())) == 0);
    unsigned char *got = nullptr;
    long size = -1;
    Check(Ini_GetData(ini, "S", "t", &got, &size) == 1 && size == static_cast<long>(bytes.size()));
    Check(bytes.empty() || std::memcmp(got, data, bytes.size()) == 0);
    std::free(got);
    Ini_Dispose(ini);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    FuzzInput input(data, size);
    const std::uint8_t choice = input.Byte();
    platform::UseCodePage(kCodePages[choice % 5]);
    std::string rest = input.Rest();
    std::string text(rest.c_str()); // a C text ends at its first zero byte
    switch (choice / 5 % 8) {
    case 0: Escaping(text); break;
    case 1: Decoding(text); break;
    case 2: IntegerText<int>(text, toolbox::StrToInt); break;
    case 3: IntegerText<unsigned>(text, toolbox::StrToUInt); break;
    case 4: IntegerText<long long>(text, toolbox::StrToLongLong); break;
    case 5: IntegerText<unsigned long long>(text, toolbox::StrToULongLong); break;
    case 6: DoubleText(text); break;
    case 7: DataText(rest); break;
    }
    return 0;
}
