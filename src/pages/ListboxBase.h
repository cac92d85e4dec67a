#pragma once
// ListboxBase: the grid of the pages. A list box that shades alternate rows,
// fills the last clicked cell, can draw three-line cells from a per-cell
// array of lines, copies a cell or the selected row to the clipboard
// (Edit > Copy), reads such a copy back for a paste (PastedBlock) and
// exports all its rows as tab-separated text, each cell as the field
// ExportField gives (NULL empty, a BLOB as hexadecimal digits, a real with
// every digit): what a cell shows is not always its value.
//
// Line arrays: every row added through AddRow has, in each column that
// existed then, its own array of four variants as the cell's tag (slots 1 to
// 3 are the lines a three-line cell shows). The arrays are made when a cell
// tag is first read, so a million rows cost no arrays until they are used;
// to the program every such cell holds its own array from the start.
//
// Display texts: a cell shows at most DisplayTextLimit bytes of its text,
// cut at a character boundary and followed by an ellipsis, so that a value
// of many megabytes never reaches measuring and drawing. Texts given through
// AddRow and Cell are cut so; FullCell gives the whole text of such a cell,
// and Edit > Copy, the export and an opened cell's editor use it. The whole
// text comes from the grid's own copy, made for every text cut while
// KeepFullTexts is on and for every text an edit ends with, else from the
// owner's answer to CellFullText (a page that reads the value from its
// database again when it is needed).
#include "platform/FieldValueView.h"
#include "platform/FolderItem.h"
#include "platform/Thread.h"
#include "platform/Variant.h"
#include "platform/gui/Listbox.h"
#include "platform/gui/MenuItem.h"

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace BlockCopy {
enum class Format;
}

class ListboxBase : public Listbox {
public:
    ListboxBase();
    // An export still running stops with the grid (its file is not made).
    ~ListboxBase() override;
    const char* ClassName() const override { return "ListboxBase"; }

    bool AlternateHighlight = true;
    bool HighlightSelectedCell = false;
    bool MultilineRows = false;
    int64_t mLastColumn = -1;
    int64_t mLastRow = -1;

    static constexpr size_t DisplayTextLimit = 4000;
    bool KeepFullTexts = true;
    // The text a cell shows for a text: the text itself, or its cut form.
    static std::string DisplayText(std::string_view text);
    // The whole text of a cell (its display text unless that was cut).
    std::string FullCell(int64_t row, int column);
    bool IsCut(int64_t row, int column) const;

    // The events the base raises to the owner after its own handling.
    // CellFullText: the whole text of a cut cell that the grid keeps no copy
    // of; True when the owner has put it into text.
    Event<bool(int64_t row, int column, std::string& text)> CellFullText;
    Event<bool(Graphics& g, int64_t row, int column)> CellBackgroundPaint;
    Event<bool(int64_t row, int column, int x, int y)> CellClick;
    Event<bool(Graphics& g, int64_t row, int column, int x, int y)> CellTextPaint;

    bool Event_CellBackgroundPaint(Graphics& g, int64_t row, int column) override;
    bool Event_CellClick(int64_t row, int column, int x, int y) override;
    bool Event_CellTextPaint(Graphics& g, int64_t row, int column, int x, int y) override;
    // Edit > Copy: the selected cells (with cell selection), else the
    // clicked cell or the selected row, each cell's ExportField.
    bool _EditCopy_Action();
    // Puts the selected block on the clipboard as tab-separated text (one
    // line per row, each cell's ExportField, quoted as the export quotes)
    // and as an HTML table, the headings first when asked for.
    void CopySelection(bool withHeadings);
    // Copy As: puts the selected block on the clipboard as CSV, a Markdown
    // table, JSON or SQL INSERT statements into table (BlockCopy), each
    // column named by its stored name (else its heading), each cell its
    // value (CellValue); a cell a ragged selection leaves out as NULL.
    void CopySelectionAs(BlockCopy::Format format, const std::string& table);
    // The "Copy As" submenu of the grids' context menus (its items enabled
    // with enabled), and the command of one of its items: false for any
    // other item.
    static MenuItemPtr CopyAsMenu(bool enabled);
    bool CopyAsAction(const MenuItemPtr& item, const std::string& table);
    // A cell's value, from its style and exact text (a cut cell's whole
    // text): an integer or real read back from its exact digits, a text or
    // BLOB with its bytes; a cell of a list that holds no values is text.
    FieldValueView CellValue(int64_t row, int column);
    // A block of text in that form (as a spreadsheet also copies one), read
    // back: a row per line (CR LF, LF or CR; one line end after the last
    // row ends it), fields cut at tabs, a field that starts with a double
    // quote read up to its closing one with doubled quotes as one (quoted).
    struct PastedField {
        std::string text;
        bool quoted = false;
    };
    static std::vector<std::vector<PastedField>> PastedBlock(std::string_view text);
    // A cell's field in a copy or export: NULL empty, a BLOB as
    // hexadecimal digits, a real with every digit, a text whole. The kind
    // comes from the cell's style, the digits and bytes from its exact
    // text (kept with the row's texts), or for a cell shown cut from its
    // whole text.
    std::string ExportField(int64_t row, int column);
    // Whether a cell's copy is an empty field: a NULL (by its style), or any
    // empty cell of a list whose cells are not values.
    bool IsNullCell(int64_t row, int column);
    // The cells are database values (the table page's rows, the SQL page's
    // results): an empty text or BLOB copies and exports as "", apart from
    // a NULL's empty field. Other lists write an empty cell as nothing.
    bool CellsAreValues = false;
    // A BLOB cell's tooltip: its size and what image it is; a real's, when
    // its cell shows fewer digits than it has: every digit.
    std::string CellHelpText(int64_t row, int column) override;

