#pragma once
// The gateway to one open user database file: the only way the pages,
// dialogs and windows reach it. A main window makes one, connects it with
// ConnectToSQLite and keeps it while it is open; everything they do on the
// file (statements, units of work, pragmas, the schema, vacuum, a SQL run)
// is a method here or of a small db-layer object it hands out (Unit,
// SQLRun). The connection itself is never handed out: only the db layer's
// own classes and the tests (ConnectionForTesting) reach it, and this header
// only names it: code that includes it sees none of the connection's API.
//
// It never reports anything itself and does not raise on a failed
// statement: callers read Error and ErrorMessage after each statement and
// show them their own way. Before ConnectToSQLite it holds no connection:
// Close, Commit and Rollback then do nothing, the readers answer none (or
// false), while SQLExecute, SQLSelect and the other statement methods raise
// NilObjectException (a programming error).
//
// One unit at a time: work that goes on over many turns of the event loop
// and keeps a unit of work open on the connection (a SQL run with its rows,
// a script, a vacuum) holds the connection (Hold) for its whole life. While
// it is held, nobody else begins work on the connection: the commands that
// write or end transactions are refused with BusyMessage, and those that
// only need to read it (a refresh of the schema, a table page's load) wait
// for it (WhenFree). So nothing joins the holder's unit (a cell edit that
// commits would commit the run's half-done work) and nothing disturbs its
// statement. Commit and Rollback do nothing while it is held. The holder
// works on the connection through the methods below, which do not check the
// hold (a SQL run through its SQLRun, which commits its own work).
#include "db/DBColumn.h"
#include "db/DBObject.h"
#include "platform/FolderItem.h"
#include "platform/RecordSet.h"
#include "platform/Text.h"
#include "platform/Timer.h"
#include "platform/Variant.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// Only named here: the code that uses them includes their headers.
class Database;
class SQLiteDatabase;
class SQLiteSavepoint;
class SQLRun;
class StatementCheck;
class ChangeHistory;
enum class ChangeKind : int;
class StatusTextSink;
class TableDefinition;
class DBIndex;
using DBIndexPtr = std::shared_ptr<DBIndex>;
struct CsvImportOptions;
struct CsvImportResult;
struct CsvExportOptions;
struct DumpOptions;
struct ExportResult;
namespace PragmaSettings {
struct Result;
}
namespace ForeignKeyCheck {
struct Violation;
}
namespace TableRebuild {
struct Plan;
struct Outcome;
} // namespace TableRebuild
namespace DatabaseCompare {
struct Comparison;
}

class DatabaseController {
public:
    // The holder's token: the connection is held while it lives.
    class Holding {
    public:
        ~Holding();
        Holding(const Holding&) = delete;
        Holding& operator=(const Holding&) = delete;

    private:
        friend class DatabaseController;
        Holding() = default;
        std::weak_ptr<bool> mAlive;
        DatabaseController* mController = nullptr;
    };
    using HoldingPtr = std::shared_ptr<Holding>;

    virtual ~DatabaseController();

    // Holds the connection for the work named ("a SQL run"); stop ends that
    // work (at once, from the main thread) when the connection must be
    // given up (its window closes). None when it is held already.
    HoldingPtr Hold(const std::string& what, std::function<void()> stop = nullptr);
    bool IsHeld() const { return mHeld; }
    // What holds it ("a SQL run"); empty when it is free.
    const std::string& HeldBy() const { return mHeldBy; }
    // "The database is busy: a SQL run is in progress".
    std::string BusyMessage() const;
    // Runs the action now when the connection is free, else on the main
    // thread soon after it is free again, in the order asked. An action
    // asked again under the same key by the same owner replaces the waiting
    // one; one whose owner has gone by then is dropped.
    void WhenFree(const std::shared_ptr<const void>& owner, const std::string& key,
                  std::function<void()> action);
    // Ends the work that holds the connection (its stop), if any.
    void StopHolder();

