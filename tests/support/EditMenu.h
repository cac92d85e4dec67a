#pragma once
// The "&Edit" menu ("EditMenu") holding "Select &All" ("EditSelectAll") on
// Ctrl+A, for tests of where a menu shortcut goes.
#include "platform/gui/MenuItem.h"

inline MenuItemPtr MakeEditMenuWithSelectAll() {
    auto edit = MenuItem::Create("&Edit");
    edit->Name = "EditMenu";
    auto all = MenuItem::Create("Select &All");
    all->Name = "EditSelectAll";
    all->KeyboardShortcut = "Ctrl+A";
    edit->AddMenu(all);
    return edit;
}
