// Opening a database into the window, the schema in the source list, the
// database page, the settings record of the file, and the window's Open,
// CancelClose and Close with the saving and restoring of the open tabs.
#include "mainwindow/MainWindow.h"
#include "mainwindow/SnippetsWindow.h"

#include "app/AppShell.h"
#include "app/Resources.h"
#include "db/FileRecovery.h"
#include "db/SchemaHelpers.h"
#include "pages/RecoverFileWindow.h"
#include "platform/Date.h"
#include "platform/Text.h"
#include "platform/VisibleText.h"
#include "platform/Yield.h"
#include "platform/gui/Application.h"
#include "platform/gui/MessageBox.h"
#include "prefs/PreferencesModule.h"
#include "settingsdb/SettingsRecords.h"
#include "settingsdb/VantorExceptions.h"
#include "widgets/SourceListTitle.h"

#include <algorithm>

namespace {

// Base64 in lines of 76 characters.
std::string WrappedBase64(const std::string& bytes) {
    std::string flat = Text::EncodeBase64(bytes);
    std::string out;
    for (size_t i = 0; i < flat.size(); i += 76) {
        if (i)
            out += "\n";
        out += flat.substr(i, 76);
    }
    return out;
}

DBObjectPtr TagObject(const SourceListElementPtr& row) {
    auto item = std::dynamic_pointer_cast<SourceListItem>(row);
    if (!item)
        return nullptr;
    auto holder = std::dynamic_pointer_cast<DBObjectTag>(item->rowTag().ObjectValue());
    return holder ? holder->Value : nullptr;
}

} // namespace

// ---- opening

namespace {
// How much of the schema the open reads at once, in the engine's steps
// (about seven per schema object): a file of a thousand objects or so opens
// before OpenDatabase returns; a bigger one on the window's opening thread.
constexpr int64_t kSchemaStepsAtOnce = 8000;
// How often and how many times the read's start looks whether the window
// has painted.
constexpr int kOpeningStartWaitMs = 2;
constexpr int kOpeningStartTries = 50;
} // namespace

bool MainWindow::OpenDatabase(const FolderItem& file, const OpenRequest& request) {
    if (!file.IsValid() || IsOpening())
        return false;
    if (file.IsDirectory()) {
        MessageBox::ShowError("\"" + VisibleText::Of(file.Name()) +
                              "\" is a folder, not a database file.");
        return false;
    }
    auto controller = std::make_shared<DatabaseController>();
    controller->EnforceForeignKeys = PreferencesModule::EnforceForeignKeys();
    controller->ConnectSchemaSteps = kSchemaStepsAtOnce;
    if (request.ReadOnly) {
        if (!controller->ConnectReadOnly(file)) {
            const std::string message = controller->ErrorMessage();
            const int code = controller->ErrorCode();
            controller->Close();
            ShowOpenFailure(file, message, code);
            return false;
        }
    } else if (controller->ConnectToSQLite(file)) {
        if (controller->IsReadOnly())
            MessageBox::Show("The database \"" + VisibleText::Of(file.Name()) +
                             "\" cannot be written, so it is open read-only: it can be read but "
                             "not changed.");
    } else if (!OpenReadOnlyInstead(*controller, file)) {
        // Nothing is recorded for a file that cannot be opened, and the
        // window stays blank.
        return false;
    }
    if (!request.Table.empty() || request.Script.IsValid() || request.ImportCsv.IsValid())
        mOpenRequest = request;
    if (controller->SchemaPending()) {
        ReadSchemaThenOpen(controller, file);
        return true;
    }
    FinishOpening(controller, file, controller->SharedSchemaObjects(), std::nullopt);
    return true;
}

