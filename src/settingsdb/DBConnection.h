#pragma once
// Vantor::DBConnection: the one way the record layer reaches a SQLite file.
//
// It drives a RecordFileConnection (db), which holds the platform
// connection, and adds what the layer needs: opening
// a file or creating it when missing (by default in the per-user folder),
// running a schema updater after every successful connect, a commit after
// each statement of SQLExecute unless a transaction of its own is open, an
// in-memory statement log, and vacuum. `Default` is the process-wide
// connection that records use when they are given none: the settings
// database, opened at start-up and kept open until the process ends.
//
// It is the settings layer's only way to the file; the platform connection
// stays inside the RecordFileConnection (only tests reach it, through
// ConnectionForTesting). What
// the records, the updater and the settings file's checks need of the file
// is asked here: the questions (HasTable, ColumnNames, RowIDAliasColumn,
// UserVersion, PassesQuickCheck) and the bookkeeping statements (Execute,
// ExecuteBound, SelectBound, Commit, Rollback), which are not logged and
// commit nothing by themselves. Values always go in bound, never spliced
// into the statement text.
//
// The platform connection begins a transaction by itself before a writing
// statement when none is open. So outside a transaction of ours, SQLExecute
// commits each successful statement, and rolls back the implicit
// transaction of a failed one (it holds nothing else), so that no stray
// transaction stays open to make the next StartTransaction fail.
#include "db/RecordFileConnection.h"
#include "platform/Date.h"
#include "platform/FolderItem.h"
#include "platform/RecordSet.h"
#include "platform/Variant.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Vantor {

class DBUpdater;
class DBConnection;
using DBConnectionPtr = std::shared_ptr<DBConnection>;

// One entry of the statement log.
struct SQLLog {
    ::Date DateTime;
    std::string SQL;
};

class DBConnection {
public:
    DBConnection() = default;
    virtual ~DBConnection() = default;
    DBConnection(const DBConnection&) = delete;
    DBConnection& operator=(const DBConnection&) = delete;

    // The connection that records use when given none. Set by the start-up.
    static inline DBConnectionPtr Default;

    // A missing file is created by Connect; when False, Connect fails instead.
    bool CreateDBIfMissing = true;
    // Statements run once, in order, right after Connect created a new file.
    std::vector<std::string> CreateDBSQL;
    // SQLExecute and SQLSelect record each statement in the log.
    bool EnableLogging = false;
    // A file that Connect has to create goes into the per-user folder under
    // the given file's name, wherever the given reference points.
    bool SingleDatabase = true;
    // Run after every successful connect.
    std::shared_ptr<DBUpdater> Updater;
    // Called when a statement fails because the file is damaged (the engine
    // finds it corrupt or not a database). It may put a sound file in the
    // damaged one's place and connect this connection to it; it returns
    // whether it did, and the statement then runs once more, on that file.
    std::function<bool(DBConnection&)> DamageHandler;

    // How long a statement waits for another connection's lock, in ms (the
    // platform connection's own default). Read by Connect and Open.
    int BusyTimeoutMs = 1000;

    bool IsConnected() const { return mIsConnected; }
    // Whether Connect or Open has been called: the connection names a file,
    // though opening it may have failed or it may have been closed since.
    bool HasDatabase() const { return mFile.HasDatabase(); }
    bool InTransaction() const { return mInTransaction; }
    // The file of the last Connect or Open; invalid before either.
    FolderItem DatabaseFile() const;
    // Read the connection's error state; they need an earlier Connect or
    // Open.
    std::string LastErrorMessage() const;
    // The engine's primary result code of the last failed operation, or 0
    // after a success.
    int LastErrorCode() const;
    int64_t LastRowID() const;
    // The statement log, oldest first.
    const std::vector<SQLLog>& Log() const { return mSQLLog; }

