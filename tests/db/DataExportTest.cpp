// The exports on real files: CSV text and its round trip through the
// import, JSON read by a real JSON parser, and the SQL dump replayed into an
// empty database and compared schema and row for row, byte for byte.
#include "db/DataExport.h"
#include "db/CsvImporter.h"

#include "ImportExportSupport.h"
#include "support/TestDatabase.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <limits>

using namespace ImportExportTest;
using namespace std::string_literals;

namespace {

// Every storage class, and the values that break naive writers.
const char* kEveryKind = R"sql(
CREATE TABLE "odd ""name"" é"(
  "select" INTEGER, "two words" REAL, t TEXT, b BLOB, n);
INSERT INTO "odd ""name"" é" VALUES
  (1, 0.1, 'plain', X'00FF10', NULL),
  (-9223372036854775808, 1e308, 'it''s, "quoted"' || char(10) || 'next', X'', 2.0),
  (9223372036854775807, -2.5e-300, '', NULL, 'tab	and ' || char(13)),
  (0, 3.0, 'nul' || char(0) || 'inside', X'41', 9e999);
)sql";

// Gives each test a folder and a database file of its own. The exports are written beside that
// database, so a test can check both what was written and what was left in the folder.
class DataExportFixture : public ::testing::Test {
protected:
    void SetUp() override {
        mFolder = TestSupport::NewTempFolder("export");
        mDB = TestSupport::NewDatabase("", "", mFolder.Child("source.sqlite"));
    }
    FolderItem mFolder;
    SQLiteDatabasePtr mDB;
};

// The schema and every row of every table that is not a shadow table, each
// value exact.
std::vector<std::vector<std::string>> Everything(sqlite3* db) {
    // Shadow tables are left out because a virtual table makes them itself, and their contents
    // depend on how its index was built up. Two databases with equal rows may differ there.
    auto all = ExactRows(db, "SELECT type, name, tbl_name, sql FROM sqlite_schema WHERE name NOT "
                             "IN (SELECT name FROM pragma_table_list WHERE type = 'shadow') "
                             "ORDER BY type, name");
    // Virtual tables and sqlite_sequence have type 'table' as well, so full-text rows and
    // AUTOINCREMENT counters are part of the comparison.
    auto tables = ExactRows(db, "SELECT name FROM sqlite_schema WHERE type = 'table' AND name "
                                "NOT IN (SELECT name FROM pragma_table_list WHERE type = "
                                "'shadow') ORDER BY name");
    for (const auto& t : tables) {
        // The first two characters that ExactRows puts before a text value are not part of the
        // table's name.
        std::string name = t[0].substr(2);
        // Quotes the name as an SQL identifier with inner quotes doubled: odd "name" é becomes
        // "odd ""name"" é". Without this the SELECT below would fail on such a table.
        std::string quoted = "\"";
        for (char c : name)
            quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
        quoted += "\"";
        // A heading row for each table keeps a row from matching when it has moved to the
        // neighbouring table, and makes an empty table show up too.
        all.push_back({"rows of", name});
        // SELECT * does not return a hidden rowid, so a table without an INTEGER PRIMARY KEY is
        // compared by its columns only. Tests that care about rowids have to select them by name.
        for (auto& row : ExactRows(db, "SELECT * FROM " + quoted))
            all.push_back(row);
    }
    return all;
}

} // namespace

// Pins the text form of each storage class: integers at both ends of 64 bits, reals that keep
// their decimal point, BLOBs as hex digits, NULL as nothing between separators and an empty text
// or BLOB as a pair of quotes. The table name is passed unquoted, so the export has to quote it
// for SQL.
TEST_F(DataExportFixture, WritesCsvTextAsReadersExpectIt) {
    mDB->SQLExecute(kEveryKind);
    FolderItem out = mFolder.Child("out.csv");
    ExportResult r = DataExport::TableAsCsv(*mDB, "odd \"name\" é", out, {});
    ASSERT_TRUE(r.Done) << r.Error;
    EXPECT_EQ(r.Rows, 4);
    // The s suffix is needed because the last row holds a NUL byte: a plain literal would end
    // there when turned into a std::string. The default options give commas, CRLF line ends and
    // UTF-8 without a byte order mark.
    EXPECT_EQ(ReadBytes(out),
              "select,two words,t,b,n\r\n"
              "1,0.1,plain,00FF10,\r\n"
              "-9223372036854775808,1e+308,\"it's, \"\"quoted\"\"\nnext\",\"\",2.0\r\n"
              "9223372036854775807,-2.5e-300,\"\",,\"tab\tand \r\"\r\n"
              "0,3.0,\"nul\0inside\",41,Infinity\r\n"s);

    // The same rows through the import: each text value back as it was.
    CsvExportOptions options;
    // Every option differs from its default here, so the import can only succeed if it is told the
    // same separator and finds the encoding from the bytes.
    options.Separator = ';';
    options.LineEnd = "\n";
    options.Encoding = TextEncoding::UTF16LE;
    ASSERT_TRUE(
        DataExport::QueryAsCsv(*mDB, "SELECT t, n FROM \"odd \"\"name\"\" é\"", out, options).Done);
    const std::string bytes = ReadBytes(out);
    // The byte order mark FF FE comes first, then the "t" of the header as two bytes, low byte
    // first. The length 4 is given because the last byte is NUL.
    EXPECT_EQ(bytes.substr(0, 4), std::string("\xFF\xFEt\0", 4));
    CsvImportOptions in;
    in.Encoding = CsvReader::DetectEncoding(bytes);
    in.Format.Separator = ';';
    in.Table = "back";
    CsvImportResult back = CsvImporter::Run(*mDB, out, in);
    ASSERT_TRUE(back.Done) << back.Error;
    EXPECT_EQ(ExactRows(mDB->Handle(), "SELECT t FROM back"),
              ExactRows(mDB->Handle(), "SELECT t FROM \"odd \"\"name\"\" é\""));
    // Numbers come back as texts since CSV carries no types: the REAL 2.0 is now the text "2.0"
    // and the infinite value the text "Infinity". The NULL stays NULL because its field was empty
    // and unquoted.
    EXPECT_EQ(ExactRows(mDB->Handle(), "SELECT n FROM back"),
              (std::vector<std::vector<std::string>>{
                  {Null}, {T("2.0")}, {T("tab\tand \r")}, {T("Infinity")}}));
}

