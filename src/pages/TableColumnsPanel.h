#pragma once
// TableColumnsPanel: the "Columns" tab of TableDetailsScreen, a list of the
// object's columns with their type, key, NOT NULL and default.
#include "db/DBColumn.h"
#include "pages/ListboxBase.h"
#include "platform/gui/Graphics.h"

#include <cstdint>

class TabPanel;

class TableColumnsPanel {
public:
    // Makes the panel's controls on the panel of the tab panel.
    TableColumnsPanel(TabPanel& tabs, int panel);

    ListboxBasePtr ColumnList() const { return mColumnList; }

    void Clear();
    // Adds a row for the column, which it keeps as its tag.
    void AddColumn(const DBColumnPtr& column);

    // Handlers, bound to the list's events.
    void ColumnList_Open(ListboxBase& list);
    bool ColumnList_CellClick(ListboxBase& list, int64_t row, int column, int x, int y);
    bool ColumnList_CellBackgroundPaint(ListboxBase& list, Graphics& g, int64_t row, int column);

private:
    ListboxBasePtr mColumnList;
};
