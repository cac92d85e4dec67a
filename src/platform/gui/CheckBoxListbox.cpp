/*
 * Draws and toggles tick boxes in the columns marked as check-box columns and leaves the other
 * columns to Listbox. Painting, clicks, Space and the tick query all read the state through
 * CellCheck, and both toggles write it through SetCellCheck and then raise the cell's action.
 */
#include "platform/gui/CheckBoxListbox.h"

#include "platform/gui/ColorScheme.h"

namespace {
constexpr int kBox = 12;
constexpr int kBoxLeft = 4;
} // namespace

// A column that was never given a type, or a negative one, reads as TypeDefault, so callers need
// no range check.
int CheckBoxListbox::ColumnType(int column) const {
    return column >= 0 && column < int(mColumnTypes.size()) ? mColumnTypes[column] : TypeDefault;
}

void CheckBoxListbox::SetColumnType(int column, int type) {
    if (column < 0)
        return;
    // Marking column 3 first makes four entries, of which 0 to 2 stay TypeDefault.
    if (column >= int(mColumnTypes.size()))
        mColumnTypes.resize(column + 1, TypeDefault);
    mColumnTypes[column] = type;
    Refresh();
}

// Only the exact text "1" counts as ticked; other text reads as clear.
bool CheckBoxListbox::CellCheck(int64_t row, int column) const {
    return CellView(row, column) == "1";
}

void CheckBoxListbox::SetCellCheck(int64_t row, int column, bool checked) {
    SetCell(row, column, checked ? "1" : "");
}

bool CheckBoxListbox::Event_CellTextPaint(Graphics& g, int64_t row, int column, int x, int y) {
    if (ColumnType(column) != TypeCheckbox)
        return Listbox::Event_CellTextPaint(g, row, column, x, y);
    // A cell 20 high puts the box at 4; one lower than the box is clamped to 0, so the box starts
    // at the cell's top edge.
    int top = std::max(0, (int(g.Height()) - kBox) / 2);
    const ColorScheme::Palette& scheme = ColorScheme::Current();
    g.ForeColor = scheme.checkFill;
    g.FillRect(kBoxLeft, top, kBox, kBox);
    g.ForeColor = scheme.checkFrame;
    g.DrawRect(kBoxLeft, top, kBox, kBox);
    if (CellCheck(row, column)) {
        // A tick of two strokes, two pixels thick.
        g.ForeColor = scheme.checkMark;
        for (int d = 0; d < 2; ++d) {
            g.DrawLine(kBoxLeft + 3, top + 5 + d, kBoxLeft + 5, top + 8 + d);
            g.DrawLine(kBoxLeft + 5, top + 8 + d, kBoxLeft + 9, top + 2 + d);
        }
    }
    return true;
}

// The toggle and its action come before Listbox handles the click, so the base already finds the
// new state.
bool CheckBoxListbox::Event_CellClick(int64_t row, int column, int x, int y) {
    if (ColumnType(column) == TypeCheckbox && row >= 0 && row < RowCount()) {
        SetCellCheck(row, column, !CellCheck(row, column));
        Event_CellAction(row, column);
    }
    return Listbox::Event_CellClick(row, column, x, y);
}

// The answer -1 means the cell has no tick state at all, as distinct from 0 for a clear box.
int CheckBoxListbox::CellTickState(int64_t row, int column) const {
    if (ColumnType(column) != TypeCheckbox || row < 0 || row >= RowCount())
        return -1;
    return CellCheck(row, column) ? 1 : 0;
}

bool CheckBoxListbox::Event_SpaceKey(int64_t row) {
    if (row < 0 || row >= RowCount())
        return false;
    for (int column = 0; column < ColumnCount(); ++column) {
        if (ColumnType(column) != TypeCheckbox)
            continue;
        SetCellCheck(row, column, !CellCheck(row, column));
        Event_CellAction(row, column);
        return true;
    }
    return false;
}
