// The paint pass: one pass per Paint event into a back buffer kept between
// passes, drawn by the view's EditorPainter from what the control fills in
// an EditorPaintState; the owner's events reach the painter as its hooks.
// The buffer is copied to the screen (through a dimming overlay while a
// block is hovered), and the transient overlays (bracket oval, right
// margin, caret, PaintOver) go straight onto the screen, so they last one
// pass.
//
// The pass holds the editor's lines lock throughout, owner events included.
// An exception from any step ends the pass at once with nothing cleared.
#include "editor/control/CodeEditField.h"
#include "editor/view/EditorPainter.h"
#include "platform/Dictionary.h"
#include "platform/gui/Window.h"

void CodeEditField::Event_Paint(Graphics& g, const std::vector<Rect>&) {
    drawContents(g, TrueWindow());
}

void CodeEditField::drawContents(Graphics& g) {
    drawContents(g, TrueWindow());
}

EditorPainter& CodeEditField::painter() {
    return mView.Painter();
}

EditorPaintState CodeEditField::paintState() {
    EditorPaintState s;
    s.lines = lines();
    s.storage = TextStorage();
    s.gutterWidth = int(LineNumOffset());
    s.foldingWidth = int(FoldingOffset());
    s.textLeft = textLeft();
    s.lineHeight = TextHeight();
    s.scrollTop = mView.ScrollY();
    s.maxVisibleLines = mEnablelinefoldings ? 0 : MaxVisibleLines();
    s.fullRefresh = mView.FullRefresh();
    s.invalidLines = mView.InvalidLines();
    s.hasFocus = hasFocus;
    s.foldings = mEnablelinefoldings;
    s.indentVisually = mIndentVisually;
    s.selStart = mSel.start;
    s.selLength = mSel.length;
    s.caretLine = mSel.caretLine;
    s.trailingSuggestion = trailingSuggestion();
    s.suggestionX = AutocompleteSuggestionInsertionX();
    s.highlightedRanges = mDocument->Markers().MadeRanges();
    s.matchingBlock = mMatchingBlockHighlight;
    s.bookmarks = mDocument->Markers().MadeBookmarkTable();
    s.blockStartImage = &CodeEditField::BlockStartImage;
    s.blockEndImage = &CodeEditField::BlockEndImage;
    s.blockFoldedImage = &CodeEditField::BlockFoldedImage;
    s.bookmarkImage = &CodeEditField::BookmarkImage;
    return s;
}

void CodeEditField::drawContents(Graphics& g, Window* window) {
    if (mWindowIsClosing)
        return;
    LinesLock lock(this);
    updateIndentation();
    if (g.Height() <= 0 || g.Width() <= 0)
        return;
    ++mPaintCount;
    lines(); // made before the scroll bars below ask for it

    // The back buffer, remade with the size of the control.
    if (painter().EnsureBackBuffer(window, int(g.Width()), int(g.Height()))) {
        CalculateMaxHorizontalSB();
        CalculateMaxVerticalSB();
        InvalidateAllLines();
    }
    const EditorPaintState state = paintState();
    EditorPaintHooks hooks;
    if (UseBackgroundColorForLine.IsHandled())
        hooks.lineBackground = [this](int64_t i, Color& c) {
            return UseBackgroundColorForLine.Raise(i, c);
        };
    if (PaintBelowLine.IsHandled())
        hooks.belowLine = [this](int64_t i, Graphics& G, int x, int y, int w, int h) {
            PaintBelowLine.Raise(i, G, x, y, w, h);
        };
    if (PaintAboveLine.IsHandled())
        hooks.aboveLine = [this](int64_t i, Graphics& G, int x, int y, int w, int h) {
            PaintAboveLine.Raise(i, G, x, y, w, h);
        };
    if (UseBookmarkIconForLine.IsHandled())
        hooks.bookmarkIcon = [this](int64_t i) { return UseBookmarkIconForLine.Raise(i); };
    hooks.xyAtCharPos = [this](int64_t offset, int64_t line, double& x, double& y) {
        XYAtCharPos(offset, line, x, y);
    };
    const EditorPainter::Lines drawn = painter().PaintLines(g, window, state, hooks);
    VisibleLineRange()->SetOffset(drawn.first);
    VisibleLineRange()->SetLength(drawn.count);

    mView.PassPainted();
    if (mMatchingBlockHighlight) {
        InvalidateLine(mMatchingBlockHighlight->StartLine);
        mMatchingBlockHighlight.reset();
    }

    if (mMouseOverBlock)
        copyWithBlockOutline(g);
    else
        painter().Copy(g);

    // The transient overlays, on the screen only.
    const int gutterWidth = state.gutterWidth;
    if (mView.BracketOvalX() >= 0) {
        PaintHighlightedBlock(g);
        mView.SetBracketOval(-1, -1);
    }
    if (mStyle.DisplayRightMarginMarker && RightMarginAtPixel() >= 1) {
        const double x = double(RightMarginAtPixel() - mView.ScrollX() + mStyle.LeftMarginOffset +
                                int64_t(gutterWidth));
        g.DrawPicture(RightMarginLineImage(), x, 0, 1, g.Height(), 0, 0, 1, 1);
    }
    PaintCaret(sDragSource ? mMouse->dragTextPos : mSel.caret, g, gutterWidth);
    if (PaintOver.IsHandled())
        PaintOver.Raise(g, gutterWidth);
    mView.SetRepaintAsked(false);
    mView.SetCaretRepaintAsked(false);
}

void CodeEditField::copyWithBlockOutline(Graphics& g) {
    const int x = int(mMouseOverBlock->Value(Variant("x")).DoubleValue());
    const int y = int(mMouseOverBlock->Value(Variant("y")).DoubleValue());
    const int w = int(mMouseOverBlock->Value(Variant("w")).DoubleValue());
    const int h = int(mMouseOverBlock->Value(Variant("h")).DoubleValue());
    painter().CopyWithBlockOutline(g, int(Width()), int(Height()), int(LineNumOffset()), x, y, w,
                                   h);
}

// ---- Overlays.

void CodeEditField::PaintHighlightedBlock(Graphics& g) {
    if (!mOptions.HighlightMatchingBrackets)
        return;
    EditorPainter::PaintBracketOval(g, mView.BracketOvalX(), mView.BracketOvalY());
}

void CodeEditField::PaintCaret(int64_t pos, Graphics& g, int gutterWidth) {
    if (!hasFocus && !sDragSource)
        return;
    if (mSel.length > 0 && !mMouse->dragTextSelection)
        return;
    mView.FlipCaretPhase();
    if (mView.CaretPhase())
        return;
    double x = 0, y = 0;
    if (pos == mSel.caret)
        XYAtCharPos(pos, mSel.caretLine, x, y);
    else
        XYAtCharPos(pos, x, y);
    if (double(gutterWidth) > x || y < 0)
        return;
    EditorPainter::PaintCaretLine(g, x, y, TextHeight(), mStyle.CaretColor,
                                  mStyle.ThickInsertionPoint);
}
