#pragma once
// EditorMouseController: the editor's gesture state between mouse events.
// It tells a drag from a press (4 pixels or more from the press along
// either axis), counts clicks (each release within the double-click
// interval and 4 pixels of the release before: a double click, and a third
// such release a triple click), paces scrolling while a drag is beyond the
// control's edges, and keeps the line a press in the gutter chose. Times
// are ticks, positions the control's pixels. A press and a selecting drag
// and the clicks and the scrolling of a drag at the edges are carried out
// through the editor's commands (EditorCommands); the control keeps the
// platform's part of a text drag and its drop.
#include "editor/control/EditorCommands.h"
#include "editor/text/DataRange.h"

#include <cstdint>

class EditorMouseController {
public:
    static constexpr int kSlop = 4;
    // Ticks between two scroll steps of a drag beyond the edges.
    static constexpr int64_t kScrollStepTicks = 5;

    void Pressed(int x, int y) {
        mDownX = x;
        mDownY = y;
    }
    // A press at the point: with Shift the selection runs from the caret
    // to it; in the gutter it folds (fold strip) or selects the line; inside
    // the selection it may start a text drag; elsewhere it places the
    // caret.
    void Press(int x, int y, bool shift, EditorCommands& editor);
    // A drag that selects: whole lines from selectedLine while it started in
    // the gutter and stays there, else from the caret to the point.
    void DragSelect(int x, int y, EditorCommands& editor);
    // Whether the mouse has moved far enough from the press to drag.
    bool IsDrag(int x, int y) const;
    // A release: whether it completes a triple click, else a double click.
    // Each moves the click history on; ask TripleClick first.
    bool TripleClick(int x, int y, int64_t now, int64_t interval);
    bool DoubleClick(int x, int y, int64_t now, int64_t interval);
    // A release over the text: a triple click selects the caret's line, a
    // double click the word at the caret; true when it was either.
    bool ClickRelease(int x, int y, int64_t now, int64_t interval, EditorCommands& editor);
    // A drag beyond the control's edges scrolls: by whole lines (the
    // distance in line heights) at most once per kScrollStepTicks above or
    // below, by the distance in pixels left of the text or right of the
    // control.
    void ScrollBeyondEdges(int x, int y, int64_t now, EditorCommands& editor);
    // A release that was no click of a series ends the series.
    void EndClickSeries() { mDoubleClick = false; }
    // Whether a scroll step of a drag is due now (it is then taken).
    bool ScrollStepDue(int64_t now);

    // The line a press in the gutter selected (-1: none); a drag from there
    // selects whole lines.
    int64_t selectedLine = -1;
    // A drag is selecting (from the first move past the slop to the release).
    bool dragging = false;
    // The press was inside the selection: a drag carries the text away.
    bool dragTextOnDrag = false;
    // The range of this editor's text being dragged away (none otherwise),
    // and where a drag over this editor would drop.
    DataRangePtr dragTextSelection;
    int64_t dragTextPos = 0;

private:
    bool NearLastRelease(int x, int y) const;

    int mDownX = 0, mDownY = 0;
    int mUpX = 0, mUpY = 0;
    int64_t mLastClickTicks = 0;
    bool mDoubleClick = false;
    int64_t mLastScrollTicks = 0;
};
