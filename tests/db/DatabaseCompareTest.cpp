// The comparison of two database files against SQLite's own sqldiff, and
// the script both ways replayed with the sqlite3 shell and through the
// controller, on real files; the other file's bytes never change.
#include "db/DatabaseCompare.h"
#include "db/DatabaseController.h"
#include "db/TableDefinition.h"
#include "platform/SQLiteDatabase.h"
#include "platform/Text.h"
#include "platform/Thread.h"
#include "platform/Yield.h"
#include "sql/SqlScript.h"

#include "DBTestSupport.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

namespace {

namespace fs = std::filesystem;
using namespace DatabaseCompare;

// Reads the whole file in binary mode, so two reads of an untouched file give equal strings. A
// file that cannot be opened yields an empty string rather than an error.
std::string Bytes(const FolderItem& f) {
    std::ifstream in(f.Path(), std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// The ASSERT leaves only this function: the caller goes on after a failed open, with the failure
// already recorded. The statements run in one sqlite3_exec, which stops at the first that fails.
void Make(const FolderItem& f, const std::string& sql) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(f.NativePath().c_str(), &db), SQLITE_OK);
    char* err = nullptr;
    int rc = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &err);
    // err is set only on failure, hence the test before it is streamed. sqlite3_free takes the
    // null pointer of a good run without harm.
    EXPECT_EQ(rc, SQLITE_OK) << (err ? err : "") << "\n" << sql;
    sqlite3_free(err);
    sqlite3_close(db);
}

// Runs the command through the system shell and returns what it wrote. Standard error is joined to
// standard output, so an empty result means both that the command ended with status 0 and that it
// printed nothing, which lets a test compare with "".
std::string Shell(const std::string& command) {
    std::string out;
    FILE* p = popen((command + " 2>&1").c_str(), "r");
    char buf[4096];
    size_t n;
    while (p && (n = fread(buf, 1, sizeof buf, p)) > 0)
        out.append(buf, n);
    // pclose gives the raw wait status, not the exit code: on Linux a command that exits with 1
    // shows up as "exit 256". A popen that failed counts as -1, so it cannot pass for success.
    int rc = p ? pclose(p) : -1;
    if (rc != 0)
        out = "exit " + std::to_string(rc) + ": " + out;
    return out;
}

