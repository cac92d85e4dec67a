#pragma once
// Listbox: the multi-column list box. Rows of text cells under optional
// column headings, one selected row at most, a tag per row and per cell,
// cells that can be opened for editing, and the paint and click events that
// let an owner or subclass draw cells itself.
//
// Storage: a million rows must stay cheap, so no widget or item object is
// made per row or cell. The rows, their tags and styles live in the list's
// GridModel (its RowStore), which also holds the columns' identities and
// the rows' keys of a data grid; the list is the widget over it (the view,
// its Qt model, the delegate that paints and edits cells, the header with
// its filter fields).
//
// Rows added in a burst are announced to the view in batches (at the next
// event-loop turn, or when anything asks the view about them), so adding a
// row costs about as much as storing its texts.
//
// Column widths are texts: "100" is 100 pixels, "40%" a share of the width,
// empty or "1*" a column without a given width ("2*" twice the share of
// "1*"); such columns share what the others leave. ColumnWidths sets them
// all at once from a comma-separated list.
//
// Events (each a virtual method whose default raises it to the owner):
// - CellBackgroundPaint(g, row, column): for every cell in view, before its
//   text; g covers exactly the cell. The selection colour of a selected row
//   is drawn before the event, so what the handler draws lies on top. True:
//   the handler painted the background.
// - CellTextPaint(g, row, column, x, y): True when the handler drew the text
//   itself; otherwise the list draws the cell's text at (x, y), the baseline,
//   aligned by the column's alignment.
// - CellClick(row, column, x, y): a press on a cell, x and y within it.
//   True consumes the press: the row is not selected.
// - DoubleClick: a double click on the list.
// - Change: the selected row changed, by the user or by code (also when
//   removing rows drops the selection).
// - CellKeyDown(row, column, key): a key in the open cell, as a one-character
//   string (the codes of Keys in Canvas.h). True consumes it. Not consumed,
//   Tab and Return end the editing (keeping the text), Escape ends it and
//   drops the text typed; other keys edit the text.
// - CellAction(row, column): the editing of a cell ended with its new text
//   stored in the cell (not raised when Escape dropped it); the text is
//   stored only when the user changed it (EditChangedCell).
// - ConstructContextualMenu(base, x, y): a contextual click; the handler
//   appends items to base and answers True to show them.
// - ContextualMenuAction(item): the item chosen from that menu.
// - HeadingClick(column): a click on a column's heading (raised only while
//   SetHeadingsClickable is on).
// - EditKey(row, column): Return or F2 on the cell cursor (no cell open), with
//   cell selection on.
// - CursorShortcut(row, column, shortcut): "Alt+Return" or "Shift+Return"
//   on the cell cursor (no cell open), with cell selection on. True consumes
//   it; Shift+Return not consumed is EditKey's.
// - DeleteKey: Delete, Shift+Delete or Ctrl+Delete on the cell cursor (no
//   cell open), with cell selection on. Ctrl+V there runs the list's
//   EditPaste handler when it has one (Ctrl+C its EditCopy).
// - FilterAction(column): Return in a column's filter field.
//
// Cell styles: a cell may carry a style (StyleNull draws its text grey and
// italic, StyleBlob grey; the others draw as plain text) and an exact text
// of its own that is not what it shows (a real's every digit, a BLOB's
// bytes). Both are kept with the row's texts in the store; a row without
// styles costs nothing more. Writing a cell's text (SetCell, an edit)
// makes it plain.
//
// Cell selection: with SetCellSelection on, the list has a cell cursor and
// blocks of cells are selected with the mouse (a drag, Shift and Ctrl
// clicks) and the keys (arrows, Page Up/Down, Home/End, Ctrl+Home/End,
// with Shift to extend; Shift+Space widens the selection to whole rows,
// Ctrl+A selects all). ListIndex is then the cursor's row. A contextual
// click on a cell outside the selected block puts the cursor there first.
//
// Keyboard focus: Tab moves the cell cursor along its row and, at the row's
// last cell, leaves the list for the next control of the window (Shift+Tab
// the other way, leaving at the first cell); a list without cell selection
// leaves at once. Ctrl+Tab, Ctrl+Shift+Tab and Ctrl+Page Up/Down are never
// the list's, nor its open cell's: they go on to the window. In an open
// cell Tab is CellKeyDown's (see above).
//
// Column widths by the user (ColumnsResizable): a double click on a
// heading's right edge sizes the column to its widest value in view (and
// its heading), drawn whole.
#include "platform/StyledCell.h"
#include "platform/gui/Control.h"
#include "platform/gui/Graphics.h"
#include "platform/gui/MenuItem.h"
#include "platform/gui/Picture.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class GridModel;
class RowStore;

