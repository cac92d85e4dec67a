#pragma once
// MainWindow: the window of one open SQLite database. It lists the tables
// and views in its source list, shows one page per tab (the fixed
// "Database" tab, table and view pages, SQL editors), carries out the
// commands of the menus, the toolbar and the sidebar, and remembers its
// open tabs in the settings database between runs.
//
// A window is made blank (no database: the "Database" tab only, an empty
// list) and then filled by OpenDatabase. It stays thin: what it does for a
// page goes through the page's commands (WindowPages.h), the pages and
// dialogs come from the factories it is given, and the schema
// commands use the database layer's helpers. The code is split by concern:
//   MainWindowLayout.cpp   the controls, their layout and their handlers
//   MainWindowOpening.cpp  opening a database, the schema list, tab saving
//   MainWindowTabs.cpp     the tabs, the toolbar state, page commands
//   MainWindowCommands.cpp the menu handlers, their enabling, designers
//   MainWindowSchema.cpp   vacuum, analyze, integrity, drop, rename, export,
//                          the sample database
//   MainWindowTransactions.cpp  commit, rollback, a transaction the engine
//                          ended, the commit when the window closes
//   WindowSchemaDiagram.cpp  the schema diagram's tab and its export
//
// mDisableAutoTabSelect is a one-shot flag: the window sets it just before
// it changes the source list's selection itself, so that the ItemSelected
// this raises records the object without bringing its tab forward again.
// Only an ItemSelected for an item that is now selected consumes it; a
// deselection never does. When the item was selected already no event
// comes, and the flag is kept only inside the window's handling of a click
// or key (whose second report of the selection follows and consumes it, so
// the page is not loaded twice); anywhere else it is not set, so no later
// click of the user is swallowed.
#include "app/DatabaseWindow.h"
#include "app/MainMenu.h"
#include "app/MainToolbar.h"
#include "app/WindowBase.h"
#include "db/DBObject.h"
#include "db/DatabaseController.h"
#include "mainwindow/ChangesWindow.h"
#include "mainwindow/MainWindowDialogs.h"
#include "mainwindow/SqlHistoryWindow.h"
#include "mainwindow/WindowPages.h"
#include "pages/DatabaseInfoScreen.h"
#include "pages/DiagramScreen.h"
#include "platform/Thread.h"
#include "platform/Timer.h"
#include "platform/gui/PagePanel.h"
#include "platform/gui/PushButton.h"
#include "widgets/ActionBar.h"
#include "widgets/CustomTabPanelTabs.h"
#include "widgets/SourceList.h"
#include "widgets/SourceListItem.h"
#include "widgets/SourceListScroller.h"
#include "widgets/StatusBar.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

class SnippetsWindow;

// A schema object as a source-list row tag.
class DBObjectTag : public Object {
public:
    explicit DBObjectTag(DBObjectPtr object) : Value(std::move(object)) {}
    const char* ClassName() const override { return "DBObjectTag"; }
    const DBObjectPtr Value;
};

class MainWindow : public WindowBase, public DatabaseWindow, public MainMenuItems<MainWindow> {
public:
    // The window makes its tab pages with pages and opens its dialogs
    // through dialogs; none given: the page and dialog libraries'.
    explicit MainWindow(std::shared_ptr<WindowPages> pages = nullptr,
                        std::shared_ptr<MainWindowDialogs> dialogs = nullptr)
        : mPages(pages ? std::move(pages) : WindowPages::Library()),
          mDialogs(dialogs ? std::move(dialogs) : MainWindowDialogs::Library()) {}
    // A script still running stops with the window.
    ~MainWindow() override {
        if (mScriptThread)
            mScriptThread->Kill();
        if (mToolThread)
            mToolThread->Kill();
        if (mTransferThread)
            mTransferThread->Kill();
        if (mChangeThread)
            mChangeThread->Kill();
        if (mOpeningThread)
            mOpeningThread->Kill();
    }
    const char* ClassName() const override { return "MainWindow"; }

