// The paint pass: one pass per Paint event into a back buffer kept between
// passes. Only the lines marked invalid (all of them on a full refresh) and
// the lines of the current and the previous selection are redrawn; every
// other pixel comes from the buffer. Each redrawn line gets, in order, its
// background, its coloured bands (highlighted ranges, the line's own
// background words, the selection, the one-shot bracket highlight), the
// owner's PaintBelowLine, its text, PaintAboveLine, the closing line of a
// folded block, the trailing suggestion and its gutter cell. The gutter is
// a picture of its own composed into the buffer; the buffer is copied to
// the screen (through a dimming overlay while a block is hovered), and the
// transient overlays (bracket oval, right margin, caret, PaintOver) go
// straight onto the screen, so they last one pass.
//
// The pass holds the editor's lines lock throughout, owner events included.
// An exception from any step ends the pass at once with nothing cleared.
#include "editor/control/CodeEditField.h"
#include "editor/text/EditorHelpers.h"
#include "editor/view/EditorDrawing.h"
#include "platform/gui/Window.h"

#include <algorithm>
#include <cmath>

namespace {
// A picture of the size, suited to the window when there is one.
PicturePtr CachingPicture(const Window* window, int width, int height) {
    if (PicturePtr p = BitmapForCaching(window, width, height))
        return p;
    return std::make_shared<Picture>(std::max(1, width), std::max(1, height));
}
} // namespace

void CodeEditField::Event_Paint(Graphics& g, const std::vector<Rect>&) {
    drawContents(g, TrueWindow());
}

void CodeEditField::drawContents(Graphics& g) {
    drawContents(g, TrueWindow());
}

