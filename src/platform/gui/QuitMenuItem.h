#pragma once
// QuitMenuItem: the menu item kind whose own action quits the application.
#include "platform/gui/MenuItem.h"

class QuitMenuItem : public MenuItem {
public:
    QuitMenuItem() = default;
    const char* ClassName() const override { return "QuitMenuItem"; }
    // Raises Action; when no handler takes it, asks the application to quit.
    bool Event_Action() override;
    bool HasOwnAction() const override { return true; }
};
