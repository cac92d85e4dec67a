#include "db/SQLRun.h"

#include "db/ChangeHistory.h"
#include "platform/SQLiteDatabase.h"
#include "platform/Text.h"
#include "sql/SqlScript.h"

namespace {
// Statements that begin, end or name transactions themselves, and those
// that the connection runs outside a transaction when none is open: no
// savepoint goes around them.
bool RunsWithoutSavepoint(const std::string& keyword) {
    for (const char* k : {"BEGIN", "COMMIT", "END", "ROLLBACK", "SAVEPOINT", "RELEASE", "PRAGMA",
                          "VACUUM", "ATTACH", "DETACH"})
        if (keyword == k)
            return true;
    return false;
}
} // namespace

SQLRun::SQLRun(DatabaseController& controller, DatabaseController::HoldingPtr holding)
    : mHolding(std::move(holding)), mController(controller), mDB(controller.SQLiteDB()) {}

SQLRun::~SQLRun() {
    // A run that stops leaves nothing of its units behind; what was pending
    // before it stays.
    if (mLast) {
        mLast->Close();
        mLast.reset();
    }
    if (mStatement)
        mStatement->Undo();
    if (mUnit)
        mUnit->Undo();
}

void SQLRun::Start(std::string sql, bool explain, std::function<bool()> autoCommit) {
    mSQL = std::move(sql);
    mExplain = explain;
    if (!explain)
        mChange =
            std::make_unique<DatabaseController::Change>(mController, ChangeKind::SqlRun, mSQL);
    mAutoCommit = std::move(autoCommit);
    mAt = 0;
    mOver = !mDB;
}

void SQLRun::EndStatement() {
    if (!mLast)
        return;
    mLast->Close();
    mLast.reset();
    if (mStatement) {
        if (mDB->Error())
            mStatement->Undo();
        else
            mStatement->Keep();
        mStatement.reset();
    }
    if (mDB->Error() || mExplain) {
        mOver = true;
        return;
    }
    // The user's own COMMIT or ROLLBACK ended the transaction (and the unit
    // in it): the statements after it are a unit of their own.
    if (!mDB->InTransaction()) {
        mUserTransaction = false;
        mUnit.reset();
    }
}

RecordSetPtr SQLRun::Next() {
    EndStatement();
    if (mOver || mAt >= mSQL.size()) {
        mOver = true;
        return nullptr;
    }
    const bool autoCommit = mAutoCommit && mAutoCommit();
    size_t start = mAt;
    const std::string outside =
        mExplain ? std::string() : SqlScript::TransactionFreeStatement(mSQL, mAt);
    if (!outside.empty()) {
        // A unit that has written nothing yet ends here, as if it had never
        // begun.
        if (mUnit && !mUnit->HasWritten()) {
            mUnit->Keep();
            mUnit.reset();
        }
        if (mDB->InTransaction()) {
            mRefusal = outside + " cannot run while changes are pending: commit or roll "
                                 "them back first";
            mOver = true;
            return nullptr;
        }
        mUserTransaction = mUserTransaction || outside == "BEGIN";
    } else if (autoCommit && !mExplain && !mUnit && !mUserTransaction) {
        mUnit = std::make_unique<SQLiteSavepoint>(*mDB);
    }
    if (!mUnit && !mExplain && outside.empty() &&
        !RunsWithoutSavepoint(SqlScript::LeadingKeyword(mSQL, mAt)))
        mStatement = std::make_unique<SQLiteSavepoint>(*mDB);
    RecordSetPtr rs = mDB->SQLSelectNext(mSQL, mAt);
    // One more attempt for an operation the engine could not do at that
    // moment.
    if (!rs && mDB->Error() &&
        Text::FindIgnoreCase(mDB->ErrorMessage(), "Operaton cannot be") != std::string::npos) {
        mAt = start;
        rs = mDB->SQLSelectNext(mSQL, mAt);
    }
    if (!rs) {
        if (mStatement)
            mStatement->Undo();
        mStatement.reset();
        mOver = true;
        return nullptr;
    }
    mRanAny = true;
    mLast = rs;
    return rs;
}

int64_t SQLRun::ErrorOffset() const {
    return mDB && mDB->Error() ? mDB->ErrorOffset() : -1;
}

bool SQLRun::Undo() {
    bool undone = mUnit && mUnit->Undo();
    mUnit.reset();
    return undone;
}

void SQLRun::Keep() {
    if (mUnit) {
        mUnit->Keep();
        mUnit.reset();
    }
}

void SQLRun::Commit() {
    if (mDB && mAutoCommit && mAutoCommit())
        mDB->Commit();
}
