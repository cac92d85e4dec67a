#pragma once
// Test drivers for windows, menus, buttons and toolbars. Each acts through
// the engine's own dispatch (native menus, key events to the engine window,
// mouse events to the widget), as a user's action would. Nothing here
// waits for a person.
#include "platform/gui/Toolbar.h"
#include "platform/gui/Window.h"

#include <functional>
#include <string>
#include <vector>

class Label;

namespace GuiTest {

// Called once from a GUI test program's main before the tests run: the
// shared test set-up (TestSupport::InitForTests), then the offscreen
// platform and the engine's application object, which lives until the
// process ends. It also registers the resets of the GUI platform's test
// hooks (TestHooks).
void InitForTests(int& argc, char** argv);

// One entry of a native menu as the user sees it.
struct MenuEntry {
    std::string name;     // the item's Name
    std::string text;     // the caption, "&" mnemonic included
    std::string shortcut; // the shortcut column, in portable form ("Ctrl+Shift+O")
    std::string shown;    // the shortcut column as the menu shows it ("Ctrl+Plus")
    bool enabled = false;
    bool separator = false;
    bool submenu = false;
};

// Opens the window's native menu of that item name (enabling pass and
// rebuild included) and returns its entries; empty when there is no such menu.
std::vector<MenuEntry> OpenMenu(Window& window, const std::string& menuName);
// The captions of the native menu bar's menus, in order.
std::vector<std::string> MenuTitles(Window& window);
// Opens the menu and chooses the entry of that item name (also in a
// submenu), then runs the events due. False when the entry is missing or
// disabled.
bool ChooseMenuItem(Window& window, const std::string& menuName, const std::string& itemName);
// Presses a key combination ("Ctrl+R", "Escape", "Return") in the window:
// the key goes to the engine window as a real one does. True when taken.
bool PressKeys(Window& window, const std::string& keys);
// Clicks a control in its middle with the left button.
void Click(Control& control);
// Clicks the toolbar's button of the item.
bool ClickToolItem(Toolbar& toolbar, const ToolItemPtr& item);
// How many pixels of a label's text its bounds cut off, in its font: past
// its width for a single line, past its width or its height once wrapped
// for a multiline label; 0 when it all shows.
int TextCutOff(const Label& label);
// Runs the events that are due (deferred commands and releases).
void ProcessEvents();
// Runs the events as they come until the condition holds (a focus change,
// a window activated, a load finished): true then, false when it still
// does not after a minute of wall time, so that a test fails rather than
// hangs. For what the engine delivers in its own time, where one turn of
// the loop is enough on an idle machine only.
bool WaitUntil(const std::function<bool()>& condition);

// The window's controls in the order Tab moves the keyboard focus through
// them: the engine's focus chain from the window on, the controls that
// take the focus by Tab and are enabled and shown.
std::vector<Control*> TabOrder(Window& window);

// A button's or check box's caption: how wide it is drawn in the control's
// font, and how wide the place is that the control's style leaves for it
// inside the control (its frame, margins and check mark taken off).
struct CaptionFit {
    int text = 0;
    int room = 0;
};
CaptionFit CaptionFitOf(Control& control);

} // namespace GuiTest
