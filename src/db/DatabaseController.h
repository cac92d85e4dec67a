#pragma once
// The gateway to one open user database file. A main window makes one,
// connects it with ConnectToSQLite and keeps it while it is open; the pages
// and dialogs run their statements through it or through its SQLiteDB.
//
// It never reports anything itself and does not raise on a failed
// statement: callers read Error and ErrorMessage after each statement and
// show them their own way. Before ConnectToSQLite it holds no connection:
// Close, Commit and Rollback then do nothing, while SQLExecute and SQLSelect
// raise NilObjectException (a programming error).
#include "platform/FolderItem.h"
#include "platform/SQLiteDatabase.h"
#include "platform/Text.h"

#include <optional>
#include <string>

class DatabaseController {
public:
    virtual ~DatabaseController() = default;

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
    bool IsASQLiteDatabase() const;
    // DB itself when it is a SQLite connection, otherwise none.
    SQLiteDatabasePtr SQLiteDB() const;

    // Closes the connection; DB keeps referring to the closed connection.
    virtual void Close();
    virtual void Commit();
    // Makes a new SQLite connection (dropping any earlier one), binds it to
    // the file and connects. The connection stays in DB also when that
    // fails. Sets no key, runs no pragma and shows nothing.
    virtual bool ConnectToSQLite(const FolderItem& file);
    // The database's text encoding, asked of the database once and cached
    // for the controller's life (also when the query fails).
    virtual TextEncoding DBEncoding();
    virtual void Rollback();
    virtual void SQLExecute(const std::string& sql);
    // The record set of the query, or none when it fails.
    virtual RecordSetPtr SQLSelect(const std::string& sql);

private:
    void RequireConnection() const;

    DatabasePtr DB;
    std::optional<TextEncoding> mDBEncoding;
};
using DatabaseControllerPtr = std::shared_ptr<DatabaseController>;
