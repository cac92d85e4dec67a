// Mapping between characters and pixels, and scrolling a position into view.
#include "editor/control/CodeEditField.h"

#include <cmath>

int64_t CodeEditField::CharPosAtXY(int x, int y) {
    const double height = std::max(1.0, TextHeight());
    const int64_t line = std::clamp<int64_t>(mscrollPosition + int64_t(std::floor(y / height)), 0,
                                             std::max<int64_t>(0, LineCount() - 1));
    const TextLinePtr l = lines()->getLine(line);
    if (!l)
        return 0;
    return offsetForXPos(l, x - int(mLeftMarginOffset + LineNumOffset() - mScrollPositionX));
}

int64_t CodeEditField::offsetForXPos(const TextLinePtr& line, int x) {
    if (!line)
        return 0;
    (void)x;
    return line->Offset();
}

void CodeEditField::XYAtCharPos(int64_t offset, int64_t line, double& x, double& y) {
    (void)line;
    XYAtCharPos(offset, x, y);
}

void CodeEditField::ViewToCharPos(int64_t line, int64_t offset) {
    (void)line;
    (void)offset;
}

void CodeEditField::getFieldXY(double& x, double& y) {
    x = Left();
    y = Top();
}
