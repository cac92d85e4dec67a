/*
 * Builds the shared menu bar from the rows of app/MainMenuItems.h and resets its changing keys and
 * captions. SharedInstance runs Constructor, whose per-menu methods each call BuildMenu with one
 * name; that walks the whole table, adds the menu and its entries, and lets AddSubmenuEntries
 * recurse into deeper levels. The free functions at the end look items up by name in the
 * application's bar.
 */
#include "app/MainMenu.h"

#include "platform/gui/Application.h"

#include <string>
#include <vector>

namespace {

enum class Kind { Plain, Quit, About };
// ORV_ENTRY pastes its kind argument onto KindOf_, so these names must match the item classes used
// in the table: QuitMenuItem becomes KindOf_QuitMenuItem and so Kind::Quit. A new item class needs
// a constant here and a case in NewItem.
constexpr Kind KindOf_MenuItem = Kind::Plain;
constexpr Kind KindOf_QuitMenuItem = Kind::Quit;
constexpr Kind KindOf_AppleMenuItem = Kind::About;

struct Row {
    const char* menu; // empty for a menu of the bar
    Kind kind;
    const char* name;
    // A std::string because one caption is joined at run time from AppSettings::SQLiteWebDomain; a
    // pointer into that temporary would dangle.
    std::string caption;
    const char* shortcut;
    bool autoEnable;
};

const std::vector<Row>& Rows() {
    static const std::vector<Row> rows = {
#define ORV_MENU(name, caption) {"", Kind::Plain, #name, caption, "", true},
#define ORV_ENTRY(menu, kind, name, caption, shortcut, autoEnable)                                 \
    {#menu, KindOf_##kind, #name, caption, shortcut, autoEnable},
#include "app/MainMenuItems.h"
    };
    return rows;
}

MenuItemPtr NewItem(Kind kind) {
    switch (kind) {
    case Kind::Quit:
        return std::make_shared<QuitMenuItem>();
    case Kind::About:
        return std::make_shared<AppleMenuItem>();
    case Kind::Plain:
        break;
    }
    return std::make_shared<MenuItem>();
}

std::shared_ptr<MainMenu> gShared;

MenuItemPtr AppItem(const char* name) {
    Application* app = Application::Instance();
    if (!app)
        throw NilObjectException("There is no application object");
    MenuItemPtr bar = app->MenuBar();
    if (!bar)
        throw NilObjectException("The application has no menu bar");
    return bar->FindItem(name);
}

} // namespace

std::shared_ptr<MainMenu> MainMenu::SharedInstance() {
    if (gShared)
        return gShared;
    auto bar = std::make_shared<MainMenu>();
    bar->Constructor();
    // Stored after Constructor has finished, so if building throws, no half-built bar is shared
    // and the next call starts again.
    gShared = bar;
    return gShared;
}

void MainMenu::Constructor() {
    FileMenu();
    EditMenu();
    DatabaseMenu();
    TablesMenu();
    SQLMenu();
    ToolsMenu();
    WindowMenu();
    HelpMenu();
}

void MainMenu::BuildMenu(const char* menuName) {
    const std::string wanted = menuName;
    for (const Row& r : Rows()) {
        // The menu's own row must come before its entries in the table, because entries are
        // attached to the menu that Child finds. Rows of a submenu match neither test:
        // FileImportTableFromCSV names FileImport as its menu, so AddSubmenuEntries adds it once
        // FileImport exists.
        if (*r.menu == '\0' && wanted == r.name) {
            auto menu = std::make_shared<MenuItem>();
            menu->Name = r.name;
            menu->AutoEnable = true;
            menu->Text = r.caption;
            menu->Visible = true;
            menu->KeyboardShortcut.clear();
            AddMenu(menu);
        } else if (wanted == r.menu) {
            MenuItemPtr entry = NewItem(r.kind);
            entry->Name = r.name;
            entry->AutoEnable = r.autoEnable;
            entry->Text = r.caption;
            entry->Visible = true;
            entry->KeyboardShortcut = r.shortcut;
            MenuItemPtr menu = Child(r.menu);
            if (!menu)
                throw NilObjectException(std::string("Menu ") + r.menu + " is missing");
            menu->AddMenu(entry);
            AddSubmenuEntries(*entry);
        }
    }
}

// Recursion ends at entries that no row names as its menu; rows that named each other in a loop
// would never end it.
void MainMenu::AddSubmenuEntries(MenuItem& parent) {
    for (const Row& r : Rows()) {
        if (parent.Name != r.menu)
            continue;
        MenuItemPtr entry = NewItem(r.kind);
        entry->Name = r.name;
        entry->AutoEnable = r.autoEnable;
        entry->Text = r.caption;
        entry->Visible = true;
        entry->KeyboardShortcut = r.shortcut;
        parent.AddMenu(entry);
        AddSubmenuEntries(*entry);
    }
}

void MainMenu::AssignSharedKeys(MenuItem& bar, bool sqlPageInFront) {
    static const struct {
        const char* key;
        const char* onSqlPage;
        const char* elsewhere;
    } kShared[] = {{"Ctrl+R", "SQLRunSQL", "DatabaseRefresh"},
                   {"Ctrl+Shift+O", "FileOpenSQL", "TablesOpenTableDetails"}};
    for (const auto& s : kShared) {
        MenuItemPtr sql = bar.FindItem(s.onSqlPage);
        MenuItemPtr other = bar.FindItem(s.elsewhere);
        if (!sql || !other)
            continue;
        // With a SQL page in front, SQLRunSQL gets Ctrl+R and DatabaseRefresh an empty key;
        // otherwise the reverse. The table declares the key for both, so this choice is what
        // separates them.
        sql->KeyboardShortcut = sqlPageInFront ? s.key : "";
        other->KeyboardShortcut = sqlPageInFront ? "" : s.key;
    }
}

void MainMenu::Event_EnablingPass() {
    AssignSharedKeys(*this, false);
    // Resetting here keeps a change named in an earlier pass from staying in the caption.
    if (MenuItemPtr undo = FindItem("EditUndo"))
        undo->Text = kUndoCaption;
    if (MenuItemPtr redo = FindItem("EditRedo"))
        redo->Text = kRedoCaption;
}

void MainMenu::FileMenu() {
    BuildMenu("FileMenu");
}
void MainMenu::EditMenu() {
    BuildMenu("EditMenu");
}
void MainMenu::DatabaseMenu() {
    BuildMenu("DatabaseMenu");
}
void MainMenu::TablesMenu() {
    BuildMenu("TablesMenu");
}
void MainMenu::SQLMenu() {
    BuildMenu("SQLMenu");
}
void MainMenu::ToolsMenu() {
    BuildMenu("ToolsMenu");
}
void MainMenu::WindowMenu() {
    BuildMenu("WindowMenu");
}
void MainMenu::HelpMenu() {
    BuildMenu("HelpMenu");
}

MenuItemPtr WindowMenu() {
    return AppItem("WindowMenu");
}
MenuItemPtr EditSelectAll() {
    return AppItem("EditSelectAll");
}
MenuItemPtr EditClear() {
    return AppItem("EditClear");
}
MenuItemPtr EditPaste() {
    return AppItem("EditPaste");
}
MenuItemPtr EditCopy() {
    return AppItem("EditCopy");
}
MenuItemPtr EditCut() {
    return AppItem("EditCut");
}
MenuItemPtr FileExportData() {
    return AppItem("FileExportData");
}
MenuItemPtr FileOpenRecent() {
    return AppItem("FileOpenRecent");
}
