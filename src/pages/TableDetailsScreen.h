#pragma once
// TableDetailsScreen: the page of a "Table" or "View" tab. One table or view
// on five panels of a tab panel: "Columns", "Data" (its rows, with a row
// limit, a column filter and in-place editing), "SQL", "Indexing" and
// "Triggers".
//
// The main window makes the page, calls Constructor with its database
// controller, embeds it, sets StatusText, gives it its bounds and calls Load; later it
// calls Load again when the object is selected again, Refresh when the user
// refreshes the window, and ProcessCommand with "Load", "Edit" or
// "ExportData" (without regard to case).
//
// The SQL and trigger panels show the stored statements in read-only
// editors; the SQL panel's is coloured by the SQL syntax definition and
// scrolls through the panel's two bars. Each has a find bar over it (find
// only), opened by the Edit menu's find items while its tab is shown. The
// page closes both editors when it goes.
//
// Rows and keys: each loaded row carries its table row's rowid in its row
// tag, read through a rowid alias that no column of the table shadows
// ("rowid", "oid" or "_rowid_"). A row appended in the grid has no tag until
// it is inserted. Views, WITHOUT ROWID tables and tables whose columns
// shadow all three aliases are shown read-only (with a note in the status
// bar): their rows load, and nothing edits, inserts or deletes them.
//
// The page shows and forwards: the rows' reading and writing (the alias
// choice, the data query, updates, insertions, deletions and their units)
// are TableRows' (src/db). A cell of a text or BLOB value shows its first
// few thousand bytes; a load reads no value of more than 64 KiB whole, only
// what its cell shows, and the whole value is read again by rowid when it
// is edited, copied or exported.
//
// Loading rows: the query and its rows run on a cooperative thread of the
// page (LoadThread): the handler that asked for them (Load, the Load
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
// DatabaseController), Load and the row loads wait until it is free and
// then load; editing, adding and deleting rows are refused with the busy
// message (a cell's text goes back to what it was), so no change of the
// user joins the run's unit.
//
// Writes: every value goes in as a bound parameter, so the column's
// affinity decides the stored type, and an edited number that still reads
// as one keeps its storage class. A cell is written only when the user
// changed its editor's text and the text differs exactly from the text it
// had when its editing began; the update
// names its column by the grid's heading and its row by the alias, so it
// changes that one row or none; the row's tag then follows the row, should
// the edit have changed its rowid. An insertion names only the columns the
// user typed into (a typed key too), so the others get their defaults; the
// row then shows what the file holds. Each write and insertion is a unit of
// its own: when it fails, nothing of it stays in the file and the cell shows
// the stored value again.
#include "db/DBIndex.h"
#include "db/DBObject.h"
#include "db/DatabaseController.h"
#include "db/TableRows.h"
#include "editor/control/CodeEditField.h"
#include "editor/control/FindBar.h"
#include "pages/ListboxBase.h"
#include "pages/PageLife.h"
#include "pages/PendingRows.h"
#include "platform/StatusTextSink.h"
#include "platform/Thread.h"
#include "platform/Timer.h"
#include "platform/Variant.h"
#include "platform/gui/BevelButton.h"
#include "platform/gui/CheckBox.h"
#include "platform/gui/Control.h"
#include "platform/gui/Graphics.h"
#include "platform/gui/Label.h"
#include "platform/gui/MenuItem.h"
#include "platform/gui/PopupMenu.h"
#include "platform/gui/ScrollBar.h"
#include "platform/gui/TabPanel.h"
#include "platform/gui/TextField.h"
#include "widgets/ActionBar.h"

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

class TableDetailsScreen : public ContainerControl {
public:
    // Makes the page's controls and raises their Open events.
    TableDetailsScreen();
    ~TableDetailsScreen() override;
    const char* ClassName() const override { return "TableDetailsScreen"; }

    // The main window's calls.
    virtual void Constructor(DatabaseControllerPtr controller);
    // Keeps the object and a copy of the list, and fills the page.
    virtual void Load(const DBObjectPtr& table, const std::vector<DBObjectPtr>& objects);
    virtual void ProcessCommand(const std::string& command);
    // Loads the object again as Load does, after what was typed went in (as
    // leaving its row would put it in; when it cannot be saved the page
    // stays as it is), and shows the rows where they were: the sort and the
    // filters stay, the grid keeps its first row shown, and the cell cursor
    // goes back to its row (found by its rowid) while that row still exists.
    virtual void Refresh(const DBObjectPtr& table, const std::vector<DBObjectPtr>& objects);
    // The control's repaint keeps its name beside the reload.
    using Control::Refresh;
    std::shared_ptr<StatusTextSink> StatusText;

