// The main window's controls: the window settings, the seven controls with
// their layout values, the accessors, and the handlers of the sidebar, the
// toolbar and the tab strip.
#include "mainwindow/MainWindow.h"

#include "app/AppShell.h"
#include "app/Resources.h"
#include "pages/DatabaseComparePage.h"
#include "platform/Exceptions.h"
#include "platform/Text.h"
#include "platform/gui/Bounds.h"
#include "platform/gui/Screen.h"
#include "settingsdb/SettingsRecords.h"
#include "widgets/SourceListFolder.h"

#include <algorithm>

using namespace Layout;

namespace {

constexpr int kWidth = 773;
constexpr int kHeight = 500;

const Block& WindowSettings() {
    static const Block block = {{"Title", Str("Orvane")},
                                {"Type", Int(0)},
                                {"Width", Int(kWidth)},
                                {"Height", Int(kHeight)},
                                {"MinimumWidth", Int(700)},
                                {"MinimumHeight", Int(400)},
                                {"MaximumWidth", Int(32000)},
                                {"MaximumHeight", Int(32000)},
                                {"HasCloseButton", Bool(true)},
                                {"HasMinimizeButton", Bool(true)},
                                {"HasMaximizeButton", Bool(true)},
                                {"HasFullScreenButton", Bool(false)},
                                {"FullScreen", Bool(false)},
                                {"Resizeable", Bool(true)},
                                {"LiveResize", Bool(true)},
                                {"Visible", Bool(true)},
                                {"HasBackgroundColor", Bool(false)},
                                {"MenuBarVisible", Bool(true)}};
    return block;
}

// The controls at the window's design size: the source list down the left
// with its scroll bar inside it and the action bar under it, and to its
// right the tab strip over the page panel over the status line.
constexpr Bounds kSourceListBounds{0, 0, 204, 460};
constexpr Bounds kSourceListScrollerBounds{158, 20, 16, 420}; // in the source list
constexpr Bounds kActionBarBounds{0, 459, 204, 22};
constexpr Bounds kTabsBounds{216, 1, 557, 30};
constexpr Bounds kTabPagesBounds{216, 31, 557, 450};
constexpr Bounds kStatusBounds{216, 481, 537, 20};

// A control's stored position: its bounds, the edges it is locked to (the
// letters "L", "T", "R", "B" in locks), its tab index and parent.
Block Placed(const std::string& name, Bounds at, const std::string& locks, int64_t tabIndex,
             const std::string& parent = "") {
    return Block{{"Name", Str(name)}, {"Index", Int(kControlIndex)}} + Placement(at, locks) +
           Block{{"TabIndex", Int(tabIndex)}, {"TabPanelIndex", Int(0)},
                 {"TabStop", Bool(true)},     {"InitialParent", Str(parent)},
                 {"Enabled", Bool(true)},     {"Visible", Bool(true)},
                 {"Tooltip", Str("")}};
}

// Counts the window's handling of a click or key in the source list.
struct Depth {
    int& d;
    explicit Depth(int& v) : d(v) { ++d; }
    ~Depth() { --d; }
};

DBObjectPtr TagObject(const Variant& tag) {
    auto holder = std::dynamic_pointer_cast<DBObjectTag>(tag.ObjectValue());
    return holder ? holder->Value : nullptr;
}

} // namespace

// ---- construction

void MainWindow::Layout() {
    SetMenuBar(MainMenu::SharedInstance());
    Layout::Apply(*this, WindowSettings());
}

void MainWindow::CreateControls() {
    _CreateControls0();
    // The toolbar has joined the frame: size the window again so that the
    // content area has its size when the controls open (the status bar
    // docks to it then). A new window takes three quarters of the first
    // screen's free area each way, never less than the layout's size (on a
    // screen too small for that, the layout's size, which its frame is then
    // shrunk from to fit), and stands in the middle of that area; a
    // position and size saved for its title are restored afterwards.
    Screen screen = Screen::At(0);
    const int width = std::max(kWidth, screen.AvailableWidth * 3 / 4);
    const int height = std::max(kHeight, screen.AvailableHeight * 3 / 4);
    SetBounds(screen.AvailableLeft + std::max(0, (screen.AvailableWidth - width) / 2),
              screen.AvailableTop + std::max(0, (screen.AvailableHeight - height) / 2), width,
              height);
    AddMenuHandlers();
    // WindowBase raises these to the window after its own handling.
    Open = [this] { Event_WindowOpen(); };
    Close = [this] { Event_WindowClose(); };
    CancelClose = [this](bool appQuitting) { return Event_WindowCancelClose(appQuitting); };
    EnableMenuItems = [this] { Event_WindowEnableMenuItems(); };
}

