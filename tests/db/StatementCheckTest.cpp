// Statements checked against a file's schema before they run: what fails
// and where, the schema changes above a statement, what cannot be told, the
// lines in view, and a file that is never written.
#include "db/StatementCheck.h"

#include "DBTestSupport.h"

#include <fstream>
#include <sstream>

using namespace DBTest;

namespace {

using Kind = StatementCheck::Finding::Kind;

// Each finding as "kind@where: message", where the text the engine blames
// begins.
std::vector<std::string> Described(const std::string& text,
                                   const std::vector<StatementCheck::Finding>& findings) {
    std::vector<std::string> out;
    for (const StatementCheck::Finding& f : findings)
        out.push_back(std::string(f.kind == Kind::Fails ? "fails" : "cannot tell") + "@" +
                      text.substr(f.at, 3) + ": " + f.message);
    return out;
}

struct CheckedFile {
    SQLiteDatabasePtr db = NewDatabase("CREATE TABLE t (a INTEGER, b TEXT);"
                                       "INSERT INTO t VALUES (1, 'one');"
                                       "CREATE VIEW v AS SELECT a FROM t;");
    FolderItem file = db->DatabaseFile;
    int64_t Version() {
        return std::stoll(TestSupport::SqliteRows(db->Handle(), "PRAGMA schema_version"));
    }
    std::string Bytes() const {
        std::ifstream in(file.NativePath(), std::ios::binary);
        std::ostringstream out;
        out << in.rdbuf();
        return out.str();
    }
};

} // namespace

TEST(StatementCheck, FindsWhatWouldFailWithTheSchemaChangesAboveIt) {
    struct Case {
        const char* text;
        std::vector<std::string> findings;
    } cases[] = {
        {"SELECT a, b FROM t; SELECT a FROM v; INSERT INTO t VALUES (2, 'x')", {}},
        {"SELECT nme FROM t", {"fails@nme: no such column: nme"}},
        {"SELECT 1;\nSELEC a FROM t", {"fails@SEL: near \"SELEC\": syntax error"}},
        {"DELETE FROM nosuch WHERE 1", {"fails@nos: no such table: nosuch"}},
        // A table made, changed or dropped above is taken into account.
        {"CREATE TABLE u (x); SELECT x FROM u; SELECT y FROM u", {"fails@y F: no such column: y"}},
        {"ALTER TABLE t ADD COLUMN c; SELECT c FROM t", {}},
        {"DROP TABLE t; SELECT a FROM t", {"fails@t: no such table: t"}},
        {"CREATE TABLE t (z)", {"fails@t (: table t already exists"}},
        // After an ATTACH the schema is not known; a syntax error still is.
        {"ATTACH 'other.db' AS aux; SELECT * FROM aux.z; SELECT * FROM nosuch; SELEC",
         {"cannot tell@aux: no such table: aux.z", "cannot tell@nos: no such table: nosuch",
          "fails@SEL: near \"SELEC\": syntax error"}},
        // A change the copy cannot finish stops there.
        {"CREATE TABLE w AS WITH RECURSIVE c(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM c) "
         "SELECT n FROM c; SELECT n FROM w",
         {"cannot tell@w: no such table: w"}},
    };
    CheckedFile f;
    StatementCheck check(f.file);
    ASSERT_TRUE(check.IsOpen()) << check.Error();
    for (const Case& c : cases) {
        const std::string text = c.text;
        EXPECT_EQ(Described(text, check.Check(text, 0, text.size(), f.Version())), c.findings)
            << text;
    }
    // The schema changes were made on the copy only, and undone there.
    const std::string again = "SELECT x FROM u";
    EXPECT_EQ(Described(again, check.Check(again, 0, again.size(), f.Version())),
              std::vector<std::string>{"fails@u: no such table: u"});
}

TEST(StatementCheck, ChecksOnlyTheStatementsInViewAndNeverWritesTheFile) {
    CheckedFile f;
    const std::string before = f.Bytes();
    StatementCheck check(f.file);
    const std::string text = "SELECT nosuch1 FROM t;\nDELETE FROM t;\nSELECT nosuch2 FROM t;\n"
                             "CREATE TABLE n (k);\nINSERT INTO n VALUES (1);\nDROP TABLE t;";
    const size_t second = text.find("DELETE"), third = text.find("SELECT nosuch2");
    // The lines in view hold the second and third statements.
    const auto found = check.Check(text, second, third + 5, f.Version());
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].message, "no such column: nosuch2");
    EXPECT_EQ(found[0].statement, SqlScript::NextStatement(text, third));
    check.Check(text, 0, text.size(), f.Version());
    EXPECT_EQ(TestSupport::SqliteRows(f.db->Handle(), "SELECT count(*) FROM t"), "1");
    EXPECT_EQ(f.Bytes(), before);

    // The window's connection sees another schema (a change not yet
    // committed): what depends on the schema cannot be told.
    f.db->SQLExecute("CREATE TABLE pending (p)");
    const std::string uses = "SELECT p FROM pending";
    EXPECT_EQ(Described(uses, check.Check(uses, 0, uses.size(), f.Version())),
              std::vector<std::string>{"cannot tell@pen: no such table: pending"});

    // A file that is not there is not made.
    FolderItem gone = NewFile("gone.sqlite");
    StatementCheck none(gone);
    EXPECT_FALSE(none.IsOpen());
    EXPECT_FALSE(gone.Exists());
    EXPECT_TRUE(none.Check(uses, 0, uses.size(), 1).empty());
}
