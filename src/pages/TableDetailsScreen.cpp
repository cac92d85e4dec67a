#include "pages/TableDetailsScreen.h"

#include "app/MainMenu.h"
#include "db/DBColumn.h"
#include "pages/TablePanelSupport.h"
#include "platform/Exceptions.h"
#include "platform/FolderItem.h"
#include "platform/Text.h"
#include "platform/Yield.h"
#include "platform/gui/MenuBar.h"
#include "platform/gui/MessageBox.h"
#include "platform/gui/Window.h"
#include "prefs/PreferencesModule.h"

TableDetailsScreen::TableDetailsScreen() {
    SetBounds(0, 0, 577, 332);
    LockLeft = LockTop = LockRight = LockBottom = true;
    SetTabStop(false);
    CreateControls();
    mGivenRowLimit = PreferencesModule::DefaultRowLimit();
    RaiseOpen();
}

void TableDetailsScreen::PreferencesChanged() {
    const int64_t now = PreferencesModule::DefaultRowLimit();
    TextField& field = *mData->RowLimitField();
    if (Text::Trim(field.Text()) == std::to_string(mGivenRowLimit))
        field.SetText(std::to_string(now));
    mGivenRowLimit = now;
}

// A load yields to the event loop, where the tab (and with it the last
// reference to the page) may close: every function that loads, and every
// entry that calls one, holds the page until it returns (KeepAlive). The
// editors are closed with the page: that takes them off the message bus and
// stops their highlighters and timers.
TableDetailsScreen::~TableDetailsScreen() {
    mData->Stop();
    mIndexes->Stop();
    mSql->Close();
    mTriggers->Close();
}

void TableDetailsScreen::CreateControls() {
    using namespace TablePanelSupport;
    mDetailsTab = std::make_shared<TabPanel>();
    mDetailsTab->Name = "DetailsTab";
    mDetailsTab->LockLeft = mDetailsTab->LockTop = true;
    mDetailsTab->LockRight = mDetailsTab->LockBottom = true;
    AddControl(mDetailsTab);
    mDetailsTab->SetBounds(0, 0, 577, 332);
    for (const char* caption : {"Columns", "Data", "SQL", "Indexing", "Triggers"})
        mDetailsTab->AppendPanel(caption);
    mDetailsTab->SetValue(ColumnsTab);
    TabPanel& tabs = *mDetailsTab;

    mColumns = std::make_unique<TableColumnsPanel>(tabs, ColumnsTab);
    mData = std::make_unique<TableDataPanel>(*this, tabs, DataTab);
    mSql = std::make_unique<TableSqlPanel>(tabs, SqlTab);
    mIndexes = std::make_unique<TableIndexesPanel>(*this, tabs, IndexesTab);
    mTriggers = std::make_unique<TableTriggersPanel>(*this, tabs, TriggersTab);

    // A find bar over each read-only SQL panel, opened by the Edit menu's
    // find items while the panel's tab is shown.
    for (const char* item : {"EditFind", "EditFindNext", "EditFindPrevious", "EditReplace"})
        BindMenuHandler(item, [this, name = std::string(item)] {
            const int tab = mDetailsTab->Value();
            const FindBarPtr bar = tab == SqlTab        ? mSql->SQLFindBar()
                                   : tab == TriggersTab ? mTriggers->TriggerFindBar()
                                                        : nullptr;
            return bar && bar->Command(name);
        });
}

// ------------------------------------------------------------------ page

void TableDetailsScreen::Constructor(DatabaseControllerPtr controller) {
    mController = std::move(controller);
}

bool TableDetailsScreen::IsView() const {
    return mTable && Text::EqualsIgnoreCase(mTable->Type, "view");
}

bool TableDetailsScreen::WaitsForConnection(const std::string& key,
                                            const std::function<void()>& action) {
    if (!mController || !mController->IsHeld())
        return false;
    // Read now, the page would show an object it could not read: it loads
    // once the run (or script) that holds the connection has ended.
    if (const auto self = KeepAlive()) {
        SetStatus(mController->BusyMessage() + ": \"" + (mTable ? mTable->Name : "") +
                  "\" loads when it has ended");
        mController->WhenFree(self, key, action);
    }
    return true;
}