    bool Error() const;
    std::string ErrorMessage() const;
    // Why the last operation failed, in the user's words: the engine's
    // message, or LockedMessage when another program's lock was in the way.
    std::string ErrorReason() const;
    static constexpr const char* LockedMessage = "The database is locked by another program";
    // What to tell the user when the last Commit failed, and what follows.
    std::string CommitFailureMessage() const;
    static constexpr const char* CommitFailureExplanation =
        "The changes stay pending, and other programs cannot read the file until they are "
        "committed or rolled back: Commit tries again, Rollback gives them up.";
    // True when changes are waiting for Commit or Rollback.
    bool HasPendingChanges() const;
    // How many rows the pending changes changed (at least 1 while any are
    // pending), 0 when none are.
    int64_t PendingChangeCount() const;
    bool IsASQLiteDatabase() const;
    // The connection's database file; an invalid one when there is none.
    FolderItem DatabaseFile() const;
    // True while the connection is open (not before ConnectToSQLite, after a
    // connect that failed or after Close).
    bool IsConnected() const;
    // True while a statement of a cooperative thread stands in the middle of
    // its step: every other use of the connection fails (SQLITE_BUSY) then.
    bool IsBusy() const;
    // The engine's primary result code of the last operation (0 when it
    // succeeded or there is no connection).
    int ErrorCode() const;
    // The outcome of the last statement as a status bar shows it: "Command
    // completed successfully", or the error code, ": " and the message.
    std::string OutcomeText() const;
    // Writes OutcomeText to the status (when there is one) and returns the
    // error flag. Raises NilObjectException without a connection.
    bool ReportError(StatusTextSink* status) const;
    // Called when a failed statement ended the open transaction itself (a
    // trigger's RAISE(ROLLBACK)): given the engine's message, maybe on a
    // cooperative thread. Does nothing without a SQLite connection.
    void SetTransactionEndedHandler(std::function<void(const std::string&)> handler);
    // Called when a statement on the connection fails because the file is
    // damaged, with the engine's message ("database disk image is
    // malformed"); maybe on a cooperative thread. Nothing without a SQLite
    // connection.
    void SetDamageHandler(std::function<void(const std::string&)> handler);

    // ---- statements (none of them checks the hold)
    // Runs exactly one statement; a text of two is refused and nothing runs.
    // For statements built from names. False when it failed.
    bool SQLExecuteOne(const std::string& sql);
    // The rows of exactly one statement, or none when it fails.
    RecordSetPtr SQLSelectOne(const std::string& sql);
    // One statement with its "?" parameters bound to the values.
    bool SQLExecuteBound(const std::string& sql, const std::vector<Variant>& params);
    RecordSetPtr SQLSelectBound(const std::string& sql, const std::vector<Variant>& params);
    // The first column of the first row of one statement; none when there
    // is no open connection, the statement fails or it returns no row.
    std::optional<Variant> FirstValue(const std::string& sql);

    // ---- pragmas and facts of the file
    // The value PRAGMA name answers (its first column of its first row);
    // none when it fails or answers no row, and for a name that is not a
    // plain identifier (letters, digits and "_"), which is never run.
    std::optional<Variant> PragmaValue(const std::string& name);
    // The schema version of the main database (it changes with every change
    // of the schema, uncommitted ones of this connection too); none when it
    // cannot be read now. Leaves the error state alone.
    std::optional<int64_t> SchemaVersion();
    // What tells one state of the file as this connection changes it from
    // another: the rows its statements changed so far (triggers' too), the
    // schema version, whether a transaction is open, and the file's length.
    // Equal stamps: the connection changed nothing in between. Cheap (one
    // PRAGMA); none while the schema version cannot be read.
    struct ChangeStamp {
        int64_t changes = 0;
        int64_t schemaVersion = 0;
        bool inTransaction = false;
        int64_t fileLength = 0;
        bool operator==(const ChangeStamp&) const = default;
    };
    std::optional<ChangeStamp> Changes();
    // The engine's version text; none when it cannot be asked.
    std::optional<std::string> SQLiteVersion();
    // True when sqlite_master holds no rows (false when it cannot be read).
    bool IsSchemaEmpty();

