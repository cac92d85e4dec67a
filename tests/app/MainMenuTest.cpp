// The shared menu bar: its items, the enabling pass, the dispatch of
// commands and shortcuts, and the application's own commands.
#include "support/AppTestSupport.h"

#include "app/AppSettings.h"
#include "pages/RecordViewWindow.h"
#include "shell/RecentFileMenu.h"

#include <QApplication>
#include <QTimer>

#include <cctype>
#include <functional>
#include <map>

namespace {

// One row of the expected menu tables. The tests walk the real menus and these rows in step, so
// the order of the rows is itself checked and a new menu item needs its row at the same place.
struct Expected {
    // The Name of the menu that holds the item, or empty for a title on the bar itself. Titles are
    // not compared against it.
    const char* menu;
    const char* name;
    const char* caption;
    // The shortcut the item declares. Two pairs of items declare the same key (Ctrl+R and
    // Ctrl+Shift+O), so what an item carries at a given moment can be empty instead.
    const char* shortcut;
    // False for the items that stay disabled until the front window enables them; the names in
    // kNotAutoEnabled are the same set.
    bool autoEnable;
    // Compared with ClassName(), which tells the Exit and About items from plain ones.
    const char* kind;
};

// Every item of the bar, in bar and menu order.
const Expected kItems[] = {
    {"", "FileMenu", "&File", "", true, "MenuItem"},
    {"FileMenu", "FileNewDatabase", "&New...", "Ctrl+N", true, "MenuItem"},
    {"FileMenu", "FileOpen", "&Open...", "Ctrl+O", true, "MenuItem"},
    {"FileMenu", "FileOpenReadOnly", "O&pen Read-Only...", "", true, "MenuItem"},
    {"FileMenu", "FileOpenSQL", "Open S&QL...", "Ctrl+Shift+O", false, "MenuItem"},
    {"FileMenu", "FileOpenRecent", "Open &Recent", "", true, "MenuItem"},
    {"FileMenu", "FileCloseTab", "Close &Tab", "Ctrl+W", true, "MenuItem"},
    {"FileMenu", "FileCloseWindow", "Close &Window", "Ctrl+Shift+W", true, "MenuItem"},
    {"FileMenu", "UntitledSeparator0", "-", "", true, "MenuItem"},
    {"FileMenu", "FileSave", "&Save SQL...", "Ctrl+S", false, "MenuItem"},
    {"FileMenu", "UntitledSeparator", "-", "", true, "MenuItem"},
    {"FileMenu", "FileImport", "&Import", "", true, "MenuItem"},
    {"FileMenu", "FileExport", "&Export", "", true, "MenuItem"},
    {"FileMenu", "FileExportData", "Export &Data...", "", false, "MenuItem"},
    {"FileMenu", "FileExportSchemaasSQL", "Export S&chema as SQL...", "", true, "MenuItem"},
    {"FileMenu", "FileSaveSeparator", "-", "", true, "MenuItem"},
    {"FileMenu", "FileCheckforUpdates", "Check for &Updates...", "", true, "MenuItem"},
    {"FileMenu", "UntitledSeparator4", "-", "", true, "MenuItem"},
    {"FileMenu", "FileQuit", "E&xit", "Ctrl+Q", true, "QuitMenuItem"},
    {"", "EditMenu", "&Edit", "", true, "MenuItem"},
    {"EditMenu", "EditUndo", "&Undo", "Ctrl+Z", true, "MenuItem"},
    {"EditMenu", "EditRedo", "&Redo", "Ctrl+Shift+Z", true, "MenuItem"},
    {"EditMenu", "UntitledMenu1", "-", "", true, "MenuItem"},
    {"EditMenu", "EditCut", "Cu&t", "Ctrl+X", true, "MenuItem"},
    {"EditMenu", "EditCopy", "&Copy", "Ctrl+C", true, "MenuItem"},
    {"EditMenu", "EditPaste", "&Paste", "Ctrl+V", true, "MenuItem"},
    {"EditMenu", "EditClear", "&Delete", "", true, "MenuItem"},
    {"EditMenu", "UntitledMenu0", "-", "", true, "MenuItem"},
    {"EditMenu", "EditSelectAll", "Select &All", "Ctrl+A", true, "MenuItem"},
    {"EditMenu", "UntitledMenu2", "-", "", true, "MenuItem"},
    {"EditMenu", "EditFind", "&Find...", "Ctrl+F", true, "MenuItem"},
    {"EditMenu", "EditFindNext", "Find &Next", "F3", true, "MenuItem"},
    {"EditMenu", "EditFindPrevious", "Find Pre&vious", "Shift+F3", true, "MenuItem"},
    {"EditMenu", "EditReplace", "Rep&lace...", "Ctrl+H", true, "MenuItem"},
    {"EditMenu", "UntitledMenu3", "-", "", true, "MenuItem"},
    {"EditMenu", "EditPreferences", "Pr&eferences...", "Ctrl+,", true, "MenuItem"},
    {"", "DatabaseMenu", "&Database", "", true, "MenuItem"},
    {"DatabaseMenu", "TablesOpenTableDetails", "&Show Details", "Ctrl+Shift+O", false, "MenuItem"},
    {"DatabaseMenu", "TablesAddTable", "&Add Table...", "", true, "MenuItem"},
    {"DatabaseMenu", "DatabaseAddView", "Add &View...", "", true, "MenuItem"},
    {"DatabaseMenu", "UntitledSeparator1", "-", "", true, "MenuItem"},
    {"DatabaseMenu", "TablesRenameTable", "&Rename...", "", false, "MenuItem"},
    {"DatabaseMenu", "TablesAlterTable", "A&lter...", "", false, "MenuItem"},
    {"DatabaseMenu", "TablesDropTable", "&Drop...", "", false, "MenuItem"},
    {"DatabaseMenu", "TablesSeparator2", "-", "", true, "MenuItem"},
    {"DatabaseMenu", "DatabaseRefresh", "Re&fresh", "Ctrl+R", true, "MenuItem"},
    {"DatabaseMenu", "DatabaseSchemaDiagram", "Schema Dia&gram", "", true, "MenuItem"},
    {"DatabaseMenu", "DiagramZoomIn", "&Zoom In", "", false, "MenuItem"},
    {"DatabaseMenu", "DiagramZoomOut", "Zoom &Out", "", false, "MenuItem"},
    {"DatabaseMenu", "DiagramZoomToFit", "Zoom &to Fit", "Ctrl+0", false, "MenuItem"},
    {"DatabaseMenu", "DatabaseChanges", "C&hanges...", "", true, "MenuItem"},
    {"DatabaseMenu", "UntitledSeparator3", "-", "", true, "MenuItem"},
    {"DatabaseMenu", "SQLCommit", "&Commit", "Ctrl++", true, "MenuItem"},
    {"DatabaseMenu", "SQLRollback", "Roll&back", "Ctrl+-", true, "MenuItem"},
    {"", "TablesMenu", "D&ata", "", true, "MenuItem"},
    {"TablesMenu", "TablesLoadData", "&Load Data", "Ctrl+L", false, "MenuItem"},
    {"TablesMenu", "TablesEditData", "&Edit Data", "Ctrl+E", false, "MenuItem"},
    {"TablesMenu", "TablesLinksSeparator", "-", "", true, "MenuItem"},
    {"TablesMenu", "TablesBack", "&Back", "Alt+Left", false, "MenuItem"},
    {"TablesMenu", "TablesForward", "&Forward", "Alt+Right", false, "MenuItem"},
    {"", "SQLMenu", "&SQL", "", true, "MenuItem"},
    {"SQLMenu", "SQLAddSQLEditor", "&New SQL Editor", "Ctrl+Shift+E", true, "MenuItem"},
    {"SQLMenu", "UntitledSeparator2", "-", "", true, "MenuItem"},
    {"SQLMenu", "SQLRunSQL", "&Run SQL", "Ctrl+R", false, "MenuItem"},
    {"SQLMenu", "SQLRunCurrentStatement", "Run &Current Statement", "Ctrl+Shift+Return", false,
     "MenuItem"},
    {"SQLMenu", "SQLExplainSQL", "E&xplain SQL", "Ctrl+Shift+R", false, "MenuItem"},
    {"SQLMenu", "SQLExplainQueryPlan", "Explain &Query Plan", "", false, "MenuItem"},
    {"SQLMenu", "SQLHistory", "&History...", "", true, "MenuItem"},
    {"SQLMenu", "SQLSnippets", "&Snippets...", "", true, "MenuItem"},
    {"SQLMenu", "UntitledSeparator5", "-", "", true, "MenuItem"},
    {"SQLMenu", "SQLCreateViewfromSQL", "Create &View from SQL...", "", true, "MenuItem"},
    {"SQLMenu", "SQLToggleComment", "&Toggle Comment", "Ctrl+/", false, "MenuItem"},
    {"SQLMenu", "SQLFormatSQL", "&Format", "Ctrl+Shift+F", false, "MenuItem"},
    {"", "ToolsMenu", "&Tools", "", true, "MenuItem"},
    {"ToolsMenu", "DatabaseVacuumDatabase", "&Vacuum...", "Ctrl+Shift+V", true, "MenuItem"},
    {"ToolsMenu", "DatabaseIntegrityCheck", "&Integrity Check...", "", true, "MenuItem"},
    {"ToolsMenu", "DatabaseForeignKeyCheck", "&Foreign Key Check...", "", true, "MenuItem"},
    {"ToolsMenu", "DatabaseAnalyze", "&Analyze...", "", true, "MenuItem"},
    {"ToolsMenu", "ToolsRecoverFile", "&Recover into a New File...", "", true, "MenuItem"},
    {"ToolsMenu", "ToolsCompareWithDatabase", "&Compare with Database...", "", true, "MenuItem"},
    {"", "WindowMenu", "&Window", "", true, "MenuItem"},
    {"WindowMenu", "WindowMinimize", "&Minimize", "", true, "MenuItem"},
    {"WindowMenu", "WindowZoom", "Ma&ximize", "", true, "MenuItem"},
    {"WindowMenu", "UntitledSeparator6", "-", "", true, "MenuItem"},
    {"", "HelpMenu", "&Help", "", true, "MenuItem"},
    {"HelpMenu", "HelpVisitCaldermontSoftware", "Visit &Caldermont Software", "", true, "MenuItem"},
    {"HelpMenu", "HelpVisitSQLiteSite", "&Visit SQLite.org", "", true, "MenuItem"},
    {"HelpMenu", "HelpVisitChinookDatabase", "Visit C&hinook Database", "", true, "MenuItem"},
    {"HelpMenu", "HelpSQLiteSQLReference", "&SQLite Help", "Ctrl+?", true, "MenuItem"},
    {"HelpMenu", "HelpAboutTarnwick", "&About Orvane", "", true, "AppleMenuItem"},
};

// The entries of the submenus, in order.
const Expected kSubmenuItems[] = {
    {"FileImport", "FileImportTableFromCSV", "Table from &CSV File...", "", true, "MenuItem"},
    {"FileExport", "FileExportTablesAsCSV", "Table(s) as &CSV...", "", true, "MenuItem"},
    {"FileExport", "FileExportQueryAsCSV", "&Query result as CSV...", "", false, "MenuItem"},
    {"FileExport", "FileExportAsJSON", "As &JSON...", "", true, "MenuItem"},
    {"FileExport", "FileExportSQLDump", "Database as SQL &dump...", "", true, "MenuItem"},
    {"FileExport", "FileExportDiagram", "D&iagram...", "", false, "MenuItem"},
};

// The items that only a handler of the front window enables.
const char* kNotAutoEnabled[] = {"FileOpenSQL",          "FileSave",
                                 "FileExportData",       "TablesOpenTableDetails",
                                 "TablesRenameTable",    "TablesAlterTable",
                                 "TablesDropTable",      "TablesLoadData",
                                 "TablesEditData",       "SQLRunSQL",
                                 "SQLExplainSQL",        "SQLExplainQueryPlan",
                                 "FileExportQueryAsCSV", "SQLRunCurrentStatement",
                                 "SQLToggleComment",     "SQLFormatSQL",
                                 "FileExportDiagram",    "DiagramZoomIn",
                                 "DiagramZoomOut",       "DiagramZoomToFit",
                                 "TablesBack",           "TablesForward"};

} // namespace

