#include "db/DatabaseController.h"

#include "platform/Exceptions.h"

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

bool DatabaseController::IsASQLiteDatabase() const {
    return DB && DB->IsSQLite();
}

SQLiteDatabasePtr DatabaseController::SQLiteDB() const {
    return IsASQLiteDatabase() ? std::static_pointer_cast<SQLiteDatabase>(DB) : nullptr;
}

void DatabaseController::Close() {
    if (DB)
        DB->Close();
}

void DatabaseController::Commit() {
    if (DB)
        DB->Commit();
}

bool DatabaseController::ConnectToSQLite(const FolderItem& file) {
    auto db = std::make_shared<SQLiteDatabase>();
    DB = db;
    db->DatabaseFile = file;
    return db->Connect();
}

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
    if (DB)
        DB->Rollback();
}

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
