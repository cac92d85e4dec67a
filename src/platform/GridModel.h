#pragma once
// GridModel: what a grid holds, without its widgets. The rows (RowStore),
// the columns by identity and the rows by key, so that the code that edits
// a grid's rows finds a cell's column and row by what they are in the
// database, never by the text a heading shows or by a row's place.
//
// Columns: a data grid's columns each have an identity, set by whoever
// loads it (GridLoader): the name as the database stores it, the column's
// place among the source's columns and its declared type. A heading is only
// what the grid shows; two columns may show the same heading, and a heading
// may show a name with its escapes. A list that is not a data grid has no
// identities (Column answers none).
//
// Row keys: a row of a table read with its rowid carries it as its key; a
// row typed into the grid that is in no table yet is pending; a row of a
// view, a query's result or another list has no key. The key is the row's
// integer tag (a rowid) or its mark (pending) in the store, so it follows
// its row through a sort and a removal and costs a load nothing more than
// the tag it already writes. Integer tags are keys only while the grid is
// keyed by rowid (SetKeyedByRowID); the SQL page's rows carry their place
// in their tag instead, which is no key.
//
// Value kinds: a cell's style in the store is its value's kind.
#include "platform/RowStore.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

struct GridColumn {
    // The name as stored, exactly (not the heading's visible form).
    std::string name;
    // The column's place among the source's columns, from 0.
    int index = -1;
    // The type the column was declared with, as written; empty when none.
    std::string declaredType;
};

struct RowKey {
    enum class Kind : uint8_t { None, RowID, Pending };
    Kind kind = Kind::None;
    int64_t rowid = 0;

    static RowKey Of(int64_t rowid) { return {Kind::RowID, rowid}; }
    static RowKey NewPending() { return {Kind::Pending, 0}; }
    bool HasRowID() const { return kind == Kind::RowID; }
    bool IsPending() const { return kind == Kind::Pending; }
    bool operator==(const RowKey&) const = default;
};

class GridModel {
public:
    // A cell's value kind (the store's cell styles).
    enum class ValueKind : uint8_t { Text = 0, Null = 1, Blob = 2, Integer = 3, Real = 4 };

    RowStore& Rows() { return mRows; }
    const RowStore& Rows() const { return mRows; }

    // Columns by identity.
    void SetColumns(std::vector<GridColumn> columns) { mColumns = std::move(columns); }
    // The identity of a column, or none (out of range, or a list without).
    const GridColumn* Column(int column) const {
        return column >= 0 && size_t(column) < mColumns.size() ? &mColumns[size_t(column)]
                                                               : nullptr;
    }
    // The stored name of a column; empty without an identity.
    std::string ColumnName(int column) const;
    int IdentifiedColumns() const { return int(mColumns.size()); }
    // The first column whose stored name is exactly name, or -1.
    int ColumnNamed(std::string_view name) const;
    // Columns past count lose their identities.
    void TruncateColumns(size_t count);

    // Row keys.
    bool KeyedByRowID() const { return mKeyed; }
    void SetKeyedByRowID(bool keyed) { mKeyed = keyed; }
    RowKey Key(int64_t row) const;
    // Pending marks the row; RowID sets its integer tag; None drops its tag.
    void SetKey(int64_t row, const RowKey& key);
    // The row whose key is the rowid, or -1.
    int64_t RowOf(int64_t rowid) const;

    ValueKind Kind(int64_t row, int column) const;

private:
    RowStore mRows;
    std::vector<GridColumn> mColumns;
    bool mKeyed = false;
};