void CodeEditField::drawContents(Graphics& g, Window* window) {
    if (mWindowIsClosing)
        return;
    LinesLock lock(this);
    updateIndentation();
    if (g.Height() <= 0 || g.Width() <= 0)
        return;
    ++mPaintCount;
    LineManagerPtr table = lines();
    GapBufferPtr storage = TextStorage();

    // The back buffer, remade with the size of the control.
    const int width = int(g.Width()), height = int(g.Height());
    if (!mBackBuffer || mBackBuffer->Width() != width || mBackBuffer->Height() != height) {
        mBackBuffer = CachingPicture(window, width, height);
        CalculateMaxHorizontalSB();
        CalculateMaxVerticalSB();
        InvalidateAllLines();
    }
    Graphics& G = mBackBuffer->GetGraphics();
    const int gutterWidth = int(LineNumOffset());
    prepareGutter(G, window);

    // The selection as a band.
    auto sel = std::make_shared<CharSelection>(-1, -1, -1, -1, mTextselectioncolor);
    if (mSel.length > 0) {
        sel->SetOffset(mSel.start);
        sel->SetLength(mSel.length);
        sel->StartLine = table->getLineNumberForOffset(mSel.start, 0);
        sel->EndLine = table->getLineNumberForOffset(mSel.start + mSel.length, 0);
    }

    for (Graphics* target : {&G, &g}) {
        target->TextSize = double(mTextSize);
        target->TextFont = mTextFont;
    }
    const int64_t x0 = textLeft();
    const double gHeight = G.TextHeight(), gAscent = G.TextAscent();
    const double lineHeight = TextHeight();
    double y = gHeight;

    int64_t first, last;
    if (mEnablelinefoldings) {
        first = table->getNumberOfLinesNeededToView(mscrollPosition);
        last = table->Count() - 1;
    } else {
        first = mscrollPosition;
        last = std::min(table->Count() - 1, mscrollPosition + MaxVisibleLines());
    }
    const bool ownerBackground = UseBackgroundColorForLine.IsHandled();
    int64_t n = 0;
    std::vector<CharSelectionPtr> bands;
    for (int64_t i = first; i <= last; ++i) {
        ++n;
        TextLinePtr line = table->getLine(i);
        if (!line->visible)
            continue;
        const bool paint =
            fullRefresh || (mInvalidLines && mInvalidLines->HasKey(Variant(i))) ||
            sel->IsLineIndexInRange(i) ||
            (previouslyDrawnSelection && previouslyDrawnSelection->IsLineIndexInRange(i));
        if (paint) {
            const double top = y - gHeight;
            Color background = mBackColor;
            if (ownerBackground) {
                Color asked = background;
                if (UseBackgroundColorForLine.Raise(i, asked))
                    background = asked;
            }
            G.ForeColor = background;
            G.FillRect(gutterWidth, int(top), width - gutterWidth, int(lineHeight));

            bands.clear();
            if (mHighlightedRanges)
                bands = mHighlightedRanges->SelectionsForLine(i);
            line->AppendHighlightedWords(&bands, i);
            bands.push_back(sel);
            if (MatchingBlockHighlight)
                bands.push_back(MatchingBlockHighlight);
            for (const CharSelectionPtr& r : bands)
                if (r->IsLineIndexInRange(i))
                    paintBand(G, *r, *line, i, top);

            const int boxTop = int(top), boxWidth = int(G.Width() - double(gutterWidth) - 1);
            if (PaintBelowLine.IsHandled())
                PaintBelowLine.Raise(i, G, gutterWidth, boxTop, boxWidth, int(lineHeight));
            const double baseline = y - (gHeight - gAscent);
            line->Paint(storage.get(), G, double(x0), baseline, mTextColor,
                        mDisplayInvisibleCharacters, mSel.start, mSel.length, true,
                        mIndentVisually);
            if (PaintAboveLine.IsHandled())
                PaintAboveLine.Raise(i, G, gutterWidth, boxTop, boxWidth, int(lineHeight));
            if (line->folded) {
                TextLinePtr endLine = table->getLine(table->nextBlockEndLine(i, false));
                PicturePtr marker = EditorHelpers::FoldedTrailMarker();
                if (endLine) {
                    endLine->Italic = true;
                    endLine->Paint(storage.get(), G,
                                   double(x0) + double(line->TotalWidth()) +
                                       double(marker ? marker->Width() : 0) + 6,
                                   baseline, mTextColor, false, mSel.start, mSel.length, false,
                                   mIndentVisually);
                    endLine->Italic = false;
                }
            }
            if (mSel.length == 0 && mSel.caretLine == i && !trailingSuggestion.empty()) {
                G.ForeColor = Color::FromRGB(0xAAAAAA);
                G.DrawString(trailingSuggestion, AutocompleteSuggestionInsertionX, baseline);
            }
            if (mDisplayLineNumbers)
                paintGutterCell(*line, i, y, gHeight);
        }
        y += lineHeight;
        if (y - gHeight > G.Height())
            break;
    }
    VisibleLineRange()->SetOffset(first);
    VisibleLineRange()->SetLength(n);

    // Below the last line.
    y -= gHeight;
    if (G.Height() > y) {
        G.ForeColor = mBackColor;
        G.FillRect(gutterWidth, int(y), width - gutterWidth, int(std::ceil(G.Height() - y)));
    }

    // A fresh table rather than a cleared one: a table that once held every
    // line of a large text (after loading it) would keep its size, and
    // clearing it would cost that much on every pass.
    if (mInvalidLines && mInvalidLines->Count() > 0)
        mInvalidLines = Dictionary::Create();
    fullRefresh = false;
    previouslyDrawnSelection = sel;
    if (MatchingBlockHighlight) {
        InvalidateLine(MatchingBlockHighlight->StartLine);
        MatchingBlockHighlight.reset();
    }

    if (mDisplayLineNumbers && Gutter)
        G.DrawPicture(Gutter, 0, 0);
    if (mDrawFrame) {
        G.ForeColor = mFrameColor;
        G.DrawRect(0, 0, int(G.Width()), int(G.Height()));
    }

    if (MouseOverBlock)
        copyWithBlockOutline(g);
    else
        g.DrawPicture(mBackBuffer, 0, 0, g.Width(), g.Height(), 0, 0, mBackBuffer->Width(),
                      mBackBuffer->Height());

    // The transient overlays, on the screen only.
    if (blockBeginPosX >= 0) {
        PaintHighlightedBlock(g);
        blockBeginPosX = -1;
        blockBeginPosY = -1;
    }
    if (mDisplayrightmarginmarker && RightMarginAtPixel() >= 1) {
        const double x = double(RightMarginAtPixel() - mScrollPositionX + mLeftMarginOffset +
                                int64_t(gutterWidth));
        g.DrawPicture(RightMarginLineImage(), x, 0, 1, g.Height(), 0, 0, 1, 1);
    }
    PaintCaret(DragSource ? DragTextPos : mSel.caret, g, gutterWidth);
    if (PaintOver.IsHandled())
        PaintOver.Raise(g, gutterWidth);
    mRedrawEverything = false;
    mRedrawCaret = false;
}

