#pragma once
// TableRows: the rows of one table or view of a user database, as the table
// page shows and edits them. It chooses the rowid alias the rows are read
// and written by, builds and runs the data query, reads a cell's whole
// value again, and updates, inserts and deletes rows. It shows nothing and
// commits nothing: the caller reports errors and decides about commits.
//
// Keys: a row is found by a rowid alias that no column of the table shadows
// ("rowid", "oid" or "_rowid_"), and a row of a WITHOUT ROWID table by its
// primary key. Such a row still goes by a number where the others have their
// rowid (RowID, and every call that takes a rowid): a handle that stands for
// its key's values, given the first time a load reads the key and the same
// for that key in every TableRows of the table on the connection, so a
// grid's row keys, a write that waits for a lock and a place kept over a
// reload all still name that row. Every read and write of the row finds it
// by its key's values (compared as the key's columns compare them, under
// which the key is unique); an edit of a key column moves the handle to the
// new values. Views and tables whose columns shadow all three aliases have
// no key the rows can be found by: their rows are read-only, and
// ReadOnlyReason says why.
//
// The data query: the rows of the object in the engine's order (in rowid
// order for a table read by prefix, below), or sorted by one column and then
// by rowid (so a limit gives the first rows of the sorted table), the filter
// (a LIKE on one column, its pattern bound as a parameter) and the filters
// per column (ColumnFilter, their values bound too) and the row limit
// applied; the first field is the rowid (the key's columns for a table
// found by its key, none for read-only objects).
// An object of more columns than are asked for is read by the names of the
// columns shown. Every column can be asked for: of a table of the engine's
// most columns (which a "*" and the rowid would take past the engine's
// limit of fields) the columns past that limit are read apart, row by row,
// so that it is read whole with its rowid and stays editable.
//
// Shown values: a select loads every value it returns whole, which for a
// value of hundreds of megabytes takes seconds, so the rows of a table that
// can be read again by rowid never load a value of more than
// WholeValueLimit bytes. They are read with the plain data query while the
// connection refuses such values; when one turns up, the rest of the rows
// come from a query that reads numbers and NULL as they are and, of each
// text or BLOB value, only its first bytes (at least prefixBytes of them,
// and not many more) through incremental BLOB I/O. A value so cut is
// marked; ReadValue gives the whole one. The filter still compares whole
// values. Read-only objects cannot be read again by rowid, and views,
// virtual tables, tables with generated columns and WITHOUT ROWID tables
// (which incremental BLOB I/O cannot read) cannot be read by prefix: their
// values are read whole, and a long value a WITHOUT ROWID row's editor
// opens on its first part (ReadStoredValue) is read whole and cut.
//
// Writes: every value goes in as a bound parameter, so the column's
// affinity decides the stored type. Each update and insertion is a unit of
// its own (a savepoint): when it fails, nothing of it stays in the file and
// no lock is left that it took; the error state tells why it failed.
//
// Changes of another program: a write given what the caller showed of the
// row (ShownCell) happens only while the file still holds that, so a value
// another program wrote after it was shown is never overwritten. An update
// compares its own column in its WHERE (the storage class, and the value
// bound and compared with IS, byte for byte: neither the column's affinity
// nor its collation takes part), a deletion every column shown. A value
// shown only in part (a long text or BLOB, whose load read its first bytes)
// is compared by its storage class, its size when known and its first
// bytes, read through incremental BLOB I/O in the same transaction after
// the write lock is taken, so a huge value is never loaded for it: a change
// past those bytes that keeps the size is the one change not seen.
#include "db/DatabaseController.h"
#include "platform/DatabaseRecord.h"
#include "platform/FieldValueView.h"
#include "platform/RecordSet.h"
#include "platform/Text.h"
#include "platform/Variant.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class SQLiteDatabase;
class SQLiteValueReader;

class TableRows {
public:
    // The object of the name and schema type ("table" or "view"); the alias
    // is chosen here, from what the database says of the object now.
    TableRows(DatabaseControllerPtr db, std::string name, const std::string& type);

