#pragma once
// SQLiteValueReader: reads the stored bytes of one column of a rowid table,
// row by row, without loading a whole value (the engine's incremental BLOB
// I/O). A select loads every value it returns whole, so a value of hundreds
// of megabytes costs seconds even when only its first bytes are shown; this
// reads just the bytes asked for.
//
// Only text and BLOB values stored in the row can be read so: Seek fails on
// any other value (a number, NULL, a column the row predates and reads as
// the column's default), on a row that is not there, and on a table or
// column that has no stored values of its own (a view, a virtual table, a
// generated column). Text comes as the database stores it, in its encoding.
//
// While a reader is open it holds a read transaction on its connection, as
// a statement that is still being stepped does: it is for the span of one
// load. A reader whose connection has closed fails every Seek.
#include "platform/SQLiteDatabase.h"

#include <cstdint>
#include <memory>
#include <string>

struct sqlite3_blob;

class SQLiteValueReader {
public:
    SQLiteValueReader(SQLiteDatabase& db, std::string table, std::string column);
    ~SQLiteValueReader();
    SQLiteValueReader(const SQLiteValueReader&) = delete;
    SQLiteValueReader& operator=(const SQLiteValueReader&) = delete;

    // Moves to the row's value; false when it cannot be read so (above).
    // Leaves the connection's error state alone.
    bool Seek(int64_t rowid);
    // The size of the value found by the last successful Seek, in bytes.
    int64_t Size() const { return mSize; }
    // Its first bytes, at most count of them; empty when they cannot be read.
    std::string Read(size_t count);
    // At most count bytes from offset on; empty when they cannot be read
    // (past the end, or the row changed since the Seek).
    std::string ReadAt(int64_t offset, size_t count);

private:
    bool Usable() const;

    std::shared_ptr<Database::Core> mCore;
    sqlite3* mHandle = nullptr;
    sqlite3_blob* mBlob = nullptr;
    std::string mTable;
    std::string mColumn;
    bool mFound = false;
    int64_t mSize = 0;
};

// While it lives, its connection refuses to load any text or BLOB value
// longer than the given bytes (or than its own limit, when that is lower):
// the statement that would load one fails at once with SQLITE_TOOBIG, before
// it reads the value. It restores the limit it found when it goes.
class SQLiteLengthLimit {
public:
    SQLiteLengthLimit(SQLiteDatabase& db, int bytes);
    ~SQLiteLengthLimit();
    SQLiteLengthLimit(const SQLiteLengthLimit&) = delete;
    SQLiteLengthLimit& operator=(const SQLiteLengthLimit&) = delete;

private:
    std::shared_ptr<Database::Core> mCore;
    sqlite3* mHandle;
    int mOld = 0;
};

// While it lives, its connection's statements wait the given milliseconds
// for another connection's lock instead of the connection's BusyTimeoutMs,
// which comes back when it goes.
class SQLiteBusyTimeout {
public:
    SQLiteBusyTimeout(SQLiteDatabase& db, int ms);
    ~SQLiteBusyTimeout();
    SQLiteBusyTimeout(const SQLiteBusyTimeout&) = delete;
    SQLiteBusyTimeout& operator=(const SQLiteBusyTimeout&) = delete;

private:
    std::shared_ptr<Database::Core> mCore;
    sqlite3* mHandle;
    int mOld = 0;
};
