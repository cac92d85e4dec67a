/*
 * Gives Action's handlers the first say, and quits only when none takes it.
 */
#include "platform/gui/QuitMenuItem.h"

#include "platform/gui/Application.h"

bool QuitMenuItem::Event_Action() {
    if (Action.Raise())
        return true;
    if (Application* app = Application::Instance())
        app->Quit();
    return true;
}