// Walks the whole bar against the tables, then its two filled submenus, and last compares the ways
// of reaching an item. The bar is one shared object, so the state the shared keys are left in
// matters to the comparison that follows.
TEST_F(AppTest, TheBarHoldsEveryItemInOrderAndIsSharedByEveryone) {
    auto bar = MainMenu::SharedInstance();
    EXPECT_EQ(MainMenu::SharedInstance(), bar);
    EXPECT_EQ(mApp->MenuBar(), bar);

    std::vector<const Expected*> seen;
    // index runs through kItems across all menus without being reset; entries counts the rows
    // below the titles, and separators those among them that are dividing lines.
    size_t index = 0, separators = 0, entries = 0;
    ASSERT_EQ(bar->Count(), 8u);
    // The keys two items declare: a SQL page in front gives them to Run SQL
    // and Open SQL, anything else to Refresh and Show Details.
    auto keyOf = [&](const char* name) { return bar->FindItem(name)->KeyboardShortcut; };
    // The SQL state is tried first and the other one last, because the walk below expects the keys
    // as they stand with no SQL page in front.
    MainMenu::AssignSharedKeys(*bar, true);
    EXPECT_EQ(keyOf("SQLRunSQL"), "Ctrl+R");
    EXPECT_EQ(keyOf("FileOpenSQL"), "Ctrl+Shift+O");
    EXPECT_EQ(keyOf("DatabaseRefresh"), "");
    EXPECT_EQ(keyOf("TablesOpenTableDetails"), "");
    MainMenu::AssignSharedKeys(*bar, false);
    EXPECT_EQ(keyOf("SQLRunSQL"), "");
    EXPECT_EQ(keyOf("FileOpenSQL"), "");
    // The two items whose declared key is taken away in the state just set. For SQLRunSQL the
    // table says "Ctrl+R" but the walk must find an empty shortcut; the other rows are compared
    // with the table as written.
    const std::map<std::string, std::string> elsewhere = {{"SQLRunSQL", ""}, {"FileOpenSQL", ""}};
    for (size_t m = 0; m < bar->Count(); ++m) {
        MenuItemPtr menu = bar->Item(m);
        // The title goes in front of its own entries, which is how kItems is laid out: the
        // FileMenu row, then the rows of the File menu.
        std::vector<MenuItemPtr> items = {menu};
        for (size_t e = 0; e < menu->Count(); ++e)
            items.push_back(menu->Item(e));
        for (const MenuItemPtr& item : items) {
            // An assertion that stops the test, since an item too many on the bar would otherwise
            // read past the end of the table.
            ASSERT_LT(index, std::size(kItems));
            const Expected& x = kItems[index++];
            SCOPED_TRACE(x.name);
            EXPECT_EQ(item->Name, x.name);
            EXPECT_EQ(item->Text, x.caption);
            auto other = elsewhere.find(x.name);
            EXPECT_EQ(item->KeyboardShortcut,
                      other == elsewhere.end() ? std::string(x.shortcut) : other->second);
            EXPECT_EQ(item->AutoEnable, x.autoEnable);
            EXPECT_TRUE(item->Visible);
            EXPECT_STREQ(item->ClassName(), x.kind);
            // A title has no row above it to compare with, so the parent and menu checks, and the
            // counts, are for entries alone.
            if (item != menu) {
                ++entries;
                EXPECT_EQ(item->ParentItem(), menu.get());
                EXPECT_EQ(menu->Name, x.menu);
                separators += item->IsSeparator() ? 1 : 0;
            }
        }
    }
    // Catches the opposite case to the bound inside the loop: a bar that ends before the table
    // does.
    EXPECT_EQ(index, std::size(kItems));
    // The table has 90 rows; without the 8 titles that leaves 18 + 16 + 17 + 5 + 12 + 6 + 3 + 5 =
    // 82 entries.
    EXPECT_EQ(entries, 82u);
    // Four in File, four in Edit, three in Database, one in Data, two in SQL and one in Window
    // make 15.
    EXPECT_EQ(separators, 15u);
    // Carries on from one submenu to the next: row 0 belongs to FileImport and rows 1 to 5 to
    // FileExport.
    size_t sub = 0;
    for (const char* parent : {"FileImport", "FileExport"}) {
        MenuItemPtr menu = bar->FindItem(parent);
        // Must hold before the loop, which goes through the pointer.
        ASSERT_TRUE(menu);
        for (size_t e = 0; e < menu->Count(); ++e) {
            ASSERT_LT(sub, std::size(kSubmenuItems));
            const Expected& x = kSubmenuItems[sub++];
            SCOPED_TRACE(x.name);
            MenuItemPtr item = menu->Item(e);
            EXPECT_EQ(menu->Name, x.menu);
            EXPECT_EQ(item->Name, x.name);
            EXPECT_EQ(item->Text, x.caption);
            EXPECT_EQ(item->KeyboardShortcut, x.shortcut);
            EXPECT_EQ(item->AutoEnable, x.autoEnable);
            EXPECT_STREQ(item->ClassName(), x.kind);
            EXPECT_EQ(item->ParentItem(), menu.get());
        }
    }
    EXPECT_EQ(sub, std::size(kSubmenuItems));

    // The global accessors and a window's own reach the same objects.
    ASSERT_TRUE(Start());
    auto chooser = mApp->mStartupWindow;
    EXPECT_EQ(chooser->MenuBar(), bar);
    // These compare pointers, not captions: a window that made its own copy of an item would fail
    // here even if the copy looked the same.
    EXPECT_EQ(chooser->EditCopy(), EditCopy());
    EXPECT_EQ(chooser->FileOpenRecent(), FileOpenRecent());
    EXPECT_EQ(chooser->WindowMenu(), WindowMenu());
    EXPECT_TRUE(chooser->FileQuit());
    EXPECT_TRUE(chooser->HelpAboutTarnwick());
    // The addresses of the accessors are listed rather than their results, so each is called
    // inside the loop.
    for (auto accessor : {&EditSelectAll, &EditClear, &EditPaste, &EditCut, &FileExportData})
        EXPECT_TRUE(accessor());
    // Reads the titles as the window shows them, ampersands included, so the bar's order is
    // checked on the window's side as well.
    EXPECT_EQ(GuiTest::MenuTitles(*chooser),
              (std::vector<std::string>{"&File", "&Edit", "&Database", "D&ata", "&SQL", "&Tools",
                                        "&Window", "&Help"}));
}

