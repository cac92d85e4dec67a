#pragma once
// ControlLocator: tells another process where a control shows, by the name
// the control has in its window's layout, so that a program driving the
// window with real input (an end-to-end case) clicks a control wherever the
// layout puts it.
//
// It is off unless the environment variable ORVANE_LOCATE_PIPE names a
// named pipe when the application starts. The program then reads questions
// from the pipe, one a line: an identifier, a tab, a control's name and,
// optionally, a tab and the name of a part of the control. It answers each
// in the file beside the pipe named as the pipe with ".answer" appended,
// put in place whole: the identifier, a space, then Where's answer.
//
// A question is answered on the main thread between events, also while a
// modal window or a menu shows.
#include <string>

namespace ControlLocator {

// Starts reading questions when the environment names a named pipe.
void StartIfAsked();

// Where the control of that name (without regard to case) shows now: of
// the shown windows, pop-ups first, then front to back, the first shown
// control of that name, or a window of that name (its Name, else its class
// name). With a part, the part of it:
//   "cell R C"        a list's cell (row and column from 0),
//   "heading C"       a list's column heading (C a column from 0, or its text),
//   "tab TEXT"        a tab of a tab bar, by its caption,
//   "button NAME"     a button inside the control (a toolbar's item), by its
//                     name or its caption (without the "&" of its key),
// or what the control itself names (Control::PartBounds: the items of a
// source list, the buttons of an action bar, the tabs of a tab strip).
// The answer: "WINDOW X Y WIDTH HEIGHT", the shown part of the rectangle in
// pixels of its top-level window (WINDOW, the window system's identifier of
// it), or "none " and why not.
std::string Where(const std::string& control, const std::string& part = "");

} // namespace ControlLocator
