#pragma once
// TableDataPanel: the "Data" tab of TableDetailsScreen, the object's rows in a
// grid with a row limit, a column filter and in-place editing, and the
// commands on its cells.
//
// Rows and keys: each loaded row carries its table row's rowid in its row
// key (the grid model's RowKey), read through a rowid alias that no column
// of the table shadows ("rowid", "oid" or "_rowid_"); a row of a WITHOUT
// ROWID table carries the number TableRows gives its primary key, and every
// write finds the row by that key. A row appended in the
// grid is keyed pending until it is inserted. A cell's column is found by
// the column's stored name (the model's column identity), never by the
// text its heading shows. Views and tables whose columns shadow all three
// aliases are shown read-only (with a note in the status bar saying why):
// their rows load, and nothing edits, inserts or deletes them.
//
// The panel shows and forwards: the rows' reading and writing (the alias
// choice, the data query, updates, insertions, deletions and their units)
// are TableRows' (src/db). A cell of a text or BLOB value shows its first
// few thousand bytes; a load reads no value of more than 64 KiB whole, only
// what its cell shows, and the whole value is read again by rowid when it
// is edited, copied or exported.
//
// Loading rows: the query and its rows run on a cooperative thread of the
// panel (LoadThread): the handler that asked for them (Load, the Load
// button, a selection in the main window) returns at once and the window
// keeps answering. While rows load (IsLoading), editing, adding, removing
// and exporting rows do nothing; a new load stops the one before; closing
// the tab kills the thread before any control of the page goes.
//
// Opening a cell: a stored value opens as CellEditing plans it (a BLOB or
// bytes that are not UTF-8 as read-only hexadecimal digits, a value above
// CellEditing::EditableBytes read-only on its first part with its size in
// the status bar; Save to File... in the grid's menus writes it whole).
//
// Cell commands: a right click on a cell (or a block) and the action bar's
// menu offer the cell commands (AppendCellCommands); Delete (also with Shift
// or Ctrl) on the grid deletes the selected rows after the same question as
// Delete Rows, and Ctrl+V pastes a block of cells (PasteCells).
//
// Commits: with AutoCommit on each write and insertion is committed at once.
// A commit that fails (another program reads the file) is reported; the
// change stays pending in the connection's transaction for the next Commit.
// An update that finds no row (another program deleted it or changed its
// key) is reported, and the rows load again. A change another program made
// is never overwritten: a cell is written only while the file holds the
// value its editor opened on (or, without an editor, the value the grid
// shows), else nothing is written, the page says that the row was changed
// by another program and the row shows what the file holds; rows are
// deleted only while they hold what they show (TableRows compares). After
// every write the row shows what the file holds.
//
// While a run or script of another page holds the connection (see
// DatabaseController), the row loads wait until it is free and then load;
// editing, adding and deleting rows are refused with the busy message (a
// cell's text goes back to what it was), so no change of the user joins the
// run's unit.
//
// Writes: every value goes in as a bound parameter, so the column's
// affinity decides the stored type, and an edited number that still reads
// as one keeps its storage class. A cell is written only when the user
// changed its editor's text and the text differs exactly from the text it
// had when its editing began (TableEditSession); the update names its
// column by its stored name and its row by the alias, so it changes that
// one row or none; the row's key then follows the row, should the edit have
// changed its rowid. A row read again from the file fills each grid column
// from the file's column of the same name, so a column another program
// dropped or moved since the load shifts no value into another's place. An insertion names only the
// columns the user typed into (a typed key too), so the others get their defaults; the row then
// shows what the file holds. Each write and insertion is a unit of its own: when it fails, nothing
// of it stays in the file and the cell shows the stored value again.
#include "db/DBColumn.h"
#include "db/DBObject.h"
#include "db/RowLinks.h"
#include "db/TableRows.h"
#include "pages/ListboxBase.h"
#include "pages/PendingRows.h"
#include "pages/TableEditSession.h"
#include "pages/TableTabCalls.h"
#include "platform/FolderItem.h"
#include "platform/Thread.h"
#include "platform/Timer.h"
#include "platform/Variant.h"
#include "platform/gui/BevelButton.h"
#include "platform/gui/CheckBox.h"
#include "platform/gui/Label.h"
#include "platform/gui/MenuItem.h"
#include "platform/gui/PopupMenu.h"
#include "platform/gui/TextField.h"
#include "widgets/ActionBar.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

