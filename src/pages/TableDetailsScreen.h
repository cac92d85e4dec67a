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
// "ExportData" (without regard to case): the calls of TableTabCalls, through
// which alone the window reaches the page.
//
// The SQL and trigger panels show the stored statements in read-only
// editors; the SQL panel's is coloured by the SQL syntax definition and
// scrolls through the panel's two bars. Each has a find bar over it (find
// only), opened by the Edit menu's find items while its tab is shown. The
// page closes both editors when it goes.
//
// The page keeps the tabs and the commands that span them (Load, Edit,
// ExportData, Refresh, the find items, the reload after a schema change);
// each tab is a panel of its own: TableColumnsPanel, TableDataPanel (the
// rows and their editing: the rules of reading and writing rows are stated
// there), TableSqlPanel, TableIndexesPanel and TableTriggersPanel. The panels
// reach the connection, the status and the page's life through the page.
// While a run or script of another page holds the connection (see
// DatabaseController), Load waits until it is free and then loads.
#include "db/DBObject.h"
#include "db/DatabaseController.h"
#include "pages/PageLife.h"
#include "pages/TableColumnsPanel.h"
#include "pages/TableDataPanel.h"
#include "pages/TableIndexesPanel.h"
#include "pages/TableSqlPanel.h"
#include "pages/TableTabCalls.h"
#include "pages/TableTriggersPanel.h"
#include "platform/StatusTextSink.h"
#include "platform/gui/Control.h"
#include "platform/gui/TabPanel.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

class TableDetailsScreen : public ContainerControl, public TableTabCalls {
public:
    // Makes the page's controls and raises their Open events.
    TableDetailsScreen();
    ~TableDetailsScreen() override;
    const char* ClassName() const override { return "TableDetailsScreen"; }

    // The main window's calls.
    virtual void Constructor(DatabaseControllerPtr controller);
    // Keeps the object and a copy of the list, and fills the page.
    void Load(const DBObjectPtr& table, const std::vector<DBObjectPtr>& objects) override;
    void ProcessCommand(const std::string& command) override;
    // Loads the object again as Load does, after what was typed went in (as
    // leaving its row would put it in; when it cannot be saved the page
    // stays as it is), and shows the rows where they were: the sort and the
    // filters stay, the grid keeps its first row shown, and the cell cursor
    // goes back to its row (found by its rowid) while that row still exists.
    void Refresh(const DBObjectPtr& table, const std::vector<DBObjectPtr>& objects) override;
    // The control's repaint keeps its name beside the reload.
    using Control::Refresh;
    std::shared_ptr<StatusTextSink> StatusText;
    void SetStatusText(const std::shared_ptr<StatusTextSink>& status) override {
        StatusText = status;
    }

    // The object shown (none before the first Load).
    DBObjectPtr Table() const override { return mTable; }
    bool IsView() const;
    // True when the rows cannot be edited (a view, a WITHOUT ROWID table,
    // or no free rowid alias).
    bool IsReadOnly() const { return mData->IsReadOnly(); }
    // The alias the rows are read and written by; empty when read-only.
    std::string RowIDAlias() const { return mData->RowIDAlias(); }

    // The tabs' panels.
    TableColumnsPanel& ColumnsPanel() const { return *mColumns; }
    TableDataPanel& DataPanel() const { return *mData; }
    TableSqlPanel& SqlPanel() const { return *mSql; }
    TableIndexesPanel& IndexesPanel() const { return *mIndexes; }
    TableTriggersPanel& TriggersPanel() const { return *mTriggers; }

    // The controls.
    std::shared_ptr<TabPanel> DetailsTab() const { return mDetailsTab; }
    ListboxBasePtr ColumnList() const { return mColumns->ColumnList(); }
    CodeEditFieldPtr SQLField() const { return mSql->SQLField(); }
    ListboxBasePtr TableDataList() const { return mData->TableDataList(); }
    ListboxBasePtr IndexList() const { return mIndexes->IndexList(); }
    ListboxBasePtr TriggerList() const { return mTriggers->TriggerList(); }
    CodeEditFieldPtr TriggerSQLField() const { return mTriggers->TriggerSQLField(); }
    // The find bars over the SQL and the trigger's SQL.
    FindBarPtr SQLFindBar() const { return mSql->SQLFindBar(); }
    FindBarPtr TriggerFindBar() const { return mTriggers->TriggerFindBar(); }
    std::shared_ptr<BevelButton> CreateIndexButton() const { return mIndexes->CreateIndexButton(); }
    std::shared_ptr<BevelButton> DropIndexButton() const { return mIndexes->DropIndexButton(); }
    std::shared_ptr<BevelButton> DropTriggerButton() const {
        return mTriggers->DropTriggerButton();
    }
    // True while a new index is being built (on the indexes panel's thread).
    bool IsCreatingIndex() const { return mIndexes->IsCreatingIndex(); }
    // SchemaChanged (TableTabCalls) is called after the page created or
    // dropped an index or dropped a trigger, once the tabs show it: the
    // window reads its schema again.
    std::shared_ptr<CheckBox> LimitRowsCheck() const { return mData->LimitRowsCheck(); }
    std::shared_ptr<TextField> RowLimitField() const { return mData->RowLimitField(); }
    std::shared_ptr<Label> StaticText1() const { return mData->StaticText1(); }
    std::shared_ptr<Label> StaticText2() const { return mData->StaticText2(); }
    std::shared_ptr<CheckBox> FilterCheck() const { return mData->FilterCheck(); }
    std::shared_ptr<TextField> FilterValueField() const { return mData->FilterValueField(); }
    std::shared_ptr<PopupMenu> ColumnMenu() const { return mData->ColumnMenu(); }
    std::shared_ptr<BevelButton> LoadDataButton() const { return mData->LoadDataButton(); }
    std::shared_ptr<ActionBar> DataActionBar() const { return mData->DataActionBar(); }
    std::shared_ptr<ScrollBar> HorizontalScroller() const { return mSql->HorizontalScroller(); }
    std::shared_ptr<ScrollBar> VerticalScroller() const { return mSql->VerticalScroller(); }
    std::shared_ptr<BevelButton> EditDataButton() const { return mData->EditDataButton(); }

