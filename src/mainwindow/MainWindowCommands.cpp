// The menu commands the window serves, their enabling, and the launches of
// the table designer and the view editor.
#include "mainwindow/MainWindow.h"

#include "app/AppShell.h"
#include "app/DialogFolders.h"
#include "app/MainMenu.h"
#include "app/Resources.h"
#include "db/ChangeCaption.h"
#include "db/ChangeHistory.h"
#include "mainwindow/SnippetsWindow.h"
#include "pages/DatabaseComparePage.h"
#include "pages/RecoverFileWindow.h"
#include "platform/Text.h"
#include "platform/gui/FileDialogs.h"
#include "widgets/SourceListFolder.h"

// Ties each menu item's name to the member function that serves it. The lambda calls a virtual
// function through this, so a derived window that overrides an action gets the call without
// binding it again.
void MainWindow::AddMenuHandlers() {
// One name gives both halves: ORV_BIND(FileOpen) becomes BindMenuHandler("FileOpen", ...) with a
// body that returns _FileOpen_Action(). A name without such a member function does not compile, so
// string and function cannot drift apart.
#define ORV_BIND(name) BindMenuHandler(#name, [this] { return _##name##_Action(); })
    ORV_BIND(DatabaseAddView);
    ORV_BIND(DatabaseAnalyze);
    ORV_BIND(ToolsRecoverFile);
    ORV_BIND(DatabaseIntegrityCheck);
    ORV_BIND(DatabaseForeignKeyCheck);
    ORV_BIND(ToolsCompareWithDatabase);
    ORV_BIND(DatabaseRefresh);
    ORV_BIND(DatabaseSchemaDiagram);
    ORV_BIND(DiagramZoomIn);
    ORV_BIND(DiagramZoomOut);
    ORV_BIND(DiagramZoomToFit);
    ORV_BIND(DatabaseVacuumDatabase);
    ORV_BIND(FileCloseTab);
    ORV_BIND(FileCloseWindow);
    ORV_BIND(FileExportData);
    ORV_BIND(FileExportSchemaasSQL);
    ORV_BIND(FileImportTableFromCSV);
    ORV_BIND(FileExportTablesAsCSV);
    ORV_BIND(FileExportQueryAsCSV);
    ORV_BIND(FileExportAsJSON);
    ORV_BIND(FileExportSQLDump);
    ORV_BIND(FileExportDiagram);
    ORV_BIND(FileOpen);
    ORV_BIND(FileOpenSQL);
    ORV_BIND(FileSave);
    ORV_BIND(SQLAddSQLEditor);
    ORV_BIND(SQLCommit);
    ORV_BIND(SQLCreateViewfromSQL);
    ORV_BIND(SQLExplainSQL);
    ORV_BIND(SQLExplainQueryPlan);
    ORV_BIND(SQLHistory);
    ORV_BIND(SQLSnippets);
    ORV_BIND(SQLRollback);
    ORV_BIND(SQLRunCurrentStatement);
    ORV_BIND(SQLRunSQL);
    ORV_BIND(SQLToggleComment);
    ORV_BIND(SQLFormatSQL);
    ORV_BIND(TablesAddTable);
    ORV_BIND(TablesAlterTable);
    ORV_BIND(TablesDropTable);
    ORV_BIND(TablesEditData);
    ORV_BIND(TablesBack);
    ORV_BIND(TablesForward);
    ORV_BIND(TablesLoadData);
    ORV_BIND(TablesOpenTableDetails);
    ORV_BIND(TablesRenameTable);
    ORV_BIND(EditUndo);
    ORV_BIND(EditRedo);
    ORV_BIND(DatabaseChanges);
#undef ORV_BIND
    BindWindowMenuHandlers();
}

// The list's row can be an item or a folder, which have no common selected() used here, so each
// type is tried in turn. With no row both casts give null and the answer is false.
bool MainWindow::RowIsSelected() const {
    const SourceListElementPtr& row = DBSourceList()->selectedRow;
    if (auto item = std::dynamic_pointer_cast<SourceListItem>(row))
        return item->selected();
    if (auto folder = std::dynamic_pointer_cast<SourceListFolder>(row))
        return folder->selected();
    return false;
}