    // ---- construction (MainWindowLayout.cpp)
    void Layout() override;
    void CreateControls() override;
    void _CreateControls0();

    std::shared_ptr<SourceList> DBSourceList() const;
    std::shared_ptr<SourceListScroller> DBSourceListScroller() const;
    std::shared_ptr<MainToolbar> WinToolbar() const;
    std::shared_ptr<ActionBar> DBActionBar() const;
    std::shared_ptr<CustomTabPanelTabs> Tabs() const;
    std::shared_ptr<PagePanel> TabPages() const;
    std::shared_ptr<StatusBar> MainStatus() const;

    // ---- control handlers (MainWindowLayout.cpp)
    void DBSourceList_ItemSelected(SourceList& list, const SourceListItemPtr& item);
    void DBSourceList_ItemDoubleClicked(SourceList& list, const SourceListItemPtr& item);
    void DBSourceList_ContextualClickOnRow(SourceList& list, const SourceListElementPtr& row);
    void WinToolbar_Action(MainToolbar& toolbar, const ToolItemPtr& item);
    void DBActionBar_ActionButtonAction(ActionBar& bar);
    void DBActionBar_AddButtonPressed(ActionBar& bar);
    void DBActionBar_Resized(ActionBar& bar, int64_t delta);
    void Tabs_Open(CustomTabPanelTabs& tabs);
    void Tabs_PanelPageAdded(CustomTabPanelTabs& tabs, const std::shared_ptr<PagePanel>& panel,
                             int64_t index);
    void Tabs_TabChanged(CustomTabPanelTabs& tabs, int64_t index);
    void Tabs_TabRemoved(CustomTabPanelTabs& tabs, int64_t index);
    // True (keeping the tab) when it is a SQL editor whose unsaved text the
    // user chose not to give up.
    bool Tabs_CancelRemoveTab(CustomTabPanelTabs& tabs, int64_t index);
    // Ctrl+Tab and Ctrl+PgDn show the next tab, Ctrl+Shift+Tab and
    // Ctrl+PgUp the one before (round from the last to the first), wherever
    // the focus is: no control of a page takes these keys first.
    bool Event_ShortcutKey(const std::string& shortcut) override;
    void ShowNeighbourTab(int step);