class Listbox : public Control {
public:
    Listbox();
    ~Listbox() override;
    const char* ClassName() const override { return "Listbox"; }

    // Columns.
    int ColumnCount() const;
    // Adds or drops columns at the right; cell texts of dropped columns go.
    virtual void SetColumnCount(int count);
    bool HasHeading() const;
    void SetHasHeading(bool v);
    std::string Heading(int column) const;
    void SetHeading(int column, const std::string& text);
    std::string ColumnWidth(int column) const;
    void SetColumnWidth(int column, const std::string& width);
    // The comma-separated widths, one per column from the first.
    std::string ColumnWidths() const;
    void SetColumnWidths(const std::string& widths);
    // The width in pixels that the column has now.
    int ColumnPixelWidth(int column) const;
    enum Alignment { AlignDefault = 0, AlignLeft = 1, AlignCenter = 2, AlignRight = 3 };
    int ColumnAlignment(int column) const;
    void SetColumnAlignment(int column, int alignment);
    bool ColumnsResizable() const;
    void SetColumnsResizable(bool v);

    // Rows.
    int64_t RowCount() const;
    // The index of the row added last, or -1.
    int64_t LastIndex() const { return mLastIndex; }
    // Appends a row whose first cells hold the texts.
    virtual void AddRow(const std::vector<std::string>& texts);
    void AddRow(const std::string& text) { AddRow(std::vector<std::string>{text}); }
    // Out-of-range rows are ignored.
    virtual void RemoveRow(int64_t row);
    virtual void DeleteAllRows();

    // Appends a row of styled cells: a style per cell, and the exact text
    // of each (kept only where it differs from the cell's text, or for a
    // BLOB).
    enum CellStyle : uint8_t {
        StylePlain = 0,
        StyleNull = 1,
        StyleBlob = 2,
        StyleInteger = 3,
        StyleReal = 4
    };
    virtual void AddStyledRow(const std::vector<std::string>& texts,
                              const std::vector<uint8_t>& styles,
                              const std::vector<std::string>& exact);
    // The same from views, which the list copies into its store and
    // nowhere else: each cell's text, style and exact text (hasExact: the
    // cell has one; it is kept where it differs from the text, and always
    // for a BLOB). Cells past the columns are dropped.
    using StyledCell = ::StyledCell;
    void AddStyledCells(const StyledCell* cells, size_t count);
    // The same with the row's integer tag (SetRowIntegerTag), which the row
    // then carries from the moment it is there.
    void AddStyledCells(const StyledCell* cells, size_t count, int64_t tag);
    uint8_t CellStyle(int64_t row, int column) const;
    // The cell's exact text: its own, else the text it shows. Valid as
    // CellView's is.
    std::string_view CellExactView(int64_t row, int column) const;
    void SetStyledCell(int64_t row, int column, const std::string& text, uint8_t style,
                       const std::string& exact);
    // Puts the rows in a new order: order[i] is the row that comes i-th.
    // Tags, styles and texts go with their rows; the selection is dropped.
    virtual void ReorderRows(const std::vector<int64_t>& order);
    // The same for a cooperative thread: the new order is made with a yield
    // point per row and taken in at once, so the window answers meanwhile.
    // When the rows change at a yield it is made again from them; an order
    // that no longer fits the rows is ignored (False).
    virtual bool ReorderRowsYielding(const std::vector<int64_t>& order);
    // Counts the changes of the rows (texts, tags, order, removal).
    uint64_t ChangeCount() const;
    // While one lives, the texts that CellView and CellExactView gave stay
    // readable when the list changes (the old copies of rewritten rows are
    // kept, Clear keeps them too), so a sort that yields may compare them.
    // It must not outlive the list.
    class TextsKept {
    public:
        explicit TextsKept(Listbox& list);
        ~TextsKept();
        TextsKept(const TextsKept&) = delete;
        TextsKept& operator=(const TextsKept&) = delete;

    private:
        RowStore* mStore;
    };

