// Focus, clicks, drags and drag and drop of the editor.
//
// Mouse states: idle; pressed (selecting, from the caret or, after a press
// in the gutter, from selectedLine by whole lines); pressed inside the
// selection (DragTextOnDrag: a drag carries the text away, a release puts
// the caret there); selecting by drag (Dragging); dragging text (this
// editor is DragSource and DragTextSelection holds the dragged range). A
// drag starts 4 pixels or more from the press along either axis.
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

// Gives back one level of repaint suppression however the scope ends.
class Quiet {
public:
    explicit Quiet(CodeEditField& e) : mEditor(e) { mEditor.SetIgnoreRepaint(true); }
    ~Quiet() { Release(); }
    void Release() {
        if (!mReleased)
            mEditor.SetIgnoreRepaint(false);
        mReleased = true;
    }
    Quiet(const Quiet&) = delete;
    Quiet& operator=(const Quiet&) = delete;

private:
    CodeEditField& mEditor;
    bool mReleased = false;
};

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
    CurrentEventID = 0;
    hasFocus = false;
    LostFocus.Raise();
    enableBlinker(false);
    Redraw(false);
    // The pop-up never holds the focus itself: the editor's loss is its loss.
    if (const std::shared_ptr<SuggestionWindow> window = currentSuggestionWindow)
        window->FocusLeft();
}

// ---- Pressing, dragging, releasing.

bool CodeEditField::InFoldStrip(int x) {
    if (!mEnablelinefoldings)
        return false;
    PicturePtr marker = BlockStartImage();
    return x >= LineNumOffset() - (marker ? marker->Width() : 0) - 2;
}

int64_t CodeEditField::LineAtPoint(int x, int y) {
    const int64_t pos = CharPosAtXY(x, y);
    return pos < 0 ? -1 : lines()->getLineNumberForOffset(pos, 0);
}

bool CodeEditField::Event_MouseDown(int x, int y) {
    CurrentEventID = 0;
    Dragging = false;
    if (!hasFocus)
        SetFocus();
    DragTextOnDrag = false;
    // A press in the editor ends an open pop-up, as taking the focus from it did.
    if (const std::shared_ptr<SuggestionWindow> window = currentSuggestionWindow)
        window->FocusLeft();
    if (MouseDown.Raise(x, y))
        return true;
    if (IsContextualClick())
        return false;
    Quiet quiet(*this);
    const int64_t pos = std::max<int64_t>(0, CharPosAtXY(x, y));
    if (Keyboard::ShiftKey()) {
        changeSelection(std::min(pos, mSel.caret), std::llabs(pos - mSel.caret), false);
    } else if (x < LineNumOffset()) {
        const int64_t line = lines()->getLineNumberForOffset(pos, 0);
        mMouse->selectedLine = line;
        if (InFoldStrip(x)) {
            ToggleLineFold(line);
            CreateMouseOverBlockHighlight(line);
        } else {
            SelectLine(line, false);
            GutterClicked.Raise(line, x, y);
        }
    } else if (mSel.length > 0 && mSel.start <= pos && pos <= mSel.start + mSel.length) {
        DragTextOnDrag = true;
    } else {
        mMouse->selectedLine = -1;
        changeSelection(pos, 0, false);
    }
    updateDesiredColumn(-1);
    mMouse->Pressed(x, y);
    quiet.Release();
    Redraw(false);
    return true;
}

void CodeEditField::Event_MouseDrag(int x, int y) {
    if (!mMouse->IsDrag(x, y))
        return;
    Dragging = true;
    if (DragTextOnDrag) {
        HandleTextDrag(x, y);
        return;
    }
    Quiet quiet(*this);
    HandleDragOnGutter(x, y);
    HandleVerticalMouseDrag(x, y);
    HandleHorizontalMouseDrag(x, y);
    quiet.Release();
    Redraw(false);
}

void CodeEditField::Event_MouseUp(int x, int y) {
    Dragging = false;
    if (x <= LineNumOffset())
        return;
    if (checkTripleClick(x, y) || checkDoubleClick(x, y))
        return;
    MouseUp.Raise(x, y);
    mMouse->EndClickSeries();
    if (DragTextOnDrag) {
        DragTextOnDrag = false;
        if (!DragTextSelection)
            changeSelection(std::max<int64_t>(0, CharPosAtXY(x, y)), 0, false);
        EndTextDrag();
    }
}

