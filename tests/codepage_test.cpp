#include "platform/codepage.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <string>

#include "multibyte.h"

#ifndef _WIN32 // children through env(1) and /proc; Windows takes the mode from the ANSI code page
#include <unistd.h>

namespace {

// The mode is fixed for a process, so each setting is tried in a child.
std::string ModeInChild(const std::string &environment) {
    char self[4096];
    ssize_t length = readlink("/proc/self/exe", self, sizeof self - 1);
    if (length <= 0)
        return "cannot find the test binary";
    self[length] = '\0';
    std::string command = "env " + environment + " " + self +
                          " --gtest_also_run_disabled_tests --gtest_filter=CodePageProbe.DISABLED_Print 2>/dev/null";
    FILE *pipe = popen(command.c_str(), "r");
    std::string out;
    char line[256];
    while (pipe && fgets(line, sizeof line, pipe))
        if (std::string(line).rfind("mode:", 0) == 0)
            out = line;
    if (pipe)
        pclose(pipe);
    return out;
}

} // namespace

// Run only in a child, hence disabled: takes the locale of the environment,
// as a program that sets its locale before using the library does, then
// reports the mode.
TEST(CodePageProbe, DISABLED_Print) {
    std::setlocale(LC_ALL, "");
    const auto &cp = platform::CodePage();
    std::printf("mode:%d:%d:%d:%d\n", cp.codePage, cp.lead[0x81], cp.lead[0xA0], cp.lead[0xFD]);
}

TEST(CodePage, EnvironmentAndLocaleChooseTheLeadBytes) {
    struct Case {
        const char *environment;
        const char *expected;
    } cases[] = {
        {"INI_CODEPAGE=932", "mode:932:1:0:0\n"},
        {"INI_CODEPAGE=936", "mode:936:1:1:1\n"},
        {"INI_CODEPAGE=949", "mode:949:1:1:1\n"},
        {"INI_CODEPAGE=950", "mode:950:1:1:1\n"},
        {"INI_CODEPAGE=65001", "mode:0:0:0:0\n"},
        {"INI_CODEPAGE=1252", "mode:0:0:0:0\n"},
        {"-u INI_CODEPAGE LC_ALL=C", "mode:0:0:0:0\n"},
        {"-u INI_CODEPAGE LC_ALL=C.UTF-8", "mode:0:0:0:0\n"},
        {"INI_CODEPAGE=1252 LC_ALL=zh_CN.GBK", "mode:0:0:0:0\n"}, // the variable wins
    };
    for (const auto &c : cases)
        EXPECT_EQ(ModeInChild(c.environment), c.expected) << c.environment;
}

TEST(CodePage, ADoubleByteLocaleSwitchesTheModeOn) {
    struct Case {
        const char *locale, *expected;
    } cases[] = {{"zh_CN.GBK", "mode:936:1:1:1\n"}, {"ja_JP.SJIS", "mode:932:1:0:0\n"}};
    int tried = 0;
    for (const auto &c : cases) {
        if (!std::setlocale(LC_ALL, c.locale))
            continue;
        std::setlocale(LC_ALL, "C");
        ++tried;
        EXPECT_EQ(ModeInChild(std::string("-u INI_CODEPAGE LC_ALL=") + c.locale), c.expected) << c.locale;
    }
    if (tried == 0)
        GTEST_SKIP() << "no double-byte locale on this machine (scripts/make-test-locales makes them)";
}
#endif

// Without INI_CODEPAGE the system's code page decides.  The run that chose
// the system's code page (a locale for Wine, say) names the one it expects.
TEST(CodePage, TheSystemsCodePageDecidesWithoutTheVariable) {
    const char *expected = std::getenv("SETWICK_EXPECTED_CODE_PAGE");
    if (!expected || std::getenv("INI_CODEPAGE"))
        GTEST_SKIP() << "run with SETWICK_EXPECTED_CODE_PAGE set and INI_CODEPAGE unset";
    int codePage = std::atoi(expected);
    EXPECT_EQ(platform::SystemCodePage(), codePage);
    bool doubleByte = codePage == 932 || codePage == 936 || codePage == 949 || codePage == 950;
    EXPECT_EQ(platform::CodePage().codePage, doubleByte ? codePage : 0);
    EXPECT_EQ(platform::IsMultiByte(), doubleByte);
}

TEST(MultiByteCodePage, LeadBytesOf932) {
    REQUIRE_CODEPAGE_932();
    EXPECT_TRUE(platform::IsLeadByte(0x81));
    EXPECT_TRUE(platform::IsLeadByte(0x9F));
    EXPECT_FALSE(platform::IsLeadByte(0xA0));
    EXPECT_TRUE(platform::IsLeadByte(0xE0));
    EXPECT_TRUE(platform::IsLeadByte(0xFC));
    EXPECT_FALSE(platform::IsLeadByte(0xFD));
    EXPECT_FALSE(platform::IsLeadByte('A'));
}

// A lead byte pairs only with a byte that can be a trail byte of its code
// page; before any other byte it is a character by itself.
TEST(CodePage, ALeadBytePairsOnlyWithATrailByteOfItsCodePage) {
    struct Case {
        int codePage;
        const char *text;
        int length;
    } cases[] = {
        {932, "\x81\x40", 2}, {932, "\x81\x7E", 2}, {932, "\x81\x7F", 1},  {932, "\x81\x80", 2}, {932, "\x81\xFC", 2},
        {932, "\x81\xFD", 1}, {932, "\x81\x3F", 1}, {932, "\x81\n", 1},    {932, "\x81\r", 1},   {932, "\x81\"", 1},
        {932, "\x81", 1},     {932, "\xA0\x40", 1}, {936, "\x81\x40", 2},  {936, "\xFE\xFE", 2}, {936, "\x81\x7F", 1},
        {936, "\x81\xFF", 1}, {936, "\x81\t", 1},   {949, "\x81\x41", 2},  {949, "\x81\x5A", 2}, {949, "\x81\x5C", 1},
        {949, "\x81\x61", 2}, {949, "\x81\x7A", 2}, {949, "\x81\x7B", 1},  {949, "\x81\x80", 1}, {949, "\x81\x81", 2},
        {949, "\x81\x40", 1}, {950, "\x81\x40", 2}, {950, "\x81\x7E", 2},  {950, "\x81\x80", 1}, {950, "\x81\xA0", 1},
        {950, "\x81\xA1", 2}, {950, "\xFE\xFE", 2}, {1252, "\x81\x40", 1},
    };
    for (const Case &c : cases) {
        ScopedCodePage codePage(c.codePage);
        SCOPED_TRACE(std::to_string(c.codePage) + ": " + testing::PrintToString(std::string(c.text)));
        EXPECT_EQ(platform::CharacterLength(c.text), c.length);
        EXPECT_EQ(platform::CharacterLength(c.text, c.text + std::string(c.text).size()), c.length);
        // A text that ends after the lead byte holds no pair.
        EXPECT_EQ(platform::CharacterLength(c.text, c.text + 1), 1);
    }
}

// Reading takes a value's closing quote as a character of its own, which
// holds only while no code page can pair a lead byte with a quote.
TEST(CodePage, NoCodePageTakesTheQuoteForATrailByte) {
    for (int codePage : kEveryCodePage) {
        ScopedCodePage scoped(codePage);
        EXPECT_FALSE(platform::CodePage().trail[static_cast<unsigned char>('"')]) << codePage;
    }
}