    const std::string& Name() const { return mName; }
    // The alias the rows are read and written by; empty when read-only and
    // for a table whose rows are found by their primary key.
    const std::string& RowIDAlias() const { return mRowIDAlias; }
    // The primary key's columns of a WITHOUT ROWID table, in key order, by
    // which its rows are found; empty for other objects.
    const std::vector<std::string>& KeyColumns() const { return mKeyColumns; }
    bool IsReadOnly() const { return mRowIDAlias.empty() && mKeyColumns.empty(); }
    // Why the rows are read-only ("a view", "its columns hide the rowid");
    // empty when not.
    const std::string& ReadOnlyReason() const { return mReadOnlyReason; }

    // Which rows the data query reads.
    struct Selection {
        // The most rows, or none for 0.
        int64_t limit = 0;
        bool filtered = false;
        // Filter: the column's values that hold the text (LIKE "%text%",
        // its per-cent signs and underscores acting as wildcards).
        std::string filterColumn;
        std::string filterText;
        // Filters per column: a column's name and the expression typed for
        // it (ColumnFilter), all combined with the filter above by AND.
        std::vector<std::pair<std::string, std::string>> columnFilters;
        // Sort: the rows by this column's values (ascending, or descending),
        // then by rowid; empty for the object's own order.
        std::string sortColumn;
        bool sortDescending = false;
    };

    // The most bytes of a value that the rows of a table load whole.
    static constexpr int WholeValueLimit = 65536;

    // The rows of one data query, read forward.
    class Rows {
    public:
        Rows();
        ~Rows();
        Rows(const Rows&) = delete;
        Rows& operator=(const Rows&) = delete;
        // The object's columns the query shows (at most maxColumns).
        int ColumnCount() const { return int(mColumns.size()); }
        std::string ColumnName(int column) const { return mColumns[size_t(column)].name; }
        // True past the last row, and once a step has failed (the error
        // state then tells why).
        bool IsEOF() const { return !mRS || mRS->IsEOF(); }
        int64_t RowID();
        // The current row's value of the column, as shown: a text or BLOB
        // value possibly cut (IsCut).
        Variant Value(int column);
        // The same as a view, valid until the next MoveNext or read. A value
        // the query reads itself is answered here, in one call of the
        // record set; one read by prefix is read apart.
        void ViewValue(int column, FieldValueView& out) {
            if (ReadsItself(column) && !IsEOF())
                mRS->ViewField(mColumns[size_t(column)].field, out);
            else
                ViewPrefixValue(column, out);
        }
        // The same while ReadsWhole holds, for a column in range of a row
        // that is there.
        void ViewWholeValue(int column, FieldValueView& out) {
            mRS->ViewField(mColumns[size_t(column)].field, out);
        }
        // A value the query reads itself is whole.
        bool IsCut(int column) { return !ReadsItself(column) && IsPrefixCut(column); }
        // Whether the column's value is read apart from the row (by
        // prefix), a read of its own for each row.
        bool ReadsApart(int column) const { return !ReadsItself(column); }
        // Whether the query itself reads every column's value (none by
        // prefix): each value is then whole and in the row the step brought.
        bool ReadsWhole() const { return mReadsWhole; }
        // The whole value's size in bytes of a cut value (else -1).
        int64_t CutSize(int column);
        void MoveNext();

    private:
        friend class TableRows;
        struct Column {
            std::string name;
            // The fields of the column: its value, or (read by prefix) its
            // kind (1 text, 2 BLOB, 0 other) then its value unless text or
            // a BLOB.
            int field = 0;
            bool byPrefix = false;
            // Past the fields the query returns: read by its row, whole.
            bool byRow = false;
            std::unique_ptr<SQLiteValueReader> reader;
        };
        void ReadCell(int column);
        // Whether the query itself reads the column's value (not by prefix).
        bool ReadsItself(int column) const {
            return column >= 0 && column < ColumnCount() && !mColumns[size_t(column)].byPrefix &&
                   !mColumns[size_t(column)].byRow;
        }
        void ViewPrefixValue(int column, FieldValueView& out);
        bool IsPrefixCut(int column);

        TableRows* mOwner = nullptr;
        RecordSetPtr mRS;
        std::vector<Column> mColumns;
        bool mReadsWhole = true;
        size_t mPrefixBytes = 0;
        int mMaxColumns = 0;
        // Read by the plain query under the length limit; the rows already
        // passed, for the query that reads the rest by prefix.
        bool mLimited = false;
        Selection mSelection;
        int64_t mPassed = 0;
        int64_t mLastRowID = 0;
        // The current row's rowid, once read.
        int64_t mRowID = 0;
        bool mHaveRowID = false;
        // The cell last read, of the current row.
        int mCellColumn = -1;
        Variant mCellValue;
        bool mCellCut = false;
        int64_t mCellSize = -1;
    };