void CodeEditField::EndTextDrag() {
    if (DragSource == this)
        DragSource = nullptr;
    DragTextSelection = nullptr;
    DragTextOnDrag = false;
    InvalidateAllLines();
    Redraw(false);
}

void CodeEditField::Event_MouseMove(int x, int y) {
    MouseMove.Raise(x, y);
    if (x > LineNumOffset()) {
        if (!cursorIsIbeam) {
            SetMouseCursor(MouseCursor::IBeam);
            cursorIsIbeam = true;
            ClearMouseOverBlock();
        }
        return;
    }
    SetMouseCursor(MouseCursor::Arrow);
    cursorIsIbeam = false;
    if (mEnablelinefoldings && HighlightBlocksOnMouseOverGutter && InFoldStrip(x)) {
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

void CodeEditField::ClearMouseOverBlock() {
    if (!MouseOverBlock)
        return;
    MouseOverBlock = nullptr;
    Redraw(false);
}

bool CodeEditField::Event_MouseWheel(int x, int y, int deltaX, int deltaY) {
    (void)x;
    (void)y;
    MouseOverBlock = nullptr;
    changeScrollValues(mScrollPositionX + 5 * int64_t(deltaX), mscrollPosition + deltaY);
    return false;
}

// ---- Click selection.

bool CodeEditField::checkDoubleClick(int x, int y) {
    if (!mMouse->DoubleClick(x, y, Ticks::Now(), DoubleClickInterval()))
        return false;
    handleDoubleClick();
    return true;
}

bool CodeEditField::checkTripleClick(int x, int y) {
    if (!mMouse->TripleClick(x, y, Ticks::Now(), DoubleClickInterval()))
        return false;
    handleTripleClick();
    return true;
}

void CodeEditField::handleDoubleClick() {
    GapBufferPtr storage = TextStorage();
    const int64_t p = mSel.caret;
    int64_t q = p;
    std::string c = storage->getCharAt(p);
    if (!c.empty() && IsWhitespace(c)) {
        q = std::max<int64_t>(p - 1, 0);
        c = storage->getCharAt(q);
    }
    int64_t offset = p, length = 0;
    const TextLinePtr line = lines()->getLine(mSel.caretLine);
    std::string partner;
    if (line && line->PlaceholderForOffset(p + 1)) {
        offset = p + 1;
    } else if (c.empty()) {
        // At the very end of the text there is nothing to select.
    } else if (IsBlockChar(c)) {
        const bool opening = c == "(" || c == "[" || c == "{";
        const int64_t other =
            opening ? NextBlockChar(c, q, partner) : PreviousBlockChar(c, q, partner);
        if (other < 0) {
            // No partner: the bracket alone.
            offset = q;
            length = 1;
        } else if (opening) {
            offset = q + 1;
            length = other - q - 1;
        } else {
            offset = other + 1;
            length = q - (other + 1);
        }
    } else {
        int64_t start = 0, end = 0;
        if (IsWhitespace(c)) {
            start = previousNonWhitespace(q + 1);
            end = nextNonWhitespace(q, -1);
        } else if (IsAlpha(c)) {
            start = previousNonAlpha(q + 1);
            end = nextNonAlpha(q);
        } else {
            start = previousAlpha(q + 1);
            end = nextAlpha(q);
        }
        offset = start;
        length = end - start;
    }
    changeSelection(offset, length, true);
    Redraw(false);
}

void CodeEditField::handleTripleClick() {
    SelectLine(mSel.caretLine, true);
}

void CodeEditField::SelectLine(int64_t line, bool repaint) {
    if (line < 0 || line >= LineCount()) {
        SystemBeep();
        return;
    }
    const TextLinePtr l = lines()->getLine(line);
    if (!l->visible)
        lines()->revealLine(line);
    changeSelection(l->Offset(), l->Length() - l->delimiterLength, false);
    if (repaint)
        Redraw(false);
}

// ---- Drags.

void CodeEditField::HandleDragOnGutter(int x, int y) {
    const int64_t pos = std::max<int64_t>(0, CharPosAtXY(x, y));
    const int64_t from = mMouse->selectedLine;
    if (from >= 0 && x < LineNumOffset()) {
        LineManagerPtr table = lines();
        const int64_t l = table->getLineNumberForOffset(pos, 0);
        const TextLinePtr first = table->getLine(std::min(from, l));
        const TextLinePtr last = table->getLine(std::max(from, l));
        if (!first || !last)
            return;
        changeSelection(first->Offset(),
                        last->Offset() + last->Length() - first->Offset() - last->delimiterLength,
                        false);
        return;
    }
    changeSelection(std::min(pos, mSel.caret), std::llabs(pos - mSel.caret), false);
}

void CodeEditField::HandleVerticalMouseDrag(int x, int y) {
    (void)x;
    if (y >= 0 && y <= Height())
        return;
    const int64_t d = y < 0 ? y : y - Height();
    const int64_t rows = int64_t(std::trunc(double(d) / std::max(1.0, TextHeight())));
    if (mMouse->ScrollStepDue(Ticks::Now()))
        changeScrollValues(mScrollPositionX, mscrollPosition + rows);
}

void CodeEditField::HandleHorizontalMouseDrag(int x, int y) {
    (void)y;
    if (x < LineNumOffset())
        changeScrollValues(mScrollPositionX + x - LineNumOffset(), mscrollPosition);
    else if (x > Width())
        changeScrollValues(mScrollPositionX + x - Width(), mscrollPosition);
}

PicturePtr CodeEditField::SelectedTextDragImage() {
    const std::u32string selected = CodePoints::Decode(SelText());
    std::string t = CodePoints::Encode(std::u32string_view(selected).substr(0, 200)) + " ";
    if (selected.size() > 200)
        t += "...";
    Graphics& m = tmpPicture()->GetGraphics();
    const int w = int(std::trunc(std::min<double>(m.StringWidth(t + " "), Width())));
    const int h = int(std::trunc(m.StringHeight(t, w)));
    auto pic = std::make_shared<Picture>(std::max(1, w), std::max(1, h));
    Graphics& g = pic->GetGraphics();
    g.TextSize = double(mTextSize);
    g.TextFont = mTextFont;
    g.DrawString(t, 0, g.TextAscent(), w);
    return pic;
}

void CodeEditField::HandleTextDrag(int x, int y) {
    DragTextSelection = std::make_shared<DataRange>(mSel.start, mSel.length);
    const PicturePtr pic = SelectedTextDragImage();
    DragItem item(*this, x, y, pic->Width(), pic->Height());
    item.SetText(SelText());
    EditorHelpers::SetDragPicture(nullptr, pic);
    DragSource = this;
    // Keeps the editor alive through the drag's nested event loop.
    const CodeEditFieldPtr self = Self();
    item.Drag();
    // The platform took the press's release with the drag.
    Dragging = false;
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
    DragTextPos = std::max<int64_t>(0, CharPosAtXY(x, y));
    if (!DragTextSelection)
        changeSelection(DragTextPos, 0, false);
    CaretState = true;
    Redraw(false);
    return false;
}

void CodeEditField::Event_DropObject(DragItem& item, int action) {
    (void)action;
    if (!item.TextAvailable())
        return;
    CurrentEventID = mDocument->NewEventID();
    Quiet quiet(*this);
    const bool same = DragSource == this && DragTextSelection;
    // A paste's translation: the editor's text holds U+0001 for U+0000.
    const std::string text = StandInForNul(item.Text());
    const int64_t length = int64_t(Text::Length(text));
    if (same) {
        const int64_t from = DragTextSelection->Offset();
        const int64_t count = DragTextSelection->Length();
        if (from <= DragTextPos && DragTextPos <= from + count)
            return; // onto itself: nothing changes
        private_remove(from, count, false);
        Insert(DragTextPos < from ? DragTextPos : DragTextPos - count, text);
    } else {
        Insert(std::min(DragTextPos, TextLength()), text);
    }
    // The inserted text is selected, back from where the insertion left the
    // caret (a read-only editor inserted nothing and keeps its selection).
    if (!mReadOnly)
        changeSelection(mSel.start, -length, false);
    quiet.Release();
    if (!same) {
        DragTextOnDrag = false;
        DragTextSelection = nullptr;
        DragSource = nullptr;
        InvalidateAllLines();
    }
    SetFocus();
    Redraw(false);
}