// Collects the letter after each title's ampersand in a map, where a second title with the same
// letter is refused. "&Database" gives d and "D&ata" gives a, so these two can stand side by side.
TEST_F(AppTest, EveryMenuOfTheBarHasAMnemonicOfItsOwn) {
    auto bar = MainMenu::SharedInstance();
    std::map<char, std::string> taken;
    for (size_t m = 0; m < bar->Count(); ++m) {
        const std::string& text = bar->Item(m)->Text;
        SCOPED_TRACE(text);
        // One "&" before a letter ("&&" would be a literal ampersand).
        const size_t at = text.find('&');
        // Stops the test here, because the position is used as an index just below.
        ASSERT_NE(at, std::string::npos) << "no mnemonic";
        // An ampersand at the very end has no letter after it.
        ASSERT_LT(at + 1, text.size());
        EXPECT_EQ(text.find('&', at + 1), std::string::npos);
        // Lower case makes "&T" and "&t" count as one key. The cast to unsigned char is needed
        // because tolower and isalpha are undefined for negative values other than EOF.
        const char letter = char(std::tolower(static_cast<unsigned char>(text[at + 1])));
        ASSERT_TRUE(std::isalpha(static_cast<unsigned char>(letter)));
        // emplace leaves an existing entry alone and answers an iterator to it, so on a clash
        // other is the title that took the letter first, which the message names.
        auto [other, fresh] = taken.emplace(letter, text);
        EXPECT_TRUE(fresh) << "Alt+" << letter << " also opens " << other->second;
    }
    // The letters are f, e, d, a, s, t, w and h, one for each title.
    EXPECT_EQ(taken.size(), 8u);
}