    // The object shown (none before the first Load).
    DBObjectPtr Table() const { return mTable; }
    bool IsView() const;
    // True when the rows cannot be edited (a view, a WITHOUT ROWID table,
    // or no free rowid alias).
    bool IsReadOnly() const { return mReadOnly; }
    // The alias the rows are read and written by; empty when read-only.
    std::string RowIDAlias() const { return mRows ? mRows->RowIDAlias() : std::string(); }

    // The controls.
    std::shared_ptr<TabPanel> DetailsTab() const { return mDetailsTab; }
    ListboxBasePtr ColumnList() const { return mColumnList; }
    CodeEditFieldPtr SQLField() const { return mSQLField; }
    ListboxBasePtr TableDataList() const { return mTableDataList; }
    ListboxBasePtr IndexList() const { return mIndexList; }
    ListboxBasePtr TriggerList() const { return mTriggerList; }
    CodeEditFieldPtr TriggerSQLField() const { return mTriggerSQLField; }
    // The find bars over the SQL and the trigger's SQL.
    FindBarPtr SQLFindBar() const { return mSQLFindBar; }
    FindBarPtr TriggerFindBar() const { return mTriggerFindBar; }
    std::shared_ptr<BevelButton> CreateIndexButton() const { return mCreateIndexButton; }
    std::shared_ptr<BevelButton> DropIndexButton() const { return mDropIndexButton; }
    std::shared_ptr<BevelButton> DropTriggerButton() const { return mDropTriggerButton; }
    // True while a new index is being built (on the page's thread).
    bool IsCreatingIndex() const { return mIndexThread != nullptr; }
    // Called after the page created or dropped an index or dropped a
    // trigger, once the tabs show it: the window reads its schema again.
    std::function<void()> SchemaChanged;
    std::shared_ptr<CheckBox> LimitRowsCheck() const { return mLimitRowsCheck; }
    std::shared_ptr<TextField> RowLimitField() const { return mRowLimitField; }
    std::shared_ptr<Label> StaticText1() const { return mStaticText1; }
    std::shared_ptr<Label> StaticText2() const { return mStaticText2; }
    std::shared_ptr<CheckBox> FilterCheck() const { return mFilterCheck; }
    std::shared_ptr<TextField> FilterValueField() const { return mFilterValueField; }
    std::shared_ptr<PopupMenu> ColumnMenu() const { return mColumnMenu; }
    std::shared_ptr<BevelButton> LoadDataButton() const { return mLoadDataButton; }
    std::shared_ptr<ActionBar> DataActionBar() const { return mDataActionBar; }
    std::shared_ptr<ScrollBar> HorizontalScroller() const { return mHorizontalScroller; }
    std::shared_ptr<ScrollBar> VerticalScroller() const { return mVerticalScroller; }
    std::shared_ptr<BevelButton> EditDataButton() const { return mEditDataButton; }

    // Handlers, bound to the controls' events.
    virtual void ColumnList_Open(ListboxBase& list);
    virtual bool ColumnList_CellClick(ListboxBase& list, int64_t row, int column, int x, int y);
    virtual bool ColumnList_CellBackgroundPaint(ListboxBase& list, Graphics& g, int64_t row,
                                                int column);
    virtual void SQLField_Open(CodeEditField& editor);
    virtual void TableDataList_CellAction(ListboxBase& list, int64_t row, int column);
    virtual bool TableDataList_CellKeyDown(ListboxBase& list, int64_t row, int column,
                                           const std::string& key);
    virtual bool TableDataList_CellClick(ListboxBase& list, int64_t row, int column, int x, int y);
    virtual void TableDataList_Change(ListboxBase& list);
    virtual bool TableDataList_CellFullText(ListboxBase& list, int64_t row, int column,
                                            std::string& text);
    virtual void TableDataList_DoubleClick(ListboxBase& list);
    virtual bool TableDataList_ConstructContextualMenu(ListboxBase& list, const MenuItemPtr& base,
                                                       int x, int y);
    virtual bool TableDataList_ContextualMenuAction(ListboxBase& list, const MenuItemPtr& item);
    // A heading click sorts by its column: ascending, descending, then the
    // table's own order again (in SQL, then by rowid, the limit after it).
    virtual void TableDataList_HeadingClick(ListboxBase& list, int column);
    // Return or F2 on the cell cursor opens its cell.
    virtual void TableDataList_EditKey(ListboxBase& list, int64_t row, int column);
    virtual bool IndexList_CellBackgroundPaint(ListboxBase& list, Graphics& g, int64_t row,
                                               int column);
    virtual void IndexList_Open(ListboxBase& list);
    virtual void TriggerList_Change(ListboxBase& list);
    virtual void LimitRowsCheck_Action(CheckBox& box);
    virtual void FilterCheck_Action(CheckBox& box);
    virtual void LoadDataButton_Action(BevelButton& button);
    virtual void DataActionBar_RemoveButtonPressed(ActionBar& bar);
    virtual void DataActionBar_AddButtonPressed(ActionBar& bar);
    virtual void DataActionBar_ActionButtonAction(ActionBar& bar);
    virtual void HorizontalScroller_ValueChanged(ScrollBar& bar);
    virtual void VerticalScroller_ValueChanged(ScrollBar& bar);
    virtual void EditDataButton_Action(BevelButton& button);
    void Event_EnableMenuItems() override;

