/*
 * Tests a controller that wraps a single SQLite connection, from the state before a connect to a
 * close in the middle of a schema read. Most cases prepare a file through DBTest, connect a local
 * controller to it, and use a second connection or the raw one from ConnectionForTesting to see
 * effects that the controller's own answers would not prove. Failures come back in two ways: with
 * no connection object a statement throws, while with one, even a closed one, it sets Error and
 * ErrorMessage. The last two tests depend on control passing between contexts, so they turn the
 * event loop or the cooperative threads by hand in bounded loops.
 */
#include "db/DatabaseController.h"

#include "DBTestSupport.h"
#include "platform/Exceptions.h"
#include "platform/Thread.h"
#include "platform/Yield.h"
#include "support/EventLoop.h"

#include <QEventLoop>

#include <gtest/gtest.h>

// Before a first connect the queries give neutral defaults, and Close, Commit and Rollback do
// nothing. Only running SQL raises, because there is no connection object that could carry the
// error.
TEST(DatabaseController, NeverConnected) {
    DatabaseController c;
    EXPECT_FALSE(c.Error());
    EXPECT_EQ(c.ErrorMessage(), "");
    EXPECT_FALSE(c.IsASQLiteDatabase());
    EXPECT_EQ(c.ConnectionForTesting(), nullptr);
    EXPECT_EQ(c.DBEncoding(), TextEncoding::UTF8);
    c.Close();
    c.Commit();
    c.Rollback();
    EXPECT_THROW(c.SQLExecute("SELECT 1"), NilObjectException);
    EXPECT_THROW(c.SQLSelect("SELECT 1"), NilObjectException);
}

TEST(DatabaseController, StatementsAndTheirErrors) {
    FolderItem file = DBTest::NewFile();
    DBTest::NewDatabase("CREATE TABLE t(a)", "", file);
    DatabaseController c;
    ASSERT_TRUE(c.ConnectToSQLite(file));
    EXPECT_TRUE(c.IsASQLiteDatabase());
    ASSERT_NE(c.ConnectionForTesting(), nullptr);

    c.SQLExecute("INSERT INTO nope VALUES (1)");
    EXPECT_TRUE(c.Error());
    EXPECT_EQ(c.ErrorMessage(), "no such table: nope");
    // A statement that succeeds clears the error of the one before it, so Error has to be read
    // before the next statement runs.
    c.SQLExecute("INSERT INTO t VALUES (1)");
    EXPECT_FALSE(c.Error());
    EXPECT_EQ(c.ErrorMessage(), "");

    EXPECT_EQ(c.SQLSelect("SELECT * FROM nope"), nullptr);
    EXPECT_TRUE(c.Error());
    RecordSetPtr rs = c.SQLSelect("PRAGMA INTEGRITY_CHECK");
    ASSERT_NE(rs, nullptr);
    EXPECT_EQ(rs->IdxField(1).StringValue(), "ok");
}

// Rollback drops what was written since the last commit; Commit keeps it for
// every other connection to see.
TEST(DatabaseController, CommitAndRollback) {
    FolderItem file = DBTest::NewFile();
    auto other = DBTest::NewDatabase("CREATE TABLE t(a)", "", file);
    DatabaseController c;
    ASSERT_TRUE(c.ConnectToSQLite(file));
    // Counts through the second connection, which sees only committed rows. Counting through c
    // would include its own open transaction and prove nothing about Commit.
    auto count = [&other] {
        return other->SQLSelect("SELECT count(*) FROM t")->IdxField(1).Int64Value();
    };
    c.SQLExecute("INSERT INTO t VALUES (1)");
    c.Rollback();
    EXPECT_EQ(count(), 0);
    c.SQLExecute("INSERT INTO t VALUES (2)");
    c.Commit();
    EXPECT_FALSE(c.Error());
    EXPECT_EQ(count(), 1);
    c.Commit(); // nothing open
    EXPECT_FALSE(c.Error());
}

