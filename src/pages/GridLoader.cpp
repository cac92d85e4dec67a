#include "pages/GridLoader.h"

#include "db/ValueText.h"
#include "platform/Yield.h"

#include <vector>

namespace {

class TableRowsSource : public GridLoader::Source {
public:
    explicit TableRowsSource(TableRows::Rows& rows) : mRows(rows) {}
    int ColumnCount() const override { return mRows.ColumnCount(); }
    std::string ColumnName(int column) const override { return mRows.ColumnName(column); }
    bool IsEOF() const override { return mRows.IsEOF(); }
    Variant Value(int column) override { return mRows.Value(column); }
    bool IsCut(int column) override { return mRows.IsCut(column); }
    int64_t CutSize(int column) override { return mRows.CutSize(column); }
    void MoveNext() override { mRows.MoveNext(); }
    Variant RowTag() override { return Variant(static_cast<long long>(mRows.RowID())); }

private:
    TableRows::Rows& mRows;
};

// A record set counts its fields from 1.
class RecordSetSource : public GridLoader::Source {
public:
    explicit RecordSetSource(RecordSet& rs) : mRS(rs) {}
    int ColumnCount() const override { return mRS.FieldCount(); }
    std::string ColumnName(int column) const override { return mRS.ColumnName(column + 1); }
    bool IsEOF() const override { return mRS.IsEOF(); }
    Variant Value(int column) override { return mRS.IdxField(column + 1).Value(); }
    void MoveNext() override { mRS.MoveNext(); }

private:
    RecordSet& mRS;
};

} // namespace

std::string GridLoader::DisplayText(const Variant& value) {
    return ValueText::GridText(value);
}

bool GridLoader::Load(ListboxBase& grid, TableRows::Rows& rows, const Settings& settings) {
    TableRowsSource source(rows);
    return Load(grid, source, settings);
}

bool GridLoader::Load(ListboxBase& grid, RecordSet& rows, const Settings& settings) {
    RecordSetSource source(rows);
    return Load(grid, source, settings);
}

bool GridLoader::Load(ListboxBase& grid, Source& rows, const Settings& settings) {
    if (settings.replaceRows)
        grid.DeleteAllRows();
    const int m = rows.ColumnCount();
    grid.SetColumnCount(m);
    std::string widths;
    for (int i = 0; i < m; ++i) {
        grid.SetHeading(i, rows.ColumnName(i));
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

    std::vector<ListboxBase::ShownValue> values(static_cast<size_t>(m));
    int64_t count = 0;
    while (!rows.IsEOF()) {
        for (int j = 0; j < m; ++j) {
            ListboxBase::ShownValue& v = values[size_t(j)];
            v.value = rows.Value(j);
            v.cut = rows.IsCut(j);
            v.size = v.cut ? rows.CutSize(j) : -1;
            if (settings.yieldEachCell)
                Cooperative::YieldPoint();
        }
        // The page may have asked to stop at the last yield.
        if (settings.Stop && settings.Stop(count))
            return false;
        grid.AddValueRow(values);
        if (settings.tagRows)
            grid.SetRowTag(grid.LastIndex(), rows.RowTag());
        else if (settings.tagRowsByPlace)
            grid.SetRowTag(grid.LastIndex(), Variant(static_cast<long long>(count)));
        ++count;
        if ((count & 1023) == 0 && settings.Progress)
            settings.Progress(count);
        rows.MoveNext();
        Cooperative::YieldPoint();
    }
    return true;
}
