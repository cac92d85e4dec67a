#pragma once
// SQLRun: one run of a SQL text on a controller's connection, as the SQL
// page does it, statement by statement. DatabaseController::BeginRun makes
// it and it holds the connection (the controller's Hold) for its life; the
// caller walks it on its own (cooperative) thread and reads each
// statement's rows itself.
//
// Units: with AutoCommit on (asked before each statement and at the end) a
// run is one unit, so when a statement fails nothing of the run stays in
// the file (Undo after the failure). With it off, what ran before the
// failing statement stays in the open transaction, and each statement is a
// unit of its own, so one that fails or is stopped is undone alone. A run
// that begins a transaction itself manages it (the unit's own would refuse
// its BEGIN); the user's own COMMIT or ROLLBACK ends the unit with the
// transaction, and the statements after it are a unit of their own. The
// statements the engine refuses or ignores inside a transaction (VACUUM,
// ATTACH, DETACH, BEGIN and the transaction pragmas that set a value) run
// before the unit, outside any transaction, and are refused (Refusal) while
// something is pending, the run's own earlier changes too. An explanation
// ("EXPLAIN " and the first statement) runs in no unit.
//
// The walk: Next runs the next statement and returns its record set, stepped
// once (a statement without rows has run then), or none when the run is
// over: every statement ran, one failed (the error state tells) or one was
// refused. Each call first ends the statement Next gave before (closing its
// record set, which the caller must be done with). After the last Next the
// caller reports (Refusal, the controller's error state), then Undo or Keep
// the unit, and Commit. A run that goes (its thread killed, the page gone)
// before it was kept undoes what it did; what was pending before it stays.
#include "db/DatabaseController.h"
#include "platform/RecordSet.h"

#include <functional>
#include <memory>
#include <string>

class SQLiteDatabase;
class SQLiteSavepoint;

class SQLRun {
public:
    ~SQLRun();
    SQLRun(const SQLRun&) = delete;
    SQLRun& operator=(const SQLRun&) = delete;

    // The text to run and how. autoCommit is asked before each statement
    // and by Commit. Call once, before the first Next.
    void Start(std::string sql, bool explain, std::function<bool()> autoCommit);
    // The next statement's record set, or none when the run is over.
    RecordSetPtr Next();

    // True when a statement ran (its record set was given out).
    bool RanAny() const { return mRanAny; }
    // Why the run stopped before a statement that cannot run while changes
    // are pending ("VACUUM cannot run while changes are pending: commit or
    // roll them back first"); empty when it did not.
    const std::string& Refusal() const { return mRefusal; }
    // Where, as a byte offset into the text given to Start, the engine
    // placed the failure of the statement that ended the run (the token of
    // a "no such column" or a syntax error); -1 when it placed none.
    int64_t ErrorOffset() const;
    // Undoes the run's unit; true when it had changed something that is now
    // undone (false also when there is no unit).
    bool Undo();
    // Keeps the run's unit in the transaction (when there is one).
    void Keep();
    // Commits when AutoCommit is on (the run still holds the connection,
    // which the controller's Commit would refuse).
    void Commit();

private:
    friend class DatabaseController;
    SQLRun(DatabaseController& controller, DatabaseController::HoldingPtr holding);
    void EndStatement();

    // Declared first: the connection is let go only after the units below
    // have been undone or kept.
    DatabaseController::HoldingPtr mHolding;
    DatabaseController& mController;
    // The run's one entry of the change history, ended after its units.
    std::unique_ptr<DatabaseController::Change> mChange;
    std::shared_ptr<SQLiteDatabase> mDB;
    std::string mSQL;
    bool mExplain = false;
    std::function<bool()> mAutoCommit;
    size_t mAt = 0;
    bool mOver = false;
    bool mRanAny = false;
    bool mUserTransaction = false;
    std::string mRefusal;
    // The record set Next gave last, ended by the next call.
    RecordSetPtr mLast;
    std::unique_ptr<SQLiteSavepoint> mUnit;
    // Outside a unit, the statement's own unit.
    std::unique_ptr<SQLiteSavepoint> mStatement;
};
using SQLRunPtr = std::unique_ptr<SQLRun>;