// Sets the state of the menus for the tab in front, the source list's row and the connection. The
// order matters: the blocks in the middle mostly enable, and the read-only block comes last so
// that it overrules them.
void MainWindow::Event_WindowEnableMenuItems() {
    auto enable = [](const MenuItemPtr& item) {
        if (item)
            item->Enabled = true;
    };
    // Runs before the Commit, Rollback and zoom shortcuts are set further down, so for those items
    // the later settings are the ones that last.
    if (MenuItemPtr bar = MenuBar())
        MainMenu::AssignSharedKeys(*bar, SelectedSQLEditor() != nullptr);
    // Commit and Rollback only while changes are pending.
    const bool pending = PendingChangeCount() > 0;
    // Assigned in both directions, unlike the items passed to enable, which this function only
    // switches on: with 0 pending changes both are disabled, with 1 or more both are enabled.
    for (const MenuItemPtr& item : {MenuItemPtr(SQLCommit()), MenuItemPtr(SQLRollback())})
        if (item)
            item->Enabled = pending;
    // Without a history, or while a run holds the connection, Undo and Redo are left here exactly
    // as they were, caption included.
    if (ChangeHistory* history = mDBController ? mDBController->History() : nullptr;
        history && !mDBController->IsHeld()) {
        // Each names the entry it would take back or make again.
        auto name = [](const MenuItemPtr& item, const char* verb,
                       const std::vector<ChangeEntryPtr>& entries) {
            item->Enabled = !entries.empty();
            // back() must not be called on an empty vector, so an empty list only disables the
            // item and leaves its text. Ampersands in the caption are doubled because a single one
            // marks the access key: a table named R&D is written as R&&D.
            if (!entries.empty())
                item->Text = std::string(verb) + " " +
                             Text::ReplaceAll(ChangeCaption(*entries.back()), "&", "&&");
        };
        if (MenuItemPtr undo = EditUndo())
            name(undo, "&Undo", history->UndoEntries());
        if (MenuItemPtr redo = EditRedo())
            name(redo, "&Redo", history->RedoEntries());
    }
    SQLEditorPage* page = SelectedSQLEditor();
    // Run SQL says when it runs only the selection.
    if (MenuItemPtr run = SQLRunSQL())
        run->Text = page && page->HasSelection() ? "&Run Selection" : "&Run SQL";
    // While the editor's SQL runs, the run and explain commands are not enabled here, but
    // commenting, formatting, opening, saving and the query export still are.
    if (page) {
        if (!page->IsRunning()) {
            enable(SQLRunSQL());
            enable(SQLExplainSQL());
            enable(SQLExplainQueryPlan());
            enable(SQLRunCurrentStatement());
        }
        enable(SQLToggleComment());
        enable(SQLFormatSQL());
        enable(FileOpenSQL());
        enable(FileSave());
        enable(FileExportQueryAsCSV());
    }
    // On the diagram Ctrl++ and Ctrl+- zoom (Commit and Rollback keep their
    // entries, without the keys), so a zoom never rolls back.
    const bool diagram = SelectedDiagram() != nullptr;
    // Each pair shares one key, and the loop writes both sides every time. With a diagram in front
    // DiagramZoomIn has Ctrl++ and SQLCommit has none; on another tab the same pass gives the key
    // back to SQLCommit.
    const std::pair<MenuItemPtr, MenuItemPtr> sharedKeys[] = {{SQLCommit(), DiagramZoomIn()},
                                                              {SQLRollback(), DiagramZoomOut()}};
    for (const auto& [transaction, zoom] : sharedKeys)
        if (transaction && zoom) {
            const std::string key = transaction == SQLCommit() ? "Ctrl++" : "Ctrl+-";
            transaction->KeyboardShortcut = diagram ? "" : key;
            zoom->KeyboardShortcut = diagram ? key : "";
        }
    if (diagram)
        for (const MenuItemPtr& item :
             {MenuItemPtr(FileExportDiagram()), MenuItemPtr(DiagramZoomIn()),
              MenuItemPtr(DiagramZoomOut()), MenuItemPtr(DiagramZoomToFit())})
            enable(item);
    EnableWalkItems();
    if (RowIsSelected()) {
        enable(TablesOpenTableDetails());
        // The current object can be null even with a row selected, so it is checked first. Rename
        // and Edit need a table; for a view only the other four commands of this block are
        // enabled.
        if (mCurrentObject && Text::EqualsIgnoreCase(mCurrentObject->Type, "table")) {
            enable(TablesRenameTable());
            enable(TablesEditData());
        }
        enable(TablesAlterTable());
        enable(TablesDropTable());
        enable(TablesLoadData());
    }
    // A file opened read-only offers no command that would change it.
    if (IsReadOnlyDatabase())
        for (const MenuItemPtr& item :
             {MenuItemPtr(TablesAddTable()), MenuItemPtr(DatabaseAddView()),
              MenuItemPtr(TablesAlterTable()), MenuItemPtr(TablesDropTable()),
              MenuItemPtr(TablesRenameTable()), MenuItemPtr(TablesEditData()),
              MenuItemPtr(FileImportTableFromCSV()), MenuItemPtr(DatabaseVacuumDatabase()),
              MenuItemPtr(DatabaseAnalyze()), MenuItemPtr(SQLCreateViewfromSQL())})
            if (item)
                item->Enabled = false;
}

