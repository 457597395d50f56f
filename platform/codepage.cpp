/*
 * Builds the table of lead and trail bytes by which the library finds where characters end. The
 * first use runs the detection once, from INI_CODEPAGE or else from the system, and publishes the
 * table through a flag. A number outside the list of four leaves the table all zero, which is
 * single-byte mode.
 */
#include "codepage.h"

#include <cstdlib>
#include <mutex>

namespace setwick::detail::platform {

namespace {

// The lead and trail byte ranges of the four double-byte code pages (the
// ranges left out are empty).
struct ByteRange {
    int first, last;
};
const struct {
    int codePage;
    ByteRange lead[2];
    ByteRange trail[3];
} kDoubleByte[] = {
    {932, {{0x81, 0x9F}, {0xE0, 0xFC}}, {{0x40, 0x7E}, {0x80, 0xFC}}},
    {936, {{0x81, 0xFE}}, {{0x40, 0x7E}, {0x80, 0xFE}}},
    {949, {{0x81, 0xFE}}, {{0x41, 0x5A}, {0x61, 0x7A}, {0x81, 0xFE}}},
    {950, {{0x81, 0xFE}}, {{0x40, 0x7E}, {0xA1, 0xFE}}},
};

template <std::size_t N> void Mark(bool (&bytes)[256], const ByteRange (&ranges)[N]) {
    // A range left out is {0, 0}; without the test on its last byte it would mark byte 0, the
    // terminator.
    for (const ByteRange &range : ranges)
        for (int b = range.first; range.last > 0 && b <= range.last; ++b)
            bytes[b] = true;
}

LeadByteTable MakeTable(int codePage) {
    LeadByteTable table{};
    for (const auto &known : kDoubleByte) {
        if (known.codePage != codePage)
            continue;
        table.codePage = codePage;
        table.multiByte = true;
        Mark(table.lead, known.lead);
        Mark(table.trail, known.trail);
    }
    return table;
}

LeadByteTable Detect() {
    if (const char *env = std::getenv("INI_CODEPAGE"))
        return MakeTable(std::atoi(env));
    return MakeTable(SystemCodePage());
}

} // namespace

namespace detail {

LeadByteTable codePage;
std::atomic<bool> codePageReady{false};

const LeadByteTable &InitCodePage() {
    static std::once_flag once;
    std::call_once(once, [] {
        // The table is filled before the flag is stored with release order, so a reader that sees
        // the flag sees the whole table.
        codePage = Detect();
        codePageReady.store(true, std::memory_order_release);
    });
    return codePage;
}

} // namespace detail

void UseCodePage(int codePage) {
    // Detection runs first, so that a later first use cannot overwrite the table chosen here.
    detail::InitCodePage();
    detail::codePage = MakeTable(codePage);
}

} // namespace setwick::detail::platform