bool MainWindow::OpenReadOnlyInstead(DatabaseController& controller, const FolderItem& file) {
    std::string message = controller.ErrorMessage();
    const int code = controller.ErrorCode();
    controller.Close();
    // A WAL database where nothing can be written (a read-only disk) is
    // read through files SQLite cannot make there: say so, and offer to
    // read it without them.
    const std::string reason = DatabaseController::ReadOnlyOpenReason(file);
    if (reason.empty()) {
        ShowOpenFailure(file, message, code);
        return false;
    }
    std::string explanation = "Opened read-only, it can be read but not changed.";
    if (DatabaseController::ReadOnlyOpenMissesWal(file))
        explanation += " The changes that only its -wal file holds are not shown.";
    if (MessageBox::AskAction("The database \"" + VisibleText::Of(file.Name()) +
                                  "\" could not be opened for writing: " + reason + ".",
                              "Open Read-Only", explanation) != MessageBox::Button::OK)
        return false;
    if (controller.ConnectReadOnly(file))
        return true;
    message = controller.ErrorMessage();
    const int readOnlyCode = controller.ErrorCode();
    controller.Close();
    ShowOpenFailure(file, message, readOnlyCode);
    return false;
}

void MainWindow::ShowOpenFailure(const FolderItem& file, const std::string& message, int code) {
    // The engine says only that it was "unable to open" a file that is not
    // there.
    const std::string text = "The database \"" + VisibleText::Of(file.Name()) +
                             "\" could not be opened: " +
                             (file.Exists() ? message : std::string("the file does not exist"));
    // A damaged file: what can be read of it may be recovered into a new one.
    if (!FileRecovery::IsDamage(code)) {
        MessageBox::ShowError(text);
        return;
    }
    if (MessageBox::AskAction(text, RecoverFileWindow::kRecoverAction,
                              RecoverFileWindow::kRecoverExplanation) == MessageBox::Button::OK)
        RecoverFileWindow::Start(file);
}

void MainWindow::FinishOpening(const DatabaseControllerPtr& controller, const FolderItem& file,
                               DatabaseController::SharedSchemaObjectsPtr objects,
                               const std::optional<SourceListTitles>& titles) {
    mDBController = controller;
    WatchTransactionEnd();
    if (titles) {
        mDBObjects =
            objects ? std::move(objects) : std::make_shared<const std::vector<DBObjectPtr>>();
        ShowTitles(*titles);
    } else {
        FillDBInfo(std::move(objects));
    }
    LoadProperties();
    SetWindowTitle();
    mDatabaseID = AddToDatabaseInfo(file);
    if (titles) {
        EnableButtons();
        RestoreTabsLater();
    } else {
        OpenTabs();
        EnableButtons();
    }
    if (mOpenRequest)
        CarryOutRequestLater();
    if (AppShell* shell = AppShell::Current())
        shell->AddRecentItem(file);
}

// The list of a big schema has taken its turn: the saved tabs (each a page
// to make and load, an editor's words to begin) take the next one.
void MainWindow::RestoreTabsLater() {
    mTabsToRestore = true;
    if (!mRestoreTabsTimer) {
        mRestoreTabsTimer = std::make_shared<Timer>();
        mRestoreTabsTimer->SetPeriod(0);
        mRestoreTabsTimer->Action = [this] {
            if (!mTabsToRestore)
                return;
            mTabsToRestore = false;
            OpenTabs();
            EnableButtons();
        };
    }
    mRestoreTabsTimer->SetMode(Timer::kModeSingle);
}

// The request waits until the window shows with its tabs (the saved tabs
// of a big schema come back a turn after the list), so that the pages and
// windows it opens come on top.
void MainWindow::CarryOutRequestLater() {
    if (!mOpenRequestTimer) {
        mOpenRequestTimer = std::make_shared<Timer>();
        mOpenRequestTimer->SetPeriod(0);
        mOpenRequestTimer->Action = [this] {
            if (!mOpenRequest || !mDBController)
                return;
            if (mTabsToRestore) {
                mOpenRequestTimer->SetMode(Timer::kModeSingle);
                return;
            }
            const OpenRequest request = *mOpenRequest;
            mOpenRequest.reset();
            CarryOutRequest(request);
        };
    }
    mOpenRequestTimer->SetMode(Timer::kModeSingle);
}