    // ---- menus (MainWindowCommands.cpp)
    void AddMenuHandlers();
    void Event_WindowEnableMenuItems();
    virtual bool _DatabaseAddView_Action();
    virtual bool _DatabaseAnalyze_Action();
    virtual bool _ToolsRecoverFile_Action();
    virtual bool _DatabaseIntegrityCheck_Action();
    virtual bool _DatabaseForeignKeyCheck_Action();
    virtual bool _ToolsCompareWithDatabase_Action();
    // Opens a comparison tab that compares the database with the file.
    void CompareWithDatabase(const FolderItem& other);
    virtual bool _DatabaseRefresh_Action();
    virtual bool _DatabaseVacuumDatabase_Action();
    virtual bool _FileCloseTab_Action();
    virtual bool _FileCloseWindow_Action();
    virtual bool _FileExportData_Action();
    virtual bool _FileExportSchemaasSQL_Action();
    virtual bool _FileImportTableFromCSV_Action();
    virtual bool _FileExportTablesAsCSV_Action();
    virtual bool _FileExportQueryAsCSV_Action();
    virtual bool _FileExportAsJSON_Action();
    virtual bool _FileExportSQLDump_Action();
    virtual bool _FileOpen_Action();
    virtual bool _FileOpenSQL_Action();
    virtual bool _FileSave_Action();
    virtual bool _SQLAddSQLEditor_Action();
    virtual bool _SQLCommit_Action();
    virtual bool _SQLCreateViewfromSQL_Action();
    virtual bool _SQLExplainSQL_Action();
    virtual bool _SQLExplainQueryPlan_Action();
    virtual bool _SQLHistory_Action();
    virtual bool _SQLSnippets_Action();
    virtual bool _SQLRollback_Action();
    virtual bool _SQLRunCurrentStatement_Action();
    virtual bool _SQLRunSQL_Action();
    virtual bool _SQLToggleComment_Action();
    virtual bool _SQLFormatSQL_Action();
    virtual bool _TablesAddTable_Action();
    virtual bool _TablesAlterTable_Action();
    virtual bool _TablesDropTable_Action();
    virtual bool _TablesEditData_Action();
    virtual bool _TablesLoadData_Action();
    virtual bool _TablesOpenTableDetails_Action();
    virtual bool _TablesRenameTable_Action();
    // Edit > Undo and Redo where no text field or editor has the focus: the
    // newest change of the file's rows taken back or made again
    // (MainWindowTransactions.cpp). A row changed since is not overwritten
    // without asking: the user chooses to skip such rows or to cancel.
    virtual bool _EditUndo_Action();
    virtual bool _EditRedo_Action();
    // Database > Changes...: the change history's window.
    virtual bool _DatabaseChanges_Action();
    enum class ChangeStep { Undo, Redo, Revert };
    // Undo, Redo, or the Changes window's Revert of the entry id; skip
    // leaves the rows in conflict as they are. A change of at least
    // ThreadedChangeRows rows is applied on a cooperative thread that holds
    // the connection, its progress in the status bar, while the window
    // answers; the tabs show the file again once it is done.
    void ApplyChange(ChangeStep step, int64_t id = 0, bool skip = false);
    static inline int64_t ThreadedChangeRows = 20000;
    bool IsApplyingChange() const {
        return mChangeThread && mChangeThread->State() != Thread::ThreadStates::NotRunning;
    }
    std::shared_ptr<ChangesWindow> ChangesWin() const { return mChangesWindow; }

    // ---- the database window's service to the shell (MainWindowOpening.cpp)
    // Opens the file in this blank window. A file that cannot be opened
    // shows the connection's message and leaves the window blank, with
    // nothing recorded; the answer is then False. A big schema is read on
    // a cooperative thread, the window answering meanwhile (IsOpening): the
    // open finishes on the main thread, or fails then as above, and the saved
    // tabs come back a turn after the list. A folder is refused with its
    // own message. With the request's ReadOnly the file is opened read-only
    // (the title says so); its table page, script and CSV import follow a
    // turn after the window has its tabs (CarryOutRequest).
    using DatabaseWindow::OpenDatabase;
    bool OpenDatabase(const FolderItem& file, const OpenRequest& request) override;
    void CreateSampleDatabase() override;
    bool Blank() const override { return mDBController == nullptr && !mOpening; }
    // "Enforce foreign keys" reaches the window's connection.
    void PreferencesChanged() override;
    // True while a big schema is read for the open, and until the saved tabs
    // have come back after it.
    bool IsOpening() const { return mOpening != nullptr || mTabsToRestore; }
    int64_t CountDatabaseWindows() const;

    // ---- window events (MainWindowOpening.cpp)
    void Event_WindowOpen();
    bool Event_WindowCancelClose(bool appQuitting);
    void Event_WindowClose();

    // ---- state, read by tests and the pages
    const DBObjectPtr& CurrentObject() const { return mCurrentObject; }
    const std::vector<DBObjectPtr>& DBObjects() const { return *mDBObjects; }
    int64_t DatabaseID() const { return mDatabaseID; }
    DatabaseInfoScreen* DBInfo() const { return mDBInfo.get(); }
    const DatabaseControllerPtr& DBController() const { return mDBController; }
    bool DisableAutoTabSelect() const { return mDisableAutoTabSelect; }

