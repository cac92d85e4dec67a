#pragma once
// Test drivers for a list: clicks on its cells, and keys and text for an
// open cell's editor sent through the engine's dispatch, as typing does.
#include "platform/gui/Listbox.h"
#include "platform/gui/Picture.h"

#include <cstdint>
#include <string>

namespace ListboxTest {
// Replaces the text of the open editor (as typing it would); false when no
// cell is open.
bool TypeText(Listbox& list, const std::string& text);
// Sends a key (Keys codes or a character) to the open editor; false when no
// cell is open.
bool PressKey(Listbox& list, const std::string& key);
// The open editor's text.
std::string EditorText(Listbox& list);
// A press and release of the left (or right) button at (dx, dy) within the
// cell, or a double click there, sent to the list's cell area.
void ClickCell(Listbox& list, int64_t row, int column, int dx = 3, int dy = 3,
               bool rightButton = false);
void DoubleClickCell(Listbox& list, int64_t row, int column, int dx = 3, int dy = 3);
// A left click on the cell with Shift and/or Ctrl held.
void ClickCellWith(Listbox& list, int64_t row, int column, bool shift, bool ctrl);
// A press, a drag and a release from one cell to another.
void DragCells(Listbox& list, int64_t row1, int column1, int64_t row2, int column2);
// Types the text into a column's filter field (replacing what it held)
// and presses Return there; false when the list shows no such field.
bool TypeFilter(Listbox& list, int column, const std::string& text);
// A left click on a column's heading.
void ClickHeading(Listbox& list, int column);
// A double click on the right edge of a column's heading (where the pointer
// resizes the column).
void DoubleClickHeadingEdge(Listbox& list, int column);
// The list painted now into a new picture of its size.
PicturePtr Render(Listbox& list);
} // namespace ListboxTest