bool TableDetailsScreen::RefusedWhileHeld() {
    if (!mController || !mController->IsHeld())
        return false;
    MessageBox::Show(mController->BusyMessage() +
                     ". The change was not made: wait for it to end, then try again.");
    return true;
}

bool TableDetailsScreen::RefusedWhileReadOnly() {
    if (!mController || !mController->IsReadOnly())
        return false;
    const std::string reason = mController->ReadOnlyReason();
    SetStatus(reason);
    if (!mQuiet)
        MessageBox::Show(reason);
    return true;
}

void TableDetailsScreen::Load(const DBObjectPtr& table, const std::vector<DBObjectPtr>& objects) {
    const auto keepAlive = KeepAlive();
    // Another object starts in its own order.
    if (!table || !mTable || table->Name != mTable->Name)
        mData->ResetOrder();
    mTable = table;
    mDBObjects = objects;
    if (!mTable)
        return;
    if (WaitsForConnection("Load", [this] { LoadObject(); }))
        return;
    LoadObject();
}

void TableDetailsScreen::LoadObject() {
    const auto keepAlive = KeepAlive();
    if (!mTable)
        return;
    mData->SetObject(*mTable);
    LoadColumns();
    if (!IsView())
        LoadIndexes();
    LoadTriggers();
    mData->LoadData(true);
    mData->ShowEditable(IsView());
}

void TableDetailsScreen::Refresh(const DBObjectPtr& table,
                                 const std::vector<DBObjectPtr>& objects) {
    const auto keepAlive = KeepAlive();
    if (!FinishTypedInput())
        return;
    // Another object has no place to keep: it starts as Load starts it.
    if (table && mTable && table->Name == mTable->Name)
        mData->KeepPlace();
    Load(table, objects);
}

std::optional<TableView> TableDetailsScreen::CurrentView() const {
    if (!mTable)
        return std::nullopt;
    TableView view = mData->CurrentView();
    view.table = mTable->Name;
    view.tab = int(mDetailsTab->Value());
    return view;
}

bool TableDetailsScreen::ShowView(const TableView& view) {
    const auto keepAlive = KeepAlive();
    if (!mTable || !FinishTypedInput())
        return false;
    // After a load that waits for the connection, so that the columns the
    // filters name are there.
    if (WaitsForConnection("ShowView", [this, view] { ShowView(view); }))
        return true;
    mDetailsTab->SetValue(view.tab);
    mData->ShowView(view);
    return true;
}

void TableDetailsScreen::ProcessCommand(const std::string& command) {
    const auto keepAlive = KeepAlive();
    SetFocus();
    if (Text::EqualsIgnoreCase(command, "Load")) {
        mData->LoadData();
        mDetailsTab->SetValue(TablePanelSupport::DataTab);
    } else if (Text::EqualsIgnoreCase(command, "Edit")) {
        mDetailsTab->SetValue(TablePanelSupport::DataTab);
        mData->EditData();
    } else if (Text::EqualsIgnoreCase(command, "ExportData")) {
        if (!IsLoading())
            TableDataList()->ExportDataAskingForFile(mController ? mController->DatabaseFile()
                                                                 : FolderItem());
    }
}

void TableDetailsScreen::Event_EnableMenuItems() {
    using namespace TablePanelSupport;
    // The find items serve the find bars of the SQL and Triggers tabs: they
    // are off on the other tabs while this page is the one shown (the pass
    // reaches the pages of the window's other tabs too).
    const int tab = mDetailsTab->Value();
    bool shown = true;
    for (const Control* c = this; c && shown; c = c->Parent())
        shown = c->Visible();
    Window* window = TrueWindow();
    if (tab != SqlTab && tab != TriggersTab && shown && window && window->MenuBar())
        for (const char* name : {"EditFind", "EditFindNext", "EditFindPrevious", "EditReplace"})
            if (MenuItemPtr item = window->MenuBar()->FindItem(name))
                item->Enabled = false;
    if (mDetailsTab->Value() == DataTab && !IsLoading()) {
        try {
            if (MenuItemPtr item = FileExportData())
                item->Enabled = true;
        } catch (const NilObjectException&) {
            // No application menu bar (a page shown on its own).
        }
    }
    // Edit > Paste pastes into the grid only what it can take.
    if (TableDataList()->HasFocus() && window && window->MenuBar())
        if (MenuItemPtr item = window->MenuBar()->FindItem("EditPaste"))
            item->Enabled = mData->CanPaste();
    ContainerControl::Event_EnableMenuItems();
}

