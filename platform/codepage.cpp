#include "codepage.h"

#include <langinfo.h>

#include <cstdlib>
#include <cstring>
#include <mutex>
#include <strings.h>

namespace platform {

namespace {

LeadByteTable MakeTable(int codePage) {
    LeadByteTable table{};
    table.codePage = codePage;
    auto mark = [&table](int first, int last) {
        for (int b = first; b <= last; ++b)
            table.lead[b] = true;
    };
    switch (codePage) {
    case 932:
        mark(0x81, 0x9F);
        mark(0xE0, 0xFC);
        break;
    case 936:
    case 949:
    case 950: mark(0x81, 0xFE); break;
    default: table.codePage = 0; return table;
    }
    table.multiByte = true;
    return table;
}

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

LeadByteTable Detect() {
    if (const char *env = std::getenv("INI_CODEPAGE"))
        return MakeTable(std::atoi(env));
    return MakeTable(CodePageOfCharset(nl_langinfo(CODESET)));
}

} // namespace

namespace detail {

LeadByteTable codePage;
std::atomic<bool> codePageReady{false};

const LeadByteTable &InitCodePage() {
    static std::once_flag once;
    std::call_once(once, [] {
        codePage = Detect();
        codePageReady.store(true, std::memory_order_release);
    });
    return codePage;
}

} // namespace detail

} // namespace platform
