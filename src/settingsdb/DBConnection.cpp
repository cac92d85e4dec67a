/*
 * Carries the settings layer's statements to mFile and keeps the state around them: the connected
 * flag, the transaction flag and the statement log. Connect or Open must come first, since
 * statements need the file handed to mFile.Prepare. SQLExecute and SQLSelect log and run a
 * statement, and run it again when RecoverFromDamage reports a replaced file. StartTransaction
 * sets the flag that makes SQLExecute hold back its commits until EndTransaction or
 * CancelTransaction clears it. The questions and bookkeeping statements go straight to mFile and
 * touch neither flag nor log.
 */
#include "settingsdb/DBConnection.h"

#include "platform/Exceptions.h"
#include "platform/Yield.h"
#include "settingsdb/DBUpdater.h"
#include "settingsdb/Messages.h"

#include <sqlite3.h>

namespace Vantor {

FolderItem DBConnection::DatabaseFile() const {
    return mFile.DatabaseFile();
}

std::string DBConnection::LastErrorMessage() const {
    return mFile.LastErrorMessage();
}

int DBConnection::LastErrorCode() const {
    return mFile.LastErrorCode();
}

int64_t DBConnection::LastRowID() const {
    return mFile.LastRowID();
}

std::string DBConnection::GetAppFolderName() const {
    // An executable named "Tool.v2.exe" gives "Tool"; a name without a dot is used whole.
    std::string name = ExecutableFile().Name();
    size_t dot = name.find('.');
    return dot == std::string::npos ? name : name.substr(0, dot);
}

FolderItem DBConnection::AppFolder() const {
    return SpecialFolder::ApplicationData().Child(GetAppFolderName());
}

bool DBConnection::Connect(const std::string& name, const std::string& key) {
    FolderItem file = AppFolder().Child(name);
    // A name that gives no valid item under the folder is tried as a path instead.
    if (!file.IsValid())
        file = FolderItem::FromPath(name);
    return Connect(file, key);
}

bool DBConnection::Connect(const FolderItem& file, const std::string& key) {
    mFile.Prepare(file, BusyTimeoutMs, key);

    if (file.IsValid() && file.Exists()) {
        mIsConnected = mFile.Open();
    } else {
        if (!CreateDBIfMissing || !file.IsValid()) {
            mIsConnected = false;
            return false;
        }
        FolderItem where = file;
        if (SingleDatabase) {
            FolderItem folder = AppFolder();
            // The folder has to exist before a file can be created in it; mode 0700 keeps it to
            // its owner.
            if (!folder.Exists() && !folder.CreateAsFolder(0700)) {
                mIsConnected = false;
                return false;
            }
            where = folder.Child(file.Name());
        }
        if (!mFile.Create(where)) {
            mIsConnected = false;
            return false;
        }
        mIsConnected = true;
        // ProcessSQLCommands commits nothing, so the new schema is committed here, before the
        // updater runs.
        if (!ProcessSQLCommands(CreateDBSQL))
            return false;
        mFile.Commit();
    }

    if (!mIsConnected)
        return false;
    if (Updater) {
        Updater->UpdateDatabase(*this);
        if (Updater->UpdateFailed())
            return false;
    }
    return true;
}

bool DBConnection::Open(const FolderItem& file) {
    mFile.Prepare(file, BusyTimeoutMs);
    mInTransaction = false;
    // The validity test comes first, so an invalid reference never reaches mFile.Open.
    mIsConnected = file.IsValid() && mFile.Open();
    return mIsConnected;
}

void DBConnection::Close() {
    mFile.Close();
    mIsConnected = false;
    mInTransaction = false;
}

bool DBConnection::SQLExecute(const std::string& sql) {
    LogSQL(sql);
    int code = 0;
    if (mFile.ExecuteCommitting(sql, mInTransaction, code))
        return true;
    // The retry goes through the whole method, so the statement is logged twice. Recovery has
    // cleared mInTransaction by then, so the second run commits at once.
    if (RecoverFromDamage(code))
        return SQLExecute(sql);
    return false;
}

RecordSetPtr DBConnection::SQLSelect(const std::string& sql) {
    LogSQL(sql);
    int code = 0;
    RecordSetPtr rs = mFile.Select(sql, code);
    if (!rs && RecoverFromDamage(code))
        return SQLSelect(sql);
    return rs;
}

bool DBConnection::RecoverFromDamage(int code) {
    if (!mFile.HasDatabase() || !DamageHandler || mRecovering)
        return false;
    // Other failures, such as a lock or a syntax error, say nothing about the file's soundness and
    // must not get it replaced.
    if (code != SQLITE_CORRUPT && code != SQLITE_NOTADB)
        return false;
    // The handler may run statements on this connection; with the guard set, their failures cannot
    // call it again.
    mRecovering = true;
    // A handler that fails leaves the connection as it is; one that throws
    // must not leave the guard set.
    bool replaced = false;
    try {
        replaced = DamageHandler(*this);
    } catch (...) {
        mRecovering = false;
        throw;
    }
    mRecovering = false;
    if (replaced) {
        // The transaction ended with the old file; a flag left set would keep SQLExecute from
        // committing to the new one.
        mInTransaction = false;
        mFile.ClearKeptError();
    }
    return replaced;
}

bool DBConnection::StartTransaction() {
    // Transactions do not nest: a second call succeeds without a new one, and the first
    // EndTransaction commits everything.
    if (mInTransaction)
        return true;
    if (!mFile.Begin()) {
        Vantor::ShowMessage("Error starting transaction: " + mFile.LastErrorMessage());
        return false;
    }
    mInTransaction = true;
    return true;
}

void DBConnection::EndTransaction() {
    if (!mInTransaction)
        return;
    mFile.Commit();
    mInTransaction = false;
}

void DBConnection::CancelTransaction() {
    if (!mInTransaction)
        return;
    mFile.Rollback();
    mInTransaction = false;
}

void DBConnection::LogSQL(const std::string& sql) {
    if (EnableLogging)
        mSQLLog.push_back(SQLLog{::Date::Now(), sql});
}

void DBConnection::ClearLog() {
    mSQLLog.clear();
}

bool DBConnection::SaveLog(const FolderItem& file) {
    // Turning logging off makes this return false even while older entries remain. A failed write
    // throws instead.
    if (!file.IsValid() || !EnableLogging)
        return false;
    std::string text;
    for (const SQLLog& entry : mSQLLog) {
        text += entry.DateTime.SQLDateTime();
        text += '\t';
        text += entry.SQL;
        text += '\n';
        Cooperative::YieldPoint();
    }
    if (!Files::WriteAtomically(file, text))
        throw IOException("Unable to write the log file '" + file.NativePath() + "'.");
    return true;
}

bool DBConnection::ProcessSQLCommands(const std::vector<std::string>& statements) {
    return mFile.ExecuteEach(statements);
}

void DBConnection::Vacuum() {
    // SQLite refuses VACUUM inside a transaction, so call this with none open.
    SQLExecute("VACUUM");
}

// ---------------------------------------------------------------- questions

bool DBConnection::HasTable(const std::string& name) {
    return mFile.HasTable(name);
}

std::vector<std::string> DBConnection::ColumnNames(const std::string& table) {
    return mFile.ColumnNames(table);
}

std::string DBConnection::RowIDAliasColumn(const std::string& table) {
    return mFile.RowIDAliasColumn(table);
}

std::optional<int64_t> DBConnection::UserVersion() {
    return mFile.UserVersion();
}

bool DBConnection::SetUserVersion(int64_t version) {
    // SQLite keeps this number in the database file and changes it transactionally, so a rollback
    // also undoes it.
    return mFile.SetUserVersion(version);
}

bool DBConnection::PassesQuickCheck() {
    return mFile.PassesQuickCheck();
}

// ---------------------------------------------------------------- bookkeeping

bool DBConnection::Execute(const std::string& sql) {
    // Inside StartTransaction a write made here joins that transaction and is committed or rolled
    // back with it.
    return mFile.Execute(sql);
}

bool DBConnection::ExecuteBound(const std::string& sql, const std::vector<Variant>& params) {
    return mFile.ExecuteBound(sql, params);
}

RecordSetPtr DBConnection::SelectBound(const std::string& sql, const std::vector<Variant>& params) {
    return mFile.SelectBound(sql, params);
}

void DBConnection::Commit() {
    mFile.Commit();
}

void DBConnection::Rollback() {
    mFile.Rollback();
}

} // namespace Vantor
