#pragma once
// MainMenu: the program's one menu bar, built on first use and shared by
// the application and every window that shows a menu bar, so an item has
// one identity everywhere. The bar only declares the items (eight menus,
// 56 entries, two of them submenus); commands are bound to items by name through handlers on the
// application, a window or a control. Only the Open Recent entries and the
// Window menu's per-window entries come and go after it is built.
#include "app/AppSettings.h"
#include "platform/Exceptions.h"
#include "platform/gui/MenuBar.h"
#include "platform/gui/QuitMenuItem.h"

#include <memory>

class MainMenu : public MenuBar {
public:
    MainMenu() = default;
    const char* ClassName() const override { return "MainMenu"; }

    // The shared bar, built (whole) on the first call.
    static std::shared_ptr<MainMenu> SharedInstance();

    // Builds the eight menus in bar order.
    virtual void Constructor();
    // Each adds its menu and the menu's entries.
    virtual void FileMenu();
    virtual void EditMenu();
    virtual void DatabaseMenu();
    virtual void TablesMenu();
    virtual void SQLMenu();
    virtual void ToolsMenu();
    virtual void WindowMenu();
    virtual void HelpMenu();

    // The keys that two items of the bar declare go to one of them, by what
    // is in front: a SQL page takes Ctrl+R for Run SQL and Ctrl+Shift+O for
    // Open SQL, anything else Refresh and Show Details. The other item of a
    // pair shows no key. Each enabling pass starts from "anything else"; a
    // window with a SQL page in front says so in its pass.
    static void AssignSharedKeys(MenuItem& bar, bool sqlPageInFront);
    // Each pass also starts Undo and Redo from their bare captions, which the
    // window (naming the change) or a focused editor extend.
    void Event_EnablingPass() override;

private:
    void BuildMenu(const char* menuName);
    // The entries of the submenu that parent opens, and theirs.
    void AddSubmenuEntries(MenuItem& parent);
};

// Items of the application's menu bar by name. Each raises
// NilObjectException when there is no application object or it has no bar.
MenuItemPtr WindowMenu();
MenuItemPtr EditSelectAll();
MenuItemPtr EditClear();
MenuItemPtr EditPaste();
MenuItemPtr EditCopy();
MenuItemPtr EditCut();
MenuItemPtr FileExportData();
MenuItemPtr FileOpenRecent();

// One accessor per item of the shared bar, named like the item, for a
// window class W that shows the bar: each looks the item up in the
// window's own menu bar (the same objects as the global accessors give).
template <class W> class MainMenuItems {
public:
#define ORV_MENU(name, caption)                                                                    \
    MenuItemPtr name() const {                                                                     \
        return Find(#name);                                                                        \
    }
#define ORV_ENTRY(menu, kind, name, caption, shortcut, autoEnable)                                 \
    std::shared_ptr<kind> name() const {                                                           \
        return std::dynamic_pointer_cast<kind>(Find(#name));                                       \
    }
#include "app/MainMenuItems.h"

private:
    MenuItemPtr Find(const char* name) const {
        MenuItemPtr bar = static_cast<const W*>(this)->MenuBar();
        if (!bar)
            throw NilObjectException("The window has no menu bar");
        return bar->FindItem(name);
    }
};
