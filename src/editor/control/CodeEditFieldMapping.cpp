// Mapping between characters and pixels, and scrolling a position into view,
// over the view's layout (EditorView: rows by the scroll position, widths
// measured on its metrics picture through the line geometry cache, so a
// query costs a binary search, not a walk of the line).
#include "editor/control/CodeEditField.h"
#include "editor/view/LineMapping.h"
#include "platform/Exceptions.h"
#include "platform/gui/Window.h"

#include <algorithm>
#include <cmath>

// Converts between character offsets and control pixels by joining the line table (offset to line,
// line to visible row) with the view (row to y, offset to x within a line). Both directions shift
// by textLeft, so horizontal scrolling, gutter and margin cancel out between them. With folding
// on, line numbers are exchanged for rows on the way to pixels and back again on the way to
// offsets. ViewToCharPos uses the forward mapping to choose new scroll values.
LineMapping& CodeEditField::lineMapping() {
    return mView.Mapping();
}

LineGeometry& CodeEditField::lineGeometry() {
    return lineMapping().Geometry();
}

double CodeEditField::XposForOffset(const TextLinePtr& line, int64_t offset) {
    if (!line)
        throw NilObjectException();
    return mView.XForOffset(line, *TextStorage(), offset, mappingSetting());
}

int64_t CodeEditField::offsetForXPos(const TextLinePtr& line, int x) {
    if (!line)
        throw NilObjectException();
    // While a drag selects, a placeholder under the mouse gives its nearer end.
    return mView.OffsetForX(line, *TextStorage(), x, mappingSetting(), mMouse->dragging);
}

void CodeEditField::XYAtCharPos(int64_t offset, double& x, double& y) {
    XYAtCharPos(offset, lines()->getLineNumberForOffset(offset, 0), x, y);
}

// The y returned is the bottom of the row, so callers that need its top subtract TextHeight. When
// the line does not exist x and y stay untouched, so callers set usable defaults first.
void CodeEditField::XYAtCharPos(int64_t offset, int64_t lineNumber, double& x, double& y) {
    LineManagerPtr table = lines();
    TextLinePtr line = table->getLine(lineNumber);
    if (!line)
        return;
    const int64_t v =
        mEnablelinefoldings ? table->getNumberOfVisibleLinesUpToLine(lineNumber) : lineNumber;
    const double top = std::trunc(mView.RowTop(v));
    x = std::trunc(double(textLeft()) + XposForOffset(line, offset));
    y = top + TextHeight();
}

int64_t CodeEditField::CharPosAtXY(int x, int y) {
    LineManagerPtr table = lines();
    int64_t v = mView.RowAt(y);
    // A point above or below the text counts as the first or last row, so a click there still
    // finds a position.
    v = std::min<int64_t>(std::max<int64_t>(v, 0), table->Count() - 1);
    const int64_t lineNumber = mEnablelinefoldings ? table->getNumberOfLinesNeededToView(v) : v;
    TextLinePtr line = table->getLine(lineNumber);
    if (!line)
        return -1;
    return offsetForXPos(line, x - int(textLeft()));
}

int64_t CodeEditField::visibleAndHiddenLines() {
    const int64_t visible = MaxVisibleLines();
    return mEnablelinefoldings ? visible + lines()->invisibleLines() : visible;
}

void CodeEditField::ViewToCharPos(int64_t offset) {
    ViewToCharPos(lines()->getLineNumberForOffset(offset, 0), offset);
}

void CodeEditField::ViewToCharPos(int64_t line, int64_t offset) {
    int64_t newY = mView.ScrollY();
    int64_t newX = mView.ScrollX();
    // With folding the line is placed by its row: hidden lines take none.
    LineManagerPtr table = lines();
    int64_t row = line;
    if (mEnablelinefoldings && table->getLine(line))
        row = table->getNumberOfVisibleLinesUpToLine(line);
    if (row < mView.ScrollY()) {
        newY = row;
    } else {
        // The row becomes the last one shown: with 20 visible lines, ScrollY 10 and row 35, c is
        // 19 and newY is 16.
        const int64_t c = MaxVisibleLines() - 1;
        if (c > 0 && mView.ScrollY() < row - c)
            newY = row - c;
    }
    double x = double(LineNumOffset()), y = 0;
    XYAtCharPos(offset, line, x, y);
    // x already has the current scroll taken off, so ScrollX is added back. With ScrollX 100, x
    // 850, width 800 and margin 50, newX is 200, which puts the position at pixel 750.
    if (x < double(LineNumOffset()) || x >= double(Width()))
        newX = int64_t(double(mView.ScrollX()) + x - double(Width() - mStyle.RightScrollMargin));
    changeScrollValues(newX, newY);
}

void CodeEditField::getFieldXY(double& x, double& y) {
    if (!TrueWindow())
        throw NilObjectException();
    int sx = 0, sy = 0;
    LocalToScreen(0, 0, sx, sy);
    x = sx;
    y = sy;
}

int64_t CodeEditField::FoldingOffset() {
    if (!mEnablelinefoldings)
        return 0;
    PicturePtr marker = BlockStartImage();
    // Without a marker picture the strip is still 2 pixels wide.
    return (marker ? marker->Width() : 0) + 2;
}

int64_t CodeEditField::textLeft() {
    return mStyle.LeftMarginOffset + LineNumOffset() - mView.ScrollX();
}

Rect CodeEditField::InputCaretRect() {
    double x = 0, y = 0;
    XYAtCharPos(mSel.caret, x, y);
    const double height = TextHeight();
    // Moves from the row's bottom to its top, held at 0 for a row cut off by the upper edge.
    return Rect{x, std::max(0.0, y - height), 1, height};
}
