#pragma once
// Drawing a name from a file in the custom-drawn widgets (the source list,
// the tab strip): the name as VisibleText shows it, each escape in a
// colour of its own so that it cannot be taken for text the name holds.
#include "platform/gui/Graphics.h"

#include <string>

namespace VisibleName {

// The escapes' colour on the selection; elsewhere the colour scheme's.
constexpr Color kSelectedEscapeColor = Color::FromRGB(0xFFC8E8);

// Draws the name at x with its baseline at y, in the context's colour and
// its escapes in escapeColor, cut with "..." to width when it is wider (as
// DrawString condenses). A name with nothing hidden is drawn exactly as
// DrawString draws it.
void Draw(Graphics& g, const std::string& name, double x, double y, double width,
          Color escapeColor);
// The width of the name as Draw shows it, uncut.
double Width(const Graphics& g, const std::string& name);

} // namespace VisibleName
