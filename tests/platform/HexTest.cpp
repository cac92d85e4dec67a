// The one hexadecimal text: bytes to upper-case digits and back, a number to
// so many digits, and the leading number of a colour setting.
#include "platform/Hex.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace std::string_literals;

TEST(Hex, BytesToDigitsAndBack) {
    struct Case {
        std::string bytes;
        std::string hex;
    };
    const Case cases[] = {
        {"", ""},
        {"\x00"s, "00"},
        {"\x0a\x1b", "0A1B"},
        {"\xff\x80\x7f\x01", "FF807F01"},
        {"AZ az", "415A20617A"},
        {"\x00\xff\x00"s, "00FF00"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Hex::Of(c.bytes), c.hex);
        std::string out = "x'";
        Hex::Append(out, c.bytes);
        EXPECT_EQ(out, "x'" + c.hex);
        std::string back = "left over";
        EXPECT_TRUE(Hex::Decode(c.hex, back)) << c.hex;
        EXPECT_EQ(back, c.bytes) << c.hex;
    }
    // Every byte goes there and back.
    std::string all;
    for (int b = 0; b < 256; ++b)
        all += char(b);
    std::string back;
    ASSERT_TRUE(Hex::Decode(Hex::Of(all), back));
    EXPECT_EQ(back, all);
}

TEST(Hex, DecodeTakesEitherCaseAndBlanksBetweenPairsOnly) {
    struct Case {
        std::string text;
        bool ok;
        std::string bytes;
    };
    const Case cases[] = {
        {"abCD", true, "\xab\xcd"}, {" 0a 1B\r\n\tff ", true, "\x0a\x1b\xff"},
        {"0", false, ""},    // odd number of digits
        {"0 a", false, ""},  // a blank inside a pair
        {"0g", false, ""},   // not a digit
        {"00x", false, ""},  // anything else after good pairs
        {"0x00", false, ""}, // no prefix
        {"\xc3\xa4", false, ""},    {"   ", true, ""},
    };
    for (const Case& c : cases) {
        std::string bytes = "left over";
        EXPECT_EQ(Hex::Decode(c.text, bytes), c.ok) << c.text;
        EXPECT_EQ(bytes, c.bytes) << c.text;
    }
}

TEST(Hex, DigitsAndNumbers) {
    for (unsigned v = 0; v < 16; ++v) {
        EXPECT_EQ(Hex::DigitValue(Hex::Digit(v)), int(v));
        EXPECT_EQ(Hex::DigitValue(Hex::LowerDigit(v)), int(v));
    }
    EXPECT_EQ(Hex::Digit(0x1A), 'A'); // the low four bits
    EXPECT_EQ(Hex::LowerDigit(11), 'b');
    for (char c : std::string("gG/:@`xX \0"s))
        EXPECT_EQ(Hex::DigitValue(c), -1) << int(c);

    EXPECT_EQ(Hex::OfNumber(0x00FF00, 6), "00FF00");
    EXPECT_EQ(Hex::OfNumber(0xA05000, 6), "A05000");
    EXPECT_EQ(Hex::OfNumber(0x1234567, 6), "234567"); // the low digits
    EXPECT_EQ(Hex::OfNumber(0, 0), "");

    struct Case {
        const char* text;
        uint32_t value;
    };
    const Case numbers[] = {
        {"", 0},
        {"#", 0},
        {"#a05000", 0xA05000},
        {"A05000", 0xA05000},
        {"ff zz", 0xFF},
        {"#12g4", 0x12},
        {"zz", 0},
        {"##1", 0},
        {"123456789", 0x23456789}, // the low 32 bits
    };
    for (const Case& c : numbers)
        EXPECT_EQ(Hex::LeadingNumber(c.text), c.value) << c.text;
}

} // namespace
