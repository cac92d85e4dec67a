#include "platform/SQLiteValueReader.h"

#include <sqlite3.h>

#include <algorithm>

SQLiteValueReader::SQLiteValueReader(SQLiteDatabase& db, std::string table, std::string column)
    : mCore(db.mCore), mHandle(db.Handle()), mTable(std::move(table)), mColumn(std::move(column)) {}

SQLiteValueReader::~SQLiteValueReader() {
    // Also after the connection closed: the engine keeps a closed
    // connection's memory until its last BLOB handle goes.
    if (mBlob)
        sqlite3_blob_close(mBlob);
}

bool SQLiteValueReader::Usable() const {
    // Another context's statement suspended inside its step owns the
    // connection until it resumes.
    return mHandle && mCore->db == mHandle && mCore->yieldingSteps == 0;
}

bool SQLiteValueReader::Seek(int64_t rowid) {
    mFound = false;
    mSize = 0;
    if (!Usable())
        return false;
    int rc = mBlob ? sqlite3_blob_reopen(mBlob, rowid)
                   : sqlite3_blob_open(mHandle, "main", mTable.c_str(), mColumn.c_str(), rowid, 0,
                                       &mBlob);
    if (rc != SQLITE_OK) {
        // A handle that failed to move is of no further use.
        if (mBlob)
            sqlite3_blob_close(mBlob);
        mBlob = nullptr;
        return false;
    }
    mFound = true;
    mSize = sqlite3_blob_bytes(mBlob);
    return true;
}

std::string SQLiteValueReader::Read(size_t count) {
    if (!mFound || !Usable())
        return std::string();
    std::string bytes(std::min<size_t>(count, size_t(mSize)), '\0');
    if (!bytes.empty() && sqlite3_blob_read(mBlob, bytes.data(), int(bytes.size()), 0) != SQLITE_OK)
        return std::string();
    return bytes;
}

std::string SQLiteValueReader::ReadAt(int64_t offset, size_t count) {
    if (!mFound || !Usable() || offset < 0 || offset >= mSize)
        return std::string();
    std::string bytes(std::min<size_t>(count, size_t(mSize - offset)), '\0');
    if (sqlite3_blob_read(mBlob, bytes.data(), int(bytes.size()), int(offset)) != SQLITE_OK)
        return std::string();
    return bytes;
}

SQLiteLengthLimit::SQLiteLengthLimit(SQLiteDatabase& db, int bytes)
    : mCore(db.mCore), mHandle(db.Handle()) {
    if (!mHandle)
        return;
    mOld = sqlite3_limit(mHandle, SQLITE_LIMIT_LENGTH, -1);
    sqlite3_limit(mHandle, SQLITE_LIMIT_LENGTH, std::min(mOld, bytes));
}

SQLiteLengthLimit::~SQLiteLengthLimit() {
    // Not on a connection that closed meanwhile.
    if (mHandle && mCore->db == mHandle)
        sqlite3_limit(mHandle, SQLITE_LIMIT_LENGTH, mOld);
}

SQLiteBusyTimeout::SQLiteBusyTimeout(SQLiteDatabase& db, int ms)
    : mCore(db.mCore), mHandle(db.Handle()), mOld(db.BusyTimeoutMs) {
    if (mHandle)
        sqlite3_busy_timeout(mHandle, std::max(0, ms));
}

SQLiteBusyTimeout::~SQLiteBusyTimeout() {
    // Not on a connection that closed meanwhile.
    if (mHandle && mCore->db == mHandle)
        sqlite3_busy_timeout(mHandle, mOld);
}
