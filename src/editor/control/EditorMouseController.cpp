/*
 * Tells drags, double clicks and triple clicks apart from positions and ticks, and carries them
 * out as selecting, folding and scrolling through the editor's commands. Press notes where the
 * button went down for IsDrag and which gutter line was chosen for DragSelect. ClickRelease works
 * on the history of earlier releases, where a double click arms the triple one. The caller passes
 * in the time, so no clock is read here.
 */
#include "editor/control/EditorMouseController.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

bool EditorMouseController::IsDrag(int x, int y) const {
    return std::abs(mDownX - x) >= kSlop || std::abs(mDownY - y) >= kSlop;
}

bool EditorMouseController::NearLastRelease(int x, int y) const {
    // A release exactly 4 pixels away still counts as the same place, while IsDrag already takes 4
    // pixels for a drag.
    return std::abs(x - mUpX) <= kSlop && std::abs(y - mUpY) <= kSlop;
}

bool EditorMouseController::DoubleClick(int x, int y, int64_t now, int64_t interval) {
    bool result = false;
    if (now - mLastClickTicks <= interval) {
        mDoubleClick = NearLastRelease(x, y);
        result = mDoubleClick;
    }
    // The history moves on whatever the result, so a release that completes nothing can be the
    // first of the next pair. With an interval of 500, releases at 1000 and 1400 on one spot make
    // a double click.
    mLastClickTicks = now;
    mUpX = x;
    mUpY = y;
    return result;
}

bool EditorMouseController::TripleClick(int x, int y, int64_t now, int64_t interval) {
    // Returning before the history is touched lets DoubleClick, asked next, still compare with the
    // release before.
    if (!mDoubleClick)
        return false;
    const bool result = now - mLastClickTicks <= interval && NearLastRelease(x, y);
    mUpX = x;
    mUpY = y;
    // Disarmed whatever the result, so the next release cannot be a triple click again.
    mDoubleClick = false;
    return result;
}

bool EditorMouseController::ScrollStepDue(int64_t now) {
    // After a step at 100, one at 105 is refused and one at 106 is taken.
    if (mLastScrollTicks + kScrollStepTicks >= now)
        return false;
    mLastScrollTicks = now;
    return true;
}

void EditorMouseController::Press(int x, int y, bool shift, EditorCommands& editor) {
    const int64_t pos = editor.OffsetAt(x, y);
    const int64_t caret = editor.CaretPos();
    const int64_t start = editor.SelectionStart(), length = editor.SelectionLength();
    // Shift is tested first, so it extends the selection even when the press is in the gutter.
    // With the caret at 20 and a press at 12, the selection starts at 12 and is 8 long.
    if (shift) {
        editor.Select(std::min(pos, caret), std::llabs(pos - caret));
    } else if (editor.InGutter(x)) {
        const int64_t line = editor.LineOfOffset(pos);
        selectedLine = line;
        if (editor.InFoldStrip(x))
            editor.ToggleFold(line);
        else
            editor.GutterLineClicked(line, x, y);
    } else if (length > 0 && start <= pos && pos <= start + length) {
        // The selection is left as it is, since a drag from here is to carry it away. Both its
        // ends count as inside.
        dragTextOnDrag = true;
    } else {
        selectedLine = -1;
        editor.Select(pos, 0);
    }
    editor.ForgetDesiredColumn();
    Pressed(x, y);
}

void EditorMouseController::DragSelect(int x, int y, EditorCommands& editor) {
    const int64_t pos = editor.OffsetAt(x, y);
    if (selectedLine >= 0 && editor.InGutter(x)) {
        editor.SelectLines(selectedLine, editor.LineOfOffset(pos));
        return;
    }
    const int64_t caret = editor.CaretPos();
    editor.Select(std::min(pos, caret), std::llabs(pos - caret));
}

bool EditorMouseController::ClickRelease(int x, int y, int64_t now, int64_t interval,
                                         EditorCommands& editor) {
    // The order matters: DoubleClick overwrites the time and the flag that TripleClick reads.
    if (TripleClick(x, y, now, interval)) {
        editor.SelectCaretLine();
        return true;
    }
    if (DoubleClick(x, y, now, interval)) {
        editor.SelectWordAtCaret();
        return true;
    }
    return false;
}

void EditorMouseController::ScrollBeyondEdges(int x, int y, int64_t now, EditorCommands& editor) {
    const EditorCommands::Area area = editor.ViewArea();
    if (y < 0 || y > area.height) {
        const int64_t d = y < 0 ? y : y - area.height;
        // The distance is cut toward zero: 50 pixels below the edge with lines of 20 gives 2 rows,
        // and less than one line gives 0. The floor of 1.0 keeps a line height of zero from
        // dividing.
        const int64_t rows = int64_t(std::trunc(double(d) / std::max(1.0, area.lineHeight)));
        if (ScrollStepDue(now))
            editor.ScrollBy(0, rows);
    }
    // Sideways scrolling is not paced by ScrollStepDue and takes place on every call; left of the
    // text the distance is negative.
    if (x < area.gutter)
        editor.ScrollBy(x - area.gutter, 0);
    else if (x > area.width)
        editor.ScrollBy(x - area.width, 0);
}
