/*
 * Wraps one database connection and lets longer jobs take it for themselves. A job calls Hold and
 * keeps the Holding it gets; until that is destroyed mHeld is set, and Commit, Rollback,
 * DropObject and ChangeTable refuse or do nothing, while actions given to WhenFree queue up for
 * RunWaiting. Much of the rest fetches the connection through SQLiteDB, null when there is no
 * SQLite connection, and hands it to the schema, settings, import or export helpers. Connect swaps
 * the connection, the change history and the cached schema list together, because the last two
 * describe one particular connection. Changes made in several statements go through Unit, a
 * savepoint that is either kept or undone.
 */
#include "db/DatabaseController.h"

#include "db/ChangeHistory.h"
#include "db/CsvImporter.h"
#include "db/DBIndex.h"
#include "db/DataExport.h"
#include "db/DatabaseCompare.h"
#include "db/GlobalHelpers.h"
#include "db/PragmaSettings.h"
#include "db/SQLRun.h"
#include "db/SchemaHelpers.h"
#include "db/StatementCheck.h"
#include "db/TableDefinition.h"
#include "db/TableRebuild.h"
#include "platform/Exceptions.h"
#include "platform/SQLiteDatabase.h"
#include "platform/VisibleText.h"
#include "platform/Yield.h"

#include <sqlite3.h>

#include <cctype>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <unistd.h>

// Clears the flag shared with the Holdings, so one that outlives the controller does not call
// Release on a destroyed object.
DatabaseController::~DatabaseController() {
    *mAlive = false;
}

DatabaseController::Holding::~Holding() {
    // The flag is held weakly: the lock fails once the controller's own pointer is gone, and the
    // value is false from the moment its destructor has begun. Only when both tests pass is
    // mController used.
    std::shared_ptr<bool> alive = mAlive.lock();
    if (alive && *alive)
        mController->Release();
}

// Takes the connection for one job, named by what in BusyMessage. Returns null when it is already
// taken, even by the same caller, so holds do not nest and the result must be tested. Destroying
// the Holding gives the connection back.
DatabaseController::HoldingPtr DatabaseController::Hold(const std::string& what,
                                                        std::function<void()> stop) {
    if (mHeld)
        return nullptr;
    mHeld = true;
    mHeldBy = what;
    mStopHolder = std::move(stop);
    HoldingPtr holding(new Holding());
    holding->mAlive = mAlive;
    holding->mController = this;
    return holding;
}

// Runs from the destructor of a Holding. It clears the hold first and leaves the waiting actions
// to the timer, so they do not run in the middle of the holder's own clean-up.
void DatabaseController::Release() {
    mHeld = false;
    mHeldBy.clear();
    mStopHolder = nullptr;
    if (mWaiting.empty())
        return;
    // Made on first need and then reused. With a period of 0 and single mode it is set going once
    // per Release that finds something waiting.
    if (!mFreeTimer) {
        mFreeTimer = std::make_shared<Timer>();
        mFreeTimer->SetPeriod(0);
        mFreeTimer->Action = [this] { RunWaiting(); };
    }
    mFreeTimer->SetMode(Timer::kModeSingle);
}

// With mHeldBy "An import" this gives "The database is busy: An import is in progress"; without a
// holder the words "a statement" take its place.
std::string DatabaseController::BusyMessage() const {
    return "The database is busy: " + (mHeld ? mHeldBy : std::string("a statement")) +
           " is in progress";
}

// Runs the action at once when the connection is free, before returning; otherwise queues it. The
// queue keeps the owner weakly, so waiting does not keep it alive, and an action whose owner has
// gone is dropped unrun.
void DatabaseController::WhenFree(const std::shared_ptr<const void>& owner, const std::string& key,
                                  std::function<void()> action) {
    if (!mHeld) {
        action();
        return;
    }
    // A second request with the same owner and key replaces the first action but keeps its place
    // in the queue. The expired test matters because a new owner can be allocated at a dead one's
    // address: without it the new action would land in the dead entry and be dropped with it.
    for (Waiting& w : mWaiting)
        if (w.ownerKey == owner.get() && w.key == key && !w.owner.expired()) {
            w.action = std::move(action);
            return;
        }
    mWaiting.push_back({owner, owner.get(), key, std::move(action)});
}

void DatabaseController::RunWaiting() {
    // An action may take the connection again (a load that starts a run):
    // the rest then wait for that one.
    while (!mHeld && !mWaiting.empty()) {
        // Taken out of the queue before it runs, because the action may call WhenFree and add to
        // mWaiting, which can move its elements.
        Waiting w = std::move(mWaiting.front());
        mWaiting.erase(mWaiting.begin());
        // The lock also keeps the owner alive until its action has returned.
        std::shared_ptr<const void> owner = w.owner.lock();
        if (owner)
            w.action();
    }
}