    // ---- the schema (SchemaHelpers over this connection; none when it is
    // not a SQLite one)
    // Every row of sqlite_master in the DBEncoding, by name under binary
    // collation or, with creationOrder, in the order they were created. The
    // list by name is kept with the schema version it was read at and handed
    // out again (the same objects) while the version stays: a big schema
    // takes long to read, and the window and its pages each ask for it.
    std::optional<std::vector<DBObjectPtr>> SchemaObjects(bool creationOrder = false);
    // The kept list by name itself, shared rather than copied (a copy of a
    // hundred thousand objects takes a turn of its own); none when it cannot
    // be read. It never changes: a change of the schema makes a new list.
    using SharedSchemaObjectsPtr = std::shared_ptr<const std::vector<DBObjectPtr>>;
    SharedSchemaObjectsPtr SharedSchemaObjects();
    // PRAGMA table_info of the table (or view).
    std::optional<std::vector<DBColumnPtr>> TableColumns(const std::string& table);
    // The names of a table's columns as PRAGMA table_info lists them (no
    // generated columns), read from the table's stored CREATE TABLE when it
    // reads as one, else asked of the engine. Asking costs a look-up of the
    // name in the engine's schema, which grows with the number of tables, so
    // a caller that walks every table of a big schema reads the SQL it has.
    std::optional<std::vector<std::string>> TableColumnNames(const DBObject& table);
    // The tables that virtual tables keep their data in.
    std::optional<std::vector<std::string>> ShadowTableNames();
    // The columns of a table or view of the schema (PRAGMA table_info),
    // asked on each call; none for other types or without a SQLite
    // connection, an empty list when the pragma fails.
    std::optional<std::vector<DBColumnPtr>> ObjectColumns(const DBObject& object);
    // The indexes of a table; none for other types or without a connection.
    std::optional<std::vector<DBIndexPtr>> TableIndexes(const DBObject& table);
    // The names of an index's columns in index order; none without a SQLite
    // connection, an empty list when the pragma fails.
    std::optional<std::vector<std::string>> IndexColumns(const DBIndex& index);
    // The name of the collation a column of a table of the main database
    // compares its values with ("BINARY" when it declares none); none when
    // the table or column is not there or there is no SQLite connection.
    std::optional<std::string> ColumnCollation(const std::string& table, const std::string& column);
    // True only for the column that aliases the table's rowid (its single
    // INTEGER PRIMARY KEY), whose value the engine assigns on insertion.
    bool IsIntegerPrimaryKey(const DBObject& table, const std::string& column);
    // DROP TABLE or DROP VIEW of the object, as one statement; True when it
    // was dropped. Objects of other types are not dropped. Refused while the
    // connection is held: False, nothing runs and the error state stays.
    // Raises NilObjectException without a connection.
    bool DropObject(const DBObject& object);
    // ALTER TABLE old RENAME TO new; True when it succeeded.
    bool RenameTable(const std::string& oldName, const std::string& newName);
    // VACUUM; OutcomeText tells how it went.
    void Vacuum();

    // ---- table definitions and their changes (TableDefinition::Read and
    // TableRebuild over this connection; they raise NilObjectException
    // without a SQLite connection)
    std::optional<TableDefinition> ReadTableDefinition(const std::string& table,
                                                       std::string& error);
    TableRebuild::Plan PlanTableChange(const TableDefinition& before, const TableDefinition& after);
    // Refused (with BusyMessage) while the connection is held.
    TableRebuild::Outcome ChangeTable(const TableDefinition& before, const TableDefinition& after);

    // ---- comparing this file with another one (DatabaseCompare; the
    // comparison has a connection of its own and never uses this one)
    DatabaseCompare::Comparison CompareWith(const FolderItem& other,
                                            const std::function<bool(int64_t, int64_t)>& progress);
    // Runs a script's statements (DatabaseCompare::Script) on this file as
    // one unit: foreign key enforcement is switched off around it, as the
    // rebuild does, so with enforcement on it needs no pending changes and
    // commits, after PRAGMA foreign_key_check finds nothing new; otherwise
    // it leaves the commit to the caller. Refused while the connection is
    // held by someone else than holder. False, with error, when a
    // statement fails: then nothing of it stays.
    bool ApplyStatements(const std::vector<std::string>& statements, std::string& error,
                         const HoldingPtr& holder = nullptr);

    // ---- foreign keys and the settings users change (none, or a Result
    // with its message, without an open connection)
    // PRAGMA foreign_key_check over the whole file; none when it fails.
    std::optional<std::vector<ForeignKeyCheck::Violation>> ForeignKeyViolations();
    // The editable pragmas (PragmaSettings) of this connection's file;
    // applying one is refused while the connection is held, unless by its
    // holder (a setting whose VACUUM runs on a thread that holds it).
    std::optional<std::string> ReadSetting(const std::string& name);
    PragmaSettings::Result ApplySetting(const std::string& name, const std::string& value,
                                        const HoldingPtr& holder = nullptr);

