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
// works on the connection itself (SQLiteDB), not through these checks.
#include "platform/FolderItem.h"
#include "platform/SQLiteDatabase.h"
#include "platform/Text.h"
#include "platform/Timer.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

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
    // Where in its text the last statement failed, when the engine names
    // the token (SQLiteDatabase::ErrorOffset); -1 otherwise.
    int64_t ErrorOffset() const;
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
    struct Waiting {
        std::weak_ptr<const void> owner;
        const void* ownerKey;
        std::string key;
        std::function<void()> action;
    };
    void RequireConnection() const;
    void Release();
    void RunWaiting();

    DatabasePtr DB;
    std::optional<TextEncoding> mDBEncoding;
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