class TabPanel;
class TableDetailsScreen;
class RecordViewWindow;
struct RecordField;

class TableDataPanel {
public:
    // Makes the panel's controls on the panel of the tab panel.
    TableDataPanel(TableDetailsScreen& page, TabPanel& tabs, int panel);

    // The controls.
    ListboxBasePtr TableDataList() const { return mTableDataList; }
    std::shared_ptr<CheckBox> LimitRowsCheck() const { return mLimitRowsCheck; }
    std::shared_ptr<TextField> RowLimitField() const { return mRowLimitField; }
    std::shared_ptr<Label> StaticText1() const { return mStaticText1; }
    std::shared_ptr<Label> StaticText2() const { return mStaticText2; }
    std::shared_ptr<CheckBox> FilterCheck() const { return mFilterCheck; }
    std::shared_ptr<TextField> FilterValueField() const { return mFilterValueField; }
    std::shared_ptr<PopupMenu> ColumnMenu() const { return mColumnMenu; }
    std::shared_ptr<BevelButton> LoadDataButton() const { return mLoadDataButton; }
    std::shared_ptr<ActionBar> DataActionBar() const { return mDataActionBar; }
    std::shared_ptr<BevelButton> EditDataButton() const { return mEditDataButton; }

    // What the page asks of the panel.
    // Another object starts in its own order: no sort, empty column filters.
    void ResetOrder();
    // Makes the rows of the object anew (a load of the rows before stops).
    void SetObject(const DBObject& table);
    // The edit button and the action bar as the rows allow, once a view was
    // shown never again.
    void ShowEditable(bool view);
    // The next load gives back where the grid stands now (Refresh).
    void KeepPlace();
    // Starts the load of the grid's rows; noteReadOnly adds why the rows
    // are read-only to its closing status.
    void LoadData(bool noteReadOnly = false);
    // Opens the cell the user chose last.
    void EditData();
    // Stops the panel's threads when the page goes.
    void Stop();
    // The filter's columns: the one it names (the menu shows it with its
    // escapes), emptied, one added (its index returned), and the one chosen
    // (the first when none is).
    std::string FilterColumn() const;
    void ClearFilterColumns();
    int AddFilterColumn(const std::string& name);
    void ChooseFilterColumn(int index);
    // Gives an empty grid the columns' headings.
    void PresetColumns(const std::vector<DBColumnPtr>& columns);

    bool IsReadOnly() const { return mReadOnly; }
    std::string RowIDAlias() const { return mRows ? mRows->RowIDAlias() : std::string(); }
    std::string DataQuery() const;
    std::vector<Variant> DataQueryParameters() const;
    // What TableDetailsScreen::FinishTypedInput does, the page's quiet flag
    // set.
    bool FinishTypedInput(bool report);
    bool HasTypedInput() const;
    void SaveCellToFile(int64_t row, int column);
    bool IsSavingValue() const {
        return mSaveValueThread && mSaveValueThread->State() != Thread::ThreadStates::NotRunning;
    }
    int64_t BlockedWriteCount() const { return int64_t(mSession.Pending().BlockedWrites().size()); }
    bool WriteBlockedWrites(bool wait = true);
    void DiscardBlockedWrites();
    bool IsLoading() const {
        return mLoadThread && mLoadThread->State() != Thread::ThreadStates::NotRunning;
    }
    // Whether the clipboard's text can be pasted at the cell cursor.
    bool CanPaste() const;

