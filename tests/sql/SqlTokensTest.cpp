// The tokenizer's kinds and offsets, the check that keeps a designer's
// expression text in its slot, and the one quoter of names.
#include "sql/SqlTokens.h"
#include "sql/SqlQuote.h"

#include <gtest/gtest.h>

#include <sqlite3.h>

using namespace SqlTokens;

namespace {

std::string Kinds(const std::string& sql) {
    static const char* const names[] = {"word", "name", "string", "number",
                                        "blob", "var",  "punct",  "comment"};
    std::string out;
    for (const Token& t : Tokenize(sql).tokens)
        out += std::string(out.empty() ? "" : " ") + names[int(t.kind)] + ":" + t.text;
    return out;
}

} // namespace

TEST(SqlTokens, KindsAndOffsets) {
    struct Case {
        std::string sql;
        std::string kinds;
    } cases[] = {
        {"SELECT a1$, _b FROM t", "word:SELECT word:a1$ punct:, word:_b word:FROM word:t"},
        {"\"a\"\"b\" [c d] `e`", "name:\"a\"\"b\" name:[c d] name:`e`"},
        {"'it''s' x'0aFF' X''", "string:'it''s' blob:x'0aFF' blob:X''"},
        {"12 1.5e3 .5 0x1F 2E-7", "number:12 number:1.5e3 number:.5 number:0x1F number:2E-7"},
        {"? ?1 :n @m $v", "var:? var:?1 var::n var:@m var:$v"},
        {"a<=b||c->>'$'<>d", "word:a punct:<= word:b punct:|| word:c punct:->> string:'$' "
                             "punct:<> word:d"},
        {"x -- note\n/* b */y", "word:x comment:-- note comment:/* b */ word:y"},
        {"caf\xc3\xa9 \xe6\xbc\xa2", "word:caf\xc3\xa9 word:\xe6\xbc\xa2"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Kinds(c.sql), c.kinds) << c.sql;

    // Offsets give back each token's text, and only blanks lie between.
    const std::string sql = " SELECT\t[a]]b\r\n,'x'--c";
    const Result r = Tokenize(sql);
    ASSERT_TRUE(r.ok);
    size_t last = 0;
    for (const Token& t : r.tokens) {
        EXPECT_EQ(sql.substr(t.begin, t.end - t.begin), t.text);
        for (size_t i = last; i < t.begin; ++i)
            EXPECT_TRUE(IsBlank(sql[i])) << i;
        last = t.end;
    }
    EXPECT_EQ(last, sql.size());
}

TEST(SqlTokens, UnendedTextsStopTheScanWhereTheyBegin) {
    for (const std::string sql : {"a 'b", "a \"b\"\"", "a [b", "a `b", "a /* b", "a x'00"}) {
        const Result r = Tokenize(sql);
        EXPECT_FALSE(r.ok) << sql;
        EXPECT_EQ(r.errorAt, 2u) << sql;
        EXPECT_EQ(r.tokens.size(), 1u) << sql;
    }
    // A "--" comment ends with its line or the text.
    EXPECT_TRUE(Tokenize("a -- b").ok);
    EXPECT_EQ(QuotedEnd("-- a\nb", 0), 4u);
    EXPECT_EQ(QuotedEnd("'a''b' c", 0), 6u);
    EXPECT_EQ(QuotedEnd("[a\"]", 0), 4u);
    EXPECT_EQ(QuotedEnd("abc", 1), 1u);
    EXPECT_EQ(QuotedEnd("'abc", 0), std::string_view::npos);
}

TEST(SqlTokens, NamesAndKeywords) {
    const Result r = Tokenize("\"a\"\"b\" [c\"\"d] 'e''f' `g``h` Select");
    ASSERT_EQ(r.tokens.size(), 5u);
    EXPECT_EQ(NameOf(r.tokens[0]), "a\"b");
    EXPECT_EQ(NameOf(r.tokens[1]), "c\"\"d"); // brackets have no escape
    EXPECT_EQ(NameOf(r.tokens[2]), "e'f");
    EXPECT_EQ(NameOf(r.tokens[3]), "g`h");
    EXPECT_TRUE(IsKeyword(r.tokens[4], "SELECT"));
    EXPECT_FALSE(IsKeyword(r.tokens[4], "SELECTS"));
    EXPECT_FALSE(IsKeyword(r.tokens[0], "a\"b")); // a quoted name is no keyword
    // The engine's keywords fold ASCII only: a long s, a Kelvin sign or a
    // dotted or dotless Turkish i makes a word no keyword, whatever Unicode
    // case folding and the locale say.
    const Result words = Tokenize("A\xc5\xbf \xe2\x84\xaa"
                                  "EY \xc4\xb0N \xc4\xb1n in IN");
    ASSERT_EQ(words.tokens.size(), 6u);
    EXPECT_FALSE(IsKeyword(words.tokens[0], "AS"));
    EXPECT_FALSE(IsKeyword(words.tokens[1], "KEY"));
    EXPECT_FALSE(IsKeyword(words.tokens[2], "IN"));
    EXPECT_FALSE(IsKeyword(words.tokens[3], "IN"));
    EXPECT_TRUE(IsKeyword(words.tokens[4], "IN"));
    EXPECT_TRUE(IsKeyword(words.tokens[5], "in"));
}

// A designer's CHECK, DEFAULT or generated text goes between parentheses in
// the statement it writes: any text this check passes stays one expression
// there, and the rest is refused with the reason.
TEST(SqlTokens, CheckExpressionKeepsTheTextInItsSlot) {
    struct Case {
        std::string text;
        std::string why; // empty: accepted
    } cases[] = {
        {"a > 0", ""},
        {"(a + b) * 2", ""},
        {"x IN ('(', ')', ';')", ""},
        {"\"a)\" = 1 /* ) ; */", ""},
        {"a = 1 -- )", ""},
        {"lower([x;y]) = 'it''s'", ""},
        {"", "it is empty"},
        {"  /* only */ -- this", "it is empty"},
        {"a > 0); DROP TABLE t; --", "it closes a parenthesis it did not open"},
        {"a) OR (1", "it closes a parenthesis it did not open"},
        {"1; DELETE FROM t", "it holds a \";\""},
        {"(a", "a parenthesis in it is not closed"},
        {"'a) OR 1 --", "a string, quoted name or comment in it does not end"},
        {"[a", "a string, quoted name or comment in it does not end"},
        {"a /* ) ", "a string, quoted name or comment in it does not end"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CheckExpression(c.text), c.why) << c.text;

    // What it accepts prepares as one expression in its slot (a line
    // comment gets its line end, as the statement writers add it).
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(":memory:", &db), SQLITE_OK);
    ASSERT_EQ(
        sqlite3_exec(db, "CREATE TABLE t(a, b, x, \"a)\", \"x;y\")", nullptr, nullptr, nullptr),
        SQLITE_OK);
    for (const Case& c : cases) {
        if (!c.why.empty())
            continue;
        const std::string sql =
            "SELECT (" + c.text + (HasLineComment(c.text) ? "\n" : "") + ") FROM t";
        sqlite3_stmt* stmt = nullptr;
        const char* tail = nullptr;
        EXPECT_EQ(sqlite3_prepare_v2(db, sql.c_str(), -1, &stmt, &tail), SQLITE_OK)
            << sql << ": " << sqlite3_errmsg(db);
        EXPECT_STREQ(tail, "") << sql;
        sqlite3_finalize(stmt);
    }
    sqlite3_close(db);
}

TEST(SqlQuote, BothFormsNameExactlyThatObject) {
    struct Case {
        std::string name, quoted, bracketed;
    } cases[] = {
        {"Order Details", "\"Order Details\"", "[Order Details]"},
        {"", "\"\"", "[]"},
        {"a\"b", "\"a\"\"b\"", "[a\"b]"},
        {"a]b", "\"a]b\"", "\"a]b\""},
        {"a]\"b", "\"a]\"\"b\"", "\"a]\"\"b\""},
        {"select", "\"select\"", "[select]"},
        {"[x]", "\"[x]\"", "\"[x]\""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Sql::Quote(c.name), c.quoted) << c.name;
        EXPECT_EQ(Sql::QuoteBracketed(c.name), c.bracketed) << c.name;
        // Read back by the tokenizer, each is one name: the name itself.
        for (const std::string& q : {Sql::Quote(c.name), Sql::QuoteBracketed(c.name)}) {
            const Result r = Tokenize(q);
            ASSERT_TRUE(r.ok) << q;
            ASSERT_EQ(r.tokens.size(), 1u) << q;
            EXPECT_EQ(NameOf(r.tokens[0]), c.name) << q;
        }
    }
}