// Only asks the holder to stop. The connection stays held until the holder destroys its Holding,
// which may be after this returns.
void DatabaseController::StopHolder() {
    if (!mHeld || !mStopHolder)
        return;
    // A copy is called because the stop may end the hold at once: Release then sets mStopHolder to
    // null, which would destroy the function while it is running.
    std::function<void()> stop = mStopHolder;
    stop();
}

bool DatabaseController::Error() const {
    return DB && DB->Error();
}

std::string DatabaseController::ErrorMessage() const {
    return DB ? DB->ErrorMessage() : std::string();
}

std::string DatabaseController::ErrorReason() const {
    if (!DB || !DB->Error())
        return std::string();
    // The engine's "database is locked" (SQLITE_BUSY) and "database table is
    // locked" (SQLITE_LOCKED); the connection's own refusal while one of its
    // statements runs says so in its own words and is kept.
    constexpr int kBusy = 5, kLocked = 6; // SQLITE_BUSY, SQLITE_LOCKED
    const int code = DB->ErrorCode();
    const std::string message = DB->ErrorMessage();
    if ((code == kBusy || code == kLocked) && Text::StartsWith(message, "database", false))
        return LockedMessage;
    return message;
}

std::string DatabaseController::CommitFailureMessage() const {
    return "The changes could not be committed. " + ErrorReason() + ".";
}

bool DatabaseController::HasPendingChanges() const {
    SQLiteDatabasePtr db = SQLiteDB();
    return db && db->InTransaction();
}

int64_t DatabaseController::PendingChangeCount() const {
    SQLiteDatabasePtr db = SQLiteDB();
    return db ? db->PendingChangeCount() : 0;
}

bool DatabaseController::IsASQLiteDatabase() const {
    return DB && DB->IsSQLite();
}

// IsSQLite decides whether the cast is made. The result is null without a connection or with
// another kind of database, and it may also be a closed connection, so callers that need an open
// one test IsConnected as well.
SQLiteDatabasePtr DatabaseController::SQLiteDB() const {
    return IsASQLiteDatabase() ? std::static_pointer_cast<SQLiteDatabase>(DB) : nullptr;
}

// The history and the cached schema list belong to the old connection and go with it. No new
// history is made, so a Change on this connection records nothing.
void DatabaseController::SetConnectionForTesting(std::shared_ptr<Database> db) {
    mHistory.reset();
    DB = std::move(db);
    mSchemaObjects.reset();
    mSchemaObjectsVersion.reset();
}

// The holder is asked to stop while the connection is still there. DB itself is kept, closed, so
// its error text can still be read and IsConnected has an object to ask.
void DatabaseController::Close() {
    StopHolder();
    mHistory.reset();
    if (DB)
        DB->Close();
    mSchemaObjects.reset();
    mSchemaObjectsVersion.reset();
}

// Does nothing while the connection is held. The history hears of the commit only when it
// succeeded, and a foreign key switch that was waiting for the transaction to end is tried
// afterwards.
void DatabaseController::Commit() {
    if (DB && !mHeld) {
        DB->Commit();
        if (mHistory && !DB->Error())
            mHistory->Committed();
        ApplyForeignKeys();
    }
}

void DatabaseController::SetEnforceForeignKeys(bool on) {
    // A switch already waiting stays waiting. For example, turning enforcement off inside a
    // transaction sets the flag; a second call with off finds no difference from
    // EnforceForeignKeys, but the flag must survive or the engine would never be told.
    mForeignKeysToApply = mForeignKeysToApply || on != EnforceForeignKeys;
    EnforceForeignKeys = on;
    ApplyForeignKeys();
}

void DatabaseController::ApplyForeignKeys() {
    SQLiteDatabasePtr db = SQLiteDB();
    if (!mForeignKeysToApply || !db || !db->IsConnected() || mHeld || db->InTransaction())
        return;
    mForeignKeysToApply = false;
    db->SQLExecuteOne(EnforceForeignKeys ? "PRAGMA foreign_keys = ON"
                                         : "PRAGMA foreign_keys = OFF");
}

bool DatabaseController::ConnectToSQLite(const FolderItem& file) {
    return Connect(file, false);
}

bool DatabaseController::ConnectReadOnly(const FolderItem& file) {
    return Connect(file, true);
}

// DB is replaced before the opening is tried, so after a failure the controller has the new,
// unopened connection, whose error ErrorMessage reports, and no longer the previous one. The file
// and the schema steps must be set before the connect call.
bool DatabaseController::Connect(const FolderItem& file, bool readOnly) {
    auto db = std::make_shared<SQLiteDatabase>();
    mHistory.reset();
    DB = db;
    mSchemaObjects.reset();
    mSchemaObjectsVersion.reset();
    db->DatabaseFile = file;
    db->ConnectSchemaSteps = ConnectSchemaSteps;
    if (!(readOnly ? db->ConnectReadOnly() : db->Connect()))
        return false;
    // SQLite keeps this setting per connection and not in the file, so it has to be sent again for
    // a new connection.
    if (EnforceForeignKeys)
        db->SQLExecuteOne("PRAGMA foreign_keys = ON");
    // The connection is asked, not the readOnly parameter, so a plain Connect that ended up
    // read-only gets no history either.
    if (!db->IsReadOnly())
        mHistory = std::make_shared<ChangeHistory>(db);
    return true;
}