// Opens each menu over the start-up window and records what it offers, then runs some commands by
// menu and by key. Quitting comes last, since the steps before it need the application and its
// chooser alive.
TEST_F(AppTest, WithOnlyTheChooserOpenTheMenusOfferTheApplicationsCommands) {
    ASSERT_TRUE(Start());
    auto chooser = mApp->mStartupWindow;
    // Filled from all eight menus and keyed by item name alone, so one lookup serves whichever
    // menu an item sits in.
    std::map<std::string, bool> enabled;
    // shortcut is the key as the item stores it, shown is the text the open menu displays for it.
    std::map<std::string, std::string> shortcut, shown;
    for (const char* menu : {"FileMenu", "EditMenu", "DatabaseMenu", "TablesMenu", "SQLMenu",
                             "ToolsMenu", "WindowMenu", "HelpMenu"})
        for (const GuiTest::MenuEntry& e : GuiTest::OpenMenu(*chooser, menu)) {
            enabled[e.name] = e.enabled;
            shortcut[e.name] = e.shortcut;
            shown[e.name] = e.shown;
        }
    for (const char* name : kNotAutoEnabled)
        EXPECT_FALSE(enabled[name]) << name;
    // A name that no menu offered reads as false from the map, so these checks also prove that the
    // item is present.
    for (const char* name :
         {"FileNewDatabase", "FileOpen", "FileOpenReadOnly", "FileCheckforUpdates", "FileQuit",
          "HelpVisitCaldermontSoftware", "HelpVisitSQLiteSite", "HelpVisitChinookDatabase",
          "HelpSQLiteSQLReference", "HelpAboutTarnwick"})
        EXPECT_TRUE(enabled[name]) << name;
    // Nothing serves these while no main window is open (Undo has no
    // handler anywhere; an empty Open Recent has nothing to offer).
    for (const char* name :
         {"EditUndo", "FileCloseTab", "DatabaseRefresh", "WindowMinimize", "FileOpenRecent"})
        EXPECT_FALSE(enabled[name]) << name;
    // The stored form ends in the bare sign, while the displayed form spells it out, as "Ctrl++"
    // is hard to read. A question mark is displayed as it is.
    EXPECT_EQ(shortcut["SQLCommit"], "Ctrl++");
    EXPECT_EQ(shortcut["SQLRollback"], "Ctrl+-");
    EXPECT_EQ(shown["SQLCommit"], "Ctrl+Plus");
    EXPECT_EQ(shown["SQLRollback"], "Ctrl+Minus");
    EXPECT_EQ(shown["HelpSQLiteSQLReference"], "Ctrl+?");
    EXPECT_EQ(shortcut["HelpSQLiteSQLReference"], "Ctrl+?");
    // With the chooser in front there is no SQL page, so Show Details holds the key it shares with
    // Open SQL, although the item itself is disabled.
    EXPECT_EQ(shortcut["TablesOpenTableDetails"], "Ctrl+Shift+O");

    // The application's commands, from the menus and by their keys.
    EXPECT_TRUE(GuiTest::ChooseMenuItem(*chooser, "HelpMenu", "HelpVisitCaldermontSoftware"));
    EXPECT_TRUE(GuiTest::ChooseMenuItem(*chooser, "HelpMenu", "HelpVisitSQLiteSite"));
    EXPECT_TRUE(GuiTest::ChooseMenuItem(*chooser, "HelpMenu", "HelpVisitChinookDatabase"));
    // The addresses gather in the order the three items were chosen, so the whole list can be
    // compared at once.
    EXPECT_EQ(mURLs,
              (std::vector<std::string>{AppSettings::MakerWebSite, AppSettings::SQLiteHomePage,
                                        AppSettings::ChinookWebSite}));
    // Searching backwards from position 0 can match at the start alone, so this is a prefix test.
    for (const std::string& url : mURLs)
        EXPECT_EQ(url.rfind("https://", 0), 0u) << url;

    EXPECT_TRUE(GuiTest::PressKeys(*chooser, "Ctrl+O"));
    // Exactly one dialog must have been recorded before its fields are read by index.
    ASSERT_EQ(FileDialogs::ShownDialogs().size(), 1u);
    EXPECT_EQ(FileDialogs::ShownDialogs()[0].kind, FileDialogs::Shown::Kind::Open);
    EXPECT_EQ(FileDialogs::ShownDialogs()[0].title, "Select a SQLite database file");
    // The dialog hangs on no window, not even on the chooser that took the key.
    EXPECT_EQ(FileDialogs::ShownDialogs()[0].parent, nullptr);
    EXPECT_EQ(mApp->WindowCount(), 1u) << "a cancelled dialog opens nothing";

    // File > New shows the chooser again, centred.
    chooser->SetBounds(5, 5, 604, 349);
    EXPECT_TRUE(GuiTest::PressKeys(*chooser, "Ctrl+N"));
    EXPECT_TRUE(chooser->IsVisible());
    // A window 604 wide with its left edge at 658 has its middle at 658 + 302 = 960.
    EXPECT_EQ(chooser->Left(), 658);
    EXPECT_FALSE(GuiTest::PressKeys(*chooser, "Ctrl+R")) << "both Ctrl+R items are disabled";

    // Exit quits the application.
    EXPECT_TRUE(GuiTest::ChooseMenuItem(*chooser, "FileMenu", "FileQuit"));
    EXPECT_TRUE(mApp->HasQuit());
}

