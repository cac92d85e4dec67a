// Mapping between characters and pixels, and scrolling a position into view.
//
// Every line's text starts at textLeft = LeftMarginOffset + LineNumOffset -
// ScrollPositionX (plus its visual indent); the line of visible index v
// fills the band from (v - ScrollPosition) * TextHeight to that plus
// TextHeight. Widths are measured on the metrics picture through the line
// geometry cache, so a query costs a binary search, not a walk of the line.
#include "editor/control/CodeEditField.h"
#include "editor/view/LineMapping.h"
#include "platform/Exceptions.h"
#include "platform/gui/Window.h"

#include <algorithm>
#include <cmath>

LineMapping& CodeEditField::lineMapping() {
    if (!mLineMapping)
        mLineMapping = std::make_shared<LineMapping>();
    return *mLineMapping;
}

LineGeometry& CodeEditField::lineGeometry() {
    return lineMapping().Geometry();
}

double CodeEditField::XposForOffset(const TextLinePtr& line, int64_t offset) {
    if (!line)
        throw NilObjectException();
    Graphics& g = tmpPicture()->GetGraphics();
    return lineMapping().XForOffset(line, *TextStorage(), g,
                                    {{mDisplayInvisibleCharacters, mTabwidth}, mIndentVisually},
                                    offset);
}

int64_t CodeEditField::offsetForXPos(const TextLinePtr& line, int x) {
    if (!line)
        throw NilObjectException();
    const GapBuffer& storage = *TextStorage();
    Graphics& g = tmpPicture()->GetGraphics();
    // While a drag selects, a placeholder under the mouse gives its nearer end.
    return lineMapping().OffsetForX(
        line, storage, g, {{mDisplayInvisibleCharacters, mTabwidth}, mIndentVisually}, x, Dragging);
}

void CodeEditField::XYAtCharPos(int64_t offset, double& x, double& y) {
    XYAtCharPos(offset, lines()->getLineNumberForOffset(offset, 0), x, y);
}

void CodeEditField::XYAtCharPos(int64_t offset, int64_t lineNumber, double& x, double& y) {
    LineManagerPtr table = lines();
    TextLinePtr line = table->getLine(lineNumber);
    if (!line)
        return;
    const int64_t v =
        mEnablelinefoldings ? table->getNumberOfVisibleLinesUpToLine(lineNumber) : lineNumber;
    const double height = TextHeight();
    const double top = std::trunc(double(v - mscrollPosition) * height);
    x = std::trunc(double(textLeft()) + XposForOffset(line, offset));
    y = top + height;
}

int64_t CodeEditField::CharPosAtXY(int x, int y) {
    LineManagerPtr table = lines();
    const double height = TextHeight();
    int64_t v = int64_t(std::floor((height * double(mscrollPosition) + double(y)) / height));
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
    int64_t newY = mscrollPosition;
    int64_t newX = mScrollPositionX;
    // With folding the line is placed by its row: hidden lines take none.
    LineManagerPtr table = lines();
    int64_t row = line;
    if (mEnablelinefoldings && table->getLine(line))
        row = table->getNumberOfVisibleLinesUpToLine(line);
    if (row < mscrollPosition) {
        newY = row;
    } else {
        const int64_t c = MaxVisibleLines() - 1;
        if (c > 0 && mscrollPosition < row - c)
            newY = row - c;
    }
    double x = double(LineNumOffset()), y = 0;
    XYAtCharPos(offset, line, x, y);
    if (x < double(LineNumOffset()) || x >= double(Width()))
        newX = int64_t(double(mScrollPositionX) + x - double(Width() - RightScrollMargin));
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
    return (marker ? marker->Width() : 0) + 2;
}

int64_t CodeEditField::textLeft() {
    return mLeftMarginOffset + LineNumOffset() - mScrollPositionX;
}

Rect CodeEditField::InputCaretRect() {
    double x = 0, y = 0;
    XYAtCharPos(mSel.caret, x, y);
    const double height = TextHeight();
    return Rect{x, std::max(0.0, y - height), 1, height};
}