void MainWindow::_CreateControls0() {
    // Made in this order: the list before its scroll bar, the tab strip
    // before the page panel that its Open attaches (Open events run after
    // all seven exist, in the order of creation).
    auto list = std::make_shared<SourceList>();
    list->Name = "DBSourceList";
    list->SetAccessibleName("Tables and Views");
    AddControl(list);
    Layout::Apply(*DBSourceList(), Placed("DBSourceList", kSourceListBounds, "LTB", 4) +
                                       Block{{"RowHeight", Int(20)},
                                             {"ScaleIcon", Bool(false)},
                                             {"cSelectionGradientStart", Int(0)},
                                             {"refreshing", Bool(false)}});
    SourceList* l = list.get();
    list->ItemSelected = [this, l](const SourceListItemPtr& item) {
        DBSourceList_ItemSelected(*l, item);
    };
    list->ItemDoubleClicked = [this, l](const SourceListItemPtr& item) {
        DBSourceList_ItemDoubleClicked(*l, item);
    };
    list->ContextualClickOnRow = [this, l](const SourceListElementPtr& row) {
        DBSourceList_ContextualClickOnRow(*l, row);
    };

    auto scroller = std::make_shared<SourceListScroller>();
    scroller->Name = "DBSourceListScroller";
    list->AddControl(scroller);
    Layout::Apply(*DBSourceListScroller(), Placed("DBSourceListScroller", kSourceListScrollerBounds,
                                                  "LT", 0, "DBSourceList") +
                                               Block{{"Value", Int(0)},
                                                     {"Minimum", Int(0)},
                                                     {"Maximum", Int(100)},
                                                     {"LineStep", Int(1)},
                                                     {"PageStep", Int(20)},
                                                     {"LiveScroll", Bool(false)}});

    auto toolbar = std::make_shared<MainToolbar>();
    toolbar->Name = "WinToolbar";
    AddControl(toolbar);
    MainToolbar* tb = toolbar.get();
    toolbar->Action = [this, tb](const ToolItemPtr& item) { WinToolbar_Action(*tb, item); };

    auto bar = std::make_shared<ActionBar>();
    bar->Name = "DBActionBar";
    AddControl(bar);
    Layout::Apply(*DBActionBar(), Placed("DBActionBar", kActionBarBounds, "LB", 5) +
                                      Block{{"hasAddButton", Bool(true)},
                                            {"hasActionMenu", Bool(true)},
                                            {"hasResizeThumb", Bool(true)},
                                            {"hasRemovebutton", Bool(false)},
                                            {"minimumWidth", Int(100)},
                                            {"maximumWidth", Int(600)},
                                            {"text", Str("")}});
    ActionBar* b = bar.get();
    bar->ActionButtonAction = [this, b] { DBActionBar_ActionButtonAction(*b); };
    bar->AddButtonPressed = [this, b] { DBActionBar_AddButtonPressed(*b); };
    bar->Resized = [this, b](int64_t delta) { DBActionBar_Resized(*b, delta); };

    auto tabs = std::make_shared<CustomTabPanelTabs>();
    tabs->Name = "Tabs";
    AddControl(tabs);
    Layout::Apply(*Tabs(), Placed("Tabs", kTabsBounds, "LTR", 6) +
                               Block{{"Facing", Int(0)}, {"value", Int(0)}});
    CustomTabPanelTabs* t = tabs.get();
    tabs->Open = [this, t] { Tabs_Open(*t); };
    tabs->PanelPageAdded = [this, t](const std::shared_ptr<PagePanel>& panel, int64_t index) {
        Tabs_PanelPageAdded(*t, panel, index);
    };
    tabs->TabChanged = [this, t](int64_t index) { Tabs_TabChanged(*t, index); };
    tabs->TabRemoved = [this, t](int64_t index) { Tabs_TabRemoved(*t, index); };
    tabs->CancelRemoveTab = [this, t](int64_t index) { return Tabs_CancelRemoveTab(*t, index); };

    auto pages = std::make_shared<PagePanel>();
    pages->Name = "TabPages";
    AddControl(pages);
    Layout::Apply(*TabPages(),
                  Placed("TabPages", kTabPagesBounds, "LTRB", 7) + Block{{"Value", Int(0)}});

    auto status = std::make_shared<StatusBar>();
    status->Name = "MainStatus";
    AddControl(status);
    // A click on the status text of a failed run puts the caret at the
    // error.
    status->Clicked = [this] { ProcessSQLEditorCommand("GoToError"); };
    Layout::Apply(*MainStatus(), Placed("MainStatus", kStatusBounds, "LRB", 8) +
                                     Block{{"Alignment", Int(0)},
                                           {"DefaultLeft", Int(0)},
                                           {"DefaultHeight", Int(20)},
                                           {"MatchWindowWidth", Bool(true)}});
}

