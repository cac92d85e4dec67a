#pragma once
// Reading what assistive technology sees of a control, through the engine's
// accessibility objects, as plain values: a node's role, texts, states and
// children, a control's text with its caret and selection, a grid's cells,
// and a log of the announcements made while it lives.
#include "platform/gui/Control.h"
#include "platform/gui/Window.h"

#include <memory>
#include <string>
#include <vector>

namespace AccessibleTree {

struct Node {
    bool found = false;
    // "Tree", "TreeItem", "PageTabList", "PageTab", "Button", "ButtonMenu",
    // "ToolBar", "StatusBar", "StaticText", "EditableText", "Table", "Cell",
    // "ColumnHeader", "Client", "MenuItem", ... ("Role <n>" for the others).
    std::string role;
    std::string name, value, description;
    // The states that hold, in this order, separated by spaces: focusable
    // focused selectable selected expandable expanded collapsed checked
    // disabled offscreen readOnly editable multiLine.
    std::string states;
    int children = 0;
    // The action names ("Press", "Toggle", "SetFocus").
    std::vector<std::string> actions;
    // The keys that choose it (a menu entry's shortcut).
    std::string accelerator;
    // The engine's id of the object: the same object has the same id.
    unsigned id = 0;
    // Where it is on the screen.
    int left = 0, top = 0, width = 0, height = 0;
};

// The control's object, or the one reached from it by child indexes.
Node At(Control& control, const std::vector<int>& path = {});
// "Role name" of each child of that object.
std::vector<std::string> Children(Control& control, const std::vector<int>& path = {});
// Runs an action of that object; false when it has none of that name.
bool DoAction(Control& control, const std::vector<int>& path, const std::string& action);
// The object the keyboard focus is in: the focused widget's, then its
// focused child, as far down as they go.
Node Focused();
// The child indexes from the control's object to the object at a screen
// point (through childAt), empty when it is the control's own.
std::vector<int> PathAt(Control& control, int screenX, int screenY);
// Whether the object's parent is the object one step up the path.
bool ParentIsUp(Control& control, const std::vector<int>& path);

// The entries of the window's menu of that item name (filled as when it
// opens), as its object's children.
std::vector<Node> MenuEntries(Window& window, const std::string& menuName);

// The controls under root that take the keyboard focus and that have no
// accessible name, as "ClassName Name".
std::vector<std::string> UnnamedControls(Control& root);

// A control's text as its text interface gives it (UTF-16 offsets).
struct TextView {
    bool found = false;
    std::string text;
    int characters = 0;
    int caret = 0;
    int selectionStart = 0, selectionEnd = 0, selections = 0;
    // The line holding the caret, without its line break.
    std::string caretLine;
};
TextView TextOf(Control& control);
// Sets the selection (start == end: the caret) through the text interface.
void Select(Control& control, int start, int end);
// The offset of the character at a screen point, and a character's box.
int OffsetAt(Control& control, int screenX, int screenY);
void CharacterBox(Control& control, int offset, int& left, int& top, int& width, int& height);

// A grid's table interface: its size, a cell's object, a heading's name.
int TableRows(Control& grid);
int TableColumns(Control& grid);
Node Cell(Control& grid, int row, int column);
std::string ColumnHeading(Control& grid, int column);

// Makes the canvases count assistive technology as listening, and records
// the announcements they make (the engine's own, such as a plain widget
// taking the focus, reach only a real assistive technology, which the
// offscreen platform has none of) as "Event Role name" ("Focus TreeItem users",
// "Selection PageTab Data", "NameChanged StatusBar 3 rows",
// "TextCaretMoved 4", "TextSelectionChanged 2-5", "TextInserted 3 abc",
// "TextRemoved 3 abc", "StateChanged TreeItem users").
class EventLog {
public:
    EventLog();
    ~EventLog();
    EventLog(const EventLog&) = delete;
    EventLog& operator=(const EventLog&) = delete;
    std::vector<std::string> Take();
    // The recorded events that begin with prefix.
    std::vector<std::string> Matching(const std::string& prefix) const;

private:
    struct State;
    std::unique_ptr<State> mState;
};

} // namespace AccessibleTree