TEST_F(DataExportFixture, CsvFieldsAndRealsAreExact) {
    struct Case {
        std::string text, expected;
    };
    // With the default comma a semicolon needs no quotes, while a leading blank, a lone CR and an
    // empty text do. The empty text is quoted so that it differs from NULL.
    const Case cases[] = {
        {"plain", "plain"},     {"a,b", "\"a,b\""},     {"q\"q", "\"q\"\"q\""},      {"", "\"\""},
        {" lead", "\" lead\""}, {"cr\rx", "\"cr\rx\""}, {"semi;colon", "semi;colon"}};
    for (const Case& c : cases) {
        std::string out;
        DataExport::AppendCsvField(out, c.text, {});
        EXPECT_EQ(out, c.expected);
    }
    // The values cover those with no exact decimal form, a whole number above 2^53, the smallest
    // subnormal 5e-324 and the largest double. Each is written as a literal and evaluated by
    // SQLite, so the test proves that the digits give back the same double, not just that they
    // look right.
    for (double d : {0.1, 1.0 / 3, 1e-300, -2.0, 123456789012345678.0, 5e-324,
                     std::numeric_limits<double>::max()}) {
        std::string s = DataExport::SqlReal(d);
        sqlite3* db = nullptr;
        sqlite3_open(":memory:", &db);
        auto rows = ExactRows(db, "SELECT " + s);
        sqlite3_close(db);
        ASSERT_EQ(rows.size(), 1u);
        EXPECT_EQ(rows[0][0], R(d)) << s;
    }
    // The ".0" matters: SQLite would read a bare -2 as an INTEGER and the value would change its
    // storage class.
    EXPECT_EQ(DataExport::SqlReal(-2.0), "-2.0");
    // SQL has no word for infinity, but a literal too large for a double, such as 1e999, is read
    // as infinity.
    EXPECT_EQ(DataExport::SqlReal(std::numeric_limits<double>::infinity()), "1e999");
}

TEST(DataExportTsv, FieldsAreQuotedAsSpreadsheetsReadThem) {
    struct Case {
        std::string text;
        bool isNull;
        std::string expected;
    };
    // The rules differ from the CSV ones: blanks at the ends, commas, semicolons and NUL bytes do
    // not cause quotes. The null flag only decides whether an empty text is written as nothing or
    // as two quotes; the last case shows that a text with a tab is quoted even with the flag set.
    const Case cases[] = {
        {"plain", false, "plain"},
        {"a,b; c", false, "a,b; c"}, // only tabs, line ends and quotes quote
        {" blank ", false, " blank "},
        {"tab\there", false, "\"tab\there\""},
        {"cr\rx", false, "\"cr\rx\""},
        {"lf\nx", false, "\"lf\nx\""},
        {"q\"q\"", false, "\"q\"\"q\"\"\""},
        {"\"", false, "\"\"\"\""},
        {"nul\0in"s, false, "nul\0in"s},
        {"", false, "\"\""}, // an empty text or BLOB stays apart from NULL
        {"", true, ""},      // NULL, a heading, a grid of texts
        {"x\ty", true, "\"x\ty\""},
    };
    for (const Case& c : cases) {
        // The field is appended to a row already begun, so the earlier text must stay and no
        // separator may be added by the call.
        std::string out = "before\t";
        DataExport::AppendTsvField(out, c.text, c.isNull);
        EXPECT_EQ(out, "before\t" + c.expected) << c.text;
    }
    std::string out;
    DataExport::AppendTsvField(out, "");
    EXPECT_EQ(out, "\"\""); // not NULL unless told
}