// Drives one fake main window through combinations of two flags and looks at which handler a key
// reaches. All four handlers stay bound throughout, so what decides is the assignment of the keys
// and the enabling.
TEST_F(AppTest, SharedShortcutsGoToTheItemTheFrontWindowEnables) {
    // Has to come before the window is made: the static cast below is unchecked and relies on
    // NewMainWindow answering the fake kind.
    UseFakeMainWindows();
    ASSERT_TRUE(Start());
    auto w = std::static_pointer_cast<FakeMainWindow>(App::NewMainWindow());
    w->Show();
    std::vector<std::string> ran;
    // Held by reference in the enabling callback, so changing them between steps changes what the
    // next key press finds.
    bool editorTab = false, tableSelected = false;
    w->EnableMenuItems = [&] {
        // As the main window does: a SQL page in front takes the shared keys.
        MainMenu::AssignSharedKeys(*w->MenuBar(), editorTab);
        // The three items set here are not enabled on their own. DatabaseRefresh is left out
        // because it is, once the window has a handler for it.
        w->MenuBar()->FindItem("SQLRunSQL")->Enabled = editorTab;
        w->MenuBar()->FindItem("FileOpenSQL")->Enabled = editorTab;
        w->MenuBar()->FindItem("TablesOpenTableDetails")->Enabled = tableSelected;
    };
    for (const char* name :
         {"DatabaseRefresh", "SQLRunSQL", "FileOpenSQL", "TablesOpenTableDetails"})
        w->BindMenuHandler(name, [&ran, name] {
            // The name is captured by value, since the loop variable is gone when the handler
            // runs, while ran is shared by all of them.
            ran.push_back(name);
            return true;
        });
    // One key press: the state of the window before it, the key, and the single handler that
    // should run.
    struct Step {
        bool editorTab, tableSelected;
        const char* keys;
        const char* expected; // empty: the key goes nowhere
    };
    // The third row has Show Details holding Ctrl+Shift+O but disabled, so the press goes
    // unhandled. The last has a selected table as well as a SQL page, and the page wins: Open SQL
    // runs and Show Details does not.
    const Step steps[] = {
        {false, false, "Ctrl+R", "DatabaseRefresh"},
        {true, false, "Ctrl+R", "SQLRunSQL"},
        {false, false, "Ctrl+Shift+O", ""},
        {false, true, "Ctrl+Shift+O", "TablesOpenTableDetails"},
        {true, false, "Ctrl+Shift+O", "FileOpenSQL"},
        {true, true, "Ctrl+Shift+O", "FileOpenSQL"},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(std::string(s.keys) + (s.editorTab ? " editor" : "") +
                     (s.tableSelected ? " table" : ""));
        editorTab = s.editorTab;
        tableSelected = s.tableSelected;
        // Cleared for each step, so the comparison below sees this press alone and a handler that
        // ran twice would show.
        ran.clear();
        // The first character tells an empty expectation from a name: PressKeys must answer false
        // for the one and true for the other.
        EXPECT_EQ(GuiTest::PressKeys(*w, s.keys), *s.expected != '\0');
        EXPECT_EQ(ran,
                  *s.expected ? std::vector<std::string>{s.expected} : std::vector<std::string>{});
    }
    // The window's File > Open goes before the application's.
    bool windowOpened = false;
    // The assignment does two jobs: it notes the call and its value, true, tells the menu that the
    // command was handled.
    w->BindMenuHandler("FileOpen", [&] { return windowOpened = true; });
    EXPECT_TRUE(GuiTest::PressKeys(*w, "Ctrl+O"));
    EXPECT_TRUE(windowOpened);
    // Without this check the application's own handler could have run after the window's and gone
    // unnoticed.
    EXPECT_TRUE(FileDialogs::ShownDialogs().empty());
}

