#pragma once
// The desktop that the window tests run on: a fresh per-user folder and one
// screen of 1920 x 1080.
#include "platform/FolderItem.h"
#include "platform/gui/Screen.h"
#include "testkit/TestSupport.h"

#include <cstdlib>

namespace TestSupport {

// Points the per-user data folder (XDG_DATA_HOME) at a new empty folder and
// returns it.
inline FolderItem UseFreshUserFolder() {
    FolderItem home = NewTempFolder("home");
    setenv("XDG_DATA_HOME", home.NativePath().c_str(), 1);
    return home;
}

// One screen of 1920 x 1080 with a panel of panelHeight pixels along its top
// (the screens go back to the real ones after the test: TestHooks).
inline void UseOneScreen(int panelHeight = 0) {
    Screen first;
    first.Width = 1920;
    first.Height = 1080;
    first.AvailableTop = panelHeight;
    first.AvailableWidth = 1920;
    first.AvailableHeight = 1080 - panelHeight;
    Screen::SetScreensForTesting({first});
}

} // namespace TestSupport
