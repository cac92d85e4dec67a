#pragma once
// The forward-only record set that a select of SQLiteDatabase returns, and
// its fields. It is apart from the connection so that code which only reads
// rows handed to it need not see the connection itself.
//
// A record set shares the connection's state (DatabaseCore, defined with
// the connection in SQLiteDatabase.h), so it may outlive the connection
// object; closing the connection finalizes the record sets still open. It
// must be used on the OS thread that made it.
#include "platform/FieldValueView.h"
#include "platform/Text.h"
#include "platform/Variant.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

struct sqlite3_stmt;
struct DatabaseCore;
class RecordSet;
using RecordSetPtr = std::shared_ptr<RecordSet>;

class DatabaseField {
public:
    DatabaseField(RecordSet* rs, int index) : mRS(rs), mIndex(index) {}
    std::string Name() const;
    bool IsNull() const;
    // NULL reads as empty text, 0 and False.
    std::string StringValue() const;
    // The text as bytes in the given encoding: for a UTF-16 encoding the
    // engine's UTF-16 text in that byte order (generic UTF-16 starts with a
    // byte-order mark), so the text of a UTF-16 database reaches the caller
    // as the database stores it. Converting it back with that encoding gives
    // StringValue.
    std::string EncodedStringValue(TextEncoding encoding) const;
    int32_t IntegerValue() const { return int32_t(Int64Value()); }
    int64_t Int64Value() const;
    double DoubleValue() const;
    bool BooleanValue() const { return Int64Value() != 0; }
    // The value with its SQLite type: nil, Int64, Double, String or Data.
    Variant Value() const;
    // The same value as a view, for reading many rows fast.
    void ViewValue(FieldValueView& out) const;
    // In edit mode: the new value that Update writes.
    void SetValue(const Variant& v);
    void SetStringValue(const std::string& s) { SetValue(Variant(s)); }

private:
    RecordSet* mRS;
    int mIndex; // 1-based
};

class RecordSet {
public:
    ~RecordSet();
    RecordSet(const RecordSet&) = delete;
    RecordSet& operator=(const RecordSet&) = delete;

    // True when there is no current row (also after Close).
    bool IsEOF() const { return mEOF; }
    void MoveNext();
    // The same with the connection's length limit lowered to bytes for the
    // step and put back after it (as SQLiteLengthLimit does, for a loop
    // that steps a million rows so): a value longer than that fails the
    // step with SQLITE_TOOBIG instead of loading.
    void MoveNextUnderLengthLimit(int bytes);
    int FieldCount() const { return mFieldCount; }
    // 1-based; out-of-range raises OutOfBoundsException.
    DatabaseField IdxField(int index);
    // IdxField(index).ViewValue(out) in one call, for loops over many rows.
    void ViewField(int index, FieldValueView& out);
    // IdxField(index).Int64Value() in one call, for the same loops.
    int64_t RowInt64(int index);
    // By column name, without regard to case; unknown names raise
    // OutOfBoundsException.
    DatabaseField Field(const std::string& name);
    std::string ColumnName(int index) const;
    // The table of the main database and its column that a result column
    // (1-based) reads as it is, as the engine tells them; False for an
    // expression, another database's column or a record set built in memory.
    bool ColumnOrigin(int index, std::string& table, std::string& column) const;
    void Close();

    // Editing the current row: Edit starts, the fields' SetValue record new
    // values, Update writes them to the row's table by its rowid. The select
    // must read one table and include its rowid. False when it cannot.
    void Edit();
    bool Update();

private:
    friend class SQLiteDatabase;
    friend class DatabaseField;
    RecordSet(std::shared_ptr<DatabaseCore> core, sqlite3_stmt* stmt, bool hasRow);
    void Finalize();
    // Raises OutOfBoundsException for an index out of range; inline, as a
    // load checks every field it reads.
    void CheckIndex(int index) const {
        if (index < 1 || index > mFieldCount) [[unlikely]]
            RaiseOutOfBounds(index);
    }
    [[noreturn]] static void RaiseOutOfBounds(int index);
    // The view of the current stepped row's column (0-based).
    void ViewStepped(int column, FieldValueView& out);

    std::shared_ptr<DatabaseCore> mCore;
    sqlite3_stmt* mStmt;
    bool mEOF;
    int mFieldCount;
    bool mEditing = false;
    std::vector<std::pair<int, Variant>> mEdits;
    // Values of a field schema, which is built in memory.
    std::vector<std::string> mNames;
    std::vector<std::vector<Variant>> mRows;
    size_t mRow = 0;
    bool mInMemory = false;
};