void MainWindow::CarryOutRequest(const OpenRequest& request) {
    const std::string database = VisibleText::Of(mDBController->DatabaseFile().Name());
    if (!request.Table.empty()) {
        std::vector<SourceListItemPtr> rows = RowsNamed(request.Table, false);
        if (rows.empty())
            rows = RowsNamed(request.Table, true);
        if (rows.empty()) {
            MessageBox::ShowError("There is no table or view named \"" +
                                  VisibleText::Of(request.Table) + "\" in \"" + database + "\".");
        } else {
            mCurrentObject = TagObject(SourceListElementPtr(rows.front()));
            ShowTableDetails(false);
            // The table named is asked for its rows: its Data tab shows.
            if (TableTabCalls* page = SelectedTableDetailsScreen())
                page->ProcessCommand("Load");
        }
    }
    if (request.Script.IsValid()) {
        AddSQLEditorTab();
        if (SQLEditorPage* page = SelectedSQLEditor()) {
            page->ReopenScript(request.Script.NativePath(), true);
            page->SetSQLFieldFocus();
        }
    }
    if (request.ImportCsv.IsValid()) {
        const std::string name = VisibleText::Of(request.ImportCsv.Name());
        if (request.ImportCsv.IsDirectory()) {
            MessageBox::ShowError("\"" + name + "\" is a folder, not a CSV file.");
        } else if (!request.ImportCsv.Exists()) {
            MessageBox::ShowError("The CSV file \"" + name + "\" could not be found.");
        } else if (!RefusedWhileHeld("imported")) {
            std::optional<CsvImportOptions> options =
                mDialogs->ImportCSV(*this, request.ImportCsv, TableNames(), SelectedTableName());
            if (options)
                ImportCSV(request.ImportCsv, *options);
        }
    }
    EnableButtons();
}

// The engine reads a big schema on the window's opening thread, yielding
// every few records, and then the schema objects; the window shows the
// file's name and says that it is opening, and stays blank otherwise (its
// commands are a blank window's), so nothing else reaches the connection
// until the open finishes on the main thread. Closing the window stops the
// read.
void MainWindow::ReadSchemaThenOpen(const DatabaseControllerPtr& controller,
                                    const FolderItem& file) {
    DatabaseController::HoldingPtr holding = controller->Hold("the opening", [this] {
        if (mOpeningThread)
            mOpeningThread->Kill();
    });
    mOpening = controller;
    mTitleBeforeOpening = Title();
    SetTitle(VisibleText::Of(file.Name()));
    UpdateStatus("Opening the database\u2026");
    mOpeningThread = std::make_shared<Thread>();
    mOpeningThread->RunEvent = [this, controller, holding, file]() mutable {
        DatabaseController::HoldingPtr held = std::move(holding);
        DatabaseController::SharedSchemaObjectsPtr objects;
        bool read = controller->ReadSchema();
        if (read)
            objects = controller->SharedSchemaObjects();
        read = read && !controller->Error();
        std::string message = controller->ErrorMessage();
        const int code = controller->ErrorCode();
        auto titles = std::make_shared<SourceListTitles>();
        if (read)
            *titles = MakeTitles(objects ? *objects : std::vector<DBObjectPtr>());
        auto self = weak_from_this().lock();
        if (!self)
            return;
        controller->WhenFree(self, "Open",
                             [this, controller, file, objects, titles, read, message, code] {
                                 // A close (or a failed open) has let the connection go.
                                 if (mOpening != controller)
                                     return;
                                 mOpening.reset();
                                 UpdateStatus("");
                                 if (!read) {
                                     controller->Close();
                                     SetTitle(mTitleBeforeOpening);
                                     ShowOpenFailure(file, message, code);
                                     EnableButtons();
                                     return;
                                 }
                                 FinishOpening(controller, file, objects, *titles);
                             });
    };
    // The read starts once the window has painted (a shown window's first
    // paint comes a turn or two after it is shown), so that the first paint
    // and the read's first slice do not hold the event loop together; a
    // window that does not paint soon (hidden, minimised) starts it anyway.
    mOpeningStartTries = 0;
    if (!mOpeningStart) {
        mOpeningStart = std::make_shared<Timer>();
        mOpeningStart->SetPeriod(kOpeningStartWaitMs);
        mOpeningStart->Action = [this] {
            if (!mOpening || !mOpeningThread)
                return;
            if (IsVisible() && !HasPainted() && ++mOpeningStartTries < kOpeningStartTries)
                return;
            mOpeningStart->SetMode(Timer::kModeOff);
            mOpeningThread->Run();
        };
    }
    mOpeningStart->SetMode(Timer::kModeMultiple);
}