// Groups what is done during its lifetime under one entry of the history, from Begin here to End
// in the destructor. It borrows the history by plain pointer, so the connection must not be closed
// or replaced while it lives. Without a history it does nothing.
DatabaseController::Change::Change(DatabaseController& controller, ChangeKind kind,
                                   std::string what)
    : mHistory(controller.mHistory.get()) {
    if (mHistory)
        mHistory->Begin(kind, std::move(what));
}

DatabaseController::Change::~Change() {
    if (mHistory)
        mHistory->End();
}

bool DatabaseController::IsReadOnly() const {
    SQLiteDatabasePtr db = SQLiteDB();
    return db && db->IsConnected() && db->IsReadOnly();
}

std::string DatabaseController::ReadOnlyReason() const {
    return "\"" + VisibleText::Of(DatabaseFile().Name()) +
           "\" is open read-only: it can be read but not changed.";
}

bool DatabaseController::IsImmutable() const {
    SQLiteDatabasePtr db = SQLiteDB();
    return db && db->IsConnected() && db->IsImmutable();
}

namespace {

// A database file's header names WAL as its journal (its read and write
// versions are 2). Only a regular file is read: one opened without that
// check could be a pipe, whose open waits for a writer for good.
bool IsWalDatabase(const FolderItem& file) {
    Files::FileReader reader;
    if (reader.Open(file, std::numeric_limits<int64_t>::max() - 1) != Files::ReadStatus::OK)
        return false;
    std::string header;
    header.reserve(20);
    bool done = false;
    // One read may bring fewer bytes than asked for, so reading goes on until 20 bytes are there
    // or the file ends. A shorter file fails the size test below.
    while (header.size() < 20 && !done)
        if (reader.ReadSome(header, 20 - header.size(), done) != Files::ReadStatus::OK)
            return false;
    // The opening text counts 16 bytes with its closing zero byte, so its length is given; a plain
    // C string would stop at 15 and not match. One of the two version bytes being 2 is enough.
    return header.size() == 20 &&
           header.compare(0, 16, std::string("SQLite format 3\0", 16)) == 0 &&
           (header[18] == 2 || header[19] == 2);
}

// Also false for a path that does not exist, which is why the -shm test below asks for existence
// first.
bool Writable(const std::filesystem::path& path) {
    return access(path.c_str(), W_OK) == 0;
}

} // namespace

// Says why a WAL database can only be opened read-only, as the end of a sentence; empty when no
// such reason is found or the file is not a WAL database.
std::string DatabaseController::ReadOnlyOpenReason(const FolderItem& file) {
    if (!file.IsValid() || !IsWalDatabase(file))
        return std::string();
    const std::filesystem::path shm = file.Path().string() + "-shm";
    std::error_code ec;
    if (!Writable(file.Path().parent_path()))
        return "its folder cannot be written, and a WAL database needs its -wal and -shm files "
               "beside it";
    // A missing -shm file is no obstacle, since the folder has just been found writable and the
    // engine can create it there. Only one that exists and cannot be written counts.
    if (std::filesystem::exists(shm, ec) && !Writable(shm))
        return "its -shm file cannot be written, and a WAL database needs its -wal and -shm "
               "files";
    return std::string();
}

// True when a -wal file with content lies beside the database but no -shm file does. The error
// code has to be tested too: on failure file_size returns the largest possible number, so a
// missing -wal would otherwise pass the test for more than 0.
bool DatabaseController::ReadOnlyOpenMissesWal(const FolderItem& file) {
    std::error_code ec;
    const std::string path = file.Path().string();
    return std::filesystem::file_size(path + "-wal", ec) > 0 && !ec &&
           !std::filesystem::exists(path + "-shm", ec);
}

bool DatabaseController::SchemaPending() const {
    SQLiteDatabasePtr db = SQLiteDB();
    return db && db->SchemaPending();
}

bool DatabaseController::ReadSchema() {
    SQLiteDatabasePtr db = SQLiteDB();
    return db && db->ReadSchema();
}

std::optional<std::vector<ForeignKeyCheck::Violation>> DatabaseController::ForeignKeyViolations() {
    SQLiteDatabasePtr db = SQLiteDB();
    if (!db || !db->IsConnected())
        return std::nullopt;
    return ForeignKeyCheck::Run(*db);
}

std::optional<std::string> DatabaseController::ReadSetting(const std::string& name) {
    SQLiteDatabasePtr db = SQLiteDB();
    if (!db || !db->IsConnected())
        return std::nullopt;
    return PragmaSettings::Read(*db, name);
}