// Inside single quotes the shell leaves every character alone but the single quote itself, so that
// one closes the quotes, is written escaped, and opens them again: it's becomes 'it'\''s'.
std::string ShellQuote(const std::string& s) {
    std::string out = "'";
    for (char c : s)
        out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

// Everything a file holds, as text: sqlite_schema (a table's SQL as its
// definition writes it, since the rebuild writes a table in its own words),
// then every table's rows with typeof() and hex() of each value, sorted.
std::string State(const FolderItem& f) {
    sqlite3* db = nullptr;
    sqlite3_open_v2(f.NativePath().c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
    std::string out;
    std::vector<std::string> tables;
    sqlite3_stmt* s = nullptr;
    // The underscore is a wildcard in LIKE, so it is escaped to match only names that begin with
    // "sqlite_", SQLite's own objects such as sqlite_sequence. Sorting by type and name keeps the
    // order of creation out of the text.
    sqlite3_prepare_v2(db,
                       "SELECT type, name, tbl_name, sql FROM sqlite_schema WHERE name NOT LIKE "
                       "'sqlite\\_%' ESCAPE '\\' ORDER BY type, lower(name)",
                       -1, &s, nullptr);
    while (sqlite3_step(s) == SQLITE_ROW) {
        std::string type = reinterpret_cast<const char*>(sqlite3_column_text(s, 0));
        std::string name = reinterpret_cast<const char*>(sqlite3_column_text(s, 1));
        // The sql column can be NULL, as it is for automatic indexes, and a std::string must not
        // be built from a null pointer.
        auto* raw = sqlite3_column_text(s, 3);
        std::string sql = raw ? reinterpret_cast<const char*>(raw) : "";
        if (type == "table") {
            tables.push_back(name);
            // A table's SQL that does not parse stays as the file holds it, so such a table is
            // compared by its literal text.
            std::string error;
            if (auto def = TableDefinition::Parse(sql, error))
                sql = def->CreateSQL();
        }
        out += type + " " + name + ": " + sql + "\n";
    }
    sqlite3_finalize(s);
    // The rows come in a second pass, after the schema query is finalized, because the same
    // statement pointer s serves each table's column query.
    for (const std::string& t : tables) {
        auto quote = [](const std::string& n, char mark) {
            std::string out(1, mark);
            for (char c : n)
                out += c == mark ? std::string(2, c) : std::string(1, c);
            return out + mark;
        };
        std::string q = quote(t, '"');
        std::string cols, order;
        int n = 0;
        sqlite3_prepare_v2(
            db, ("SELECT name, pk FROM pragma_table_info(" + quote(t, '\'') + ")").c_str(), -1, &s,
            nullptr);
        bool key = false;
        // Joins the columns into one SQL expression. A row of 1 and NULL reads integer:31|null:
        // and the text '1' would read text:31, so values that SQLite compares as equal stay apart.
        // hex() of NULL is an empty text, not NULL, so one NULL does not wipe out the whole row.
        while (sqlite3_step(s) == SQLITE_ROW) {
            std::string c = quote(reinterpret_cast<const char*>(sqlite3_column_text(s, 0)), '"');
            // pk is the column's place in the primary key counted from 1, and 0 for a column
            // outside it.
            key = key || sqlite3_column_int(s, 1) > 0;
            cols +=
                std::string(n ? " || '|' || " : "") + "typeof(" + c + ") || ':' || hex(" + c + ")";
            ++n;
        }
        sqlite3_finalize(s);
        // Without a declared key the rowid is what tells rows apart, so it becomes part of the
        // state and a script has to restore it too. With a key it is left out, and a WITHOUT ROWID
        // table has none to ask for.
        if (!key)
            cols = "rowid || '|' || " + cols;
        // Sorting by the composed text makes the result independent of the order in which the rows
        // are stored.
        out += t + ":\n" +
               TestSupport::SqliteRows(db, "SELECT " + cols + " FROM " + q + " ORDER BY 1") + "\n";
    }
    sqlite3_close(db);
    return out;
}

// Row differences of one table, seen from the first file. The defaulted comparison includes
// remade, which our own counts leave false, so the test takes remade tables out of sqldiff's map
// before it compares the two.
struct Counts {
    int64_t onlyHere = 0, onlyThere = 0, changed = 0;
    // sqldiff drops the table and makes it again: it compares nothing.
    bool remade = false;
    bool operator==(const Counts&) const = default;
};
// Lets a failed expectation print the counts: 1 row only here, 2 only there and 1 changed read {-1
// +2 ~1}.
std::ostream& operator<<(std::ostream& o, const Counts& c) {
    return o << "{-" << c.onlyHere << " +" << c.onlyThere << " ~" << c.changed << "}";
}

// What sqldiff reports by each table's declared key: its DELETE, INSERT
// and UPDATE statements counted by table.
std::map<std::string, Counts> Sqldiff(const FolderItem& a, const FolderItem& b) {
    // A table gets an entry only when a line about it is seen, so a table sqldiff finds equal is
    // absent from the map rather than present with zeros.
    std::map<std::string, Counts> out;
    std::istringstream in(Shell("sqldiff --primarykey " + ShellQuote(a.NativePath()) + " " +
                                ShellQuote(b.NativePath())));
    // Reads the table name that starts at the given position. In a quoted name a doubled quote
    // stands for one: the test steps onto the second quote, which is then added, while a single
    // quote ends the name. "we""ird [t]" gives we"ird [t]. A bare name ends at a blank, a
    // parenthesis or a semicolon.
    auto name = [](const std::string& line, size_t at) {
        std::string n;
        if (line[at] == '"') {
            for (++at; at < line.size(); ++at) {
                if (line[at] == '"' && (at + 1 >= line.size() || line[++at] != '"'))
                    break;
                n += line[at];
            }
            return n;
        }
        while (at < line.size() && line[at] != ' ' && line[at] != '(' && line[at] != ';')
            n += line[at++];
        return n;
    };
    // rfind with position 0 matches only at the start of the line, so the same words inside a
    // value further on are not counted. The numbers passed to name() are the lengths of the words
    // before the table: 12 for "DELETE FROM " and "INSERT INTO ", 7 for "UPDATE ", 11 for "DROP
    // TABLE ".
    for (std::string line; std::getline(in, line);) {
        if (line.rfind("DELETE FROM ", 0) == 0)
            ++out[name(line, 12)].onlyHere;
        else if (line.rfind("INSERT INTO ", 0) == 0)
            ++out[name(line, 12)].onlyThere;
        else if (line.rfind("UPDATE ", 0) == 0)
            ++out[name(line, 7)].changed;
        else if (line.find("schema mismatch") != std::string::npos)
            out[name(line, 11)].remade = true;
    }
    return out;
}

// One case: the SQL that makes each of the two files, under a name that also becomes part of the
// test's name.
struct Pair {
    const char* name;
    const char* here;
    const char* there;
    // Rows sqldiff calls unchanged though they differ (its comparison uses
    // each column's collation and IS).
    int64_t missedBySqldiff = 0;
};

// A number at the end of a pair is how many changed rows sqldiff passes over. In the pair on case
// and blanks it is 1: rows 1 and 2 also differ in the plain column a, but row 4 differs only under
// NOCASE and RTRIM. In the pair on 1, 1.0 and '1' it is 2: row 1 of t and the first row of n
// change from 1 to 1.0, which are equal to IS, while 1 against '1' is seen.
const Pair kPairs[] = {
    {"identical", "CREATE TABLE t(id INTEGER PRIMARY KEY, a); INSERT INTO t VALUES(1, 'x');",
     "CREATE TABLE t(id INTEGER PRIMARY KEY, a); INSERT INTO t VALUES(1, 'x');"},
    {"rows changed, added, deleted",
     "CREATE TABLE t(id INTEGER PRIMARY KEY, a, b); INSERT INTO t VALUES(1,'x',1),(2,'y',2),"
     "(3,'z',3);",
     "CREATE TABLE t(id INTEGER PRIMARY KEY, a, b); INSERT INTO t VALUES(1,'x',1),(2,'Y',2),"
     "(4,'w',4),(5,NULL,NULL);"},
    {"column added",
     "CREATE TABLE t(id INTEGER PRIMARY KEY, a); INSERT INTO t VALUES(1,'x'),(2,'y');",
     "CREATE TABLE t(id INTEGER PRIMARY KEY, a, b DEFAULT 7); INSERT INTO t VALUES(1,'x',7),"
     "(2,'y',3),(3,'z',NULL);"},
    {"tables on one side",
     "CREATE TABLE gone(x); INSERT INTO gone VALUES(1),(2); CREATE TABLE kept(k PRIMARY KEY);",
     "CREATE TABLE kept(k PRIMARY KEY); CREATE TABLE new(x TEXT, y); INSERT INTO new "
     "VALUES('a', X'01'),(NULL, 2.5);"},
    {"index and trigger changed",
     "CREATE TABLE t(id INTEGER PRIMARY KEY, a); CREATE TABLE log(m); CREATE INDEX ia ON t(a);"
     "CREATE TRIGGER tr AFTER INSERT ON t BEGIN INSERT INTO log VALUES('in ' || new.a); END;"
     "CREATE TRIGGER same AFTER UPDATE ON t BEGIN INSERT INTO log VALUES('upd'); END;"
     "INSERT INTO t VALUES(1, 'x');",
     "CREATE TABLE t(id INTEGER PRIMARY KEY, a); CREATE TABLE log(m); CREATE INDEX ia ON t(a DESC);"
     "CREATE TRIGGER tr AFTER INSERT ON t BEGIN INSERT INTO log VALUES('new ' || new.a); END;"
     "CREATE TRIGGER same AFTER UPDATE ON t BEGIN INSERT INTO log VALUES('upd'); END;"
     "INSERT INTO t VALUES(1, 'x'), (2, 'y'); UPDATE t SET a = 'x2' WHERE id = 1;"},
    {"texts in case and trailing blanks",
     "CREATE TABLE t(id INTEGER PRIMARY KEY, a TEXT, n TEXT COLLATE NOCASE, r TEXT COLLATE RTRIM);"
     "INSERT INTO t VALUES(1,'abc','abc','a'),(2,'abc','x','y'),(3,'q','q','q'),(4,'s','s','s');",
     "CREATE TABLE t(id INTEGER PRIMARY KEY, a TEXT, n TEXT COLLATE NOCASE, r TEXT COLLATE RTRIM);"
     "INSERT INTO t VALUES(1,'ABC','abc','a'),(2,'abc ','X','y '),(3,'q','q','q'),(4,'s','S','s "
     "');",
     1},
    {"NULL and empty text",
     "CREATE TABLE t(id INTEGER PRIMARY KEY, a, b TEXT); INSERT INTO t "
     "VALUES(1,NULL,''),(2,'',NULL);",
     "CREATE TABLE t(id INTEGER PRIMARY KEY, a, b TEXT); INSERT INTO t "
     "VALUES(1,'',NULL),(2,'',NULL);"},
    {"1, 1.0 and '1'",
     "CREATE TABLE t(id INTEGER PRIMARY KEY, v); INSERT INTO t VALUES(1,1),(2,1),(3,1.0),(4,'1');"
     "CREATE TABLE n(v); INSERT INTO n VALUES(1),(1.0);",
     "CREATE TABLE t(id INTEGER PRIMARY KEY, v); INSERT INTO t VALUES(1,1.0),(2,'1'),(3,1.0),(4,1);"
     "CREATE TABLE n(v); INSERT INTO n VALUES(1.0),(1.0);",
     2},
    {"BLOBs and reals",
     "CREATE TABLE t(id INTEGER PRIMARY KEY, b BLOB, r REAL); INSERT INTO t VALUES(1,X'00FF',0.1),"
     "(2,X'',1e-300),(3,X'41',2.0);",
     "CREATE TABLE t(id INTEGER PRIMARY KEY, b BLOB, r REAL); INSERT INTO t VALUES(1,X'00FE',0.1),"
     "(2,'',1.7976931348623157e308),(3,X'41',0.30000000000000004);"},
    {"WITHOUT ROWID with a composite key",
     "CREATE TABLE w(k TEXT, j INT, v, PRIMARY KEY(k, j)) WITHOUT ROWID; INSERT INTO w "
     "VALUES('a',1,'x'),('a',2,'y'),('b',1,'z');",
     "CREATE TABLE w(k TEXT, j INT, v, PRIMARY KEY(k, j)) WITHOUT ROWID; INSERT INTO w "
     "VALUES('a',1,'X'),('b',1,'z'),('b',2,NULL);"},
    {"composite key of a rowid table",
     "CREATE TABLE k(a, b, c, PRIMARY KEY(a, b)); INSERT INTO k VALUES(1,2,3),(4,5,6);",
     "CREATE TABLE k(a, b, c, PRIMARY KEY(a, b)); INSERT INTO k VALUES(4,5,6),(1,2,30),(7,8,9);"},
    {"quoted names",
     "CREATE TABLE \"we\"\"ird [t]\"(\"a b\" PRIMARY KEY, \"c;d\"); INSERT INTO \"we\"\"ird [t]\" "
     "VALUES('k','v'),('it''s','q');",
     "CREATE TABLE \"we\"\"ird [t]\"(\"a b\" PRIMARY KEY, \"c;d\"); INSERT INTO \"we\"\"ird [t]\" "
     "VALUES('k','w'),('new','n');"},
    {"table without a key", "CREATE TABLE n(a, b); INSERT INTO n VALUES(1,2),(3,4),(5,6);",
     "CREATE TABLE n(a, b); INSERT INTO n VALUES(1,2),(3,5); INSERT INTO n(rowid,a,b) "
     "VALUES(9,7,8);"},
    {"key changed, columns dropped and retyped",
     "CREATE TABLE pk(a PRIMARY KEY, b); INSERT INTO pk VALUES(1,1),(2,2);"
     "CREATE TABLE r(id INTEGER PRIMARY KEY, a INT, b TEXT, c); INSERT INTO r VALUES(1,1,'x',3);"
     "CREATE VIEW rv AS SELECT id, c FROM r;",
     "CREATE TABLE pk(a, b PRIMARY KEY); INSERT INTO pk VALUES(1,1),(2,3);"
     "CREATE TABLE r(id INTEGER PRIMARY KEY, a TEXT, c NOT NULL DEFAULT 0);"
     "INSERT INTO r VALUES(1,'1',3),(2,'z',4); CREATE VIEW rv AS SELECT id, c FROM r;"},
    {"view changed and texts with line breaks",
     "CREATE TABLE t(id INTEGER PRIMARY KEY, a); CREATE VIEW v AS SELECT a FROM t;"
     "INSERT INTO t VALUES(1, 'one');",
     "CREATE TABLE t(id INTEGER PRIMARY KEY, a); CREATE VIEW v AS SELECT id, a FROM t;"
     "INSERT INTO t VALUES(1, 'one' || char(13, 10) || 'two');"},
    {"texts that are no UTF-8",
     "CREATE TABLE t(id INTEGER PRIMARY KEY, a); INSERT INTO t VALUES(1, CAST(x'FF41' AS TEXT)),"
     "(2, 'a' || char(0) || 'b');",
     "CREATE TABLE t(id INTEGER PRIMARY KEY, a); INSERT INTO t VALUES(1, CAST(x'FF42' AS TEXT)),"
     "(2, CAST(x'41C3' AS TEXT)), (3, CAST(x'EDA080' AS TEXT));"},
};

// Holds no state: whatever a test needs comes from its Pair, and each Pair runs as a test of its
// own.
class CompareTest : public ::testing::TestWithParam<Pair> {};

// Takes one pair through the whole path: compare, check the counts against sqldiff, replay the
// script in both directions on copies with the shell, then apply it through the controller on a
// third copy. The two originals are only read after they are made, which the byte comparison at
// the end proves.
TEST_P(CompareTest, MatchesSqldiffAndScriptsReplayBothWays) {
    const Pair& p = GetParam();
    // The path that "command -v" prints is thrown away, so the empty string here means just that
    // the program was found.
    ASSERT_EQ(Shell("command -v sqldiff > /dev/null"), "")
        << "sqldiff (Debian package sqlite3-tools, scripts/install-deps) is the oracle";
    FolderItem a = DBTest::NewFile("here.sqlite");
    FolderItem b(a.Path().parent_path() / "there.sqlite");
    Make(a, p.here);
    Make(b, p.there);
    // Taken after both files are made and before the first comparison, so that any later write to
    // either shows, even one that leaves the content equal.
    const std::string aBytes = Bytes(a), bBytes = Bytes(b);

    Comparison cmp = Compare(a, b);
    ASSERT_TRUE(cmp.Ok) << cmp.Error;
    // State reads the files without the comparison's code, so the verdict is checked in both
    // directions: differences overlooked and differences invented.
    EXPECT_EQ(cmp.Identical(), State(a) == State(b));

    // The row differences equal sqldiff's, table by table, where sqldiff
    // compares the table by its key.
    std::map<std::string, Counts> oracle = Sqldiff(a, b), ours;
    // Sums, over all tables, the changed rows that we report and sqldiff does not.
    int64_t extra = 0;
    for (const TableDifference& t : cmp.Tables) {
        // A table only here is dropped by sqldiff as a whole, and a remade one is not compared by
        // it, so neither has counts to set against ours. A table only there stays in: sqldiff
        // writes an INSERT for each of its rows, which must match our OnlyThere.
        auto o = oracle.find(t.Name);
        if (t.How == Method::OnlyHere || (o != oracle.end() && o->second.remade)) {
            if (o != oracle.end())
                oracle.erase(o);
            continue;
        }
        // If sqldiff did report rows for a table we call equal, its entry stays in oracle without
        // a partner in ours, and the comparison of the maps fails.
        if (!t.Differs())
            continue;
        ours[t.Name] = {t.OnlyHere, t.OnlyThere, t.Changed};
        // operator[] makes a zero entry where sqldiff said nothing, as for a table whose changes
        // it all passed over. The changed count is then overwritten with ours, so the maps check
        // the rows on one side and extra checks the changed ones. For the pair on 1, 1.0 and '1'
        // that is 3 - 2 for t and 1 - 0 for n, together the 2 expected.
        Counts& theirs = oracle[t.Name];
        extra += t.Changed - theirs.changed;
        theirs.changed = t.Changed;
    }
    EXPECT_EQ(ours, oracle);
    EXPECT_EQ(extra, p.missedBySqldiff);

    // The script turns a copy of this file into the other; the reversed
    // one turns a copy of the other into this one.
    for (bool reversed : {false, true}) {
        SCOPED_TRACE(reversed ? "reversed" : "forward");
        // Each direction has a file name of its own because copy_file refuses a target that
        // exists.
        FolderItem copy(a.Path().parent_path() / (reversed ? "copy-b.sqlite" : "copy-a.sqlite"));
        fs::copy_file(reversed ? b.Path() : a.Path(), copy.Path());
        // A script turns the first file compared into the second, so the way back needs a
        // comparison with the files swapped; the forward way reuses the one already checked.
        Comparison c = reversed ? Compare(b, a) : cmp;
        Script script = MakeScript(c);
        ASSERT_TRUE(script.Ok) << script.Error;
        // The script is text the clipboard and an editor carry unchanged.
        EXPECT_TRUE(Text::IsValidUtf8(script.Text()));
        FolderItem file(a.Path().parent_path() / "script.sql");
        // The stream is a temporary: it is flushed and closed at the end of this statement, before
        // the shell reads the file. Binary mode keeps line breaks inside texts as they are.
        std::ofstream(file.Path(), std::ios::binary) << script.Text();
        // -bail stops at the first error instead of running the rest. The empty result asserts a
        // zero exit status and no message at all.
        EXPECT_EQ(Shell("sqlite3 -bail " + ShellQuote(copy.NativePath()) + " < " +
                        ShellQuote(file.NativePath())),
                  "")
            << script.Text();
        // Checked with State first, so the replay is not judged by the comparison's code alone.
        EXPECT_EQ(State(copy), State(reversed ? a : b)) << script.Text();
        // Compared again, nothing differs in the rows.
        Comparison again = Compare(copy, reversed ? a : b);
        for (auto& t : again.Tables)
            EXPECT_FALSE(t.Differs()) << t.Name;
    }

    // Apply through the controller gives the same, as one unit.
    FolderItem applied(a.Path().parent_path() / "applied.sqlite");
    fs::copy_file(a.Path(), applied.Path());
    {
        // The controller lives in a block of its own and is closed there, so State below reads the
        // file after the connection has let go of it.
        DatabaseController controller;
        ASSERT_TRUE(controller.ConnectToSQLite(applied));
        Comparison c = controller.CompareWith(b, nullptr);
        ASSERT_TRUE(c.Ok) << c.Error;
        std::string error;
        EXPECT_TRUE(controller.ApplyStatements(MakeScript(c).Statements, error)) << error;
        // Nothing may wait for a commit after a successful apply: the unit has to be in the file
        // by now.
        EXPECT_FALSE(controller.HasPendingChanges());
        controller.Close();
    }
    EXPECT_EQ(State(applied), State(b));

    // Last on purpose: by now the originals have been through both comparisons, sqldiff and the
    // controller's CompareWith.
    EXPECT_EQ(Bytes(a), aBytes);
    EXPECT_EQ(Bytes(b), bBytes);
}

// Test names may hold only letters, digits and underscores, so any other character becomes an
// underscore: "1, 1.0 and '1'" turns into 1__1_0_and__1_. Two pairs whose names differ only in
// punctuation would collide, and the names in a suite must be unique.
INSTANTIATE_TEST_SUITE_P(Pairs, CompareTest, ::testing::ValuesIn(kPairs), [](const auto& info) {
    std::string n;
    for (const char* c = info.param.name; *c; ++c)
        n += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
    return n;
});

} // namespace

namespace {

// Two databases side by side in one folder. The order of the members matters: b takes its folder
// from a, and members are initialized in the order they are declared.
struct TwoFiles {
    FolderItem a = DBTest::NewFile("here.sqlite");
    FolderItem b{a.Path().parent_path() / "there.sqlite"};
    TwoFiles(const char* here, const char* there) {
        Make(a, here);
        Make(b, there);
    }
};

// Row 1 differs only in the type of b, row 2 in a and in the case of b, row 3 is only here and row
// 4 only there, so each kind of change occurs and the order of Rows can be checked.
TEST(DatabaseCompare, ChangedRowsCarryBothSidesAndTheCellsThatDiffer) {
    TwoFiles f("CREATE TABLE t(id INTEGER PRIMARY KEY, a, b COLLATE NOCASE);"
               "INSERT INTO t VALUES(1,'x',1),(2,'y','q'),(3,'z',3);"
               "CREATE VIEW v AS SELECT a FROM t;",
               "CREATE TABLE t(id INTEGER PRIMARY KEY, a, b COLLATE NOCASE);"
               "INSERT INTO t VALUES(1,'x',1.0),(2,'Y','Q'),(4,'w',4);"
               "CREATE VIEW v AS SELECT b FROM t;");
    Comparison cmp = Compare(f.a, f.b);
    ASSERT_TRUE(cmp.Ok) << cmp.Error;
    // The view differs too but holds no rows of its own: it shows up in Schema and not among the
    // tables.
    ASSERT_EQ(cmp.Tables.size(), 1u);
    const TableDifference& t = cmp.Tables[0];
    EXPECT_EQ(t.How, Method::Key);
    EXPECT_EQ(t.Columns, (std::vector<std::string>{"id", "a", "b"}));
    ASSERT_EQ(t.Rows.size(), 4u);
    // Only here, only there, then the changed rows, each by key.
    EXPECT_EQ(t.Rows[0].Change, Side::OnlyHere);
    // Values are indexed like Columns, so [1] is column a. Key is a list of its own, with just the
    // values of the key columns.
    EXPECT_EQ(t.Rows[0].Here[1].StringValue(), "z");
    EXPECT_EQ(t.Rows[1].Change, Side::OnlyThere);
    EXPECT_EQ(t.Rows[1].There[1].StringValue(), "w");
    const RowDifference& one = t.Rows[2];
    EXPECT_EQ(one.Key[0].Int64Value(), 1);
    // One flag per column, in the order of Columns: the id matched, a is equal, and b went from
    // the integer 1 to the real 1.0.
    EXPECT_EQ(one.Differs, (std::vector<bool>{false, false, true}));
    EXPECT_EQ(one.There[2].GetType(), Variant::Type::Double);
    const RowDifference& two = t.Rows[3];
    EXPECT_EQ(two.Differs, (std::vector<bool>{false, true, true}));
    EXPECT_EQ(two.Here[1].StringValue(), "y");
    EXPECT_EQ(two.There[1].StringValue(), "Y");
    // The decimal point has to be written: 1 in a script would store an integer in a column
    // without affinity, and the row would differ again.
    EXPECT_EQ(Literal(one.There[2]), "1.0");

    ASSERT_EQ(cmp.Schema.size(), 1u);
    const SchemaDifference& v = cmp.Schema[0];
    EXPECT_EQ(v.Type, "view");
    EXPECT_EQ(v.Change, Side::Changed);
    // Prefix and Suffix are the lengths of what both texts share at the start and at the end.
    // "CREATE VIEW v AS SELECT " is 24 characters and " FROM t" is 7, so of the 32 there remains
    // 1, the column that changed.
    EXPECT_EQ(v.SQLHere.substr(v.Prefix, v.SQLHere.size() - v.Prefix - v.Suffix), "a");
    EXPECT_EQ(v.SQLThere.substr(v.Prefix, v.SQLThere.size() - v.Prefix - v.Suffix), "b");
}

// One table gives one schema difference that carries all three lists. Added and dropped are seen
// from this file: fresh exists only in the other, gone only here, and id, which is the same in
// both, is in none of them.
TEST(DatabaseCompare, ColumnsAddedDroppedAndRetypedAreNamed) {
    TwoFiles f("CREATE TABLE t(id INTEGER PRIMARY KEY, a INT, gone);",
               "CREATE TABLE t(id INTEGER PRIMARY KEY, a TEXT, fresh);");
    Comparison cmp = Compare(f.a, f.b);
    ASSERT_TRUE(cmp.Ok) << cmp.Error;
    ASSERT_EQ(cmp.Schema.size(), 1u);
    EXPECT_EQ(cmp.Schema[0].ColumnsAdded, std::vector<std::string>{"fresh"});
    EXPECT_EQ(cmp.Schema[0].ColumnsDropped, std::vector<std::string>{"gone"});
    EXPECT_EQ(cmp.Schema[0].ColumnsRetyped, std::vector<std::string>{"a"});
}

TEST(DatabaseCompare, FailuresAndCancelSayWhy) {
    TwoFiles f("CREATE TABLE t(a); INSERT INTO t VALUES(1);", "CREATE TABLE t(a);");
    // A plain sqlite3_open would create an empty database at such a path, and the comparison would
    // then report every table as only here instead of failing.
    Comparison missing = Compare(f.a, FolderItem(f.a.Path().parent_path() / "nosuch.sqlite"));
    EXPECT_FALSE(missing.Ok);
    EXPECT_EQ(missing.Error, "The other database file does not exist");
    FolderItem text(f.a.Path().parent_path() / "text.sqlite");
    // The temporary stream is closed at the end of the statement, so the text is on disk when
    // Compare opens it.
    std::ofstream(text.Path()) << "not a database, only some text that is long enough to read\n";
    Comparison notDb = Compare(f.a, text);
    EXPECT_FALSE(notDb.Ok);
    EXPECT_NE(notDb.Error.find("not a database"), std::string::npos) << notDb.Error;
    // A comparison that failed yields a script that is not Ok either, rather than an empty one
    // that looks like "nothing to do".
    EXPECT_FALSE(MakeScript(notDb).Ok);

    // The progress callback stops the work by returning false. A cancel is told from a failure by
    // its flag, and Error stays empty because there is nothing to explain.
    Comparison cancelled = Compare(f.a, f.b, [](int64_t, int64_t) { return false; });
    EXPECT_FALSE(cancelled.Ok);
    EXPECT_TRUE(cancelled.Cancelled);
    EXPECT_TRUE(cancelled.Error.empty());
}

TEST(DatabaseCompare, LeavesNoLockAndWritesOnlyTheChosenTables) {
    TwoFiles f("CREATE TABLE t(id INTEGER PRIMARY KEY, a); CREATE TABLE u(x);"
               "INSERT INTO t VALUES(1,'x'); INSERT INTO u VALUES(1);",
               "CREATE TABLE t(id INTEGER PRIMARY KEY, a); CREATE TABLE u(x);"
               "INSERT INTO t VALUES(1,'y'); INSERT INTO u VALUES(2);");
    Comparison cmp = Compare(f.a, f.b);
    ASSERT_TRUE(cmp.Ok) << cmp.Error;
    // Neither file is locked once the comparison is done.
    for (const FolderItem* file : {&f.a, &f.b}) {
        // BEGIN EXCLUSIVE succeeds only if no other connection holds a lock on the file, and
        // without a busy timeout it fails at once. cmp is still alive here, so its result may not
        // keep a lock either.
        sqlite3* db = nullptr;
        sqlite3_open(file->NativePath().c_str(), &db);
        EXPECT_EQ(sqlite3_exec(db, "BEGIN EXCLUSIVE; COMMIT;", nullptr, nullptr, nullptr),
                  SQLITE_OK);
        sqlite3_close(db);
    }
    // The choice says "U" and the table is u: names are matched without regard to case. Table t
    // differs as well but was not chosen, so it adds no statement. Since u has no key, its row is
    // addressed by the rowid.
    Script only = MakeScript(cmp, Choice{{"U"}, {}});
    ASSERT_TRUE(only.Ok) << only.Error;
    EXPECT_EQ(only.Statements,
              (std::vector<std::string>{"UPDATE \"u\" SET \"x\" = 2 WHERE rowid = 1"}));
}

// Goes through the ways an apply can be turned down, on one connection, and after each one checks
// that the data is as before.
TEST(DatabaseCompare, ApplyIsOneUnit) {
    TwoFiles f("CREATE TABLE t(id INTEGER PRIMARY KEY, a); INSERT INTO t VALUES(1,'x');", "");
    DatabaseController controller;
    ASSERT_TRUE(controller.ConnectToSQLite(f.a));
    std::string error;
    // A failing statement takes back the ones before it.
    EXPECT_FALSE(controller.ApplyStatements(
        {"UPDATE t SET a = 'changed'", "INSERT INTO t VALUES(1, 'twice')"}, error));
    // Statements are counted from 1. The first one works and the second repeats the id 1, so the
    // value 'x' read next shows that the first was taken back as well.
    EXPECT_NE(error.find("Statement 2 failed"), std::string::npos) << error;
    EXPECT_EQ(controller.FirstValue("SELECT a FROM t")->StringValue(), "x");
    EXPECT_FALSE(controller.HasPendingChanges());
    // A failed apply must leave enforcement on for the connection, or later edits would go
    // unchecked.
    EXPECT_EQ(controller.FirstValue("PRAGMA foreign_keys")->Int64Value(), 1);
    // With foreign keys enforced, pending changes must be settled first.
    controller.SQLExecuteOne("INSERT INTO t VALUES(2, 'pending')");
    ASSERT_TRUE(controller.HasPendingChanges());
    EXPECT_FALSE(controller.ApplyStatements({"DELETE FROM t"}, error));
    EXPECT_NE(error.find("pending changes"), std::string::npos) << error;
    // Removes the pending row, so that t holds only id 1 again and the next apply is not refused
    // for the same reason.
    controller.Rollback();
    // A change that breaks a foreign key is taken back.
    controller.SQLExecuteOne("CREATE TABLE c(p REFERENCES t(id))");
    // Without this commit the new table would itself be a pending change, and the apply below
    // would be refused before it reached the foreign key.
    controller.Commit();
    EXPECT_FALSE(controller.ApplyStatements({"INSERT INTO c VALUES(5)"}, error));
    // The value 5 has no parent row in t, which holds only id 1, so the insert must be gone.
    EXPECT_EQ(controller.FirstValue("SELECT count(*) FROM c")->Int64Value(), 0);
    controller.Close();
}

// Runs an apply on a cooperative thread, kills the thread in the middle, and checks from outside
// that the connection is left as if nothing had been started.
TEST(DatabaseCompare, AnApplyStoppedHalfwayLeavesNothing) {
    TwoFiles f("CREATE TABLE t(a);", "");
    DatabaseController controller;
    ASSERT_TRUE(controller.ConnectToSQLite(f.a));
    // Many more statements than the turns given below, so that the apply is still under way when
    // it is killed.
    const std::vector<std::string> statements(200, "INSERT INTO t VALUES (1)");
    auto thread = std::make_shared<Thread>();
    // The body refers to controller and statements by reference; both are declared in the test and
    // outlive the thread's work.
    thread->RunEvent = [&] {
        std::string error;
        controller.ApplyStatements(statements, error);
    };
    // With every yield due, the apply gives up control at each point where it could, rather than
    // after some time, so the place where it stops does not depend on the machine's speed.
    Cooperative::SetEveryYieldDueForTesting(true);
    thread->Run();
    for (int i = 0; i < 5; ++i)
        Cooperative::RunThreadsTurn();
    // If the thread had already finished, killing it would prove nothing about an apply stopped
    // halfway.
    ASSERT_NE(thread->State(), Thread::ThreadStates::NotRunning);
    thread->Kill();
    // The switch applies to everything that yields, so it goes back before the checks below and
    // the tests that follow.
    Cooperative::SetEveryYieldDueForTesting(false);
    // Three traces an interrupted apply could leave: an open transaction, some of the rows, and
    // foreign keys switched off.
    EXPECT_FALSE(controller.HasPendingChanges());
    EXPECT_EQ(controller.FirstValue("SELECT count(*) FROM t")->Int64Value(), 0);
    EXPECT_EQ(controller.FirstValue("PRAGMA foreign_keys")->Int64Value(), 1);
    controller.Close();
}

// Runs a script's text on a file through the C API; the engine's message
// when it fails.
std::string RunScript(const FolderItem& f, const std::string& sql) {
    sqlite3* db = nullptr;
    sqlite3_open(f.NativePath().c_str(), &db);
    char* err = nullptr;
    // Stops at the first statement that fails. If that happens inside the script's transaction,
    // closing the connection rolls it back.
    sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &err);
    std::string out = err ? err : "";
    sqlite3_free(err);
    sqlite3_close(db);
    return out;
}

// The script turns a copy of this file into the other: read back, they
// hold the same, and a comparison finds nothing.
void ExpectScriptMakesTheCopyLikeTheOther(const TwoFiles& f, const Comparison& cmp) {
    // cmp must be a comparison of f.a with f.b in that order, since the script is run on a copy of
    // f.a.
    Script script = MakeScript(cmp);
    ASSERT_TRUE(script.Ok) << script.Error;
    FolderItem copy(f.a.Path().parent_path() / "copy.sqlite");
    // The name of the copy is fixed and copy_file refuses an existing target, so an old copy is
    // removed first; removing a file that is not there is no error.
    fs::remove(copy.Path());
    fs::copy_file(f.a.Path(), copy.Path());
    EXPECT_EQ(RunScript(copy, script.Text()), "") << script.Text();
    EXPECT_EQ(State(copy), State(f.b)) << script.Text();
    // A second judge besides State: the comparison itself must agree that its script did all that
    // was needed.
    Comparison again = Compare(copy, f.b);
    ASSERT_TRUE(again.Ok) << again.Error;
    EXPECT_TRUE(again.Identical()) << script.Text();
}

// Rows are matched by their key under the key's collation, then compared
// exactly: a key whose bytes differ is a change of the row (sqldiff and the
// session extension call 'a' and 'A' under NOCASE the same row unchanged).
TEST(DatabaseCompare, KeysMatchUnderTheirCollationAndDifferByTheirBytes) {
    // The last three numbers are the expected counts. Under BINARY 'a' and 'A' are two keys, so
    // each row is on one side only (1, 1, 0); under NOCASE they are one key whose bytes differ, so
    // it is one changed row (0, 0, 1).
    struct Case {
        const char* column; // the key column's definition
        const char* here;   // the key's value in each file
        const char* there;
        int64_t onlyHere, onlyThere, changed;
    } cases[] = {
        {"k TEXT COLLATE BINARY", "'a'", "'A'", 1, 1, 0},
        {"k TEXT COLLATE NOCASE", "'a'", "'A'", 0, 0, 1},
        {"k TEXT COLLATE RTRIM", "'a'", "'a '", 0, 0, 1},
        {"k TEXT COLLATE NOCASE", "'a'", "'a'", 0, 0, 0},
        // Without affinity, 1 and 1.0 are one key to SQLite.
        {"k", "1", "1.0", 0, 0, 1},
    };
    // Rowid and WITHOUT ROWID; with a generated column the rows are
    // compared in SQL of the comparison's own rather than by the session.
    const std::pair<const char*, const char*> shapes[] = {{"", ""},
                                                          {"", " WITHOUT ROWID"},
                                                          {", g AS (v + 1)", ""},
                                                          {", g AS (v + 1)", " WITHOUT ROWID"}};
    // Every case runs with every shape, five times four pairs of files, so the result may not
    // depend on how the table is stored or on which way the rows are compared.
    for (const Case& c : cases)
        for (const auto& shape : shapes) {
            const char* more = shape.first;
            const char* options = shape.second;
            SCOPED_TRACE(std::string(c.column) + more + options + ": " + c.here + " / " + c.there);
            // For NOCASE and WITHOUT ROWID this gives CREATE TABLE k(k TEXT COLLATE NOCASE PRIMARY
            // KEY, v) WITHOUT ROWID. The INSERT names its columns because a generated one takes no
            // value. The row 'z' is the same in both files and must not be reported.
            auto file = [&](const char* key) {
                return std::string("CREATE TABLE k(") + c.column + " PRIMARY KEY, v" + more + ")" +
                       options + "; INSERT INTO k(k, v) VALUES(" + key + ", 1), ('z', 2);";
            };
            // The temporary strings live until the end of this statement, by which time the
            // constructor has run both scripts; TwoFiles keeps no pointer to them.
            TwoFiles f(file(c.here).c_str(), file(c.there).c_str());
            Comparison cmp = Compare(f.a, f.b);
            ASSERT_TRUE(cmp.Ok) << cmp.Error;
            ASSERT_EQ(cmp.Tables.size(), 1u);
            const TableDifference& t = cmp.Tables[0];
            EXPECT_EQ(t.How, Method::Key);
            EXPECT_EQ((Counts{t.OnlyHere, t.OnlyThere, t.Changed}),
                      (Counts{c.onlyHere, c.onlyThere, c.changed}));
            EXPECT_EQ(cmp.Identical(), c.onlyHere + c.onlyThere + c.changed == 0);
            if (c.changed) {
                ASSERT_EQ(t.Rows.size(), 1u);
                // Two flags even in the shapes with g: the generated column is not among those
                // compared. The key differs by its bytes and v is equal.
                EXPECT_EQ(t.Rows[0].Differs, (std::vector<bool>{true, false}));
            }
            ExpectScriptMakesTheCopyLikeTheOther(f, cmp);
        }
}

// -0.0 and 0.0 are equal to SQLite (=, IS, EXCEPT) but not the same bytes:
// by the key, by the rowid and by whole rows they differ.
TEST(DatabaseCompare, MinusZeroDiffersFromZero) {
    // One definition for each way of matching rows. v is the second column in all three, so the
    // same insert and the same index serve each of them.
    const char* tables[] = {
        "CREATE TABLE t(id INTEGER PRIMARY KEY, v)",               // the session
        "CREATE TABLE t(id INTEGER PRIMARY KEY, v, w AS (v + 1))", // by the key
        "CREATE TABLE t(id, v)",                                   // by the rowid
    };
    for (const char* table : tables) {
        SCOPED_TRACE(table);
        const std::string here = std::string(table) + "; INSERT INTO t(id, v) VALUES(1, 0.0);";
        const std::string there = std::string(table) + "; INSERT INTO t(id, v) VALUES(1, -0.0);";
        TwoFiles f(here.c_str(), there.c_str());
        Comparison cmp = Compare(f.a, f.b);
        ASSERT_TRUE(cmp.Ok) << cmp.Error;
        ASSERT_EQ(cmp.Tables.size(), 1u);
        EXPECT_EQ(cmp.Tables[0].Changed, 1);
        ASSERT_EQ(cmp.Tables[0].Rows.size(), 1u);
        // The sign has to be read from the bits: -0.0 == 0.0 is true in C++ too, so comparing the
        // values would not notice a lost sign.
        EXPECT_TRUE(std::signbit(cmp.Tables[0].Rows[0].There[1].DoubleValue()));
        ExpectScriptMakesTheCopyLikeTheOther(f, cmp);
    }
    // The key changed: compared by whole rows.
    TwoFiles f("CREATE TABLE t(a PRIMARY KEY, b); INSERT INTO t VALUES(1, 0.0);",
               "CREATE TABLE t(a, b PRIMARY KEY); INSERT INTO t VALUES(1, -0.0);");
    Comparison cmp = Compare(f.a, f.b);
    ASSERT_TRUE(cmp.Ok) << cmp.Error;
    // The key is a in one file and b in the other, so no key pairs the rows up. A whole row either
    // has an equal on the other side or not, which is why the one row counts once on each side and
    // not as changed.
    EXPECT_EQ(cmp.Tables[0].How, Method::FullRows);
    EXPECT_EQ(cmp.Tables[0].OnlyHere, 1);
    EXPECT_EQ(cmp.Tables[0].OnlyThere, 1);
}

// Definitions SQLite reads the same are no difference: quoting, layout and
// the case of names; what SQLite reads differently still is.
TEST(DatabaseCompare, TablesSQLiteReadsTheSameDoNotDiffer) {
    // Only the definitions count here; the tables are empty. The default 'a' against 'A' must
    // differ although names are compared without case, because it is a value and not a name.
    struct Case {
        const char* here;
        const char* there;
        bool differs;
    } cases[] = {
        {"CREATE TABLE t(id INTEGER PRIMARY KEY, phone TEXT)",
         "CREATE TABLE t(id INTEGER PRIMARY KEY, \"phone\" TEXT)", false},
        {"CREATE TABLE t(id INTEGER PRIMARY KEY, Phone TEXT COLLATE nocase, "
         "r REFERENCES T(ID))",
         "CREATE TABLE \"T\" (\n  \"ID\" INTEGER PRIMARY KEY,\n  [phone] TEXT COLLATE NOCASE,\n"
         "  R REFERENCES t(id)\n)",
         false},
        {"CREATE TABLE t(id INTEGER PRIMARY KEY, phone TEXT DEFAULT 'a')",
         "CREATE TABLE t(id INTEGER PRIMARY KEY, phone TEXT DEFAULT 'A')", true},
        {"CREATE TABLE t(id INTEGER PRIMARY KEY, phone TEXT)",
         "CREATE TABLE t(id INTEGER PRIMARY KEY, phone TEXT) WITHOUT ROWID", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.there);
        TwoFiles f(c.here, c.there);
        Comparison cmp = Compare(f.a, f.b);
        ASSERT_TRUE(cmp.Ok) << cmp.Error;
        EXPECT_EQ(!cmp.Schema.empty(), c.differs);
    }

    // After its own Apply (the column added by ALTER TABLE, which writes
    // it "phone" TEXT) nothing differs.
    TwoFiles f("CREATE TABLE t(id INTEGER PRIMARY KEY, name TEXT); INSERT INTO t VALUES(1, 'a');",
               "CREATE TABLE t(id INTEGER PRIMARY KEY, name TEXT, phone TEXT);"
               "INSERT INTO t VALUES(1, 'a', '555');");
    DatabaseController controller;
    ASSERT_TRUE(controller.ConnectToSQLite(f.a));
    Comparison cmp = controller.CompareWith(f.b, nullptr);
    // The added column is one difference of the table t, not one of its own.
    ASSERT_EQ(cmp.Schema.size(), 1u);
    std::string error;
    ASSERT_TRUE(controller.ApplyStatements(MakeScript(cmp).Statements, error)) << error;
    // Compared through the same controller, so the schema must be read anew after the apply.
    Comparison again = controller.CompareWith(f.b, nullptr);
    EXPECT_TRUE(again.Identical());
    // Schema[0] is read only when the expectation fails, which is when the list is not empty.
    EXPECT_TRUE(again.Schema.empty())
        << again.Schema[0].SQLHere << " / " << again.Schema[0].SQLThere;
    controller.Close();
}

// A virtual table's shadow tables (FTS5's ft_content, ft_data, ..., and
// those of FTS4 and R*Tree) are its own: never listed, compared or written
// apart from it.
TEST(DatabaseCompare, ShadowTablesAreNeverListedApartFromTheirVirtualTable) {
    // ft, f4 and rt are on both sides with different content, gone is only here and made only
    // there, so a shadow table would come up in the lists of rows, in the schema or in the script
    // if it were not recognized.
    TwoFiles f(
        "CREATE VIRTUAL TABLE ft USING fts5(x); INSERT INTO ft VALUES('one');"
        "CREATE VIRTUAL TABLE gone USING fts5(y); CREATE TABLE t(a);"
        "CREATE VIRTUAL TABLE f4 USING fts4(x); CREATE VIRTUAL TABLE rt USING rtree(id, a, b);"
        "INSERT INTO f4 VALUES('one'); INSERT INTO rt VALUES(1, 0, 1);",
        "CREATE VIRTUAL TABLE ft USING fts5(x); INSERT INTO ft VALUES('two');"
        "CREATE VIRTUAL TABLE made USING fts5(y); CREATE TABLE t(a);"
        "CREATE VIRTUAL TABLE f4 USING fts4(x); CREATE VIRTUAL TABLE rt USING rtree(id, a, b);"
        "INSERT INTO f4 VALUES('two'); INSERT INTO rt VALUES(1, 0, 2);");
    Comparison cmp = Compare(f.a, f.b);
    ASSERT_TRUE(cmp.Ok) << cmp.Error;
    std::vector<std::string> tables, schema;
    for (auto& t : cmp.Tables)
        tables.push_back(t.Name);
    for (auto& d : cmp.Schema)
        schema.push_back(d.Type + " " + d.Name);
    // The names of both files in one sorted list. The virtual tables on both sides are listed but,
    // being defined alike, are no schema difference.
    EXPECT_EQ(tables, (std::vector<std::string>{"f4", "ft", "gone", "made", "rt", "t"}));
    EXPECT_EQ(schema, (std::vector<std::string>{"table gone", "table made"}));
    // Index 1 is ft in the sorted list. Its content differs, yet it is marked as not compared
    // rather than passed off as equal.
    EXPECT_EQ(cmp.Tables[1].How, Method::NotCompared);
    Script script = MakeScript(cmp);
    ASSERT_TRUE(script.Ok) << script.Error;
    // No table created above has an underscore in its name while the shadow tables do, as in
    // ft_data, so an underscore in a statement would mean that one of them is being written.
    for (auto& s : script.Statements)
        EXPECT_EQ(s.find("_"), std::string::npos) << s;
    DatabaseController controller;
    ASSERT_TRUE(controller.ConnectToSQLite(f.a));
    std::string error;
    EXPECT_TRUE(controller.ApplyStatements(script.Statements, error)) << error;
    controller.Close();
}

// A table on one side only lists its rows, by its key or its rowid.
TEST(DatabaseCompare, ATableOnOneSideListsItsRows) {
    // In both tables the rows are inserted against the order of their key or rowid, so the checks
    // below also show that they are listed sorted.
    TwoFiles f("CREATE TABLE w(k TEXT PRIMARY KEY, v) WITHOUT ROWID;"
               "INSERT INTO w VALUES('b', NULL), ('a', X'00');",
               "CREATE TABLE r(v); INSERT INTO r(rowid, v) VALUES(9, 'nine'), (2, 2.5);");
    Comparison cmp = Compare(f.a, f.b);
    ASSERT_TRUE(cmp.Ok) << cmp.Error;
    ASSERT_EQ(cmp.Tables.size(), 2u);
    const TableDifference& r = cmp.Tables[0];
    EXPECT_EQ(r.How, Method::OnlyThere);
    ASSERT_EQ(r.Rows.size(), 2u);
    EXPECT_EQ(r.Rows[0].Change, Side::OnlyThere);
    // A table without a key puts the rowid into Key and only the declared columns into There, so
    // There[0] is already v. Rowid 2 comes before 9.
    EXPECT_EQ(r.Rows[0].Key[0].Int64Value(), 2);
    EXPECT_EQ(r.Rows[0].There[0].DoubleValue(), 2.5);
    EXPECT_EQ(r.Rows[1].There[0].StringValue(), "nine");
    const TableDifference& w = cmp.Tables[1];
    EXPECT_EQ(w.How, Method::OnlyHere);
    ASSERT_EQ(w.Rows.size(), 2u);
    EXPECT_EQ(w.Rows[0].Here[0].StringValue(), "a");
    // The length is given explicitly because a string made from the literal "\0" would be empty,
    // and the BLOB has one byte.
    EXPECT_EQ(w.Rows[0].Here[1].DataValue(), std::string(1, '\0'));
    EXPECT_TRUE(w.Rows[1].Here[1].IsNil());
    EXPECT_EQ(w.OnlyHere, 2);
}

// Each script names the file it changes and the one it makes it like; a
// path cannot end the comment it is written in, and reads back exactly.
TEST(DatabaseCompare, AScriptNamesItsFilesAndIsRefusedOnAnother) {
    TwoFiles f("CREATE TABLE t(id INTEGER PRIMARY KEY, a); INSERT INTO t VALUES(1,'x');",
               "CREATE TABLE t(id INTEGER PRIMARY KEY, a); INSERT INTO t VALUES(1,'y');");
    Comparison cmp = Compare(f.a, f.b);
    ASSERT_TRUE(cmp.Ok) << cmp.Error;
    const std::string text = MakeScript(cmp).Text();
    // Nothing has written to the file since it was compared, so its size now is the size the
    // script must name.
    const std::string size = std::to_string(fs::file_size(f.a.Path()));
    // The text is searched for at position 0 only, so these lines must open the script. The
    // expected text stops before the size of the second file.
    EXPECT_EQ(text.rfind("-- Turns one database into the other: run it on the first.\n"
                         "-- Run on: \"" +
                             f.a.NativePath() + "\" (" + size +
                             " bytes when compared)\n"
                             "-- Makes it like: \"" +
                             f.b.NativePath() + "\" (",
                         0),
              0u)
        << text;
    EXPECT_NE(text.find("\n-- Compared at: " + cmp.ComparedAt + "\n"), std::string::npos);
    // The time itself changes from run to run, so only the length of its format is checked.
    EXPECT_EQ(cmp.ComparedAt.size(), std::string("2026-12-18 06:40:12 UTC").size());
    EXPECT_EQ(ScriptTarget(text), f.a.NativePath());
    EXPECT_EQ(ScriptRefusal(text, f.a), "");
    // A script made for f.a is refused on f.b although the two have the same tables; it is the
    // path that decides.
    EXPECT_EQ(ScriptRefusal(text, f.b), "This script changes \u201c" + f.a.NativePath() +
                                            "\u201d, not this database: it was not run.");
    // The same file by another path is the file.
    EXPECT_EQ(ScriptRefusal(text, FolderItem(f.a.Path().parent_path() / "." / f.a.Name())), "");
    // A script that names no target may run on any database, and one that names it without a size
    // is accepted as well.
    EXPECT_EQ(ScriptRefusal("SELECT 1", f.b), "");
    EXPECT_EQ(ScriptRefusal("-- Run on: \"" + f.a.NativePath() + "\"\nSELECT 1;", f.a), "");

    // Paths with quotes and a backslash, with line breaks followed by SQL, with bytes that are no
    // UTF-8, and with letters outside ASCII.
    for (const std::string& path :
         {std::string("/tmp/plain.db"), std::string("/tmp/a \"quoted\" \\ name.db"),
          std::string("/tmp/x\nDROP TABLE t; --\r.db"), std::string("/tmp/\xFF\x01.db"),
          std::string("/tmp/Grüße.db")}) {
        SCOPED_TRACE(path);
        const std::string quoted = QuotedPath(path);
        // A "--" comment ends at the line break. Written as it is, the third path would put its
        // DROP TABLE on a line of its own, where it would be run.
        EXPECT_EQ(quoted.find_first_of("\n\r"), std::string::npos);
        EXPECT_EQ(UnquotedPath(quoted), path);
        Script s;
        // Both header lines get the path, so each of them is put to the test.
        s.Target = FolderItem(path);
        s.Model = FolderItem(path);
        s.Statements = {"DELETE FROM t"};
        const std::string sql = s.Text();
        EXPECT_EQ(ScriptTarget(sql), path);
        // PRAGMA, BEGIN, the DELETE and COMMIT: the path adds no statement.
        EXPECT_EQ(SqlScript::Statements(sql).size(), 4u) << sql;
    }
    // Letters outside ASCII are kept readable; the path only gains its quotes.
    EXPECT_EQ(QuotedPath("/tmp/Grüße.db"), "\"/tmp/Grüße.db\"");
}

// Only what is ticked goes in: the rows of the tables chosen, and of the
// schema the differences chosen.
TEST(DatabaseCompare, AScriptTakesOnlyWhatIsChosen) {
    // Differences of several kinds at once: t has a new column and new rows, an index and a
    // trigger differ, items is only here and fresh only there. Each choice below must pick out its
    // part and leave the rest.
    TwoFiles f("CREATE TABLE t(id INTEGER PRIMARY KEY, a); CREATE INDEX ia ON t(a);"
               "INSERT INTO t VALUES(1,'x'); CREATE TABLE items(v); INSERT INTO items VALUES(1);"
               "CREATE TABLE log(m); CREATE TRIGGER tr AFTER INSERT ON t BEGIN "
               "INSERT INTO log VALUES('here'); END;",
               "CREATE TABLE t(id INTEGER PRIMARY KEY, a, b); CREATE INDEX ia ON t(a DESC);"
               "INSERT INTO t VALUES(1,'y','b'),(2,'z','c'); CREATE TABLE log(m);"
               "CREATE TRIGGER tr AFTER INSERT ON t BEGIN INSERT INTO log VALUES('there'); END;"
               "CREATE TABLE fresh(f); INSERT INTO fresh VALUES(1);");
    Comparison cmp = Compare(f.a, f.b);
    ASSERT_TRUE(cmp.Ok) << cmp.Error;
    // A Choice holds first the tables whose rows are taken, then the schema differences by type
    // and name. For the rows of t the trigger goes first, since otherwise the INSERT would fire it
    // and write to log; column b, which was not chosen, does not occur.
    auto statements = [&](const Choice& c) {
        Script s = MakeScript(cmp, c);
        EXPECT_TRUE(s.Ok) << s.Error;
        return s.Statements;
    };
    using Strings = std::vector<std::string>;
    // The rows of t alone: the columns this file lacks are left out, the
    // trigger is dropped and comes back as it was here.
    EXPECT_EQ(statements({{"t"}, {}}),
              (Strings{"DROP TRIGGER \"tr\"", "UPDATE \"t\" SET \"a\" = 'y' WHERE \"id\" IS 1",
                       "INSERT INTO \"t\" (\"id\", \"a\") VALUES (2, 'z')",
                       "CREATE TRIGGER tr AFTER INSERT ON t BEGIN INSERT INTO log VALUES('here'); "
                       "END"}));
    // The index alone; the table only here alone; its rows alone.
    EXPECT_EQ(statements({{}, {{"index", "ia"}}}),
              (Strings{"DROP INDEX \"ia\"", "CREATE INDEX ia ON t(a DESC)"}));
    // The table and its rows are separate choices: the first drops items with all it holds, the
    // second empties it and leaves it in place.
    EXPECT_EQ(statements({{}, {{"table", "items"}}}), (Strings{"DROP TABLE \"items\""}));
    EXPECT_EQ(statements({{"items"}, {}}), (Strings{"DELETE FROM \"items\""}));
    // A table only there whose rows are chosen but not the table: a note.
    Script fresh = MakeScript(cmp, {{"fresh"}, {}});
    // fresh does not exist here and its creation was not chosen, so there is nothing to insert
    // into. That gives no error and no statement, only a note that names the table.
    EXPECT_TRUE(fresh.Statements.empty());
    ASSERT_EQ(fresh.Notes.size(), 1u);
    EXPECT_NE(fresh.Notes[0].find("\"fresh\""), std::string::npos);
    // The table is created before its rows are inserted. It has no key, so the rowid is written as
    // well and the row keeps its identity.
    EXPECT_EQ(
        statements({{"fresh"}, {{"table", "fresh"}}}),
        (Strings{"CREATE TABLE fresh(f)", "INSERT INTO \"fresh\" (rowid, \"f\") VALUES (1, 1)"}));

    // Each choice runs on a copy of this file.
    for (const Choice& c : {Choice{{"t"}, {}}, Choice{{"t", "items"}, {{"index", "ia"}}},
                            Choice{{}, {{"table", "t"}, {"trigger", "tr"}}}}) {
        FolderItem copy(f.a.Path().parent_path() / "copy.sqlite");
        // All rounds use the same name, so the copy of the round before must go, and each script
        // starts from the unchanged file.
        fs::remove(copy.Path());
        fs::copy_file(f.a.Path(), copy.Path());
        Script s = MakeScript(cmp, c);
        // A partial choice does not make the files alike, so the check is that the script runs
        // without an error.
        EXPECT_EQ(RunScript(copy, s.Text()), "") << s.Text();
    }
}

} // namespace
