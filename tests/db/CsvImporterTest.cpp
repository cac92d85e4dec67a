// The CSV import on real files into real databases: hostile files, the
// detected types and names, existing tables, ragged rows, and the one unit
// that a failure or a cancel leaves no trace of.
#include "db/CsvImporter.h"

#include "ImportExportSupport.h"
#include "support/TestDatabase.h"

#include <gtest/gtest.h>

#include <cstdlib>

using namespace ImportExportTest;

namespace {

struct Imported {
    CsvImportResult result;
    std::vector<std::vector<std::string>> rows;
};

class CsvImport : public ::testing::Test {
protected:
    void SetUp() override {
        mFolder = TestSupport::NewTempFolder("csv");
        mDB = TestSupport::NewDatabase("", "", mFolder.Child("target.sqlite"));
    }
    FolderItem Csv(const std::string& bytes, const std::string& name = "data.csv") {
        FolderItem f = mFolder.Child(name);
        WriteBytes(f, bytes);
        return f;
    }
    // Imports into a new table "t" and reads it back in rowid order.
    Imported Import(const std::string& bytes, CsvImportOptions options = {}) {
        if (options.Table.empty())
            options.Table = "t";
        Imported out;
        out.result = CsvImporter::Run(*mDB, Csv(bytes), options);
        if (out.result.Done)
            out.rows = ExactRows(mDB->Handle(), "SELECT * FROM " + options.Table);
        return out;
    }
    std::string Schema(const std::string& table) {
        auto rows =
            ExactRows(mDB->Handle(), "SELECT sql FROM sqlite_schema WHERE name = '" + table + "'");
        return rows.empty() ? "" : rows[0][0].substr(2);
    }
    FolderItem mFolder;
    SQLiteDatabasePtr mDB;
};

std::string Utf16LE(const std::u16string& text) {
    std::string out = "\xFF\xFE";
    for (char16_t u : text) {
        out += char(u & 0xFF);
        out += char(u >> 8);
    }
    return out;
}

} // namespace

