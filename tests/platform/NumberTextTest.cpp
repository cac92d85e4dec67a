// The number helpers, dates and case rules give the same texts and values
// under the C locale, a locale with a decimal comma (de_DE) and one with a
// dotted and a dotless i (tr_TR), whichever locale the process and the C++
// library are set to.
#include "platform/NumberText.h"
#include "platform/Date.h"
#include "platform/Text.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <locale>
#include <string>

namespace {

// The locales, each set for the C library and as the C++ global locale
// while its cases run; the previous ones come back after.
class EachLocale {
public:
    EachLocale() : mC(std::setlocale(LC_ALL, nullptr)), mCpp(std::locale()) {}
    ~EachLocale() {
        std::setlocale(LC_ALL, mC.c_str());
        std::locale::global(mCpp);
    }
    // False (the test failing under CI) when the locale is missing.
    bool Use(const char* name) {
        if (!std::setlocale(LC_ALL, name)) {
            const char* ci = std::getenv("CI");
            if (ci && *ci && std::string(ci) != "false")
                ADD_FAILURE() << "the locale " << name
                              << " is missing: scripts/install-deps generates it";
            return false;
        }
        std::locale::global(std::locale(name));
        return true;
    }

private:
    std::string mC;
    std::locale mCpp;
};

const char* const kLocales[] = {"C", "de_DE.UTF-8", "tr_TR.UTF-8"};

} // namespace

TEST(NumberText, FormatsAndReadsBackTheSameInEveryLocale) {
    struct Case {
        double value;
        const char* shortest;
        const char* twoDecimals;
    };
    const Case cases[] = {
        {0, "0", "0.00"},
        {-0.5, "-0.5", "-0.50"},
        {2.5, "2.5", "2.50"},
        {1e-16, "1e-16", "0.00"},
        {1234567.5, "1234567.5", "1234567.50"},
        {3.14159265, "3.14159265", "3.14"},
    };
    EachLocale locales;
    for (const char* name : kLocales) {
        if (!locales.Use(name))
            continue;
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(name) + ": " + c.shortest);
            EXPECT_EQ(NumberText::Format(c.value), c.shortest);
            EXPECT_EQ(NumberText::Format(c.value, 2), c.twoDecimals);
            double back = -1;
            EXPECT_EQ(NumberText::Parse(c.shortest, back), std::string(c.shortest).size());
            EXPECT_EQ(back, c.value);
        }
        EXPECT_EQ(NumberText::Format(int64_t(-1234567)), "-1234567");
        // Counts in the window's texts group their digits by ",", never by
        // the locale's separator.
        for (auto [n, grouped] : {std::pair<int64_t, const char*>{0, "0"},
                                  {999, "999"},
                                  {1000, "1,000"},
                                  {10000, "10,000"},
                                  {-1234567, "-1,234,567"},
                                  {INT64_MIN, "-9,223,372,036,854,775,808"}})
            EXPECT_EQ(NumberText::Grouped(n), grouped);
        EXPECT_EQ(NumberText::Format(HUGE_VAL), "inf");
        EXPECT_EQ(NumberText::Format(std::nan("")), "nan");
    }
}

