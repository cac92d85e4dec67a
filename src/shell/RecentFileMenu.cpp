/*
 * A menu entry that carries a recent file and opens it when chosen. The front-most database window
 * takes it if blank; otherwise the application is asked to open it.
 */
#include "shell/RecentFileMenu.h"

#include "app/DatabaseWindow.h"
#include "platform/gui/Application.h"
#include "platform/gui/Window.h"

RecentFileMenu::RecentFileMenu(const FolderItem& file) : mRecentFile(file) {
    Text = file.Name();
}

RecentFileMenu::RecentFileMenu(const RecentFileMenu& other) : MenuItem() {
    other.CopyPropertiesTo(*this);
    mRecentFile = other.mRecentFile;
}

void RecentFileMenu::Event_EnableMenu() {
    Text = CaptionWithFreeAccessKey(mRecentFile.Name());
    MenuItem::Event_EnableMenu();
}

MenuItemPtr RecentFileMenu::Clone() const {
    return std::make_shared<RecentFileMenu>(*this);
}

bool RecentFileMenu::Event_Action() {
    Application* app = Application::Instance();
    for (size_t i = 0; app && i < app->WindowCount(); ++i) {
        auto* main = dynamic_cast<DatabaseWindow*>(app->WindowAt(i));
        if (!main)
            continue;
        // Only the first database window met is tested: the break below keeps blank windows
        // further back from being used.
        if (main->Blank()) {
            main->OpenDatabase(mRecentFile);
            return true;
        }
        break;
    }
    if (app)
        app->RequestOpenDocument(mRecentFile);
    return false;
}
