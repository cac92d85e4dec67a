#pragma once
// Simulated input for tests: mouse and key events sent to a control's
// engine widget, so that they take the same path as a user's. Positions are
// in the control's own pixels. Nothing here waits for a person.
#include "platform/gui/Control.h"
#include "platform/gui/DragItem.h"
#include "platform/gui/Picture.h"

#include <string>

namespace SimulatedInput {
// A press, the drag steps with the button held, and the release.
void MouseDown(Control& control, int x, int y, bool rightButton = false);
void MouseDrag(Control& control, int x, int y);
void MouseUp(Control& control, int x, int y);
// A press and release in one place.
void Click(Control& control, int x, int y);
// A press reported by the engine as the second click of a double click.
void DoubleClickPress(Control& control, int x, int y);
// A move with no button held.
void MouseMove(Control& control, int x, int y);
void MouseEnter(Control& control, int x, int y);
void MouseExit(Control& control);
// Wheel steps: stepsY > 0 toward the end (down), stepsX > 0 to the right.
// Answers whether the control consumed the event.
bool Wheel(Control& control, int x, int y, int stepsX, int stepsY);
// A key pressed and released, sent as the engine's keyboard layer sends it
// (with Ctrl+A, the key code A and the text "\x01"): the key as a program
// key string (a character, or one of the codes of Keys.h), the modifiers
// held. A capital letter comes with Shift. The key goes through the window
// (menu shortcuts first) when the control has the focus of a shown window,
// else to the control. Answers whether the press was consumed.
bool Key(Control& control, const std::string& key, bool shift = false, bool ctrl = false,
         bool alt = false);
// The same for a combination in portable form ("Ctrl+Shift+A", "F5").
bool KeyCombination(Control& control, const std::string& keys);
// Text committed by an input method to the control.
void InputMethodText(Control& control, const std::string& text);
// Modifier keys held during the mouse events sent while the object lives
// (a Shift-click is a click inside a HeldModifiers(true)).
class HeldModifiers {
public:
    explicit HeldModifiers(bool shift, bool ctrl = false, bool alt = false);
    ~HeldModifiers();
    HeldModifiers(const HeldModifiers&) = delete;
    HeldModifiers& operator=(const HeldModifiers&) = delete;
};
// Drag and drop through the engine's drag events (enter, move, leave,
// drop), as a user's drag delivers them to the controls under the pointer.
// The item is the one the program is dragging (handed to the drag script,
// see DragItem::SetDragScriptForTesting) or one made with DragItem() for a
// drag from another program. The action offered is a copy.
// Moves the drag to a point of the control: a leave for the control it was
// over before, an enter when it comes onto this one, then the move. True
// when the control accepts the drag at that point.
bool DragTo(Control& control, int x, int y, DragItem& item);
// Moves the drag off the control it is over.
void DragAway();
// Moves the drag to the point and drops it there. True when the control
// took the drop.
bool DropAt(Control& control, int x, int y, DragItem& item);
// Runs the events that are due (deferred paints, timers) and returns; the
// same as GuiTest::ProcessEvents.
void ProcessEvents();
// What the window shows of the control now: its part of the window's
// backing store as the last paints left it (no paint is made for it).
// None while the control is not in a shown window.
PicturePtr ShownImage(Control& control);
} // namespace SimulatedInput
