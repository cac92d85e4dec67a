#pragma once
// WindowMenuItem: the Window-menu entry of one open window; choosing it
// shows that window. Its caption follows the window's title each time the
// menu is prepared, with an access key that the entries above it leave free.
#include "platform/gui/MenuItem.h"
#include "platform/gui/Window.h"

class WindowMenuItem : public MenuItem {
public:
    // The caption is set by the caller.
    explicit WindowMenuItem(const WindowPtr& w) : mWindow(w) {}
    const char* ClassName() const override { return "WindowMenuItem"; }

    // Shows the window; False.
    bool Event_Action() override;
    void Event_EnableMenu() override;
    bool HasOwnAction() const override { return true; }
    // True when w is the very window of the entry.
    bool IsWindow(const Window* w) const { return w && w == mWindow.get(); }

private:
    WindowPtr mWindow;
};
