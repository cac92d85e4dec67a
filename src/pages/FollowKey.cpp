/*
 * Goes from a foreign key cell to a view of the rows it references. Referenced picks the key and
 * gathers its values through the caller's lookup, for which CellValue can turn grid cells into
 * typed values. The resulting target goes to ViewOf, which counts its rows before it fills in a
 * TableView. No state is kept between calls, and each step answers nullopt when it cannot go on.
 */
#include "pages/FollowKey.h"

#include "db/ValueText.h"
#include "pages/ListboxBase.h"
#include "platform/NumberText.h"
#include "platform/gui/MessageBox.h"

namespace FollowKey {

std::optional<Variant> CellValue(ListboxBase& grid, int64_t row, int column) {
    if (row < 0 || row >= grid.RowCount() || column < 0 || column >= grid.ColumnCount())
        return std::nullopt;
    const std::string exact(grid.CellExactView(row, column));
    switch (ValueText::Kind(grid.CellStyle(row, column))) {
    case ValueText::Kind::Null:
        return Variant();
    case ValueText::Kind::Integer: {
        int64_t i = 0;
        // Taken as a number only when the parse used the whole text; otherwise the break leads to
        // the text return at the end.
        if (NumberText::Parse(exact, i) == exact.size())
            return Variant(i);
        break;
    }
    case ValueText::Kind::Real: {
        double d = 0;
        if (NumberText::Parse(exact, d) == exact.size())
            return Variant(d);
        break;
    }
    case ValueText::Kind::Blob:
        return Variant::FromData(exact);
    case ValueText::Kind::Text:
        break;
    }
    // FullCell and not exact: for a long text the grid cut, exact is the shortened display text,
    // which would match no parent row.
    return Variant(grid.FullCell(row, column));
}

std::optional<RowLinks::Target> Referenced(const std::vector<RowLinks::Link>& keys,
                                           const std::string& column, const RowValues& values,
                                           std::string& why) {
    const std::vector<RowLinks::Link> found = RowLinks::KeysWithColumn(keys, column);
    if (found.empty()) {
        why = "\"" + column + "\" is not a foreign key column";
        return std::nullopt;
    }
    // A column in several keys follows the first of them.
    const RowLinks::Link& link = found.front();
    std::vector<Variant> row;
    for (const std::string& c : link.childColumns) {
        std::optional<Variant> v = values(c);
        // Only a column the row does not hold stops here. A NULL is a Variant inside the optional,
        // so it passes on to ParentTarget.
        if (!v) {
            why = "the key's column \"" + c + "\" is not shown";
            return std::nullopt;
        }
        row.push_back(std::move(*v));
    }
    return RowLinks::ParentTarget(link, row, why);
}

std::optional<TableView> ViewOf(DatabaseController& db, const RowLinks::Target& target,
                                const std::function<void(const std::string&)>& status) {
    const std::optional<int64_t> count = RowLinks::Count(db, target);
    // No count means the read failed, while a count of 0 means the read worked and found no parent
    // row.
    if (!count) {
        status("The rows of " + target.table + " could not be read: " + db.ErrorMessage());
        return std::nullopt;
    }
    if (*count == 0) {
        const std::string missing = RowLinks::MissingRowText(target);
        status("Not followed: " + missing);
        MessageBox::Show("The foreign key references a row that is not there: " + missing + ".");
        return std::nullopt;
    }
    // The rows found, in the table's own order, the first chosen; the
    // filter's own value stays empty, on the first key column (never NULL
    // in the rows found).
    TableView view;
    view.table = target.table;
    view.filterOn = true;
    // The target must have at least one filter, since front() of an empty list is undefined.
    view.filterColumn = target.filters.front().first;
    view.columnFilters = target.filters;
    view.row = 0;
    view.column = target.filters.front().first;
    return view;
}

} // namespace FollowKey