PragmaSettings::Result DatabaseController::ApplySetting(const std::string& name,
                                                        const std::string& value,
                                                        const HoldingPtr& holder) {
    SQLiteDatabasePtr db = SQLiteDB();
    PragmaSettings::Result result;
    if (!db || !db->IsConnected()) {
        result.Message = "There is no database.";
        return result;
    }
    // While the connection is held, only the job holding it may change a setting, and it proves
    // this with its Holding. The mController test turns away a Holding that belongs to another
    // controller.
    if (mHeld && !(holder && holder->mController == this)) {
        result.Message = BusyMessage();
        return result;
    }
    if (db->IsReadOnly()) {
        result.Message = "The database is open read-only: its settings cannot be changed.";
        return result;
    }
    return PragmaSettings::Apply(*db, name, value);
}

// Asks the engine once and keeps the answer in mDBEncoding. A database that is not SQLite counts
// as UTF-8 without being asked.
TextEncoding DatabaseController::DBEncoding() {
    if (mDBEncoding)
        return *mDBEncoding;
    TextEncoding encoding = TextEncoding::UTF8;
    if (IsASQLiteDatabase()) {
        std::string answer;
        if (RecordSetPtr rs = DB->SQLSelect("PRAGMA Encoding")) {
            if (!rs->IsEOF())
                answer = rs->IdxField(1).StringValue();
            rs->Close();
        }
        // The first name that matches, as written or as UTF-16 text; any
        // other answer (the empty one of a failed query too) is UTF-16.
        static const std::pair<const char*, TextEncoding> names[] = {
            {"UTF-8", TextEncoding::UTF8},
            {"UTF-16", TextEncoding::UTF16},
            {"UTF-16le", TextEncoding::UTF16LE},
            {"UTF-16be", TextEncoding::UTF16BE},
        };
        encoding = TextEncoding::UTF16;
        // Whole names are compared, so the order does no harm: the answer "UTF-16le" fails against
        // "UTF-8" and "UTF-16" and matches the third entry.
        for (const auto& [name, value] : names) {
            std::string utf16 =
                Text::ConvertEncoding(name, TextEncoding::UTF8, TextEncoding::UTF16);
            if (Text::EqualsIgnoreCase(answer, name) || Text::EqualsIgnoreCase(answer, utf16)) {
                encoding = value;
                break;
            }
        }
    }
    mDBEncoding = encoding;
    return encoding;
}

void DatabaseController::Rollback() {
    // The history hears the engine's rollback itself.
    if (DB && !mHeld) {
        DB->Rollback();
        ApplyForeignKeys();
    }
}

// Tests only that there is a connection object; a closed one passes, and the statement run on it
// reports the failure.
void DatabaseController::RequireConnection() const {
    if (!DB)
        throw NilObjectException("The database controller has no connection");
}

void DatabaseController::SQLExecute(const std::string& sql) {
    RequireConnection();
    DB->SQLExecute(sql);
}

RecordSetPtr DatabaseController::SQLSelect(const std::string& sql) {
    RequireConnection();
    return DB->SQLSelect(sql);
}

FolderItem DatabaseController::DatabaseFile() const {
    SQLiteDatabasePtr db = SQLiteDB();
    return db ? db->DatabaseFile : FolderItem();
}

// The check is built on the file and not on this connection. Null when there is no file on disk or
// the check could not open it, so callers must test the result.
std::unique_ptr<StatementCheck> DatabaseController::NewStatementCheck() const {
    const FolderItem file = DatabaseFile();
    if (!file.IsValid() || !file.Exists())
        return nullptr;
    auto check = std::make_unique<StatementCheck>(file);
    if (!check->IsOpen())
        return nullptr;
    return check;
}

bool DatabaseController::IsConnected() const {
    SQLiteDatabasePtr db = SQLiteDB();
    return db && db->IsConnected();
}

bool DatabaseController::IsBusy() const {
    SQLiteDatabasePtr db = SQLiteDB();
    return db && db->IsBusy();
}

int DatabaseController::ErrorCode() const {
    return DB ? DB->ErrorCode() : 0;
}

std::string DatabaseController::OutcomeText() const {
    if (!Error())
        return "Command completed successfully";
    return std::to_string(DB->ErrorCode()) + ": " + DB->ErrorMessage();
}

bool DatabaseController::ReportError(StatusTextSink* status) const {
    return SchemaHelpers::ReportDatabaseError(DB, status);
}

// The handler is set on the present connection object, and Connect makes a new one, so it has to
// be set again after connecting. Without a SQLite connection the call has no effect.
void DatabaseController::SetTransactionEndedHandler(
    std::function<void(const std::string&)> handler) {
    if (SQLiteDatabasePtr db = SQLiteDB())
        db->SetTransactionEndedHandler(std::move(handler));
}

void DatabaseController::SetDamageHandler(std::function<void(const std::string&)> handler) {
    if (SQLiteDatabasePtr db = SQLiteDB())
        db->SetDamageHandler(std::move(handler));
}

