// The CSV import on real files into real databases: hostile files, the
// detected types and names, existing tables, ragged rows, and the one unit
// that a failure or a cancel leaves no trace of.
#include "db/CsvImporter.h"
#include "db/CsvFieldValue.h"

#include "ImportExportSupport.h"
#include "support/TestDatabase.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <random>

using namespace ImportExportTest;

namespace {

// The rows stay empty unless the import reports Done, so a test asserts Done before it reads them;
// an empty list can also mean a table without rows.
struct Imported {
    CsvImportResult result;
    std::vector<std::vector<std::string>> rows;
};

class CsvImport : public ::testing::Test {
protected:
    // GoogleTest builds a new fixture object for each test, so each one works in its own folder
    // and database. The database is a file because several tests open it through a second
    // connection or compare its bytes.
    void SetUp() override {
        mFolder = TestSupport::NewTempFolder("csv");
        mDB = TestSupport::NewDatabase("", "", mFolder.Child("target.sqlite"));
    }
    // Calls that leave the name out share one path, so a FolderItem kept from an earlier call then
    // refers to the later bytes. A test that needs two files at once must pass different names.
    FolderItem Csv(const std::string& bytes, const std::string& name = "data.csv") {
        FolderItem f = mFolder.Child(name);
        WriteBytes(f, bytes);
        return f;
    }
    // Imports into a new table "t" and reads it back in rowid order.
    Imported Import(const std::string& bytes, CsvImportOptions options = {}) {
        // The options are a copy, so filling in the name does not reach the caller. An empty Table
        // counts as not chosen.
        if (options.Table.empty())
            options.Table = "t";
        Imported out;
        out.result = CsvImporter::Run(*mDB, Csv(bytes), options);
        // After a failed import there may be no table to select from, so the read depends on Done.
        // The name goes into the statement without quotes and therefore has to be a plain
        // identifier.
        if (out.result.Done)
            out.rows = ExactRows(mDB->Handle(), "SELECT * FROM " + options.Table);
        return out;
    }
    // Gives the CREATE statement as SQLite keeps it, or an empty string when nothing has that
    // name, which is how the tests prove that a failed import left no table. ExactRows puts two
    // characters before a text value, and substr(2) takes them off.
    std::string Schema(const std::string& table) {
        auto rows =
            ExactRows(mDB->Handle(), "SELECT sql FROM sqlite_schema WHERE name = '" + table + "'");
        return rows.empty() ? "" : rows[0][0].substr(2);
    }
    FolderItem mFolder;
    SQLiteDatabasePtr mDB;
};

// Writes the mark FF FE and then each unit with its low byte first. A character above U+FFFF is
// already two units in the u"" literal: U+1F600 is D83D DE00 and goes out as 3D D8 00 DE.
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
    // Where a column holds nothing but whole numbers the expected cell is I, as for n; the other
    // fields must arrive as text in UTF-8, so the Latin-1 byte E9 becomes C3 A9. A header without
    // rows still makes the table, and with the default options an unquoted empty field is NULL
    // while a quoted one is empty text.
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
        // The import refuses a name that exists already, so the next case can only make its own
        // "t" once this one is gone.
        mDB->SQLExecute("DROP TABLE t");
    }
}

TEST_F(CsvImport, AgreesWithTheSqliteShellOnEveryField) {
    // The shell's own CSV import of the same file, every value as text.
    const std::string bytes = "id,text,other\n1,\"a,b\",x\n2,\"line\nbreak\",\"q\"\"q\"\n"
                              "3,,\"\"\n4,  spaced  ,\xC3\xA9\r\n";
    // The five records cover a quoted separator, a quoted line end, a doubled quote, a missing and
    // a quoted empty field, blanks around a value and both kinds of line end.
    FolderItem file = Csv(bytes);
    FolderItem shellDB = mFolder.Child("shell.sqlite");
    // Needs the sqlite3 program on the search path. Its .import makes the table t from the first
    // row, so both sides start from the same header. The paths stand in single quotes and so must
    // not hold one themselves.
    std::string command =
        "sqlite3 '" + shellDB.NativePath() + "' \".import --csv '" + file.NativePath() + "' t\"";
    ASSERT_EQ(std::system(command.c_str()), 0);
    CsvImportOptions options;
    options.Table = "t";
    // The shell stores an empty field as empty text. With the default, row 3 would hold NULL on
    // this side and the comparison would fail.
    options.EmptyAsNull = false;
    CsvImportResult result = CsvImporter::Run(*mDB, file, options);
    ASSERT_TRUE(result.Done) << result.Error;
    sqlite3* shell = nullptr;
    ASSERT_EQ(sqlite3_open(shellDB.NativePath().c_str(), &shell), SQLITE_OK);
    // The import makes id an INTEGER column, which the shell's import need not do; the cast makes
    // 1 and '1' compare equal, so the test is about the fields and not about the column types.
    const char* asText = "SELECT CAST(id AS TEXT), text, other FROM t ORDER BY rowid";
    auto theirs = ExactRows(shell, asText);
    sqlite3_close(shell);
    EXPECT_EQ(ExactRows(mDB->Handle(), asText), theirs);
    // Two empty results would also be equal, so the count proves that there was something to
    // compare.
    EXPECT_EQ(theirs.size(), 4u);
}