// Each case opens its window in its own way and presses the key there; the loop then waits for the
// same outcome, the application quit and no window left.
TEST_F(AppTest, CtrlQQuitsFromEveryKindOfWindow) {
    // A window that shows the menu bar, a document window without one, and
    // a modal dialog, each its own run of the application.
    const struct {
        const char* window;
        // Given the running application, it must deliver the key by itself. Checks that fail
        // inside it are reported under the case's name through the trace in the loop.
        std::function<void(App&)> press;
    } cases[] = {
        {"the start-up window",
         [](App& app) { EXPECT_TRUE(GuiTest::PressKeys(*app.mStartupWindow, "Ctrl+Q")); }},
        {"a record view",
         [](App&) {
             // The smallest source that will do: a single row that reads successfully as a record
             // with no fields.
             RecordViewWindow::Source source;
             source.table = "t";
             source.rowCount = [] { return int64_t(1); };
             source.read = [](int64_t) {
                 return std::optional<std::vector<RecordField>>(std::vector<RecordField>{});
             };
             auto view = Window::New<RecordViewWindow>(std::move(source));
             view->Show();
             // The case depends on this: with a menu bar of its own the window would repeat the
             // first case instead of showing that the key works without one.
             ASSERT_FALSE(view->MenuBar());
             EXPECT_TRUE(GuiTest::PressKeys(*view, "Ctrl+Q"));
         }},
        {"the Preferences dialog, modal",
         [](App& app) {
             // Set from inside the timer's callback and read after the dialog has closed, so it
             // tells whether the callback ran and the key was taken.
             bool pressed = false;
             // Runs inside the dialog's own loop, once it is up.
             QTimer::singleShot(0, [&pressed] {
                 // The cast answers null both when there is no control behind the active modal
                 // widget and when it is some other kind of control.
                 auto* dialog = dynamic_cast<Window*>(
                     Control::FromNativeWidget(QApplication::activeModalWidget()));
                 ASSERT_TRUE(dialog);
                 pressed = GuiTest::PressKeys(*dialog, "Ctrl+Q");
                 // If the key did not end the dialog, its loop would go on and the test would
                 // hang; this records the failure and ends the session so the run can continue.
                 if (QApplication::activeModalWidget()) {
                     ADD_FAILURE() << "the key left the dialog up";
                     Window::EndModalSession();
                 }
             });
             // The timer is set before this call because the call does not come back until the
             // dialog is done.
             EXPECT_TRUE(GuiTest::PressKeys(*app.mStartupWindow, "Ctrl+,"));
             EXPECT_TRUE(pressed);
         }},
    };
    // The fixture has already made the application for the first case; the later ones replace the
    // one that has quit.
    bool first = true;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.window);
        if (!first)
            mApp = App::Create();
        first = false;
        ASSERT_TRUE(Start());
        c.press(*mApp);
        // Waits rather than checking at once, as quitting may need events to be processed first.
        // It stops the test on a timeout, so no further case starts on top of a run still going.
        ASSERT_TRUE(GuiTest::WaitUntil([&] { return mApp->HasQuit(); }));
        EXPECT_EQ(mApp->WindowCount(), 0u);
    }
}