void CodeEditField::paintBand(Graphics& G, const CharSelection& r, TextLine& line, int64_t i,
                              double top) {
    G.ForeColor =
        (hasFocus || !r.LosesFocus) ? r.SelectionColor : EditorHelpers::DarkerColor(mBackColor, 30);
    const int gutterWidth = int(LineNumOffset());
    const int t = int(top), h = int(TextHeight());
    const int right = int(G.Width());
    auto xAt = [&](int64_t offset) {
        double x = 0, y = 0;
        XYAtCharPos(offset, i, x, y);
        return int(x);
    };
    if (r.StartLine < i && i < r.EndLine) {
        G.FillRect(gutterWidth, t, right - int(line.VisualIndent(mIndentVisually)), h);
    } else if (i == r.StartLine && r.StartLine != r.EndLine) {
        const int x = xAt(r.Offset());
        if (r.Rounded)
            G.FillRoundRect(x, t, right - x + 10, h, 8, 8);
        else
            G.FillRect(x, t, right - x, h);
    } else if (i == r.EndLine && r.StartLine != r.EndLine) {
        const int x = xAt(r.EndOffset());
        if (r.Rounded)
            G.FillRoundRect(gutterWidth - 10, t, x - gutterWidth + 10, h, 8, 8);
        else
            G.FillRect(gutterWidth, t, x - gutterWidth, h);
    } else {
        const int x1 = xAt(r.Offset()), x2 = xAt(r.EndOffset());
        if (r.Rounded)
            G.FillRoundRect(x1, t, x2 - x1, h, 8, 8);
        else
            G.FillRect(x1, t, x2 - x1, h);
    }
}

// ---- The gutter.

void CodeEditField::prepareGutter(Graphics& G, Window* window) {
    if (!mDisplayLineNumbers)
        return;
    const int w = int(LineNumOffset());
    const int f = int(FoldingOffset());
    const int h = int(G.Height());
    bool fresh = false;
    if (!Gutter || Gutter->Height() != h || Gutter->Width() != w) {
        Gutter = CachingPicture(window, w, h);
        Graphics& gg = Gutter->GetGraphics();
        gg.TextFont = mLinenumberstextfont;
        gg.TextSize = double(mLinenumberstextsize);
        fresh = true;
    }
    if (!fresh && !fullRefresh && mscrollPosition == lastDrawnTopLine)
        return;
    Graphics& gg = Gutter->GetGraphics();
    gg.ForeColor = EditorHelpers::LighterColor(mGutterBackgroundColor, 10);
    gg.FillRect(w - f, 0, f, h);
    gg.ForeColor = mGutterBackgroundColor;
    gg.FillRect(0, 0, w - f, h);
    gg.ForeColor = mGutterSeparationLineColor;
    gg.DrawLine(w - 1, 0, w - 1, h);
    lastDrawnTopLine = mscrollPosition;
}

void CodeEditField::paintGutterCell(TextLine& line, int64_t i, double y, double gHeight) {
    if (!Gutter)
        return;
    Graphics& gg = Gutter->GetGraphics();
    const int w = int(LineNumOffset());
    const int f = int(FoldingOffset());
    const double lineHeight = TextHeight();
    const double top = y - gHeight;
    const int t = int(top), h = int(lineHeight);
    if (mEnablelinefoldings) {
        gg.ForeColor = EditorHelpers::LighterColor(mGutterBackgroundColor, 10);
        gg.FillRect(w - f - 1, t, f, h);
    }
    if (mSel.caretLine == i) {
        gg.ForeColor = EditorHelpers::DarkerColor(mGutterBackgroundColor, 20);
        gg.FillRect(0, t, w - 1 - f, h);
        gg.Bold = true;
        gg.ForeColor = Color::FromRGB(0x000000);
    } else {
        gg.ForeColor = mGutterBackgroundColor;
        gg.FillRect(0, t, w - 1 - f, h);
    }
    if (mDisplaydirtylines && line.isDirty) {
        const Color keep = gg.ForeColor;
        gg.ForeColor = mDirtylinescolor;
        gg.FillRect(w - 4, t, 3, h);
        gg.ForeColor = keep;
    }
    if (mBookmarkTable && mBookmarkTable->HasKey(Variant(i))) {
        PicturePtr pic;
        if (UseBookmarkIconForLine.IsHandled())
            pic = UseBookmarkIconForLine.Raise(i);
        if (!pic)
            pic = BookmarkImage();
        if (pic)
            gg.DrawPicture(pic, 0, top + (gHeight - pic->Height()) / 2);
    }
    if (PicturePtr icon = line.icon()) {
        gg.DrawPicture(icon, double(w - icon->Width() - 2 - f),
                       top + (gHeight - icon->Height()) / 2);
    } else {
        if (mSel.caretLine != i)
            gg.ForeColor = mLineNumbersColor;
        const std::string s = std::to_string(i + 1);
        gg.DrawString(s, double(w - 2 - f) - gg.StringWidth(s),
                      y - (lineHeight - gg.TextAscent()) / 2);
    }
    if (mEnablelinefoldings) {
        PicturePtr pic;
        if (line.isBlockStart(nullptr))
            pic = line.folded ? BlockFoldedImage() : BlockStartImage();
        else if (line.isBlockEnd(nullptr))
            pic = BlockEndImage();
        if (pic)
            gg.DrawPicture(pic, double(w - pic->Width() - 2),
                           (y - lineHeight) + (lineHeight - pic->Height()) / 2 + 1);
    }
    gg.Bold = false;
}

