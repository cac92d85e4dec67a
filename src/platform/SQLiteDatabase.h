#pragma once
// A connection to a SQLite database file over the sqlite3 C API. The
// forward-only record set that a select returns is in RecordSet.h.
//
// Transactions: the connection keeps a transaction open until Commit or
// Rollback. When none is open it begins one before any statement that writes
// (sqlite3_stmt_readonly false), except VACUUM, PRAGMA, ATTACH/DETACH and the
// transaction-control statements themselves; when that statement fails, the
// transaction it began is rolled back at once (it holds nothing else), so a
// refused statement leaves neither a lock nor half its work behind. Commit
// and Rollback act only when a transaction is open. A COMMIT that fails
// (another program reads the file) leaves the transaction open as the engine
// does, to be committed by a later Commit.
//
// Stopping: when the cooperative thread of a statement that stands in its
// step is killed, the statement ends with SQLITE_INTERRUPT. One that writes
// is brought to an ordinary failure rather than interrupted (the engine
// rolls a whole transaction back on an interrupt), so the transaction stays
// and a savepoint around the statement undoes it alone.
//
// Errors: every operation clears the error state when it succeeds and sets
// the flag, the engine's primary result code and its message when it fails.
// Nothing throws on a failed statement.
//
// Safety: Connect never creates a missing file and fails on a file that is
// not a database; a DatabaseFile that is no regular file (a pipe, a device,
// a socket, a folder) is refused before the engine opens it, so nothing
// waits on a pipe or reads a device without end. A read-only connection
// makes and writes no file: its authorizer refuses VACUUM INTO and the
// ATTACH of a file that does not exist yet or is empty, failing with
// SQLITE_AUTH and a message that says so and names the file. The file is
// always opened by its absolute path and never as a URI, so a name such as
// "file:x?mode=memory" is a file of that name
// (the one URI, ConnectReadOnly's immutable open, is made from that path
// with every byte but letters, digits, "/", "-", ".", "_" and "~" escaped).
// Connections run in defensive mode with untrusted schema and extension
// loading off, so a crafted file cannot run code or corrupt itself through
// its schema.
//
// Threads: a connection is opened without the engine's own mutex
// (SQLITE_OPEN_NOMUTEX), as the program's threads are fibers on one OS
// thread. A connection, its record sets and its value readers must be used
// on the OS thread that made them.
#include "platform/DatabaseRecord.h"
#include "platform/FieldValueView.h"
#include "platform/FolderItem.h"
#include "platform/RecordSet.h"
#include "platform/Text.h"
#include "platform/Variant.h"

#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

// A connection's state, shared with its record sets and value readers,
// which report step failures here.
struct DatabaseCore {
    sqlite3* db = nullptr;
    bool error = false;
    int errorCode = 0;
    std::string errorMessage;
    // Where in the statement text the engine placed the last error
    // (sqlite3_error_offset), or -1.
    int64_t errorOffset = -1;
    std::set<RecordSet*> open;
    // While a statement of a cooperative thread has given up control
    // inside its step (the progress handler's yield), the connection is
    // busy: no other context may use it, and that thread is the one to
    // stop before the connection closes.
    int yieldingSteps = 0;
    std::weak_ptr<Object> yieldingThread;
    // While Connect reads the schema under ConnectSchemaSteps: the calls
    // of the progress handler left before the read is stopped, and
    // whether it was.
    int64_t stepBudget = 0;
    bool budgetSpent = false;
    // Told when a failed statement ended the transaction that was open
    // before it; given the engine's message.
    std::function<void(const std::string&)> transactionEnded;
    // Told when a statement fails because the file is damaged.
    std::function<void(const std::string&)> damageSeen;
    // While a unit (SQLiteSavepoint) runs in a transaction of its own,
    // its end by the engine takes nothing else with it: not reported.
    bool unitTransaction = false;
    // How many units (SQLiteSavepoint) are active on the connection: they
    // nest, each ending before the unit it began in.
    int unitDepth = 0;
    // The engine's count of changed rows when the open transaction began
    // (noted whenever a statement starts outside a transaction).
    int64_t changesAtBegin = 0;
    // How often a statement failed or a unit was undone: the engine may
    // then have taken back changes the pre-update hook heard.
    int64_t failures = 0;
    // Told before a statement or unit that may begin a transaction, while
    // none is open (nothing is pending then).
    std::function<void()> outsideTransaction;
    void NoteChangesOutsideTransaction();
    bool Busy();
    // After a statement failed: a transaction that only its own implicit
    // BEGIN opened is rolled back, so a refused statement leaves no lock
    // and nothing for a later commit; one that was open before it and is
    // gone now was ended by the engine, which transactionEnded hears.
    void AfterFailedStep(bool began, bool wasOpen);
    // A statement of a killed thread being brought to its end: the
    // length limit it had, while it is lowered (see StopStatement), and
    // how often the progress handler has been called since.
    int stopSavedLengthLimit = -1;
    int stopCalls = 0;
    // The progress handler's answer for a statement whose thread was
    // killed: non-zero interrupts it.
    int StopStatement();
    // After a step: puts back what StopStatement changed; a step that
    // failed because it was stopped reports SQLITE_INTERRUPT.
    void EndStop(int rc);
    // Why the read-only connection's authorizer refused the statement that
    // fails now (it would make or write a file): its error message.
    std::string refusedFile;
    void ClearError();
    void SetError(int code, const std::string& message);
    void SetErrorFromDB(int code);
};