    // A unit of work (a savepoint) on the connection: what is done on the
    // connection while it lives reaches the file whole or not at all. It
    // opens a transaction when none is open and sets a savepoint in it;
    // Keep leaves the work in the transaction (committed or not as the
    // caller decides), Undo rolls it back and ends a transaction it opened,
    // so a failed unit leaves no lock. A unit neither kept nor undone is
    // kept when it goes. Neither touches the error state. Raises
    // NilObjectException without a SQLite connection.
    class Unit {
    public:
        explicit Unit(DatabaseController& controller);
        ~Unit();
        Unit(const Unit&) = delete;
        Unit& operator=(const Unit&) = delete;
        // False when the unit could not begin (the error state tells why):
        // the work must not go on without it.
        bool IsActive() const;
        void Keep();
        // True when the work had changed something that is now undone.
        bool Undo();
        // Whether the work has changed something so far.
        bool HasWritten() const;

    private:
        std::unique_ptr<SQLiteSavepoint> mSavepoint;
    };

    // ---- the import and the exports (CsvImporter and DataExport over this
    // connection). The caller holds the connection (Hold) for the whole run,
    // which yields at every row, and hands its hold in: each fails with
    // "The database is not open" without an open SQLite connection, with
    // BusyMessage while another holds it, and with kNotHeld when nobody
    // does (work that yields unheld would let other work join its unit).
    static constexpr const char* kNotHeld = "The database is not held for the work";
    using ImportProgress = std::function<bool(int64_t done, int64_t total)>;
    using ExportProgress = std::function<bool(int64_t rows)>;
    CsvImportResult ImportCsv(const HoldingPtr& holder, const FolderItem& file,
                              const CsvImportOptions& options,
                              const ImportProgress& progress = nullptr);
    ExportResult QueryAsCsv(const HoldingPtr& holder, const std::string& sql,
                            const FolderItem& file, const CsvExportOptions& options,
                            const ExportProgress& progress = nullptr);
    ExportResult TableAsCsv(const HoldingPtr& holder, const std::string& table,
                            const FolderItem& file, const CsvExportOptions& options,
                            const ExportProgress& progress = nullptr);
    ExportResult TablesAsJson(const HoldingPtr& holder, const std::vector<std::string>& tables,
                              const FolderItem& file, const ExportProgress& progress = nullptr);
    ExportResult SqlDump(const HoldingPtr& holder, const DumpOptions& options,
                         const FolderItem& file, const ExportProgress& progress = nullptr);

    // ---- the change history (ChangeHistory.h): every change of the rows
    // made through this connection, to be undone and redone; none without a
    // writable SQLite connection.
    ChangeHistory* History() const { return mHistory.get(); }
    // The changes made while it lives are one entry of the history (nested
    // ones join the outermost), described by kind and what.
    class Change {
    public:
        Change(DatabaseController& controller, ChangeKind kind, std::string what);
        ~Change();
        Change(const Change&) = delete;
        Change& operator=(const Change&) = delete;

    private:
        ChangeHistory* mHistory;
    };

    // Holds the connection for a SQL run (as Hold does, with what and stop)
    // and hands out the run that walks the statements; none when the
    // connection is held already. The connection stays held while the run
    // lives.
    std::unique_ptr<SQLRun> BeginRun(const std::string& what, std::function<void()> stop = nullptr);

    // A check of statements against the file's schema before they run, on a
    // read-only connection of its own that never writes the file
    // (StatementCheck); none without a file or when it cannot be opened.
    std::unique_ptr<StatementCheck> NewStatementCheck() const;

    // Creates an empty database file at file (or opens the database that is
    // there) and closes it again; false when that failed.
    static bool CreateDatabaseFile(const FolderItem& file);

    // The connection itself, for the tests only: the program reaches the
    // file through the methods above.
    std::shared_ptr<SQLiteDatabase> ConnectionForTesting() const { return SQLiteDB(); }
    // Puts a connection of another kind (or none) in the place of the
    // SQLite one, for the tests of what the controller does with one.
    void SetConnectionForTesting(std::shared_ptr<Database> db);