// ---- File

bool MainWindow::_FileOpen_Action() {
    // Blank is false both with a database open and while a schema is still being read, so in
    // either case the shell takes the request and this window keeps its file. Only a blank window
    // goes on to its own dialog.
    if (!Blank()) {
        if (AppShell* shell = AppShell::Current())
            shell->OpenFile(nullptr);
        return true;
    }
    OpenDialog dialog;
    dialog.InitialFolder = DialogFolders::InitialFolder(DialogFolders::Kind::Database);
    FolderItem file = dialog.ShowModalWithin(this);
    DialogFolders::Remember(DialogFolders::Kind::Database, file);
    if (file.IsValid())
        OpenDatabase(file);
    return true;
}

bool MainWindow::_FileOpenSQL_Action() {
    if (SQLEditorPage* page = SelectedSQLEditor())
        page->ProcessCommand("OpenSQL");
    return true;
}

bool MainWindow::_FileSave_Action() {
    if (SQLEditorPage* page = SelectedSQLEditor())
        page->ProcessCommand("SaveSQL");
    return true;
}

bool MainWindow::_FileCloseTab_Action() {
    auto tabs = Tabs();
    // Tab 0 is left alone, as is a negative index: with value() at 0 the command does nothing, at
    // 2 it asks for tab 2 to be removed.
    if (tabs->value() > 0)
        tabs->removeTab(tabs->value());
    return true;
}

bool MainWindow::_FileCloseWindow_Action() {
    CloseWindow();
    return true;
}

bool MainWindow::_FileExportData_Action() {
    // At most one page gets the command: the SQL editor is asked for first, then the table page.
    // On any other tab nothing is exported.
    if (SQLEditorPage* editor = SelectedSQLEditor())
        editor->ProcessCommand("ExportData");
    else if (TableTabCalls* table = SelectedTableDetailsScreen())
        table->ProcessCommand("ExportData");
    return true;
}

bool MainWindow::_FileExportSchemaasSQL_Action() {
    ExportSchemaAsSQL();
    return true;
}

// ---- Database

bool MainWindow::_TablesOpenTableDetails_Action() {
    ShowTableDetails(false);
    return true;
}

bool MainWindow::_TablesAddTable_Action() {
    if (RefusedWhileReadOnly())
        return true;
    // A null table means a new one: the designer then gets no target, and no tab is renamed
    // afterwards.
    ShowTableDesigner(nullptr);
    return true;
}