TEST_F(DataExportFixture, RefusesQueriesThatWriteOrAreMany) {
    mDB->SQLExecute("CREATE TABLE t(a); INSERT INTO t VALUES (1)");
    // Ends the setup's own transaction, so that the InTransaction check below tells only about the
    // refused exports.
    mDB->Commit();
    FolderItem out = mFolder.Child("q.csv");
    // An existing target shows that a refused query is turned down before the old file is
    // replaced.
    WriteBytes(out, "old");
    EXPECT_EQ(DataExport::QueryAsCsv(*mDB, "DELETE FROM t", out, {}).Error,
              "Only a statement that reads the database can be exported");
    EXPECT_EQ(DataExport::QueryAsCsv(*mDB, "SELECT 1; SELECT 2", out, {}).Error,
              "Only one statement can be exported at a time");
    EXPECT_EQ(DataExport::QueryAsCsv(*mDB, "SELECT nope FROM t", out, {}).Error,
              "no such column: nope");
    EXPECT_EQ(ReadBytes(out), "old");
    // The DELETE must be refused without having run: the one row is still there.
    EXPECT_EQ(ExactRows(mDB->Handle(), "SELECT a FROM t").size(), 1u);
    EXPECT_FALSE(mDB->InTransaction());
    // A trailing comment or semicolon is no second statement.
    EXPECT_TRUE(DataExport::QueryAsCsv(*mDB, "SELECT a FROM t; -- done", out, {}).Done);
    EXPECT_EQ(ReadBytes(out), "a\r\n1\r\n");
}

TEST_F(DataExportFixture, JsonIsValidForAnyText) {
    mDB->SQLExecute(kEveryKind);
    // The bytes of 'bad' are a, FF, b, ED A0 80, c: one stray byte and an encoded surrogate,
    // neither of them valid UTF-8. The CAST stores them as TEXT unchanged. U+2028 in 'fine' is
    // legal unescaped in JSON.
    mDB->SQLExecute("CREATE TABLE texts(k TEXT, v TEXT);"
                    "INSERT INTO texts VALUES ('ctl', char(1) || char(31) || '\"\\' || char(127)),"
                    " ('bad', CAST(X'61FF62EDA08063' AS TEXT)), ('fine', 'é😀\u2028')");
    FolderItem out = mFolder.Child("out.json");
    ExportResult r = DataExport::TablesAsJson(*mDB, {"odd \"name\" é", "texts"}, out);
    ASSERT_TRUE(r.Done) << r.Error;
    // Counts texts, not characters: 'bad' gets four replacement characters but counts once.
    EXPECT_EQ(r.ReplacedTexts, 1);
    nlohmann::json doc = nlohmann::json::parse(ReadBytes(out));
    // With more than one table the document is an object with the table names as keys, each
    // holding an array of row objects.
    const auto& rows = doc.at("odd \"name\" é");
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[0].at("select"), 1);
    EXPECT_EQ(rows[0].at("two words").get<double>(), 0.1);
    EXPECT_TRUE(rows[0].at("n").is_null());
    // BLOBs are written as Base64: the bytes 00 FF 10 split into the 6-bit groups 0, 15, 60, 16,
    // which are A, P, 8, Q.
    EXPECT_EQ(rows[0].at("b"), "AP8Q");
    // The smallest 64-bit integer has to be written as a whole number with all its digits; by way
    // of a double, neighbouring values could no longer be told apart.
    EXPECT_EQ(rows[1].at("select").get<int64_t>(), std::numeric_limits<int64_t>::min());
    EXPECT_EQ(rows[1].at("two words").get<double>(), 1e308);
    EXPECT_EQ(rows[1].at("t"), "it's, \"quoted\"\nnext");
    EXPECT_EQ(rows[1].at("b"), "");
    // The column has no declared type, so 2.0 stays REAL in SQLite, and it must keep its decimal
    // point for a parser to see a float.
    EXPECT_TRUE(rows[1].at("n").is_number_float());
    EXPECT_EQ(rows[2].at("two words").get<double>(), -2.5e-300);
    EXPECT_EQ(rows[3].at("t"), std::string("nul\0inside", 10));
    // JSON has no number for infinity, so it is written as a string.
    EXPECT_EQ(rows[3].at("n"), "Infinity");
    const auto& texts = doc.at("texts");
    EXPECT_EQ(texts[0].at("v"), "\x01\x1F\"\\\x7F");
    // One U+FFFD stands for FF and three for ED A0 80, one for each bad byte. The literal is split
    // because a hex escape would take the following b or c as another of its digits.
    EXPECT_EQ(texts[1].at("v"), "a\xEF\xBF\xBD"
                                "b\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"
                                "c");
    EXPECT_EQ(texts[2].at("v"), "é😀\u2028");

    // One table: an array of its rows.
    ASSERT_TRUE(DataExport::TablesAsJson(*mDB, {"texts"}, out).Done);
    nlohmann::json one = nlohmann::json::parse(ReadBytes(out));
    ASSERT_TRUE(one.is_array());
    EXPECT_EQ(one.size(), 3u);
    // A table without rows must still give a valid document, an empty array.
    mDB->SQLExecute("CREATE TABLE empty(a)");
    ASSERT_TRUE(DataExport::TablesAsJson(*mDB, {"empty"}, out).Done);
    EXPECT_EQ(nlohmann::json::parse(ReadBytes(out)), nlohmann::json::array());
}

