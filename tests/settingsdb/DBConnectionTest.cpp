/*
 * Runs DBConnection against real SQLite files in the fixture's settings folder and in temporary
 * folders, covering connecting, creating, transactions, logging and the bookkeeping calls.
 * Updaters that count script requests show whether a connect built the schema or left the file
 * alone. Where it matters whether data was committed, a second SQLiteDatabase on the same file
 * looks from outside, since SQLite shows another connection only committed rows. Most tests end by
 * checking the fixture's list of shown messages, so an unexpected message box fails them too.
 */
#include "SettingsDbFixture.h"

#include "platform/Exceptions.h"
#include "platform/SQLiteDatabase.h"
#include "platform/Text.h"
#include "support/DamagedPages.h"

#include <sqlite3.h>

#include <regex>

using Vantor::DBConnection;

namespace {

// An updater that counts how often it was asked for the schema script.
class CountingUpdater : public Updater {
public:
    // Starts at zero for each updater. A test that shares one updater among several connections
    // therefore checks the total over all of them.
    int ScriptRuns = 0;

protected:
    // Counts the request and then hands back the real script, so the schema built is the one the
    // base class supplies. The override has to be const, hence the const_cast; writing through it
    // is defined because the tests create their updaters as non-const objects.
    std::string SchemaScript() const override {
        ++const_cast<CountingUpdater*>(this)->ScriptRuns;
        return Updater::SchemaScript();
    }
};

// Reads the version number SQLite keeps in the file header. The result is dereferenced unchecked,
// so the connection must be open. Field indexes start at 1.
int64_t UserVersion(DBConnection& conn) {
    RecordSetPtr rs = conn.ConnectionForTesting()->SQLSelect("PRAGMA user_version");
    return rs->IdxField(1).Int64Value();
}

// Lists the columns in the order the schema lookup returns them, one row per column with the name
// in field 1. A null record set ends the loop at once, so a table that does not exist gives an
// empty list.
std::vector<std::string> ColumnsOf(DBConnection& conn, const std::string& table) {
    std::vector<std::string> names;
    for (RecordSetPtr rs = conn.ConnectionForTesting()->FieldSchema(table); rs && !rs->IsEOF();
         rs->MoveNext())
        names.push_back(rs->IdxField(1).StringValue());
    return names;
}

} // namespace

using ConnectionTest = SettingsDbTest;

TEST_F(ConnectionTest, FirstRunCreatesFolderFileAndSchemaAndLaterRunsRunNoScript) {
    // The rest of the test proves creation only if nothing is there beforehand.
    ASSERT_FALSE(AppFolder().Exists());
    auto conn = std::make_shared<DBConnection>();
    auto updater = std::make_shared<CountingUpdater>();
    conn->Updater = updater;
    ASSERT_TRUE(conn->Connect("Orvane Lite.sqlite", ""));
    EXPECT_TRUE(conn->IsConnected());
    EXPECT_TRUE(AppFolder().Child("Orvane Lite.sqlite").Exists());
    EXPECT_EQ(1, updater->ScriptRuns);
    EXPECT_EQ(1, UserVersion(*conn));
    EXPECT_EQ(
        (std::vector<std::string>{"ID", "FullPath", "Name", "SaveInfo", "LastAccessedTimestamp"}),
        ColumnsOf(*conn, "DatabaseInfo"));
    EXPECT_EQ((std::vector<std::string>{"ID", "DatabaseID", "TabName", "TabType", "Selected"}),
              ColumnsOf(*conn, "Tab"));
    EXPECT_TRUE(Shown().empty());

    // The first connection is still open here. A fresh updater starts at zero, so a count of 0
    // after connecting means that the existing file did not ask for the script again.
    auto again = std::make_shared<DBConnection>();
    auto second = std::make_shared<CountingUpdater>();
    again->Updater = second;
    ASSERT_TRUE(again->Connect("Orvane Lite.sqlite", ""));
    EXPECT_EQ(0, second->ScriptRuns);
    EXPECT_EQ(1, UserVersion(*again));
}