bool MainWindow::_DatabaseAddView_Action() {
    if (RefusedWhileReadOnly())
        return true;
    ShowViewDesigner(nullptr, "");
    return true;
}

bool MainWindow::_TablesRenameTable_Action() {
    if (RefusedWhileReadOnly())
        return true;
    RenameTable();
    return true;
}

bool MainWindow::_TablesAlterTable_Action() {
    // The object is checked before the read-only state, so without a current object the command
    // ends without a refusal message.
    if (!mCurrentObject || RefusedWhileReadOnly())
        return true;
    if (Text::EqualsIgnoreCase(mCurrentObject->Type, "table"))
        ShowTableDesigner(mCurrentObject);
    else if (Text::EqualsIgnoreCase(mCurrentObject->Type, "view"))
        ShowViewDesigner(mCurrentObject, "");
    return true;
}

bool MainWindow::_TablesDropTable_Action() {
    if (RefusedWhileReadOnly())
        return true;
    DropTable();
    return true;
}

bool MainWindow::_DatabaseRefresh_Action() {
    Refresh();
    return true;
}

// Reads the schema again first, because both closing tabs of missing objects and finding the front
// page's object depend on the new list.
void MainWindow::Refresh() {
    if (mDBController && mDBController->IsHeld()) {
        // The schema cannot be read while a run holds the connection: the
        // refresh follows once it has ended, leaving the run's outcome in
        // the status bar.
        if (auto self = weak_from_this().lock())
            mDBController->WhenFree(self, "Refresh", [this] {
                // Read before the refresh, which may write its own status, and put back after it.
                // If the connection is held again by then, the inner call simply queues another
                // refresh.
                std::string outcome = MainStatus() ? MainStatus()->Text() : std::string();
                Refresh();
                UpdateStatus(outcome);
            });
        return;
    }
    Reload();
    CloseTabsOfMissingObjects();
    ReloadDiagram(true);
    // The front tab is looked up only now, since closing tabs above can have changed which one it
    // is.
    auto tabs = Tabs();
    auto* page = dynamic_cast<TableTabCalls*>(tabs->Screen(tabs->value()).get());
    if (!page)
        return;
    // Held here: the list stays whole while the page loads.
    const DatabaseController::SharedSchemaObjectsPtr objects = mDBObjects;
    // Caption and type together identify the object, both without regard to case: a tab "Orders"
    // of type "table" finds the table "orders", but not a view of that name. Without a match the
    // page is not loaded again.
    const std::string caption = tabs->caption(tabs->value());
    const std::string type = tabs->type(tabs->value());
    for (const DBObjectPtr& o : *objects)
        if (Text::EqualsIgnoreCase(o->Name, caption) && Text::EqualsIgnoreCase(o->Type, type)) {
            page->Refresh(o, *objects);
            return;
        }
}

bool MainWindow::_SQLCommit_Action() {
    Commit();
    return true;
}

bool MainWindow::_SQLRollback_Action() {
    Rollback();
    return true;
}

// ---- Data

bool MainWindow::_TablesLoadData_Action() {
    // Acts on the table page in front, not on the row selected in the source list; with no such
    // page nothing happens.
    if (TableTabCalls* page = SelectedTableDetailsScreen())
        page->ProcessCommand("Load");
    return true;
}

bool MainWindow::_TablesEditData_Action() {
    if (RefusedWhileReadOnly())
        return true;
    if (TableTabCalls* page = SelectedTableDetailsScreen())
        page->ProcessCommand("Edit");
    return true;
}

// ---- SQL

bool MainWindow::_SQLAddSQLEditor_Action() {
    AddSQLEditorTab();
    return true;
}

bool MainWindow::_SQLRunSQL_Action() {
    // The editor commands here are told apart only by this word. The compiler does not check it,
    // so it must change together with the code that reads it.
    ProcessSQLEditorCommand("RunSQL");
    return true;
}

bool MainWindow::_SQLExplainSQL_Action() {
    ProcessSQLEditorCommand("ExplainSQL");
    return true;
}

