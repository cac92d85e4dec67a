// The control's side of its view (EditorView: scrolling, repaint requests,
// mapping, the caret blink and the paint pass): what the view asks of the
// control, and the paint pass with the owner's events as its hooks.
#include "editor/control/CodeEditField.h"
#include "editor/control/EditorMouseController.h"
#include "editor/view/CodeEditFieldPrinter.h"
#include "platform/Exceptions.h"
#include "platform/gui/Window.h"

#include <algorithm>
#include <cmath>

void CodeEditField::ViewScrolled(Scroll what) {
    if (what == Scroll::Horizontal)
        HorizontalScrollValueChanged.Raise();
    else if (what == Scroll::Vertical)
        VerticalScrollValueChanged.Raise();
    else
        ScrollValuesChanged.Raise();
}

bool CodeEditField::ViewDragSelecting() {
    return mMouse->dragging;
}

// A snapshot's pass leaves the screen behind: given no areas, the pass has
// the next request repaint the whole control.
void CodeEditField::Event_Paint(Graphics& g, const std::vector<Rect>& areas) {
    drawContents(g, TrueWindow(), IsSnapshotting() ? nullptr : &areas);
}

// The owner's drawing over everything and a text drag's caret may go
// anywhere: the whole control is repainted while either is there.
void CodeEditField::ViewRefreshAreas(const std::vector<Rect>& areas) {
    if (PaintOver.IsHandled() || sDragSource) {
        Refresh(false);
        return;
    }
    for (const Rect& r : areas) {
        const int x = int(std::floor(r.Left)), y = int(std::floor(r.Top));
        RefreshRect(x, y, int(std::ceil(r.Left + r.Width)) - x,
                    int(std::ceil(r.Top + r.Height)) - y, false);
    }
}

// The pass holds the editor's lines lock throughout, owner events included.
void CodeEditField::drawContents(Graphics& g, Window* window, const std::vector<Rect>* areas) {
    if (mView.IsClosed())
        return;
    LinesLock lock(this);
    mEditing->UpdateIndentation();
    EditorPassInput in;
    in.hasFocus = hasFocus;
    in.trailingSuggestion = trailingSuggestion();
    in.suggestionX = AutocompleteSuggestionInsertionX();
    in.bracketOval = mOptions.HighlightMatchingBrackets;
    in.textDragSource = sDragSource != nullptr;
    in.caretPos = sDragSource ? mMouse->dragTextPos : mSel.caret;
    in.caretOverSelection = mMouse->dragTextSelection != nullptr;
    in.areas = areas;
    if (UseBackgroundColorForLine.IsHandled())
        in.hooks.lineBackground = [this](int64_t i, Color& c) {
            return UseBackgroundColorForLine.Raise(i, c);
        };
    if (PaintBelowLine.IsHandled())
        in.hooks.belowLine = [this](int64_t i, Graphics& G, int x, int y, int w, int h) {
            PaintBelowLine.Raise(i, G, x, y, w, h);
        };
    if (PaintAboveLine.IsHandled())
        in.hooks.aboveLine = [this](int64_t i, Graphics& G, int x, int y, int w, int h) {
            PaintAboveLine.Raise(i, G, x, y, w, h);
        };
    if (UseBookmarkIconForLine.IsHandled())
        in.hooks.bookmarkIcon = [this](int64_t i) { return UseBookmarkIconForLine.Raise(i); };
    if (PaintOver.IsHandled())
        in.paintOver = [this](Graphics& G, int gutterWidth) { PaintOver.Raise(G, gutterWidth); };
    mView.Paint(g, window, in);
}

std::shared_ptr<CodeEditFieldPrinter> CodeEditField::MakePrinter(Graphics& g) {
    g.TextFont = mStyle.TextFont;
    g.TextSize = double(mStyle.TextSize);
    g.Bold = g.Italic = g.Underline = false;
    return std::make_shared<CodeEditFieldPrinter>(&g, TextStorage(), lines(), mStyle.TextColor,
                                                  mStyle.DisplayInvisibleCharacters,
                                                  mStyle.IndentVisually);
}

void CodeEditField::getFieldXY(double& x, double& y) {
    if (!TrueWindow())
        throw NilObjectException();
    int sx = 0, sy = 0;
    LocalToScreen(0, 0, sx, sy);
    x = sx;
    y = sy;
}

Rect CodeEditField::InputCaretRect() {
    double x = 0, y = 0;
    XYAtCharPos(mSel.caret, x, y);
    const double height = TextHeight();
    return Rect{x, std::max(0.0, y - height), 1, height};
}