// The bytes of a JSON string, pinned: a real JSON parser reads each back
// as the text (bytes that are no UTF-8 as U+FFFD, one per bad byte), and
// where the JSON library's own writer (with its replacing error handler)
// writes the same bytes, the table says so. It writes \b and \f short,
// leaves DEL unescaped and writes one U+FFFD for a cut sequence; the export
// keeps its own bytes there, so that files stay as earlier versions wrote.
TEST(DataExportJson, TrickyTextsAreWrittenByteForByte) {
    const std::string fffd = "\xEF\xBF\xBD";
    struct Case {
        std::string text, json, readBack;
        bool replaced, sameAsLibrary;
    };
    // In each row, replaced is what the call returns and sameAsLibrary says whether the library's
    // bytes agree. A cut sequence such as F0 9F 98 gives three U+FFFD here but one from the
    // library, so that flag is false. The last text is split in two so that the b is not read as
    // part of the hex escape.
    const Case cases[] = {
        {"plain", "\"plain\"", "plain", false, true},
        {"q\"b\\s/", R"("q\"b\\s/")", "q\"b\\s/", false, true},
        {"\b\f\n\r\t", R"("\u0008\u000c\n\r\t")", "\b\f\n\r\t", false, false},
        {"\x01\x1f\x7f", R"("\u0001\u001f\u007f")", "\x01\x1f\x7f", false, false},
        {"nul\0x"s, R"("nul\u0000x")", "nul\0x"s, false, true},
        {"\u2028\u2029", "\"\u2028\u2029\"", "\u2028\u2029", false, true},
        {"e\u0301 😀", "\"e\u0301 😀\"", "e\u0301 😀", false, true},
        {"\xff", "\"" + fffd + "\"", fffd, true, true},
        {"\x80\x80", "\"" + fffd + fffd + "\"", fffd + fffd, true, true},
        {"\xc0\x80", "\"" + fffd + fffd + "\"", fffd + fffd, true, true}, // overlong
        {"\xed\xa0\x80", "\"" + fffd + fffd + fffd + "\"", fffd + fffd + fffd, true,
         true}, // surrogate
        {"\xf4\x90\x80\x80", "\"" + fffd + fffd + fffd + fffd + "\"", fffd + fffd + fffd + fffd,
         true, true}, // past U+10FFFF
        {"\xf0\x9f\x98", "\"" + fffd + fffd + fffd + "\"", fffd + fffd + fffd, true, false},
        {"a\xe2\x82"
         "b",
         "\"a" + fffd + fffd + "b\"", "a" + fffd + fffd + "b", true, false},
    };
    for (const Case& c : cases) {
        std::string out = "{";
        // The string is appended after what is already there, and the result is true only when
        // some byte had to be replaced.
        EXPECT_EQ(DataExport::AppendJsonString(out, c.text), c.replaced) << c.json;
        EXPECT_EQ(out, "{" + c.json);
        EXPECT_EQ(nlohmann::json::parse(c.json).get<std::string>(), c.readBack) << c.json;
        // Compact output with non-ASCII characters left as they are; the replace handler keeps the
        // library from throwing on bytes that are no UTF-8.
        const std::string library =
            nlohmann::json(c.text).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
        EXPECT_EQ(library == c.json, c.sameAsLibrary) << c.json << " / " << library;
    }
}

TEST_F(DataExportFixture, TheDumpReplaysToTheSameDatabase) {
    mDB->SQLExecute(kEveryKind);
    // Each object sets its own condition for the dump. The generated column must be left out of
    // the INSERTs because SQLite refuses a value for it, WITHOUT ROWID tables have no rowid to
    // read, and a contentless fts5 table gives no text back. If the stored view text keeps its
    // trailing comment, a semicolon on the same line would become part of that comment.
    mDB->SQLExecute(R"sql(
CREATE TABLE parent(id INTEGER PRIMARY KEY AUTOINCREMENT, name TEXT UNIQUE);
CREATE TABLE child(id INTEGER PRIMARY KEY, parent INTEGER REFERENCES parent(id),
  twice INTEGER GENERATED ALWAYS AS (parent * 2) VIRTUAL);
CREATE TABLE kv(k TEXT PRIMARY KEY, v) WITHOUT ROWID;
CREATE VIRTUAL TABLE docs USING fts5(title, content);
CREATE VIRTUAL TABLE ext USING fts5(title, content='');
INSERT INTO parent(name) VALUES ('a'), ('b'), ('c');
DELETE FROM parent WHERE name = 'c';
INSERT INTO child(id, parent) VALUES (10, 2), (11, 1), (12, NULL);
INSERT INTO kv VALUES ('z', 1), ('a', X'01');
INSERT INTO docs VALUES ('first', 'the content of one'), ('second', 'and of two');
CREATE INDEX child_parent ON child(parent);
CREATE VIEW "v ""1""" AS SELECT name FROM parent -- a trailing comment
;
CREATE TRIGGER parent_gone AFTER DELETE ON parent BEGIN
  DELETE FROM child WHERE parent = old.id;
END;
)sql");
    ASSERT_FALSE(mDB->Error()) << mDB->ErrorMessage();
    mDB->Commit();
    FolderItem out = mFolder.Child("dump.sql");
    ExportResult r = DataExport::SqlDump(*mDB, {}, out);
    ASSERT_TRUE(r.Done) << r.Error;
    const std::string dump = ReadBytes(out);
    EXPECT_EQ(dump.substr(0, 32), "PRAGMA foreign_keys=OFF;\nBEGIN;\n");
    EXPECT_EQ(dump.substr(dump.size() - 8), "COMMIT;\n");
    // Tables before their rows, rows before the indexes, views and triggers.
    EXPECT_LT(dump.find("CREATE TABLE kv"), dump.find("INSERT INTO \"parent\""));
    // Triggers that come after the rows cannot fire during the replay and change the data, and
    // indexes are built once over finished tables.
    EXPECT_LT(dump.find("INSERT INTO \"kv\""), dump.find("CREATE INDEX"));
    EXPECT_LT(dump.find("CREATE INDEX"), dump.find("CREATE VIEW"));
    EXPECT_LT(dump.find("CREATE VIEW"), dump.find("CREATE TRIGGER"));
    EXPECT_EQ(dump.find("docs_data"), std::string::npos) << "no shadow tables";
    EXPECT_NE(dump.find("X'00FF10'"), std::string::npos);

    sqlite3* replay = nullptr;
    FolderItem replayed = mFolder.Child("replay.sqlite");
    ASSERT_EQ(sqlite3_open(replayed.NativePath().c_str(), &replay), SQLITE_OK);
    char* error = nullptr;
    ASSERT_EQ(sqlite3_exec(replay, dump.c_str(), nullptr, nullptr, &error), SQLITE_OK)
        << (error ? error : "");
    EXPECT_EQ(Everything(replay), Everything(mDB->Handle()));
    // The match on 'two' proves that the full-text index itself works after the replay, since the
    // stored texts alone would not answer it.
    EXPECT_EQ(ExactRows(replay, "SELECT title FROM docs WHERE docs MATCH 'two'"),
              (std::vector<std::vector<std::string>>{{T("second")}}));
    // Three rows were inserted and the last one deleted, so the counter is 3 while the highest id
    // is 2. Without the counter in the dump, the next insert would use id 3 again.
    EXPECT_EQ(ExactRows(replay, "SELECT seq FROM sqlite_sequence WHERE name = 'parent'"),
              (std::vector<std::vector<std::string>>{{I(3)}}));
    sqlite3_close(replay);

    // The shell replays it too.
    FolderItem shellDB = mFolder.Child("shell.sqlite");
    // With -bail the shell stops at the first failing statement and returns a non-zero code, so
    // the check below catches an error in the middle of the dump. The sqlite3 program must be on
    // the path.
    std::string command =
        "sqlite3 -bail '" + shellDB.NativePath() + "' < '" + out.NativePath() + "'";
    ASSERT_EQ(std::system(command.c_str()), 0);
    sqlite3* shell = nullptr;
    ASSERT_EQ(sqlite3_open(shellDB.NativePath().c_str(), &shell), SQLITE_OK);
    EXPECT_EQ(Everything(shell), Everything(mDB->Handle()));
    sqlite3_close(shell);
}