TEST_F(CsvImport, DetectsColumnTypesWithoutChangingAnyValue) {
    // A column gets a number type only if no field would change by it. 007 would come back as 7
    // and +5 as 5, and 12345678901234567890 is above the largest 64-bit integer,
    // 9223372036854775807. The letter in "mixed" rules out numbers there, and a column of empty
    // fields gives no hint and falls back to TEXT.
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
    // The values that stayed text must be there digit for digit, and the empty field of "none" is
    // NULL although its column is TEXT.
    EXPECT_EQ(got.rows[0], (std::vector<std::string>{I(1), R(1.5), T("x"), T("007"), T("+5"),
                                                     T("12345678901234567890"), T("1"), Null}));
    EXPECT_EQ(got.rows[1][1], R(3.25));
    EXPECT_EQ(got.rows[2][1], R(-1000.5));
    EXPECT_EQ(got.rows[1][0], I(-2));
}

// A REAL column turns 2 into 2.0 and a NUMERIC column turns 2.0 into 2, which explains the mixed
// cases. With 1.5, 2 and 4.25 a NUMERIC column keeps each text. With 2.0, 1.5 and 2 the REAL
// column changes the last field and the NUMERIC column the first, so only TEXT is left.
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
        {"a whole number among reals", {"1.5", "2", "4.25"}, "NUMERIC"},
        {"a whole number first, reals after", {"2", "1.5"}, "NUMERIC"},
        {"a whole real among whole numbers", {"2.0", "1.5", "2"}, "TEXT"},
        {"a version among whole numbers", {"2", "1.10"}, "TEXT"},
        {"whole numbers", {"1", "2", "3"}, "INTEGER"},
        {"reals", {"1.5", "2.25", "-0.125", "2.0"}, "REAL"},
        {"reals and empty fields", {"", "0.1"}, "REAL"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string bytes = "k,v\n";
        // The leading k column gives every line two fields. Without it the empty field of the last
        // case would be a blank line, which the reader does not count as a record.
        for (size_t k = 0; k < c.fields.size(); ++k)
            bytes += std::to_string(k) + "," + c.fields[k] + "\n";
        Imported got = Import(bytes);
        ASSERT_TRUE(got.result.Done) << got.result.Error;
        EXPECT_EQ(got.result.Types, (std::vector<std::string>{"INTEGER", c.type}));
        // Read back by another connection: each field as it was in the file.
        std::vector<std::vector<std::string>> expected;
        // An empty field is expected as NULL, since the import runs with its default options; the
        // cast to text leaves NULL as it is.
        for (const std::string& f : c.fields)
            expected.push_back({f.empty() ? Null : T(f)});
        sqlite3* other = nullptr;
        ASSERT_EQ(sqlite3_open(mDB->DatabaseFile.NativePath().c_str(), &other), SQLITE_OK);
        // The import leaves its rows in an open transaction, so the other connection could not see
        // the table before this commit.
        mDB->Commit();
        EXPECT_EQ(ExactRows(other, "SELECT CAST(v AS TEXT) FROM t ORDER BY rowid"), expected);
        sqlite3_close(other);
        mDB->SQLExecute("DROP TABLE t");
        // The drop is committed as well, so the next case begins with no transaction open and the
        // file free of "t".
        mDB->Commit();
    }
}