TEST_F(ConnectionTest, OnlyAFileThatMustBeCreatedGoesToThePerUserFolder) {
    FolderItem elsewhere = TestSupport::NewTempFolder("elsewhere");
    DBConnection conn;
    // Only the name of the reference survives: elsewhere/new.sqlite becomes new.sqlite in the
    // per-user folder, and the connection's DatabaseFile must name the file really opened.
    ASSERT_TRUE(conn.Connect(elsewhere.Child("new.sqlite"), ""));
    EXPECT_FALSE(elsewhere.Child("new.sqlite").Exists());
    EXPECT_TRUE(AppFolder().Child("new.sqlite").Exists());
    EXPECT_EQ(AppFolder().Child("new.sqlite"), conn.ConnectionForTesting()->DatabaseFile);

    // An existing file opens where it lies.
    SQLiteDatabase seed;
    seed.DatabaseFile = elsewhere.Child("old.sqlite");
    ASSERT_TRUE(seed.CreateDatabaseFile());
    seed.Close();
    ASSERT_TRUE(conn.Connect(elsewhere.Child("old.sqlite"), ""));
    EXPECT_EQ(elsewhere.Child("old.sqlite"), conn.ConnectionForTesting()->DatabaseFile);
    EXPECT_FALSE(AppFolder().Child("old.sqlite").Exists());

    // Without SingleDatabase a new file is created where the reference points.
    conn.SingleDatabase = false;
    ASSERT_TRUE(conn.Connect(elsewhere.Child("here.sqlite"), ""));
    EXPECT_TRUE(elsewhere.Child("here.sqlite").Exists());
}

TEST_F(ConnectionTest, ConnectFailures) {
    // Shared by the first three failure cases; the zero checked at the end covers all of them.
    auto updater = std::make_shared<CountingUpdater>();

    // Creation not allowed: nothing is made.
    DBConnection noCreate;
    noCreate.CreateDBIfMissing = false;
    noCreate.Updater = updater;
    EXPECT_FALSE(noCreate.Connect("Orvane Lite.sqlite", ""));
    EXPECT_FALSE(noCreate.IsConnected());
    // Refusing to create covers the folder as well as the file.
    EXPECT_FALSE(AppFolder().Exists());

    // A settings folder that cannot be made (a file stands in its place).
    ASSERT_TRUE(Files::WriteAtomically(AppFolder(), "not a folder"));
    DBConnection blocked;
    blocked.Updater = updater;
    EXPECT_FALSE(blocked.Connect("Orvane Lite.sqlite", ""));
    EXPECT_FALSE(blocked.IsConnected());
    // The blocking file has to go before the next case can make a folder at the same path.
    ASSERT_TRUE(AppFolder().Delete());

    // A settings file that is not a database.
    ASSERT_TRUE(AppFolder().CreateAsFolder());
    // The content must not be empty: SQLite accepts a zero-length file as a new database, whereas
    // 4096 bytes without its header are rejected.
    std::string junk(4096, 'x');
    ASSERT_TRUE(Files::WriteAtomically(AppFolder().Child("Orvane Lite.sqlite"), junk));
    DBConnection garbage;
    garbage.Updater = updater;
    EXPECT_FALSE(garbage.Connect("Orvane Lite.sqlite", ""));
    EXPECT_FALSE(garbage.IsConnected());
    std::string after;
    ASSERT_TRUE(Files::ReadAll(AppFolder().Child("Orvane Lite.sqlite"), after));
    // A failed connect must leave the user's bytes as they were, not replace them with a new
    // database.
    EXPECT_EQ(junk, after);

    // A key this engine cannot honour fails instead of leaving the file open.
    DBConnection keyed;
    EXPECT_FALSE(keyed.Connect("keyed.sqlite", "secret"));

    EXPECT_EQ(0, updater->ScriptRuns);
}