    // Whether ConnectToSQLite switches foreign key enforcement on for the
    // connection (the "Enforce foreign keys" preference; SQLite's own
    // default is off).
    bool EnforceForeignKeys = true;
    // Sets EnforceForeignKeys and the connection's foreign_keys to it. SQLite
    // changes it only outside a transaction: with changes pending it takes
    // effect once they are committed or rolled back.
    void SetEnforceForeignKeys(bool on);
    // How much of the schema ConnectToSQLite reads before it returns (the
    // connection's ConnectSchemaSteps; 0: all of it). A bigger schema is
    // left for ReadSchema.
    int64_t ConnectSchemaSteps = 0;
    // Whether the connection has not read the whole schema yet.
    bool SchemaPending() const;
    // Reads the rest of the schema (yielding on a cooperative thread); True
    // when it is read. Nothing else may use the connection meanwhile.
    bool ReadSchema();

    // Closes the connection; DB keeps referring to the closed connection.
    virtual void Close();
    virtual void Commit();
    // Makes a new SQLite connection (dropping any earlier one), binds it to
    // the file and connects. The connection stays in DB also when that
    // fails. Sets no key and shows nothing; the only pragma it runs is
    // foreign_keys = ON when EnforceForeignKeys is set.
    virtual bool ConnectToSQLite(const FolderItem& file);
    // As ConnectToSQLite, read-only (SQLiteDatabase::ConnectReadOnly): for
    // a file that cannot be opened for writing where it is.
    bool ConnectReadOnly(const FolderItem& file);
    // Whether the connection reads the file only, and as immutable (without
    // what its -wal holds).
    bool IsReadOnly() const;
    bool IsImmutable() const;
    // What a command that would change a read-only file is refused with:
    // "\"shop.db\" is open read-only: it can be read but not changed."
    std::string ReadOnlyReason() const;
    // Why the file cannot be opened for writing where it lies, in the user's
    // words, when the cause is the one a read-only open gets around: it is
    // a WAL database, which SQLite opens only with its -wal and -shm files
    // beside it, and its folder (or a -shm file there) cannot be written.
    // Empty for any other file or cause.
    static std::string ReadOnlyOpenReason(const FolderItem& file);
    // Whether a read-only open of the file would leave out changes that only
    // its -wal file holds (it has one and no -shm to read it by).
    static bool ReadOnlyOpenMissesWal(const FolderItem& file);
    // The database's text encoding, asked of the database once and cached
    // for the controller's life (also when the query fails).
    virtual TextEncoding DBEncoding();
    virtual void Rollback();
    virtual void SQLExecute(const std::string& sql);
    // The record set of the query, or none when it fails.
    virtual RecordSetPtr SQLSelect(const std::string& sql);

private:
    // foreign_keys = EnforceForeignKeys after SetEnforceForeignKeys changed
    // it, once no transaction is open.
    void ApplyForeignKeys();
    bool mForeignKeysToApply = false;
    // A new connection to the file (read-only or not), with the foreign keys
    // enforced as asked.
    bool Connect(const FolderItem& file, bool readOnly);
    // The db layer's own classes work on the connection itself.
    friend class TableRows;
    friend class SQLRun;
    // DB itself when it is a SQLite connection, otherwise none.
    std::shared_ptr<SQLiteDatabase> SQLiteDB() const;

    struct Waiting {
        std::weak_ptr<const void> owner;
        const void* ownerKey;
        std::string key;
        std::function<void()> action;
    };
    void RequireConnection() const;
    // Why a transfer given the holder may not run now (empty when it may).
    std::string TransferRefusal(const HoldingPtr& holder) const;
    // run(connection) for an export; its failure without an open one or
    // without the holder's hold.
    template <class F> ExportResult OnExport(const HoldingPtr& holder, F run);
    void Release();
    void RunWaiting();

    std::shared_ptr<Database> DB;
    // Declared after DB: it lets the connection's hooks go before it goes.
    std::shared_ptr<ChangeHistory> mHistory;
    std::optional<TextEncoding> mDBEncoding;
    // The last list by name that SchemaObjects read, and the schema version
    // it was read at.
    SharedSchemaObjectsPtr mSchemaObjects;
    std::optional<int64_t> mSchemaObjectsVersion;
    bool mHeld = false;
    std::string mHeldBy;
    std::function<void()> mStopHolder;
    std::vector<Waiting> mWaiting;
    // Runs the waiting actions after the holder has let go, on the main
    // thread (the holder lets go on its own thread).
    std::shared_ptr<Timer> mFreeTimer;
    // Set to false when the controller goes: a Holding outliving it must
    // not touch it.
    std::shared_ptr<bool> mAlive = std::make_shared<bool>(true);
    friend class Holding;
};
using DatabaseControllerPtr = std::shared_ptr<DatabaseController>;
