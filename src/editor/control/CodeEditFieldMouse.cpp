// Focus, clicks, drags and drag and drop of the editor.
//
// Mouse states (kept by the mouse controller): idle; pressed (selecting,
// from the caret or, after a press in the gutter, from selectedLine by whole
// lines); pressed inside the selection (dragTextOnDrag: a drag carries the
// text away, a release puts the caret there); selecting by drag (dragging);
// dragging text (this editor is the DragSource and dragTextSelection holds
// the dragged range). A drag starts 4 pixels or more from the press along
// either axis.
//
// Clicks: every release over the text is tested for a triple click, then
// for a double click (each within the double-click interval and 4 pixels of
// the release before). Times are ticks, positions the control's pixels.
//
// A text drag ends when the platform's drag returns: the platform delivers
// no release for the press that started it, so the drag state is cleared
// there (a drop into this editor has happened by then).
#include "editor/control/CodeEditField.h"
#include "editor/control/EditorMouseController.h"
#include "editor/control/SuggestionWindow.h"
#include "editor/text/CodePoints.h"
#include "editor/view/EditorDrawing.h"
#include "platform/Text.h"
#include "platform/Ticks.h"
#include "platform/gui/DragItem.h"
#include "platform/gui/Keys.h"
#include "platform/gui/Ticks.h"
#include "platform/gui/Window.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {
// The double-click interval in ticks: the desktop's milliseconds, truncated.
int64_t DoubleClickInterval() {
    return int64_t(std::trunc(double(Ticks::DoubleClickMilliseconds()) / 1000.0 * 60.0));
}

// Every U+0000 becomes U+0001, the editor's stand-in for it.
std::string StandInForNul(std::string s) {
    std::replace(s.begin(), s.end(), '\0', '\x01');
    return s;
}
} // namespace

// ---- Focus.

void CodeEditField::Event_GotFocus() {
    hasFocus = true;
    GotFocus.Raise();
    enableBlinker(mSel.length == 0);
    Redraw(false);
    sCurrentFocusedField = this;
}

void CodeEditField::Event_LostFocus() {
    loseFocus();
}

void CodeEditField::loseFocus() {
    mDocument->CurrentEventID = 0;
    hasFocus = false;
    LostFocus.Raise();
    enableBlinker(false);
    Redraw(false);
    // The pop-up never holds the focus itself: the editor's loss is its loss.
    SuggestionFocusLeft();
}

// ---- Pressing, dragging, releasing.

int64_t CodeEditField::LineAtPoint(int x, int y) {
    const int64_t pos = CharPosAtXY(x, y);
    return pos < 0 ? -1 : lines()->getLineNumberForOffset(pos, 0);
}

bool CodeEditField::Event_MouseDown(int x, int y) {
    mDocument->CurrentEventID = 0;
    mMouse->dragging = false;
    if (!hasFocus)
        SetFocus();
    mMouse->dragTextOnDrag = false;
    // A press in the editor ends an open pop-up, as taking the focus from it did.
    SuggestionFocusLeft();
    if (MouseDown.Raise(x, y))
        return true;
    if (IsContextualClick())
        return false;
    RepaintSuppression quiet(mView);
    mMouse->Press(x, y, Keyboard::ShiftKey(), *mEditing);
    quiet.Release();
    Redraw(false);
    return true;
}

void CodeEditField::Event_MouseDrag(int x, int y) {
    if (!mMouse->IsDrag(x, y))
        return;
    mMouse->dragging = true;
    if (mMouse->dragTextOnDrag) {
        HandleTextDrag(x, y);
        return;
    }
    RepaintSuppression quiet(mView);
    mMouse->DragSelect(x, y, *mEditing);
    mMouse->ScrollBeyondEdges(x, y, Ticks::Now(), *mEditing);
    quiet.Release();
    Redraw(false);
}

