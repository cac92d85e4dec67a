#pragma once
// ListboxBase: the grid of the pages. A list box that shades alternate rows,
// fills the last clicked cell, can draw three-line cells from a per-cell
// array of lines, copies a cell or the selected row to the clipboard
// (Edit > Copy) and exports all its rows as tab-separated text.
//
// Line arrays: every row added through AddRow has, in each column that
// existed then, its own array of four variants as the cell's tag (slots 1 to
// 3 are the lines a three-line cell shows). The arrays are made when a cell
// tag is first read, so a million rows cost no arrays until they are used;
// to the program every such cell holds its own array from the start.
#include "platform/FolderItem.h"
#include "platform/gui/Listbox.h"

#include <cstdint>
#include <string>
#include <vector>

class ListboxBase : public Listbox {
public:
    ListboxBase();
    const char* ClassName() const override { return "ListboxBase"; }

    bool AlternateHighlight = true;
    bool HighlightSelectedCell = false;
    bool MultilineRows = false;
    int64_t mLastColumn = -1;
    int64_t mLastRow = -1;

    // The events the base raises to the owner after its own handling.
    Event<bool(Graphics& g, int64_t row, int column)> CellBackgroundPaint;
    Event<bool(int64_t row, int column, int x, int y)> CellClick;
    Event<bool(Graphics& g, int64_t row, int column, int x, int y)> CellTextPaint;

    bool Event_CellBackgroundPaint(Graphics& g, int64_t row, int column) override;
    bool Event_CellClick(int64_t row, int column, int x, int y) override;
    bool Event_CellTextPaint(Graphics& g, int64_t row, int column, int x, int y) override;
    bool _EditCopy_Action();

    // Appends a row with text in its first cell and line arrays in every
    // column.
    virtual void AddRow(const std::string& text);
    void AddRow(const std::vector<std::string>& texts) override;
    // A row of empty cells, then each value into slot 1 of its column;
    // nullptr adds the row only.
    virtual void AddRowValues(const std::vector<std::string>* values);
    // With MultilineRows off sets the cell's text; on, stores the text in
    // the slot (0 to 3) of the cell's line array.
    virtual void Cell(int64_t row, int64_t column, int64_t slot, const std::string& text);
    using Listbox::Cell;
    // Forgets the clicked cell and removes every row.
    virtual void Clear();
    // Writes the headings and rows as tab-separated text (nothing for an
    // invalid file). Errors are shown in a message box; nothing is thrown.
    virtual void ExportData(const FolderItem& file);
    // Asks for a file (suggesting "data.txt") and exports into it.
    void ExportDataAskingForFile();

    Variant CellTag(int64_t row, int column) override;
    void RemoveRow(int64_t row) override;
    void DeleteAllRows() override;

    // The columns that got line arrays when the row was added.
    int LineArrayColumns(int64_t row) const;

    // Layout settings: AlternateHighlight, HighlightSelectedCell,
    // MultilineRows; the rest go to Listbox.
    bool ApplySetting(const std::string& name, const Layout::Value& value) override;

private:
    // The columns that got line arrays, in runs: a run holds from its first
    // row up to the next run's first row (rows added together share one
    // count, so a million rows cost one entry).
    struct LineArrayRun {
        int64_t firstRow;
        uint16_t columns;
    };
    std::vector<LineArrayRun> mLineArrayRuns;
    int64_t mLineArrayRows = 0;
};
using ListboxBasePtr = std::shared_ptr<ListboxBase>;