// The general connection type; SQLiteDatabase is its one kind here.
class Database : public Object {
public:
    const char* ClassName() const override { return "Database"; }
    virtual bool IsSQLite() const { return false; }
    virtual bool Connect() = 0;
    virtual void Close() = 0;
    virtual void SQLExecute(const std::string& sql) = 0;
    virtual RecordSetPtr SQLSelect(const std::string& sql) = 0;
    virtual void Commit() = 0;
    virtual void Rollback() = 0;

    bool Error() const;
    int ErrorCode() const;
    std::string ErrorMessage() const;

protected:
    using Core = DatabaseCore;
    std::shared_ptr<Core> mCore = std::make_shared<Core>();
    friend class RecordSet;
    friend class SQLiteValueReader;
    friend class SQLiteLengthLimit;
    friend class SQLiteBusyTimeout;
    friend class SQLiteSavepoint;
};
using DatabasePtr = std::shared_ptr<Database>;

// Field type codes of the field schema, from a column's declared type.
enum class FieldType : int {
    Null = 0,
    Integer = 3,
    Text = 5,
    Double = 7,
    Date = 8,
    TimeStamp = 10,
    Boolean = 12,
    Decimal = 13,
    Blob = 15,
    Int64 = 19,
};

class SQLiteDatabase : public Database {
public:
    SQLiteDatabase() = default;
    ~SQLiteDatabase() override;
    SQLiteDatabase(const SQLiteDatabase&) = delete;
    SQLiteDatabase& operator=(const SQLiteDatabase&) = delete;

    const char* ClassName() const override { return "SQLiteDatabase"; }
    bool IsSQLite() const override { return true; }

    FolderItem DatabaseFile;
    // An encryption key cannot be honoured by this engine: a non-empty key
    // makes Connect and CreateDatabaseFile fail rather than leave the file
    // unencrypted without saying so.
    std::string EncryptionKey;
    // How long a statement waits for another connection's lock, in ms.
    int BusyTimeoutMs = 1000;
    // How long Commit waits for other connections' readers to finish.
    int CommitBusyTimeoutMs = 3000;
    // Called when a failed statement ended the open transaction itself (a
    // trigger's RAISE(ROLLBACK), a full disk): what was pending is gone.
    // Given the engine's message; it may be called on a cooperative thread.
    void SetTransactionEndedHandler(std::function<void(const std::string&)> handler) {
        mCore->transactionEnded = std::move(handler);
    }
    // Called whenever a statement fails because the file is damaged
    // (SQLITE_CORRUPT, SQLITE_NOTADB), with the engine's message; it may be
    // called on a cooperative thread, inside the failing call.
    void SetDamageHandler(std::function<void(const std::string&)> handler) {
        mCore->damageSeen = std::move(handler);
    }

