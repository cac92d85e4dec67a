#include "editor/control/EditorMouseController.h"

#include <cstdlib>

bool EditorMouseController::IsDrag(int x, int y) const {
    return std::abs(mDownX - x) >= kSlop || std::abs(mDownY - y) >= kSlop;
}

bool EditorMouseController::NearLastRelease(int x, int y) const {
    return std::abs(x - mUpX) <= kSlop && std::abs(y - mUpY) <= kSlop;
}

bool EditorMouseController::DoubleClick(int x, int y, int64_t now, int64_t interval) {
    bool result = false;
    if (now - mLastClickTicks <= interval) {
        mDoubleClick = NearLastRelease(x, y);
        result = mDoubleClick;
    }
    mLastClickTicks = now;
    mUpX = x;
    mUpY = y;
    return result;
}

bool EditorMouseController::TripleClick(int x, int y, int64_t now, int64_t interval) {
    if (!mDoubleClick)
        return false;
    const bool result = now - mLastClickTicks <= interval && NearLastRelease(x, y);
    mUpX = x;
    mUpY = y;
    mDoubleClick = false;
    return result;
}

bool EditorMouseController::ScrollStepDue(int64_t now) {
    if (mLastScrollTicks + kScrollStepTicks >= now)
        return false;
    mLastScrollTicks = now;
    return true;
}