bool TableDetailsScreen::FinishTypedInput(bool report) {
    const auto keepAlive = KeepAlive();
    mQuiet = !report;
    struct Loud {
        bool& quiet;
        ~Loud() { quiet = false; }
    } loud{mQuiet};
    return mData->FinishTypedInput(report);
}

void TableDetailsScreen::SetStatus(const std::string& text) {
    if (StatusText)
        StatusText->SetText(text);
}

bool TableDetailsScreen::AutoCommit() const {
    return PreferencesModule::AutoCommit();
}

void TableDetailsScreen::CommitIfAuto() {
    // Finishing typed input quietly, the closing window commits.
    if (!AutoCommit() || !mController || mQuiet)
        return;
    mController->Commit();
    if (mController->Error())
        MessageBox::Ask(mController->CommitFailureMessage(),
                        DatabaseController::CommitFailureExplanation, {MessageBox::Button::OK},
                        MessageBox::Kind::Caution);
}

void TableDetailsScreen::NotePendingChanged() {
    if (PendingChanged)
        PendingChanged();
}

// ------------------------------------------------------------------ structure

void TableDetailsScreen::LoadColumns() {
    const auto keepAlive = KeepAlive();
    std::string chosenColumn = mData->FilterColumn();
    mColumns->Clear();
    mData->ClearFilterColumns();
    mSql->Show(mTable->SQL);
    if (!Text::EqualsIgnoreCase(mTable->Type, "table") &&
        !Text::EqualsIgnoreCase(mTable->Type, "view"))
        return;
    std::vector<DBColumnPtr> columns =
        mController->ObjectColumns(*mTable).value_or(std::vector<DBColumnPtr>());
    int keep = -1;
    for (const DBColumnPtr& column : columns) {
        const int shown = mData->AddFilterColumn(column->Name);
        if (keep < 0 && !chosenColumn.empty() && column->Name == chosenColumn)
            keep = shown;
        mColumns->AddColumn(column);
        Cooperative::YieldPoint();
    }
    mData->ChooseFilterColumn(keep);
    mData->PresetColumns(columns);
}

void TableDetailsScreen::LoadIndexes() {
    const auto keepAlive = KeepAlive();
    mIndexes->Load(*mTable);
    EnableIndexButtons();
}

void TableDetailsScreen::LoadTriggers() {
    const auto keepAlive = KeepAlive();
    mTriggers->Load(mDBObjects, mTable->Name);
    EnableIndexButtons();
}

void TableDetailsScreen::EnableIndexButtons() {
    // A file open read-only takes no index and loses no trigger: the
    // buttons say why they are off.
    const bool readOnly = mController && mController->IsReadOnly();
    const bool table = mTable && !IsView() && mController && !readOnly;
    mIndexes->EnableButtons(table);
    mTriggers->EnableDropButton(mTable && mController && !readOnly && !mIndexes->IsCreatingIndex());
    const std::string why = readOnly ? mController->ReadOnlyReason() : std::string();
    mIndexes->CreateIndexButton()->SetHelpTag(why);
    mIndexes->DropIndexButton()->SetHelpTag(why);
    mTriggers->DropTriggerButton()->SetHelpTag(why);
}

void TableDetailsScreen::IndexesChanged() {
    const auto keepAlive = KeepAlive();
    if (std::optional<std::vector<DBObjectPtr>> objects = mController->SchemaObjects())
        mDBObjects = std::move(*objects);
    if (mTable) {
        LoadIndexes();
        LoadTriggers();
    }
    if (SchemaChanged)
        SchemaChanged();
}