    // The data query's text ("?" for the filter's pattern) and parameters.
    std::string DataQuery(const Selection& selection, int maxColumns);
    std::vector<Variant> DataQueryParameters(const Selection& selection) const;
    // Runs the data query; none when it fails (the error state tells why).
    std::unique_ptr<Rows> Select(const Selection& selection, size_t prefixBytes, int maxColumns);
    // The one row of the rowid, read as the data query reads rows (none when
    // it fails; no rows when it is not there).
    std::unique_ptr<Rows> SelectRow(int64_t rowid, size_t prefixBytes, int maxColumns);
    // The whole stored value of a column of the row; false when the row or
    // column cannot be read.
    bool ReadValue(int64_t rowid, const std::string& column, Variant& value);

    // A stored value as a cell's editor opens it: its storage class, its
    // size in bytes as stored, and the value itself, whole up to maxBytes,
    // else its first bytes (partial; text cut at a whole character).
    struct StoredValue {
        enum class Kind { Null, Integer, Real, Text, Blob };
        Kind kind = Kind::Null;
        Variant value;
        int64_t size = 0;
        bool partial = false;
    };
    // Reads it without loading more of a long value than its first part;
    // false when the row or column cannot be read.
    bool ReadStoredValue(int64_t rowid, const std::string& column, size_t maxBytes,
                         StoredValue& out);
    // Hands the whole stored value of a column of the row to sink in pieces
    // of at most pieceBytes, in order (text as UTF-8, a BLOB's bytes, a
    // number or NULL as the grid shows it); a sink answering False stops it.
    // False when the value cannot be read whole or the sink stopped.
    bool ReadValuePieces(int64_t rowid, const std::string& column, size_t pieceBytes,
                         const std::function<bool(const std::string&)>& sink);

    // Whether the row's column holds what writing value would store there:
    // the column's affinity applied to value as a write applies it, then
    // compared exactly (the storage class, a text byte for byte whatever the
    // column's collation; numbers by value). False when the row cannot be
    // read (RowGone when it is not there).
    bool Holds(int64_t rowid, const std::string& column, const Variant& value, bool& holds);
    // What a grid showed of one column of a row: the value as StoredValue
    // has it (whole, or partial: its first bytes, with its whole size in
    // bytes or -1 when that is not known).
    struct ShownCell {
        std::string column;
        StoredValue value;
    };
    using ShownRow = std::vector<ShownCell>;

    // Sets the column of the row; the row's rowid after the write (an edit
    // of the column that aliases the rowid moves the row) goes into
    // newRowID, which keeps rowid when no row was changed. A row that is no
    // longer there (another program deleted it or moved its rowid) is a
    // failure: RowGone is then true and ErrorMessage is RowGoneMessage.
    // Given what the column showed, a column that holds something else now
    // is a failure too: nothing is written, and RowChanged is true
    // (ErrorMessage RowChangedMessage).
    bool UpdateCell(int64_t rowid, const std::string& column, const Variant& value,
                    int64_t& newRowID, const StoredValue* shown = nullptr);
    // Inserts a row of the named columns (the others get their defaults);
    // its rowid goes into rowid.
    bool InsertRow(const DatabaseRecord& record, int64_t& rowid);
    bool DeleteRow(int64_t rowid);
    // Deletes the rows of the rowids as one unit: all of them, or (when
    // one fails) none. Given what each row showed (shown[i] for rowids[i]),
    // a row whose shown columns hold something else now fails it all
    // (RowChanged; ChangedRowID names it); a row that is gone already is
    // no failure, there is just nothing to delete.
    bool DeleteRows(const std::vector<int64_t>& rowids,
                    const std::vector<ShownRow>* shown = nullptr);

    static constexpr const char* RowGoneMessage =
        "The row was changed or deleted by another program";
    static constexpr const char* RowChangedMessage = "The row was changed by another program";
    bool RowGone() const { return mRowGone; }
    bool RowChanged() const { return mRowChanged; }
    // The last write failed on another program's lock (SQLITE_BUSY).
    bool Locked() const;
    // How long UpdateCell and DeleteRows wait for another program's lock,
    // in milliseconds; -1: as long as a commit waits (the connection's
    // CommitBusyTimeoutMs).
    int LockWaitMs = -1;
    int64_t ChangedRowID() const { return mChangedRowID; }

