// The paint pass: one pass per Paint event into a back buffer kept between
// passes, drawn by the EditorPainter from the view's own state and what the
// control adds (EditorPassInput); the owner's events reach the painter as
// its hooks. The buffer is copied to the screen (through a dimming overlay
// while a block is hovered), and the transient overlays (bracket oval,
// right margin, caret, the owner's drawing over everything) go straight
// onto the screen, so they last one pass.
//
// An exception from any step ends the pass at once with nothing cleared.
#include "editor/text/CodePoints.h"
#include "editor/text/DataRange.h"
#include "editor/view/EditorView.h"

#include <algorithm>
#include <cmath>

EditorPaintState EditorView::PaintState(const EditorPassInput& in) {
    const DocumentSelection& sel = mDocument->selection;
    const bool foldings = mStyle.EnableLineFoldings;
    EditorPaintState s;
    s.lines = mHost->ViewLines();
    s.storage = mHost->ViewStorage();
    s.gutterWidth = int(LineNumOffset());
    s.foldingWidth = int(FoldingOffset());
    s.textLeft = TextLeft();
    s.lineHeight = LineHeight();
    s.scrollTop = mScrollY;
    s.maxVisibleLines = foldings ? 0 : MaxVisibleLines();
    s.fullRefresh = mFullRefresh;
    s.invalidLines = InvalidLines();
    s.hasFocus = in.hasFocus;
    s.foldings = foldings;
    s.indentVisually = mStyle.IndentVisually;
    s.selStart = sel.start;
    s.selLength = sel.length;
    s.caretLine = sel.caretLine;
    s.trailingSuggestion = in.trailingSuggestion;
    s.suggestionX = in.suggestionX;
    s.highlightedRanges = mDocument->Markers().MadeRanges();
    s.matchingBlock = mMatchingBlock;
    s.bookmarks = mDocument->Markers().MadeBookmarkTable();
    s.blockStartImage = &EditorView::BlockStartImage;
    s.blockEndImage = &EditorView::BlockEndImage;
    s.blockFoldedImage = &EditorView::BlockFoldedImage;
    s.bookmarkImage = &EditorView::BookmarkImage;
    return s;
}

void EditorView::Paint(Graphics& g, Window* window, EditorPassInput& in) {
    if (g.Height() <= 0 || g.Width() <= 0)
        return;
    ++mPaintCount;
    mHost->ViewLines(); // made before the scroll bars below ask for it

    // The back buffer, remade with the size of the control.
    if (mPainter.EnsureBackBuffer(window, int(g.Width()), int(g.Height()))) {
        CalculateMaxHorizontalSB();
        CalculateMaxVerticalSB();
        InvalidateLine(-1);
    }
    const EditorPaintState state = PaintState(in);
    in.hooks.xyAtCharPos = [this](int64_t offset, int64_t line, double& x, double& y) {
        XYAtCharPos(offset, line, x, y);
    };
    const EditorPainter::Lines drawn = mPainter.PaintLines(g, window, state, in.hooks);
    VisibleLineRange()->SetOffset(drawn.first);
    VisibleLineRange()->SetLength(drawn.count);
    // Scroll and size as the pass drew them (the areas a later request
    // computes hold only for these). A pass given no areas drew elsewhere
    // than the screen: the screen then lags and is repainted whole next.
    mShown.valid = !state.foldings && in.areas;
    mShown.scrollX = mScrollX;
    mShown.scrollY = mScrollY;
    mShown.width = mHost->ViewWidth();
    mShown.height = mHost->ViewHeight();
    mShown.gutterWidth = state.gutterWidth;
    mShown.lineHeight = state.lineHeight;
    mShown.overAll = mMouseOverBlock || in.paintOver;
    mShown.oval = mShown.caret = Rect{};
    if (in.areas && !state.fullRefresh)
        AskForLinesOutside(*in.areas, drawn.drawn);

    PassPainted();
    if (mMatchingBlock) {
        InvalidateLine(mMatchingBlock->StartLine);
        mMatchingBlock.reset();
    }

    if (mMouseOverBlock) {
        const int x = int(mMouseOverBlock->Value(Variant("x")).DoubleValue());
        const int y = int(mMouseOverBlock->Value(Variant("y")).DoubleValue());
        const int w = int(mMouseOverBlock->Value(Variant("w")).DoubleValue());
        const int h = int(mMouseOverBlock->Value(Variant("h")).DoubleValue());
        mPainter.CopyWithBlockOutline(g, mHost->ViewWidth(), mHost->ViewHeight(),
                                      int(LineNumOffset()), x, y, w, h);
    } else {
        mPainter.Copy(g, in.areas);
    }

    // The transient overlays, on the screen only.
    const int gutterWidth = state.gutterWidth;
    if (mOvalX >= 0) {
        if (in.bracketOval) {
            EditorPainter::PaintBracketOval(g, mOvalX, mOvalY);
            mShown.oval = OvalBox(mOvalX, mOvalY);
        }
        SetBracketOval(-1, -1);
    }
    if (mStyle.DisplayRightMarginMarker && mStyle.RightMarginAtPixel >= 1) {
        const double x = double(mStyle.RightMarginAtPixel - mScrollX + mStyle.LeftMarginOffset +
                                int64_t(gutterWidth));
        g.DrawPicture(RightMarginLineImage(), x, 0, 1, g.Height(), 0, 0, 1, 1);
    }
    PaintCaret(g, in, gutterWidth);
    if (in.paintOver)
        in.paintOver(g, gutterWidth);
    mRepaintAsked = false;
    mCaretRepaintAsked = false;
}

void EditorView::PaintCaret(Graphics& g, const EditorPassInput& in, int gutterWidth) {
    if (!in.hasFocus && !in.textDragSource)
        return;
    const DocumentSelection& sel = mDocument->selection;
    if (sel.length > 0 && !in.caretOverSelection)
        return;
    if (!mCaretShown)
        return;
    double x = 0, y = 0;
    if (in.caretPos == sel.caret)
        XYAtCharPos(in.caretPos, sel.caretLine, x, y);
    else
        XYAtCharPos(in.caretPos, x, y);
    if (double(gutterWidth) > x || y < 0)
        return;
    EditorPainter::PaintCaretLine(g, x, y, LineHeight(), mStyle.CaretColor,
                                  mStyle.ThickInsertionPoint);
    mShown.caret = Rect{x - 4, y - LineHeight() - 1, 8, LineHeight() + 2};
}

PicturePtr EditorView::TextDragImage(const std::string& text, int maxWidth) {
    const std::u32string selected = CodePoints::Decode(text);
    std::string t = CodePoints::Encode(std::u32string_view(selected).substr(0, 200)) + " ";
    if (selected.size() > 200)
        t += "...";
    Graphics& m = Metrics();
    const int w = int(std::trunc(std::min<double>(m.StringWidth(t + " "), maxWidth)));
    const int h = int(std::trunc(m.StringHeight(t, w)));
    auto pic = std::make_shared<Picture>(std::max(1, w), std::max(1, h));
    Graphics& g = pic->GetGraphics();
    g.TextSize = double(mStyle.TextSize);
    g.TextFont = mStyle.TextFont;
    g.DrawString(t, 0, g.TextAscent(), w);
    return pic;
}
