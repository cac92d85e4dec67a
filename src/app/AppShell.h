#pragma once
// AppShell: what the windows under the application shell ask of it (the
// recent list, the start-up window, the Open dialog and the SQL reference).
// The program's application object implements it, so a window reaches the
// shell through the application object, with nothing to register.
#include "platform/FolderItem.h"
#include "platform/gui/Application.h"

#include <string>

class Window;

// The application object; NilObjectException when there is none.
Application& RunningApplication();

class AppShell {
public:
    virtual ~AppShell() = default;

    // The application object as the shell; none when the application object
    // is not the program's (the tests of a single window make none).
    static AppShell* Current() { return dynamic_cast<AppShell*>(Application::Instance()); }
    // The same; NilObjectException when there is none.
    static AppShell& Instance();

    // Puts the file first in the recent list and rebuilds File > Open Recent.
    virtual void AddRecentItem(const FolderItem& file) = 0;
    virtual void HideStartupWindow() = 0;
    // Asks for a file (modal within parent, or to the application) and
    // opens it in a new main window.
    virtual void OpenFile(Window* parent) = 0;
    virtual void ShowSQLiteReference(const std::string& address) = 0;
    // Makes the start-up window on first use, centres it on the first
    // screen and shows it.
    virtual void ShowStartupWindow() = 0;
};