TEST_F(ConnectionTest, AFailingCreateStatementFailsTheConnectButLeavesTheFileOpen) {
    auto updater = std::make_shared<CountingUpdater>();
    DBConnection conn;
    conn.Updater = updater;
    // The second statement fails because table a already exists. The list stops there: a stays, b
    // is never made, and the updater is not asked for its script.
    conn.CreateDBSQL = {"CREATE TABLE a (x)", "CREATE TABLE a (x)", "CREATE TABLE b (x)"};
    EXPECT_FALSE(conn.Connect("made.sqlite", ""));
    EXPECT_TRUE(conn.IsConnected());
    EXPECT_EQ(0, updater->ScriptRuns);
    EXPECT_TRUE(conn.ConnectionForTesting()->FieldSchema("a") != nullptr);
    EXPECT_TRUE(conn.ConnectionForTesting()->FieldSchema("b") == nullptr);
    EXPECT_TRUE(Shown().empty());

    DBConnection good;
    good.CreateDBSQL = {"CREATE TABLE c (x)"};
    ASSERT_TRUE(good.Connect("good.sqlite", ""));
    // Creation statements that succeed must be committed by the time Connect returns.
    EXPECT_FALSE(good.ConnectionForTesting()->InTransaction());
    EXPECT_TRUE(good.ConnectionForTesting()->FieldSchema("c") != nullptr);
}

TEST_F(ConnectionTest, AppFolderNameIsTheExecutableNameBeforeItsFirstDot) {
    // The first case tells a cut at the first dot from stripping the extension: A.B.exe gives A,
    // not A.B. A name without a dot is kept whole.
    const std::pair<const char*, const char*> cases[] = {
        {"/x/A.B.exe", "A"},
        {"/x/Orvane", "Orvane"},
        {"/x/DebugOrvane.exe", "DebugOrvane"},
        {"/x/Orvane Lite.exe", "Orvane Lite"},
    };
    DBConnection conn;
    // The connection is never opened. One object serves all cases, so the name has to be worked
    // out afresh on each call.
    for (auto [exe, folder] : cases) {
        SetExecutableFileForTesting(FolderItem::FromPath(exe));
        EXPECT_EQ(folder, conn.GetAppFolderName()) << exe;
    }
}

TEST_F(ConnectionTest, StatementsCommitOnTheirOwnOutsideATransaction) {
    DBConnection conn;
    ASSERT_TRUE(conn.Connect("t.sqlite", ""));
    ASSERT_TRUE(conn.SQLExecute("CREATE TABLE t (a UNIQUE)"));
    ASSERT_TRUE(conn.SQLExecute("INSERT INTO t VALUES (1)"));
    EXPECT_FALSE(conn.ConnectionForTesting()->InTransaction());

    // A separate connection sees rows only once they are committed, so its counts show when each
    // write lands.
    SQLiteDatabase reader;
    reader.DatabaseFile = AppFolder().Child("t.sqlite");
    ASSERT_TRUE(reader.Connect());
    EXPECT_EQ(1, reader.SQLSelect("SELECT count(*) FROM t")->IdxField(1).Int64Value());

    // Cancelled: neither statement lands. Ended: both land together.
    ASSERT_TRUE(conn.StartTransaction());
    EXPECT_TRUE(conn.StartTransaction()); // already open: True, nothing sent
    EXPECT_TRUE(conn.SQLExecute("INSERT INTO t VALUES (2)"));
    EXPECT_TRUE(conn.SQLExecute("INSERT INTO t VALUES (3)"));
    conn.CancelTransaction();
    EXPECT_FALSE(conn.InTransaction());
    EXPECT_EQ(1, reader.SQLSelect("SELECT count(*) FROM t")->IdxField(1).Int64Value());

    ASSERT_TRUE(conn.StartTransaction());
    EXPECT_TRUE(conn.SQLExecute("INSERT INTO t VALUES (2)"));
    EXPECT_TRUE(conn.SQLExecute("INSERT INTO t VALUES (3)"));
    // Both inserts have succeeded but are still private to the writer. The count moves from 1 to 3
    // only when the transaction ends.
    EXPECT_EQ(1, reader.SQLSelect("SELECT count(*) FROM t")->IdxField(1).Int64Value());
    conn.EndTransaction();
    EXPECT_EQ(3, reader.SQLSelect("SELECT count(*) FROM t")->IdxField(1).Int64Value());

    // Vacuum inside a transaction fails in the engine and reports nothing.
    ASSERT_TRUE(conn.StartTransaction());
    conn.Vacuum();
    conn.EndTransaction();
    conn.Vacuum();
    EXPECT_TRUE(Shown().empty());
}