    // Cells; a cell outside the rows or columns reads as empty text and
    // ignores writes.
    std::string Cell(int64_t row, int column) const;
    // The same without a copy, valid until the list next changes; the text
    // of a value the store keeps as a value (a loaded NULL or number) is
    // made as it is read, and stays valid for RowStore::kTextSlots more
    // such reads (RowStore).
    std::string_view CellView(int64_t row, int column) const;
    void SetCell(int64_t row, int column, const std::string& text);
    // The texts of a row's cells, all columns.
    std::vector<std::string> RowTexts(int64_t row) const;

    // Row tags: none until set. Integers are kept inline.
    Variant RowTag(int64_t row) const;
    void SetRowTag(int64_t row, const Variant& tag);
    // The same for an integer tag, without a Variant (a load tags every row).
    void SetRowIntegerTag(int64_t row, int64_t tag);
    bool HasRowTag(int64_t row) const;
    virtual Variant CellTag(int64_t row, int column);
    void SetCellTag(int64_t row, int column, const Variant& tag);

    // Selection: -1 for none.
    int64_t ListIndex() const { return mSelected; }
    void SetListIndex(int64_t row);
    bool Selected(int64_t row) const { return row >= 0 && row == mSelected; }

    // Cell selection (see above).
    bool CellSelection() const;
    void SetCellSelection(bool v);
    // The cell cursor's column, or -1.
    int CursorColumn() const;
    // Puts the cell cursor on the cell and selects it alone.
    void SetCursor(int64_t row, int column);
    bool IsCellSelected(int64_t row, int column) const;
    // The rows that hold a selected cell (the selected row without cell
    // selection), in order; the columns that hold one, in order.
    std::vector<int64_t> SelectedRows() const;
    std::vector<int> SelectedColumns() const;
    // Selects the block of cells from one corner to the other (added to
    // the selection when extend is on).
    void SelectBlock(int64_t row1, int column1, int64_t row2, int column2, bool extend = false);

    // Headings that answer clicks, and the sort mark drawn in one heading:
    // 1 ascending, -1 descending, 0 none.
    void SetHeadingsClickable(bool v);
    void SetSortMark(int column, int direction);
    int SortMarkColumn() const;
    int SortMarkDirection() const;
    // A row of filter fields under the headings, one per column, shown or
    // not; the texts typed into them (kept while the row is shown, for the
    // columns there are). Return in a field raises FilterAction.
    void SetFilterRow(bool shown);
    bool HasFilterRow() const;
    std::string FilterText(int column) const;
    void SetFilterText(int column, const std::string& text);
    // The engine's field of a column, or none.
    QWidget* NativeFilterField(int column) const;
    // Where a heading lies in the list's own pixels.
    void HeadingBounds(int column, int& x, int& y, int& width, int& height) const;

    // Scrolling: the first row shown.
    int64_t ScrollPosition() const;
    void SetScrollPosition(int64_t row);
    int RowHeight() const;
    void SetRowHeight(int pixels);

    // Editing: opens the cell (ending any open edit first, as if Return
    // were pressed); a cell outside the rows or columns is ignored.
    void EditCell(int64_t row, int column);
    // Opens the cell with text in its editor in place of EditText; a
    // read-only editor shows the text and lets it be selected and copied.
    // While the editor is empty it shows the placeholder (when one is
    // given) grey and italic, as a NULL cell shows.
    void EditCellShowing(int64_t row, int column, const std::string& text, bool readOnly,
                         const std::string& placeholder = std::string());
    bool IsEditing() const;
    bool IsEditorReadOnly() const;
    // An edit changes its cell only when the user changed the editor's
    // text (typing, deleting, pasting); an editor left as it opened, or
    // with its text typed back to what it opened with, leaves the cell's
    // text exactly as it was. Read in CellAction: whether the
    // edit that ended changed it.
    bool EditChangedCell() const;
    // The engine's editor of the open cell, or none.
    QWidget* NativeCellEditor() const;
    int64_t EditingRow() const;
    int EditingColumn() const;
    // Ends the open edit, keeping (true) or dropping its text.
    void EndEditing(bool keep = true);
    // The text an opened cell's editor starts with: the cell's text here; a
    // list that shows some cells cut short gives their whole text.
    virtual std::string EditText(int64_t row, int column) { return Cell(row, column); }
    // What an opened cell's editor shows while it is empty (EditCellShowing
    // gives its own): none here; a list that shows missing values gives
    // theirs.
    virtual std::string EditPlaceholder(int64_t, int) { return std::string(); }

    // Layout settings: ColumnCount, ColumnWidths, HasHeading, InitialValue
    // (headings separated by tabs), ColumnsResizable, DefaultRowHeight,
    // ScrollBarHorizontal, ScrollBarVertical, Border, RequiresSelection and
    // the font settings; others go to Control.
    bool ApplySetting(const std::string& name, const Layout::Value& value) override;