TEST(DatabaseController, CloseKeepsTheClosedConnection) {
    FolderItem file = DBTest::NewFile();
    DBTest::NewDatabase("", "", file);
    DatabaseController c;
    ASSERT_TRUE(c.ConnectToSQLite(file));
    // Holding this pointer keeps the first connection object alive after c replaces it, so the
    // later comparison cannot match a new object at a reused address.
    SQLiteDatabasePtr first = c.ConnectionForTesting();
    c.Close();
    EXPECT_EQ(c.ConnectionForTesting(), first);
    EXPECT_FALSE(first->IsConnected());
    c.SQLExecute("SELECT 1"); // a closed connection reports, it does not raise
    EXPECT_TRUE(c.Error());
    // A new connect replaces the connection.
    ASSERT_TRUE(c.ConnectToSQLite(file));
    EXPECT_NE(c.ConnectionForTesting(), first);
    c.SQLExecute("SELECT 1");
    EXPECT_FALSE(c.Error());
}

TEST(DatabaseController, EncodingOfTheDatabase) {
    struct Case {
        const char* pragma;
        TextEncoding expected;
    } cases[] = {
        {"PRAGMA encoding = 'UTF-8'", TextEncoding::UTF8},
        {"PRAGMA encoding = 'UTF-16le'", TextEncoding::UTF16LE},
        {"PRAGMA encoding = 'UTF-16be'", TextEncoding::UTF16BE},
    };
    // Each encoding needs a new file, because SQLite fixes the encoding of a database when its
    // content is first created.
    for (const Case& k : cases) {
        FolderItem file = DBTest::NewFile();
        DBTest::NewDatabase("CREATE TABLE t(a)", k.pragma, file);
        DatabaseController c;
        ASSERT_TRUE(c.ConnectToSQLite(file));
        EXPECT_EQ(c.DBEncoding(), k.expected) << k.pragma;
        // Cached: the closed connection is not asked again.
        c.Close();
        EXPECT_EQ(c.DBEncoding(), k.expected) << k.pragma;
    }
}

TEST(DatabaseController, FailedConnectKeepsTheConnection) {
    // Only the path is made here. The failed connect must not create the file as a side effect,
    // yet it leaves a connection object behind that carries the error.
    FolderItem missing = DBTest::NewFile("missing.sqlite");
    DatabaseController c;
    EXPECT_FALSE(c.ConnectToSQLite(missing));
    EXPECT_FALSE(missing.Exists());
    EXPECT_TRUE(c.IsASQLiteDatabase());
    EXPECT_NE(c.ConnectionForTesting(), nullptr);
    EXPECT_TRUE(c.Error());
    // The encoding query fails: generic UTF-16, and it stays so.
    EXPECT_EQ(c.DBEncoding(), TextEncoding::UTF16);
    EXPECT_EQ(c.DBEncoding(), TextEncoding::UTF16);
}

TEST(DatabaseController, OneHolderAtATimeAndWaitingWorkRunsAfterIt) {
    // The work that waits for the connection is delivered by the event loop, so one must exist
    // before processEvents is called below.
    EnsureTestEventLoop();
    FolderItem file = DBTest::NewFile();
    DBTest::NewDatabase("CREATE TABLE t(a)", "", file);
    DatabaseController c;
    ASSERT_TRUE(c.ConnectToSQLite(file));
    std::vector<std::string> done;
    auto owner = std::make_shared<int>(1);
    auto gone = std::make_shared<int>(2);

    // Nobody holds the connection yet, so the work runs inside this call and needs no event loop
    // turn.
    c.WhenFree(owner, "a", [&] { done.push_back("at once"); });
    EXPECT_EQ(done, std::vector<std::string>{"at once"});

    int stops = 0;
    DatabaseController::HoldingPtr held = c.Hold("a SQL run", [&] { ++stops; });
    ASSERT_TRUE(held);
    EXPECT_EQ(c.Hold("a script"), nullptr) << "one holder at a time";
    EXPECT_EQ(c.BusyMessage(), "The database is busy: a SQL run is in progress");
    // The holder's unit is not committed or rolled back by anyone else.
    c.ConnectionForTesting()->SQLExecute("INSERT INTO t VALUES (1)");
    // The insert went straight to the raw connection and opened a transaction. Commit and Rollback
    // through the controller leave it alone while the holding exists, so it is still open
    // afterwards.
    c.Commit();
    c.Rollback();
    EXPECT_TRUE(c.ConnectionForTesting()->InTransaction());

    c.WhenFree(owner, "a", [&] { done.push_back("first a"); });
    // Waiting work is keyed by owner and name together: "b" stands beside "a" of the same owner,
    // and "a" of another owner replaces neither.
    c.WhenFree(owner, "b", [&] { done.push_back("b"); });
    c.WhenFree(owner, "a", [&] { done.push_back("second a"); }); // replaces the first
    c.WhenFree(gone, "a", [&] { done.push_back("of an owner that went"); });
    // Dropping the last reference to an owner discards its waiting work, which is why that text is
    // missing from the final list.
    gone.reset();
    c.StopHolder();
    EXPECT_EQ(stops, 1);
    EXPECT_EQ(done.size(), 1u) << "nothing runs while the connection is held";

    held.reset();
    EXPECT_FALSE(c.IsHeld());
    EXPECT_EQ(done.size(), 1u) << "the waiting work runs on the main thread's next turn";
    // Three entries are expected: the one from before the hold, then "second a" and "b". The limit
    // of 1000 turns makes lost work fail the comparison instead of hanging the test.
    for (int i = 0; i < 1000 && done.size() < 3; ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents);
    EXPECT_EQ(done, (std::vector<std::string>{"at once", "second a", "b"}));
    c.Rollback();
    EXPECT_FALSE(c.ConnectionForTesting()->InTransaction());
}

