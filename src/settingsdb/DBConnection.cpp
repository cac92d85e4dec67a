#include "settingsdb/DBConnection.h"

#include "platform/Exceptions.h"
#include "platform/Yield.h"
#include "settingsdb/DBUpdater.h"
#include "settingsdb/Messages.h"

#include <sqlite3.h>

namespace Vantor {

SQLiteDatabase& DBConnection::Platform() const {
    if (!mDatabase)
        throw NilObjectException("The DBConnection has not been connected.");
    return *mDatabase;
}

FolderItem DBConnection::DatabaseFile() const {
    return mDatabase ? mDatabase->DatabaseFile : FolderItem();
}

std::string DBConnection::LastErrorMessage() const {
    const SQLiteDatabase& db = Platform();
    if (mHasKeptError && !db.Error())
        return mKeptError;
    return db.ErrorMessage();
}

int DBConnection::LastErrorCode() const {
    const SQLiteDatabase& db = Platform();
    if (mHasKeptError && !db.Error())
        return mKeptErrorCode;
    return db.Error() ? db.ErrorCode() : 0;
}

int64_t DBConnection::LastRowID() const {
    return Platform().LastRowID();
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
    mDatabase->BusyTimeoutMs = BusyTimeoutMs;
    mHasKeptError = false;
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

bool DBConnection::Open(const FolderItem& file) {
    mDatabase = std::make_shared<SQLiteDatabase>();
    mDatabase->DatabaseFile = file;
    mDatabase->BusyTimeoutMs = BusyTimeoutMs;
    mInTransaction = false;
    mHasKeptError = false;
    // The platform's Connect never creates a missing file.
    mIsConnected = file.IsValid() && mDatabase->Connect();
    return mIsConnected;
}

void DBConnection::Close() {
    if (mDatabase)
        mDatabase->Close();
    mIsConnected = false;
    mInTransaction = false;
}

bool DBConnection::SQLExecute(const std::string& sql) {
    LogSQL(sql);
    SQLiteDatabase& db = Platform();
    mHasKeptError = false;
    db.SQLExecute(sql);
    if (db.Error()) {
        const int code = db.ErrorCode();
        if (!mInTransaction && db.InTransaction()) {
            // The implicit transaction holds nothing but the failed statement,
            // which the engine has already undone. Ending it keeps the next
            // StartTransaction from meeting a transaction it did not open.
            mKeptError = db.ErrorMessage();
            mKeptErrorCode = code;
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
    RecordSetPtr rs = Platform().SQLSelect(sql);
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
    SQLiteDatabase& db = Platform();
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
    Platform().Commit();
    mInTransaction = false;
}

void DBConnection::CancelTransaction() {
    if (!mInTransaction)
        return;
    Platform().Rollback();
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
    SQLiteDatabase& db = Platform();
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

// ---------------------------------------------------------------- questions

bool DBConnection::HasTable(const std::string& name) {
    RecordSetPtr rs = SelectBound("SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = ?",
                                  {Variant(name)});
    const bool found = rs && !rs->IsEOF();
    if (rs)
        rs->Close();
    return found;
}

std::vector<std::string> DBConnection::ColumnNames(const std::string& table) {
    mHasKeptError = false;
    std::vector<std::string> names;
    for (RecordSetPtr rs = Platform().FieldSchema(table); rs && !rs->IsEOF(); rs->MoveNext())
        names.push_back(rs->IdxField(1).StringValue());
    return names;
}

std::string DBConnection::RowIDAliasColumn(const std::string& table) {
    return Platform().RowIDAliasColumn(table);
}

std::optional<int64_t> DBConnection::UserVersion() {
    mHasKeptError = false;
    RecordSetPtr rs = Platform().SQLSelect("PRAGMA user_version");
    if (!rs || rs->IsEOF())
        return std::nullopt;
    const int64_t version = rs->IdxField(1).Int64Value();
    rs->Close();
    return version;
}

bool DBConnection::SetUserVersion(int64_t version) {
    // A pragma takes no parameters; the text is made from the number alone.
    return Execute("PRAGMA user_version = " + std::to_string(version));
}

bool DBConnection::PassesQuickCheck() {
    mHasKeptError = false;
    // One line of findings is enough to know; a sound file answers "ok".
    RecordSetPtr rs = Platform().SQLSelectOne("PRAGMA quick_check(1)");
    const bool ok = rs && !rs->IsEOF() && rs->IdxField(1).StringValue() == "ok";
    if (rs)
        rs->Close();
    return ok;
}

// ---------------------------------------------------------------- bookkeeping

bool DBConnection::Execute(const std::string& sql) {
    SQLiteDatabase& db = Platform();
    mHasKeptError = false;
    db.SQLExecute(sql);
    return !db.Error();
}

bool DBConnection::ExecuteBound(const std::string& sql, const std::vector<Variant>& params) {
    SQLiteDatabase& db = Platform();
    mHasKeptError = false;
    return db.SQLExecuteBound(sql, params);
}

RecordSetPtr DBConnection::SelectBound(const std::string& sql, const std::vector<Variant>& params) {
    SQLiteDatabase& db = Platform();
    mHasKeptError = false;
    return db.SQLSelectBound(sql, params);
}

void DBConnection::Commit() {
    Platform().Commit();
}

void DBConnection::Rollback() {
    Platform().Rollback();
}

} // namespace Vantor