    // ---- operations (the files named above)
    void AddSQLEditorTab();
    // A new SQL editor tab holding the text, unsaved (from the history).
    void OpenSQLInNewEditor(const std::string& sql);
    // The history window of this database, once SQL > History... made it.
    std::shared_ptr<SqlHistoryWindow> HistoryWindow() const { return mHistoryWindow; }
    // Puts the text at the caret of the SQL editor in front (a new editor's
    // when the front tab is none), as one undo step (from the snippets).
    void InsertSQLAtCaret(const std::string& sql);
    // The snippets window of this database's window, once SQL > Snippets...
    // made it.
    std::shared_ptr<SnippetsWindow> SnippetWindow() const { return mSnippetsWindow; }
    int64_t AddToDatabaseInfo(const FolderItem& file);
    void AnalyzeDatabase();
    // Commits the pending changes (the cell writes another program's lock
    // kept out of the file written first); a commit that fails is reported
    // and they stay pending.
    void Commit();
    // The pending changes: the rows the open transaction changed and the
    // TableDetailsScreens' writes that wait for another program's lock.
    int64_t PendingChangeCount() const;
    // Shows them: their number at the right of the status bar and a mark
    // after the title ("name *") while any are pending, and Commit and
    // Rollback enabled only then. Run by a timer of the window and when a
    // page's pending writes change.
    void ShowPendingChanges();
    // The database page, when it is in front, loads again if the file was
    // changed since it was loaded.
    void FollowChangesOnDatabasePage();
    // Before the window closes: True when nothing is pending or the pending
    // changes were committed; when the commit fails the user chooses Retry,
    // Discard (rolled back, the window closes) or Cancel (False: the window
    // stays, with the changes pending). While a SQL run goes on nothing is
    // committed or asked here: the run stops with the window.
    bool CommitBeforeClose();
    void DropTable();
    void EnableButtons();
    void ExportSchemaAsSQL();
    void IntegrityCheck();
    // Reads the schema objects and fills the source list with them.
    void LoadDBInfo();
    void FillDBInfo(DatabaseController::SharedSchemaObjectsPtr objects);
    void LoadProperties();
    void OpenTabs();
    void ProcessSQLEditorCommand(const std::string& command);
    void Reload();
    // Database > Refresh and the toolbar's Refresh: the schema read again
    // (Reload), the tabs of objects that are gone closed, and the current
    // table or view page loaded again with its rows where they were.
    void Refresh();
    void RenameTable();
    // Rolls the pending changes back, then shows what the file holds: the
    // source list and the table and view tabs load again.
    void Rollback();
    // Loads the source list and every table and view tab again, closing the
    // tabs of objects that are gone.
    void ShowFileAgain();
    SQLEditorPage* SelectedSQLEditor() const;
    // For the tab at index: True when it may close. A SQL editor holding
    // unsaved text is shown and the user asked Save / Don't Save / Cancel;
    // Save closes it only once the text was saved.
    bool MayCloseSQLEditor(int64_t index);
    // Saves what was typed into a TableDetailsScreen's grid, as leaving the row
    // would; asks when that fails. False: keep the tab.
    bool MayCloseTableDetailsScreen(int64_t index);
    TableTabCalls* SelectedTableDetailsScreen() const;
    void SelectTableOrView(const std::string& name, bool isView);
    void SetWindowTitle();
    // The open database's path: the window's place is kept per file.
    std::string PlacePath() const override;
    void ShowTableDesigner(const DBObjectPtr& table);
    void ShowTableDetails(bool onlyIfOpen);
    void ShowViewDesigner(const DBObjectPtr& view, const std::string& sql);
    void UpdateStatus(const std::string& text);
    // Runs the script statement by statement (cut at ";" and a line feed),
    // showing each failure, then reloads the schema. The script goes on on a
    // cooperative thread of the window (the handler that asked returns at
    // once); a second script waits for none: it stops the first.
    void RunScript(const std::string& script);
    // The script's body, on its thread.
    void RunScriptPieces(const std::string& script);
    // True while a script runs.
    bool IsRunningScript() const {
        return mScriptThread && mScriptThread->State() != Thread::ThreadStates::NotRunning;
    }
    // True while Vacuum, Analyze or the integrity check runs.
    bool IsRunningTool() const {
        return mToolThread && mToolThread->State() != Thread::ThreadStates::NotRunning;
    }
    // The schema export's text: the database's objects, tables first.
    std::string SchemaAsSQL() const;

