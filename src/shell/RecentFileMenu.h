#pragma once
// RecentFileMenu: one entry of File > Open Recent. It carries its file and
// opens it when chosen: in the front-most main window when that window holds
// no database, otherwise in a new main window.
#include "platform/FolderItem.h"
#include "platform/gui/MenuItem.h"

class RecentFileMenu : public MenuItem {
public:
    // The caption is the file's name; as the menu opens, with an access key
    // that the entries above it leave free.
    explicit RecentFileMenu(const FolderItem& file);
    // The base item's properties and the same file.
    RecentFileMenu(const RecentFileMenu& other);
    const char* ClassName() const override { return "RecentFileMenu"; }

    const FolderItem& RecentFile() const { return mRecentFile; }

    // True when it opened the file in a blank main window itself.
    bool Event_Action() override;
    bool HasOwnAction() const override { return true; }
    void Event_EnableMenu() override;
    MenuItemPtr Clone() const override;

private:
    FolderItem mRecentFile;
};