bool MainWindow::_SQLExplainQueryPlan_Action() {
    ProcessSQLEditorCommand("ExplainQueryPlan");
    return true;
}

bool MainWindow::_SQLRunCurrentStatement_Action() {
    ProcessSQLEditorCommand("RunCurrentStatement");
    return true;
}

bool MainWindow::_SQLToggleComment_Action() {
    ProcessSQLEditorCommand("ToggleComment");
    return true;
}

bool MainWindow::_SQLFormatSQL_Action() {
    ProcessSQLEditorCommand("FormatSQL");
    return true;
}

bool MainWindow::_SQLHistory_Action() {
    if (!mDBController || !mDBController->IsASQLiteDatabase())
        return true;
    // An open history window is used again with its handler; one that was closed is replaced by a
    // new one, which needs its handler set again.
    if (!mHistoryWindow || !mHistoryWindow->IsOpen()) {
        mHistoryWindow = Window::New<SqlHistoryWindow>();
        // The history window is owned by this window and keeps the lambda, so a shared pointer
        // here would make a cycle and neither would be freed. The weak one also tells whether this
        // is still alive before it is used.
        std::weak_ptr<Object> self = weak_from_this();
        mHistoryWindow->OpenSQL = [this, self](const std::string& sql) {
            if (self.lock())
                OpenSQLInNewEditor(sql);
        };
    }
    // Called for a reused window too, so each use of the command shows the history of the
    // database's current path.
    mHistoryWindow->ShowHistory(mDBController->DatabaseFile().NativePath());
    mHistoryWindow->Show();
    return true;
}

bool MainWindow::_SQLSnippets_Action() {
    if (!mSnippetsWindow || !mSnippetsWindow->IsOpen()) {
        mSnippetsWindow = Window::New<SnippetsWindow>();
        std::weak_ptr<Object> self = weak_from_this();
        // Holds this window weakly for the same reason as the history window's handler. The
        // snippets can be shown without a database; InsertSQLAtCaret then ignores the text.
        mSnippetsWindow->InsertSQL = [this, self](const std::string& sql) {
            if (self.lock())
                InsertSQLAtCaret(sql);
        };
    }
    mSnippetsWindow->Show();
    return true;
}

void MainWindow::InsertSQLAtCaret(const std::string& sql) {
    if (!mDBController)
        return;
    SQLEditorPage* page = SelectedSQLEditor();
    // Text goes into the editor in front if there is one. Otherwise a new tab is made and the
    // editor asked for again, and the check after it covers the case that none came forward.
    if (!page) {
        AddSQLEditorTab();
        page = SelectedSQLEditor();
    }
    if (!page)
        return;
    page->InsertAtCaret(sql);
    page->SetSQLFieldFocus();
    Show();
}

// Serves the history window and the comparison page. It makes a new tab every time, so text
// already in another editor is not replaced.
void MainWindow::OpenSQLInNewEditor(const std::string& sql) {
    if (!mDBController)
        return;
    AddSQLEditorTab();
    if (SQLEditorPage* page = SelectedSQLEditor()) {
        page->SetUnsavedText(sql);
        page->SetSQLFieldFocus();
    }
    Show();
}

bool MainWindow::_SQLCreateViewfromSQL_Action() {
    if (RefusedWhileReadOnly())
        return true;
    if (SQLEditorPage* page = SelectedSQLEditor())
        ShowViewDesigner(nullptr, page->SQLCommand());
    return true;
}

// ---- Tools

bool MainWindow::_DatabaseAnalyze_Action() {
    if (RefusedWhileReadOnly())
        return true;
    AnalyzeDatabase();
    return true;
}