    // The error state of the last operation.
    bool Error() const;
    int ErrorCode() const;
    std::string ErrorMessage() const;

private:
    struct ColumnPlan {
        std::string name;
        bool byPrefix = false;
        // Past the fields the data query can return beside the rowid or
        // key: read apart, by row.
        bool byRow = false;
    };
    // The columns the query shows and how each is read; false when the
    // object cannot be read.
    bool PlanColumns(int maxColumns, std::vector<ColumnPlan>& plan);
    // The plain data query, or the one that reads by prefix when the plan
    // says so.
    // A sorted query (ordered) reads a table in its sort's order, not in
    // rowid order.
    std::string QueryText(const std::vector<ColumnPlan>& plan, const std::string& tail,
                          bool prefixFields, bool ordered = false) const;
    // The filters, the order and the limit; resuming, only the rows after
    // the passed rows (after the last rowid, or past them in a sorted
    // query) and as many as the limit leaves.
    std::string SelectionTail(const Selection& selection, bool resume = false,
                              int64_t passed = 0) const;
    // Runs the query of the plan, the plain one under the length limit
    // unless prefixFields asks for the one that reads by prefix.
    std::unique_ptr<Rows> Run(const std::vector<ColumnPlan>& plan, const std::string& tail,
                              const std::vector<Variant>& params, bool prefixFields,
                              size_t prefixBytes, bool ordered = false);
    // The rest of the rows, by prefix, after the rows passed.
    bool Resume(Rows& rows);
    // Whether values can be read by prefix at all: a rowid table of its own
    // stored rows in a database whose text the reader can decode.
    bool ReadsByPrefix();
    // Whether the last plan reads by prefix (then its queries scan the
    // table in rowid order, which a resumed query continues).
    static bool ByPrefix(const std::vector<ColumnPlan>& plan);

    // The handles of a WITHOUT ROWID table's keys (shared by every
    // TableRows of the table on the connection).
    struct KeyHandles;
    // The condition (no WHERE) that finds the row of the rowid or handle,
    // its values appended to params; one that finds no row for a handle
    // not given.
    std::string RowCondition(int64_t rowid, std::vector<Variant>& params) const;
    // The handle of a key's values, a new one for values not seen before.
    int64_t HandleOf(const std::vector<Variant>& key);
    // The handle stands for new values now (an edit of a key column).
    void MoveHandle(int64_t handle, const std::vector<Variant>& key);
    // How many fields the data query's rows begin with before the columns:
    // the rowid, the key's columns, or none for read-only objects.
    int KeyFieldCount() const {
        return IsReadOnly() ? 0 : mKeyColumns.empty() ? 1 : int(mKeyColumns.size());
    }
    // The key's columns as a list of names for a query ("a, b").
    std::string KeyList() const;

    DatabaseControllerPtr mController;
    std::shared_ptr<SQLiteDatabase> mDB;
    std::string mName;
    std::string mRowIDAlias;
    std::vector<std::string> mKeyColumns;
    std::shared_ptr<KeyHandles> mHandles;
    std::string mReadOnlyReason;
    // Whether the last plan holds every column a "*" names.
    bool mPlanHasEveryColumn = true;
    TextEncoding mEncoding = TextEncoding::UTF8;
    // The condition that a column still holds what it showed (appended to
    // a WHERE with AND) and its parameters; a value shown in part is
    // compared only by its storage class here (see ShownPartHolds).
    void AppendShownCondition(const ShownCell& cell, std::string& sql,
                              std::vector<Variant>& params) const;
    // Whether the first bytes and the size of a value shown in part are
    // still the stored value's.
    bool ShownPartHolds(int64_t rowid, const ShownCell& cell);
    // Whether the row of the rowid is there.
    bool RowExists(int64_t rowid);
    // Clears the outcome of the last write.
    void ClearOutcome() {
        mRowGone = false;
        mRowChanged = false;
        mChangedRowID = 0;
    }

    // The last update found no row to change.
    bool mRowGone = false;
    // The last write found the row changed since it was shown.
    bool mRowChanged = false;
    int64_t mChangedRowID = 0;
};
using TableRowsPtr = std::shared_ptr<TableRows>;
