#pragma once
// Simulated input for tests: mouse and key events sent to a control's
// engine widget, so that they take the same path as a user's. Positions are
// in the control's own pixels. Nothing here waits for a person.
#include "platform/gui/Control.h"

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
// A key as the control's KeyDown sees it: one character, printable or one
// of the codes of Keys (Canvas.h). Answers whether it was consumed.
bool Key(Control& control, const std::string& key, bool shift = false, bool ctrl = false,
         bool alt = false);
// Runs the events that are due (deferred paints, timers) and returns; the
// same as GuiTest::ProcessEvents.
void ProcessEvents();
} // namespace SimulatedInput
