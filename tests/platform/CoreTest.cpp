/*
 * Checks the text, variant and dictionary types against fixed inputs and results. Caseless
 * matching runs through all three: text comparison, variant equality and dictionary keys ignore
 * case, while the stored spelling stays as it was. The other checks cover what must survive a
 * conversion, such as null bytes, malformed UTF-8 and integers too large for a double. Each test
 * builds its own values, so none needs another to run first.
 */
#include "platform/Dictionary.h"
#include "platform/Text.h"
#include "platform/Variant.h"
#include "support/CommaLocale.h"

#include <gtest/gtest.h>

#include <clocale>

TEST(Text, EncodingsRoundTrip) {
    const std::string s = "Größe ✓ 😀";
    for (TextEncoding e : {TextEncoding::UTF16LE, TextEncoding::UTF16BE, TextEncoding::UTF32}) {
        std::string bytes = Text::ConvertEncoding(s, TextEncoding::UTF8, e);
        EXPECT_EQ(Text::ConvertEncoding(bytes, e, TextEncoding::UTF8), s);
    }
    // FF FE is the little-endian byte order mark, so plain UTF16 must read 41 00 as "A" and drop
    // the mark. The length 4 keeps the null byte; the split stops \xfe from taking in the A as a
    // hex digit.
    EXPECT_EQ(Text::ConvertEncoding(std::string("\xff\xfe"
                                                "A\0",
                                                4),
                                    TextEncoding::UTF16, TextEncoding::UTF8),
              std::string("A"));
    // The lone FF becomes U+FFFD, bytes EF BF BD, and decoding goes on with the b.
    EXPECT_EQ(Text::Utf32ToUtf8(Text::Utf8ToUtf32("a\xff"
                                                  "b")),
              "a\xEF\xBF\xBD"
              "b");
    EXPECT_FALSE(Text::IsValidUtf8("a\xff"));
    EXPECT_TRUE(Text::IsValidUtf8(s));
}

TEST(Text, CaseInsensitive) {
    // Ö matches ö, but ß is not expanded to SS, so GRÖSSE and größe differ.
    struct Case {
        const char *a, *b;
        bool equal;
    } cases[] = {{"AutoCommit", "autocommit", true},
                 {"GRÖSSE", "größe", false},
                 {"ÄBC", "äbc", true},
                 {"abc", "abd", false},
                 {"", "", true}};
    for (auto& c : cases)
        EXPECT_EQ(Text::EqualsIgnoreCase(c.a, c.b), c.equal) << c.a << " / " << c.b;
    EXPECT_EQ(Text::FoldCase("ÄBC"), Text::FoldCase("äbc"));
    EXPECT_LT(Text::CompareIgnoreCase("alpha", "BETA"), 0);
    EXPECT_EQ(Text::FindIgnoreCase("xxÄbc", "äB"), 2u);
    EXPECT_EQ(Text::Titlecase("hello wORLD"), "Hello World");
}

TEST(Text, Base64) {
    // Lengths 0 to 4 meet every padding case, and the last text has a null byte and a high byte.
    for (std::string s :
         std::vector<std::string>{"", "a", "ab", "abc", "abcd", std::string("\0\xff\x10", 3)})
        EXPECT_EQ(Text::DecodeBase64(Text::EncodeBase64(s)), s);
    EXPECT_EQ(Text::EncodeBase64("Man"), "TWFu");
    EXPECT_EQ(Text::DecodeBase64("TW\nFu"), "Man");
}

TEST(Variant, ConversionsIgnoreLocale) {
    ORV_USE_COMMA_DECIMAL_LOCALE(comma);
    EXPECT_EQ(Variant(0.5).StringValue(), "0.5");
    EXPECT_EQ(Variant("0.5").DoubleValue(), 0.5);
    // This is 2^53 + 1, which no double holds; a detour through double would end in 992.
    EXPECT_EQ(Variant(int64_t(9007199254740993)).StringValue(), "9007199254740993");
    EXPECT_EQ(Variant(true).StringValue(), "True");
    EXPECT_TRUE(Variant("TRUE").BooleanValue());
    EXPECT_EQ(Variant("42").IntegerValue(), 42);
    EXPECT_TRUE(Variant().IsNil());
}

TEST(Variant, Equality) {
    EXPECT_EQ(Variant("Table"), Variant("TABLE"));
    EXPECT_EQ(Variant(1), Variant(1.0));
    EXPECT_FALSE(Variant() == Variant(0));
    auto d = Dictionary::Create();
    // Dictionaries compare by identity, so two separate empty ones are unequal.
    EXPECT_EQ(Variant(d), Variant(d));
    EXPECT_FALSE(Variant(d) == Variant(Dictionary::Create()));
}

TEST(Dictionary, OrderAndCaseInsensitiveKeys) {
    Dictionary d;
    d.SetValue("Zeta", 1);
    d.SetValue("alpha", 2);
    d.SetValue(3, "three");
    d.SetValue("ZETA", 10); // same key: keeps position and first spelling
    ASSERT_EQ(d.Count(), 3u);
    EXPECT_EQ(d.Key(0).StringValue(), "Zeta");
    EXPECT_EQ(d.ValueAt(0).IntegerValue(), 10);
    // Numeric keys match by value: 3.0 finds the entry stored under the integer 3.
    EXPECT_EQ(d.Value(3.0).StringValue(), "three");
    EXPECT_TRUE(d.Remove("ALPHA"));
    // Removing index 1 closes the gap, so the key 3 moves from index 2 to 1.
    EXPECT_EQ(d.Key(1).IntegerValue(), 3);
    EXPECT_EQ(d.Lookup("missing", "x").StringValue(), "x");
    EXPECT_THROW(d.Value("missing"), KeyNotFoundException);
    EXPECT_THROW(d.Key(5), OutOfBoundsException);
}
