// Any byte string put with Ini_PutString reads back exactly once the object
// is written as text and read again, in single-byte mode and in each of the
// four double-byte code pages: no value can break its line, lose its quotes
// or run into the next item.
#include <gtest/gtest.h>

#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "ini_fixture.h"
#include "multibyte.h"

namespace {

// The byte strings that stress the pairing of lead and trail bytes: every
// byte above 0x7F before every byte the text format gives a meaning to, in
// the middle and at the end of a value, and alone at either end.
std::vector<std::string> HostileValues() {
    const std::string meaningful = "\x01\t\n\x0b\r\x1b\x1f\x7f \"\\=;[]x\x40\x80\xA1\xFE\xFF";
    std::vector<std::string> values;
    for (int b = 0x80; b <= 0xFF; ++b) {
        const char lead = static_cast<char>(b);
        for (char c : meaningful) {
            values.push_back({lead, c});
            values.push_back(std::string("a") + lead + c + "z");
        }
        values.push_back({lead});
        values.push_back(std::string("\"") + lead);
        values.push_back(std::string(" ") + lead + " ");
    }
    std::mt19937 random(20240601);
    std::uniform_int_distribution<int> anyByte(1, 255), length(0, 300), highByte(0x80, 0xFF);
    for (int i = 0; i < 300; ++i) {
        std::string value;
        for (int n = length(random); n > 0; --n)
            value += static_cast<char>(n % 3 ? highByte(random) : anyByte(random));
        values.push_back(value);
    }
    return values;
}

} // namespace

TEST(StringRoundTrip, AnyByteStringReadsBackInEveryCodePage) {
    const std::vector<std::string> values = HostileValues();
    for (int codePage : kEveryCodePage) {
        ScopedCodePage scoped(codePage);
        for (int maximum : {80, 3, 0}) {
            SCOPED_TRACE("code page " + std::to_string(codePage) + ", longest value line " + std::to_string(maximum));
            IniPtr ini = NewIni(0);
            ASSERT_GE(Ini_SetMaxValueLineLength(ini.get(), maximum), 0);
            for (std::size_t i = 0; i < values.size(); ++i)
                ASSERT_EQ(Ini_PutString(ini.get(), "S", ("v" + std::to_string(i)).c_str(), values[i].c_str()), 0);
            int written;
            std::vector<std::string> lines = WrittenLines(ini.get(), &written);
            ASSERT_EQ(written, 0);
            for (const std::string &line : lines)
                ASSERT_EQ(line.find_first_of("\r\n"), std::string::npos) << testing::PrintToString(line);

            IniPtr back = NewIni(0);
            ASSERT_EQ(ReadLines(back.get(), lines), 0);
            ASSERT_EQ(Ini_NumberOfItems(back.get(), "S"), static_cast<int>(values.size()));
            for (std::size_t i = 0; i < values.size(); ++i) {
                char *copy = nullptr;
                ASSERT_EQ(Ini_GetStringCopy(back.get(), "S", ("v" + std::to_string(i)).c_str(), &copy), 1);
                EXPECT_EQ(std::string(copy), values[i]) << "value " << i;
                std::free(copy);
            }
        }
    }
}