namespace {
// Turns a missing connection into an exception. The reference does not keep the connection alive,
// DB does, so it must not be used after DB has been replaced.
SQLiteDatabase& Require(const SQLiteDatabasePtr& db) {
    if (!db)
        throw NilObjectException("The database controller has no SQLite connection");
    return *db;
}
} // namespace

// Does not look at mHeld, so the job that holds the connection can run its own statements through
// it.
bool DatabaseController::SQLExecuteOne(const std::string& sql) {
    return Require(SQLiteDB()).SQLExecuteOne(sql);
}

RecordSetPtr DatabaseController::SQLSelectOne(const std::string& sql) {
    return Require(SQLiteDB()).SQLSelectOne(sql);
}

bool DatabaseController::SQLExecuteBound(const std::string& sql,
                                         const std::vector<Variant>& params) {
    return Require(SQLiteDB()).SQLExecuteBound(sql, params);
}

RecordSetPtr DatabaseController::SQLSelectBound(const std::string& sql,
                                                const std::vector<Variant>& params) {
    return Require(SQLiteDB()).SQLSelectBound(sql, params);
}

// The first column of the first row. None means the query failed or gave no row; a NULL found in
// the row is still returned as a value, so the two can be told apart.
std::optional<Variant> DatabaseController::FirstValue(const std::string& sql) {
    SQLiteDatabasePtr db = SQLiteDB();
    if (!db || !db->IsConnected())
        return std::nullopt;
    RecordSetPtr rs = db->SQLSelectOne(sql);
    if (!rs || db->Error() || rs->IsEOF() || rs->FieldCount() < 1)
        return std::nullopt;
    Variant value = rs->IdxField(1).Value();
    rs->Close();
    return value;
}

std::optional<Variant> DatabaseController::PragmaValue(const std::string& name) {
    if (name.empty())
        return std::nullopt;
    for (char c : name)
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_')
            return std::nullopt;
    return FirstValue("PRAGMA " + name);
}

std::optional<DatabaseController::ChangeStamp> DatabaseController::Changes() {
    SQLiteDatabasePtr db = SQLiteDB();
    // None means that the state could not be read just now, because a statement is running or the
    // file is locked, and not that nothing has changed.
    if (!db || !db->Handle() || db->IsBusy())
        return std::nullopt;
    // Asked often: another program's lock makes it fail at once rather than
    // wait the connection's time-out.
    sqlite3_busy_timeout(db->Handle(), 0);
    const std::optional<int64_t> version = db->SchemaVersion();
    // Put back before the version is tested, so the early return does not leave the connection
    // without its waiting time.
    sqlite3_busy_timeout(db->Handle(), db->BusyTimeoutMs);
    if (!version)
        return std::nullopt;
    ChangeStamp stamp;
    stamp.changes = db->TotalChanges();
    stamp.schemaVersion = *version;
    stamp.inTransaction = db->InTransaction();
    const FolderItem file = db->DatabaseFile;
    stamp.fileLength = file.Exists() ? file.Length() : 0;
    return stamp;
}

std::optional<int64_t> DatabaseController::SchemaVersion() {
    SQLiteDatabasePtr db = SQLiteDB();
    return db ? db->SchemaVersion() : std::nullopt;
}

std::optional<std::string> DatabaseController::SQLiteVersion() {
    std::optional<Variant> v = FirstValue("SELECT sqlite_version()");
    return v ? std::optional<std::string>(v->StringValue()) : std::nullopt;
}

// False also when the count could not be read, so a failure is not taken for an empty database.
bool DatabaseController::IsSchemaEmpty() {
    std::optional<Variant> v = FirstValue("SELECT COUNT(*) FROM sqlite_master");
    return v && v->Int64Value() == 0;
}

// Creation order is read afresh on each call. The other order comes from the shared list: the
// vector is copied but its pointers lead to the same objects, so a caller must not alter them.
std::optional<std::vector<DBObjectPtr>> DatabaseController::SchemaObjects(bool creationOrder) {
    if (!IsASQLiteDatabase())
        return std::nullopt;
    if (creationOrder)
        return SchemaHelpers::GetSchemaObjects(DB, DBEncoding(), true);
    if (SharedSchemaObjectsPtr shared = SharedSchemaObjects())
        return *shared;
    return std::nullopt;
}

DatabaseController::SharedSchemaObjectsPtr DatabaseController::SharedSchemaObjects() {
    if (!IsASQLiteDatabase())
        return nullptr;
    std::optional<int64_t> version = SchemaVersion();
    // The schema version changes with the schema, so an equal version means the kept list still
    // holds. A version that could not be read never matches.
    if (version && version == mSchemaObjectsVersion)
        return mSchemaObjects;
    auto objects = SchemaHelpers::GetSchemaObjects(DB, DBEncoding());
    if (!objects)
        return nullptr;
    auto shared = std::make_shared<const std::vector<DBObjectPtr>>(std::move(*objects));
    // Kept only if the version is the same after the reading as before it. If it was 7 before and
    // 8 after, the list may mix both states: it is still returned, but the next call reads again.
    if (version && !DB->Error() && SchemaVersion() == version) {
        mSchemaObjects = shared;
        mSchemaObjectsVersion = version;
    }
    return shared;
}