void MainWindow::StopOpening() {
    if (!mOpening)
        return;
    if (mOpeningStart)
        mOpeningStart->SetMode(Timer::kModeOff);
    DatabaseControllerPtr controller = std::move(mOpening);
    // Stops the thread (Close stops the holder) and lets the file go.
    controller->Close();
    mOpeningThread.reset();
}

void MainWindow::LoadDBInfo() {
    FillDBInfo(mDBController ? mDBController->SharedSchemaObjects() : nullptr);
}

void MainWindow::FillDBInfo(DatabaseController::SharedSchemaObjectsPtr objects) {
    mDBObjects = objects ? std::move(objects) : std::make_shared<const std::vector<DBObjectPtr>>();
    // Held here: the list stays whole while the rows are made.
    const DatabaseController::SharedSchemaObjectsPtr shown = mDBObjects;
    ShowTitles(MakeTitles(*shown));
}

MainWindow::SourceListTitles MainWindow::MakeTitles(const std::vector<DBObjectPtr>& objects) {
    auto list = DBSourceList();
    SourceListTitles titles;
    {
        SourceList::RowsOffTheList batch(*list);
        titles.tables = std::make_shared<SourceListTitle>(list, "TABLES", true);
        titles.tables->SetExpanded(true);
        titles.views = std::make_shared<SourceListTitle>(list, "VIEWS", true);
        titles.views->SetExpanded(true);
    }
    // Room for every name at once: a rehash of a big index as it grows
    // would move all its entries in one step.
    titles.tableRows = std::make_shared<RowsByName>();
    titles.tableRows->reserve(objects.size());
    titles.viewRows = std::make_shared<RowsByName>();
    titles.viewRows->reserve(objects.size());
    PicturePtr tableIcon = Resources::table();
    PicturePtr viewIcon = Resources::table_multiple();
    // The rows are made in batches, yielding between them: on the opening
    // thread the window answers meanwhile. The titles are not in the list
    // yet, so the rows' repaints are dropped: the list is not painted again
    // for each batch (a reload's list shows all its old rows until then).
    constexpr size_t kBatch = 500;
    for (size_t at = 0; at < objects.size();) {
        {
            SourceList::RowsOffTheList batch(*list);
            for (size_t end = std::min(objects.size(), at + kBatch); at < end; ++at) {
                const DBObjectPtr& o = objects[at];
                const bool table = Text::EqualsIgnoreCase(o->Type, "table") &&
                                   !Text::EqualsIgnoreCase(o->Name, "sqlite_stat1");
                if (!table && !Text::EqualsIgnoreCase(o->Type, "view"))
                    continue;
                const SourceListTitlePtr& title = table ? titles.tables : titles.views;
                title->AddItem(o->Name, table ? tableIcon : viewIcon,
                               Variant(std::make_shared<DBObjectTag>(o)));
                (table ? titles.tableRows : titles.viewRows)
                    ->emplace(Text::FoldCase(o->Name), title->ListCount() - 1);
            }
        }
        Cooperative::YieldPoint();
    }
    return titles;
}

void MainWindow::ShowTitles(const SourceListTitles& titles) {
    auto list = DBSourceList();
    // One repaint for the whole refill, however many objects there are.
    SourceList::DeferredRefresh batch(*list);
    list->RemoveAllRows();
    list->AddTitle(titles.tables);
    list->AddTitle(titles.views);
    mShownTitles = titles;
}

