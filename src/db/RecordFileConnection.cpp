/*
 * Drives one private platform SQLite connection for the program's record file and turns its error
 * state into return values. Prepare comes first, because nearly everything reaches the connection
 * through Platform, which throws until one exists; Open or Create then makes the file usable.
 * Statements go straight to the platform, and their results come back as a bool, a record set or
 * an optional. The methods share the kept error, which ExecuteCommitting fills when its rollback
 * would otherwise hide why a statement failed, and which LastErrorMessage and LastErrorCode
 * consult.
 */
#include "db/RecordFileConnection.h"

#include "platform/Exceptions.h"
#include "platform/SQLiteDatabase.h"
#include "platform/Yield.h"

RecordFileConnection::RecordFileConnection() = default;
RecordFileConnection::~RecordFileConnection() = default;

SQLiteDatabase& RecordFileConnection::Platform() const {
    if (!mDatabase)
        throw NilObjectException("The DBConnection has not been connected.");
    return *mDatabase;
}

void RecordFileConnection::Prepare(const FolderItem& file, int busyTimeoutMs,
                                   const std::string& key) {
    // Replacing the pointer discards the former connection's state, so the file, timeout and key
    // must all be set again, and an error kept from that connection no longer applies.
    mDatabase = std::make_shared<SQLiteDatabase>();
    mDatabase->DatabaseFile = file;
    mDatabase->BusyTimeoutMs = busyTimeoutMs;
    mDatabase->EncryptionKey = key;
    mHasKeptError = false;
}

FolderItem RecordFileConnection::DatabaseFile() const {
    return mDatabase ? mDatabase->DatabaseFile : FolderItem();
}

bool RecordFileConnection::Open() {
    // The platform's Connect never creates a missing file.
    return Platform().Connect();
}

bool RecordFileConnection::Create(const FolderItem& file) {
    SQLiteDatabase& db = Platform();
    // The new file replaces the one given to Prepare and must be set before the create call, which
    // takes no argument. The timeout and key from Prepare stay in force.
    db.DatabaseFile = file;
    return db.CreateDatabaseFile();
}

void RecordFileConnection::Close() {
    if (mDatabase)
        mDatabase->Close();
}

std::string RecordFileConnection::LastErrorMessage() const {
    const SQLiteDatabase& db = Platform();
    // An error now standing on the platform is newer than the kept one and wins; the kept text
    // answers only while the platform reports none.
    if (mHasKeptError && !db.Error())
        return mKeptError;
    return db.ErrorMessage();
}

int RecordFileConnection::LastErrorCode() const {
    const SQLiteDatabase& db = Platform();
    if (mHasKeptError && !db.Error())
        return mKeptErrorCode;
    return db.Error() ? db.ErrorCode() : 0;
}

int64_t RecordFileConnection::LastRowID() const {
    return Platform().LastRowID();
}

bool RecordFileConnection::ExecuteCommitting(const std::string& sql, bool ownTransactionOpen,
                                             int& failedCode) {
    SQLiteDatabase& db = Platform();
    mHasKeptError = false;
    db.SQLExecute(sql);
    if (db.Error()) {
        failedCode = db.ErrorCode();
        // Inside the caller's own transaction nothing is rolled back, since that would also
        // discard its earlier work; the caller decides how to end it.
        if (!ownTransactionOpen && db.InTransaction()) {
            // Message and code must be copied before Rollback clears them. For a constraint
            // failure with code 19, failedCode and mKeptErrorCode both become 19, and
            // LastErrorCode still returns 19 after the rollback.
            mKeptError = db.ErrorMessage();
            mKeptErrorCode = failedCode;
            db.Rollback();
            // If the rollback itself fails, the platform's error describes that failure and is
            // reported instead of the kept one.
            mHasKeptError = !db.Error();
        }
        return false;
    }
    if (!ownTransactionOpen)
        db.Commit();
    return true;
}