void CodeEditField::copyWithBlockOutline(Graphics& g) {
    const int width = int(Width()), height = int(Height());
    const int gutterWidth = int(LineNumOffset());
    auto tmp = std::make_shared<Picture>(int(g.Width()), int(g.Height()));
    Graphics& T = tmp->GetGraphics();
    T.DrawPicture(mBackBuffer, 0, 0, width, height, 0, 0, width, height);
    auto ov = std::make_shared<Picture>(std::max(1, width - gutterWidth), std::max(1, height));
    Graphics& og = ov->GetGraphics();
    og.ForeColor = Color::FromRGB(0x000000);
    og.FillRect(0, 0, ov->Width(), ov->Height());
    Graphics& M = ov->Mask(true)->GetGraphics();
    const int x = int(MouseOverBlock->Value(Variant("x")).DoubleValue());
    const int y = int(MouseOverBlock->Value(Variant("y")).DoubleValue());
    const int w = int(MouseOverBlock->Value(Variant("w")).DoubleValue());
    const int h = int(MouseOverBlock->Value(Variant("h")).DoubleValue());
    M.ForeColor = Color::FromRGB(0xAAAAAA);
    M.FillRect(0, 0, ov->Width(), ov->Height());
    M.ForeColor = Color::FromRGB(0xFFFFFF);
    M.FillRoundRect(x + 1, y + 1, w - 2, h - 2, 10, 10);
    M.ForeColor = Color::FromRGB(0xA0A0A0);
    M.DrawRoundRect(x, y, w, h, 6, 6);
    M.ForeColor = Color::FromRGB(0x999999);
    M.DrawRoundRect(x, y, w, h, 8, 8);
    M.DrawRoundRect(x + 1, y + 1, w - 2, h - 2, 10, 10);
    M.ForeColor = Color::FromRGB(0x888888);
    M.DrawRoundRect(x, y, w, h, 10, 10);
    M.DrawRoundRect(x + 1, y + 1, w - 2, h - 2, 8, 8);
    T.DrawPicture(ov, gutterWidth, 0);
    g.DrawPicture(tmp, 0, 0, width, height, 0, 0, width, height);
}

// ---- Overlays.

void CodeEditField::PaintHighlightedBlock(Graphics& g) {
    if (!HighlightMatchingBrackets)
        return;
    g.PenWidth = 2;
    g.PenHeight = 2;
    g.ForeColor = Color::FromRGB(0x4444FF);
    const double th = g.TextHeight();
    g.DrawOval(int(blockBeginPosX - 2 - g.StringWidth("(") / 2), int(blockBeginPosY - th - 1),
               int(th + 4), int(th + 4));
    g.PenWidth = 1;
    g.PenHeight = 1;
}

void CodeEditField::PaintCaret(int64_t pos, Graphics& g, int gutterWidth) {
    if (!hasFocus && !DragSource)
        return;
    if (mSel.length > 0 && !DragTextSelection)
        return;
    CaretState = !CaretState;
    if (CaretState)
        return;
    double x = 0, y = 0;
    if (pos == mSel.caret)
        XYAtCharPos(pos, mSel.caretLine, x, y);
    else
        XYAtCharPos(pos, x, y);
    if (double(gutterWidth) > x || y < 0)
        return;
    g.ForeColor = mCaretColor;
    if (mThickInsertionPoint)
        g.PenWidth = 2;
    const int h = int(TextHeight());
    g.DrawLine(int(x) - 1, int(y) - 1, int(x) - 1, int(y) - h + 1);
    g.PenWidth = 1;
}
