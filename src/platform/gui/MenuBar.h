#pragma once
// MenuBar: the root of a menu tree whose children are the menus. A window
// shows the bar it is given (one native menu bar per window, all mapping
// the same shared tree), so an item has one identity in every window.
//
// Enabling pass. Before a menu opens and before a key is matched against the
// shortcuts, every item of the bar takes its default state and then the
// front window and every control in it get EnableMenuItems, in which
// handlers may set any item's state. The default state: an item whose
// AutoEnable is False is disabled; one whose AutoEnable is True is enabled
// when something would act on it: a submenu, its own action (a handler of
// its Action event or an item kind that acts by itself), or a handler named
// after it on the focused control or a control containing it, on the front
// window or on the application.
//
// A focused text editor has the last word on the Edit items it takes, and
// names Undo and Redo after itself (kEditorUndoCaption).
//
// Dispatch. A chosen item runs its own action first; when that does not
// handle the command, the handlers named after the item are asked in turn:
// the focused control, the controls containing it, the window, then the
// application; the first that returns True ends the dispatch.
//
// Shortcuts. One dispatcher for the whole program matches each key press
// against the front window's bar after an enabling pass (whose handlers may
// move a shortcut from one item to another, so a key goes to one item by
// context; the menus show the keys as that pass left them; a key that no
// item holds is passed on without a pass). When several
// enabled items share the shortcut, an item enabled by a handler in this
// pass (AutoEnable False) goes before one enabled by default, and then menu
// order decides; so a shared shortcut never goes dead while any of its items
// is enabled. A window without a bar still takes the key of the
// application's quit item. Shortcut texts join modifier names and the key with "+"
// ("Ctrl+Shift+O", "Ctrl++", "Ctrl+?"); "Cmd" stands for "Ctrl". Menus show
// the plus and minus keys by name ("Ctrl+Plus").
#include "platform/gui/MenuItem.h"

#include <string>

class Window;

class MenuBar : public MenuItem {
public:
    MenuBar() = default;
    // The captions of EditUndo and EditRedo while a text editor has the
    // focus and takes them: the editor's own text is what they undo and
    // redo (a read-only editor shows the bare verbs, disabled).
    static constexpr const char* kEditorUndoCaption = "&Undo Typing";
    static constexpr const char* kEditorRedoCaption = "&Redo Typing";
    static constexpr const char* kUndoCaption = "&Undo";
    static constexpr const char* kRedoCaption = "&Redo";
    const char* ClassName() const override { return "MenuBar"; }

    // The enabling pass over the bar's tree for the front window (may be none).
    static void EnableMenuItems(MenuItem& bar, Window* front);
    // Called on the bar at the start of each of its enabling passes, once
    // its items took their default states and before the window's handlers
    // run: a bar whose shortcuts go by context puts them back here.
    virtual void Event_EnablingPass() {}
    // Runs a chosen item as described above. True when the command was handled.
    static bool Dispatch(const MenuItemPtr& item, Window* front);
    // The enabled item of the bar with that shortcut for the front window,
    // after an enabling pass; none when no enabled item has it.
    static MenuItemPtr ItemForShortcut(MenuItem& bar, const std::string& shortcut, Window* front);
    // Matches a key combination ("Ctrl+R") against the front window's bar and
    // dispatches the chosen item. True when an enabled item took the key
    // (then no control sees it), whatever its handlers answered.
    static bool DispatchShortcut(const std::string& shortcut, Window* front);
    // For a window without a menu bar (a dialog, a record view): the key of
    // the application's quit item quits from there too, as choosing it does;
    // a modal session up is first ended as by its Cancel. True when the key
    // is the quit item's.
    static bool DispatchQuitShortcut(const std::string& shortcut, Window* front);
    // The canonical form of a shortcut text, for comparing; empty for none.
    static std::string NormalizeShortcut(const std::string& shortcut);
};