    // How much of the schema Connect and CreateDatabaseFile read before they
    // return, in engine steps (about seven per schema record); 0, the
    // default: all of it. Reading the schema proves the file a database; a
    // schema bigger than the limit is left half read (the header and the
    // lock proven, its records not), and SchemaPending tells so: ReadSchema,
    // or else the first statement that needs the schema, reads it all.
    int64_t ConnectSchemaSteps = 0;
    bool SchemaPending() const { return mSchemaPending; }
    // Reads the whole schema when it is not read yet. On a cooperative
    // thread it yields every few records (the connection is busy for every
    // other context meanwhile), and a kill stops it with SQLITE_INTERRUPT.
    // False when it failed, with the error state set.
    bool ReadSchema();

    // The error message of a DatabaseFile that is no regular file.
    static constexpr const char* NotRegularFileMessage =
        "it is not a regular file (it is a folder, a device, a pipe or a socket)";

    // Opens the existing DatabaseFile. Never creates it.
    bool Connect() override;
    // Opens the existing DatabaseFile read-only (SQLITE_OPEN_READONLY).
    // Where that cannot read it (a WAL database whose -shm file its folder
    // cannot take), it opens the file as immutable: the engine then takes
    // no locks and reads only the database file, not what its -wal holds.
    bool ConnectReadOnly();
    // Whether the connection was opened read-only, and as immutable.
    bool IsReadOnly() const { return mReadOnly; }
    bool IsImmutable() const { return mImmutable; }
    // Creates an empty database at DatabaseFile (or opens the file that is
    // there) and connects to it.
    bool CreateDatabaseFile();
    void Close() override;
    bool IsConnected() const { return mCore->db != nullptr; }

    // Runs every statement of the text in turn, stopping at the first error.
    void SQLExecute(const std::string& sql) override;
    // Runs exactly one statement; a text with a second statement is refused
    // with an error and nothing runs. For statements built from names.
    bool SQLExecuteOne(const std::string& sql);
    // Runs the statements before the last one, then returns the rows of the
    // last one; none on failure (the error state tells why).
    RecordSetPtr SQLSelect(const std::string& sql) override;
    // Walks a text of several statements one at a time: prepares the next
    // statement at or after at, moves at past it, begins a transaction when
    // it writes (as every statement here does) and returns its record set,
    // stepped once, so a statement that returns no rows has run when this
    // returns. None when only blanks, comments or empty statements remain
    // (the error state clear) or when the statement fails (the error state
    // set; at then stands at the end of the text).
    RecordSetPtr SQLSelectNext(const std::string& sql, size_t& at);
    // Like SQLSelect but for exactly one statement, as SQLExecuteOne.
    RecordSetPtr SQLSelectOne(const std::string& sql);
    // Runs one statement with its "?" parameters bound to values.
    bool SQLExecuteBound(const std::string& sql, const std::vector<Variant>& params);
    RecordSetPtr SQLSelectBound(const std::string& sql, const std::vector<Variant>& params);

    void Commit() override;
    void Rollback() override;
    bool InTransaction() const;
    // The rows changed in the open transaction, at least 1 while one is
    // open (a schema change changes no row); 0 when none is open.
    int64_t PendingChangeCount() const;
    // Every row changed on the connection since it opened
    // (sqlite3_total_changes64), and the rows the last INSERT, UPDATE or
    // DELETE that ended changed itself (sqlite3_changes64).
    int64_t TotalChanges() const;
    int64_t LastChanges() const;
    // Stops the statement that runs now (sqlite3_interrupt): it ends with
    // SQLITE_INTERRUPT and what it changed is undone (for a statement that
    // writes, the engine then rolls back the whole transaction).
    void Interrupt();
    // Whether a statement of a cooperative thread is in the middle of its
    // step; every other use of the connection fails with SQLITE_BUSY then.
    bool IsBusy() const { return mCore->yieldingSteps > 0; }
    // How often a statement failed or a unit was undone so far.
    int64_t FailureCount() const { return mCore->failures; }
    // Called before a statement or unit that may begin a transaction runs
    // while none is open.
    void SetOutsideTransactionHandler(std::function<void()> handler) {
        mCore->outsideTransaction = std::move(handler);
    }