    // The row loading query as the current settings make it ("?" for the
    // filter's pattern), and its parameters.
    std::string DataQuery() const;
    std::vector<Variant> DataQueryParameters() const;
    // Ends an open cell edit and inserts a typed new row, as leaving the
    // row would (for a window or tab that closes); False when what was typed
    // could not be saved (the insertion's message has been shown, unless
    // report is off) and stays in the grid. Without report nothing is shown
    // and nothing committed (the closing window commits), and the writes
    // that wait for another program's lock are tried once more.
    bool FinishTypedInput(bool report = true);
    // True while a row typed into the grid waits to be inserted, or a cell
    // is open.
    bool HasTypedInput() const;
    // Saves the whole stored value of a cell into a file the user chooses,
    // on a cooperative thread of the page.
    void SaveCellToFile(int64_t row, int column);
    bool IsSavingValue() const {
        return mSaveValueThread && mSaveValueThread->State() != Thread::ThreadStates::NotRunning;
    }
    // Cell writes another program's lock kept out of the file (with
    // AutoCommit on or off): each stays pending, its value shown in its
    // cell, and is tried again every moment until the lock is gone (then
    // committed when AutoCommit is on), by Commit (WriteBlockedWrites), or
    // when the tab or window closes; only the user's choice drops one.
    int64_t BlockedWriteCount() const { return int64_t(mPendingRows.BlockedWrites().size()); }
    // Tries them now, waiting for the lock as a write waits (wait) or not
    // at all; True when none is left.
    bool WriteBlockedWrites(bool wait = true);
    // Drops them (Rollback, Discard), and their cells show what the file
    // holds.
    void DiscardBlockedWrites();
    // Called when a write was kept pending or a pending one ended.
    std::function<void()> PendingChanged;
    // True while the data grid's rows load.
    bool IsLoading() const {
        return mLoadThread && mLoadThread->State() != Thread::ThreadStates::NotRunning;
    }

private:
    // Holds the page while a function that may yield runs (PageLife).
    PageLife::Hold KeepAlive() const { return PageLife::HoldOf(*this); }
    void CreateControls();
    // Load's work, once the connection is free.
    void LoadObject();
    // True when a run or script holds the connection: the action then runs
    // once it is free (one per key), and the status says so.
    bool WaitsForConnection(const std::string& key, const std::function<void()>& action);
    // True, after saying so, when a run or script holds the connection: a
    // change of the rows would join its unit.
    bool RefusedWhileHeld();
    void EditData();
    void LoadColumns();
    // Starts the load of the data grid's rows; noteReadOnly adds why the
    // rows are read-only to its closing status.
    void LoadData(bool noteReadOnly = false);
    // The load's body, on its thread.
    void LoadRows(bool noteReadOnly);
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
    // The column the filter names (the menu shows it with its escapes).
    std::string FilterColumn() const;
    void LoadIndexes();
    void LoadTriggers();
    // The Indexing and Triggers tabs' commands: Create Index... asks for the
    // index in CreateIndexWindow and builds it on the page's thread; the
    // drops ask first. Each is refused while a run holds the connection,
    // commits when AutoCommit is on, and reloads both tabs.
    void EnableIndexButtons();
    DBIndexPtr SelectedIndex() const;
    void CreateIndex();
    void RunIndexStatement(const std::string& statement);
    void DropIndex();
    void DropTrigger();
    void IndexesChanged();
    // Opens a cell of the data grid, remembering its text for the
    // comparison when its editing ends.
    void OpenCell(int64_t row, int column);
    // Inserts the pending row (PendingRows), committing it when AutoCommit
    // is on.
    void InsertPendingRow();
    // The insertion of a typed row, as PendingRows asks for it.
    PendingRows::Outcome InsertTypedRow(int64_t row, const std::set<int>& typedColumns);
    void WriteCell(int64_t row, int column);
    // The stored value of a column of the table's row, as the grid shows
    // values; false when the row cannot be read.
    bool ReadStoredText(int64_t rowid, const std::string& column, std::string& text);
    // Puts the table's row into a grid row, as the file holds it; false
    // when the row cannot be read.
    bool ShowStoredRow(int64_t row, int64_t rowid);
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
    void NotePendingChanged();
    void SetStatus(const std::string& text);
    bool AutoCommit() const;
    // Commits when AutoCommit is on; a commit that fails is reported, and
    // what it was to commit stays pending.
    void CommitIfAuto();
    void ShowDataMenu(int screenX, int screenY);
    void SaveValue(int64_t rowid, std::string column, FolderItem file);
    // The cell the commands act on: the open cell, else the cell cursor
    // (a right click has put it on its cell), else the cell clicked last.
    void TakeCommandCell();
    // Whether the rows can change now (a table's, not while they load).
    bool RowsEditable() const;
    // The commands of the context and action menus, each enabled where it
    // applies: Edit, Set to NULL, Edit as Hexadecimal (a BLOB), Load from
    // File..., Save to File... (a stored value), Copy and Copy with Headers
    // (a selection), Paste (text on the clipboard), Delete Rows.
    void AppendCellCommands(const MenuItemPtr& menu);
    void RunCellCommand(const MenuItemPtr& item);
    // Pastes the clipboard's tab-separated block (as Copy writes it) into
    // the cells from the cell cursor, as one unit: each field typed as the
    // CSV import types it for an existing table, only the cells whose value
    // changes written (as an edit writes a cell), and nothing at all when a
    // write fails, the block reaches past the grid or covers a row not yet
    // in the table.
    void PasteCells();
    bool CanPaste() const;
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

