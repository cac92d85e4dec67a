// The SQL formatter: a table of layouts, keyword case, comments and strings
// kept byte for byte, and the token stream (less blanks and keyword case)
// kept over every statement of the shared 10 MB script.
#include "sql/SqlFormat.h"

#include "sql/SqlScript.h"
#include "sql/SqlTokens.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

// Whether two texts hold the same tokens as the engine reads them, keywords
// compared without regard to case: what a formatting may not change.
bool SameTokens(std::string_view a, std::string_view b) {
    const SqlTokens::Result ta = SqlTokens::Tokenize(a), tb = SqlTokens::Tokenize(b);
    if (ta.ok != tb.ok || ta.tokens.size() != tb.tokens.size())
        return false;
    for (size_t i = 0; i < ta.tokens.size(); ++i) {
        const SqlTokens::Token &x = ta.tokens[i], &y = tb.tokens[i];
        if (x.kind != y.kind || x.text.size() != y.text.size())
            return false;
        if (x.text == y.text)
            continue;
        if (x.kind != SqlTokens::Kind::Word || !SqlFormat::IsEngineKeyword(x.text) ||
            !std::equal(x.text.begin(), x.text.end(), y.text.begin(), [](char p, char q) {
                return std::toupper(static_cast<unsigned char>(p)) ==
                       std::toupper(static_cast<unsigned char>(q));
            }))
            return false;
    }
    return true;
}

std::string SharedScript() {
    std::vector<std::string> folders;
    if (const char* dir = std::getenv("ORVANE_BENCH_INPUTS"))
        folders.push_back(dir);
    folders.push_back("/work/shared/bench-inputs");
    // A checkout with the shared folder beside it.
    if (const char* src = std::getenv("ORVANE_TESTS_SOURCE_DIR"))
        folders.push_back(std::string(src) + "/../../shared/bench-inputs");
    for (const std::string& dir : folders) {
        const std::string gz = dir + "/script-10mb.sql.gz";
        if (!std::filesystem::exists(gz))
            continue;
        std::string out;
        if (FILE* pipe = popen(("gzip -dc '" + gz + "'").c_str(), "r")) {
            char buffer[1 << 16];
            size_t n = 0;
            while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0)
                out.append(buffer, n);
            pclose(pipe);
        }
        return out;
    }
    return {};
}

} // namespace

TEST(SqlFormat, LaysOutClausesSubqueriesCaseAndLists) {
    struct Case {
        const char* sql;
        const char* formatted;
    } cases[] = {
        {"select a,b from t where a=1 and b<>'x' order by a desc limit 3",
         "SELECT a, b\nFROM t\nWHERE a = 1 AND b <> 'x'\nORDER BY a DESC\nLIMIT 3"},
        {"SELECT s.id, count(*) FROM s LEFT JOIN o ON o.sid = s.id GROUP BY s.id HAVING "
         "count(*) > 1;",
         "SELECT s.id, count(*)\nFROM s\nLEFT JOIN o ON o.sid = s.id\nGROUP BY s.id\n"
         "HAVING count(*) > 1;"},
        // A subquery is indented, its parentheses on lines of their own.
        {"SELECT * FROM (SELECT a FROM t WHERE a IN (SELECT x FROM u)) AS q",
         "SELECT *\nFROM (\n    SELECT a\n    FROM t\n    WHERE a IN (\n        SELECT x\n"
         "        FROM u\n    )\n) AS q"},
        {"SELECT CASE WHEN a > 1 THEN 'big' WHEN a = 1 THEN 'one' ELSE 'small' END AS size FROM t",
         "SELECT CASE\n    WHEN a > 1 THEN 'big'\n    WHEN a = 1 THEN 'one'\n    ELSE 'small'\n"
         "END AS size\nFROM t"},
        // Statements on lines of their own; one blank line kept.
        {"INSERT INTO t (a, b) VALUES (1, 'x');UPDATE t SET a = 2 WHERE b = 'x';\n\n\n"
         "DELETE FROM t WHERE a = 2;",
         "INSERT INTO t (a, b)\nVALUES (1, 'x');\nUPDATE t\nSET a = 2\nWHERE b = 'x';\n\n"
         "DELETE FROM t\nWHERE a = 2;"},
        {"SELECT 1 UNION ALL SELECT 2 EXCEPT SELECT 3",
         "SELECT 1\nUNION ALL\nSELECT 2\nEXCEPT\nSELECT 3"},
        // A list past the width breaks after a comma, indented.
        {"SELECT alpha_column, beta_column, gamma_column, delta_column, epsilon_column, "
         "zeta_column, eta_column FROM t",
         "SELECT alpha_column, beta_column, gamma_column, delta_column, epsilon_column,\n"
         "    zeta_column, eta_column\nFROM t"},
        // Comments and strings byte for byte; a "--" comment ends its line;
        // a comment that began a line begins one.
        {"SELECT 'it''s  --  here' , a -- the a  \n, \"odd  name\" /* keep\n  this */ FROM t",
         "SELECT 'it''s  --  here', a -- the a  \n    , \"odd  name\" /* keep\n  this */\nFROM t"},
        {"-- lead\nselect 1; -- after\nselect 2", "-- lead\nSELECT 1; -- after\nSELECT 2"},
        // A trigger's body is indented; a keyword used as a name keeps its
        // case where a name stands (an alias, a created name, a column of
        // CREATE TABLE, a table, after "."), elsewhere it takes the case.
        {"create table action (key text, temp integer); create trigger tr after insert on "
         "action begin update action set key = new.key; end",
         "CREATE TABLE action (key text, temp integer);\nCREATE TRIGGER tr AFTER INSERT ON "
         "action BEGIN\n    UPDATE action\n    SET KEY = new.key;\nEND"},
        {"select 1 as key, t.temp from t", "SELECT 1 AS key, t.temp\nFROM t"},
        // No space is added where none was around ".", or between a name and
        // its "(".
        {"SELECT main.t.a, max(a) FROM main.t", "SELECT main.t.a, max(a)\nFROM main.t"},
    };
    for (const Case& c : cases) {
        const SqlFormat::Result r = SqlFormat::Format(c.sql);
        EXPECT_TRUE(r.ok) << c.sql;
        EXPECT_EQ(r.text, c.formatted) << c.sql;
        // Formatting what is formatted changes nothing.
        EXPECT_EQ(SqlFormat::Format(r.text).text, r.text) << c.sql;
    }
}