    // The default colours the list draws with, for owners that draw cells.
    static Color HighlightColor();
    static Color HighlightTextColor();
    // The colour of a missing value's text (and a BLOB's description).
    static Color MissingValueColor();
    // Whether the cell draws as selected (its row, or with cell selection
    // the cell itself).
    bool DrawnSelected(int64_t row, int column) const;
    // A cell's tooltip; none by default.
    virtual std::string CellHelpText(int64_t, int) { return std::string(); }

    Event<bool(Graphics& g, int64_t row, int column)> CellBackgroundPaint;
    Event<bool(Graphics& g, int64_t row, int column, int x, int y)> CellTextPaint;
    Event<bool(int64_t row, int column, int x, int y)> CellClick;
    Event<void()> DoubleClick;
    Event<void()> Change;
    Event<bool(int64_t row, int column, const std::string& key)> CellKeyDown;
    Event<void(int64_t row, int column)> CellAction;
    Event<bool(const MenuItemPtr& base, int x, int y)> ConstructContextualMenu;
    Event<bool(const MenuItemPtr& item)> ContextualMenuAction;
    Event<void(int column)> HeadingClick;
    Event<void(int64_t row, int column)> EditKey;
    Event<void()> DeleteKey;
    Event<bool(int64_t row, int column, const std::string& shortcut)> CursorShortcut;
    Event<void(int column)> FilterAction;

    virtual bool Event_CellBackgroundPaint(Graphics& g, int64_t row, int column) {
        return CellBackgroundPaint.Raise(g, row, column);
    }
    virtual bool Event_CellTextPaint(Graphics& g, int64_t row, int column, int x, int y) {
        return CellTextPaint.Raise(g, row, column, x, y);
    }
    virtual bool Event_CellClick(int64_t row, int column, int x, int y) {
        return CellClick.Raise(row, column, x, y);
    }
    virtual void Event_DoubleClick() { DoubleClick.Raise(); }
    virtual void Event_Change() { Change.Raise(); }
    virtual bool Event_CellKeyDown(int64_t row, int column, const std::string& key) {
        return CellKeyDown.Raise(row, column, key);
    }
    virtual void Event_CellAction(int64_t row, int column) { CellAction.Raise(row, column); }
    virtual bool Event_ConstructContextualMenu(const MenuItemPtr& base, int x, int y) {
        return ConstructContextualMenu.Raise(base, x, y);
    }
    virtual bool Event_ContextualMenuAction(const MenuItemPtr& item) {
        return ContextualMenuAction.Raise(item);
    }
    virtual void Event_HeadingClick(int column) { HeadingClick.Raise(column); }
    virtual void Event_EditKey(int64_t row, int column) { EditKey.Raise(row, column); }
    virtual void Event_DeleteKey() { DeleteKey.Raise(); }
    virtual bool Event_CursorShortcut(int64_t row, int column, const std::string& shortcut) {
        return CursorShortcut.Raise(row, column, shortcut);
    }
    virtual void Event_FilterAction(int column) { FilterAction.Raise(column); }

    // Whether the cell shows a tick box, for a screen reader: -1 none, 0
    // clear, 1 ticked. A plain list has none.
    virtual int CellTickState(int64_t /*row*/, int /*column*/) const { return -1; }
    // Space on the row with the list's focus (no modifier held); True when
    // the list took it. A plain list leaves it to the engine.
    virtual bool Event_SpaceKey(int64_t /*row*/) { return false; }

    // Where a cell lies in the list's own pixels (empty when out of view).
    void CellBounds(int64_t row, int column, int& x, int& y, int& width, int& height) const;
    // Bytes held for the rows (texts, records, tags), for measurements.
    size_t MemoryUsed() const;

    // What the list holds, without its widgets: its rows, and a data grid's
    // column identities and row keys.
    GridModel& Model() { return *mModel; }
    const GridModel& Model() const { return *mModel; }

    struct Native;

private:
    friend struct Native;
    RowStore& Store() const;
    // The view after the store took a new order of the rows.
    void AfterReorder();
    void AddCells(const StyledCell* cells, size_t count, int tagKind, int64_t tag);
    std::unique_ptr<GridModel> mModel;
    std::unique_ptr<Native> mNative;
    int64_t mLastIndex = -1;
    int64_t mSelected = -1;
};