    // ---- foreign keys (TableDataPanelLinks.cpp)
    // Go to Referenced Row (the context menu, Ctrl+click, Alt+Return) on a
    // cell of a key column: the key's values in the row (read from the file
    // by rowid, else as the grid holds them) become the parent table's
    // column filters, and the page's FollowLink shows them there, the row
    // selected; a parent row that is not there is said ("no row in
    // customers with id = 42") and nothing is followed, as for a NULL key.
    void GoToReferencedRow(int64_t row, int column);
    // Rows Referencing This...: on the panel's thread, the rows of every
    // table whose key references the row are counted (one count per key),
    // then a menu lists them ("orders (customer): 3 rows"); the one chosen
    // is followed as above, to the child table filtered on its key.
    void ShowReferencingRows(int64_t row);
    // The record view (Shift+Return, the context menu): the row as a form
    // in a window of its own (RecordViewWindow), which follows the grid's
    // rows with Previous and Next and writes its changed fields as edits of
    // their cells.
    void OpenRecordView(int64_t row);
    std::shared_ptr<RecordViewWindow> RecordView() const { return mRecordView; }
    bool IsCountingLinks() const {
        return mLinkThread && mLinkThread->State() != Thread::ThreadStates::NotRunning;
    }
    // What the grid shows now, and showing a view of the same object: the
    // filter, the fields under the headings, the sort and the cursor set as
    // the view says, then the rows load and the cursor goes to its row.
    TableView CurrentView() const;
    void ShowView(const TableView& view);
    void ShowWalkState(bool back, bool forward);
    std::shared_ptr<BevelButton> BackButton() const { return mBackButton; }
    std::shared_ptr<BevelButton> ForwardButton() const { return mForwardButton; }
    // The object's keys, and those that reference it, read once per object.
    const std::vector<RowLinks::Link>& Keys();
    const std::vector<RowLinks::Link>& ReferencingKeys();