bool MainWindow::ShowsItsTitles() const {
    auto list = DBSourceList();
    return mShownTitles.tables && mShownTitles.views && list->ListCount() == 2 &&
           list->Item(0) == mShownTitles.tables && list->Item(1) == mShownTitles.views;
}

std::vector<SourceListItemPtr> MainWindow::RowsNamed(const std::string& name, bool isView) const {
    std::vector<SourceListItemPtr> found = RowsNamedInAnyCase(name, isView);
    // Names that differ in the case of a letter beyond ASCII are different
    // objects to the engine: the one named exactly so is meant, when there
    // is one.
    std::vector<SourceListItemPtr> exact;
    for (const SourceListItemPtr& row : found)
        if (TagObject(SourceListElementPtr(row))->Name == name)
            exact.push_back(row);
    return exact.empty() ? found : exact;
}

std::vector<SourceListItemPtr> MainWindow::RowsNamedInAnyCase(const std::string& name,
                                                              bool isView) const {
    std::vector<SourceListItemPtr> found;
    auto title = std::dynamic_pointer_cast<SourceListTitle>(DBSourceList()->Item(isView ? 1 : 0));
    if (!title)
        return found;
    auto named = [&name](const SourceListElementPtr& row) {
        DBObjectPtr o = TagObject(row);
        return o && Text::EqualsIgnoreCase(o->Name, name);
    };
    const std::shared_ptr<RowsByName>& index =
        isView ? mShownTitles.viewRows : mShownTitles.tableRows;
    if (index && title == (isView ? mShownTitles.views : mShownTitles.tables) &&
        int64_t(index->size()) == title->ListCount()) {
        std::vector<int64_t> at;
        auto [from, to] = index->equal_range(Text::FoldCase(name));
        for (auto it = from; it != to; ++it)
            at.push_back(it->second);
        std::sort(at.begin(), at.end());
        bool indexHolds = true;
        for (int64_t i : at) {
            SourceListElementPtr row = title->Child(i);
            if (!named(row)) {
                indexHolds = false;
                break;
            }
            found.push_back(std::static_pointer_cast<SourceListItem>(row));
        }
        if (indexHolds)
            return found;
        found.clear();
    }
    // Rows the index does not describe are walked.
    for (int64_t i = 0; i < title->ListCount(); ++i)
        if (SourceListElementPtr row = title->Child(i); named(row))
            found.push_back(std::static_pointer_cast<SourceListItem>(row));
    return found;
}

void MainWindow::LoadProperties() {
    if (mDBInfo) {
        mDBInfo->DBController =
            mDBController && mDBController->IsASQLiteDatabase() ? mDBController : nullptr;
        mDBInfo->LoadProperties();
    }
}

void MainWindow::SetWindowTitle() {
    // The mark of pending changes stays (ShowPendingChanges).
    if (mDBController && mDBController->IsASQLiteDatabase())
        SetTitle(VisibleText::Of(mDBController->DatabaseFile().Name()) +
                 (mDBController->IsReadOnly() ? " (read-only)" : "") +
                 (mShownPending > 0 ? " *" : ""));
    Restore();
}

std::string MainWindow::PlacePath() const {
    if (mDBController && mDBController->IsASQLiteDatabase())
        return mDBController->DatabaseFile().NativePath();
    return std::string();
}

int64_t MainWindow::AddToDatabaseInfo(const FolderItem& file) {
    try {
        auto record = Vantor::DBObject::ByColumn<DatabaseInfo>("FullPath", file.NativePath());
        record->Operator_Lookup("Name", Variant(file.Name()));
        record->Operator_Lookup("SaveInfo", Variant(WrappedBase64(file.SaveInfo())));
        record->Operator_Lookup("FullPath", Variant(file.NativePath()));
        record->Operator_Lookup("LastAccessedTimestamp", Variant(CurrentDate().SQLDateTime()));
        record->Save();
        return record->Operator_Lookup("ID").Int64Value();
    } catch (const Vantor::TableNotFoundException&) {
        // A settings database without the table records nothing.
        return 0;
    }
}