TEST(SqlFormat, KeywordCaseFollowsTheOptionAndBrokenTextIsLeftAlone) {
    SqlFormat::Options lower;
    lower.keywordCase = SqlFormat::KeywordCase::Lower;
    EXPECT_EQ(SqlFormat::Format("SELECT A FROM T Where X", lower).text,
              "select A\nfrom T\nwhere X");
    SqlFormat::Options typed;
    typed.keywordCase = SqlFormat::KeywordCase::AsTyped;
    EXPECT_EQ(SqlFormat::Format("SeLeCt a FrOm t", typed).text, "SeLeCt a\nFrOm t");

    // An unterminated string or comment: nothing is changed.
    for (const char* broken : {"select 'open", "select 1 /* open"}) {
        const SqlFormat::Result r = SqlFormat::Format(broken);
        EXPECT_FALSE(r.ok);
        EXPECT_EQ(r.text, broken);
    }
    EXPECT_EQ(SqlFormat::Format("").text, "");
}

TEST(SqlFormat, KeepsTheTokensOfEveryStatementOfTheSharedScript) {
    // The comparison itself sees a string's case and a lost token.
    EXPECT_FALSE(SameTokens("SELECT 'a'", "SELECT 'A'"));
    EXPECT_FALSE(SameTokens("SELECT a-1", "SELECT a--1"));
    EXPECT_TRUE(SameTokens("select a", "SELECT  a"));
    const std::string script = SharedScript();
    if (script.empty())
        GTEST_SKIP() << "the shared script-10mb.sql.gz is not there";
    // The whole script at once: its token stream holds every statement's.
    // The unoptimised sanitizer build takes the first statements of 1 MB.
    std::string_view sql = script;
#ifndef NDEBUG
    sql = sql.substr(0, SqlScript::NextStatement(script, 1000000).begin);
#endif
    const SqlFormat::Result whole = SqlFormat::Format(sql);
    ASSERT_TRUE(whole.ok);
    EXPECT_TRUE(SameTokens(whole.text, sql));
    // The engine ends the same statements where it did.
    const std::vector<SqlScript::Range> before = SqlScript::Statements(sql);
    const std::vector<SqlScript::Range> after = SqlScript::Statements(whole.text);
    ASSERT_EQ(after.size(), before.size());
    // Each statement on its own too, for a sample of them.
    for (size_t i = 0; i < before.size(); i += 97) {
        const std::string_view statement =
            sql.substr(before[i].begin, before[i].end - before[i].begin);
        const std::string formatted = SqlFormat::Format(statement).text;
        ASSERT_TRUE(SameTokens(formatted, statement)) << statement << "\nformatted:\n" << formatted;
        ASSERT_EQ(SqlScript::IsComplete(formatted), SqlScript::IsComplete(std::string(statement)))
            << formatted;
    }
}
