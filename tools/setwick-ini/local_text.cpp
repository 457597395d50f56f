/*
 * Converts text from the user's character set to UTF-8 and judges whether text is valid in that
 * set. The constructor settles the set once, from INI_CODEPAGE or else the system, and opens an
 * iconv converter unless the set is UTF-8 or unknown. Valid and ToUtf8 both rest on Convert, which
 * uses that converter or, without one, checks the bytes as UTF-8 itself. Bad bytes become U+FFFD
 * and set flags that Valid reads and ToUtf8 drops.
 */
#include "local_text.h"

#include <strings.h>

#include <cerrno>
#include <cstdlib>

#include "system.h"

namespace {

constexpr char kReplacement[] = "\xEF\xBF\xBD"; // U+FFFD
// iconv_open returns this on failure, so one test covers a converter that failed to open and one
// never opened.
const iconv_t kNoConverter = reinterpret_cast<iconv_t>(-1);

// The length of the UTF-8 character at the start of the text (1 to 4); 0
// when the bytes are no UTF-8 character (overlong forms and surrogates
// included); -1 when the text ends inside one.
int Utf8Length(const unsigned char *text, std::size_t size) {
    unsigned lead = text[0];
    int length = lead < 0x80                    ? 1
                 : lead >= 0xC2 && lead <= 0xDF ? 2
                 : lead >= 0xE0 && lead <= 0xEF ? 3
                 : lead >= 0xF0 && lead <= 0xF4 ? 4
                                                : 0;
    for (int i = 1; i < length; ++i) {
        if (static_cast<std::size_t>(i) >= size)
            return -1;
        unsigned low = 0x80, high = 0xBF;
        if (i == 1) {
            // The second byte has narrower bounds to shut out overlong forms (E0, F0), surrogates
            // (ED) and values above U+10FFFF (F4): ED A0 80 gives 0, since A0 is above 9F.
            low = lead == 0xE0 ? 0xA0 : lead == 0xF0 ? 0x90 : low;
            high = lead == 0xED ? 0x9F : lead == 0xF4 ? 0x8F : high;
        }
        if (text[i] < low || text[i] > high)
            return 0;
    }
    return length;
}

// The code set INI_CODEPAGE names, as iconv knows it.
std::string CodePageName(const char *codePage) {
    int number = std::atoi(codePage);
    if (number == 65001)
        return "UTF-8";
    // 1252 gives "CP1252"; for text that is no number atoi returns 0, and the empty name leaves
    // the set unknown.
    return number > 0 ? "CP" + std::to_string(number) : "";
}

} // namespace

LocalText::LocalText() {
    const char *codePage = std::getenv("INI_CODEPAGE");
    std::string name = codePage ? CodePageName(codePage) : SystemCharacterSet();
    if (strcasecmp(name.c_str(), "UTF-8") == 0 || strcasecmp(name.c_str(), "UTF8") == 0) {
        name_ = "UTF-8";
        utf8_ = true;
        return;
    }
    if (name.empty() || name == "ANSI_X3.4-1968")
        return;
    toUtf8_ = iconv_open("UTF-8", name.c_str());
    if (toUtf8_ != kNoConverter)
        name_ = name;
}

LocalText::~LocalText() {
    if (toUtf8_ != kNoConverter)
        iconv_close(toUtf8_);
}

LocalText::Conversion LocalText::Convert(std::string_view text) {
    Conversion conversion;
    std::string &converted = conversion.text;
    if (toUtf8_ == kNoConverter) {
        auto bytes = reinterpret_cast<const unsigned char *>(text.data());
        for (std::size_t at = 0; at < text.size();) {
            int length = Utf8Length(bytes + at, text.size() - at);
            if (length > 0) {
                converted.append(text.substr(at, static_cast<std::size_t>(length)));
                at += static_cast<std::size_t>(length);
                continue;
            }
            (length < 0 ? conversion.endsInside : conversion.invalid) = true;
            converted += kReplacement;
            ++at;
        }
        return conversion;
    }
    // The converter serves successive calls, so any shift state an earlier text left must be
    // cleared first.
    iconv(toUtf8_, nullptr, nullptr, nullptr, nullptr);
    char *in = const_cast<char *>(text.data());
    std::size_t inLeft = text.size();
    while (inLeft > 0) {
        char out[1024];
        char *outNext = out;
        std::size_t outLeft = sizeof out;
        std::size_t result = iconv(toUtf8_, &in, &inLeft, &outNext, &outLeft);
        // Saved at once, because the append below may allocate and change errno.
        int error = errno;
        converted.append(out, static_cast<std::size_t>(outNext - out));
        // A full buffer is no error: iconv has already advanced in and inLeft, so 2000 ASCII
        // letters take two passes, 1024 then 976 bytes.
        if (result != static_cast<std::size_t>(-1) || error == E2BIG)
            continue;
        // A byte that starts no character stands for one replacement; the
        // converter says EINVAL only for a character cut short at the end.
        (error == EINVAL ? conversion.endsInside : conversion.invalid) = true;
        converted += kReplacement;
        ++in;
        --inLeft;
        iconv(toUtf8_, nullptr, nullptr, nullptr, nullptr);
    }
    return conversion;
}

bool LocalText::Valid(std::string_view text, bool cut) {
    // The set is unknown or iconv_open refused it, so there is nothing to judge by; ToUtf8 still
    // reads such text as UTF-8.
    if (name_.empty())
        return true;
    Conversion conversion = Convert(text);
    return !conversion.invalid && (cut || !conversion.endsInside);
}

std::string LocalText::ToUtf8(std::string_view text) { return Convert(text).text; }
