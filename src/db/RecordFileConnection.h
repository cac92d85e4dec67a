#pragma once
// RecordFileConnection: the connection to the program's own record file (the
// settings database), for the layer that keeps its records there.
//
// It holds the platform connection privately and drives it: it names the
// file, opens an existing one or creates it, runs statements (values always
// bound, never spliced into the statement text), commits and rolls back, and
// answers questions about the file (HasTable, ColumnNames, RowIDAliasColumn,
// UserVersion, PassesQuickCheck). What to do with the file beyond that (when
// to create it, its schema updates, a statement log, a transaction of its
// own, a damaged file's replacement) is up to its user.
//
// The platform connection begins a transaction by itself before a writing
// statement when none is open; Commit and Rollback end it and do nothing
// when none is open. Every operation but HasDatabase and DatabaseFile needs
// an earlier Prepare: before it, they throw NilObjectException.
//
// Errors: LastErrorMessage and LastErrorCode tell why the last operation
// failed. ExecuteCommitting rolls back the implicit transaction of a failed
// statement, which clears the platform's error state; the statement's own
// error is kept and reported instead until the next statement.
#include "platform/FolderItem.h"
#include "platform/RecordSet.h"
#include "platform/Variant.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class SQLiteDatabase;

class RecordFileConnection {
public:
    RecordFileConnection();
    ~RecordFileConnection();
    RecordFileConnection(const RecordFileConnection&) = delete;
    RecordFileConnection& operator=(const RecordFileConnection&) = delete;

    // Drops the connection there was and makes a new one, not open yet, for
    // the file. A non-empty key cannot be honoured by the engine: Open and
    // Create then fail.
    void Prepare(const FolderItem& file, int busyTimeoutMs, const std::string& key = std::string());
    // Whether Prepare has been called.
    bool HasDatabase() const { return mDatabase != nullptr; }
    // The file named by Prepare or Create; invalid before Prepare.
    FolderItem DatabaseFile() const;
    // Opens the prepared file, which must exist: a missing file is never
    // created. False when it cannot be opened as a database.
    bool Open();
    // Creates an empty database at the given file (or opens the file that is
    // there), which becomes DatabaseFile, and opens it.
    bool Create(const FolderItem& file);
    // Closes the file; HasDatabase and DatabaseFile stay.
    void Close();

    std::string LastErrorMessage() const;
    // The engine's primary result code of the last failed operation, or 0
    // after a success.
    int LastErrorCode() const;
    int64_t LastRowID() const;

    // Runs every statement of the text in turn, stopping at the first
    // error, then commits unless ownTransactionOpen (the user's own
    // transaction, begun with Begin, is open). When a statement fails
    // outside that transaction, the implicit transaction the platform began
    // for it holds nothing but the failed statement, which the engine has
    // undone; it is rolled back, so that no stray transaction stays open to
    // make the next Begin fail. False when a statement failed; failedCode is
    // then the engine's result code of that failure.
    bool ExecuteCommitting(const std::string& sql, bool ownTransactionOpen, int& failedCode);
    // The rows of the last statement of the text; none when the database
    // rejects it, failedCode then telling the engine's result code.
    RecordSetPtr Select(const std::string& sql, int& failedCode);
    // Runs the statements in order without commits, stopping at the first
    // error. True for an empty list.
    bool ExecuteEach(const std::vector<std::string>& statements);
    // Begins a transaction. False when the engine refused it.
    bool Begin();

    // Questions about the file.
    // Whether a table of that name is there (False when the lookup fails).
    bool HasTable(const std::string& name);
    // The table's column names in table order; none when there is no such
    // table or it cannot be read (LastErrorCode tells which).
    std::vector<std::string> ColumnNames(const std::string& table);
    // The column that aliases the table's rowid (its INTEGER PRIMARY KEY, as
    // the engine resolves rowid), or empty text when it has none.
    std::string RowIDAliasColumn(const std::string& table);
    // PRAGMA user_version; none when it cannot be read.
    std::optional<int64_t> UserVersion();
    // Sets PRAGMA user_version, without a commit. False when it failed.
    bool SetUserVersion(int64_t version);
    // Whether the engine's quick check finds the file's pages sound.
    bool PassesQuickCheck();

    // Statements without a commit. A statement that writes begins the
    // platform's transaction when none is open. False, or no rows, when the
    // database reports an error.
    bool Execute(const std::string& sql);
    // One statement with its "?" parameters bound to the values.
    bool ExecuteBound(const std::string& sql, const std::vector<Variant>& params);
    RecordSetPtr SelectBound(const std::string& sql, const std::vector<Variant>& params);
    void Commit();
    void Rollback();

    // Forgets the kept error of a failed ExecuteCommitting, as after a
    // statement that succeeded.
    void ClearKeptError() { mHasKeptError = false; }

    // The platform connection itself, for tests only.
    std::shared_ptr<SQLiteDatabase> ConnectionForTesting() const { return mDatabase; }

private:
    // The prepared platform connection; it throws NilObjectException
    // before Prepare.
    SQLiteDatabase& Platform() const;

    std::shared_ptr<SQLiteDatabase> mDatabase;
    // The message and code of a failed ExecuteCommitting whose implicit
    // transaction was rolled back (the rollback clears the platform's own).
    std::string mKeptError;
    int mKeptErrorCode = 0;
    bool mHasKeptError = false;
};
