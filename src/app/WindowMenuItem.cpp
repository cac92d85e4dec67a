#include "app/WindowMenuItem.h"

bool WindowMenuItem::Event_Action() {
    if (mWindow)
        mWindow->Show();
    return false;
}

void WindowMenuItem::Event_EnableMenu() {
    // The entries above this one are prepared first, so their keys are set.
    if (mWindow)
        Text = CaptionWithFreeAccessKey(mWindow->Title());
}