void MainWindow::Reload() {
    if (mDBController && mDBController->IsHeld()) {
        // Read now, the schema could not be read in the middle of the run
        // (the lists would empty) and reading it would disturb the run: the
        // lists are read again once it has ended, leaving its outcome in
        // the status bar.
        if (auto self = weak_from_this().lock())
            mDBController->WhenFree(self, "Reload", [this] {
                std::string outcome = MainStatus() ? MainStatus()->Text() : std::string();
                Reload();
                UpdateStatus(outcome);
            });
        return;
    }
    std::string name;
    bool isView = false;
    if (mCurrentObject) {
        name = mCurrentObject->Name;
        isView = Text::EqualsIgnoreCase(mCurrentObject->Type, "view");
    }
    DatabaseController::SharedSchemaObjectsPtr objects =
        mDBController ? mDBController->SharedSchemaObjects() : nullptr;
    if (objects && objects == mDBObjects && ShowsItsTitles()) {
        // The same schema objects: the shown rows are the ones a refill
        // would make, and they are left as a refill leaves its rows, both
        // titles open and no row selected, without making a row again.
        auto list = DBSourceList();
        SourceList::DeferredRefresh batch(*list);
        const DBObjectPtr current = mCurrentObject;
        list->DeselectAll();
        mCurrentObject = current;
        mShownTitles.tables->SetExpanded(true);
        mShownTitles.views->SetExpanded(true);
    } else {
        FillDBInfo(std::move(objects));
    }
    LoadProperties();
    UpdateStatus("");
    SelectTableOrView(name, isView);
}

int64_t MainWindow::CountDatabaseWindows() const {
    int64_t count = 0;
    for (Window* w : Window::WindowList())
        if (dynamic_cast<MainWindow*>(w))
            ++count;
    return count;
}

// ---- window events

void MainWindow::Event_WindowOpen() {
    if (AppShell* shell = AppShell::Current())
        shell->HideStartupWindow();
    EnableButtons();
    SetWindowTitle();
}

bool MainWindow::Event_WindowCancelClose(bool appQuitting) {
    // A quit that asks nothing (a signal) keeps typed SQL as drafts that
    // come back in their tabs at the next start.
    if (Application* app = Application::Instance(); appQuitting && app && app->QuitsUnasked()) {
        mKeepDrafts = true;
        // What was typed into a grid goes in as File > Exit puts it in, and
        // the close commits it; nothing is shown or asked.
        for (int64_t i = 1; i < Tabs()->tabCount(); ++i)
            if (auto* page = dynamic_cast<TableTabCalls*>(Tabs()->Screen(i).get()))
                page->FinishTypedInput(false);
        return false;
    }
    // Typed SQL is not dropped unasked; Cancel keeps the window (and stops
    // a quit).
    for (int64_t i = 1; i < Tabs()->tabCount(); ++i)
        if (!MayCloseSQLEditor(i))
            return true;
    // What was typed into a grid and not yet saved goes in as leaving its
    // row would put it in, before the window commits.
    for (int64_t i = 1; i < Tabs()->tabCount(); ++i)
        if (!MayCloseTableDetailsScreen(i))
            return true;
    if (!CommitBeforeClose())
        return true;
    bool other = false;
    for (Window* w : Window::WindowList())
        other = other || (w != this && dynamic_cast<MainWindow*>(w));
    if (!other && !appQuitting)
        if (AppShell* shell = AppShell::Current())
            shell->ShowStartupWindow();
    return false;
}

