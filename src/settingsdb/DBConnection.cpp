#include "settingsdb/DBConnection.h"

#include "platform/Exceptions.h"
#include "platform/Yield.h"
#include "settingsdb/DBUpdater.h"
#include "settingsdb/Messages.h"

#include <sqlite3.h>

namespace Vantor {

namespace {

SQLiteDatabase& Require(const SQLiteDatabasePtr& db) {
    if (!db)
        throw NilObjectException("The DBConnection has not been connected.");
    return *db;
}

} // namespace

std::string DBConnection::LastErrorMessage() const {
    const SQLiteDatabase& db = Require(mDatabase);
    if (mHasKeptError && !db.Error())
        return mKeptError;
    return db.ErrorMessage();
}

int64_t DBConnection::LastRowID() const {
    return Require(mDatabase).LastRowID();
}

std::string DBConnection::GetAppFolderName() const {
    std::string name = ExecutableFile().Name();
    size_t dot = name.find('.');
    return dot == std::string::npos ? name : name.substr(0, dot);
}

FolderItem DBConnection::AppFolder() const {
    return SpecialFolder::ApplicationData().Child(GetAppFolderName());
}

bool DBConnection::Connect(const std::string& name, const std::string& key) {
    FolderItem file = AppFolder().Child(name);
    if (!file.IsValid())
        file = FolderItem::FromPath(name);
    return Connect(file, key);
}

bool DBConnection::Connect(const FolderItem& file, const std::string& key) {
    mDatabase = std::make_shared<SQLiteDatabase>();
    mDatabase->DatabaseFile = file;
    if (!key.empty())
        mDatabase->EncryptionKey = key;

    if (file.IsValid() && file.Exists()) {
        mIsConnected = mDatabase->Connect();
    } else {
        if (!CreateDBIfMissing || !file.IsValid()) {
            mIsConnected = false;
            return false;
        }
        if (SingleDatabase) {
            FolderItem folder = AppFolder();
            if (!folder.Exists() && !folder.CreateAsFolder(0700)) {
                mIsConnected = false;
                return false;
            }
            mDatabase->DatabaseFile = folder.Child(file.Name());
        }
        if (!mDatabase->CreateDatabaseFile()) {
            mIsConnected = false;
            return false;
        }
        mIsConnected = true;
        if (!ProcessSQLCommands(CreateDBSQL))
            return false;
        mDatabase->Commit();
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

bool DBConnection::SQLExecute(const std::string& sql) {
    LogSQL(sql);
    SQLiteDatabase& db = Require(mDatabase);
    mHasKeptError = false;
    db.SQLExecute(sql);
    if (db.Error()) {
        const int code = db.ErrorCode();
        if (!mInTransaction && db.InTransaction()) {
            // The implicit transaction holds nothing but the failed statement,
            // which the engine has already undone. Ending it keeps the next
            // StartTransaction from meeting a transaction it did not open.
            mKeptError = db.ErrorMessage();
            db.Rollback();
            mHasKeptError = !db.Error();
        }
        if (RecoverFromDamage(code))
            return SQLExecute(sql);
        return false;
    }
    if (!mInTransaction)
        db.Commit();
    return true;
}

RecordSetPtr DBConnection::SQLSelect(const std::string& sql) {
    LogSQL(sql);
    RecordSetPtr rs = Require(mDatabase).SQLSelect(sql);
    if (!rs && RecoverFromDamage(mDatabase->ErrorCode()))
        return SQLSelect(sql);
    return rs;
}

bool DBConnection::RecoverFromDamage(int code) {
    if (!mDatabase || !DamageHandler || mRecovering)
        return false;
    if (code != SQLITE_CORRUPT && code != SQLITE_NOTADB)
        return false;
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
        mInTransaction = false;
        mHasKeptError = false;
    }
    return replaced;
}

bool DBConnection::StartTransaction() {
    if (mInTransaction)
        return true;
    SQLiteDatabase& db = Require(mDatabase);
    db.SQLExecute("BEGIN TRANSACTION");
    if (db.Error()) {
        Vantor::ShowMessage("Error starting transaction: " + db.ErrorMessage());
        return false;
    }
    mInTransaction = true;
    return true;
}

void DBConnection::EndTransaction() {
    if (!mInTransaction)
        return;
    Require(mDatabase).Commit();
    mInTransaction = false;
}

void DBConnection::CancelTransaction() {
    if (!mInTransaction)
        return;
    Require(mDatabase).Rollback();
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
    SQLiteDatabase& db = Require(mDatabase);
    for (const std::string& sql : statements) {
        db.SQLExecute(sql);
        if (db.Error())
            return false;
        Cooperative::YieldPoint();
    }
    return true;
}

void DBConnection::Vacuum() {
    SQLExecute("VACUUM");
}

} // namespace Vantor
