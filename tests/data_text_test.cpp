#include "toolbox/data_text.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<unsigned char>;

std::string ToText(const Bytes &data) {
    std::string text(toolbox::DataTextLength(data.size()) + 1, '#');
    std::size_t length = toolbox::ConvertDataToText(data.data(), data.size(), text.data());
    EXPECT_EQ(length, toolbox::DataTextLength(data.size()));
    EXPECT_EQ(text[length], '\0');
    text.resize(length);
    return text;
}

Bytes ToData(const std::string &text) {
    // Exactly the promised room, so ASan sees any overrun.
    Bytes data(toolbox::DataSizeOfText(text.size()));
    std::size_t count = toolbox::ConvertTextToData(text.data(), text.size(), data.data());
    EXPECT_EQ(count, data.size());
    return data;
}

TEST(DataText, EncodesTheWorkedExamples) {
    EXPECT_EQ(ToText({'a', 'b', 'c'}), "EQRS");
    EXPECT_EQ(ToText({0x31}), "0a");
    EXPECT_EQ(ToText({0x00, 0xFF, 0x41}), "=0o1");
    EXPECT_EQ(ToText({0xFF, 0xFF}), "loo");
    EXPECT_EQ(ToText({}), "");
    EXPECT_EQ(ToText({'a', 'b', 'c', 0x31}), "EQRS0a");
}

TEST(DataText, LengthsFollowTheGroupsOfThree) {
    const std::size_t textLengths[] = {0, 2, 3, 4, 6, 7, 8, 10};
    for (std::size_t size = 0; size < 8; ++size) {
        EXPECT_EQ(toolbox::DataTextLength(size), textLengths[size]) << size;
        EXPECT_EQ(toolbox::DataSizeOfText(textLengths[size]), size) << size;
    }
}

TEST(DataText, RoundTripsRandomBlocksInsideTheAlphabet) {
    std::mt19937 random(7);
    for (std::size_t size = 0; size < 64; ++size) {
        Bytes data(size);
        for (auto &byte : data)
            byte = static_cast<unsigned char>(random());
        std::string text = ToText(data);
        for (char c : text)
            ASSERT_TRUE(c >= 0x30 && c <= 0x6F) << "character " << int(c) << " outside the alphabet";
        EXPECT_EQ(ToData(text), data) << text;
    }
}

TEST(DataText, DecodesTheWorkedExamples) {
    EXPECT_EQ(ToData("EQRS"), (Bytes{'a', 'b', 'c'}));
    EXPECT_EQ(ToData("=0o1"), (Bytes{0x00, 0xFF, 0x41}));
    EXPECT_EQ(ToData("0a"), (Bytes{0x31}));
    EXPECT_EQ(ToData(""), Bytes{});
}

// Never written, but a hand-edited file may hold one: the lone character of
// a last group carries no whole byte and is ignored.
TEST(DataText, IgnoresAStrayLastCharacter) {
    EXPECT_EQ(ToData("0"), Bytes{});
    EXPECT_EQ(ToData("EQRS0"), (Bytes{'a', 'b', 'c'}));
    EXPECT_EQ(ToData("EQRSEQRS0"), (Bytes{'a', 'b', 'c', 'a', 'b', 'c'}));
}

// Characters outside the alphabet are not refused; they decode by the same
// arithmetic modulo 256 (worked out by hand: '~' carries 0x4E, '!' 0xF1, 0xFF 0xCF).
TEST(DataText, DecodesAnyTextWithoutChecking) {
    EXPECT_EQ(ToData("~~~~"), (Bytes{0x4E, 0xCE, 0xCE}));
    EXPECT_EQ(ToData("!!"), (Bytes{0xF1}));
    EXPECT_EQ(ToData("\xFF\xFF\xFF"), (Bytes{0xCF, 0xCF}));
}

} // namespace
