#include "codepage.h"

#include <langinfo.h>

#include <cstdlib>
#include <cstring>
#include <mutex>
#include <strings.h>

namespace platform {

namespace {

// The lead and trail byte ranges of the four double-byte code pages.
LeadByteTable MakeTable(int codePage) {
    LeadByteTable table{};
    table.codePage = codePage;
    auto mark = [](bool(&bytes)[256], int first, int last) {
        for (int b = first; b <= last; ++b)
            bytes[b] = true;
    };
    switch (codePage) {
    case 932:
        mark(table.lead, 0x81, 0x9F);
        mark(table.lead, 0xE0, 0xFC);
        mark(table.trail, 0x40, 0x7E);
        mark(table.trail, 0x80, 0xFC);
        break;
    case 936:
        mark(table.lead, 0x81, 0xFE);
        mark(table.trail, 0x40, 0x7E);
        mark(table.trail, 0x80, 0xFE);
        break;
    case 949:
        mark(table.lead, 0x81, 0xFE);
        mark(table.trail, 0x41, 0x5A);
        mark(table.trail, 0x61, 0x7A);
        mark(table.trail, 0x81, 0xFE);
        break;
    case 950:
        mark(table.lead, 0x81, 0xFE);
        mark(table.trail, 0x40, 0x7E);
        mark(table.trail, 0xA1, 0xFE);
        break;
    default: table.codePage = 0; return table;
    }
    table.multiByte = true;
    for (int b = 0; b < 256; ++b)
        if (table.lead[b])
            table.leadBits[b >> 6] |= std::uint64_t(1) << (b & 63);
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

void UseCodePage(int codePage) {
    detail::InitCodePage();
    detail::codePage = MakeTable(codePage);
}

} // namespace platform