    void Event_EnableMenuItems() override;

    // The row loading query as the current settings make it ("?" for the
    // filter's pattern), and its parameters.
    std::string DataQuery() const { return mData->DataQuery(); }
    std::vector<Variant> DataQueryParameters() const { return mData->DataQueryParameters(); }
    // Ends an open cell edit and inserts a typed new row, as leaving the
    // row would (for a window or tab that closes); False when what was typed
    // could not be saved (the insertion's message has been shown, unless
    // report is off) and stays in the grid. Without report nothing is shown
    // and nothing committed (the closing window commits), and the writes
    // that wait for another program's lock are tried once more.
    bool FinishTypedInput(bool report = true) override;
    // True while a row typed into the grid waits to be inserted, or a cell
    // is open.
    bool HasTypedInput() const { return mData->HasTypedInput(); }
    // Saves the whole stored value of a cell into a file the user chooses,
    // on a cooperative thread of the data panel.
    void SaveCellToFile(int64_t row, int column) { mData->SaveCellToFile(row, column); }
    bool IsSavingValue() const { return mData->IsSavingValue(); }
    // Cell writes another program's lock kept out of the file (with
    // AutoCommit on or off): each stays pending, its value shown in its
    // cell, and is tried again every moment until the lock is gone (then
    // committed when AutoCommit is on), by Commit (WriteBlockedWrites), or
    // when the tab or window closes; only the user's choice drops one.
    int64_t BlockedWriteCount() const override { return mData->BlockedWriteCount(); }
    void PreferencesChanged() override;
    // Tries them now, waiting for the lock as a write waits (wait) or not
    // at all; True when none is left.
    bool WriteBlockedWrites(bool wait = true) override { return mData->WriteBlockedWrites(wait); }
    // Drops them (Rollback, Discard), and their cells show what the file
    // holds.
    void DiscardBlockedWrites() override { mData->DiscardBlockedWrites(); }
    // The view of the rows shown (TableTabCalls): the Data tab's, with the
    // tab shown; ShowView shows the Data tab (or the view's tab) with its
    // rows as the view has them, once typed input went in.
    std::optional<TableView> CurrentView() const override;
    bool ShowView(const TableView& view) override;
    void ShowWalkState(bool back, bool forward) override { mData->ShowWalkState(back, forward); }
    // PendingChanged (TableTabCalls) is called when a write was kept
    // pending or a pending one ended.
    // True while the data grid's rows load.
    bool IsLoading() const override { return mData->IsLoading(); }

private:
    // What the panels ask of the page.
    friend class TableDataPanel;
    friend class TableIndexesPanel;
    friend class TableTriggersPanel;
    // Holds the page while a function that may yield runs (PageLife).
    PageLife::Hold KeepAlive() const { return PageLife::HoldOf(*this); }
    const DatabaseControllerPtr& Controller() const { return mController; }
    // True when a run or script holds the connection: the action then runs
    // once it is free (one per key), and the status says so.
    bool WaitsForConnection(const std::string& key, const std::function<void()>& action);
    // True, after saying so, when a run or script holds the connection: a
    // change of the rows would join its unit.
    bool RefusedWhileHeld();
    // True, after saying why (the status bar and a message), when the file
    // is open read-only: for a command that would write and came anyway.
    bool RefusedWhileReadOnly();
    void SetStatus(const std::string& text);
    // Commits when AutoCommit is on; a commit that fails is reported, and
    // what it was to commit stays pending.
    void CommitIfAuto();
    // True while typed input is finished without a word (FinishTypedInput).
    bool Quiet() const { return mQuiet; }
    void NotePendingChanged();
    // The Indexing and Triggers tabs' buttons, as the table and a build
    // in progress allow.
    void EnableIndexButtons();
    // After an index or trigger was created or dropped: reads the schema's
    // objects again, reloads both tabs and tells the window.
    void IndexesChanged();

    void CreateControls();
    // Load's work, once the connection is free.
    void LoadObject();
    void LoadColumns();
    void LoadIndexes();
    void LoadTriggers();
    bool AutoCommit() const;

    DatabaseControllerPtr mController;
    DBObjectPtr mTable;
    std::vector<DBObjectPtr> mDBObjects;
    bool mQuiet = false;

    std::shared_ptr<TabPanel> mDetailsTab;
    std::unique_ptr<TableColumnsPanel> mColumns;
    std::unique_ptr<TableDataPanel> mData;
    std::unique_ptr<TableSqlPanel> mSql;
    std::unique_ptr<TableIndexesPanel> mIndexes;
    std::unique_ptr<TableTriggersPanel> mTriggers;
    // The default row limit the page's limit field was given.
    int64_t mGivenRowLimit = 0;
};
using TableDetailsScreenPtr = std::shared_ptr<TableDetailsScreen>;
