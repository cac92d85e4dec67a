#pragma once
// CheckBoxListbox: a list box whose columns can be check-box columns. A cell
// of such a column shows a box, ticked or clear, instead of its text; a
// click on the cell toggles it (the row is selected as well) and raises
// CellAction for the cell; so does Space on the selected row, for the row's
// first check-box column. A screen reader is told the cell's state, ticked
// or not, rather than its text. The state is kept as the cell's text ("1" ticked,
// empty clear), so it moves with its row when rows are removed.
#include "platform/gui/Listbox.h"

#include <cstdint>
#include <vector>

class CheckBoxListbox : public Listbox {
public:
    enum ColumnKind { TypeDefault = 0, TypeCheckbox = 2 };

    CheckBoxListbox() = default;
    const char* ClassName() const override { return "CheckBoxListbox"; }

    int ColumnType(int column) const;
    void SetColumnType(int column, int type);
    bool CellCheck(int64_t row, int column) const;
    void SetCellCheck(int64_t row, int column, bool checked);

    bool Event_CellTextPaint(Graphics& g, int64_t row, int column, int x, int y) override;
    bool Event_CellClick(int64_t row, int column, int x, int y) override;
    int CellTickState(int64_t row, int column) const override;
    bool Event_SpaceKey(int64_t row) override;

private:
    std::vector<int> mColumnTypes;
};