TEST_F(CsvImport, AColumnOfMixedNumbersIsNumericExactlyWhenTheEngineKeepsEachText) {
    // The engine's own answer: each field put as text into a column of the
    // type, read back as text. A column of numbers is INTEGER when they are
    // all whole, REAL when all of them keep their text in a REAL column,
    // else NUMERIC when all of them keep it in a NUMERIC column, else TEXT.
    const std::vector<std::vector<std::string>> columns = {
        {"1.5", "2", "4.25"},
        {"2", "-7", "0.001"},
        {"1.10", "2"},
        {"2.0", "3"},
        {"1e3", "1"},
        {"0.0", "1"},
        {"-0.0", "1"},
        {"3.0e+15", "1"},
        {"1.0e+19", "1"},
        {"1.0e+20", "1"},
        {"1.5e-07", "1"},
        {"9223372036854775807", "0.5"},
        {"-9223372036854775808", "0.5"},
        {"12345678901234567890", "0.5"},
        {"1.5", "", "2"},
        {"1.5", "x", "2"},
        {"0.1234567890123456789", "1"},
        {"123456789012.5", "1"},
        {"1.5", "2.25"},
        {"1", "2"},
    };
    // The scratch database is separate from the one under test, so the probe tables never mix with
    // the import's own.
    sqlite3* scratch = nullptr;
    ASSERT_EQ(sqlite3_open(":memory:", &scratch), SQLITE_OK);
    // Asks SQLite itself whether a column of the given type gives back every field unchanged. The
    // table is made anew for each call because the type is part of its declaration.
    auto keepsText = [&](const std::vector<std::string>& fields, const std::string& type) {
        sqlite3_exec(scratch, ("DROP TABLE IF EXISTS s; CREATE TABLE s(c " + type + ")").c_str(),
                     nullptr, nullptr, nullptr);
        sqlite3_stmt* put = nullptr;
        // The text is converted by the column's type as it is stored, and RETURNING then compares
        // the stored value's text with what was bound. For 1.10 in a REAL column that is 1.1
        // against 1.10, so the answer is 0.
        sqlite3_prepare_v2(scratch, "INSERT INTO s VALUES (?1) RETURNING CAST(c AS TEXT) = ?1", -1,
                           &put, nullptr);
        bool kept = true;
        for (const std::string& f : fields) {
            // An empty field is imported as NULL, which no column type changes, so it has no say
            // in the choice.
            if (f.empty())
                continue;
            sqlite3_bind_text(put, 1, f.c_str(), -1, SQLITE_TRANSIENT);
            // After the first field that changes, the && skips the remaining steps, since the
            // answer can no longer become true.
            kept = kept && sqlite3_step(put) == SQLITE_ROW && sqlite3_column_int(put, 0) == 1;
            // SQLite refuses to bind to a statement that has been stepped and not reset, so the
            // reset has to come before the next field.
            sqlite3_reset(put);
        }
        sqlite3_finalize(put);
        return kept;
    };
    // The first entry stands for the k column of row numbers, so the type of columns[c] is at
    // expected[c + 1] from here on.
    std::vector<std::string> expected = {"INTEGER"};
    std::string bytes = "k";
    for (size_t c = 0; c < columns.size(); ++c) {
        bytes += ",c" + std::to_string(c);
        // One field of the wrong kind clears a flag for the whole column: a Text clears numbers, a
        // Real clears whole and an Integer clears reals.
        bool numbers = true, whole = true, reals = true;
        for (const std::string& f : columns[c]) {
            const auto kind = CsvImporter::KindOf(f);
            numbers = numbers && kind != CsvImporter::ValueKind::Text;
            whole = whole && kind != CsvImporter::ValueKind::Real;
            reals = reals && kind != CsvImporter::ValueKind::Integer;
        }
        // The order matters, as a column could pass more than one test. For 1.5 and 2.25 REAL is
        // asked before NUMERIC and wins. For 2.0 and 3 whole and reals are both false, and NUMERIC
        // would store 2.0 as 2, so the column ends as TEXT.
        expected.push_back(!numbers                                 ? "TEXT"
                           : whole                                  ? "INTEGER"
                           : reals && keepsText(columns[c], "REAL") ? "REAL"
                           : keepsText(columns[c], "NUMERIC")       ? "NUMERIC"
                                                                    : "TEXT");
    }
    sqlite3_close(scratch);
    // This also checks the probe. If its statement could not be prepared, keepsText would answer
    // false for each column with a field, and the wrong expectation would show here and not as a
    // fault of the import.
    EXPECT_EQ(expected[1], "NUMERIC") << "the engine keeps 1.5, 2 and 4.25 in a NUMERIC column";
    EXPECT_EQ(expected[3], "TEXT") << "the engine keeps 2.0 as the integer 2";
    bytes += "\n";
    // Three rows fit the longest columns. A shorter column is filled up with empty fields, which
    // become NULL and do not affect its type.
    for (size_t r = 0; r < 3; ++r) {
        bytes += std::to_string(r);
        for (const auto& fields : columns)
            bytes += "," + (r < fields.size() ? fields[r] : "");
        bytes += "\n";
    }
    Imported got = Import(bytes);
    ASSERT_TRUE(got.result.Done) << got.result.Error;
    EXPECT_EQ(got.result.Types, expected);
    // Read back from the file by another connection: every field as it was
    // written, and the NUMERIC column's values stored as numbers.
    mDB->Commit();
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(mDB->DatabaseFile.NativePath().c_str(), &other), SQLITE_OK);
    for (size_t c = 0; c < columns.size(); ++c) {
        SCOPED_TRACE("column " + std::to_string(c));
        // Only a column with a number type converts its fields, so those are the ones whose text
        // has to be proved by reading it back.
        if (expected[c + 1] == "TEXT")
            continue;
        const std::string col = "c" + std::to_string(c);
        std::vector<std::vector<std::string>> fields;
        for (size_t r = 0; r < 3; ++r) {
            const std::string f = r < columns[c].size() ? columns[c][r] : "";
            fields.push_back({f.empty() ? Null : T(f)});
        }
        EXPECT_EQ(ExactRows(other, "SELECT CAST(" + col + " AS TEXT) FROM t ORDER BY rowid"),
                  fields);
    }
    // The cast above would look the same if the column held text. Here c0, with 1.5, 2 and 4.25,
    // must show real, integer and real, which a NUMERIC column gives only when the values were
    // stored as numbers.
    EXPECT_EQ(ExactRows(other, "SELECT typeof(c0) FROM t ORDER BY rowid"),
              (std::vector<std::vector<std::string>>{{T("real")}, {T("integer")}, {T("real")}}));
    sqlite3_close(other);
}