    // A row of database values: each cell shows its value's grid text and
    // style (NULL grey and italic, a BLOB described), and keeps its exact
    // text for copies, exports and sorting. A value read only in part
    // (cut) is asked of the owner (CellFullText) when it is needed whole;
    // size is then the whole value's size in bytes.
    struct ShownValue {
        Variant value;
        bool cut = false;
        int64_t size = -1;
    };
    void AddValueRow(const std::vector<ShownValue>& cells);
    // The same from views of the values (valid until the row is added), so
    // a load copies a value only into the grid.
    struct ViewedValue {
        FieldValueView view;
        bool cut = false;
        int64_t size = -1;
    };
    void AddViewedRow(const std::vector<ViewedValue>& cells);
    // The same with the row's integer tag, which it carries from the moment
    // it is there (the yield point after the row comes after its tag).
    void AddViewedRow(const std::vector<ViewedValue>& cells, int64_t tag);
    // Shows a value in a cell of a row, as AddValueRow would.
    void SetValueCell(int64_t row, int column, const ShownValue& cell);
    // The order of the rows sorted by the column's values (SQLite's order:
    // NULL, numbers, texts, BLOBs), direction 1 ascending, -1 descending;
    // 0 gives the order of the rows' integer tags. It yields as it goes.
    std::vector<int64_t> SortOrder(int column, int direction);
    void ReorderRows(const std::vector<int64_t>& order) override;
    bool ReorderRowsYielding(const std::vector<int64_t>& order) override;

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
    // invalid file), each cell's whole text. A field that holds a tab, a line
    // end or a double quote is written between double quotes with its quotes
    // doubled. Errors are shown in a message box; nothing is thrown.
    virtual void ExportData(const FolderItem& file);
    // Asks for a file (suggesting "data.txt") and exports into it on a
    // cooperative thread of the grid: the handler that asked returns once
    // the file is chosen, and the window keeps answering while it is
    // written. Removing all rows stops an export that is still running
    // (the file is then not made); removed rows are not written.
    // The dialog starts where DialogFolders says for exports, near the
    // database file given.
    void ExportDataAskingForFile(const FolderItem& databaseFile = FolderItem());
    // True while such an export runs.
    bool IsExporting() const {
        return mExportThread && mExportThread->State() != Thread::ThreadStates::NotRunning;
    }

    Variant CellTag(int64_t row, int column) override;
    void RemoveRow(int64_t row) override;
    void DeleteAllRows() override;
    // A NULL cell's editor opens empty, with "NULL" as its placeholder:
    // the cell's text is no text of the value that typing would extend.
    std::string EditText(int64_t row, int column) override;
    std::string EditPlaceholder(int64_t row, int column) override;
    // An edit's text is cut for display, its copy kept, before the owner
    // hears of it.
    void Event_CellAction(int64_t row, int column) override;

    // The columns that got line arrays when the row was added.
    int LineArrayColumns(int64_t row) const;

    // Layout settings: AlternateHighlight, HighlightSelectedCell,
    // MultilineRows; the rest go to Listbox.
    bool ApplySetting(const std::string& name, const Layout::Value& value) override;

private:
    // Sets the cell's display text for text, noting a cut and keeping the
    // whole text when keep is on.
    void SetCutCell(int64_t row, int column, const std::string& text, bool keep);
    void AddViewed(const std::vector<ViewedValue>& cells, const int64_t* tag);
    void NoteCut(int64_t row, int column, const std::string& text, bool keep);

    // The cut cells by row, then column: the whole text, or empty text when
    // no copy is kept (a cut text is never empty).
    std::map<int64_t, std::map<int, std::string>> mCutCells;
    // The cut cells' notes follow their rows into the order.
    void MoveCutCells(const std::vector<int64_t>& order);
    void StopExport();
    ThreadPtr mExportThread;
    // The columns that got line arrays, in runs: a run holds from its first
    // row up to the next run's first row (rows added together share one
    // count, so a million rows cost one entry).
    struct LineArrayRun {
        int64_t firstRow;
        uint16_t columns;
    };
    std::vector<LineArrayRun> mLineArrayRuns;
    // Reused by AddValueRow.
    std::vector<std::string> mRowTexts;
    std::vector<StyledCell> mRowCells;
    std::vector<std::pair<int, std::string>> mRowCuts;
    std::vector<ViewedValue> mRowViews;
    int64_t mLineArrayRows = 0;
};
using ListboxBasePtr = std::shared_ptr<ListboxBase>;
