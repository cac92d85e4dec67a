#include "pages/GridLoader.h"

#include "db/ValueText.h"
#include "platform/GridModel.h"
#include "platform/Yield.h"

#include <vector>

namespace {

// The sources as the load reads them: plain classes whose calls the
// compiler inlines into the row loop (a load makes some ten calls per row
// and three per cell).
class TableRowsSource {
public:
    explicit TableRowsSource(TableRows::Rows& rows) : mRows(rows) {}
    int ColumnCount() const { return mRows.ColumnCount(); }
    std::string ColumnName(int column) const { return mRows.ColumnName(column); }
    bool IsEOF() const { return mRows.IsEOF(); }
    void View(int column, FieldValueView& out) { mRows.ViewValue(column, out); }
    bool IsCut(int column) { return mRows.IsCut(column); }
    int64_t CutSize(int column) { return mRows.CutSize(column); }
    // Only a value read apart from the row (a long value's first part) takes
    // a read of its own; the others are in the row the step brought.
    bool ReadsApart(int column) const { return mRows.ReadsApart(column); }
    bool ReadsWhole() const { return mRows.ReadsWhole(); }
    // A column's value when the row reads every value itself.
    void ViewWhole(int column, FieldValueView& out) { mRows.ViewWholeValue(column, out); }
    void MoveNext() { mRows.MoveNext(); }
    // The tag is the rowid.
    int64_t RowID() { return mRows.RowID(); }

private:
    TableRows::Rows& mRows;
};

// A record set counts its fields from 1; its values are always whole.
class RecordSetSource {
public:
    explicit RecordSetSource(RecordSet& rs) : mRS(rs) {}
    int ColumnCount() const { return mRS.FieldCount(); }
    std::string ColumnName(int column) const { return mRS.ColumnName(column + 1); }
    bool IsEOF() const { return mRS.IsEOF(); }
    void View(int column, FieldValueView& out) { mRS.ViewField(column + 1, out); }
    bool IsCut(int) { return false; }
    int64_t CutSize(int) { return -1; }
    void MoveNext() { mRS.MoveNext(); }
    Variant RowTag() { return Variant(); }

private:
    RecordSet& mRS;
};

template <class Rows>
bool LoadRows(ListboxBase& grid, Rows& rows, const GridLoader::Settings& settings) {
    if (settings.replaceRows)
        grid.DeleteAllRows();
    const int m = rows.ColumnCount();
    grid.SetColumnCount(m);
    std::string widths;
    // The columns by identity: the page finds an edited cell's column by
    // its stored name, never by the heading's text.
    std::vector<GridColumn> identities(static_cast<size_t>(m));
    for (int i = 0; i < m; ++i) {
        GridColumn& column = identities[size_t(i)];
        column.name = rows.ColumnName(i);
        column.index = i;
        if (settings.DeclaredType)
            column.declaredType = settings.DeclaredType(column.name);
        grid.SetHeading(i, column.name);
        if (settings.resetColumnWidths) {
            widths += i > 0 ? ",100" : "100";
        } else {
            const std::string w = grid.ColumnWidth(i);
            if (w.empty() || w == "1*")
                grid.SetColumnWidth(i, "100");
        }
        Cooperative::YieldPoint();
    }
    if (settings.resetColumnWidths)
        grid.SetColumnWidths(widths);
    grid.Model().SetColumns(std::move(identities));
    // A row tag is the row's key only where it is a rowid.
    grid.Model().SetKeyedByRowID(settings.tagRows);

    std::vector<ListboxBase::ViewedValue> values(static_cast<size_t>(m));
    int64_t count = 0;
    while (!rows.IsEOF()) {
        // A row whose values all came with its step has only views to
        // take, none of them cut; a wide one yields after every 64th cell.
        bool whole = false;
        if constexpr (requires { rows.ReadsWhole(); })
            whole = rows.ReadsWhole();
        for (int j = 0; j < m; ++j) {
            ListboxBase::ViewedValue& v = values[size_t(j)];
            if constexpr (requires { rows.ViewWhole(j, v.view); }) {
                if (whole) {
                    rows.ViewWhole(j, v.view);
                    v.cut = false;
                    v.size = -1;
                    if (settings.yieldEachCell && (j & 63) == 63)
                        Cooperative::YieldPoint();
                    continue;
                }
            }
            if constexpr (requires { rows.View(j, v.view); })
                rows.View(j, v.view);
            else
                v.view.Set(rows.Value(j));
            v.cut = rows.IsCut(j);
            v.size = v.cut ? rows.CutSize(j) : -1;
            if (settings.yieldEachCell) {
                // A source that tells which values it reads apart yields
                // after those and after every 64th cell of a wide row; the
                // values of its row are in memory already.
                if constexpr (requires { rows.ReadsApart(j); }) {
                    if (rows.ReadsApart(j) || (j & 63) == 63)
                        Cooperative::YieldPoint();
                } else {
                    Cooperative::YieldPoint();
                }
            }
        }
        // The page may have asked to stop at the last yield.
        if (settings.Stop && settings.Stop(count))
            return false;
        // The row goes in with its tag (and the grid's yield point after
        // it), so no one sees it untagged.
        if (settings.tagRows) {
            if constexpr (requires { rows.RowID(); }) {
                grid.AddViewedRow(values, rows.RowID());
            } else {
                const Variant tag = rows.RowTag();
                if (tag.IsInteger()) {
                    grid.AddViewedRow(values, tag.Int64Value());
                } else {
                    grid.AddViewedRow(values);
                    grid.SetRowTag(grid.LastIndex(), tag);
                }
            }
        } else if (settings.tagRowsByPlace) {
            grid.AddViewedRow(values, count);
        } else {
            grid.AddViewedRow(values);
        }
        ++count;
        if ((count & 1023) == 0 && settings.Progress)
            settings.Progress(count);
        rows.MoveNext();
    }
    return true;
}

} // namespace

std::string GridLoader::DisplayText(const Variant& value) {
    return ValueText::GridText(value);
}

bool GridLoader::Load(ListboxBase& grid, TableRows::Rows& rows, const Settings& settings) {
    TableRowsSource source(rows);
    return LoadRows(grid, source, settings);
}

bool GridLoader::Load(ListboxBase& grid, RecordSet& rows, const Settings& settings) {
    RecordSetSource source(rows);
    return LoadRows(grid, source, settings);
}

bool GridLoader::Load(ListboxBase& grid, Source& rows, const Settings& settings) {
    return LoadRows(grid, rows, settings);
}