TEST_F(CsvImport, IntoAnExistingTableTheColumnTypesDecideAsInTheShell) {
    // The table's own types convert as an INSERT of the text does, which is
    // also what the sqlite3 shell's import into that table stores.
    const char* create = "CREATE TABLE typed(r REAL, i INTEGER, n NUMERIC, t TEXT, b BLOB)";
    // Each type meets a text that it would change or must keep: 1.10 becomes 1.1 in the REAL
    // column, 007 becomes 7 in the INTEGER one and 1e3 becomes 1000 in the NUMERIC one, while 0.50
    // stays as written in the TEXT column and 2.0 in the BLOB column, which converts nothing.
    const std::string bytes = "r,i,n,t,b\n1.10,007,1e3,0.50,2.0\n-0.0,1.0,0.1,1e3,x\n";
    FolderItem file = Csv(bytes);
    FolderItem shellDB = mFolder.Child("shell.sqlite");
    // The shell runs its arguments in order, so the table exists when .import begins. For an
    // existing table it would take the header as data, hence the skip of one line; the import
    // under test reads that line as column names.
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
    // There is no cast here, so a value that is equal as text but stored in another class, such as
    // 7 and '7', counts as a difference.
    EXPECT_EQ(ExactRows(mDB->Handle(), all), ExactRows(shell, all));
    sqlite3_close(shell);
}