std::shared_ptr<SourceList> MainWindow::DBSourceList() const {
    return ControlNamed<SourceList>("DBSourceList");
}
std::shared_ptr<SourceListScroller> MainWindow::DBSourceListScroller() const {
    return ControlNamed<SourceListScroller>("DBSourceListScroller");
}
std::shared_ptr<MainToolbar> MainWindow::WinToolbar() const {
    return ControlNamed<MainToolbar>("WinToolbar");
}
std::shared_ptr<ActionBar> MainWindow::DBActionBar() const {
    return ControlNamed<ActionBar>("DBActionBar");
}
std::shared_ptr<CustomTabPanelTabs> MainWindow::Tabs() const {
    return ControlNamed<CustomTabPanelTabs>("Tabs");
}
std::shared_ptr<PagePanel> MainWindow::TabPages() const {
    return ControlNamed<PagePanel>("TabPages");
}
std::shared_ptr<StatusBar> MainWindow::MainStatus() const {
    return ControlNamed<StatusBar>("MainStatus");
}

// ---- the sidebar

void MainWindow::DBSourceList_ItemSelected(SourceList&, const SourceListItemPtr& item) {
    mCurrentObject = TagObject(item->rowTag());
    // A deselection only records the object: it neither brings a tab
    // forward nor uses up the window's one-shot flag.
    if (!item->selected())
        return;
    if (DiagramScreen* diagram = SelectedDiagram(); diagram && mCurrentObject)
        diagram->SelectBox(mCurrentObject->Name);
    bool suppressed = mDisableAutoTabSelect;
    mDisableAutoTabSelect = false;
    if (suppressed)
        return;
    Depth depth(mItemSelectedDepth);
    ShowTableDetails(true);
}

void MainWindow::DBSourceList_ItemDoubleClicked(SourceList&, const SourceListItemPtr&) {
    ShowTableDetails(false);
    // The release of the second click reports the selection once more: the
    // page has just been loaded, so that report must not load it again.
    mDisableAutoTabSelect = true;
}

void MainWindow::DBSourceList_ContextualClickOnRow(SourceList& list,
                                                   const SourceListElementPtr& row) {
    list.selectedRow = row;
    if (auto item = std::dynamic_pointer_cast<SourceListItem>(row))
        item->SetSelected(true);
    // No second report of the selection follows a contextual click.
    mDisableAutoTabSelect = false;
    ShowObjectMenu(std::nullopt);
}

void MainWindow::DBActionBar_ActionButtonAction(ActionBar& bar) {
    if (!mCurrentObject)
        return;
    ShowObjectMenu(std::make_pair(Left() + bar.Left() + 25, Top() + bar.Top() + bar.Height() + 5));
}

void MainWindow::DBActionBar_AddButtonPressed(ActionBar&) {
    ShowTableDesigner(nullptr);
}

void MainWindow::DBActionBar_Resized(ActionBar&, int64_t delta) {
    int d = int(delta);
    auto list = DBSourceList();
    list->SetWidth(list->Width() + d);
    auto tabs = Tabs();
    tabs->SetBounds(tabs->Left() + d, tabs->Top(), tabs->Width() - d, tabs->Height());
    auto pages = TabPages();
    pages->SetBounds(pages->Left() + d, pages->Top(), pages->Width() - d, pages->Height());
}

std::vector<std::string> MainWindow::ObjectMenuCaptions() const {
    if (!mCurrentObject)
        return {};
    const std::string& n = mCurrentObject->Name;
    std::vector<std::string> captions = {"Show " + n + " details", "-", "Add Table...", "-"};
    if (Text::EqualsIgnoreCase(mCurrentObject->Type, "table")) {
        captions.push_back("Rename " + n + "...");
        captions.push_back("Alter " + n + "...");
    }
    captions.push_back("Drop " + n + "...");
    return captions;
}

void MainWindow::ShowObjectMenu(std::optional<std::pair<int, int>> at) {
    MenuItemPtr menu = MenuItem::Create();
    for (const std::string& caption : ObjectMenuCaptions())
        menu->Append(MenuItem::Create(caption));
    MenuItemPtr chosen = at ? menu->PopUp(at->first, at->second) : menu->PopUp();
    if (chosen && !chosen->IsSeparator())
        RunObjectMenuChoice(chosen->Text);
}