std::optional<std::vector<DBColumnPtr>> DatabaseController::TableColumns(const std::string& table) {
    return SchemaHelpers::GetTableColumns(DB, table);
}

std::optional<std::vector<std::string>>
DatabaseController::TableColumnNames(const DBObject& table) {
    // The names come from the table's own SQL where it can be parsed, with generated columns left
    // out because they cannot be given values. Otherwise, as for a virtual table, the columns the
    // engine reports are used.
    std::string error;
    if (std::optional<TableDefinition> def = TableDefinition::Parse(table.SQL, error)) {
        std::vector<std::string> names;
        names.reserve(def->Columns.size());
        for (const ColumnDef& column : def->Columns)
            if (column.Generated.empty())
                names.push_back(column.Name);
        return names;
    }
    auto columns = TableColumns(table.Name);
    if (!columns)
        return std::nullopt;
    std::vector<std::string> names;
    names.reserve(columns->size());
    for (const DBColumnPtr& column : *columns)
        names.push_back(column->Name);
    return names;
}

std::optional<std::vector<std::string>> DatabaseController::ShadowTableNames() {
    return SchemaHelpers::GetShadowTableNames(DB);
}

std::optional<std::vector<DBColumnPtr>> DatabaseController::ObjectColumns(const DBObject& object) {
    if (!IsASQLiteDatabase() || !(object.IsTable() || object.IsView()))
        return std::nullopt;
    return SchemaHelpers::GetTableColumns(DB, object.Name);
}

std::optional<std::vector<DBIndexPtr>> DatabaseController::TableIndexes(const DBObject& table) {
    if (!IsASQLiteDatabase() || !table.IsTable())
        return std::nullopt;
    return SchemaHelpers::GetTableIndexes(DB, table.Name);
}

std::optional<std::vector<std::string>> DatabaseController::IndexColumns(const DBIndex& index) {
    if (!IsASQLiteDatabase())
        return std::nullopt;
    // None is returned only without a SQLite database; an index whose columns could not be read
    // gives an empty list.
    std::vector<std::string> names;
    if (auto columns = SchemaHelpers::GetIndexColumns(DB, index.Name)) {
        for (const DBIndexedColumnPtr& c : *columns) {
            names.push_back(c->Name);
            Cooperative::YieldPoint();
        }
    }
    return names;
}

std::optional<std::string> DatabaseController::ColumnCollation(const std::string& table,
                                                               const std::string& column) {
    SQLiteDatabasePtr db = SQLiteDB();
    if (!db)
        return std::nullopt;
    const char* collation = nullptr;
    // Looks in the main database only, so a temporary or attached table is not found and gives
    // none. The name belongs to the engine and is copied into a string before returning.
    if (sqlite3_table_column_metadata(db->Handle(), "main", table.c_str(), column.c_str(), nullptr,
                                      &collation, nullptr, nullptr, nullptr) != SQLITE_OK)
        return std::nullopt;
    return std::string(collation ? collation : "BINARY");
}

bool DatabaseController::IsIntegerPrimaryKey(const DBObject& table, const std::string& column) {
    SQLiteDatabasePtr db = SQLiteDB();
    if (!db)
        return false;
    RecordSetPtr rs = db->FieldSchema(table.Name);
    if (!rs)
        return false;
    for (; !rs->IsEOF(); rs->MoveNext()) {
        // Fields 1 to 3 of the row are the column's name, its type and whether it is in the
        // primary key. This is a first filter; the engine's rowid alias decides below.
        if (Text::EqualsIgnoreCase(rs->IdxField(1).StringValue(), column) &&
            rs->IdxField(2).IntegerValue() == int(FieldType::Int64) &&
            rs->IdxField(3).BooleanValue()) {
            // Declared INTEGER PRIMARY KEY is not enough: the key of a WITHOUT
            // ROWID table, one column of a composite key or a key declared
            // DESC does not alias the rowid, and leaving such a column out
            // of an insertion would lose its value.
            rs->Close();
            return Text::EqualsIgnoreCase(db->RowIDAliasColumn(table.Name), column);
        }
        Cooperative::YieldPoint();
    }
    rs->Close();
    return false;
}

// Drops tables and views only. False can also mean another kind of object or a held connection,
// and in those cases nothing was run, so the connection's error does not explain it.
bool DatabaseController::DropObject(const DBObject& object) {
    RequireConnection();
    std::string sql;
    if (object.IsTable())
        sql = "DROP TABLE ";
    else if (object.IsView())
        sql = "DROP VIEW ";
    else
        return false;
    if (mHeld)
        return false;
    sql += GlobalHelpers::BracketIdentifier(object.Name);
    // A statement built from a name must stay one statement.
    if (SQLiteDatabasePtr db = SQLiteDB())
        return db->SQLExecuteOne(sql);
    DB->SQLExecute(sql);
    return !DB->Error();
}

