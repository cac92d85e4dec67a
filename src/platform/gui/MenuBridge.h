#pragma once
// Maps the shared menu tree onto the GUI engine's menus, for the platform's
// implementation files only. Native menus are rebuilt from the tree each
// time they open, so entries that come and go (recent files, windows) show.
#include "platform/gui/MenuItem.h"

#include <QString>

#include <vector>

class QMainWindow;
class QMenu;
class QKeyEvent;
class Window;

namespace MenuBridge {
// Gives the window's native frame a menu bar for the window's MenuBar (or
// takes it away when there is none).
void Install(Window& window, QMainWindow* frame);
// Fills a native menu with the item's children. With a window, choosing an
// entry dispatches it (after the menu has closed); without one, the entries
// carry their index in `chosen` for the caller to dispatch.
void Fill(QMenu* menu, MenuItem& item, Window* window, std::vector<MenuItemPtr>* chosen);
// The caption as the native menu shows it, with the shortcut after a tab.
QString ActionText(const MenuItem& item);
// The shortcut text of a key press ("Ctrl+Shift+O"), or empty for a key
// that never selects a menu item (plain typing).
std::string ShortcutOf(const QKeyEvent& e);
// Installs the program's one shortcut dispatcher (once).
void InstallShortcutDispatcher();
} // namespace MenuBridge