    // ---- import and export (MainWindowImportExport.cpp)
    // Each runs on a cooperative thread of the window that holds the
    // connection, with its progress in the status bar and a Cancel button
    // beside it; what it did is said on the main thread once it has let go.
    // An import is one unit: a failure or Cancel leaves the database as it
    // was; with AutoCommit on, a finished import is committed.
    void ImportCSV(const FolderItem& file, const CsvImportOptions& options);
    void ExportData(ExportDataWindow::Kind kind, const ImportExportDialogs::ExportChoice& choice,
                    const FolderItem& file, const std::string& query = std::string());
    bool IsTransferring() const {
        return mTransferThread && mTransferThread->State() != Thread::ThreadStates::NotRunning;
    }
    // The status bar's Cancel button while an import or export runs.
    std::shared_ptr<PushButton> TransferCancelButton() const { return mTransferCancelButton; }

    // The object menu of the sidebar for the current object: its captions.
    std::vector<std::string> ObjectMenuCaptions() const;

    // ---- foreign keys followed between table pages (WindowRowLinks.cpp)
    // A page followed a key: the view of the page in front is kept for
    // Back (Forward's views are dropped), and the target's table page comes
    // forward (made when it has no tab) showing the target's rows. Back
    // (Data > Back, Alt+Left, the page's button) and Forward walk the kept
    // views as a browser does, each view shown in its table's page as it
    // was left: its tab, filter, sort, first row shown and cursor row.
    // A jump from a SQL editor's result keeps that editor's tab for Back.
    void FollowLink(const TableView& target);
    void WalkLinks(int step);
    virtual bool _TablesBack_Action();
    virtual bool _TablesForward_Action();
    // A place Back and Forward go to: a table page's view, or another tab
    // (a SQL editor) by its caption.
    struct LinkPlace {
        TableView view;
        std::string tab;
    };
    const std::vector<LinkPlace>& BackViews() const { return mBackViews; }
    const std::vector<LinkPlace>& ForwardViews() const { return mForwardViews; }