TEST_F(DataExportFixture, TheDumpOfSelectedTablesOrTheSchemaOnly) {
    mDB->SQLExecute("CREATE TABLE a(x); CREATE TABLE b(y); CREATE INDEX ai ON a(x);"
                    "CREATE INDEX bi ON b(y); CREATE VIEW va AS SELECT x FROM a;"
                    "INSERT INTO a VALUES (1); INSERT INTO b VALUES (2);");
    mDB->Commit();
    FolderItem out = mFolder.Child("part.sql");
    DumpOptions only;
    // The table is found regardless of case, and the dump writes the name as the database stores
    // it. The index on b comes along; table a, its index and the view that reads it do not.
    only.Tables = {"B"};
    ASSERT_TRUE(DataExport::SqlDump(*mDB, only, out).Done);
    EXPECT_EQ(ReadBytes(out), "PRAGMA foreign_keys=OFF;\nBEGIN;\nCREATE TABLE b(y);\n"
                              "INSERT INTO \"b\" VALUES(2);\nCREATE INDEX bi ON b(y);\n"
                              "COMMIT;\n");
    // An empty table list means all tables; with SchemaOnly the same objects are written in the
    // same order but without INSERTs.
    DumpOptions schema;
    schema.SchemaOnly = true;
    ASSERT_TRUE(DataExport::SqlDump(*mDB, schema, out).Done);
    EXPECT_EQ(ReadBytes(out), "PRAGMA foreign_keys=OFF;\nBEGIN;\nCREATE TABLE a(x);\n"
                              "CREATE TABLE b(y);\nCREATE INDEX ai ON a(x);\n"
                              "CREATE INDEX bi ON b(y);\nCREATE VIEW va AS SELECT x FROM a;\n"
                              "COMMIT;\n");
    only.Tables = {"nope"};
    EXPECT_EQ(DataExport::SqlDump(*mDB, only, out).Error, "There is no table named \"nope\"");
}