TEST_F(ConnectionTest, AFailedStatementLeavesNoTransactionBehind) {
    DBConnection conn;
    conn.EnableLogging = true;
    ASSERT_TRUE(conn.Connect("t.sqlite", ""));
    ASSERT_TRUE(conn.SQLExecute("CREATE TABLE t (a UNIQUE)"));
    ASSERT_TRUE(conn.SQLExecute("INSERT INTO t VALUES (1)"));

    EXPECT_FALSE(conn.SQLExecute("INSERT INTO t VALUES (1)"));
    EXPECT_NE(std::string::npos, conn.LastErrorMessage().find("UNIQUE"));
    EXPECT_FALSE(conn.ConnectionForTesting()->InTransaction());
    // A statement is logged even when it fails.
    EXPECT_EQ("INSERT INTO t VALUES (1)", conn.Log().back().SQL);

    // A transaction left open by the failed insert would make this start fail, because SQLite does
    // not nest BEGIN.
    ASSERT_TRUE(conn.StartTransaction());
    EXPECT_TRUE(conn.SQLExecute("INSERT INTO t VALUES (2)"));
    conn.EndTransaction();
    EXPECT_TRUE(Shown().empty());

    // Inside a transaction a failed statement leaves the transaction open.
    ASSERT_TRUE(conn.StartTransaction());
    EXPECT_TRUE(conn.SQLExecute("INSERT INTO t VALUES (3)"));
    EXPECT_FALSE(conn.SQLExecute("INSERT INTO t VALUES (3)"));
    EXPECT_TRUE(conn.ConnectionForTesting()->InTransaction());
    conn.EndTransaction();
    // The rows are 1, 2 and 3. The duplicate 3 undid only itself, so the first insert of 3 is kept
    // when the transaction ends.
    EXPECT_EQ(3, Count(conn, "SELECT count(*) FROM t"));
}

TEST_F(ConnectionTest, StartTransactionReportsAFailureInAMessageBox) {
    DBConnection conn;
    ASSERT_TRUE(conn.Connect("t.sqlite", ""));
    // Sent straight to the engine, behind the wrapper's back. Had the transaction been opened
    // through StartTransaction, the second call would return true without sending anything and no
    // error would arise.
    conn.ConnectionForTesting()->SQLExecute("BEGIN");
    EXPECT_FALSE(conn.StartTransaction());
    // The wrapper reports its own state here, not the engine's, which still has the raw BEGIN
    // open.
    EXPECT_FALSE(conn.InTransaction());
    ASSERT_EQ(1u, Shown().size());
    EXPECT_EQ("Error starting transaction: cannot start a transaction within a transaction",
              Shown()[0]);
}