TEST_F(CsvImport, HostileFilesArriveValueForValue) {
    struct Case {
        const char* name;
        std::string bytes;
        TextEncoding encoding;
        std::vector<std::vector<std::string>> rows;
    };
    const Case cases[] = {
        {"quotes, separators and line ends inside fields",
         "a,b\n\"x,y\",\"1\n2\"\n\"say \"\"hi\"\"\",\"cr\r\nlf\"\r\n",
         TextEncoding::UTF8,
         {{T("x,y"), T("1\n2")}, {T("say \"hi\""), T("cr\r\nlf")}}},
        {"UTF-8 with a byte-order mark",
         "\xEF\xBB\xBFname,n\n\xC3\xA9t\xC3\xA9,1\n",
         TextEncoding::UTF8BOM,
         {{T("\xC3\xA9t\xC3\xA9"), I(1)}}},
        {"UTF-16 with a byte-order mark",
         Utf16LE(u"name,n\r\n\u20AC\U0001F600,2\r\n"),
         TextEncoding::UTF16LE,
         {{T("\xE2\x82\xAC\xF0\x9F\x98\x80"), I(2)}}},
        {"Latin-1", "name\ncaf\xE9\n", TextEncoding::Latin1, {{T("caf\xC3\xA9")}}},
        {"header only", "a,b\n", TextEncoding::UTF8, {}},
        {"empty and quoted empty fields", "a,b\n,\"\"\n", TextEncoding::UTF8, {{Null, T("")}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CsvImportOptions options;
        options.Encoding = c.encoding;
        Imported got = Import(c.bytes, options);
        ASSERT_TRUE(got.result.Done) << got.result.Error;
        EXPECT_EQ(got.rows, c.rows);
        mDB->SQLExecute("DROP TABLE t");
    }
}

TEST_F(CsvImport, AgreesWithTheSqliteShellOnEveryField) {
    // The shell's own CSV import of the same file, every value as text.
    const std::string bytes = "id,text,other\n1,\"a,b\",x\n2,\"line\nbreak\",\"q\"\"q\"\n"
                              "3,,\"\"\n4,  spaced  ,\xC3\xA9\r\n";
    FolderItem file = Csv(bytes);
    FolderItem shellDB = mFolder.Child("shell.sqlite");
    std::string command =
        "sqlite3 '" + shellDB.NativePath() + "' \".import --csv '" + file.NativePath() + "' t\"";
    ASSERT_EQ(std::system(command.c_str()), 0);
    CsvImportOptions options;
    options.Table = "t";
    options.EmptyAsNull = false;
    CsvImportResult result = CsvImporter::Run(*mDB, file, options);
    ASSERT_TRUE(result.Done) << result.Error;
    sqlite3* shell = nullptr;
    ASSERT_EQ(sqlite3_open(shellDB.NativePath().c_str(), &shell), SQLITE_OK);
    const char* asText = "SELECT CAST(id AS TEXT), text, other FROM t ORDER BY rowid";
    auto theirs = ExactRows(shell, asText);
    sqlite3_close(shell);
    EXPECT_EQ(ExactRows(mDB->Handle(), asText), theirs);
    EXPECT_EQ(theirs.size(), 4u);
}

TEST_F(CsvImport, DetectsColumnTypesWithoutChangingAnyValue) {
    Imported got = Import("i,r,t,lead,plus,big,mixed,none\n"
                          "1,1.5,x,007,+5,12345678901234567890,1,\n"
                          "-2,3.25,y,1,6,1,2.5,\n"
                          "0,-1000.5,z,2,7,2,a,\n");
    ASSERT_TRUE(got.result.Done) << got.result.Error;
    EXPECT_EQ(got.result.Types, (std::vector<std::string>{"INTEGER", "REAL", "TEXT", "TEXT", "TEXT",
                                                          "TEXT", "TEXT", "TEXT"}));
    EXPECT_EQ(Schema("t"), "CREATE TABLE \"t\" (\"i\" INTEGER, \"r\" REAL, \"t\" TEXT, \"lead\" "
                           "TEXT, \"plus\" TEXT, \"big\" TEXT, \"mixed\" TEXT, \"none\" TEXT)");
    ASSERT_EQ(got.rows.size(), 3u);
    EXPECT_EQ(got.rows[0], (std::vector<std::string>{I(1), R(1.5), T("x"), T("007"), T("+5"),
                                                     T("12345678901234567890"), T("1"), Null}));
    EXPECT_EQ(got.rows[1][1], R(3.25));
    EXPECT_EQ(got.rows[2][1], R(-1000.5));
    EXPECT_EQ(got.rows[1][0], I(-2));
}

TEST_F(CsvImport, AColumnIsANumberOnlyWhenEveryFieldReadsBackAsItsText) {
    struct Case {
        const char* name;
        std::vector<std::string> fields;
        std::string type;
    };
    const Case cases[] = {
        {"a version", {"1.10", "1.1"}, "TEXT"},
        {"a trailing zero", {"0.50", "0.25"}, "TEXT"},
        {"an exponent", {"1e3", "2.5"}, "TEXT"},
        {"more digits than come back", {"0.1234567890123456789", "0.5"}, "TEXT"},
        {"minus zero", {"-0.0", "1.5"}, "TEXT"},
        {"a whole number among reals", {"1.5", "2"}, "TEXT"},
        {"reals first, a whole one last", {"2", "1.5"}, "TEXT"},
        {"whole numbers", {"1", "2", "3"}, "INTEGER"},
        {"reals", {"1.5", "2.25", "-0.125", "2.0"}, "REAL"},
        {"reals and empty fields", {"", "0.1"}, "REAL"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string bytes = "k,v\n";
        for (size_t k = 0; k < c.fields.size(); ++k)
            bytes += std::to_string(k) + "," + c.fields[k] + "\n";
        Imported got = Import(bytes);
        ASSERT_TRUE(got.result.Done) << got.result.Error;
        EXPECT_EQ(got.result.Types, (std::vector<std::string>{"INTEGER", c.type}));
        // Read back by another connection: each field as it was in the file.
        std::vector<std::vector<std::string>> expected;
        for (const std::string& f : c.fields)
            expected.push_back({f.empty() ? Null : T(f)});
        sqlite3* other = nullptr;
        ASSERT_EQ(sqlite3_open(mDB->DatabaseFile.NativePath().c_str(), &other), SQLITE_OK);
        mDB->Commit();
        EXPECT_EQ(ExactRows(other, "SELECT CAST(v AS TEXT) FROM t ORDER BY rowid"), expected);
        sqlite3_close(other);
        mDB->SQLExecute("DROP TABLE t");
        mDB->Commit();
    }
}

TEST_F(CsvImport, IntoAnExistingTableTheColumnTypesDecideAsInTheShell) {
    // The table's own types convert as an INSERT of the text does, which is
    // also what the sqlite3 shell's import into that table stores.
    const char* create = "CREATE TABLE typed(r REAL, i INTEGER, n NUMERIC, t TEXT, b BLOB)";
    const std::string bytes = "r,i,n,t,b\n1.10,007,1e3,0.50,2.0\n-0.0,1.0,0.1,1e3,x\n";
    FolderItem file = Csv(bytes);
    FolderItem shellDB = mFolder.Child("shell.sqlite");
    std::string command = "sqlite3 '" + shellDB.NativePath() + "' '" + create +
                          "' \".import --csv --skip 1 '" + file.NativePath() + "' typed\"";
    ASSERT_EQ(std::system(command.c_str()), 0);
    mDB->SQLExecute(create);
    CsvImportOptions options;
    options.NewTable = false;
    options.Table = "typed";
    CsvImportResult result = CsvImporter::Run(*mDB, file, options);
    ASSERT_TRUE(result.Done) << result.Error;
    sqlite3* shell = nullptr;
    ASSERT_EQ(sqlite3_open(shellDB.NativePath().c_str(), &shell), SQLITE_OK);
    const char* all = "SELECT * FROM typed ORDER BY rowid";
    EXPECT_EQ(ExactRows(mDB->Handle(), all), ExactRows(shell, all));
    sqlite3_close(shell);
}

TEST_F(CsvImport, AnotherProgramsLockIsNamedAsSuch) {
    mDB->SQLExecute("CREATE TABLE ok(a, b)");
    mDB->Commit();
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(mDB->DatabaseFile.NativePath().c_str(), &other), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    FolderItem file = Csv("a,b\n1,2\n3,4\n", "ok.csv");
    CsvImportOptions options;
    options.NewTable = false;
    options.Table = "ok";
    EXPECT_EQ(CsvImporter::Run(*mDB, file, options).Error,
              "The database is locked by another program");
    options.NewTable = true;
    options.Table = "fresh";
    EXPECT_EQ(CsvImporter::Run(*mDB, file, options).Error,
              "The database is locked by another program");
    EXPECT_FALSE(mDB->InTransaction());
    // An exclusive lock keeps even the table's columns from being read.
    ASSERT_EQ(sqlite3_exec(other, "COMMIT; BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
    options.NewTable = false;
    options.Table = "ok";
    EXPECT_EQ(CsvImporter::Run(*mDB, file, options).Error,
              "The database is locked by another program");
    sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(other);
    CsvImportResult after = CsvImporter::Run(*mDB, file, options);
    EXPECT_TRUE(after.Done) << after.Error;
    EXPECT_EQ(after.Rows, 2);
}

TEST_F(CsvImport, MakesNamesUniqueAndValid) {
    EXPECT_EQ(CsvImporter::ColumnNames({"id", " ID ", "", "a\tb\x01", "id_2"}, 6),
              (std::vector<std::string>{"id", "ID_2", "Column3", "a b", "id_2_2", "Column6"}));
    EXPECT_EQ(CsvImporter::ProposedTableName("sales 2024.csv", {"other"}), "sales 2024");
    EXPECT_EQ(CsvImporter::ProposedTableName("Sales.csv", {"sales", "SALES_2"}), "Sales_3");
    EXPECT_EQ(CsvImporter::ProposedTableName("sqlite_master.csv", {}), "t_sqlite_master");
    EXPECT_EQ(CsvImporter::ProposedTableName(".csv", {}), ".csv");
    EXPECT_EQ(CsvImporter::ProposedTableName(" .tsv", {}), "Imported");

    CsvImportOptions options;
    options.Header = false;
    Imported got = Import("1,2\n", options);
    ASSERT_TRUE(got.result.Done) << got.result.Error;
    EXPECT_EQ(got.result.Columns, (std::vector<std::string>{"Column1", "Column2"}));
}

TEST_F(CsvImport, RaggedRowsStopWithTheirLineOrAreSkipped) {
    const std::string bytes = "a,b\n1,2\n3\n\"multi\nline\",5\n6,7,8\n9,10\n";
    Imported stopped = Import(bytes);
    EXPECT_FALSE(stopped.result.Done);
    EXPECT_EQ(stopped.result.Error, "Line 3 has 1 field where the first row has 2");
    EXPECT_EQ(Schema("t"), "") << "nothing of a stopped import stays";

    CsvImportOptions options;
    options.SkipRagged = true;
    Imported skipped = Import(bytes, options);
    ASSERT_TRUE(skipped.result.Done) << skipped.result.Error;
    EXPECT_EQ(skipped.result.SkippedRows, 2);
    EXPECT_EQ(skipped.result.SkippedLines, (std::vector<int64_t>{3, 6}));
    EXPECT_EQ(skipped.rows, (std::vector<std::vector<std::string>>{
                                {T("1"), I(2)}, {T("multi\nline"), I(5)}, {T("9"), I(10)}}));
}

TEST_F(CsvImport, FilesThatCannotBeImportedSayWhy) {
    struct Case {
        const char* name;
        std::string bytes;
        std::string error;
    };
    std::string wide;
    for (int i = 0; i < 10000; ++i)
        wide += (i ? ",c" : "c") + std::to_string(i);
    const Case cases[] = {
        {"empty file", "", "The file holds no rows"},
        {"blank lines only", "\n\r\n\n", "The file holds no rows"},
        {"open quote", "a\n\"x\n", "The quoted field that starts on line 2 has no closing quote"},
        {"10,000 columns", wide + "\n" + wide + "\n",
         "The file has 10000 columns; a table holds at most 2000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Imported got = Import(c.bytes);
        EXPECT_FALSE(got.result.Done);
        EXPECT_EQ(got.result.Error, c.error);
        EXPECT_EQ(Schema("t"), "");
    }
    CsvImportOptions options;
    options.Table = "taken";
    mDB->SQLExecute("CREATE VIEW taken AS SELECT 1");
    EXPECT_EQ(CsvImporter::Run(*mDB, Csv("a\n1\n"), options).Error,
              "A table or view named \"taken\" exists already");
    EXPECT_EQ(CsvImporter::Run(*mDB, mFolder.Child("missing.csv"), options).Error,
              "The file does not exist");
}

TEST_F(CsvImport, IntoAnExistingTableByNameOrPosition) {
    mDB->SQLExecute("CREATE TABLE people(id INTEGER PRIMARY KEY, name TEXT NOT NULL, "
                    "age INTEGER, tag TEXT DEFAULT 'none', up TEXT AS (upper(name)))");
    mDB->Commit();
    CsvImportOptions options;
    options.NewTable = false;
    options.Table = "People";
    // By name: any order, any case; the table's types decide.
    CsvImportResult byName = CsvImporter::Run(*mDB, Csv("AGE,Name\n42,ann\n,bob\n"), options);
    ASSERT_TRUE(byName.Done) << byName.Error;
    options.MatchByName = false;
    CsvImportResult byPosition = CsvImporter::Run(*mDB, Csv("x,y,z\n7,cy,30\n"), options);
    ASSERT_TRUE(byPosition.Done) << byPosition.Error;
    EXPECT_EQ(ExactRows(mDB->Handle(), "SELECT * FROM people ORDER BY id"),
              (std::vector<std::vector<std::string>>{{I(1), T("ann"), I(42), T("none"), T("ANN")},
                                                     {I(2), T("bob"), Null, T("none"), T("BOB")},
                                                     {I(7), T("cy"), I(30), T("none"), T("CY")}}));

    options.MatchByName = true;
    EXPECT_EQ(CsvImporter::Run(*mDB, Csv("name,colour\nx,red\n"), options).Error,
              "The table \"People\" has no column \"colour\"");
    options.MatchByName = false;
    EXPECT_EQ(CsvImporter::Run(*mDB, Csv("1,2,3,4,5\n"), options).Error,
              "The file has 5 columns; the table \"People\" has 4");
}

TEST_F(CsvImport, AFailureOrACancelLeavesTheFileExactlyAsItWas) {
    mDB->SQLExecute("CREATE TABLE keyed(k INTEGER PRIMARY KEY, v TEXT); "
                    "INSERT INTO keyed VALUES (1, 'one')");
    mDB->Commit();
    FolderItem dbFile = mDB->DatabaseFile;
    const std::string before = ReadBytes(dbFile);

    // Enough rows that the engine writes pages before the duplicate key.
    std::string rows = "k,v\n";
    for (int i = 2; i < 60000; ++i)
        rows += std::to_string(i) + ",row " + std::to_string(i) + " of a long enough text\n";
    CsvImportOptions options;
    options.NewTable = false;
    options.Table = "keyed";
    CsvImportResult failed = CsvImporter::Run(*mDB, Csv(rows + "1,again\n"), options);
    EXPECT_FALSE(failed.Done);
    EXPECT_EQ(failed.Error, "Line 60000: UNIQUE constraint failed: keyed.k");
    EXPECT_FALSE(mDB->InTransaction());
    EXPECT_EQ(ReadBytes(dbFile), before);

    int calls = 0;
    CsvImportResult cancelled =
        CsvImporter::Run(*mDB, Csv(rows), options, [&](int64_t done, int64_t total) {
            EXPECT_LE(done, total);
            return ++calls < 5;
        });
    EXPECT_TRUE(cancelled.Cancelled);
    EXPECT_FALSE(cancelled.Done);
    EXPECT_FALSE(mDB->InTransaction());
    EXPECT_EQ(ReadBytes(dbFile), before);

    // Pending changes of the user's before the import stay pending, the
    // import's rows are gone.
    mDB->SQLExecute("INSERT INTO keyed VALUES (100, 'pending')");
    ASSERT_TRUE(mDB->InTransaction());
    CsvImporter::Run(*mDB, Csv("k,v\n5,x\n100,dup\n"), options);
    EXPECT_EQ(ExactRows(mDB->Handle(), "SELECT k FROM keyed ORDER BY k"),
              (std::vector<std::vector<std::string>>{{I(1)}, {I(100)}}));
    EXPECT_TRUE(mDB->InTransaction());
}

TEST_F(CsvImport, ASuccessStaysInTheTransactionForTheCallerToCommit) {
    CsvImportOptions options;
    options.Table = "fresh";
    int64_t lastDone = 0, lastTotal = 0;
    std::string bytes = "n\n";
    for (int i = 0; i < 5000; ++i)
        bytes += std::to_string(i) + "\n";
    CsvImportResult result = CsvImporter::Run(*mDB, Csv(bytes), options, [&](int64_t d, int64_t t) {
        lastDone = d;
        lastTotal = t;
        return true;
    });
    ASSERT_TRUE(result.Done) << result.Error;
    EXPECT_EQ(result.Rows, 5000);
    // Two passes over the file: the types, then the rows.
    EXPECT_EQ(lastTotal, 2 * int64_t(bytes.size()));
    EXPECT_EQ(lastDone, lastTotal);
    EXPECT_TRUE(mDB->InTransaction());
    mDB->Commit();
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(mDB->DatabaseFile.NativePath().c_str(), &other), SQLITE_OK);
    EXPECT_EQ(ExactRows(other, "SELECT count(*), sum(n) FROM fresh"),
              (std::vector<std::vector<std::string>>{{I(5000), I(4999 * 5000 / 2)}}));
    sqlite3_close(other);
}

TEST_F(CsvImport, DetectsTheFileFormat) {
    std::string error;
    auto detected = CsvImporter::Detect(Csv("\xEF\xBB\xBFname;price\nx;1,5\n"), error);
    ASSERT_TRUE(detected) << error;
    EXPECT_EQ(detected->Encoding, TextEncoding::UTF8BOM);
    EXPECT_EQ(detected->Format.Separator, ';');
    EXPECT_TRUE(detected->Header);
    detected = CsvImporter::Detect(Csv("1\t2\n3\t4\n"), error);
    ASSERT_TRUE(detected);
    EXPECT_EQ(detected->Format.Separator, '\t');
    EXPECT_FALSE(detected->Header) << "numbers in the first row are data";

    auto preview = CsvImporter::Preview(Csv("a,b\n1,\"x\ny\"\n2,z\n"), {}, 2, error);
    EXPECT_EQ(preview, (std::vector<std::vector<std::string>>{{"a", "b"}, {"1", "x\ny"}}));
    EXPECT_EQ(error, "");
}
