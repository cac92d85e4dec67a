#include "platform/SQLiteDatabase.h"

#include "platform/CooperativeDetail.h"
#include "platform/Exceptions.h"
#include "platform/Hex.h"
#include "platform/Invariant.h"
#include "platform/SQLiteHeap.h"
#include "platform/Text.h"
#include "platform/Thread.h"
#include "platform/Yield.h"
#include "sql/SqlQuote.h"
#include "sql/SqlScript.h"

#include <sqlite3.h>

#include <algorithm>
#include <bit>
#include <filesystem>
#include <limits>
#include <sys/stat.h>

// ---------------------------------------------------------------- errors

void DatabaseCore::ClearError() {
    refusedFile.clear();
    error = false;
    errorCode = 0;
    errorMessage.clear();
    errorOffset = -1;
}

void DatabaseCore::SetError(int code, const std::string& message) {
    ++failures;
    error = true;
    errorCode = code;
    errorMessage = message;
    errorOffset = -1;
    if ((code == SQLITE_CORRUPT || code == SQLITE_NOTADB) && damageSeen)
        damageSeen(message);
}

bool DatabaseCore::Busy() {
    if (yieldingSteps == 0)
        return false;
    SetError(SQLITE_BUSY, "The database is busy: a statement is still running");
    return true;
}

void DatabaseCore::AfterFailedStep(bool began, bool wasOpen) {
    if (!db || sqlite3_get_autocommit(db)) {
        if (wasOpen && !unitTransaction && transactionEnded)
            transactionEnded(errorMessage);
        return;
    }
    if (began)
        sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
}

void DatabaseCore::SetErrorFromDB(int code) {
    // A statement the read-only connection's authorizer refused says why.
    if ((code & 0xFF) == SQLITE_AUTH && !refusedFile.empty()) {
        std::string why = std::move(refusedFile);
        refusedFile.clear();
        SetError(SQLITE_AUTH, why);
        return;
    }
    SetError(code & 0xFF, db ? sqlite3_errmsg(db) : sqlite3_errstr(code));
}

bool Database::Error() const {
    return mCore->error;
}
int Database::ErrorCode() const {
    return mCore->errorCode;
}
std::string Database::ErrorMessage() const {
    return mCore->errorMessage;
}

// ---------------------------------------------------------------- helpers