    // ---- the schema diagram (WindowSchemaDiagram.cpp)
    // Database > Schema Diagram: the diagram's tab, made the first time.
    virtual bool _DatabaseSchemaDiagram_Action();
    // File > Export > Diagram...: the current diagram as PNG or SVG.
    virtual bool _FileExportDiagram_Action();
    // Database > Zoom In, Zoom Out, Zoom to Fit on the diagram.
    virtual bool _DiagramZoomIn_Action();
    virtual bool _DiagramZoomOut_Action();
    virtual bool _DiagramZoomToFit_Action();
    void ShowSchemaDiagram();
    // The diagram's page while its tab is open, and while it is current.
    DiagramScreen* DiagramPage() const;
    DiagramScreen* SelectedDiagram() const;
    // Loads the diagram again: always, or (when current) only when the
    // schema was read again since its load.
    void ReloadDiagram(bool always);

private:
    // Shows the view in its table's page; False when the table is gone or
    // the page keeps what was typed.
    bool ShowTableView(const TableView& view);
    // The place of the tab in front (none for the database or diagram
    // tab), and showing one again; False when it is gone or refused.
    std::optional<LinkPlace> CurrentPlace() const;
    bool ShowPlace(const LinkPlace& place);
    // The page buttons' and the menu items' state.
    void ShowWalkState();
    void EnableWalkItems();
    std::vector<LinkPlace> mBackViews;
    std::vector<LinkPlace> mForwardViews;
    void MakeDiagramPage(CustomTabPanelTabs& tabs, const std::shared_ptr<PagePanel>& panel,
                         int64_t index);
    // The schema objects the diagram was last loaded from.
    DatabaseController::SharedSchemaObjectsPtr mDiagramObjects;
    // The open's parts (MainWindowOpening.cpp).
    // The engine's result code tells a damaged file, whose recovery is
    // offered.
    void ShowOpenFailure(const FolderItem& file, const std::string& message, int code = 0);
    // After a connect that failed: a file that can be read but not opened
    // for writing where it lies is offered read-only (and connected so when
    // the user chooses it); any other failure is shown. True when connected.
    bool OpenReadOnlyInstead(DatabaseController& controller, const FolderItem& file);
    // The source list's titles with their rows, made before they are shown,
    // and each title's rows by their object's name in one case
    // (Text::FoldCase), so that a name is found without a walk of the rows.
    using RowsByName = std::unordered_multimap<std::string, int64_t>;
    struct SourceListTitles {
        SourceListTitlePtr tables, views;
        std::shared_ptr<RowsByName> tableRows, viewRows;
    };
    SourceListTitles MakeTitles(const std::vector<DBObjectPtr>& objects);
    void ShowTitles(const SourceListTitles& titles);
    // The titles the list shows; none before the first fill.
    SourceListTitles mShownTitles;
    bool ShowsItsTitles() const;
    // The rows of the tables' or views' title whose object has the name, in
    // the list's order: the row named exactly so, else those named so in
    // any case.
    std::vector<SourceListItemPtr> RowsNamed(const std::string& name, bool isView) const;
    std::vector<SourceListItemPtr> RowsNamedInAnyCase(const std::string& name, bool isView) const;
    // The open's end on the main thread: the titles made already, if any.
    // After a big schema's read the saved tabs come back a turn later
    // (RestoreTabsLater), so that the list's turn and theirs are two.
    void FinishOpening(const DatabaseControllerPtr& controller, const FolderItem& file,
                       DatabaseController::SharedSchemaObjectsPtr objects,
                       const std::optional<SourceListTitles>& titles);
    void RestoreTabsLater();
    // Set while the saved tabs wait for their turn: a close meanwhile keeps
    // them as they were saved.
    bool mTabsToRestore = false;
    TimerPtr mRestoreTabsTimer;
    // What the open was asked to do once the window has its tabs.
    std::optional<OpenRequest> mOpenRequest;
    TimerPtr mOpenRequestTimer;
    void CarryOutRequestLater();
    void CarryOutRequest(const OpenRequest& request);
    void ReadSchemaThenOpen(const DatabaseControllerPtr& controller, const FolderItem& file);
    // Stops an open that reads the schema and lets its file go.
    void StopOpening();
    // While the schema is read: the connection, its thread, the title the
    // window had.
    DatabaseControllerPtr mOpening;
    ThreadPtr mOpeningThread;
    // Starts the opening thread once the window has painted.
    TimerPtr mOpeningStart;
    int mOpeningStartTries = 0;
    std::string mTitleBeforeOpening;

