/*
 * Looks up a grid's columns by position or stored name and its rows by key, translating between
 * RowKey and the tags the store keeps. Methods given a row index check it first and answer a
 * neutral value, or do nothing, when it is out of range. Tags and cell styles live in the store;
 * the model adds only the column list and the mKeyed flag.
 */
#include "platform/GridModel.h"

std::string GridModel::ColumnName(int column) const {
    const GridColumn* c = Column(column);
    return c ? c->name : std::string();
}

int GridModel::ColumnNamed(std::string_view name) const {
    for (size_t i = 0; i < mColumns.size(); ++i)
        if (mColumns[i].name == name)
            return int(i);
    return -1;
}

void GridModel::TruncateColumns(size_t count) {
    if (mColumns.size() > count)
        mColumns.resize(count);
}

RowKey GridModel::Key(int64_t row) const {
    if (row < 0 || size_t(row) >= mRows.Size())
        return {};
    switch (mRows.Kind(size_t(row))) {
    case RowStore::MarkTag:
        return RowKey::NewPending();
    case RowStore::IntegerTag:
        return mKeyed ? RowKey::Of(mRows.IntegerValue(size_t(row))) : RowKey();
    default:
        return {};
    }
}

void GridModel::SetKey(int64_t row, const RowKey& key) {
    if (row < 0 || size_t(row) >= mRows.Size())
        return;
    switch (key.kind) {
    case RowKey::Kind::RowID:
        // Written whether or not the grid is keyed; Key reads the tag back as a rowid only while
        // mKeyed is set.
        mRows.SetTag(size_t(row), RowStore::IntegerTag, key.rowid);
        break;
    case RowKey::Kind::Pending:
        mRows.SetTag(size_t(row), RowStore::MarkTag);
        break;
    case RowKey::Kind::None:
        mRows.SetTag(size_t(row), RowStore::NoTag);
        break;
    }
}

int64_t GridModel::RowOf(int64_t rowid) const {
    if (!mKeyed)
        return -1;
    // A linear scan from the top, so the first match wins.
    for (size_t r = 0; r < mRows.Size(); ++r)
        if (mRows.Kind(r) == RowStore::IntegerTag && mRows.IntegerValue(r) == rowid)
            return int64_t(r);
    return -1;
}

GridModel::ValueKind GridModel::Kind(int64_t row, int column) const {
    if (row < 0 || size_t(row) >= mRows.Size())
        return ValueKind::Text;
    return ValueKind(mRows.Style(size_t(row), column, nullptr));
}