void MainWindow::RunObjectMenuChoice(const std::string& caption) {
    // Every entry starts with a fixed word; the object's name never decides.
    std::string head = caption.substr(0, 4);
    if (Text::EqualsIgnoreCase(head, "Add "))
        ShowTableDesigner(nullptr);
    else if (Text::EqualsIgnoreCase(head, "Show"))
        ShowTableDetails(false);
    else if (Text::EqualsIgnoreCase(head, "Rena"))
        RenameTable();
    else if (Text::EqualsIgnoreCase(head, "Alte"))
        ShowTableDesigner(mCurrentObject);
    else if (Text::EqualsIgnoreCase(head, "Drop"))
        DropTable();
}

// ---- the toolbar

void MainWindow::WinToolbar_Action(MainToolbar&, const ToolItemPtr& item) {
    const std::string& name = item->Name;
    auto is = [&](const char* n) { return Text::EqualsIgnoreCase(name, n); };
    if (is("SQLEditorButton"))
        AddSQLEditorTab();
    else if (is("RunSQLButton"))
        ProcessSQLEditorCommand("RunSQL");
    else if (is("RefreshButton"))
        Refresh();
    else if (is("CommitButton"))
        Commit();
    else if (is("RollbackButton"))
        Rollback();
    else if (is("SQLiteReferenceButton"))
        AppShell::Instance().ShowSQLiteReference("");
    else if (is("ShowTableButton"))
        ShowTableDetails(false);
    else if (is("AddTableButton"))
        ShowTableDesigner(nullptr);
}

// ---- the tab strip

void MainWindow::Tabs_Open(CustomTabPanelTabs& tabs) {
    tabs.attachPanel(TabPages());
    tabs.appendTab("Database", Resources::database(), false, "Database");
}

void MainWindow::Tabs_PanelPageAdded(CustomTabPanelTabs& tabs,
                                     const std::shared_ptr<PagePanel>& panel, int64_t index) {
    auto place = [&](const ControlPtr& page) {
        page->LockLeft = page->LockTop = page->LockRight = page->LockBottom = true;
        panel->EmbedInPage(page, int(index), 0, 0, panel->Width(), panel->Height());
    };
    if (index == 0) {
        mDBInfo = std::make_shared<DatabaseInfoScreen>();
        place(mDBInfo);
        LoadProperties();
        return;
    }
    if (Text::EqualsIgnoreCase(tabs.type(index), "Compare")) {
        ControlPtr page = std::make_shared<DatabaseComparePage>(mDBController);
        place(page);
        tabs.SetScreen(index, page);
        return;
    }
    if (Text::EqualsIgnoreCase(tabs.type(index), "Diagram")) {
        MakeDiagramPage(tabs, panel, index);
        return;
    }
    if (Text::EqualsIgnoreCase(tabs.type(index), "SQLEditor")) {
        ControlPtr page = mPages->MakeSQLEditorScreen(mDBController);
        place(page);
        if (auto* editor = dynamic_cast<SQLEditorPage*>(page.get())) {
            editor->SetStatusText(MainStatus());
            editor->RunningChanged = [this] { EnableButtons(); };
            editor->FollowLink = [this](const TableView& target) { FollowLink(target); };
            editor->RunRecorded = [this](const SqlHistoryEntry& run) {
                SqlHistory::Record(run);
                if (mHistoryWindow && mHistoryWindow->IsOpen() &&
                    mHistoryWindow->DatabasePath() == run.DatabasePath)
                    mHistoryWindow->Reload();
            };
        }
        tabs.SetScreen(index, page);
        return;
    }
    ControlPtr page = mPages->MakeTableDetailsScreen(mDBController);
    place(page);
    if (auto* details = dynamic_cast<TableTabCalls*>(page.get())) {
        details->SetStatusText(MainStatus());
        details->SchemaChanged = [this] { Reload(); };
        details->PendingChanged = [this] { ShowPendingChanges(); };
        details->FollowLink = [this](const TableView& target) { FollowLink(target); };
        details->WalkLinks = [this](int step) { WalkLinks(step); };
        const DatabaseController::SharedSchemaObjectsPtr objects = mDBObjects;
        details->Load(mCurrentObject, *objects);
    }
    tabs.SetScreen(index, page);
}

void MainWindow::Tabs_TabChanged(CustomTabPanelTabs&, int64_t) {
    FollowChangesOnDatabasePage();
    EnableButtons();
    ShowWalkState();
    ReloadDiagram(false);
}

void MainWindow::Tabs_TabRemoved(CustomTabPanelTabs&, int64_t) {
    EnableButtons();
}

bool MainWindow::Tabs_CancelRemoveTab(CustomTabPanelTabs&, int64_t index) {
    return !MayCloseSQLEditor(index) || !MayCloseTableDetailsScreen(index);
}