// Recovers the window's file, or one chosen when the window has none.
bool MainWindow::_ToolsRecoverFile_Action() {
    FolderItem file = mDBController ? mDBController->DatabaseFile() : FolderItem();
    // Covers both a window without a connection and one whose file is not valid. When the dialog
    // is cancelled too, the file stays invalid and no recovery starts.
    if (!file.IsValid()) {
        OpenDialog dialog;
        dialog.Title = "Select a damaged database file";
        dialog.InitialFolder = DialogFolders::InitialFolder(DialogFolders::Kind::Database);
        file = dialog.ShowModalWithin(this);
    }
    if (file.IsValid())
        RecoverFileWindow::Start(file);
    return true;
}

bool MainWindow::_DatabaseIntegrityCheck_Action() {
    IntegrityCheck();
    return true;
}

bool MainWindow::_DatabaseForeignKeyCheck_Action() {
    ForeignKeyCheck();
    return true;
}

bool MainWindow::_ToolsCompareWithDatabase_Action() {
    // Checked before the dialog opens, so the user is not asked for a file that there is nothing
    // to compare with.
    if (!mDBController || !mDBController->IsConnected())
        return true;
    OpenDialog dialog;
    dialog.Title = "Compare with Database";
    dialog.InitialFolder = DialogFolders::InitialFolder(DialogFolders::Kind::Database);
    FolderItem file = dialog.ShowModalWithin(this);
    DialogFolders::Remember(DialogFolders::Kind::Database, file);
    if (file.IsValid())
        CompareWithDatabase(file);
    return true;
}

void MainWindow::CompareWithDatabase(const FolderItem& other) {
    auto tabs = Tabs();
    tabs->appendTab("Compare: " + other.Name(), Resources::database(), true, "Compare");
    // The new page is fetched as the tab in front, which relies on appendTab having selected it.
    // If the front page is of another type the comparison is not started.
    auto page = std::dynamic_pointer_cast<DatabaseComparePage>(tabs->Screen(tabs->value()));
    if (!page)
        return;
    std::weak_ptr<Object> self = weak_from_this();
    // Both handlers are set before Start, so they are in place for whatever it reports. Each
    // checks the weak pointer first, because the page could call after the window is gone.
    page->OpenScript = [this, self](const std::string& sql) {
        if (self.lock())
            OpenSQLInNewEditor(sql);
    };
    page->Applied = [this, self] {
        if (self.lock())
            Reload();
    };
    page->Start(other);
}

// ---- the designers

void MainWindow::ShowTableDesigner(const DBObjectPtr& table) {
    if (!mDBController || RefusedWhileHeld("changed"))
        return;
    // A copy, not a reference: Alter Table passes mCurrentObject itself, which can change during
    // the Reload below. The copy keeps the old object alive, and with it the old name needed to
    // find the tab. Anything that is not a table counts as a new table.
    DBObjectPtr target = table && Text::EqualsIgnoreCase(table->Type, "table") ? table : nullptr;
    MainWindowDialogs::TableDesignerResult result =
        mDialogs->TableDesigner(*this, mDBController, target);
    // Tested before Cancelled, so a request to drop the table is carried out even if the result is
    // marked as cancelled as well.
    if (result.DropTable) {
        DropTable();
        return;
    }
    if (result.Cancelled)
        return;
    // Must come before the selection below, which looks for the new name in the list. If "orders"
    // became "sales", the list is read with "sales", the tab "orders" is retitled, then the row
    // "sales" is selected and its details are shown.
    Reload();
    // A renamed table keeps its tab, which the details below then reload.
    if (target && target->Name != result.TableName)
        RetitleObjectTab(target->Name, result.TableName);
    SelectTableOrView(result.TableName, false);
    ShowTableDetails(false);
}

void MainWindow::ShowViewDesigner(const DBObjectPtr& view, const std::string& sql) {
    if (!mDBController || RefusedWhileHeld("changed"))
        return;
    bool accepted = mDialogs->ViewEditor(*this, mDBController, view, sql);
    if (accepted) {
        // Done only when the editor was accepted, and before tabs are closed, because a tab counts
        // as missing by comparison with the objects just loaded.
        Reload();
        // A view replaced under another name has no tab of its old name.
        CloseTabsOfMissingObjects();
    }
}
