/*
 * Checks the helpers that turn names and values into text, for SQL and for display. The quoting
 * tests compare fixed forms first and then run the result through SQLite, so a form that merely
 * looks right is not enough. For reals, three texts are held against each other: the display text
 * rounded to four decimals, the exact text, and the grid's text, which must equal the display text
 * and also report whether the exact one is the same. The locale test changes global state and has
 * to put it back for the tests that follow.
 */
#include "db/GlobalHelpers.h"
#include "db/ValueText.h"
#include "platform/NumberText.h"

#include "DBTestSupport.h"
#include "support/CommaLocale.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <limits>
#include <locale>
#include <random>
#include <vector>

using namespace GlobalHelpers;

// Brackets are used unless the name holds a "]", which SQLite cannot escape inside them. Such a
// name goes into double quotes with its own double quotes doubled, so x"]y becomes "x""]y". An
// opening bracket needs no such care.
TEST(GlobalHelpers, BracketIdentifierForms) {
    struct Case {
        std::string name, quoted;
    } cases[] = {
        {"Order Details", "[Order Details]"},
        {"", "[]"},
        {"it's", "[it's]"},
        {"say \"hi\"", "[say \"hi\"]"},
        {"[a", "[[a]"},
        {"a]b", "\"a]b\""},
        {"x\"]y", "\"x\"\"]y\""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(BracketIdentifier(c.name), c.quoted) << c.name;
}

// Whatever the name holds, the quoted form names exactly that table and
// cannot end the identifier early.
TEST(GlobalHelpers, BracketIdentifierNamesExactlyThatTable) {
    // The last name would end a bracketed identifier early and drop the table keep, which is why
    // keep is created first and looked up at the end.
    const std::string names[] = {
        "Order Details", "a]b",  "]",  "]]",    "x\"]y",
        "q\"t",          "it's", "[a", "Größe", "a] ; DROP TABLE keep; --"};
    auto db = DBTest::NewDatabase("CREATE TABLE keep(x)");
    for (const std::string& name : names) {
        EXPECT_TRUE(db->SQLExecuteOne("CREATE TABLE " + BracketIdentifier(name) + "(x)"))
            << name << ": " << db->ErrorMessage();
        // The name is bound as a value here, so the check does not depend on the quoting it is
        // meant to test.
        auto rs = db->SQLSelectBound("SELECT count(*) FROM sqlite_master WHERE name = ?",
                                     {Variant(name)});
        ASSERT_TRUE(rs);
        EXPECT_EQ(rs->IdxField(1).Int64Value(), 1) << name;
        EXPECT_TRUE(db->SQLExecuteOne("INSERT INTO " + BracketIdentifier(name) + " VALUES (1)"))
            << name;
    }
    auto rs = db->SQLSelect("SELECT count(*) FROM sqlite_master WHERE name = 'keep'");
    EXPECT_EQ(rs->IdxField(1).Int64Value(), 1);
}

// SingleQuote only wraps its text and EscapeSingleQuotes only doubles the quotes, so a literal
// needs both, escaping first. In the other order the outer quotes would be doubled as well.
TEST(GlobalHelpers, SingleQuotesAndEscaping) {
    EXPECT_EQ(SingleQuote("it's"), "'it's'");
    EXPECT_EQ(SingleQuote(EscapeSingleQuotes("it's")), "'it''s'");
    EXPECT_EQ(EscapeSingleQuotes("''"), "''''");
    EXPECT_EQ(EscapeSingleQuotes("plain \"text\""), "plain \"text\"");
    EXPECT_EQ(SingleQuote(""), "''");
    // The escaped literal reads back as the same text.
    auto db = DBTest::NewDatabase("");
    for (std::string text : {"it's", "''", "a'b'c", "Größe'"}) {
        auto rs = db->SQLSelectOne("SELECT " + SingleQuote(EscapeSingleQuotes(text)));
        ASSERT_TRUE(rs) << db->ErrorMessage();
        EXPECT_EQ(rs->IdxField(1).StringValue(), text);
    }
}

TEST(GlobalHelpers, ConvertFromEncoding) {
    // The characters take one to four bytes in UTF-8, and the emoji needs a surrogate pair in
    // UTF-16.
    const std::string utf8 = "Größe ∑ 😀";
    for (TextEncoding e :
         {TextEncoding::UTF8, TextEncoding::UTF16LE, TextEncoding::UTF16BE, TextEncoding::UTF16}) {
        std::string bytes = Text::ConvertEncoding(utf8, TextEncoding::UTF8, e);
        EXPECT_EQ(ConvertFromEncoding(bytes, e), utf8) << int(e);
    }
    // The leading FE FF marks big-endian order and is not part of the result. The length is given
    // because the text holds zero bytes, at which a plain C string would end.
    EXPECT_EQ(ConvertFromEncoding(std::string("\xFE\xFF\0G\0r", 6), TextEncoding::UTF16), "Gr");
    // The literal is split before the "e" because that is a hex digit too, and \xDFe would be read
    // as one escape.
    EXPECT_EQ(ConvertFromEncoding("Gr\xF6\xDF"
                                  "e",
                                  TextEncoding::Latin1),
              "Größe");
}

TEST(GlobalHelpers, FormatValueForDisplay) {
    const double huge = 1e300;
    struct Case {
        Variant value;
        std::string text;
    } cases[] = {
        {Variant(), "NULL"},
        {Variant("NULL"), "NULL"},
        {Variant(0), "0"},
        {Variant(3), "3"},
        {Variant(-42), "-42"},
        {Variant(int64_t(9007199254740993)), "9007199254740993"},
        {Variant(std::numeric_limits<int64_t>::max()), "9223372036854775807"},
        {Variant(std::numeric_limits<int64_t>::min()), "-9223372036854775808"},
        {Variant(2.5), "2.5"},
        {Variant(0.1), "0.1"},
        {Variant(3.14159265), "3.1416"},
        {Variant(2.00004), "2"},
        {Variant(2.0), "2"},
        {Variant(1234567.5), "1234567.5"},
        {Variant(-2.5), "-2.5"},
        {Variant(-0.0), "0"},
        {Variant(0.00005), "0.0001"},
        {Variant(-0.00005), "-0.0001"},
        // Four decimals would leave no digit: the shortest text, never 0.
        {Variant(-0.00001), "-1e-05"},
        {Variant(0.00004999), "4.999e-05"},
        {Variant(1e-300), "1e-300"},
        {Variant(-1e-300), "-1e-300"},
        {Variant(5e-324), "5e-324"},
        // Large values keep exactly their own digits.
        {Variant(123456789012345.0), "123456789012345"},
        {Variant(-123456789012345.5), "-123456789012345.5"},
        {Variant(9.0e14 + 0.25), "900000000000000.25"},
        {Variant(0.99995), "1"},
        {Variant(-1.99996), "-2"},
        // Beyond the range of ten-thousandths in 64 bits: shortest round trip.
        {Variant(huge), "1e+300"},
        {Variant(-1e16), "-1e+16"},
        {Variant(1.5e15), "1.5e+15"},
        {Variant(HUGE_VAL), "INF"},
        {Variant(-HUGE_VAL), "-INF"},
        {Variant(std::nan("")), "NaN"},
        {Variant(2.5f), "2.5"},
        {Variant("text ünïcode"), "text ünïcode"},
        {Variant::FromData(std::string("a\0b", 3)), std::string("a\0b", 3)},
        {Variant(true), "True"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FormatValueForDisplay(c.value), c.text) << c.text;
}

// The texts of a real that a grid writes into strings it reuses row to row
// are the display functions' texts, whatever the strings held before; and
// ExactRealTextIs, which spares the grid the exact text of most reals, says
// "same" only when the exact text is the display text.
TEST(GlobalHelpers, RealTextsIntoReusedStringsMatchTheDisplayFunctions) {
    std::vector<double> values = {0.0,
                                  -0.0,
                                  0.1 + 0.2,
                                  1.25,
                                  -2.5,
                                  100.5,
                                  10000,
                                  100000,
                                  12000000,
                                  0.0001,
                                  0.001,
                                  0.0012,
                                  -0.00001,
                                  0.00005,
                                  1.03125,
                                  123456789012.5,
                                  899999999999999.9,
                                  99999999999.9999,
                                  999999999999999.0,
                                  100000000000000.0,
                                  -123456789012.3456,
                                  9.2e14,
                                  -9.2e14,
                                  1e300,
                                  -1e-300,
                                  HUGE_VAL,
                                  -HUGE_VAL,
                                  std::nan(""),
                                  5e-324};
    for (int i = 0; i <= 1000000; i += 37)
        values.push_back(i * 1.25);
    // Steps through ten-thousandths from -2 to 1.9999, the smallest unit the display text keeps.
    for (int i = -20000; i <= 20000; i += 3)
        values.push_back(i / 10000.0);
    // One-digit values across the decades, where the exact text can switch to an exponent while
    // the display text does not: 100000 against 1e+05.
    for (double p = 1e-4; p < 1e15; p *= 10)
        for (int d = 1; d <= 9; ++d)
            values.push_back(d * p);
    // The fixed seed gives the same values on each run, so a failure can be repeated.
    std::mt19937_64 random(7);
    for (int i = 0; i < 30000; ++i) {
        const double magnitude = std::pow(10.0, double(random() % 30) - 8);
        // The cast to a signed type comes before the subtraction, since the generator's unsigned
        // result would wrap below zero. The factor lies between -1 and 1, and the magnitude
        // between 1e-8 and 1e21.
        const double x = double(int64_t(random() % 2000001) - 1000000) / 1000000.0 * magnitude;
        // Odd rounds are cut to four decimals, where display and exact text often agree. Even
        // rounds keep their digits, where they mostly differ.
        values.push_back(i % 2 ? std::round(x * 10000) / 10000 : x);
    }
    // The filler is longer than the texts expected here, so a function that appended or overwrote
    // only the front would leave a "#" behind.
    std::string display = std::string(40, '#'), exact = std::string(40, '#');
    size_t same = 0;
    for (double d : values) {
        DoubleDisplayText(d, display);
        ASSERT_EQ(display, FormatValueForDisplay(Variant(d))) << d;
        ValueText::ExactRealText(d, exact);
        ASSERT_EQ(exact, ValueText::ExactText(Variant(d))) << d;
        ASSERT_EQ(exact, NumberText::Format(d)) << d;
        // The check is one-sided: true demands equal texts, but false for equal texts passes. That
        // would only cost the grid its saving, so the count after the loop guards against an
        // answer that is false too often.
        const bool exactToo = ValueText::ExactRealTextIs(d, display);
        if (exactToo) {
            ++same;
            ASSERT_EQ(display, exact) << d;
        }
        // The grid's one call makes the same text and tells the same from
        // the digits it was made of.
        std::string grid = std::string(40, '#');
        ASSERT_EQ(ValueText::RealGridText(d, grid), exactToo) << d;
        ASSERT_EQ(grid, display) << d;
    }
    // It does spare most of them, and these in particular.
    EXPECT_GT(same, values.size() / 2);
    for (double d : {0.0, 1.25, -2.5, 100.5, 10000.0, 0.001, 0.0012, 123456789012.5}) {
        DoubleDisplayText(d, display);
        EXPECT_TRUE(ValueText::ExactRealTextIs(d, display)) << d;
    }
    // Exact texts that differ: "-0", "1e+05", "1e-04", every digit.
    for (double d : {-0.0, 100000.0, 0.0001, 0.1 + 0.2, -0.00001}) {
        DoubleDisplayText(d, display);
        EXPECT_FALSE(ValueText::ExactRealTextIs(d, display)) << d;
    }
    // Texts that are no display text are never taken for one.
    EXPECT_FALSE(ValueText::ExactRealTextIs(1.5, "1.50"));
    EXPECT_FALSE(ValueText::ExactRealTextIs(1.5, "1.5.0"));
    EXPECT_FALSE(ValueText::ExactRealTextIs(0.0, ""));
}

namespace {
// A locale that groups digits with "." and writes a decimal comma.
struct CommaPunct : std::numpunct<char> {
    char do_decimal_point() const override { return ','; }
    char do_thousands_sep() const override { return '.'; }
    // The string holds the byte value 3, not the digit, and means groups of three repeated to the
    // left.
    std::string do_grouping() const override { return "\3"; }
};
} // namespace

// Under this locale a stream would write 1234567.5 as 1.234.567,5, so a formatter that consults
// the global locale fails here.
TEST(GlobalHelpers, FormatValueForDisplayIgnoresTheLocale) {
    ORV_USE_COMMA_DECIMAL_LOCALE(comma);
    // The locale owns the facet and deletes it, so the new needs no matching delete. The previous
    // global locale is kept for the restore at the end.
    std::locale before = std::locale::global(std::locale(std::locale::classic(), new CommaPunct));
    EXPECT_EQ(FormatValueForDisplay(Variant(1234567.5)), "1234567.5");
    EXPECT_EQ(FormatValueForDisplay(Variant(1e300)), "1e+300");
    EXPECT_EQ(FormatValueForDisplay(Variant(-2.5e-7)), "-2.5e-07");
    EXPECT_EQ(FormatValueForDisplay(Variant(int64_t(1234567))), "1234567");
    std::locale::global(before);
}

// The cut is at the first dot, not the last, so "data.backup.sqlite" loses both parts and a name
// that starts with a dot becomes empty.
TEST(GlobalHelpers, StripExtension) {
    EXPECT_EQ(StripExtension("data.backup.sqlite"), "data");
    EXPECT_EQ(StripExtension("chinook"), "chinook");
    EXPECT_EQ(StripExtension(".hidden"), "");
    EXPECT_EQ(StripExtension(""), "");
}

// The variable is changed in place and the step may be negative: 5 + 1 gives 6, then 6 - 10 gives
// -4.
TEST(GlobalHelpers, Increment) {
    int64_t n = 5;
    Increment(n, 1);
    EXPECT_EQ(n, 6);
    Increment(n, -10);
    EXPECT_EQ(n, -4);
}