    int64_t LastRowID() const;
    // The byte offset, in the text handed to the last select or execute,
    // of the token the engine blames for the last error when it names one
    // (a statement it could not prepare: "no such column", a syntax
    // error); -1 otherwise.
    int64_t ErrorOffset() const { return mCore->errorOffset; }
    // The schema version of the main database (it changes with every
    // change of the schema, this connection's uncommitted ones too); none
    // when it cannot be read now. Leaves the error state alone.
    std::optional<int64_t> SchemaVersion();
    // One row per column of the table, in table order: ColumnName (text),
    // FieldType (integer code), IsPrimary (Boolean), NotNull (Boolean),
    // Length (integer). None when the table does not exist.
    RecordSetPtr FieldSchema(const std::string& table);
    // The column that aliases the table's rowid (its INTEGER PRIMARY KEY, as
    // the engine itself resolves rowid), or empty text when the table has
    // none: a WITHOUT ROWID table, a view, a key declared INTEGER PRIMARY KEY
    // DESC or a key of several columns. Leaves the error state alone.
    std::string RowIDAliasColumn(const std::string& table);
    // Inserts one row of the named columns into the table.
    bool InsertRecord(const std::string& table, const DatabaseRecord& record);

    sqlite3* Handle() const { return mCore->db; }

private:
    bool Open(int flags, bool immutable = false);
    bool mSchemaPending = false;
    bool mReadOnly = false;
    bool mImmutable = false;
    // Prepares the first statement of sql at or after offset from; sets
    // consumed to the length of the text it took (statement and blanks).
    sqlite3_stmt* Prepare(const std::string& sql, size_t from, size_t& consumed);
    // began tells whether it began a transaction for the statement.
    bool BeginIfNeeded(sqlite3_stmt* stmt, bool& began);
    bool StepToEnd(sqlite3_stmt* stmt);
    RecordSetPtr MakeRecordSet(sqlite3_stmt* stmt);
    bool Bind(sqlite3_stmt* stmt, const std::vector<Variant>& params);
    bool RequireConnection();
    // The progress handler: a cooperative thread's statement yields.
    static int ProgressYield(void* core);
};
using SQLiteDatabasePtr = std::shared_ptr<SQLiteDatabase>;

// A unit of work that reaches the file whole or not at all. Made on a
// connection, it opens a transaction when none is open and sets a savepoint
// in it. Keep releases the savepoint: the work stays in the transaction, to
// be committed or not as the caller decides. Undo rolls the work back to the
// savepoint and, when the unit opened the transaction, ends that as well, so
// a failed unit leaves no lock behind (nor does a kept unit of its own
// transaction that wrote nothing). Neither touches the connection's
// error state, which still tells why the work failed. A unit that is neither
// kept nor undone is kept when it goes. When the work itself ended the
// transaction (a COMMIT among a user's statements, a trigger's
// RAISE(ROLLBACK)) there is nothing left to keep or undo.
//
// Units on one connection nest: a unit begun while another is active ends
// (is kept or undone) before that one does. Their savepoints share one name,
// and the engine releases or rolls back to the newest savepoint of a name,
// so an outer unit that ended first would undo to the inner one's start.
class SQLiteSavepoint {
public:
    // A unit that reads before it writes begins its own transaction
    // immediate (writing): the engine waits for another connection's write
    // lock (the busy timeout) only while a transaction has read nothing, so
    // the lock is taken, and waited for, before the first read.
    enum class Begin { Deferred, Immediate };
    explicit SQLiteSavepoint(SQLiteDatabase& db, Begin begin = Begin::Deferred);
    ~SQLiteSavepoint();
    SQLiteSavepoint(const SQLiteSavepoint&) = delete;
    SQLiteSavepoint& operator=(const SQLiteSavepoint&) = delete;

    // False when the unit could not begin (no connection, or the engine
    // refused its BEGIN or SAVEPOINT: the connection's error state then
    // tells why); Keep and Undo then do nothing.
    bool IsActive() const { return mActive; }
    void Keep();
    // True when the work had changed something that is now undone.
    bool Undo();
    // Whether the work has changed something so far.
    bool HasWritten() const;

private:
    // Notes the end of an active unit, the innermost one.
    void Ended();

    SQLiteDatabase& mDB;
    bool mActive = false;
    // The unit's place in the nesting (1: outermost), while it is active.
    int mDepth = 0;
    bool mOpenedTransaction = false;
    int64_t mChangesBefore = 0;
};