bool DatabaseController::RenameTable(const std::string& oldName, const std::string& newName) {
    return SchemaHelpers::RenameTable(DB, oldName, newName);
}

void DatabaseController::Vacuum() {
    SchemaHelpers::VacuumDatabase(DB);
}

std::optional<TableDefinition> DatabaseController::ReadTableDefinition(const std::string& table,
                                                                       std::string& error) {
    return TableDefinition::Read(Require(SQLiteDB()), table, error);
}

TableRebuild::Plan DatabaseController::PlanTableChange(const TableDefinition& before,
                                                       const TableDefinition& after) {
    return TableRebuild::MakePlan(Require(SQLiteDB()), before, after);
}

TableRebuild::Outcome DatabaseController::ChangeTable(const TableDefinition& before,
                                                      const TableDefinition& after) {
    SQLiteDatabase& db = Require(SQLiteDB());
    // A held connection is reported in the outcome's message, while a missing one throws from
    // Require above.
    if (mHeld) {
        TableRebuild::Outcome outcome;
        outcome.Message = BusyMessage();
        return outcome;
    }
    return TableRebuild::Apply(db, before, after);
}

DatabaseCompare::Comparison
DatabaseController::CompareWith(const FolderItem& other,
                                const std::function<bool(int64_t, int64_t)>& progress) {
    DatabaseCompare::Comparison none;
    if (!SQLiteDB() || !IsConnected()) {
        none.Error = "The database is not open";
        return none;
    }
    // Passes the file and not the connection, which is why mHeld is not tested here.
    return DatabaseCompare::Compare(DatabaseFile(), other, progress);
}

namespace {
// Counts the rows that break a foreign key in the whole database, or -1 when the check gives no
// answer.
int64_t ForeignKeyProblems(SQLiteDatabase& db) {
    auto rows = db.SQLSelectOne("SELECT count(*) FROM pragma_foreign_key_check");
    int64_t n = rows && !rows->IsEOF() ? rows->RowInt64(1) : -1;
    if (rows)
        rows->Close();
    return n;
}
} // namespace

// Runs the statements as one unit: all of them take effect or none does. When foreign keys are
// enforced it switches them off, runs the statements, checks that no new violations appeared,
// commits and switches them on again. Returns false with the reason in error.
bool DatabaseController::ApplyStatements(const std::vector<std::string>& statements,
                                         std::string& error, const HoldingPtr& holder) {
    SQLiteDatabase& db = Require(SQLiteDB());
    if (mHeld && !holder) {
        error = BusyMessage();
        return false;
    }
    // An answer that cannot be read counts as not enforced.
    const bool enforced = PragmaValue("foreign_keys").value_or(Variant(0)).Int64Value() == 1;
    if (enforced && db.InTransaction()) {
        error = "Commit or roll back the pending changes first: the changes run with foreign "
                "keys switched off, which needs no open transaction";
        return false;
    }
    // Violations that were there before are not held against the statements: with 3 before, 3
    // afterwards pass and 4 undo everything.
    const int64_t problemsBefore = enforced ? ForeignKeyProblems(db) : 0;
    if (enforced)
        db.SQLExecuteOne("PRAGMA foreign_keys = OFF");
    bool ok = true;
    {
        Unit unit(*this);
        if (!unit.IsActive()) {
            error = "The changes cannot begin: " + ErrorReason();
            ok = false;
        }
        try {
            for (size_t i = 0; ok && i < statements.size(); ++i) {
                if (!db.SQLExecuteOne(statements[i])) {
                    // Statements are numbered from 1, and at most 300 bytes of the text are shown.
                    // ErrorReason must be read here, before Undo runs on the same connection.
                    error = "Statement " + std::to_string(i + 1) + " failed: " + ErrorReason() +
                            "\n" + statements[i].substr(0, 300);
                    ok = false;
                }
                Cooperative::YieldPoint();
            }
        } catch (...) {
            // A stopped thread leaves nothing of the work behind.
            unit.Undo();
            if (enforced)
                db.SQLExecuteOne("PRAGMA foreign_keys = ON");
            throw;
        }
        // Checked while the unit is still open, so that the work can still be undone.
        if (ok && enforced && ForeignKeyProblems(db) > problemsBefore) {
            error = "The changes break foreign keys (PRAGMA foreign_key_check lists them): "
                    "nothing was changed";
            ok = false;
        }
        if (ok)
            unit.Keep();
        else
            unit.Undo();
    }
    if (enforced) {
        // With enforcement on, no transaction was open at the start, so this commits nothing but
        // the statements above. The connection's own Commit is called because the controller's
        // does nothing while the connection is held, as it is when a holder is passed. With
        // enforcement off this step is skipped, and changes already pending stay pending.
        if (ok) {
            db.Commit();
            if (db.Error()) {
                error = CommitFailureMessage();
                ok = false;
            }
        }
        db.SQLExecuteOne("PRAGMA foreign_keys = ON");
    }
    return ok;
}