RecordSetPtr RecordFileConnection::Select(const std::string& sql, int& failedCode) {
    SQLiteDatabase& db = Platform();
    RecordSetPtr rs = db.SQLSelect(sql);
    // failedCode is written only on failure, so the caller must test the returned pointer before
    // reading it.
    if (!rs)
        failedCode = db.ErrorCode();
    return rs;
}

bool RecordFileConnection::ExecuteEach(const std::vector<std::string>& statements) {
    SQLiteDatabase& db = Platform();
    for (const std::string& sql : statements) {
        db.SQLExecute(sql);
        if (db.Error())
            return false;
        // Other work may run between statements while their changes are still uncommitted. Prepare
        // must not be called then, because db refers to the connection it would replace.
        Cooperative::YieldPoint();
    }
    return true;
}

bool RecordFileConnection::Begin() {
    SQLiteDatabase& db = Platform();
    db.SQLExecute("BEGIN TRANSACTION");
    return !db.Error();
}

// ---------------------------------------------------------------- questions

bool RecordFileConnection::HasTable(const std::string& name) {
    // Views and indexes do not count, and the name must match the stored upper and lower case,
    // because = compares the text exactly.
    RecordSetPtr rs = SelectBound("SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = ?",
                                  {Variant(name)});
    const bool found = rs && !rs->IsEOF();
    if (rs)
        rs->Close();
    return found;
}

std::vector<std::string> RecordFileConnection::ColumnNames(const std::string& table) {
    mHasKeptError = false;
    std::vector<std::string> names;
    for (RecordSetPtr rs = Platform().FieldSchema(table); rs && !rs->IsEOF(); rs->MoveNext())
        names.push_back(rs->IdxField(1).StringValue());
    return names;
}

std::string RecordFileConnection::RowIDAliasColumn(const std::string& table) {
    return Platform().RowIDAliasColumn(table);
}

std::optional<int64_t> RecordFileConnection::UserVersion() {
    mHasKeptError = false;
    RecordSetPtr rs = Platform().SQLSelect("PRAGMA user_version");
    // No value means the read failed, which differs from 0, the version SQLite reports for a file
    // where none was set.
    if (!rs || rs->IsEOF())
        return std::nullopt;
    const int64_t version = rs->IdxField(1).Int64Value();
    rs->Close();
    return version;
}

bool RecordFileConnection::SetUserVersion(int64_t version) {
    // A pragma takes no parameters; the text is made from the number alone.
    return Execute("PRAGMA user_version = " + std::to_string(version));
}

bool RecordFileConnection::PassesQuickCheck() {
    mHasKeptError = false;
    // One line of findings is enough to know; a sound file answers "ok".
    RecordSetPtr rs = Platform().SQLSelectOne("PRAGMA quick_check(1)");
    // A query that fails or gives no row counts as not passing, just like a reported finding.
    const bool ok = rs && !rs->IsEOF() && rs->IdxField(1).StringValue() == "ok";
    if (rs)
        rs->Close();
    return ok;
}

// ---------------------------------------------------------------- statements

bool RecordFileConnection::Execute(const std::string& sql) {
    SQLiteDatabase& db = Platform();
    mHasKeptError = false;
    db.SQLExecute(sql);
    return !db.Error();
}

bool RecordFileConnection::ExecuteBound(const std::string& sql,
                                        const std::vector<Variant>& params) {
    SQLiteDatabase& db = Platform();
    mHasKeptError = false;
    return db.SQLExecuteBound(sql, params);
}

RecordSetPtr RecordFileConnection::SelectBound(const std::string& sql,
                                               const std::vector<Variant>& params) {
    SQLiteDatabase& db = Platform();
    mHasKeptError = false;
    return db.SQLSelectBound(sql, params);
}

void RecordFileConnection::Commit() {
    Platform().Commit();
}

void RecordFileConnection::Rollback() {
    Platform().Rollback();
}