TEST(NumberText, ReadsTheLeadingDecimalNumberInEveryLocale) {
    struct Case {
        const char* text;
        double value;
        size_t length; // 0: no number
    };
    const Case cases[] = {
        {"2.9", 2.9, 3},
        {"12.9xyz", 12.9, 4},
        {"abc", 0, 0},
        {"inf", 0, 0},
        {"nan", 0, 0},
        {"2,9", 2, 1}, // a comma is never a decimal mark
        {" \t-1.5e3x", -1500, 8},
        {"+.5", 0.5, 3},
        {"7.", 7, 2},
        {"1e", 1, 1},
        {"1e+x", 1, 1},
        {"0x10", 0, 1},
        {"-", 0, 0},
        {".", 0, 0},
        {"", 0, 0},
        {"1e400", HUGE_VAL, 5},
        {"-1e400", -HUGE_VAL, 6},
        {"1e-400", 0, 6},
        {"0.000001e-320", 0, 13},
    };
    EachLocale locales;
    for (const char* name : kLocales) {
        if (!locales.Use(name))
            continue;
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(name) + ": \"" + c.text + "\"");
            double value = -1;
            EXPECT_EQ(NumberText::Parse(c.text, value), c.length);
            EXPECT_EQ(value, c.value);
        }
        // Not-finite names only when asked for, in any case, after a sign.
        double value = 0;
        EXPECT_EQ(NumberText::Parse("inf", value, true), 3u);
        EXPECT_EQ(value, HUGE_VAL);
        EXPECT_EQ(NumberText::Parse("-Infinity!", value, true), 9u);
        EXPECT_EQ(value, -HUGE_VAL);
        EXPECT_EQ(NumberText::Parse("NaN", value, true), 3u);
        EXPECT_TRUE(std::isnan(value));
        EXPECT_EQ(NumberText::Parse("abc", value, true), 0u);

        int64_t i = -1;
        EXPECT_EQ(NumberText::Parse(" 42abc", i), 3u);
        EXPECT_EQ(i, 42);
        EXPECT_EQ(NumberText::Parse("+7", i), 2u);
        EXPECT_EQ(i, 7);
        EXPECT_EQ(NumberText::Parse("-9223372036854775808", i), 20u);
        EXPECT_EQ(i, INT64_MIN);
        EXPECT_EQ(NumberText::Parse("9223372036854775808", i), 0u);
        EXPECT_EQ(NumberText::Parse("+-1", i), 0u);
        EXPECT_EQ(NumberText::Parse("x", i), 0u);
        EXPECT_EQ(i, 0);
    }
}

TEST(NumberText, DateTextsAreTheSameInEveryLocale) {
    struct Case {
        const char* text;
        bool valid;
        const char* sql; // the date written back
    };
    const Case cases[] = {
        {"2024-03-07 09:05:01", true, "2024-03-07 09:05:01"},
        {"2024-03-07", true, "2024-03-07 00:00:00"},
        {" 2024-3-7 9:5:1", true, "2024-03-07 09:05:01"},
        {"2024-03-07x", true, "2024-03-07 00:00:00"}, // a date, then text
        {"2024-03-07 09:05", false, ""},
        {"2024-03-07 09:05:01 ", false, ""}, // text after the seconds
        {"2024-13-07", false, ""},
        {"2024/03/07", false, ""},
        {"abc", false, ""},
    };
    EachLocale locales;
    for (const char* name : kLocales) {
        if (!locales.Use(name))
            continue;
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(name) + ": \"" + c.text + "\"");
            Date d = Date::FromUnixSeconds(0);
            ASSERT_EQ(Date::FromSQLDateTime(c.text, d), c.valid);
            if (c.valid) {
                EXPECT_EQ(d.SQLDateTime(), c.sql);
                EXPECT_EQ(d.SQLDate(), std::string(c.sql).substr(0, 10));
            }
        }
    }
}

TEST(NumberText, CaseRulesDoNotFollowTheTurkishLocale) {
    // Under tr_TR the C library's upper case of "i" is not "I"; the
    // program's case rules are the locale-free Unicode ones everywhere.
    EachLocale locales;
    for (const char* name : kLocales) {
        if (!locales.Use(name))
            continue;
        SCOPED_TRACE(name);
        EXPECT_TRUE(Text::EqualsIgnoreCase("insert", "INSERT"));
        EXPECT_TRUE(Text::EqualsIgnoreCase("Limit", "lImIt"));
        EXPECT_EQ(Text::CompareIgnoreCase("like", "LIKE"), 0);
        EXPECT_EQ(Text::Uppercase("insert into"), "INSERT INTO");
        EXPECT_EQ(Text::Lowercase("INSERT INTO"), "insert into");
        EXPECT_EQ(Text::FoldCase("LIMIT"), "limit");
        EXPECT_TRUE(Text::StartsWith("Index.db", "INDEX", true));
        EXPECT_EQ(Text::FindIgnoreCase("select * from t where x LIKE 'i%'", "like"), 24u);
        // Beyond ASCII: the dotted capital I folds as Unicode says, not as
        // the locale's dotless pair would.
        EXPECT_TRUE(Text::EqualsIgnoreCase("\xC3\x89t\xC3\xA9", "\xC3\xA9T\xC3\x89"));
        EXPECT_FALSE(Text::EqualsIgnoreCase("\xC4\xB1", "I")); // dotless i is not "I"
        EXPECT_EQ(Text::Uppercase("d\xC3\xA9j\xC3\xA0 insert"), "D\xC3\x89J\xC3\x80 INSERT");
    }
}