// Opens a savepoint, which also works inside a transaction that is already open. Opening can fail
// without an exception, so IsActive must be asked before any work is done; throws without a SQLite
// connection.
DatabaseController::Unit::Unit(DatabaseController& controller)
    : mSavepoint(std::make_unique<SQLiteSavepoint>(Require(controller.SQLiteDB()))) {}

DatabaseController::Unit::~Unit() = default;

bool DatabaseController::Unit::IsActive() const {
    return mSavepoint->IsActive();
}

void DatabaseController::Unit::Keep() {
    mSavepoint->Keep();
}

bool DatabaseController::Unit::Undo() {
    return mSavepoint->Undo();
}

bool DatabaseController::Unit::HasWritten() const {
    return mSavepoint->HasWritten();
}

namespace {
constexpr const char* kNotOpen = "The database is not open";
} // namespace

// Empty when an import or export may start. The caller must already hold this controller's
// connection: a free one is refused with kNotHeld, one held by another job with BusyMessage.
std::string DatabaseController::TransferRefusal(const HoldingPtr& holder) const {
    SQLiteDatabasePtr db = SQLiteDB();
    if (!db || !db->IsConnected())
        return kNotOpen;
    if (holder && holder->mController == this && mHeld)
        return "";
    return mHeld ? BusyMessage() : kNotHeld;
}

CsvImportResult DatabaseController::ImportCsv(const HoldingPtr& holder, const FolderItem& file,
                                              const CsvImportOptions& options,
                                              const ImportProgress& progress) {
    std::string refusal = TransferRefusal(holder);
    if (!refusal.empty()) {
        CsvImportResult r;
        r.Error = std::move(refusal);
        return r;
    }
    // Begun only after the refusal test, so a refused import leaves no entry in the history. It
    // lasts until Run has returned, which puts the whole import under one entry.
    Change change(*this, ChangeKind::Import, "Import " + file.Name());
    return CsvImporter::Run(*SQLiteDB(), file, options, progress);
}

// The common gate of the four exports below. run is called only when TransferRefusal found
// nothing, which also proves that SQLiteDB is not null here; otherwise the refusal comes back as
// the result's error.
template <class F> ExportResult DatabaseController::OnExport(const HoldingPtr& holder, F run) {
    std::string refusal = TransferRefusal(holder);
    if (!refusal.empty()) {
        ExportResult r;
        r.Error = std::move(refusal);
        return r;
    }
    return run(*SQLiteDB());
}

ExportResult DatabaseController::QueryAsCsv(const HoldingPtr& holder, const std::string& sql,
                                            const FolderItem& file, const CsvExportOptions& options,
                                            const ExportProgress& progress) {
    return OnExport(holder, [&](SQLiteDatabase& db) {
        return DataExport::QueryAsCsv(db, sql, file, options, progress);
    });
}

ExportResult DatabaseController::TableAsCsv(const HoldingPtr& holder, const std::string& table,
                                            const FolderItem& file, const CsvExportOptions& options,
                                            const ExportProgress& progress) {
    return OnExport(holder, [&](SQLiteDatabase& db) {
        return DataExport::TableAsCsv(db, table, file, options, progress);
    });
}

ExportResult DatabaseController::TablesAsJson(const HoldingPtr& holder,
                                              const std::vector<std::string>& tables,
                                              const FolderItem& file,
                                              const ExportProgress& progress) {
    return OnExport(holder, [&](SQLiteDatabase& db) {
        return DataExport::TablesAsJson(db, tables, file, progress);
    });
}

ExportResult DatabaseController::SqlDump(const HoldingPtr& holder, const DumpOptions& options,
                                         const FolderItem& file, const ExportProgress& progress) {
    return OnExport(holder, [&](SQLiteDatabase& db) {
        return DataExport::SqlDump(db, options, file, progress);
    });
}

// Null when the connection is already held. Otherwise the hold passes to the SQLRun, so the
// connection stays taken until the run lets go of it.
std::unique_ptr<SQLRun> DatabaseController::BeginRun(const std::string& what,
                                                     std::function<void()> stop) {
    HoldingPtr holding = Hold(what, std::move(stop));
    if (!holding)
        return nullptr;
    return std::unique_ptr<SQLRun>(new SQLRun(*this, std::move(holding)));
}

// Uses a connection of its own, so the controller's stays as it is. It is closed before returning,
// and the new file still has to be opened with ConnectToSQLite.
bool DatabaseController::CreateDatabaseFile(const FolderItem& file) {
    SQLiteDatabase db;
    db.DatabaseFile = file;
    bool created = db.CreateDatabaseFile();
    db.Close();
    return created;
}