    // Handlers, bound to the controls' events.
    bool TableDataList_CursorShortcut(ListboxBase& list, int64_t row, int column,
                                      const std::string& shortcut);
    void TableDataList_CellAction(ListboxBase& list, int64_t row, int column);
    bool TableDataList_CellKeyDown(ListboxBase& list, int64_t row, int column,
                                   const std::string& key);
    bool TableDataList_CellClick(ListboxBase& list, int64_t row, int column, int x, int y);
    void TableDataList_Change(ListboxBase& list);
    bool TableDataList_CellFullText(ListboxBase& list, int64_t row, int column, std::string& text);
    void TableDataList_DoubleClick(ListboxBase& list);
    bool TableDataList_ConstructContextualMenu(ListboxBase& list, const MenuItemPtr& base, int x,
                                               int y);
    bool TableDataList_ContextualMenuAction(ListboxBase& list, const MenuItemPtr& item);
    // A heading click sorts by its column: ascending, descending, then the
    // table's own order again (in SQL, then by rowid, the limit after it).
    void TableDataList_HeadingClick(ListboxBase& list, int column);
    // Return or F2 on the cell cursor opens its cell.
    void TableDataList_EditKey(ListboxBase& list, int64_t row, int column);
    void LimitRowsCheck_Action(CheckBox& box);
    void FilterCheck_Action(CheckBox& box);
    void LoadDataButton_Action(BevelButton& button);
    void DataActionBar_RemoveButtonPressed(ActionBar& bar);
    void DataActionBar_AddButtonPressed(ActionBar& bar);
    void DataActionBar_ActionButtonAction(ActionBar& bar);
    void EditDataButton_Action(BevelButton& button);

private:
    // The load's body, on its thread.
    void LoadRows(bool noteReadOnly);
    // The row count text ("50 rows") for the rows the grid holds of the
    // table (a typed row not yet inserted is not one), shown.
    void ShowRowCount();
    void StopLoad();
    // Where the grid stood before a refresh, given back once its rows have
    // loaded again.
    struct GridPlace {
        int64_t scroll = 0;
        int64_t row = -1;
        // The cursor row's rowid; none in a read-only grid, whose row is
        // found again by its place.
        std::optional<int64_t> rowid;
        int column = -1;
    };
    GridPlace ShownPlace() const;
    void RestorePlace(const GridPlace& place);
    // The rows the controls ask for.
    TableRows::Selection DataSelection() const;
    // Opens a cell of the data grid, remembering its text for the
    // comparison when its editing ends.
    void OpenCell(int64_t row, int column);
    // The insertion of a typed row, as PendingRows asks for it.
    PendingRows::Outcome InsertTypedRow(int64_t row, const std::set<int>& typedColumns);
    void WriteCell(int64_t row, int column);
    // The stored value of a column of the table's row, as the grid shows
    // values; false when the row cannot be read.
    bool ReadStoredText(int64_t rowid, const std::string& column, std::string& text);
    // Puts the table's row into a grid row, as the file holds it; false
    // when the row cannot be read.
    bool ShowStoredRow(int64_t row, int64_t rowid);
    // After a cell's write went through: its blocked write (if it was one)
    // is gone, the row's key follows a changed rowid, the row shows what the
    // file holds, and AutoCommit commits.
    void CellWritten(int64_t row, int64_t rowid, int64_t newRowID, const std::string& name,
                     bool wasBlocked);
    // Puts back what the open cell showed before its edit: its text, or a
    // NULL as a NULL (its editor opened empty).
    void ShowOriginalCell(int64_t row, int column);
    // What a cell of a stored row shows, for a write that must find it
    // unchanged in the file: its kind and exact value; a cut text or BLOB
    // as its first bytes (partial, and a BLOB with its size). False when
    // the cell shows no stored value.
    bool ShownValue(int64_t row, int column, TableRows::StoredValue& shown) const;
    // The same for every column of the row.
    TableRows::ShownRow ShownRowOf(int64_t row) const;
    // What the open cell showed when its editing began, when it is that
    // cell of a stored row (else what the grid shows of it).
    bool OpenedValue(int64_t row, int column, TableRows::StoredValue& shown) const;
    // After a write that found its row changed by another program: says so
    // and shows the row as the file holds it.
    void ReportRowChanged(int64_t row, int64_t rowid);
    // After a deletion refused for a row changed since it was shown: says
    // so and loads the rows again.
    void ReportRowsChanged();
    // Keeps a write that another program's lock refused, showing its
    // value in the cell, and says so.
    void KeepBlockedWrite(int64_t row, int column, const Variant& value,
                          const TableRows::StoredValue* shown);
    // The grid row of a rowid of the shown table, or -1.
    int64_t GridRowOf(int64_t rowid) const;
    // The grid column of a column's name, or -1.
    int GridColumnOf(const std::string& column) const;
    // The blocked writes' values in their cells (after a load).
    void ShowBlockedWrites();
    // The rows of a blocked write's table.
    TableRowsPtr RowsOf(const std::string& table);
    void SaveValue(int64_t rowid, std::string column, FolderItem file);
    // The cell the commands act on: the open cell, else the cell cursor
    // (a right click has put it on its cell), else the cell clicked last.
    void TakeCommandCell();
    // Whether the rows can change now (a table's in a file that can be
    // written, not while they load).
    bool RowsEditable() const;
    // Whether the window's file is open read-only: its rows load and can be
    // copied and saved, and every command that would write is off.
    bool FileReadOnly() const;
    // The commands of the context and action menus, each enabled where it
    // applies: Edit, Set to NULL, Edit as Hexadecimal (a BLOB), Load from
    // File..., Save to File... (a stored value), Copy, Copy with Headers
    // and Copy As (a selection; INSERTs go into the shown table), Paste (text on the clipboard),
    // Delete Rows.
    void AppendCellCommands(const MenuItemPtr& menu);
    void RunCellCommand(const MenuItemPtr& item);
    // Pastes the clipboard's tab-separated block (as Copy writes it) into
    // the cells from the cell cursor, as one unit: each field typed as the
    // CSV import types it for an existing table, only the cells whose value
    // changes written (as an edit writes a cell), and nothing at all when a
    // write fails, the block reaches past the grid or covers a row not yet
    // in the table.
    void PasteCells();
    // Deletes the selected rows after one question (the remove button,
    // Delete Rows, and the Delete key on the grid).
    void DeleteSelected();
    // Whether the cell holds a value of a row in the table that can change.
    bool StoredCell(int64_t row, int column) const;
    // Writes a value into the cell's row and shows the row as stored; false
    // (after saying why) when it was not written.
    bool WriteStoredValue(int64_t row, int column, const Variant& value);
    void SetCellToNull(int64_t row, int column);
    // Replaces the value with a file's bytes (text into a text cell when
    // they are UTF-8, else a BLOB).
    void LoadCellFromFile(int64_t row, int column);
    // Opens a BLOB's cell on its hexadecimal digits, editable.
    void EditCellAsHex(int64_t row, int column);
    // Deletes the grid rows (more than one) after one question, as one unit.
    void DeleteSelectedRows(const std::vector<int64_t>& rows);
    // The foreign-key and record commands of the menus, and their choice
    // (True when the item was one of them).
    void AppendLinkCommands(const MenuItemPtr& menu);
    bool RunLinkCommand(const MenuItemPtr& item);
    // The value of a column in a grid row: read from the file by rowid, else
    // as the grid holds it (its kind and exact text); none when the grid has
    // no such column.
    std::optional<Variant> RowValue(int64_t row, const std::string& column);
    // Follows a target: says why when no row is there, else asks the page.
    void FollowTarget(const RowLinks::Target& target);
    // The counts' menu, on the main thread once the counting thread is done.
    void ShowReferencingMenu();
    void MakeLinkControls(TabPanel& tabs, int panel);
    // The record view's fields of a grid row, and the write of one of them
    // (as an edit of its cell writes it, compared with what it opened on).
    std::optional<std::vector<RecordField>> ReadRecord(int64_t row);
    bool WriteRecordValue(int64_t row, const RecordField& field, const Variant& value);
    // The label of the row the first key with the column references from
    // the grid row (with typed in place of the column's value, if given):
    // its first text column, "(no such row)", or empty.
    std::string ReferenceLabel(int64_t row, const std::string& column,
                               const std::optional<Variant>& typed);
    // The status says why the rows cannot be changed (a try to edit or
    // delete them).
    void NoteReadOnly();
    // After the rows loaded again: the record view shows its row anew, or
    // closes when the row is gone.
    void RecordViewRowsLoaded();
    void ShowRecordRowAgain();
    TimerPtr mRecordTimer;
    // Writes what was typed into an open record view; False when a field
    // could not be written.
    bool RecordViewSaved();
    std::shared_ptr<RecordViewWindow> mRecordView;
    // Stops the counting thread and forgets the object's keys.
    void StopLinks();

