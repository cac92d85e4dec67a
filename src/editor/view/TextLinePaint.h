#pragma once
// Drawing, measuring and printing one line of the editor's text, on the
// view's side: the line (editor/text) keeps no drawing code. The caller holds
// the editor's lines lock; none of these yields.
#include "editor/text/GapBuffer.h"
#include "editor/text/TextLine.h"
#include "platform/gui/Graphics.h"

#include <cstdint>
#include <optional>

// Draws the line's segments from x on the baseline y (its visual indent
// added when indentVisually), parsing it first when it has no segments;
// records each segment's width and the line's total (Width). Given the
// colour of the selection's band, the selected characters are drawn in
// their colour made readable on it (EditorHelpers::ReadableOn).
void PaintTextLine(TextLine& line, const GapBuffer* storage, Graphics& g, double x, double y,
                   Color defaultColor, bool displayInvisible, int64_t selStart, int64_t selLength,
                   bool drawLeadingWhitespace, bool indentVisually,
                   std::optional<Color> selectionBand = std::nullopt);
// The width of the line's first charCount characters (all of them when
// negative), a line end counting as a space when lineEndAsSpace.
double TextLineWidth(TextLine& line, const GapBuffer* storage, Graphics& g, bool lineEndAsSpace,
                     int64_t charCount);
// Prints the line from x at y, wrapped at wrapWidth when wrap; answers the
// rows used. Leaves the line's segments and screen widths as they were.
int64_t PrinterPaintTextLine(TextLine& line, const GapBuffer* storage, Graphics& g, double x,
                             double y, int64_t wrapWidth, Color defaultColor, bool displayInvisible,
                             bool wrap, bool indentVisually);
