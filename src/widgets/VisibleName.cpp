/*
 * Draws a name piece by piece, switching the context's colour for the escapes and moving right by
 * each piece's width. Both functions measure the same visible text, so a width taken beforehand
 * agrees with the decision to cut.
 */
#include "widgets/VisibleName.h"

#include "platform/VisibleText.h"

#include <vector>

namespace VisibleName {

void Draw(Graphics& g, const std::string& name, double x, double y, double width,
          Color escapeColor) {
    const std::vector<VisibleText::Piece> pieces = VisibleText::Pieces(name);
    if (pieces.size() <= 1 && (pieces.empty() || !pieces[0].escape)) {
        g.DrawString(name, x, y, width, true);
        return;
    }
    const Color textColor = g.ForeColor;
    const bool fits = g.StringWidth(VisibleText::Of(name)) <= width;
    double at = x;
    for (const VisibleText::Piece& piece : pieces) {
        // With width 100 and pieces of 60 and 70, the second has 40 left and is cut to that.
        const double room = x + width - at;
        if (room <= 0)
            break;
        g.ForeColor = piece.escape ? escapeColor : textColor;
        const double w = g.StringWidth(piece.text);
        // The piece that does not fit is the last drawn, cut with "...".
        if (!fits && w > room) {
            g.DrawString(piece.text, at, y, room, true);
            break;
        }
        g.DrawString(piece.text, at, y, 0, false);
        at += w;
    }
    // The context is the caller's, so its colour is put back.
    g.ForeColor = textColor;
}

double Width(const Graphics& g, const std::string& name) {
    return g.StringWidth(VisibleText::Of(name));
}

} // namespace VisibleName