void MainWindow::Event_WindowClose() {
    StopOpening();
    if (mPendingTimer)
        mPendingTimer->SetMode(Timer::kModeOff);
    // Closed before its saved tabs came back, the file keeps them as saved.
    const bool tabsShown = !mTabsToRestore;
    mTabsToRestore = false;
    if (mRestoreTabsTimer)
        mRestoreTabsTimer->SetMode(Timer::kModeOff);
    // The history window belongs to this database's window.
    if (mHistoryWindow) {
        if (mHistoryWindow->IsOpen())
            mHistoryWindow->CloseWindow();
        mHistoryWindow.reset();
    }
    if (mSnippetsWindow) {
        if (mSnippetsWindow->IsOpen())
            mSnippetsWindow->CloseWindow();
        mSnippetsWindow.reset();
    }
    // A run or script still going on stops first (its unit undone, what was
    // pending before it kept), so that the close handles what is pending
    // as any close does: it is committed if it can be (the user has been
    // asked already, CommitBeforeClose), and nothing asks here.
    if (mDBController) {
        mDBController->StopHolder();
        mDBController->Commit();
    }
    if (mDatabaseID > 0 && tabsShown) {
        auto tabs = Tabs();
        std::vector<Tab::Entry> entries;
        for (int64_t i = 0; i < tabs->tabCount(); ++i) {
            entries.push_back({tabs->caption(i), tabs->type(i), i == tabs->value(), "", ""});
            if (auto* page = dynamic_cast<SQLEditorPage*>(tabs->Screen(i).get())) {
                // An editor's script file comes back with its tab.
                entries.back().File = page->ScriptFile();
                if (mKeepDrafts && page->HasUnsavedText())
                    entries.back().Draft = page->SQLCommand();
            }
        }
        try {
            // All rows replaced in one transaction: a failure keeps the old.
            Tab::ReplaceAll(mDatabaseID, entries);
        } catch (const Vantor::TableNotFoundException&) {
        }
    }
    if (mDBController)
        mDBController->Close();
}

void MainWindow::OpenTabs() {
    if (mDatabaseID <= 0)
        return;
    std::vector<Vantor::DBObjectPtr> rows;
    try {
        rows =
            Vantor::DBObject::New<Tab>()->GetAll("DatabaseID=" + std::to_string(mDatabaseID), "ID");
    } catch (const Vantor::TableNotFoundException&) {
        return;
    } catch (const Vantor::InvalidSQLException&) {
        return;
    }
    auto tabs = Tabs();
    std::optional<int64_t> selectedTab;
    for (const Vantor::DBObjectPtr& row : rows) {
        std::string name = row->Operator_Lookup("TabName").StringValue();
        std::string type = row->Operator_Lookup("TabType").StringValue();
        bool selected = row->Operator_Lookup("Selected").BooleanValue();
        if (Text::EqualsIgnoreCase(name, "Database"))
            continue;
        bool isTable = Text::EqualsIgnoreCase(type, "Table");
        if (isTable || Text::EqualsIgnoreCase(type, "View")) {
            std::vector<SourceListItemPtr> rows = RowsNamed(name, !isTable);
            if (rows.empty())
                continue;
            mCurrentObject = TagObject(SourceListElementPtr(rows.front()));
            ShowTableDetails(false);
            if (selected)
                selectedTab = tabs->value();
        } else if (Text::EqualsIgnoreCase(type, "Diagram")) {
            ShowSchemaDiagram();
            if (selected)
                selectedTab = tabs->value();
        } else if (Text::EqualsIgnoreCase(type, "SQLEditor")) {
            AddSQLEditorTab();
            // The tab keeps the name it had.
            if (!name.empty())
                tabs->SetCaption(tabs->value(), name);
            // SQL kept from a quit that could not ask comes back unsaved;
            // an editor whose text is its script file's reads that file.
            const int64_t id = row->Operator_Lookup("ID").Int64Value();
            const std::string draft = Tab::Draft(id);
            const std::string script = Tab::File(id);
            if (auto* page = dynamic_cast<SQLEditorPage*>(tabs->Screen(tabs->value()).get())) {
                if (!draft.empty())
                    page->SetUnsavedText(draft);
                if (!script.empty())
                    page->ReopenScript(script, draft.empty());
            }
            if (selected)
                selectedTab = tabs->value();
        }
    }
    // Making the saved tab current again selects its object in the list
    // (EnableButtons, which OpenDatabase runs next in any case).
    if (selectedTab)
        tabs->SetValue(*selectedTab);
}