TEST_F(CsvImport, AnotherProgramsLockIsNamedAsSuch) {
    mDB->SQLExecute("CREATE TABLE ok(a, b)");
    // Without this commit the fixture's own connection would still hold the write lock, and the
    // other one could not begin its transaction.
    mDB->Commit();
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(mDB->DatabaseFile.NativePath().c_str(), &other), SQLITE_OK);
    // An immediate transaction keeps others from writing but lets them read, so the import can
    // still look at the table and meets the lock when it wants to write.
    ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    FolderItem file = Csv("a,b\n1,2\n3,4\n", "ok.csv");
    CsvImportOptions options;
    options.NewTable = false;
    options.Table = "ok";
    EXPECT_EQ(CsvImporter::Run(*mDB, file, options).Error,
              "The database is locked by another program");
    // A new table reaches the lock by another way, through its creation and not through the first
    // row, and must give the same message.
    options.NewTable = true;
    options.Table = "fresh";
    EXPECT_EQ(CsvImporter::Run(*mDB, file, options).Error,
              "The database is locked by another program");
    // A refused import must not leave a transaction of its own behind, or the caller would later
    // commit or roll back something it never began.
    EXPECT_FALSE(mDB->InTransaction());
    // An exclusive lock keeps even the table's columns from being read.
    ASSERT_EQ(sqlite3_exec(other, "COMMIT; BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
    options.NewTable = false;
    options.Table = "ok";
    EXPECT_EQ(CsvImporter::Run(*mDB, file, options).Error,
              "The database is locked by another program");
    sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(other);
    // The same call with the same options succeeds once the lock is gone, so nothing of the
    // refused attempts lingers in the connection.
    CsvImportResult after = CsvImporter::Run(*mDB, file, options);
    EXPECT_TRUE(after.Done) << after.Error;
    EXPECT_EQ(after.Rows, 2);
}

TEST_F(CsvImport, MakesNamesUniqueAndValid) {
    // Names are trimmed and compared without regard to case, so " ID " meets "id" and becomes
    // ID_2. That takes the name from the later "id_2", which becomes id_2_2. A blank name gets its
    // position, the tab turns into a space and the control character goes. Six names are asked for
    // and five given, so the last one is Column6.
    EXPECT_EQ(CsvImporter::ColumnNames({"id", " ID ", "", "a\tb\x01", "id_2"}, 6),
              (std::vector<std::string>{"id", "ID_2", "Column3", "a b", "id_2_2", "Column6"}));
    EXPECT_EQ(CsvImporter::ProposedTableName("sales 2024.csv", {"other"}), "sales 2024");
    // The number goes up until the name is free, again without regard to case: Sales and Sales_2
    // are both taken, so Sales_3 is next.
    EXPECT_EQ(CsvImporter::ProposedTableName("Sales.csv", {"sales", "SALES_2"}), "Sales_3");
    // SQLite reserves names that begin with sqlite_ for itself and would refuse the table, so the
    // name gets a prefix.
    EXPECT_EQ(CsvImporter::ProposedTableName("sqlite_master.csv", {}), "t_sqlite_master");
    // With nothing before the dot the whole file name is kept. In the next line a blank stands
    // before the dot, nothing is left of it after trimming, and the fixed name takes over.
    EXPECT_EQ(CsvImporter::ProposedTableName(".csv", {}), ".csv");
    EXPECT_EQ(CsvImporter::ProposedTableName(" .tsv", {}), "Imported");

    CsvImportOptions options;
    // Without a header the first row is data, so the names can only come from the positions.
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
    // Uses the name "t" again, which works only because the stopped import took its table back.
    Imported skipped = Import(bytes, options);
    ASSERT_TRUE(skipped.result.Done) << skipped.result.Error;
    EXPECT_EQ(skipped.result.SkippedRows, 2);
    EXPECT_EQ(skipped.result.SkippedLines, (std::vector<int64_t>{3, 6}));
    // One text in the first column makes the whole column TEXT, so 1 and 9 are expected as text,
    // while the second column stays INTEGER.
    EXPECT_EQ(skipped.rows, (std::vector<std::vector<std::string>>{
                                {T("1"), I(2)}, {T("multi\nline"), I(5)}, {T("9"), I(10)}}));
}

TEST_F(CsvImport, FilesThatCannotBeImportedSayWhy) {
    struct Case {
        const char* name;
        std::string bytes;
        std::string error;
    };
    // Builds the names c0 to c9999. SQLite takes at most 2000 columns in a table by default, so
    // the import has to answer with its own message before any table is made.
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
    // SQLite keeps tables and views in one set of names, so a view blocks a new table just as a
    // table does.
    mDB->SQLExecute("CREATE VIEW taken AS SELECT 1");
    EXPECT_EQ(CsvImporter::Run(*mDB, Csv("a\n1\n"), options).Error,
              "A table or view named \"taken\" exists already");
    // The name "taken" is still in use here, so this also fixes the order of the checks: a missing
    // file is reported before the name clash.
    EXPECT_EQ(CsvImporter::Run(*mDB, mFolder.Child("missing.csv"), options).Error,
              "The file does not exist");
}

TEST_F(CsvImport, IntoAnExistingTableByNameOrPosition) {
    // Only four of the five columns can be written, because "up" is computed from the name. The
    // remaining ones cover a key that SQLite assigns, a required text, a column that may be NULL
    // and one with a default.
    mDB->SQLExecute("CREATE TABLE people(id INTEGER PRIMARY KEY, name TEXT NOT NULL, "
                    "age INTEGER, tag TEXT DEFAULT 'none', up TEXT AS (upper(name)))");
    mDB->Commit();
    CsvImportOptions options;
    options.NewTable = false;
    options.Table = "People";
    // By name: any order, any case; the table's types decide.
    CsvImportResult byName = CsvImporter::Run(*mDB, Csv("AGE,Name\n42,ann\n,bob\n"), options);
    ASSERT_TRUE(byName.Done) << byName.Error;
    // By position the header x,y,z is passed over without a look at its names, and 7, cy and 30 go
    // to id, name and age. A file with fewer columns than the table is accepted, and tag gets its
    // default.
    options.MatchByName = false;
    CsvImportResult byPosition = CsvImporter::Run(*mDB, Csv("x,y,z\n7,cy,30\n"), options);
    ASSERT_TRUE(byPosition.Done) << byPosition.Error;
    EXPECT_EQ(ExactRows(mDB->Handle(), "SELECT * FROM people ORDER BY id"),
              (std::vector<std::vector<std::string>>{{I(1), T("ann"), I(42), T("none"), T("ANN")},
                                                     {I(2), T("bob"), Null, T("none"), T("BOB")},
                                                     {I(7), T("cy"), I(30), T("none"), T("CY")}}));

    options.MatchByName = true;
    // The message repeats the table's name as the caller wrote it, "People", and not as it was
    // created.
    EXPECT_EQ(CsvImporter::Run(*mDB, Csv("name,colour\nx,red\n"), options).Error,
              "The table \"People\" has no column \"colour\"");
    options.MatchByName = false;
    // The computed column does not count as a place for a field, so five fields are one too many.
    EXPECT_EQ(CsvImporter::Run(*mDB, Csv("1,2,3,4,5\n"), options).Error,
              "The file has 5 columns; the table \"People\" has 4");
}

TEST_F(CsvImport, AFailureOrACancelLeavesTheFileExactlyAsItWas) {
    mDB->SQLExecute("CREATE TABLE keyed(k INTEGER PRIMARY KEY, v TEXT); "
                    "INSERT INTO keyed VALUES (1, 'one')");
    mDB->Commit();
    FolderItem dbFile = mDB->DatabaseFile;
    // Taken after the commit, so the bytes hold the table and its one row and no later write is
    // due except the import's own.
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
    // An equal row count would not be enough: pages that reached the file before the failure must
    // have been put back byte for byte.
    EXPECT_EQ(ReadBytes(dbFile), before);

    int calls = 0;
    // These keys are all free, so nothing but the callback can end this import.
    CsvImportResult cancelled =
        CsvImporter::Run(*mDB, Csv(rows), options, [&](int64_t done, int64_t total) {
            EXPECT_LE(done, total);
            // Returning false asks for the stop. The first four reports let the import go on and
            // the fifth ends it, at a point where work has already been done.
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
    // Row 5 goes in before 100 meets the pending row, so the import has something to undo. It may
    // take back its own rows but not the whole transaction, which would lose the pending row as
    // well.
    CsvImporter::Run(*mDB, Csv("k,v\n5,x\n100,dup\n"), options);
    EXPECT_EQ(ExactRows(mDB->Handle(), "SELECT k FROM keyed ORDER BY k"),
              (std::vector<std::vector<std::string>>{{I(1)}, {I(100)}}));
    EXPECT_TRUE(mDB->InTransaction());
}

TEST_F(CsvImport, ASuccessStaysInTheTransactionForTheCallerToCommit) {
    CsvImportOptions options;
    options.Table = "fresh";
    // Both are overwritten by each report, so after the run they hold the last one.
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
    // The last report must reach the total, or a progress bar would stop short of its end.
    EXPECT_EQ(lastDone, lastTotal);
    EXPECT_TRUE(mDB->InTransaction());
    mDB->Commit();
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(mDB->DatabaseFile.NativePath().c_str(), &other), SQLITE_OK);
    // The sum shows that the right numbers arrived and not just the right number of rows: 0 to
    // 4999 add up to 12497500.
    EXPECT_EQ(ExactRows(other, "SELECT count(*), sum(n) FROM fresh"),
              (std::vector<std::vector<std::string>>{{I(5000), I(4999 * 5000 / 2)}}));
    sqlite3_close(other);
}

TEST_F(CsvImport, DetectsTheFileFormat) {
    std::string error;
    // The semicolon splits both lines into two fields, while the comma occurs only in the second,
    // inside 1,5.
    auto detected = CsvImporter::Detect(Csv("\xEF\xBB\xBFname;price\nx;1,5\n"), error);
    ASSERT_TRUE(detected) << error;
    EXPECT_EQ(detected->Encoding, TextEncoding::UTF8BOM);
    EXPECT_EQ(detected->Format.Separator, ';');
    EXPECT_TRUE(detected->Header);
    detected = CsvImporter::Detect(Csv("1\t2\n3\t4\n"), error);
    ASSERT_TRUE(detected);
    EXPECT_EQ(detected->Format.Separator, '\t');
    EXPECT_FALSE(detected->Header) << "numbers in the first row are data";

    // The limit counts records, not lines: the second record spans two lines and still comes back
    // whole, and the third is left out. The header is returned as an ordinary row.
    auto preview = CsvImporter::Preview(Csv("a,b\n1,\"x\ny\"\n2,z\n"), {}, 2, error);
    EXPECT_EQ(preview, (std::vector<std::vector<std::string>>{{"a", "b"}, {"1", "x\ny"}}));
    EXPECT_EQ(error, "");
}

namespace {

// Every row of a table as its rowid and each value's storage class and
// bytes in hexadecimal.
std::vector<std::vector<std::string>> TypedRows(sqlite3* db, const std::string& table,
                                                const std::vector<std::string>& columns) {
    // The class tells apart what hex() alone would not, as NULL and empty text both give an empty
    // string. The text 007 shows as text:303037 and the integer 7 as integer:37.
    std::string sql = "SELECT rowid";
    for (const std::string& c : columns)
        sql += ", typeof(\"" + c + "\") || ':' || hex(\"" + c + "\")";
    return ExactRows(db, sql + " FROM " + table + " ORDER BY rowid");
}

// The rows of a file as a plain statement per row puts them in, each field
// bound as the field rule says for the column types the import chose.
void InsertRowByRow(sqlite3* db, const std::string& bytes, const CsvImportOptions& options,
                    const CsvImportResult& made) {
    std::string create = "CREATE TABLE ref (", insert = "INSERT INTO ref VALUES (";
    std::vector<CsvFieldValue::Column> kinds;
    // The statement's parameters and the kinds follow the order of the table's columns, so one
    // index serves all three. Any type other than INTEGER and REAL has its fields bound as text.
    for (size_t i = 0; i < made.Columns.size(); ++i) {
        create += (i ? ", \"" : "\"") + made.Columns[i] + "\" " + made.Types[i];
        insert += i ? ", ?" : "?";
        kinds.push_back(made.Types[i] == "INTEGER" ? CsvFieldValue::Column::Integer
                        : made.Types[i] == "REAL"  ? CsvFieldValue::Column::Real
                                                   : CsvFieldValue::Column::Text);
    }
    // An ASSERT in a helper leaves only the helper and needs it to return void; the calling test
    // goes on and fails at its comparison.
    ASSERT_EQ(sqlite3_exec(db, (create + ")").c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_stmt* st = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(db, (insert + ")").c_str(), -1, &st, nullptr), SQLITE_OK);
    CsvReader reader(std::make_unique<CsvStringSource>(bytes), options.Encoding, options.Format);
    for (bool first = true; reader.Next(); first = false) {
        // The header and any record with a wrong number of fields are left out, as the import does
        // with SkipRagged. The flag is cleared in the loop's own step, so it changes on a skipped
        // record too.
        if ((first && options.Header) || reader.Count() != kinds.size())
            continue;
        for (size_t i = 0; i < kinds.size(); ++i) {
            const std::string& f = reader.Field(i);
            const auto b = CsvFieldValue::Of(f, reader.Quoted(i), options.EmptyAsNull, kinds[i]);
            using Kind = CsvFieldValue::Binding::Kind;
            // SQLite counts parameters from 1 and the reader counts fields from 0.
            const int p = int(i) + 1;
            if (b.kind == Kind::Null)
                sqlite3_bind_null(st, p);
            else if (b.kind == Kind::Integer)
                sqlite3_bind_int64(st, p, b.integer);
            else if (b.kind == Kind::Real)
                sqlite3_bind_double(st, p, b.real);
            else
                sqlite3_bind_text(st, p, f.data(), int(f.size()), SQLITE_TRANSIENT);
        }
        ASSERT_EQ(sqlite3_step(st), SQLITE_DONE);
        sqlite3_reset(st);
    }
    sqlite3_finalize(st);
}

} // namespace

TEST_F(CsvImport, PutsInEveryRowAsAStatementPerRowWould) {
    // Quotes, separators and line ends in fields, empty and quoted empty
    // fields, numbers that must stay text, a field of two megabytes, and
    // ragged records among the rows; enough rows for many batches and a
    // part batch at the end.
    std::mt19937 random(7);
    // The generator starts from a fixed seed and is used through the remainder alone, so each run
    // gets the same file.
    std::string bytes = "int,real,text,code,mixed\n";
    for (int i = 0; i < 5003; ++i) {
        // A draw changes at most one field of its row: 0 empties the real, 1 to 4 act on the text,
        // 5 to 7 on the code and 8 on the last column.
        const int pick = int(random() % 9);
        bytes += std::to_string(int(random() % 100000) - 50000) + ",";
        // The digit after the point is 1 to 9 and never 0, so the text reads back unchanged and
        // the column stays REAL; row 17 gives 17.9.
        bytes += pick == 0 ? "" : std::to_string(i) + "." + std::to_string(1 + i % 9);
        bytes += ",";
        bytes += pick == 1                ? "\"a,b\nc\"\"d\""
                 : pick == 2              ? "\"\""
                 : pick == 3              ? ""
                 : pick == 4 && i == 2500 ? std::string(2 << 20, 'h')
                                          : "row " + std::to_string(i);
        bytes += ",";
        bytes += pick == 5 ? "007" : pick == 6 ? "1.10" : pick == 7 ? "+5" : std::to_string(i);
        bytes += ",";
        bytes += pick == 8 ? "\"12\"" : i % 2 ? "1e3" : "x";
        // This hits rows 5, 1002, 1999, 2996, 3993 and 4990, the six that SkippedRows must count
        // below.
        if (i % 997 == 5)
            bytes += ",ragged";
        bytes += i % 3 ? "\n" : "\r\n";
    }
    for (bool emptyAsNull : {true, false}) {
        SCOPED_TRACE(emptyAsNull ? "empty as NULL" : "empty as text");
        CsvImportOptions options;
        options.Table = "t";
        options.SkipRagged = true;
        options.EmptyAsNull = emptyAsNull;
        CsvImportResult made = CsvImporter::Run(*mDB, Csv(bytes), options);
        ASSERT_TRUE(made.Done) << made.Error;
        EXPECT_EQ(made.Types,
                  (std::vector<std::string>{"INTEGER", "REAL", "TEXT", "TEXT", "TEXT"}));
        EXPECT_EQ(made.SkippedRows, 6);
        // The reference table is built from the columns and types the import reported, so a
        // difference can only lie in the values or the rows.
        InsertRowByRow(mDB->Handle(), bytes, options, made);
        const auto ours = TypedRows(mDB->Handle(), "t", made.Columns);
        EXPECT_EQ(int64_t(ours.size()), made.Rows);
        // Compared inside EXPECT_TRUE, a difference is reported as false without printing two
        // tables of about five thousand rows each.
        EXPECT_TRUE(ours == TypedRows(mDB->Handle(), "ref", made.Columns));
        mDB->SQLExecute("DROP TABLE t; DROP TABLE ref");
    }
}

TEST_F(CsvImport, AColumnIsRealExactlyWhenTheEnginesTextOfTheNumberIsTheField) {
    // One column per field, so each column's type tells whether its one
    // field kept its text, against the engine's own CAST of the number.
    std::mt19937_64 random(11);
    // Chosen by hand around the form of the engine's text: 1e+15 comes back as 1.0e+15 and so is
    // TEXT, while 1.0e+20 and 100.0 come back as written.
    std::vector<std::string> fields = {"0.1",   "1.25",  "2.0",  "1e-300", "1.5e+300", "0.3",
                                       "1e+15", "1e+16", "-2.5", "100.0",  "1.0e+20",  "5e-324"};
    // Plain decimals of every length and place of the point, some of them
    // with more digits than come back or a trailing zero.
    auto digits = [&](size_t n) {
        std::string d;
        for (size_t k = 0; k < n; ++k)
            d += char('0' + random() % 10);
        return d;
    };
    while (fields.size() < 1500) {
        if (fields.size() % 2 == 0) {
            std::string whole = random() % 3 ? digits(1 + random() % 11) : "0";
            // Keeps a longer whole part from starting with a zero; a single 0 before the point is
            // left alone.
            if (whole.size() > 1 && whole[0] == '0')
                whole[0] = '1';
            // After a whole part of 0, up to four more zeros follow the point, which gives small
            // numbers such as 0.0003.
            std::string fraction =
                (whole == "0" ? std::string(random() % 5, '0') : "") + digits(1 + random() % 9);
            fields.push_back((random() % 4 ? "" : "-") + whole + "." + fraction);
            continue;
        }
        double d = 0;
        switch (fields.size() / 2 % 3) {
        case 0: {
            // Any 64 bits are taken as a double, which reaches very large and very small
            // exponents.
            const uint64_t bits = random();
            std::memcpy(&d, &bits, sizeof d);
            break;
        }
        case 1:
            d = double(random() % 100000000) / double(1 + random() % 100000);
            break;
        default:
            d = double(int64_t(random() % 2000000) - 1000000) / 1000.0;
        }
        // Random bits can also form an infinity or a NaN. Nothing is added then, so the size stays
        // the same and the next round draws again for the same kind.
        if (!std::isfinite(d))
            continue;
        char buf[64];
        // The ! flag keeps a point with a digit after it, so 100 is written 100.0, while the other
        // format writes 100. The longer precision also yields digits that do not come back.
        sqlite3_snprintf(sizeof buf, buf, fields.size() / 2 % 2 ? "%!.15g" : "%.17g", d);
        fields.push_back(buf);
    }
    // All fields go into one row of 1500 columns, which stays below the 2000 a table may have.
    std::string header, row;
    for (size_t i = 0; i < fields.size(); ++i) {
        header += (i ? ",c" : "c") + std::to_string(i);
        row += (i ? "," : "") + fields[i];
    }
    Imported got = Import(header + "\n" + row + "\n");
    ASSERT_TRUE(got.result.Done) << got.result.Error;
    sqlite3_stmt* cast = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(mDB->Handle(), "SELECT CAST(CAST(?1 AS REAL) AS TEXT) = ?1", -1,
                                 &cast, nullptr),
              SQLITE_OK);
    int reals = 0;
    for (size_t i = 0; i < fields.size(); ++i) {
        sqlite3_bind_text(cast, 1, fields[i].c_str(), -1, SQLITE_TRANSIENT);
        ASSERT_EQ(sqlite3_step(cast), SQLITE_ROW);
        // The engine's text must equal the field and the field must count as a real for the column
        // to be REAL.
        const bool kept = sqlite3_column_int(cast, 0) != 0 &&
                          CsvImporter::KindOf(fields[i]) == CsvImporter::ValueKind::Real;
        sqlite3_reset(cast);
        reals += kept;
        const bool whole = CsvImporter::KindOf(fields[i]) == CsvImporter::ValueKind::Integer;
        EXPECT_EQ(got.result.Types[i], whole ? "INTEGER" : kept ? "REAL" : "TEXT") << fields[i];
    }
    sqlite3_finalize(cast);
    // Guards the mix of the fields: if nearly all of them ended on one side, the comparison above
    // would prove little about the other.
    EXPECT_GT(reals, 400);
    EXPECT_LT(reals, int(fields.size()) - 400);
}

TEST_F(CsvImport, ATableThatFillsTheFileNamesTheLineThatDidNotFit) {
    std::string bytes = "n,text\n";
    for (int i = 0; i < 3000; ++i)
        bytes += std::to_string(i) + ",a text of some length for row " + std::to_string(i) + "\n";
    // SQLite then reports a full database once the file would need a 21st page. At its default
    // page size of 4096 bytes that is about 80 KB, while the rows carry about 100 KB of text.
    mDB->SQLExecute("PRAGMA max_page_count = 20");
    CsvImportResult r = Import(bytes).result;
    EXPECT_FALSE(r.Done);
    // Which line fails depends on how the rows fill the pages, so only the start and the end of
    // the message are fixed.
    EXPECT_TRUE(r.Error.starts_with("Line ")) << r.Error;
    EXPECT_TRUE(r.Error.ends_with(": database or disk is full")) << r.Error;
    EXPECT_FALSE(mDB->InTransaction());
    EXPECT_EQ(ExactRows(mDB->Handle(), "SELECT count(*) FROM sqlite_schema WHERE name = 't'"),
              (std::vector<std::vector<std::string>>{{I(0)}}));
}