    // True, after saying so, when a run, script or tool holds the
    // connection; done says what was not done ("committed").
    // True when the window's file is open read-only; then the commands that
    // would change it are disabled, and refused with ReadOnlyReason when
    // they come anyway (RefusedWhileReadOnly shows it and answers True).
    bool IsReadOnlyDatabase() const;
    bool RefusedWhileReadOnly();
    std::string ReadOnlyReason() const;
    bool RefusedWhileHeld(const std::string& done);
    // Runs the work on a cooperative thread of the window that holds the
    // connection (status says what goes on meanwhile); report then runs on
    // the main thread with the window answering all along.
    void RunTool(const std::string& what, const std::string& status,
                 std::function<std::function<void()>()> work);
    void ShowObjectMenu(std::optional<std::pair<int, int>> at);
    void RunObjectMenuChoice(const std::string& caption);
    bool RowIsSelected() const;
    // Gives the tab of the table or view oldName the caption newName; its
    // index, or -1 when it has no tab.
    int64_t RetitleObjectTab(const std::string& oldName, const std::string& newName);
    // Closes the table and view tabs whose object is no longer loaded.
    void CloseTabsOfMissingObjects();
    // The text of the integrity check's rows; none when it cannot run.
    std::optional<std::vector<std::string>> IntegrityRows();
    // Says what the integrity check found.
    void ShowIntegrityRows(const std::optional<std::vector<std::string>>& rows);
    // Tools > Foreign Key Check: lists the rows that break a foreign key.
    void ForeignKeyCheck();
    // Listens to the connection for a transaction the engine ended itself.
    void WatchTransactionEnd();
    // Tells the user that the pending changes are gone, and why.
    void ReportTransactionEnded();
    // Offers the recovery of the window's file once a statement found it
    // damaged (once per open file: the next failures are not asked again).
    void ReportDamage();

    DBObjectPtr mCurrentObject;
    int64_t mDatabaseID = 0;
    std::shared_ptr<SqlHistoryWindow> mHistoryWindow;
    std::shared_ptr<SnippetsWindow> mSnippetsWindow;
    std::shared_ptr<ChangesWindow> mChangesWindow;
    DatabaseControllerPtr mDBController;
    const std::shared_ptr<WindowPages> mPages;
    const std::shared_ptr<MainWindowDialogs> mDialogs;
    ThreadPtr mScriptThread;
    // Vacuum, Analyze, the integrity check.
    ThreadPtr mToolThread;
    // A big Undo, Redo or Revert.
    ThreadPtr mChangeThread;
    // Once the pages an Undo, Redo or Revert showed again have loaded (each
    // writes its own status then), the status says what was done again.
    std::shared_ptr<Timer> mChangeDoneTimer;
    void ShowChangeDone(const std::string& text);
    // An import or export, the Cancel the user pressed, and its button.
    ThreadPtr mTransferThread;
    bool mTransferCancelled = false;
    std::shared_ptr<PushButton> mTransferCancelButton;
    void
    RunTransfer(const std::string& what,
                std::function<std::function<void()>(const DatabaseController::HoldingPtr&)> work);
    void ShowTransferCancel(bool shown);
    // Asks what to export and where, then runs the export.
    bool RunExportCommand(ExportDataWindow::Kind kind, const std::vector<std::string>& tables,
                          const std::vector<std::string>& ticked, const std::string& suggested,
                          const std::string& query);
    std::vector<std::string> TableNames() const;
    // The table selected in the list or shown in front; empty when none is.
    std::string SelectedTableName() const;
    DatabaseInfoScreenPtr mDBInfo;
    // Never none: an empty list before an open.
    DatabaseController::SharedSchemaObjectsPtr mDBObjects =
        std::make_shared<const std::vector<DBObjectPtr>>();
    bool mDisableAutoTabSelect = false;
    // Set when the window closes in a quit that asks nothing (a signal):
    // the unsaved SQL of its editors is kept as drafts with its tabs.
    bool mKeepDrafts = false;
    // How deep the window is inside its own ItemSelected handling.
    int mItemSelectedDepth = 0;
    // A transaction the engine ended is reported from the event loop, once
    // the statement that ended it has returned.
    TimerPtr mTransactionEndedTimer;
    // Looks at the pending changes a few times a second (ShowPendingChanges).
    TimerPtr mPendingTimer;
    // The count ShowPendingChanges last showed (-1: none shown yet).
    int64_t mShownPending = -1;
    std::string mTransactionEndedReason;
    // The damage a statement found is offered from the event loop too.
    TimerPtr mDamageTimer;
    std::string mDamageReason;
    bool mDamageOffered = false;
};
