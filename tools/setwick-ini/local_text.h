// The character set the library reads text in: the code page INI_CODEPAGE
// names when it is set, otherwise the locale's (LC_CTYPE).  Used to find text
// that is not valid in it, and to hand text on as UTF-8.
#pragma once

#include <iconv.h>

#include <string>
#include <string_view>

class LocalText {
  public:
    LocalText();
    ~LocalText();
    LocalText(const LocalText &) = delete;
    LocalText &operator=(const LocalText &) = delete;

    // "UTF-8", "CP932" and so on; empty when every byte is text (the C
    // locale, or a code page this system cannot convert).
    const std::string &Name() const { return name_; }

    // False when the text holds a byte sequence the character set does not
    // define.  With `cut`, the text was cut short, and a character that
    // starts but does not end in it counts as valid.
    bool Valid(std::string_view text, bool cut);

    // The text in UTF-8, every invalid sequence replaced by U+FFFD.  Text in
    // the C locale is taken to be UTF-8 already.
    std::string ToUtf8(std::string_view text);

  private:
    struct Conversion {
        std::string text;
        bool invalid = false;    // a byte started no character
        bool endsInside = false; // the text ends inside a character
    };
    Conversion Convert(std::string_view text);

    std::string name_;
    bool utf8_ = false;
    iconv_t toUtf8_ = reinterpret_cast<iconv_t>(-1);
};