TEST_F(DataExportFixture, AnExportBlockedByAnotherProgramsLockSaysSo) {
    mDB->SQLExecute("CREATE TABLE t(a); INSERT INTO t VALUES (1)");
    mDB->Commit();
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(mDB->DatabaseFile.NativePath().c_str(), &other), SQLITE_OK);
    // In rollback-journal mode an exclusive transaction also keeps other connections from reading;
    // in WAL mode it would not, and the export would go through. The Commit above is needed first,
    // as an open write transaction on the source would refuse this lock.
    ASSERT_EQ(sqlite3_exec(other, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
    FolderItem out = mFolder.Child("t.csv");
    EXPECT_EQ(DataExport::TableAsCsv(*mDB, "t", out, {}).Error,
              "The database is locked by another program");
    // The failed export must not leave an empty or partial file at the target.
    EXPECT_FALSE(out.Exists());
    sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(other);
    // After the rollback the same call on the same connection works, so the lock error has left
    // nothing behind that blocks later exports.
    EXPECT_TRUE(DataExport::TableAsCsv(*mDB, "t", out, {}).Done);
}

TEST_F(DataExportFixture, ACancelOrAFailedWriteLeavesTheOldFile) {
    mDB->SQLExecute("CREATE TABLE big(n); WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x+1 "
                    "FROM c WHERE x < 5000) INSERT INTO big SELECT x FROM c");
    mDB->Commit();
    FolderItem out = mFolder.Child("keep.sql");
    WriteBytes(out, "the old file");
    int calls = 0;
    // The first progress call returns true (1 < 2) and the second false (2 < 2), which cancels.
    // The 5000 rows are there so that progress is reported at least twice.
    ExportResult r = DataExport::SqlDump(*mDB, {}, out, [&](int64_t) { return ++calls < 2; });
    EXPECT_TRUE(r.Cancelled);
    EXPECT_FALSE(r.Done);
    EXPECT_EQ(ReadBytes(out), "the old file");
    // A cancelled export must also end whatever transaction it read in, or the connection would go
    // on holding it.
    EXPECT_FALSE(mDB->InTransaction());

    ExportResult failed =
        DataExport::TablesAsJson(*mDB, {"big"}, mFolder.Child("no such folder").Child("x.json"));
    EXPECT_FALSE(failed.Done);
    EXPECT_EQ(failed.Error, "The file could not be written: No such file or directory");
    // Nothing is left behind in the folder but the two files.
    size_t files = 0;
    // The two are source.sqlite and keep.sql. A temporary file left by the cancelled or the failed
    // export would raise the count.
    for (auto& entry : std::filesystem::directory_iterator(mFolder.NativePath()))
        files += entry.is_regular_file() ? 1 : 0;
    EXPECT_EQ(files, 2u);
}

TEST_F(DataExportFixture, CsvKeepsNulBytesAndEmptyBlobsApartFromNull) {
    mDB->SQLExecute("CREATE TABLE v(k INTEGER, x);"
                    "INSERT INTO v VALUES (1, NULL), (2, X''), (3, ''),"
                    " (4, 'a' || char(0) || 'b'), (5, X'00');");
    FolderItem out = mFolder.Child("v.csv");
    ASSERT_TRUE(DataExport::TableAsCsv(*mDB, "v", out, {}).Done);
    // NULL gives an empty field, while X'' and '' both give two quotes, so an empty BLOB comes
    // back from the import as an empty text. A NUL byte makes a text quoted, and X'00' becomes the
    // two digits 00.
    EXPECT_EQ(ReadBytes(out), "k,x\r\n1,\r\n2,\"\"\r\n3,\"\"\r\n4,\"a\0b\"\r\n5,00\r\n"s);
    // Read back by the import, NULL stays NULL and nothing else becomes it.
    CsvImportOptions in;
    in.Table = "back";
    CsvImportResult back = CsvImporter::Run(*mDB, out, in);
    ASSERT_TRUE(back.Done) << back.Error;
    EXPECT_EQ(
        ExactRows(mDB->Handle(), "SELECT x FROM back ORDER BY k"),
        (std::vector<std::vector<std::string>>{{Null}, {T("")}, {T("")}, {T("a\0b"s)}, {T("00")}}));
}

TEST_F(DataExportFixture, ALatin1OrUtf16ExportCountsTheTextsItCannotWriteByColumn) {
    mDB->SQLExecute("CREATE TABLE people(id INTEGER, name TEXT, \"naïve 🙂\" TEXT);"
                    "INSERT INTO people VALUES (1, 'café', 'ok'), (2, 'smile 🙂', 'x'),"
                    " (3, CAST(X'61FF62' AS TEXT), 'y'), (4, 'plain', 'über');");
    FolderItem out = mFolder.Child("latin.csv");
    CsvExportOptions latin;
    latin.Encoding = TextEncoding::Latin1;
    ExportResult r = DataExport::TableAsCsv(*mDB, "people", out, latin);
    ASSERT_TRUE(r.Done) << r.Error;
    EXPECT_EQ(r.Rows, 4);
    // The header's third name, the emoji and the bytes that are no UTF-8.
    EXPECT_EQ(r.ReplacedTexts, 3);
    // Each column is named once, in the order of its first replacement: the header is written
    // before the rows, so its emoji puts the third column ahead of "name", which has two such
    // texts.
    EXPECT_EQ(r.ReplacedColumns, (std::vector<std::string>{"naïve 🙂", "name"}));
    // The characters é, ï and ü exist in Latin-1 and become one byte each. The emoji becomes a
    // single "?" although it takes four bytes in UTF-8, and so does the stray byte FF.
    EXPECT_EQ(ReadBytes(out), "id,name,na\xEFve ?\r\n1,caf\xE9,ok\r\n2,smile ?,x\r\n"
                              "3,a?b,y\r\n4,plain,\xFC"
                              "ber\r\n");
    EXPECT_EQ(DataExport::ReplacementWarning(r),
              "3 texts hold characters that Latin-1 cannot write (in the columns \"naïve 🙂\" "
              "and \"name\"): each of them was written as \"?\". Choose UTF-8 to write them "
              "exactly.");

    // UTF-16 writes every character; only the bytes that are no UTF-8 are lost.
    CsvExportOptions utf16;
    utf16.Encoding = TextEncoding::UTF16LE;
    ExportResult wide = DataExport::QueryAsCsv(*mDB, "SELECT name FROM people", out, utf16);
    ASSERT_TRUE(wide.Done) << wide.Error;
    EXPECT_EQ(wide.ReplacedTexts, 1);
    EXPECT_EQ(DataExport::ReplacementWarning(wide),
              "1 text holds bytes that are not UTF-8 (in the column \"name\"): they were written "
              "with the replacement character U+FFFD.");
    // UTF-8 writes every byte as it is: nothing to say.
    ExportResult exact = DataExport::TableAsCsv(*mDB, "people", out, {});
    ASSERT_TRUE(exact.Done) << exact.Error;
    EXPECT_EQ(exact.ReplacedTexts, 0);
    EXPECT_EQ(DataExport::ReplacementWarning(exact), "");
}

namespace {

// Runs the dump through the sqlite3 shell into a fresh file, as a user
// replays it; the file, or an invalid one when the shell failed.
FolderItem ReplayedByTheShell(const FolderItem& folder, const FolderItem& dump,
                              const std::string& name) {
    // The shell would add to an existing file of that name, so each replay within a test needs a
    // name of its own.
    FolderItem target = folder.Child(name);
    std::string command = "sqlite3 -bail '" + target.NativePath() + "' < '" + dump.NativePath() +
                          "' > '" + folder.Child(name + ".log").NativePath() + "' 2>&1";
    if (std::system(command.c_str()) != 0) {
        // The shell's output and errors both went to the log, so the failure shows which statement
        // was refused. Callers must check IsValid before they open the result.
        ADD_FAILURE() << ReadBytes(folder.Child(name + ".log"));
        return FolderItem();
    }
    return target;
}

} // namespace

TEST_F(DataExportFixture, TheShellReplaysTextsRowidsFullTextIndexesAndTheFilesSettings) {
    // The vals rows cover CR alone, before LF, doubled and at the end, along with texts that
    // already contain \r or \015 as plain characters. The rowids 5 and 77 leave gaps, so a replay
    // that numbered the rows anew would be noticed. The docs_fts tables keep no text of their own
    // but read it from docs.
    mDB->SQLExecute(R"sql(
CREATE TABLE vals(id INTEGER PRIMARY KEY, t);
INSERT INTO vals VALUES
  (1, 'line2' || char(13, 10) || 'line3'), (2, 'x' || char(13, 13, 10) || 'y'),
  (3, 'lone' || char(13) || 'cr'), (4, 'ends' || char(13)),
  (5, char(13, 10) || 'marker \r in it' || char(13, 10)),
  (6, 'both \r and \015' || char(13, 10)), (7, 'nul' || char(0) || char(13, 10)),
  (8, 'it''s' || char(10) || 'plain'), (9, 0.1), (10, X'0D0A'), (11, 1e-300);
CREATE VIRTUAL TABLE notes USING fts5(body);
INSERT INTO notes(rowid, body) VALUES (5, 'apples and pears'), (77, 'pears only');
CREATE VIRTUAL TABLE old USING fts4(body);
INSERT INTO old(docid, body) VALUES (5, 'apples and pears'), (77, 'pears only');
CREATE TABLE docs(id INTEGER PRIMARY KEY, body TEXT);
INSERT INTO docs VALUES (3, 'red fox'), (9, 'blue fox'), (12, 'red hen');
CREATE VIRTUAL TABLE docs_fts USING fts5(body, content='docs', content_rowid='id');
INSERT INTO docs_fts(docs_fts) VALUES ('rebuild');
CREATE VIRTUAL TABLE docs_fts4 USING fts4(content="docs", body);
INSERT INTO docs_fts4(docs_fts4) VALUES ('rebuild');
CREATE INDEX vals_t ON vals(t);
ANALYZE;
PRAGMA user_version = 7;
PRAGMA application_id = 1234;
)sql");
    ASSERT_FALSE(mDB->Error()) << mDB->ErrorMessage();
    mDB->Commit();
    FolderItem out = mFolder.Child("dump.sql");
    ExportResult r = DataExport::SqlDump(*mDB, {}, out);
    ASSERT_TRUE(r.Done) << r.Error;
    // The shell reads its input line by line and drops a CR that stands before the LF, so a raw
    // CRLF inside a literal would lose its CR.
    EXPECT_EQ(ReadBytes(out).find('\r'), std::string::npos) << "no CR reaches the shell";

    FolderItem shellFile = ReplayedByTheShell(mFolder, out, "shell.sqlite");
    ASSERT_TRUE(shellFile.IsValid());
    sqlite3* shell = nullptr;
    ASSERT_EQ(sqlite3_open(shellFile.NativePath().c_str(), &shell), SQLITE_OK);
    sqlite3* source = mDB->Handle();
    // hex and typeof show bytes and storage classes that a plain comparison of printed text could
    // hide. The MATCH queries need working indexes, not just equal rows.
    for (const char* sql : {
             "SELECT id, typeof(t), hex(t) FROM vals ORDER BY id",
             "SELECT rowid, body FROM notes ORDER BY rowid",
             "SELECT rowid FROM notes WHERE notes MATCH 'pears' ORDER BY rowid",
             "SELECT docid, body FROM old ORDER BY docid",
             "SELECT docid FROM old WHERE old MATCH 'apples'",
             "SELECT rowid FROM docs_fts WHERE docs_fts MATCH 'red' ORDER BY rowid",
             "SELECT docid FROM docs_fts4 WHERE docs_fts4 MATCH 'fox' ORDER BY docid",
             "PRAGMA user_version",
             "PRAGMA application_id",
             "SELECT tbl, idx, stat FROM sqlite_stat1 ORDER BY tbl, idx",
             "PRAGMA integrity_check",
         }) {
        SCOPED_TRACE(sql);
        EXPECT_EQ(ExactRows(shell, sql), ExactRows(source, sql));
    }
    // Fixed results here and for the statistics below, as the comparisons above would also pass if
    // both databases answered with nothing.
    EXPECT_EQ(ExactRows(shell, "SELECT rowid FROM docs_fts WHERE docs_fts MATCH 'red'"),
              (std::vector<std::vector<std::string>>{{I(3)}, {I(12)}}));
    EXPECT_EQ(ExactRows(shell, "SELECT count(*) FROM sqlite_stat1 WHERE tbl = 'vals'"),
              (std::vector<std::vector<std::string>>{{I(1)}}));
    // The program's own connection (defensive, as for every user file)
    // replays it to the same file.
    SQLiteDatabasePtr ours = TestSupport::NewDatabase("", "", mFolder.Child("ours.sqlite"));
    // A defensive connection refuses direct writes to shadow tables, so the dump has to fill
    // full-text indexes through the virtual tables themselves.
    ours->SQLExecute(ReadBytes(out));
    ASSERT_FALSE(ours->Error()) << ours->ErrorMessage();
    ours->Commit();
    for (const char* sql :
         {"SELECT id, typeof(t), hex(t) FROM vals ORDER BY id",
          "SELECT rowid FROM notes WHERE notes MATCH 'pears' ORDER BY rowid",
          "SELECT docid FROM docs_fts4 WHERE docs_fts4 MATCH 'fox'", "PRAGMA user_version",
          "SELECT * FROM sqlite_stat1 ORDER BY tbl, idx"}) {
        SCOPED_TRACE(sql);
        EXPECT_EQ(ExactRows(ours->Handle(), sql), ExactRows(shell, sql));
    }
    sqlite3_close(shell);

    // A dump of some tables leaves the file's settings alone and names only
    // their statistics.
    DumpOptions some;
    some.Tables = {"vals"};
    ASSERT_TRUE(DataExport::SqlDump(*mDB, some, out).Done);
    const std::string part = ReadBytes(out);
    EXPECT_EQ(part.find("user_version"), std::string::npos);
    // The DELETE is limited to vals, so statistics of other tables in the file it is replayed into
    // stay as they are.
    EXPECT_NE(part.find("DELETE FROM sqlite_stat1 WHERE tbl = 'vals';\n"), std::string::npos);
    EXPECT_EQ(part.find("notes"), std::string::npos);
    FolderItem partFile = ReplayedByTheShell(mFolder, out, "part.sqlite");
    ASSERT_TRUE(partFile.IsValid());
    ASSERT_EQ(sqlite3_open(partFile.NativePath().c_str(), &shell), SQLITE_OK);
    EXPECT_EQ(ExactRows(shell, "SELECT id, typeof(t), hex(t) FROM vals ORDER BY id"),
              ExactRows(source, "SELECT id, typeof(t), hex(t) FROM vals ORDER BY id"));
    sqlite3_close(shell);
}

TEST_F(DataExportFixture, SqlTextsAreExactEvenWithTheMarkerInThem) {
    struct Case {
        std::string text, literal;
    };
    // A CR is written as a marker that replace() turns back into char(13). The marker must not
    // occur in the text, or that part would become a CR too: a text with \r uses \015 instead, and
    // one with both uses (\r0). A text with a NUL or with bytes that are no UTF-8 is written as
    // hex, where quotes and CRs need no further care.
    const Case cases[] = {
        {"plain", "'plain'"},
        {"it's", "'it''s'"},
        {"a\r\nb", "replace('a\\r\nb','\\r',char(13))"},
        {"\\r\r", "replace('\\r\\015','\\015',char(13))"},
        {"\\r\\015\r", "replace('\\r\\015(\\r0)','(\\r0)',char(13))"},
        {"n\0\r"s, "CAST(X'6E000D' AS TEXT)"},
        // Bytes that are no UTF-8 (a stray byte, a cut sequence, an
        // encoded surrogate, an overlong form) are kept as bytes; UTF-8
        // of every length stays a plain literal.
        {"\xFF"
         "A",
         "CAST(X'FF41' AS TEXT)"},
        {"caf\xC3", "CAST(X'636166C3' AS TEXT)"},
        {"\xED\xA0\x80", "CAST(X'EDA080' AS TEXT)"},
        {"\xC0\xAF'\r", "CAST(X'C0AF270D' AS TEXT)"},
        {"\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80", "'\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80'"},
    };
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(":memory:", &db), SQLITE_OK);
    for (const Case& c : cases) {
        std::string sql;
        DataExport::AppendSqlText(sql, c.text);
        EXPECT_EQ(sql, c.literal);
        // SQLite evaluates each literal, so the test checks the value it yields as well as its
        // spelling.
        EXPECT_EQ(ExactRows(db, "SELECT " + sql),
                  (std::vector<std::vector<std::string>>{{T(c.text)}}));
    }
    sqlite3_close(db);
}