    DatabaseControllerPtr mController;
    // The shown object's rows; made anew by each Load.
    TableRowsPtr mRows;
    DBObjectPtr mTable;
    std::vector<DBObjectPtr> mDBObjects;
    int64_t mRow = 0;
    int64_t mColumn = 0;
    std::string mOriginalColumnValue;
    // The cell whose text mOriginalColumnValue is.
    int64_t mOriginalRow = -1;
    int64_t mOriginalColumn = -1;
    // The storage class of the value the open cell showed.
    TableRows::StoredValue::Kind mOriginalKind = TableRows::StoredValue::Kind::Text;
    // The stored value the open cell showed (its editor opened on it), when
    // mOriginalStoredKnown: its write finds it unchanged in the file or
    // writes nothing.
    TableRows::StoredValue mOriginalStored;
    bool mOriginalStoredKnown = false;
    // The open cell edits a BLOB's hexadecimal digits.
    bool mEditingHex = false;
    ThreadPtr mSaveValueThread;
    // While typed input is finished without a word (FinishTypedInput).
    bool mQuiet = false;
    bool mReadOnly = false;
    bool mViewSeen = false;
    ThreadPtr mLoadThread;
    // The place the next load gives back (Refresh).
    std::optional<GridPlace> mPlaceToKeep;
    // Tries the blocked writes again while there are any.
    TimerPtr mRetryTimer;
    // The row count text of the last successful load.
    std::string mDataStatus;
    // The column the rows sort by (none: the table's order), 1 ascending,
    // -1 descending.
    std::string mSortColumn;
    int mSortDirection = 0;
    // The data grid as PendingRows sees it.
    class PendingRowsHost : public PendingRows::Host {
    public:
        explicit PendingRowsHost(TableDetailsScreen& page) : mPage(page) {}
        int64_t RowCount() const override;
        bool InTable(int64_t row) const override;
        PendingRows::Outcome Insert(int64_t row, const std::set<int>& typedColumns) override;
        void Inserted(int64_t row) override;

    private:
        TableDetailsScreen& mPage;
    };
    PendingRowsHost mPendingRowsHost{*this};
    // The rows typed into the grid that are not in the table yet.
    PendingRows mPendingRows{mPendingRowsHost};

    std::shared_ptr<TabPanel> mDetailsTab;
    ListboxBasePtr mColumnList;
    CodeEditFieldPtr mSQLField;
    ListboxBasePtr mTableDataList;
    ListboxBasePtr mIndexList;
    ListboxBasePtr mTriggerList;
    CodeEditFieldPtr mTriggerSQLField;
    FindBarPtr mSQLFindBar;
    FindBarPtr mTriggerFindBar;
    std::shared_ptr<BevelButton> mCreateIndexButton;
    std::shared_ptr<BevelButton> mDropIndexButton;
    std::shared_ptr<BevelButton> mDropTriggerButton;
    // The thread that builds a new index, while it does.
    ThreadPtr mIndexThread;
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
    std::shared_ptr<ScrollBar> mHorizontalScroller;
    std::shared_ptr<ScrollBar> mVerticalScroller;
    std::shared_ptr<BevelButton> mEditDataButton;
};
using TableDetailsScreenPtr = std::shared_ptr<TableDetailsScreen>;