// A schema bigger than the connect's limit is left for ReadSchema (the
// header proven: a file that is no database still fails at connect), which
// on a cooperative thread yields as it reads, the connection busy for every
// other context meanwhile. A close while the read is suspended stops it.
TEST(DatabaseController, ABigSchemaIsReadLaterOnAThreadThatYields) {
    FolderItem file = DBTest::NewFile();
    {
        SQLiteDatabase db;
        db.DatabaseFile = file;
        ASSERT_TRUE(db.CreateDatabaseFile());
        for (int i = 0; i < 2000; ++i)
            db.SQLExecute("CREATE TABLE t" + std::to_string(i) + " (a, b)");
        db.Commit();
        db.Close();
    }
    // With the default limit the same 2000 tables are read during the connect, so the pending
    // state below comes from the lowered limit and not from the file.
    DatabaseController whole;
    ASSERT_TRUE(whole.ConnectToSQLite(file));
    EXPECT_FALSE(whole.SchemaPending());
    whole.Close();

    // The thread's lambda captures this, so a Reader must stay where it was constructed and
    // outlive the run.
    struct Reader {
        DatabaseController c;
        ThreadPtr thread = std::make_shared<Thread>();
        // Empty until ReadSchema returns, which tells a read that never finished from one that
        // returned false.
        std::optional<bool> read;
        explicit Reader(const FolderItem& file) {
            // Has to be set before the connect, which is where the limit is applied.
            c.ConnectSchemaSteps = 1000;
            EXPECT_TRUE(c.ConnectToSQLite(file));
            EXPECT_TRUE(c.SchemaPending());
            thread->RunEvent = [this] { read = c.ReadSchema(); };
            thread->Run();
        }
        bool Running() const { return thread->State() != Thread::ThreadStates::NotRunning; }
    };
    Cooperative::SetEveryYieldDueForTesting(true);
    Reader reader(file);
    int turns = 0;
    bool refused = false;
    while (reader.Running() && turns < 100000) {
        Cooperative::RunThreadsTurn();
        ++turns;
        // Between turns the read is suspended, so a query from this context must get no value and
        // find the controller busy. One such refusal is enough, and refused then stays true.
        if (reader.Running() && !refused)
            refused = !reader.c.FirstValue("SELECT 1") && reader.c.IsBusy();
    }
    EXPECT_TRUE(refused);
    EXPECT_GT(turns, 10);
    EXPECT_EQ(reader.read, std::optional<bool>(true));
    EXPECT_FALSE(reader.c.SchemaPending());
    EXPECT_EQ(reader.c.SchemaObjects()->size(), 2000u);
    EXPECT_EQ(reader.c.FirstValue("SELECT count(*) FROM t1999")->Int64Value(), 0);

    Reader closed(file);
    // Five turns leave the read part-way, since the same schema took more than ten above. The
    // IsBusy check confirms that before the close.
    for (int i = 0; i < 5; ++i)
        Cooperative::RunThreadsTurn();
    ASSERT_TRUE(closed.c.IsBusy());
    closed.c.Close();
    // This switch is shared by the whole process, so it is reset before the checks. No further
    // turn is given: Close itself must have ended the thread, with ReadSchema returning false.
    Cooperative::SetEveryYieldDueForTesting(false);
    EXPECT_FALSE(closed.Running());
    EXPECT_EQ(closed.read, std::optional<bool>(false));
    EXPECT_FALSE(closed.c.IsConnected());
}
