#include "app/WindowMenuItem.h"

bool WindowMenuItem::Event_Action() {
    if (mWindow)
        mWindow->Show();
    return false;
}

void WindowMenuItem::Event_EnableMenu() {
    if (mWindow)
        Text = mWindow->Title();
}
