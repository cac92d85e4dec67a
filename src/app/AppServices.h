#pragma once
// The services of later parts of the program that the application shell
// calls: each registers its function here at start-up, all in one place
// (Program::RegisterAppServices, which main calls). Until one is registered
// the step of the shell that needs it does nothing.
#include "platform/gui/Picture.h"
#include "platform/gui/Window.h"

#include <functional>
#include <string>
#include <vector>

namespace AppServices {

// Makes a new main window, fully constructed (controls built, Open raised,
// geometry restored) and not yet shown. The window implements
// DatabaseWindow.
inline std::function<WindowPtr()> NewMainWindow;
// The about window: the open one, else a new one.
inline std::function<WindowPtr()> AboutWindowInstance;
// The SQL reference window: the open one, else a new one.
inline std::function<WindowPtr()> SqliteHelpWindowInstance;
// One synchronous update check: asks the server for its description and,
// for a newer release, shows the update window modally; when not quiet it
// says that this version is the most recent one otherwise.
inline std::function<void(const std::string& appName, const std::string& serverAddress,
                          const PicturePtr& logo, bool quiet)>
    CheckForNewVersion;

// The names of the services above that have no function registered, in the
// order above: what the start-up check reports.
inline std::vector<std::string> Unregistered() {
    std::vector<std::string> missing;
    auto check = [&](bool registered, const char* name) {
        if (!registered)
            missing.push_back(name);
    };
    check(bool(NewMainWindow), "NewMainWindow");
    check(bool(AboutWindowInstance), "AboutWindowInstance");
    check(bool(SqliteHelpWindowInstance), "SqliteHelpWindowInstance");
    check(bool(CheckForNewVersion), "CheckForNewVersion");
    return missing;
}

} // namespace AppServices