namespace {

bool ExemptFromImplicitBegin(const std::string& kw) {
    static const char* const exempt[] = {"VACUUM", "PRAGMA", "ATTACH",   "DETACH",    "BEGIN",
                                         "COMMIT", "END",    "ROLLBACK", "SAVEPOINT", "RELEASE"};
    for (const char* e : exempt)
        if (kw == e)
            return true;
    return false;
}

using Sql::Quote;

FieldType FieldTypeOf(const std::string& declared) {
    std::string t = Text::Uppercase(declared);
    if (t.empty())
        return FieldType::Blob;
    if (t.find("BOOL") != std::string::npos)
        return FieldType::Boolean;
    if (t == "INTEGER")
        return FieldType::Int64;
    if (t.find("INT") != std::string::npos)
        return FieldType::Integer;
    if (t.find("CHAR") != std::string::npos || t.find("CLOB") != std::string::npos ||
        t.find("TEXT") != std::string::npos)
        return FieldType::Text;
    if (t.find("BLOB") != std::string::npos)
        return FieldType::Blob;
    if (t.find("TIMESTAMP") != std::string::npos || t.find("DATETIME") != std::string::npos)
        return FieldType::TimeStamp;
    if (t.find("DATE") != std::string::npos)
        return FieldType::Date;
    if (t.find("REAL") != std::string::npos || t.find("FLOA") != std::string::npos ||
        t.find("DOUB") != std::string::npos)
        return FieldType::Double;
    return FieldType::Decimal;
}

// Binds values to "?1".."?n" with the SQLite type that fits each kind.
int BindValues(sqlite3_stmt* stmt, const std::vector<Variant>& params) {
    for (size_t i = 0; i < params.size(); ++i) {
        const Variant& v = params[i];
        int at = int(i + 1), rc;
        switch (v.GetType()) {
        case Variant::Type::Nil:
            rc = sqlite3_bind_null(stmt, at);
            break;
        case Variant::Type::Int32:
        case Variant::Type::Int64:
        case Variant::Type::Boolean:
            rc = sqlite3_bind_int64(stmt, at, v.Int64Value());
            break;
        case Variant::Type::Single:
        case Variant::Type::Double:
        case Variant::Type::Currency:
            rc = sqlite3_bind_double(stmt, at, v.DoubleValue());
            break;
        case Variant::Type::Data: {
            std::string b = v.DataValue();
            rc = sqlite3_bind_blob64(stmt, at, b.data(), b.size(), SQLITE_TRANSIENT);
            break;
        }
        default: {
            std::string s = v.StringValue();
            rc = sqlite3_bind_text64(stmt, at, s.data(), s.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
            break;
        }
        }
        if (rc != SQLITE_OK)
            return rc;
    }
    return SQLITE_OK;
}

// How the rowid of a table can be named. A real column may take any of the
// names rowid, _rowid_ and oid and so hide the rowid under that name; the
// engine resolves the rowid to the column that aliases it (its INTEGER
// PRIMARY KEY) when there is one, and reports that column as the origin of
// a result that reads the rowid.
struct RowIDNames {
    std::vector<std::string> Columns; // the table's real columns
    std::string Alias;                // the aliasing column, or empty
    const char* Free = nullptr;       // the first rowid name no column takes
    bool Taken(std::string_view name) const {
        for (const std::string& c : Columns)
            if (Text::EqualsIgnoreCase(c, name))
                return true;
        return false;
    }
};

// Reads the names of the table (in the schema when one is given) without
// touching the connection's error state. False when the table does not
// exist or has no rowid that can be named (a view, a WITHOUT ROWID table, or
// every rowid name taken by a column).
bool ReadRowIDNames(sqlite3* db, const char* schema, const std::string& table, RowIDNames& out) {
    auto prepare = [db](const std::string& sql) {
        sqlite3_stmt* stmt = nullptr;
        if (sqlite3_prepare_v2(db, sql.c_str(), int(sql.size() + 1), &stmt, nullptr) != SQLITE_OK) {
            sqlite3_finalize(stmt);
            stmt = nullptr;
        }
        return stmt;
    };
    std::string qualified = (schema ? Quote(schema) + "." : std::string());
    sqlite3_stmt* info = prepare("PRAGMA " + qualified + "table_info(" + Quote(table) + ")");
    if (!info)
        return false;
    std::string candidate;
    int keyColumns = 0;
    while (sqlite3_step(info) == SQLITE_ROW) {
        auto text = [info](int i) {
            const unsigned char* t = sqlite3_column_text(info, i);
            return std::string(t ? reinterpret_cast<const char*>(t) : "");
        };
        out.Columns.push_back(text(1));
        if (sqlite3_column_int64(info, 5) != 0) {
            ++keyColumns;
            if (Text::EqualsIgnoreCase(text(2), "INTEGER"))
                candidate = out.Columns.back();
        }
    }
    sqlite3_finalize(info);
    if (out.Columns.empty())
        return false;
    for (const char* special : {"rowid", "_rowid_", "oid"})
        if (!out.Taken(special)) {
            out.Free = special;
            break;
        }
    if (!out.Free)
        return false;
    sqlite3_stmt* probe =
        prepare(std::string("SELECT ") + out.Free + " FROM " + qualified + Quote(table));
    if (!probe)
        return false; // no rowid at all
    // A single INTEGER key that the engine does not resolve rowid to (a key
    // declared INTEGER PRIMARY KEY DESC) is no alias.
    const char* origin = sqlite3_column_origin_name(probe, 0);
    if (keyColumns == 1 && !candidate.empty() && origin &&
        Text::EqualsIgnoreCase(origin, candidate))
        out.Alias = candidate;
    sqlite3_finalize(probe);
    return true;
}

// How many virtual machine steps a statement runs between two calls of the
// progress handler: a few microseconds of work.
constexpr int kProgressSteps = 1000;
// While the schema is read: one schema record takes about seven steps, and
// a record of a big schema a long time (the engine's look-up of each name
// grows with the number of names: near 0.4 ms each at 100,000), so the
// reader looks at its slice every few records.
constexpr int kSchemaProgressSteps = 25;

} // namespace

// ---------------------------------------------------------------- connection

// A long single statement on a cooperative thread yields from inside its
// step, so the window goes on painting and answering. Whatever other
// contexts do with the connection meanwhile (they are refused as busy) does
// not change the error state the statement finds when it goes on. A killed
// thread's yield raises ThreadEndException, which must not cross SQLite's
// frames: the statement is brought to its end instead (StopStatement), and
// the next yield point after the step raises it again. On the main thread
// nothing yields here: a handler must not turn the event loop.
int SQLiteDatabase::ProgressYield(void* data) {
    auto* core = static_cast<Core*>(data);
    if (core->stepBudget > 0 && --core->stepBudget == 0) {
        core->budgetSpent = true;
        return 1;
    }
    Thread* thread = Thread::Current();
    if (!thread)
        return 0;
    if (Cooperative::Detail::CurrentKilled())
        return core->StopStatement();
    ++core->yieldingSteps;
    core->yieldingThread = thread->weak_from_this();
    const bool error = core->error;
    const int errorCode = core->errorCode;
    std::string errorMessage = core->errorMessage;
    bool killed = false;
    try {
        Cooperative::YieldPoint();
    } catch (const ThreadEndException&) {
        killed = true;
    }
    core->error = error;
    core->errorCode = errorCode;
    core->errorMessage = std::move(errorMessage);
    if (--core->yieldingSteps == 0)
        core->yieldingThread.reset();
    return killed ? core->StopStatement() : 0;
}

// How many more calls of the progress handler a stopped statement that
// writes gets to reach its next record before it is interrupted after all:
// a few milliseconds of work.
static constexpr int kStopGraceCalls = 2000;

// An interrupted statement that writes takes the whole transaction with it
// (the engine rolls everything back on SQLITE_INTERRUPT), and so also what
// was pending before the statement. So a stopped statement that writes is
// made to fail at its next record instead: with the length limit at one
// byte that record is too big, an ordinary error that undoes the statement
// alone. One that makes no record for a while is interrupted after all. A
// statement that only reads is interrupted at once: that undoes nothing.
int DatabaseCore::StopStatement() {
    if (!db)
        return 1;
    if (stopSavedLengthLimit < 0) {
        bool writes = false;
        for (sqlite3_stmt* s = sqlite3_next_stmt(db, nullptr); s; s = sqlite3_next_stmt(db, s))
            writes = writes || (sqlite3_stmt_busy(s) && !sqlite3_stmt_readonly(s));
        if (!writes || sqlite3_get_autocommit(db))
            return 1;
        stopSavedLengthLimit = sqlite3_limit(db, SQLITE_LIMIT_LENGTH, 1);
        stopCalls = 0;
        return 0;
    }
    return ++stopCalls > kStopGraceCalls ? 1 : 0;
}

void DatabaseCore::EndStop(int rc) {
    if (stopSavedLengthLimit < 0)
        return;
    if (db)
        sqlite3_limit(db, SQLITE_LIMIT_LENGTH, stopSavedLengthLimit);
    stopSavedLengthLimit = -1;
    stopCalls = 0;
    if (rc != SQLITE_ROW && rc != SQLITE_DONE && rc != SQLITE_OK)
        SetError(SQLITE_INTERRUPT, "interrupted");
}

SQLiteDatabase::~SQLiteDatabase() {
    Close();
}

namespace {

// The file: URI of an absolute path, every byte but the unreserved ones and
// "/" escaped, so that nothing in the name reads as a query or an authority.
std::string FileUri(const std::string& path, const char* query) {
    std::string uri = "file://";
    for (unsigned char c : path) {
        const bool letterOrDigit =
            (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
        if (letterOrDigit || c == '/' || c == '-' || c == '.' || c == '_' || c == '~') {
            uri += char(c);
        } else {
            uri += '%';
            uri += Hex::Digit(c >> 4);
            uri += Hex::Digit(c);
        }
    }
    return uri + "?" + query;
}

// The authorizer of a read-only connection: it writes no file anywhere.
// Its own file and any file attached to it are opened read-only by the
// engine (the ATTACH of a file that is not there fails), but VACUUM INTO
// attaches its output to create and write it, naming it as a literal: an
// ATTACH of a literal name is let through only for a temporary or
// in-memory database, or for a file that exists with content (which the
// engine opens read-only, and which VACUUM INTO refuses to write over). A
// URI, whose file cannot be told before it is opened, is refused too; a
// name the statement computes or binds is left to the engine's read-only
// open.
int RefuseNewFiles(void* data, int action, const char* file, const char*, const char*,
                   const char*) {
    if (action != SQLITE_ATTACH || !file)
        return SQLITE_OK;
    const std::string name = file;
    if (name.empty() || name == ":memory:")
        return SQLITE_OK;
    struct stat st;
    if (!Text::StartsWith(name, "file:", true) && ::stat(file, &st) == 0 && S_ISREG(st.st_mode) &&
        st.st_size > 0)
        return SQLITE_OK;
    static_cast<DatabaseCore*>(data)->refusedFile =
        "The database is open read-only, so no file is made or written: the statement would "
        "write \"" +
        name + "\".";
    return SQLITE_DENY;
}

} // namespace

bool SQLiteDatabase::Open(int flags, bool immutable) {
    Close();
    mCore->ClearError();
    mReadOnly = (flags & SQLITE_OPEN_READONLY) != 0;
    mImmutable = false;
    if (!EncryptionKey.empty()) {
        mCore->SetError(SQLITE_MISUSE, "Encrypted databases are not supported");
        return false;
    }
    if (!DatabaseFile.IsValid()) {
        mCore->SetError(SQLITE_CANTOPEN, "No database file was given");
        return false;
    }
    // The engine takes a name that begins with "file:" as a URI, whose
    // query can change how the file is opened, and ":memory:" as no file at
    // all. An absolute path begins with "/" and is always the file itself;
    // SQLITE_OPEN_URI is never passed.
    std::error_code ec;
    std::filesystem::path path = std::filesystem::absolute(DatabaseFile.Path(), ec);
    if (ec) {
        mCore->SetError(SQLITE_CANTOPEN, "The database file's path cannot be resolved");
        return false;
    }
    // Only a regular file is a database: the engine would wait on a pipe
    // for good (no signal ends that wait) and read a device without end.
    // A file that is not there yet is left to the engine (it never creates
    // one here except for CreateDatabaseFile).
    if (struct stat st; ::stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
        mCore->SetError(SQLITE_CANTOPEN, NotRegularFileMessage);
        return false;
    }
    flags &= ~SQLITE_OPEN_URI;
    std::string name = path.string();
    if (immutable) {
        name = FileUri(name, "immutable=1");
        flags |= SQLITE_OPEN_URI;
    }
    // Every connection is used on the one OS thread the program's threads
    // (fibers) share, so the engine's per-connection mutex guards nothing;
    // taking it on every call costs a load of many rows a tenth of its time.
    flags |= SQLITE_OPEN_NOMUTEX;
    // Before the engine's first use: its own heap (SQLiteHeap.h), and no
    // count of the memory it holds, which nothing here reads and which takes
    // a global mutex at every allocation (a recorded change makes several).
    SQLiteHeap::Install();
    static const bool uncounted = sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0) == SQLITE_OK;
    (void)uncounted;
    sqlite3* db = nullptr;
    int rc = sqlite3_open_v2(name.c_str(), &db, flags, nullptr);
    if (rc != SQLITE_OK) {
        mCore->SetError(rc & 0xFF, db ? sqlite3_errmsg(db) : sqlite3_errstr(rc));
        sqlite3_close_v2(db);
        return false;
    }
    sqlite3_db_config(db, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
    sqlite3_db_config(db, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr);
    sqlite3_db_config(db, SQLITE_DBCONFIG_ENABLE_LOAD_EXTENSION, 0, nullptr);
    sqlite3_busy_timeout(db, BusyTimeoutMs);
    sqlite3_progress_handler(db, kProgressSteps, &ProgressYield, mCore.get());
    // Reading the schema proves the file is a database (and not encrypted or
    // damaged at its header) before anyone relies on the connection. Under
    // a limit, a read stopped by it has read the header under a lock: the
    // rest is left for later (ReadSchema).
    mCore->stepBudget =
        ConnectSchemaSteps > 0 ? std::max<int64_t>(1, ConnectSchemaSteps / kProgressSteps) : 0;
    mCore->budgetSpent = false;
    rc = sqlite3_exec(db, "SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr);
    const bool spent = mCore->budgetSpent;
    mCore->stepBudget = 0;
    mCore->budgetSpent = false;
    if (rc != SQLITE_OK && !(spent && rc == SQLITE_INTERRUPT)) {
        mCore->SetError(rc & 0xFF, sqlite3_errmsg(db));
        sqlite3_close_v2(db);
        return false;
    }
    mSchemaPending = rc != SQLITE_OK;
    mCore->db = db;
    mImmutable = immutable;
    // A file that cannot be written opens read-only even when asked for
    // reading and writing: the connection says so from the start, not at
    // the first write.
    if (!mReadOnly && sqlite3_db_readonly(db, "main") == 1)
        mReadOnly = true;
    if (mReadOnly)
        sqlite3_set_authorizer(db, &RefuseNewFiles, mCore.get());
    return true;
}

bool SQLiteDatabase::ReadSchema() {
    if (!RequireConnection())
        return false;
    mCore->ClearError();
    if (!mSchemaPending)
        return true;
    sqlite3* db = mCore->db;
    sqlite3_progress_handler(db, kSchemaProgressSteps, &ProgressYield, mCore.get());
    // Preparing the statement reads the schema; its step reads one record
    // only (a count would visit every page of a big schema in one step,
    // which no progress call interrupts).
    sqlite3_stmt* stmt = nullptr;
    int rc = sqlite3_prepare_v2(db, "SELECT 1 FROM sqlite_master LIMIT 1", -1, &stmt, nullptr);
    if (rc == SQLITE_OK) {
        const int step = sqlite3_step(stmt);
        rc = step == SQLITE_ROW || step == SQLITE_DONE ? SQLITE_OK : sqlite3_errcode(db);
    }
    sqlite3_finalize(stmt);
    sqlite3_progress_handler(db, kProgressSteps, &ProgressYield, mCore.get());
    if (rc != SQLITE_OK) {
        mCore->SetErrorFromDB(rc);
        return false;
    }
    mSchemaPending = false;
    return true;
}

bool SQLiteDatabase::Connect() {
    return Open(SQLITE_OPEN_READWRITE);
}

bool SQLiteDatabase::ConnectReadOnly() {
    if (Open(SQLITE_OPEN_READONLY))
        return true;
    // A WAL database is read through its -shm file, which a folder that
    // cannot be written cannot take: only an immutable file is read
    // without it.
    const int code = mCore->errorCode;
    if (code != SQLITE_CANTOPEN && code != SQLITE_READONLY)
        return false;
    return Open(SQLITE_OPEN_READONLY, true);
}

bool SQLiteDatabase::CreateDatabaseFile() {
    return Open(SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
}

void SQLiteDatabase::Close() {
    if (!mCore->db)
        return;
    // A statement suspended inside its step is stopped and its thread
    // unwound first: its frames still use the connection. The kill ends the
    // statement (what it changed is undone) and the thread.
    if (mCore->yieldingSteps > 0 && !Thread::Current()) {
        if (auto thread = std::dynamic_pointer_cast<Thread>(mCore->yieldingThread.lock()))
            thread->Kill();
        else
            sqlite3_interrupt(mCore->db);
    }
    std::set<RecordSet*> open = mCore->open;
    for (RecordSet* rs : open)
        rs->Finalize();
    sqlite3_close_v2(mCore->db);
    mCore->db = nullptr;
}

bool SQLiteDatabase::RequireConnection() {
    if (mCore->db)
        return !mCore->Busy();
    mCore->SetError(SQLITE_MISUSE, "The database is not connected");
    return false;
}

sqlite3_stmt* SQLiteDatabase::Prepare(const std::string& sql, size_t from, size_t& consumed) {
    sqlite3_stmt* stmt = nullptr;
    const char* tail = nullptr;
    const char* text = sql.c_str() + from;
    size_t length = sql.size() - from;
    if (length >= size_t(std::numeric_limits<int>::max())) {
        mCore->SetError(SQLITE_TOOBIG, "the statement text is too long");
        return nullptr;
    }
    // The length handed over counts the string's terminating NUL: SQLite
    // then reads the text in place. Without it SQLite copies the whole rest
    // of the text for every statement, and a long script turns quadratic.
    int rc = sqlite3_prepare_v2(mCore->db, text, int(length + 1), &stmt, &tail);
    consumed = tail ? std::min(size_t(tail - text), length) : length;
    if (rc != SQLITE_OK) {
        mCore->SetErrorFromDB(rc);
        const int offset = sqlite3_error_offset(mCore->db);
        if (offset >= 0 && size_t(offset) <= length)
            mCore->errorOffset = int64_t(from) + offset;
        sqlite3_finalize(stmt);
        return nullptr;
    }
    return stmt;
}

void DatabaseCore::NoteChangesOutsideTransaction() {
    if (db && sqlite3_get_autocommit(db)) {
        changesAtBegin = sqlite3_total_changes64(db);
        if (outsideTransaction)
            outsideTransaction();
    }
}

bool SQLiteDatabase::BeginIfNeeded(sqlite3_stmt* stmt, bool& began) {
    began = false;
    mCore->NoteChangesOutsideTransaction();
    // EXPLAIN only describes a statement; it writes nothing.
    if (!sqlite3_get_autocommit(mCore->db) || sqlite3_stmt_readonly(stmt) ||
        sqlite3_stmt_isexplain(stmt))
        return true;
    if (ExemptFromImplicitBegin(SqlScript::LeadingKeyword(sqlite3_sql(stmt))))
        return true;
    int rc = sqlite3_exec(mCore->db, "BEGIN", nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) {
        mCore->SetErrorFromDB(rc);
        return false;
    }
    began = true;
    return true;
}

bool SQLiteDatabase::StepToEnd(sqlite3_stmt* stmt) {
    const bool wasOpen = !sqlite3_get_autocommit(mCore->db);
    bool began = false;
    if (!BeginIfNeeded(stmt, began))
        return false;
    int rc;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
    }
    if (rc != SQLITE_DONE) {
        mCore->SetErrorFromDB(rc);
        mCore->EndStop(rc);
        // The statement's own changes are undone before its transaction.
        sqlite3_reset(stmt);
        mCore->AfterFailedStep(began, wasOpen);
        return false;
    }
    mCore->EndStop(rc);
    return true;
}

void SQLiteDatabase::SQLExecute(const std::string& sql) {
    mCore->ClearError();
    if (!RequireConnection())
        return;
    // The text is walked in place: a script of many thousand statements must
    // not be copied once per statement.
    size_t at = 0;
    while (at < sql.size()) {
        size_t consumed = 0;
        sqlite3_stmt* stmt = Prepare(sql, at, consumed);
        if (mCore->error)
            return;
        bool ok = !stmt || StepToEnd(stmt);
        sqlite3_finalize(stmt);
        if (!ok)
            return;
        if (consumed == 0)
            break;
        at += consumed;
    }
}

bool SQLiteDatabase::SQLExecuteOne(const std::string& sql) {
    RecordSetPtr rs = SQLSelectOne(sql);
    if (rs) {
        while (!rs->IsEOF())
            rs->MoveNext();
        rs->Close();
    }
    return !mCore->error;
}

RecordSetPtr SQLiteDatabase::MakeRecordSet(sqlite3_stmt* stmt) {
    const bool wasOpen = !sqlite3_get_autocommit(mCore->db);
    bool began = false;
    if (!BeginIfNeeded(stmt, began)) {
        sqlite3_finalize(stmt);
        return nullptr;
    }
    int rc = sqlite3_step(stmt);
    if (rc != SQLITE_ROW && rc != SQLITE_DONE) {
        mCore->SetErrorFromDB(rc);
        mCore->EndStop(rc);
        sqlite3_finalize(stmt);
        mCore->AfterFailedStep(began, wasOpen);
        return nullptr;
    }
    mCore->EndStop(rc);
    return RecordSetPtr(new RecordSet(mCore, stmt, rc == SQLITE_ROW));
}

RecordSetPtr SQLiteDatabase::SQLSelect(const std::string& sql) {
    mCore->ClearError();
    if (!RequireConnection())
        return nullptr;
    size_t at = 0;
    sqlite3_stmt* last = nullptr;
    while (at < sql.size()) {
        size_t consumed = 0;
        sqlite3_stmt* stmt = Prepare(sql, at, consumed);
        if (mCore->error) {
            sqlite3_finalize(last);
            return nullptr;
        }
        at += consumed;
        if (!stmt)
            break; // only blanks or comments remain
        if (last) {
            bool ok = StepToEnd(last);
            sqlite3_finalize(last);
            if (!ok) {
                sqlite3_finalize(stmt);
                return nullptr;
            }
        }
        last = stmt;
        if (consumed == 0)
            break;
    }
    if (!last) {
        mCore->SetError(SQLITE_MISUSE, "the statement text is empty");
        return nullptr;
    }
    return MakeRecordSet(last);
}

RecordSetPtr SQLiteDatabase::SQLSelectNext(const std::string& sql, size_t& at) {
    mCore->ClearError();
    if (!RequireConnection())
        return nullptr;
    while (at < sql.size()) {
        size_t consumed = 0;
        sqlite3_stmt* stmt = Prepare(sql, at, consumed);
        if (mCore->error) {
            at = sql.size();
            return nullptr;
        }
        at += consumed;
        if (stmt)
            return MakeRecordSet(stmt);
        if (consumed == 0)
            break;
    }
    at = sql.size();
    return nullptr;
}

RecordSetPtr SQLiteDatabase::SQLSelectOne(const std::string& sql) {
    return SQLSelectBound(sql, {});
}

bool SQLiteDatabase::Bind(sqlite3_stmt* stmt, const std::vector<Variant>& params) {
    if (int(params.size()) != sqlite3_bind_parameter_count(stmt)) {
        mCore->SetError(SQLITE_RANGE, "wrong number of statement parameters");
        return false;
    }
    int rc = BindValues(stmt, params);
    if (rc != SQLITE_OK) {
        mCore->SetErrorFromDB(rc);
        return false;
    }
    return true;
}

RecordSetPtr SQLiteDatabase::SQLSelectBound(const std::string& sql,
                                            const std::vector<Variant>& params) {
    mCore->ClearError();
    if (!RequireConnection())
        return nullptr;
    size_t consumed = 0;
    sqlite3_stmt* stmt = Prepare(sql, 0, consumed);
    if (!stmt) {
        if (!mCore->error)
            mCore->SetError(SQLITE_MISUSE, "the statement text is empty");
        return nullptr;
    }
    std::string_view tail = std::string_view(sql).substr(consumed);
    if (!Text::Trim(tail).empty()) {
        // Anything but blanks and comments after the statement would be a
        // second statement.
        size_t c2 = 0;
        sqlite3_stmt* extra = Prepare(sql, consumed, c2);
        bool more = extra != nullptr || mCore->error;
        sqlite3_finalize(extra);
        if (more) {
            sqlite3_finalize(stmt);
            mCore->SetError(SQLITE_ERROR, "only one statement is allowed here");
            return nullptr;
        }
    }
    if (!Bind(stmt, params)) {
        sqlite3_finalize(stmt);
        return nullptr;
    }
    return MakeRecordSet(stmt);
}

bool SQLiteDatabase::SQLExecuteBound(const std::string& sql, const std::vector<Variant>& params) {
    RecordSetPtr rs = SQLSelectBound(sql, params);
    if (rs) {
        while (!rs->IsEOF())
            rs->MoveNext();
        rs->Close();
    }
    return !mCore->error;
}

void SQLiteDatabase::Commit() {
    mCore->ClearError();
    if (!mCore->db || sqlite3_get_autocommit(mCore->db) || mCore->Busy())
        return;
    // Readers of other programs get a few seconds to finish; then the
    // transaction stays open, as the engine leaves it, for the next Commit.
    sqlite3_busy_timeout(mCore->db, CommitBusyTimeoutMs);
    int rc = sqlite3_exec(mCore->db, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_busy_timeout(mCore->db, BusyTimeoutMs);
    if (rc != SQLITE_OK) {
        mCore->SetErrorFromDB(rc);
        mCore->AfterFailedStep(false, true);
    }
}

void SQLiteDatabase::Rollback() {
    mCore->ClearError();
    if (!mCore->db || sqlite3_get_autocommit(mCore->db) || mCore->Busy())
        return;
    int rc = sqlite3_exec(mCore->db, "ROLLBACK", nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK)
        mCore->SetErrorFromDB(rc);
}

void SQLiteDatabase::Interrupt() {
    if (mCore->db)
        sqlite3_interrupt(mCore->db);
}

bool SQLiteDatabase::InTransaction() const {
    return mCore->db && !sqlite3_get_autocommit(mCore->db);
}

int64_t SQLiteDatabase::PendingChangeCount() const {
    if (!InTransaction())
        return 0;
    return std::max<int64_t>(1, sqlite3_total_changes64(mCore->db) - mCore->changesAtBegin);
}

int64_t SQLiteDatabase::TotalChanges() const {
    return mCore->db ? sqlite3_total_changes64(mCore->db) : 0;
}

int64_t SQLiteDatabase::LastChanges() const {
    return mCore->db ? sqlite3_changes64(mCore->db) : 0;
}

std::optional<int64_t> SQLiteDatabase::SchemaVersion() {
    if (!mCore->db || mCore->yieldingSteps > 0)
        return std::nullopt;
    std::optional<int64_t> version;
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(mCore->db, "PRAGMA schema_version", -1, &stmt, nullptr) == SQLITE_OK &&
        sqlite3_step(stmt) == SQLITE_ROW)
        version = sqlite3_column_int64(stmt, 0);
    sqlite3_finalize(stmt);
    return version;
}

int64_t SQLiteDatabase::LastRowID() const {
    return mCore->db ? sqlite3_last_insert_rowid(mCore->db) : 0;
}

RecordSetPtr SQLiteDatabase::FieldSchema(const std::string& table) {
    RecordSetPtr info = SQLSelectOne("PRAGMA table_info(" + Quote(table) + ")");
    if (!info || info->IsEOF())
        return nullptr;
    RecordSetPtr rs(new RecordSet(mCore, nullptr, false));
    rs->mInMemory = true;
    rs->mNames = {"ColumnName", "FieldType", "IsPrimary", "NotNull", "Length"};
    rs->mFieldCount = 5;
    for (; !info->IsEOF(); info->MoveNext()) {
        rs->mRows.push_back({Variant(info->IdxField(2).StringValue()),
                             Variant(int(FieldTypeOf(info->IdxField(3).StringValue()))),
                             Variant(info->IdxField(6).Int64Value() != 0),
                             Variant(info->IdxField(4).Int64Value() != 0), Variant(0)});
    }
    rs->mEOF = rs->mRows.empty();
    return rs;
}

std::string SQLiteDatabase::RowIDAliasColumn(const std::string& table) {
    RowIDNames names;
    return mCore->db && ReadRowIDNames(mCore->db, nullptr, table, names) ? names.Alias
                                                                         : std::string();
}

bool SQLiteDatabase::InsertRecord(const std::string& table, const DatabaseRecord& record) {
    std::string names, marks;
    std::vector<Variant> values;
    for (auto& [name, value] : record.Columns()) {
        if (!values.empty()) {
            names += ", ";
            marks += ", ";
        }
        names += Quote(name);
        marks += "?";
        values.push_back(value);
    }
    std::string sql =
        "INSERT INTO " + Quote(table) +
        (values.empty() ? " DEFAULT VALUES" : " (" + names + ") VALUES (" + marks + ")");
    return SQLExecuteBound(sql, values);
}

// ---------------------------------------------------------------- savepoint

namespace {
const char* const kUnitSavepoint = "orvane_unit";

bool ExecQuietly(sqlite3* db, const std::string& sql) {
    return sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK;
}
} // namespace

SQLiteSavepoint::SQLiteSavepoint(SQLiteDatabase& db, Begin begin) : mDB(db) {
    sqlite3* h = mDB.Handle();
    if (!h)
        return;
    mOpenedTransaction = sqlite3_get_autocommit(h) != 0;
    mChangesBefore = sqlite3_total_changes64(h);
    mDB.mCore->NoteChangesOutsideTransaction();
    // A savepoint outside a transaction would open one that its release
    // commits; the transaction comes first so that the release keeps the
    // work in it.
    if (mOpenedTransaction &&
        !ExecQuietly(h, begin == Begin::Immediate ? "BEGIN IMMEDIATE" : "BEGIN")) {
        mDB.mCore->SetErrorFromDB(sqlite3_errcode(h));
        return;
    }
    mActive = ExecQuietly(h, std::string("SAVEPOINT ") + kUnitSavepoint);
    if (!mActive) {
        mDB.mCore->SetErrorFromDB(sqlite3_errcode(h));
        if (mOpenedTransaction)
            ExecQuietly(h, "ROLLBACK");
    }
    if (mActive && mOpenedTransaction)
        mDB.mCore->unitTransaction = true;
    if (mActive)
        mDepth = ++mDB.mCore->unitDepth;
}

SQLiteSavepoint::~SQLiteSavepoint() {
    Keep();
}

void SQLiteSavepoint::Ended() {
    ORV_ASSERT(mDepth == mDB.mCore->unitDepth, "units on a connection end innermost first");
    --mDB.mCore->unitDepth;
    mActive = false;
}

void SQLiteSavepoint::Keep() {
    if (!mActive)
        return;
    Ended();
    if (mOpenedTransaction)
        mDB.mCore->unitTransaction = false;
    sqlite3* h = mDB.Handle();
    if (!h || sqlite3_get_autocommit(h))
        return;
    ExecQuietly(h, std::string("RELEASE ") + kUnitSavepoint);
    // A transaction of the unit's own in which nothing was written would
    // only hold a read lock: it ends, as if the unit had never been.
    if (mOpenedTransaction && sqlite3_txn_state(h, nullptr) != SQLITE_TXN_WRITE)
        ExecQuietly(h, "COMMIT");
}

bool SQLiteSavepoint::HasWritten() const {
    sqlite3* h = mDB.Handle();
    if (!mActive || !h || sqlite3_get_autocommit(h))
        return false;
    return mOpenedTransaction ? sqlite3_txn_state(h, nullptr) == SQLITE_TXN_WRITE
                              : sqlite3_total_changes64(h) != mChangesBefore;
}

bool SQLiteSavepoint::Undo() {
    if (!mActive)
        return false;
    Ended();
    ++mDB.mCore->failures;
    if (mOpenedTransaction)
        mDB.mCore->unitTransaction = false;
    sqlite3* h = mDB.Handle();
    if (!h || sqlite3_get_autocommit(h))
        return false;
    // A transaction of the unit's own that holds a write lock has had
    // something written in it (a schema change too); inside another
    // transaction, the changed rows tell.
    bool changed = mOpenedTransaction ? sqlite3_txn_state(h, nullptr) == SQLITE_TXN_WRITE
                                      : sqlite3_total_changes64(h) != mChangesBefore;
    if (mOpenedTransaction)
        return ExecQuietly(h, "ROLLBACK") && changed;
    if (!ExecQuietly(h, std::string("ROLLBACK TO ") + kUnitSavepoint))
        return false;
    ExecQuietly(h, std::string("RELEASE ") + kUnitSavepoint);
    return changed;
}

// ---------------------------------------------------------------- record set

RecordSet::RecordSet(std::shared_ptr<DatabaseCore> core, sqlite3_stmt* stmt, bool hasRow)
    : mCore(std::move(core)), mStmt(stmt), mEOF(!hasRow),
      mFieldCount(stmt ? sqlite3_column_count(stmt) : 0) {
    if (mStmt)
        mCore->open.insert(this);
}

RecordSet::~RecordSet() {
    Finalize();
}

void RecordSet::Finalize() {
    if (mStmt) {
        sqlite3_finalize(mStmt);
        mStmt = nullptr;
        mCore->open.erase(this);
    }
    mEOF = true;
}

void RecordSet::Close() {
    Finalize();
    mRows.clear();
}

void RecordSet::MoveNext() {
    if (mEOF)
        return;
    mEditing = false;
    mEdits.clear();
    if (mInMemory) {
        if (++mRow >= mRows.size())
            mEOF = true;
        return;
    }
    if (mCore->Busy()) {
        mEOF = true;
        return;
    }
    const bool wasOpen = mCore->db && !sqlite3_get_autocommit(mCore->db);
    int rc = sqlite3_step(mStmt);
    if (rc == SQLITE_ROW) {
        mCore->EndStop(rc);
        return;
    }
    mEOF = true;
    if (rc == SQLITE_DONE)
        mCore->EndStop(rc);
    if (rc != SQLITE_DONE) {
        mCore->SetErrorFromDB(rc);
        mCore->EndStop(rc);
        mCore->AfterFailedStep(false, wasOpen);
    }
}

void RecordSet::MoveNextUnderLengthLimit(int bytes) {
    // The record set holds the connection's core already: no guard object
    // (and no count of its references) per row.
    struct Limit {
        Database::Core& core;
        sqlite3* handle;
        int old = 0;
        Limit(Database::Core& c, int bytes) : core(c), handle(c.db) {
            if (!handle)
                return;
            // Setting the limit answers the one it replaces; a lower one
            // than asked for goes back at once.
            old = sqlite3_limit(handle, SQLITE_LIMIT_LENGTH, bytes);
            if (old < bytes)
                sqlite3_limit(handle, SQLITE_LIMIT_LENGTH, old);
        }
        ~Limit() {
            // Not on a connection that closed meanwhile.
            if (handle && core.db == handle)
                sqlite3_limit(handle, SQLITE_LIMIT_LENGTH, old);
        }
    };
    if (mEOF || mInMemory) {
        MoveNext();
        return;
    }
    Limit limit(*mCore, bytes);
    MoveNext();
}

void RecordSet::RaiseOutOfBounds(int index) {
    throw OutOfBoundsException("Field index " + std::to_string(index) + " is out of bounds");
}

std::string RecordSet::ColumnName(int index) const {
    CheckIndex(index);
    if (mInMemory)
        return mNames[size_t(index - 1)];
    if (!mStmt)
        return std::string();
    const char* n = sqlite3_column_name(mStmt, index - 1);
    return n ? n : "";
}

bool RecordSet::ColumnOrigin(int index, std::string& table, std::string& column) const {
    CheckIndex(index);
    if (mInMemory || !mStmt)
        return false;
    const char* d = sqlite3_column_database_name(mStmt, index - 1);
    const char* t = sqlite3_column_table_name(mStmt, index - 1);
    const char* c = sqlite3_column_origin_name(mStmt, index - 1);
    if (!d || !t || !c || std::string_view(d) != "main")
        return false;
    table = t;
    column = c;
    return true;
}

DatabaseField RecordSet::IdxField(int index) {
    CheckIndex(index);
    return DatabaseField(this, index);
}

void RecordSet::ViewField(int index, FieldValueView& out) {
    CheckIndex(index);
    if (mEOF || mInMemory)
        DatabaseField(this, index).ViewValue(out);
    else
        ViewStepped(index - 1, out);
}

int64_t RecordSet::RowInt64(int index) {
    CheckIndex(index);
    if (mEOF || mInMemory)
        return DatabaseField(this, index).Int64Value();
    return sqlite3_column_int64(mStmt, index - 1);
}

DatabaseField RecordSet::Field(const std::string& name) {
    for (int i = 1; i <= mFieldCount; ++i)
        if (Text::EqualsIgnoreCase(ColumnName(i), name))
            return DatabaseField(this, i);
    throw OutOfBoundsException("No field named " + name);
}

void RecordSet::Edit() {
    mEditing = !mEOF;
    mEdits.clear();
}

bool RecordSet::Update() {
    if (!mEditing || mInMemory || !mStmt || mEOF) {
        mCore->SetError(SQLITE_MISUSE, "There is no row being edited");
        return false;
    }
    mEditing = false;
    if (mEdits.empty())
        return true;
    sqlite3* db = mCore->db;
    // The row is found by its rowid: a result column that reads the rowid of
    // the same table as the edited columns.
    const char* table = sqlite3_column_table_name(mStmt, mEdits.front().first - 1);
    const char* schema = sqlite3_column_database_name(mStmt, mEdits.front().first - 1);
    if (!table || !schema) {
        mCore->SetError(SQLITE_ERROR, "This column cannot be edited");
        return false;
    }
    // A result column reads the rowid when its origin is the aliasing
    // column, or the name rowid while no real column takes that name (the
    // engine reports a rowid read under any of its names as "rowid"). A real
    // column named like the rowid, or one column of a composite key, does
    // not identify the row.
    RowIDNames names;
    if (!ReadRowIDNames(db, schema, table, names)) {
        mCore->SetError(SQLITE_ERROR, "The row cannot be edited: its table has no rowid");
        return false;
    }
    int rowidColumn = 0;
    for (int i = 1; i <= mFieldCount && !rowidColumn; ++i) {
        const char* t = sqlite3_column_table_name(mStmt, i - 1);
        const char* s = sqlite3_column_database_name(mStmt, i - 1);
        const char* origin = sqlite3_column_origin_name(mStmt, i - 1);
        if (!t || !s || !origin || std::string(t) != table || std::string(s) != schema)
            continue;
        if ((!names.Alias.empty() && Text::EqualsIgnoreCase(origin, names.Alias)) ||
            (names.Alias.empty() && Text::EqualsIgnoreCase(origin, "rowid") &&
             !names.Taken("rowid")))
            rowidColumn = i;
    }
    if (!rowidColumn) {
        mCore->SetError(SQLITE_ERROR, "The row cannot be edited: its rowid is not selected");
        return false;
    }
    std::string sql = "UPDATE " + Quote(schema) + "." + Quote(table) + " SET ";
    std::vector<Variant> params;
    for (size_t k = 0; k < mEdits.size(); ++k) {
        const char* origin = sqlite3_column_origin_name(mStmt, mEdits[k].first - 1);
        const char* t = sqlite3_column_table_name(mStmt, mEdits[k].first - 1);
        const char* d = sqlite3_column_database_name(mStmt, mEdits[k].first - 1);
        if (!origin || !t || !d || std::string(t) != table || std::string(d) != schema) {
            mCore->SetError(SQLITE_ERROR, "This column cannot be edited");
            return false;
        }
        if (k)
            sql += ", ";
        sql += Quote(origin) + " = ?";
        params.push_back(mEdits[k].second);
    }
    sql += std::string(" WHERE ") + names.Free + " = ?";
    params.push_back(Variant(int64_t(sqlite3_column_int64(mStmt, rowidColumn - 1))));
    mEdits.clear();

    mCore->ClearError();
    sqlite3_stmt* up = nullptr;
    int rc = sqlite3_prepare_v2(db, sql.c_str(), int(sql.size() + 1), &up, nullptr);
    if (rc != SQLITE_OK) {
        mCore->SetErrorFromDB(rc);
        return false;
    }
    rc = BindValues(up, params);
    if (rc != SQLITE_OK) {
        mCore->SetErrorFromDB(rc);
        sqlite3_finalize(up);
        return false;
    }
    if (sqlite3_get_autocommit(db)) {
        mCore->NoteChangesOutsideTransaction();
        rc = sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
        if (rc != SQLITE_OK) {
            mCore->SetErrorFromDB(rc);
            sqlite3_finalize(up);
            return false;
        }
    }
    rc = sqlite3_step(up);
    sqlite3_finalize(up);
    if (rc != SQLITE_DONE) {
        mCore->SetErrorFromDB(rc);
        return false;
    }
    return true;
}

// ---------------------------------------------------------------- fields

std::string DatabaseField::Name() const {
    return mRS->ColumnName(mIndex);
}

bool DatabaseField::IsNull() const {
    if (mRS->mInMemory)
        return mRS->mEOF || mRS->mRows[mRS->mRow][size_t(mIndex - 1)].IsNil();
    return mRS->mEOF || sqlite3_column_type(mRS->mStmt, mIndex - 1) == SQLITE_NULL;
}

std::string DatabaseField::StringValue() const {
    if (mRS->mEOF)
        return std::string();
    if (mRS->mInMemory)
        return mRS->mRows[mRS->mRow][size_t(mIndex - 1)].StringValue();
    sqlite3_stmt* s = mRS->mStmt;
    const unsigned char* t = sqlite3_column_text(s, mIndex - 1);
    if (!t)
        return std::string();
    return std::string(reinterpret_cast<const char*>(t),
                       size_t(sqlite3_column_bytes(s, mIndex - 1)));
}

std::string DatabaseField::EncodedStringValue(TextEncoding encoding) const {
    bool utf16 = encoding == TextEncoding::UTF16 || encoding == TextEncoding::UTF16LE ||
                 encoding == TextEncoding::UTF16BE;
    if (mRS->mEOF || mRS->mInMemory || !utf16)
        return Text::ConvertEncoding(StringValue(), TextEncoding::UTF8, encoding);
    sqlite3_stmt* s = mRS->mStmt;
    // sqlite3_column_text16 answers in the machine's byte order.
    const char* t = static_cast<const char*>(sqlite3_column_text16(s, mIndex - 1));
    std::string out;
    if (encoding == TextEncoding::UTF16)
        out = std::endian::native == std::endian::big ? "\xFE\xFF" : "\xFF\xFE";
    if (!t)
        return out;
    size_t at = out.size();
    out.append(t, size_t(sqlite3_column_bytes16(s, mIndex - 1)));
    bool wantBig = encoding == TextEncoding::UTF16BE;
    bool swap =
        encoding != TextEncoding::UTF16 && wantBig != (std::endian::native == std::endian::big);
    if (swap)
        for (size_t i = at; i + 1 < out.size(); i += 2)
            std::swap(out[i], out[i + 1]);
    return out;
}

int64_t DatabaseField::Int64Value() const {
    if (mRS->mEOF)
        return 0;
    if (mRS->mInMemory)
        return mRS->mRows[mRS->mRow][size_t(mIndex - 1)].Int64Value();
    return sqlite3_column_int64(mRS->mStmt, mIndex - 1);
}

double DatabaseField::DoubleValue() const {
    if (mRS->mEOF)
        return 0;
    if (mRS->mInMemory)
        return mRS->mRows[mRS->mRow][size_t(mIndex - 1)].DoubleValue();
    return sqlite3_column_double(mRS->mStmt, mIndex - 1);
}

Variant DatabaseField::Value() const {
    if (mRS->mEOF)
        return Variant();
    if (mRS->mInMemory)
        return mRS->mRows[mRS->mRow][size_t(mIndex - 1)];
    sqlite3_stmt* s = mRS->mStmt;
    int i = mIndex - 1;
    switch (sqlite3_column_type(s, i)) {
    case SQLITE_NULL:
        return Variant();
    case SQLITE_INTEGER:
        return Variant(int64_t(sqlite3_column_int64(s, i)));
    case SQLITE_FLOAT:
        return Variant(sqlite3_column_double(s, i));
    case SQLITE_BLOB: {
        const void* b = sqlite3_column_blob(s, i);
        return Variant::FromData(
            std::string(static_cast<const char*>(b), size_t(sqlite3_column_bytes(s, i))));
    }
    default:
        return Variant(StringValue());
    }
}

void FieldValueView::Set(const Variant& v) {
    bytes = std::string_view();
    switch (v.GetType()) {
    case Variant::Type::Nil:
        type = Type::Null;
        break;
    case Variant::Type::Int32:
    case Variant::Type::Int64:
        type = Type::Integer;
        integer = v.Int64Value();
        break;
    case Variant::Type::Single:
    case Variant::Type::Double:
        type = Type::Real;
        real = v.DoubleValue();
        break;
    case Variant::Type::Data:
        type = Type::Blob;
        own = v.DataValue();
        bytes = own;
        break;
    default:
        type = Type::Text;
        own = v.StringValue();
        bytes = own;
    }
}

void DatabaseField::ViewValue(FieldValueView& out) const {
    if (mRS->mEOF || mRS->mInMemory) {
        out.Set(Value());
        return;
    }
    mRS->ViewStepped(mIndex - 1, out);
}

void RecordSet::ViewStepped(int i, FieldValueView& out) {
    using T = FieldValueView::Type;
    out.bytes = std::string_view();
    // The column's value is read once and then asked of directly: each
    // sqlite3_column_* call would find the column again and check the
    // statement's state, three times for a text. The connection is used
    // on this OS thread only, so the value needs no lock of its own.
    sqlite3_value* v = sqlite3_column_value(mStmt, i);
    switch (sqlite3_value_type(v)) {
    case SQLITE_NULL:
        out.type = T::Null;
        return;
    case SQLITE_INTEGER:
        out.type = T::Integer;
        out.integer = sqlite3_value_int64(v);
        return;
    case SQLITE_FLOAT:
        out.type = T::Real;
        out.real = sqlite3_value_double(v);
        return;
    case SQLITE_BLOB: {
        out.type = T::Blob;
        const void* b = sqlite3_value_blob(v);
        if (b)
            out.bytes =
                std::string_view(static_cast<const char*>(b), size_t(sqlite3_value_bytes(v)));
        return;
    }
    default: {
        out.type = T::Text;
        const unsigned char* t = sqlite3_value_text(v);
        if (t)
            out.bytes =
                std::string_view(reinterpret_cast<const char*>(t), size_t(sqlite3_value_bytes(v)));
    }
    }
}

void DatabaseField::SetValue(const Variant& v) {
    if (!mRS->mEditing)
        return;
    for (auto& e : mRS->mEdits)
        if (e.first == mIndex) {
            e.second = v;
            return;
        }
    mRS->mEdits.emplace_back(mIndex, v);
}