TEST_F(ConnectionTest, TheStatementLog) {
    FolderItem folder = TestSupport::NewTempFolder("log");
    DBConnection conn;
    ASSERT_TRUE(conn.Connect("t.sqlite", ""));
    conn.SQLExecute("CREATE TABLE t (a)");
    EXPECT_TRUE(conn.Log().empty());
    // With logging off, saving fails and leaves no file; with logging on, an empty log saves as an
    // empty file.
    EXPECT_FALSE(conn.SaveLog(folder.Child("off.txt")));
    EXPECT_FALSE(folder.Child("off.txt").Exists());

    conn.EnableLogging = true;
    EXPECT_TRUE(conn.SaveLog(folder.Child("empty.txt")));
    std::string text;
    ASSERT_TRUE(Files::ReadAll(folder.Child("empty.txt"), text));
    EXPECT_EQ("", text);
    EXPECT_FALSE(conn.SaveLog(FolderItem()));

    conn.SQLExecute("INSERT INTO t VALUES ('it''s')");
    conn.SQLExecute("INSERT INTO nowhere VALUES (1)");
    conn.SQLSelect("SELECT a FROM t");
    ASSERT_TRUE(conn.SaveLog(folder.Child("log.txt")));
    ASSERT_TRUE(Files::ReadAll(folder.Child("log.txt"), text));
    std::vector<std::string> lines = Text::Split(text, "\n");
    // Three statements, each ended by a newline, split into four parts with the last one empty.
    // The assert also guards the indexing below.
    ASSERT_EQ(4u, lines.size());
    EXPECT_EQ("", lines[3]);
    const std::regex stamp("\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d\t.*");
    const char* statements[] = {"INSERT INTO t VALUES ('it''s')", "INSERT INTO nowhere VALUES (1)",
                                "SELECT a FROM t"};
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(std::regex_match(lines[i], stamp)) << lines[i];
        // The stamp takes 19 characters and the tab one more, so the statement starts at offset
        // 20.
        EXPECT_EQ(statements[i], lines[i].substr(20));
    }
    EXPECT_EQ(3u, conn.Log().size()); // saving does not clear the log
    conn.ClearLog();
    EXPECT_TRUE(conn.Log().empty());
}