    // Rolls back the open transaction of StartTransaction.
    virtual void CancelTransaction();
    virtual void ClearLog();
    // Opens the file, or creates it when missing, then runs the updater.
    // False when the file could not be opened or created, when a CreateDBSQL
    // statement failed, or when the updater failed to bring the schema up
    // to date (the file then stays open).
    virtual bool Connect(const FolderItem& file, const std::string& key);
    // The same for the file of that name in the per-user folder.
    virtual bool Connect(const std::string& name, const std::string& key);
    // Opens the existing file and nothing more: a missing file is not
    // created, and neither CreateDBSQL nor the updater runs. False when the
    // file is missing or cannot be opened as a database (LastErrorCode
    // tells why when the engine tried).
    bool Open(const FolderItem& file);
    // Closes the file; IsConnected is then False and DatabaseFile stays.
    void Close();
    // Commits the open transaction of StartTransaction.
    virtual void EndTransaction();
    // Writes the log as text, one "date<TAB>statement" line per entry.
    virtual bool SaveLog(const FolderItem& file);
    // Logs and executes; commits unless a transaction is open. False when
    // the database reports an error (LastErrorMessage tells which).
    virtual bool SQLExecute(const std::string& sql);
    // Logs and selects; none when the database rejects the statement.
    virtual RecordSetPtr SQLSelect(const std::string& sql);
    // Begins a transaction unless one is open. A failure is shown in a
    // message box and gives False.
    virtual bool StartTransaction();
    virtual void Vacuum();

    // The per-user folder's name: the executable's name before its first ".".
    std::string GetAppFolderName() const;
    // The per-user folder itself (it may not exist yet).
    FolderItem AppFolder() const;
    void LogSQL(const std::string& sql);
    // Runs the statements on the platform connection, unlogged and without
    // commits, stopping at the first error. True for an empty list.
    bool ProcessSQLCommands(const std::vector<std::string>& statements);

    // Questions about the file. Each needs an earlier Connect or Open; none
    // is logged.
    // Whether a table of that name is there (False when the lookup fails).
    bool HasTable(const std::string& name);
    // The table's column names in table order; none when there is no such
    // table or it cannot be read (LastErrorCode tells which).
    std::vector<std::string> ColumnNames(const std::string& table);
    // The column that aliases the table's rowid, or empty text when it has
    // none (see RecordFileConnection::RowIDAliasColumn).
    std::string RowIDAliasColumn(const std::string& table);
    // PRAGMA user_version; none when it cannot be read.
    std::optional<int64_t> UserVersion();
    // Sets PRAGMA user_version, without a commit. False when it failed.
    bool SetUserVersion(int64_t version);
    // Whether the engine's quick check finds the file's pages sound.
    bool PassesQuickCheck();

    // Bookkeeping statements: unlogged, without the commit of SQLExecute,
    // and without the damage handler. A statement that writes begins the
    // platform's transaction when none is open; Commit and Rollback end it
    // (they do nothing when none is open, and leave a transaction of
    // StartTransaction marked as open: end that with EndTransaction or
    // CancelTransaction). False, or no rows, when the database reports an
    // error (LastErrorMessage and LastErrorCode tell which).
    bool Execute(const std::string& sql);
    // One statement with its "?" parameters bound to the values.
    bool ExecuteBound(const std::string& sql, const std::vector<Variant>& params);
    RecordSetPtr SelectBound(const std::string& sql, const std::vector<Variant>& params);
    void Commit();
    void Rollback();

    // After a statement failed with the engine's result code: when the
    // failure was the file's damage and the DamageHandler replaced the
    // file, true (no transaction is open then). Never re-entered while the
    // handler runs.
    bool RecoverFromDamage(int code);

    // The platform connection itself, for tests only.
    std::shared_ptr<SQLiteDatabase> ConnectionForTesting() const {
        return mFile.ConnectionForTesting();
    }

private:
    // The file of the last Connect or Open; its operations throw
    // NilObjectException before either.
    RecordFileConnection mFile;
    bool mInTransaction = false;
    bool mIsConnected = false;
    std::vector<SQLLog> mSQLLog;
    bool mRecovering = false;
};

} // namespace Vantor
