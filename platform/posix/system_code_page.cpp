// The code page of the current locale's character set.
#include <langinfo.h>
#include <strings.h>

#include "platform/codepage.h"

namespace setwick::detail::platform {

namespace {

// The locale's character set names, as glibc and other C libraries spell
// them, mapped to the code page whose lead bytes they share.
int CodePageOfCharset(const char *charset) {
    static const struct {
        const char *name;
        int codePage;
    } known[] = {
        {"SHIFT_JIS", 932}, {"SHIFT-JIS", 932}, {"SJIS", 932},    {"CP932", 932},      {"WINDOWS-31J", 932},
        {"GBK", 936},       {"GB2312", 936},    {"GB18030", 936}, {"CP936", 936},      {"EUC-KR", 949},
        {"CP949", 949},     {"UHC", 949},       {"BIG5", 950},    {"BIG5-HKSCS", 950}, {"CP950", 950},
    };
    if (!charset)
        return 0;
    for (const auto &entry : known)
        if (strcasecmp(charset, entry.name) == 0)
            return entry.codePage;
    return 0;
}

} // namespace

int SystemCodePage() { return CodePageOfCharset(nl_langinfo(CODESET)); }

} // namespace setwick::detail::platform