TEST_F(ConnectionTest, OpenTakesOnlyAnExistingFileAndTheQuestionsReadIt) {
    FolderItem folder = TestSupport::NewTempFolder("open");
    auto updater = std::make_shared<CountingUpdater>();
    DBConnection conn;
    conn.Updater = updater;
    // Set so that a creation step run by Open would leave a visible table behind.
    conn.CreateDBSQL = {"CREATE TABLE never (x)"};

    // Before any Open the connection names no file, and a question throws.
    EXPECT_FALSE(conn.HasDatabase());
    EXPECT_FALSE(conn.DatabaseFile().IsValid());
    EXPECT_THROW(conn.HasTable("t"), NilObjectException);

    // A missing file is not made, neither where it was named nor in the
    // per-user folder; nor is a file that is not a database opened.
    EXPECT_FALSE(conn.Open(folder.Child("missing.sqlite")));
    EXPECT_FALSE(conn.IsConnected());
    // This tells whether a file has been named, not whether it is open: the failed Open still
    // recorded the reference.
    EXPECT_TRUE(conn.HasDatabase());
    EXPECT_EQ(SQLITE_CANTOPEN, conn.LastErrorCode());
    EXPECT_FALSE(folder.Child("missing.sqlite").Exists());
    EXPECT_FALSE(AppFolder().Exists());
    const std::string junk(4096, 'x');
    ASSERT_TRUE(Files::WriteAtomically(folder.Child("junk.sqlite"), junk));
    EXPECT_FALSE(conn.Open(folder.Child("junk.sqlite")));
    EXPECT_EQ(SQLITE_NOTADB, conn.LastErrorCode());

    const FolderItem file = folder.Child("old.sqlite");
    {
        // The scope destroys the seeding connection before the file is opened for the test.
        SQLiteDatabase seed;
        seed.DatabaseFile = file;
        ASSERT_TRUE(seed.CreateDatabaseFile());
        // Each object serves a case below: t has a rowid alias, pair has no rowid at all, v is a
        // view, and big supplies a table page to damage at the end.
        seed.SQLExecute("CREATE TABLE t (ID INTEGER PRIMARY KEY, Name TEXT);"
                        "CREATE TABLE pair (a, b, PRIMARY KEY (a, b)) WITHOUT ROWID;"
                        "CREATE VIEW v AS SELECT 1 AS one;"
                        "CREATE TABLE big (x); INSERT INTO big VALUES (1);"
                        "PRAGMA user_version = 7");
        ASSERT_FALSE(seed.Error()) << seed.ErrorMessage();
        seed.Commit();
    }
    ASSERT_TRUE(conn.Open(file));
    EXPECT_TRUE(conn.IsConnected());
    EXPECT_EQ(file, conn.DatabaseFile());
    EXPECT_EQ(0, updater->ScriptRuns); // neither the updater nor CreateDBSQL ran
    EXPECT_FALSE(conn.HasTable("never"));

    struct TableCase {
        const char* name;
        bool isTable;
        std::vector<std::string> columns;
        const char* alias;
    };
    // An INTEGER PRIMARY KEY column is another name for the rowid, so t answers ID, while an empty
    // alias means there is none. A view lists its columns but does not count as a table.
    const TableCase tables[] = {
        {"t", true, {"ID", "Name"}, "ID"},
        {"pair", true, {"a", "b"}, ""},
        {"v", false, {"one"}, ""},
        {"nosuch", false, {}, ""},
        // A name that would change the lookup if it were spliced into it.
        {"t' OR '1' = '1", false, {}, ""},
    };
    for (const TableCase& c : tables) {
        EXPECT_EQ(c.isTable, conn.HasTable(c.name)) << c.name;
        EXPECT_EQ(c.columns, conn.ColumnNames(c.name)) << c.name;
        EXPECT_EQ(c.alias, conn.RowIDAliasColumn(c.name)) << c.name;
    }
    EXPECT_EQ(std::optional<int64_t>(7), conn.UserVersion());
    EXPECT_TRUE(conn.PassesQuickCheck());

    // Bookkeeping statements bind their values and commit nothing.
    SQLiteDatabase reader;
    reader.DatabaseFile = file;
    ASSERT_TRUE(reader.Connect());
    // Reads through the second connection, so it returns only names that have been committed.
    auto names = [&] {
        std::vector<std::string> out;
        for (RecordSetPtr rs = reader.SQLSelect("SELECT Name FROM t ORDER BY ID");
             rs && !rs->IsEOF(); rs->MoveNext())
            out.push_back(rs->IdxField(1).StringValue());
        return out;
    };
    ASSERT_TRUE(conn.ExecuteBound("INSERT INTO t (Name) VALUES (?)", {Variant("it's")}));
    conn.Rollback();
    EXPECT_TRUE(names().empty());
    ASSERT_TRUE(conn.ExecuteBound("INSERT INTO t (Name) VALUES (?)", {Variant("it's")}));
    // Runs in the same open transaction as the insert, so the one Commit lands both.
    ASSERT_TRUE(conn.SetUserVersion(8));
    conn.Commit();
    EXPECT_EQ(std::vector<std::string>{"it's"}, names());
    EXPECT_EQ(8, reader.SQLSelect("PRAGMA user_version")->IdxField(1).Int64Value());
    RecordSetPtr rs = conn.SelectBound("SELECT ID FROM t WHERE Name = ?", {Variant("it's")});
    ASSERT_TRUE(rs && !rs->IsEOF());
    // The rolled-back insert used up no number: without AUTOINCREMENT, the first row in an empty
    // table gets 1.
    EXPECT_EQ(1, rs->IdxField(1).Int64Value());
    rs->Close();
    EXPECT_TRUE(conn.Log().empty());

    EXPECT_FALSE(conn.Execute("INSERT INTO nowhere VALUES (1)"));
    EXPECT_EQ(SQLITE_ERROR, conn.LastErrorCode());
    EXPECT_NE(std::string::npos, conn.LastErrorMessage().find("no such table"));
    EXPECT_FALSE(conn.ConnectionForTesting()->InTransaction());
    // A statement that succeeds clears the error left by the one before.
    EXPECT_TRUE(conn.Execute("SELECT 1"));
    EXPECT_EQ(0, conn.LastErrorCode());

    // Damaged pages fail the quick check; closing keeps the file's name.
    reader.Close();
    // Both connections are closed before the file is overwritten, so no cached page can hide the
    // damage.
    conn.Close();
    EXPECT_FALSE(conn.IsConnected());
    EXPECT_EQ(file, conn.DatabaseFile());
    TestSupport::WriteGarbageOverTablePage(file, "big");
    // Opening still succeeds, since the damage lies in the page of one table. It takes the quick
    // check to find it.
    ASSERT_TRUE(conn.Open(file));
    EXPECT_FALSE(conn.PassesQuickCheck());
    EXPECT_TRUE(Shown().empty());
}
