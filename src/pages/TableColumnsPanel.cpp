/*
 * Fills a grid with one row per database column, writing name, type and default as text when the
 * row is added and drawing the key and NOT NULL marks at paint time from the column object in the
 * row's tag.
 */
#include "pages/TableColumnsPanel.h"

#include "app/Resources.h"
#include "pages/TablePanelSupport.h"
#include "platform/VisibleText.h"

using namespace TablePanelSupport;

TableColumnsPanel::TableColumnsPanel(TabPanel& tabs, int panel) {
    mColumnList = Place<ListboxBase>(tabs, panel, "ColumnList", {0, 40, 577, 292}, "LTRB");
    // The order here fixes the indices 0 to 4 that the methods below use as bare numbers.
    SetUpGrid(*mColumnList, 5, "40%,20%,10%,10%,20%", {"Name", "Type", "Key", "NotNull", "Default"},
              true, false);
    // The handlers capture this, so the panel must stay at its address while the list can raise
    // events.
    mColumnList->Open = [this] { ColumnList_Open(*mColumnList); };
    mColumnList->CellClick = [this](int64_t r, int c, int x, int y) {
        return ColumnList_CellClick(*mColumnList, r, c, x, y);
    };
    mColumnList->CellBackgroundPaint = [this](Graphics& g, int64_t r, int c) {
        return ColumnList_CellBackgroundPaint(*mColumnList, g, r, c);
    };
}

void TableColumnsPanel::Clear() {
    mColumnList->DeleteAllRows();
}

void TableColumnsPanel::AddColumn(const DBColumnPtr& column) {
    // The list shows names from the file with their escapes.
    mColumnList->AddRow(VisibleText::Of(column->Name));
    int64_t row = mColumnList->LastIndex();
    mColumnList->SetRowTag(row, TagOf(column));
    // Cells 2 and 3 get no text, since the paint handler draws their marks.
    mColumnList->Cell(row, 1, 1, column->Type);
    mColumnList->Cell(row, 4, 1, column->DefaultValue);
}

void TableColumnsPanel::ColumnList_Open(ListboxBase& list) {
    list.SetColumnAlignment(2, Listbox::AlignCenter);
    list.SetColumnAlignment(3, Listbox::AlignCenter);
}

bool TableColumnsPanel::ColumnList_CellClick(ListboxBase&, int64_t, int column, int, int) {
    return column == 2 || column == 4;
}

bool TableColumnsPanel::ColumnList_CellBackgroundPaint(ListboxBase& list, Graphics& g, int64_t row,
                                                       int column) {
    // A row past the last has no tag to read.
    if (row >= list.RowCount())
        return false;
    DBColumnPtr c = FromTag<DBColumn>(list.RowTag(row));
    if (!c)
        return false;
    // A nullable primary key gets the key mark in cell 2 and nothing in cell 3.
    if (column == 2 && c->PrimaryKey)
        DrawCentred(g, Resources::bullet_key());
    else if (column == 3 && c->NotNull)
        DrawCentred(g, Resources::tick());
    return false;
}