    TableDetailsScreen& mPage;
    // The shown object's rows; made anew by each SetObject.
    TableRowsPtr mRows;
    // The cell the commands act on (the one the user chose last).
    int64_t mRow = 0;
    int64_t mColumn = 0;
    ThreadPtr mSaveValueThread;
    bool mReadOnly = false;
    bool mViewSeen = false;
    ThreadPtr mLoadThread;
    // The place the next load gives back (Refresh).
    std::optional<GridPlace> mPlaceToKeep;
    // Tries the blocked writes again while there are any.
    TimerPtr mRetryTimer;
    // The row count text of the last successful load, or of the rows
    // since inserted.
    std::string mDataStatus;
    // The column the rows sort by (none: the table's order), 1 ascending,
    // -1 descending.
    std::string mSortColumn;
    int mSortDirection = 0;
    // The data grid as PendingRows sees it.
    class PendingRowsHost : public PendingRows::Host {
    public:
        explicit PendingRowsHost(TableDataPanel& panel) : mPanel(panel) {}
        int64_t RowCount() const override;
        bool InTable(int64_t row) const override;
        PendingRows::Outcome Insert(int64_t row, const std::set<int>& typedColumns) override;
        void Inserted(int64_t row) override;

    private:
        TableDataPanel& mPanel;
    };
    PendingRowsHost mPendingRowsHost{*this};
    // The open cell's editing, the rows typed into the grid that are not
    // in the table yet, and the writes a lock keeps pending.
    TableEditSession mSession{mPendingRowsHost};

    ListboxBasePtr mTableDataList;
    std::shared_ptr<CheckBox> mLimitRowsCheck;
    std::shared_ptr<TextField> mRowLimitField;
    std::shared_ptr<Label> mStaticText1;
    std::shared_ptr<Label> mStaticText2;
    std::shared_ptr<CheckBox> mFilterCheck;
    std::shared_ptr<TextField> mFilterValueField;
    std::shared_ptr<PopupMenu> mColumnMenu;
    // The names of the menu's columns, in its order (it shows them with
    // their escapes).
    std::vector<std::string> mFilterColumns;
    std::shared_ptr<BevelButton> mLoadDataButton;
    std::shared_ptr<ActionBar> mDataActionBar;
    std::shared_ptr<BevelButton> mEditDataButton;

    // The foreign keys: of the object and to it (read on first use), the
    // counting thread, what it counted for the menu, and the timer that
    // shows that menu after the thread.
    std::optional<std::vector<RowLinks::Link>> mKeys;
    std::optional<std::vector<RowLinks::Link>> mReferencingKeys;
    ThreadPtr mLinkThread;
    std::vector<std::pair<RowLinks::Target, int64_t>> mCounted;
    std::vector<RowLinks::Link> mCountedKeys;
    TimerPtr mCountedTimer;
    std::shared_ptr<BevelButton> mBackButton;
    std::shared_ptr<BevelButton> mForwardButton;
};
