// Statement bounds by the engine's own rule, the statement at a caret, and
// byte offsets as the editor's lines and columns.
#include "sql/SqlScript.h"

#include <gtest/gtest.h>

using namespace SqlScript;

namespace {

std::vector<std::string> Texts(const std::string& sql) {
    std::vector<std::string> out;
    for (const Range& r : Statements(sql))
        out.push_back(sql.substr(r.begin, r.end - r.begin));
    return out;
}

} // namespace

TEST(SqlScript, StatementsEndWhereTheEngineSays) {
    struct Case {
        std::string sql;
        std::vector<std::string> statements;
    } cases[] = {
        {"SELECT 1; SELECT 2;", {"SELECT 1;", "SELECT 2;"}},
        {"SELECT 1;\nSELECT 2  \n", {"SELECT 1;", "SELECT 2"}},
        {"SELECT 'a;b'; SELECT \"x;y\", [p;q], `r;s`;",
         {"SELECT 'a;b';", "SELECT \"x;y\", [p;q], `r;s`;"}},
        {"SELECT 'it''s; here'; SELECT 2", {"SELECT 'it''s; here';", "SELECT 2"}},
        {"SELECT 1 -- no; end\n; SELECT /* ; */ 2;",
         {"SELECT 1 -- no; end\n;", "SELECT /* ; */ 2;"}},
        {"CREATE TRIGGER t AFTER INSERT ON a BEGIN INSERT INTO b VALUES (1); "
         "UPDATE b SET x = 2; END; SELECT 3;",
         {"CREATE TRIGGER t AFTER INSERT ON a BEGIN INSERT INTO b VALUES (1); "
          "UPDATE b SET x = 2; END;",
          "SELECT 3;"}},
        // Empty statements and lone comments are none.
        {" ; ;; -- only a comment\n /* and another */ ;", {}},
        {"-- lead\nSELECT 1;;  SELECT 2;", {"-- lead\nSELECT 1;", "SELECT 2;"}},
        // A comment after the ";" on its line is no part of the next one.
        {"SELECT 1; -- one; \n-- two\nSELECT 2;", {"SELECT 1;", "-- two\nSELECT 2;"}},
        {"", {}},
        {"SELECT 'unterminated; still", {"SELECT 'unterminated; still"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Texts(c.sql), c.statements) << c.sql;
}

TEST(SqlScript, TheStatementAtTheCaret) {
    const std::string sql = "SELECT 1;  SELECT 'a;b';\n"
                            "\n"
                            "-- note; here\n"
                            "CREATE TRIGGER t AFTER INSERT ON a BEGIN SELECT 2; END;\n"
                            "SELECT 3";
    const std::vector<Range> all = Statements(sql);
    ASSERT_EQ(all.size(), 4u);
    struct Case {
        std::string before; // the caret stands right before its first occurrence
        size_t statement;
        size_t extra = 0;
    } cases[] = {
        {"SELECT 1", 0},       {"1;", 0, 2},    // right after the ";"
        {"  SELECT 'a", 0, 1},                  // in the blanks on the first one's line
        {"'a;b'", 1, 2},       {";\n\n", 2, 2}, // on the empty line below
        {"note;", 2},          {"SELECT 2", 2}, // in the trigger body
        {" END;", 2, 5},       {"SELECT 3", 3}, {"3", 3, 1},
    };
    for (const Case& c : cases) {
        const size_t caret = sql.find(c.before) + c.extra;
        EXPECT_EQ(StatementAt(sql, caret), all[c.statement]) << c.before << " +" << c.extra;
    }
    EXPECT_EQ(StatementAt(sql + "\n\n  ", sql.size() + 3), all[3]) << "after the last";
    EXPECT_TRUE(StatementAt("  -- nothing\n", 3).Empty());
}

TEST(SqlScript, PositionsCountLinesAndCharacters) {
    // A tab and wide characters are one column each; CR, LF and CR LF
    // each end one line.
    const std::string text = "SELECT 1;\r\n\tSELECT '\u00e4\u6f22\U0001F600', x;\rSELECT y";
    struct Case {
        std::string at;
        Position pos;
    } cases[] = {
        {"SELECT 1", {1, 1}}, {"1;", {1, 8}},  {"\tSELECT", {2, 1}},
        {"SELECT '", {2, 2}}, {"x;", {2, 16}}, {"y", {3, 8}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PositionOf(text, text.find(c.at)), c.pos) << c.at;
    EXPECT_EQ(PositionOf(text, std::string::npos), (Position{3, 9}));
    EXPECT_EQ(PositionText({3, 12}, "no such column: nosuch"),
              "line 3, column 12: no such column: nosuch");

    const std::string wide = "a\u00e4\U0001F600b";
    EXPECT_EQ(ByteOffsetOfChar(wide, 3), 7u);
    EXPECT_EQ(CharOffsetOfByte(wide, 7), 3);
    EXPECT_EQ(ByteOffsetOfChar(wide, 99), wide.size());
    EXPECT_EQ(SkipBlanksAndComments("  -- a\n /* b */ x", 0), 16u);
}

TEST(SqlScript, TransactionFreeStatementsAndLeadingKeywords) {
    const std::pair<const char*, const char*> cases[] = {
        {"VACUUM", "VACUUM"},
        {"  -- tidy up\n vacuum main", "VACUUM"},
        {"; ;\nATTACH DATABASE 'x.db' AS x", "ATTACH"},
        {"detach x", "DETACH"},
        {"BEGIN IMMEDIATE", "BEGIN"},
        {"PRAGMA foreign_keys = ON", "PRAGMA foreign_keys"},
        {"pragma main.JOURNAL_MODE=wal", "PRAGMA journal_mode"},
        {"PRAGMA /* c */ synchronous(0)", "PRAGMA synchronous"},
        {"PRAGMA legacy_alter_table=1", "PRAGMA legacy_alter_table"},
        // Reading a pragma, and the statements that end a transaction, may
        // run in one.
        {"PRAGMA foreign_keys", ""},
        {"PRAGMA journal_mode;", ""},
        {"PRAGMA cache_size = 10", ""},
        {"COMMIT", ""},
        {"ROLLBACK", ""},
        {"SELECT 'VACUUM'", ""},
        {"", ""},
    };
    for (const auto& [sql, name] : cases)
        EXPECT_EQ(TransactionFreeStatement(sql), name) << sql;
    const std::string script = "SELECT 1; VACUUM";
    EXPECT_EQ(TransactionFreeStatement(script, 9), "VACUUM");

    EXPECT_EQ(LeadingKeyword("  /* c */ -- d\n select 1"), "SELECT");
    EXPECT_EQ(LeadingKeyword("SELECT 1; ;\n insert INTO t VALUES (1)", 9), "INSERT");
    EXPECT_EQ(LeadingKeyword("SELECT 1;", 9), "");
    EXPECT_EQ(LeadingKeyword("'x'"), "");
}