void CodeEditField::Event_MouseUp(int x, int y) {
    mMouse->dragging = false;
    if (x <= LineNumOffset())
        return;
    if (mMouse->ClickRelease(x, y, Ticks::Now(), DoubleClickInterval(), *mEditing))
        return;
    MouseUp.Raise(x, y);
    mMouse->EndClickSeries();
    if (mMouse->dragTextOnDrag) {
        mMouse->dragTextOnDrag = false;
        if (!mMouse->dragTextSelection)
            changeSelection(std::max<int64_t>(0, CharPosAtXY(x, y)), 0, false);
        EndTextDrag();
    }
}

void CodeEditField::EndTextDrag() {
    if (sDragSource == this)
        sDragSource = nullptr;
    mMouse->dragTextSelection = nullptr;
    mMouse->dragTextOnDrag = false;
    InvalidateAllLines();
    Redraw(false);
}

void CodeEditField::Event_MouseMove(int x, int y) {
    MouseMove.Raise(x, y);
    if (x > LineNumOffset()) {
        if (!mCursorIsIbeam) {
            SetMouseCursor(MouseCursor::IBeam);
            mCursorIsIbeam = true;
            ClearMouseOverBlock();
        }
        return;
    }
    SetMouseCursor(MouseCursor::Arrow);
    mCursorIsIbeam = false;
    if (mStyle.EnableLineFoldings && mOptions.HighlightBlocksOnMouseOverGutter &&
        mView.InFoldStrip(x)) {
        const int64_t line = LineAtPoint(x, y);
        if (line >= 0)
            CreateMouseOverBlockHighlight(line);
    } else {
        ClearMouseOverBlock();
    }
}

void CodeEditField::Event_MouseExit() {
    ClearMouseOverBlock();
    MouseExit.Raise();
}

bool CodeEditField::Event_MouseWheel(int x, int y, int deltaX, int deltaY) {
    (void)x;
    (void)y;
    mView.ClearMouseOverBlock();
    changeScrollValues(mView.ScrollX() + 5 * int64_t(deltaX), mView.ScrollY() + deltaY);
    return false;
}

// ---- Text drags.

void CodeEditField::HandleTextDrag(int x, int y) {
    mMouse->dragTextSelection = std::make_shared<DataRange>(mSel.start, mSel.length);
    const PicturePtr pic = mView.TextDragImage(SelText(), int(Width()));
    DragItem item(*this, x, y, pic->Width(), pic->Height());
    item.SetText(SelText());
    EditorHelpers::SetDragPicture(nullptr, pic);
    sDragSource = this;
    // Keeps the editor alive through the drag's nested event loop.
    const CodeEditFieldPtr self = Self();
    item.Drag();
    // The platform took the press's release with the drag.
    mMouse->dragging = false;
    EndTextDrag();
}

// ---- Drops.

bool CodeEditField::Event_DragEnter(DragItem& item, int action) {
    (void)item;
    (void)action;
    SetFocus();
    return false;
}

bool CodeEditField::Event_DragOver(int x, int y, DragItem& item, int action) {
    (void)item;
    (void)action;
    mMouse->dragTextPos = std::max<int64_t>(0, CharPosAtXY(x, y));
    if (!mMouse->dragTextSelection)
        changeSelection(mMouse->dragTextPos, 0, false);
    mView.SetCaretShown(true);
    Redraw(false);
    return false;
}

void CodeEditField::Event_DropObject(DragItem& item, int) {
    if (!item.TextAvailable())
        return;
    const bool same = sDragSource == this && mMouse->dragTextSelection;
    {
        RepaintSuppression quiet(mView);
        // A paste's translation: the editor's text holds U+0001 for U+0000.
        if (!mEditing->DropText(StandInForNul(item.Text()),
                                same ? mMouse->dragTextSelection.get() : nullptr,
                                mMouse->dragTextPos))
            return;
    }
    if (!same) {
        mMouse->dragTextOnDrag = false;
        mMouse->dragTextSelection = nullptr;
        sDragSource = nullptr;
        InvalidateAllLines();
    }
    SetFocus();
    Redraw(false);
}

bool CodeEditField::Dragging() const {
    return mMouse->dragging;
}
const DataRangePtr& CodeEditField::DragTextSelection() const {
    return mMouse->dragTextSelection;
}
bool CodeEditField::DragTextOnDrag() const {
    return mMouse->dragTextOnDrag;
}
