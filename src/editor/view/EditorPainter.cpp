/*
 * Repaints the changed lines of an editor into a kept back buffer and then copies that buffer to
 * the screen, whole, by areas or dimmed around a block. EnsureBackBuffer has to come first, since
 * PaintLines and the copies use the buffer as it stands. Within a pass the gutter picture is
 * prepared, the lines are walked from the top with their gutter cells, and the gutter and frame go
 * on last. The selection and caret line just drawn are remembered, so the next pass can remove
 * their marks.
 */
#include "editor/view/EditorPainter.h"
#include "editor/view/TextLinePaint.h"

#include "editor/text/EditorHelpers.h"
#include "editor/view/EditorDrawing.h"
#include "platform/Dictionary.h"
#include "platform/gui/ColorScheme.h"

#include <algorithm>
#include <cmath>

namespace {
// A picture of the size, suited to the window when there is one.
PicturePtr CachingPicture(const Window* window, int width, int height) {
    // The fallback is held to at least 1 by 1, so a width or height of 0 still asks for a picture
    // with pixels.
    if (PicturePtr p = BitmapForCaching(window, width, height))
        return p;
    return std::make_shared<Picture>(std::max(1, width), std::max(1, height));
}
} // namespace

bool EditorPainter::EnsureBackBuffer(const Window* window, int width, int height) {
    if (mBackBuffer && mBackBuffer->Width() == width && mBackBuffer->Height() == height)
        return false;
    mBackBuffer = CachingPicture(window, width, height);
    return true;
}

EditorPainter::Lines EditorPainter::PaintLines(Graphics& g, const Window* window,
                                               const EditorPaintState& s,
                                               const EditorPaintHooks& hooks) {
    const LineManagerPtr& table = s.lines;
    Graphics& G = mBackBuffer->GetGraphics();
    const int width = int(g.Width());
    const int gutterWidth = s.gutterWidth;
    // Comes before the line loop, because PaintGutterCell draws into the picture that is made or
    // cleared here.
    PrepareGutter(G, window, s);

    // The selection as a band.
    auto sel = std::make_shared<CharSelection>(-1, -1, -1, -1, mStyle.TextSelectionColor);
    // Without a selection the band keeps -1 for its offset, length and lines. It is still stored
    // at the end of the pass, which replaces the selection drawn before.
    if (s.selLength > 0) {
        sel->SetOffset(s.selStart);
        sel->SetLength(s.selLength);
        sel->StartLine = table->getLineNumberForOffset(s.selStart, 0);
        sel->EndLine = table->getLineNumberForOffset(s.selStart + s.selLength, 0);
    }

    // The screen context needs the font as well as the buffer: PaintBracketOval sizes its oval
    // from the text height of the context it is given.
    for (Graphics* target : {&G, &g}) {
        target->TextSize = double(mStyle.TextSize);
        target->TextFont = mStyle.TextFont;
    }
    const int64_t x0 = s.textLeft;
    const double gHeight = G.TextHeight(), gAscent = G.TextAscent();
    const double lineHeight = s.lineHeight;
    // y is the bottom of the current line's text, not its top. With a text height of 14, an ascent
    // of 11 and a line height of 15, the first line has top 0 and baseline 11, the second y 29,
    // top 15 and baseline 26.
    double y = gHeight;

    int64_t first, last;
    if (s.foldings) {
        // With folding the scroll position counts shown lines, so it is turned into a table index.
        // The end stays open because hidden lines in between use up indexes but no height; the
        // height test in the loop stops the walk.
        first = table->getNumberOfLinesNeededToView(s.scrollTop);
        last = table->Count() - 1;
    } else {
        first = s.scrollTop;
        // The end is inclusive, one line more than fits whole, so that a line cut off by the
        // bottom edge is drawn too. From 10 with 20 visible lines the loop covers 10 to 30.
        last = std::min(table->Count() - 1, s.scrollTop + s.maxVisibleLines);
    }
    // A caret gone to another line takes its marks away from the line it
    // left and puts them on the new one, whatever moved it.
    const bool caretLineMoved = s.caretLine != mDrawnCaretLine;
    int64_t n = 0;
    std::vector<int64_t> drawn;
    std::vector<CharSelectionPtr> bands;
    for (int64_t i = first; i <= last; ++i) {
        // Hidden lines are counted as well, so first and count describe a range of table indexes,
        // not of rows. They skip the step of y below and so take no height.
        ++n;
        TextLinePtr line = table->getLine(i);
        if (!line->visible)
            continue;
        const bool paint =
            s.fullRefresh || (s.invalidLines && s.invalidLines->HasKey(Variant(i))) ||
            sel->IsLineIndexInRange(i) ||
            (mPreviouslyDrawnSelection && mPreviouslyDrawnSelection->IsLineIndexInRange(i)) ||
            (caretLineMoved && (i == s.caretLine || i == mDrawnCaretLine));
        if (paint) {
            drawn.push_back(i);
            const double top = y - gHeight;
            Color background = mStyle.BackColor;
            if (hooks.lineBackground) {
                // The hook gets a copy, so a colour it changes while answering false has no
                // effect.
                Color asked = background;
                if (hooks.lineBackground(i, asked))
                    background = asked;
            }
            G.ForeColor = background;
            G.FillRect(gutterWidth, int(top), width - gutterWidth, int(lineHeight));

            // The vector is reused from line to line and must be emptied here: without highlighted
            // ranges nothing else would drop the previous line's bands. The order of adding is the
            // order of painting, so the selection covers highlighted words and the matching
            // bracket covers the selection.
            bands.clear();
            if (s.highlightedRanges)
                bands = s.highlightedRanges->SelectionsForLine(i);
            line->AppendHighlightedWords(&bands, i);
            bands.push_back(sel);
            if (s.matchingBlock)
                bands.push_back(s.matchingBlock);
            for (const CharSelectionPtr& r : bands)
                if (r->IsLineIndexInRange(i))
                    PaintBand(G, *r, *line, i, top, s, hooks);

            const int boxTop = int(top), boxWidth = int(G.Width() - double(gutterWidth) - 1);
            if (hooks.belowLine)
                hooks.belowLine(i, G, gutterWidth, boxTop, boxWidth, int(lineHeight));
            const double baseline = y - (gHeight - gAscent);
            PaintTextLine(*line, s.storage.get(), G, double(x0), baseline, mStyle.TextColor,
                          mStyle.DisplayInvisibleCharacters, s.selStart, s.selLength, true,
                          s.indentVisually, sel->SelectionColor);
            if (hooks.aboveLine)
                hooks.aboveLine(i, G, gutterWidth, boxTop, boxWidth, int(lineHeight));
            if (line->folded) {
                TextLinePtr endLine = table->getLine(table->nextBlockEndLine(i, false));
                PicturePtr marker = EditorHelpers::FoldedTrailMarker();
                if (endLine) {
                    // The line object belongs to the shared table, so the italic is set just for
                    // this call and taken back at once.
                    endLine->Italic = true;
                    PaintTextLine(*endLine, s.storage.get(), G,
                                  double(x0) + double(line->TotalWidth()) +
                                      double(marker ? marker->Width() : 0) + 6,
                                  baseline, mStyle.TextColor, false, s.selStart, s.selLength, false,
                                  s.indentVisually, sel->SelectionColor);
                    endLine->Italic = false;
                }
            }
            if (s.selLength == 0 && s.caretLine == i && !s.trailingSuggestion.empty()) {
                G.ForeColor = ColorScheme::Current().suggestionText;
                G.DrawString(std::string(s.trailingSuggestion), s.suggestionX, baseline);
            }
            // Cells are redrawn just for repainted lines; the others keep their pixels in the
            // gutter picture.
            if (mStyle.DisplayLineNumbers)
                PaintGutterCell(*line, i, y, gHeight, s, hooks);
        }
        y += lineHeight;
        if (y - gHeight > G.Height())
            break;
    }

    // Below the last line.
    y -= gHeight;
    // After the loop y is the top of the next free row. The height is rounded up to match the
    // rounded-down start: with 100.5 of 200 filled, the area runs from 100 for 100 pixels and
    // leaves no strip at the bottom.
    if (G.Height() > y) {
        G.ForeColor = mStyle.BackColor;
        G.FillRect(gutterWidth, int(y), width - gutterWidth, int(std::ceil(G.Height() - y)));
    }
    mPreviouslyDrawnSelection = sel;
    mDrawnCaretLine = s.caretLine;

    // Goes over the finished lines, because text scrolled sideways and the rounded bands reach
    // left into the gutter's area. The frame follows so that the gutter does not cover its left
    // side.
    if (mStyle.DisplayLineNumbers && mGutter)
        G.DrawPicture(mGutter, 0, 0);
    if (mStyle.Border) {
        G.ForeColor = mStyle.BorderColor;
        G.DrawRect(0, 0, int(G.Width()), int(G.Height()));
    }
    return Lines{first, n, std::move(drawn)};
}

void EditorPainter::PaintBand(Graphics& G, const CharSelection& r, TextLine& line, int64_t i,
                              double top, const EditorPaintState& s,
                              const EditorPaintHooks& hooks) {
    // Without the focus the selection is a shade of the background: darker,
    // or lighter on a dark background.
    const Color unfocused = ColorScheme::IsDark()
                                ? EditorHelpers::LighterColor(mStyle.BackColor, 30)
                                : EditorHelpers::DarkerColor(mStyle.BackColor, 30);
    G.ForeColor = (s.hasFocus || !r.LosesFocus) ? r.SelectionColor : unfocused;
    const int gutterWidth = s.gutterWidth;
    const int t = int(top), h = int(s.lineHeight);
    const int right = int(G.Width());
    // The line is passed along with the offset, so the mapping need not look it up again.
    auto xAt = [&](int64_t offset) {
        double x = 0, y = 0;
        hooks.xyAtCharPos(offset, i, x, y);
        return int(x);
    };
    // A band over several lines is drawn in parts: lines in the middle from the gutter on, the
    // first from its offset to the right edge, the last from the gutter to its end offset. A band
    // within one line falls through to the last branch.
    if (r.StartLine < i && i < r.EndLine) {
        G.FillRect(gutterWidth, t, right - int(line.VisualIndent(s.indentVisually)), h);
    } else if (i == r.StartLine && r.StartLine != r.EndLine) {
        const int x = xAt(r.Offset());
        // The shape runs 10 pixels past the right edge, so its right corners are cut off and just
        // the left ones look round. With x at 100 and an edge at 500 it ends at 510. The last line
        // does the same to the left, under the gutter.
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

void EditorPainter::PrepareGutter(Graphics& G, const Window* window, const EditorPaintState& s) {
    if (!mStyle.DisplayLineNumbers)
        return;
    const int w = s.gutterWidth;
    const int f = s.foldingWidth;
    const int h = int(G.Height());
    bool fresh = false;
    // The width changes too, for instance when the line count gains a digit, and the old picture
    // would then not fit. A new picture starts without fonts, so they are set along with it.
    if (!mGutter || mGutter->Height() != h || mGutter->Width() != w) {
        mGutter = CachingPicture(window, w, h);
        Graphics& gg = mGutter->GetGraphics();
        gg.TextFont = mStyle.LineNumbersTextFont;
        gg.TextSize = double(mStyle.LineNumbersTextSize);
        fresh = true;
    }
    // The cells already painted stay when nothing moved. Clearing after a scroll wipes the cells
    // of unmarked lines as well, so a scroll has to come with a full refresh;
    // EditorView::ChangeScrollValues marks one.
    if (!fresh && !s.fullRefresh && s.scrollTop == mLastDrawnTopLine)
        return;
    Graphics& gg = mGutter->GetGraphics();
    gg.ForeColor = EditorHelpers::LighterColor(mStyle.GutterBackgroundColor, 10);
    // With a gutter of 50 and a folding column of 14, numbers get 0 to 35, the folding column 36
    // to 49, and the separation line is drawn over column 49.
    gg.FillRect(w - f, 0, f, h);
    gg.ForeColor = mStyle.GutterBackgroundColor;
    gg.FillRect(0, 0, w - f, h);
    gg.ForeColor = mStyle.GutterSeparationLineColor;
    gg.DrawLine(w - 1, 0, w - 1, h);
    mLastDrawnTopLine = s.scrollTop;
}

void EditorPainter::PaintGutterCell(TextLine& line, int64_t i, double y, double gHeight,
                                    const EditorPaintState& s, const EditorPaintHooks& hooks) {
    if (!mGutter)
        return;
    Graphics& gg = mGutter->GetGraphics();
    const int w = s.gutterWidth;
    const int f = s.foldingWidth;
    const double lineHeight = s.lineHeight;
    const double top = y - gHeight;
    const int t = int(top), h = int(lineHeight);
    if (s.foldings) {
        gg.ForeColor = EditorHelpers::LighterColor(mStyle.GutterBackgroundColor, 10);
        // Shifted one pixel left so that the separation line survives: with widths 50 and 14 this
        // fills 35 to 48 and leaves 49 alone.
        gg.FillRect(w - f - 1, t, f, h);
    }
    if (s.caretLine == i) {
        // The caret line's number stands out: on a darker band in bold
        // black, or in the dark scheme on a lighter band in the text colour.
        const ColorScheme::Palette& scheme = ColorScheme::Current();
        gg.ForeColor = scheme.dark ? EditorHelpers::LighterColor(mStyle.GutterBackgroundColor, 20)
                                   : EditorHelpers::DarkerColor(mStyle.GutterBackgroundColor, 20);
        gg.FillRect(0, t, w - 1 - f, h);
        gg.Bold = true;
        gg.ForeColor = scheme.editorText;
    } else {
        gg.ForeColor = mStyle.GutterBackgroundColor;
        gg.FillRect(0, t, w - 1 - f, h);
    }
    if (mStyle.DisplayDirtyLines && line.isDirty) {
        // On the caret line the number is drawn with the colour set above, so the dirty mark has
        // to give it back.
        const Color keep = gg.ForeColor;
        gg.ForeColor = mStyle.DirtyLinesColor;
        gg.FillRect(w - 4, t, 3, h);
        gg.ForeColor = keep;
    }
    if (s.bookmarks && s.bookmarks->HasKey(Variant(i))) {
        PicturePtr pic;
        if (hooks.bookmarkIcon)
            pic = hooks.bookmarkIcon(i);
        if (!pic && s.bookmarkImage)
            pic = s.bookmarkImage();
        if (pic)
            gg.DrawPicture(pic, 0, top + (gHeight - pic->Height()) / 2);
    }
    // A line's icon takes the place of its number.
    if (PicturePtr icon = line.icon()) {
        gg.DrawPicture(icon, double(w - icon->Width() - 2 - f),
                       top + (gHeight - icon->Height()) / 2);
    } else {
        if (s.caretLine != i)
            gg.ForeColor = mStyle.LineNumbersColor;
        const std::string text = std::to_string(i + 1);
        // Right-aligned two pixels before the folding column. With widths 50 and 14 and a text 12
        // wide, the number runs from 22 to 34. Measuring happens with bold already on for the
        // caret line, so its wider number ends at the same place.
        gg.DrawString(text, double(w - 2 - f) - gg.StringWidth(text),
                      y - (lineHeight - gg.TextAscent()) / 2);
    }
    if (s.foldings) {
        PicturePtr pic;
        // A line that both starts and ends a block shows the start marker. The picture sources are
        // called without a test, so a state with foldings on must set the three block sources.
        if (line.isBlockStart(nullptr))
            pic = line.folded ? s.blockFoldedImage() : s.blockStartImage();
        else if (line.isBlockEnd(nullptr))
            pic = s.blockEndImage();
        if (pic)
            gg.DrawPicture(pic, double(w - pic->Width() - 2),
                           (y - lineHeight) + (lineHeight - pic->Height()) / 2 + 1);
    }
    // The gutter context is shared by the cells, and bold left on would carry over to the next
    // line's number.
    gg.Bold = false;
}

// ---- Onto the screen.

void EditorPainter::Copy(Graphics& g, const std::vector<Rect>* areas) {
    const double w = std::min(g.Width(), double(mBackBuffer->Width()));
    const double h = std::min(g.Height(), double(mBackBuffer->Height()));
    // Areas are copied pixel for pixel, which needs a buffer at least as large as the context. A
    // smaller one is stretched over the whole context instead.
    if (!areas || w != g.Width() || h != g.Height()) {
        g.DrawPicture(mBackBuffer, 0, 0, g.Width(), g.Height(), 0, 0, mBackBuffer->Width(),
                      mBackBuffer->Height());
        return;
    }
    for (const Rect& r : *areas) {
        // Edges are rounded outward so that partly touched pixels are copied: left 10.4 with width
        // 5.2 copies 10 to 16. Clamping leaves areas outside the view empty, and those are
        // skipped.
        const double x0 = std::clamp(std::floor(r.Left), 0.0, w);
        const double y0 = std::clamp(std::floor(r.Top), 0.0, h);
        const double x1 = std::clamp(std::ceil(r.Left + r.Width), 0.0, w);
        const double y1 = std::clamp(std::ceil(r.Top + r.Height), 0.0, h);
        if (x1 > x0 && y1 > y0)
            g.DrawPicture(mBackBuffer, x0, y0, x1 - x0, y1 - y0, x0, y0, x1 - x0, y1 - y0);
    }
}

void EditorPainter::CopyWithBlockOutline(Graphics& g, int width, int height, int gutterWidth, int x,
                                         int y, int w, int h) {
    // The dimming is composed in a temporary picture, so the back buffer stays undimmed and a
    // later Copy shows the plain text again.
    auto tmp = std::make_shared<Picture>(int(g.Width()), int(g.Height()));
    Graphics& T = tmp->GetGraphics();
    T.DrawPicture(mBackBuffer, 0, 0, width, height, 0, 0, width, height);
    auto ov = std::make_shared<Picture>(std::max(1, width - gutterWidth), std::max(1, height));
    Graphics& og = ov->GetGraphics();
    og.ForeColor = Color::FromRGB(0x000000);
    og.FillRect(0, 0, ov->Width(), ov->Height());
    // The overlay is black and its mask decides how much of it shows: lighter values let more of
    // the text through. White inside the block leaves it as it is, grey dims the rest, and darker
    // strokes form the outline. The block's x starts at the text area because the overlay is laid
    // at gutterWidth.
    Graphics& M = ov->Mask(true)->GetGraphics();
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

void EditorPainter::PaintBracketOval(Graphics& g, double x, double y) {
    g.PenWidth = 2;
    g.PenHeight = 2;
    g.ForeColor = ColorScheme::Current().bracketOval;
    const double th = g.TextHeight();
    // With a text height of 14, a bracket 6 wide and the point 100, 50, the oval is 18 by 18 at
    // 95, 35. EditorView::OvalBox must stay large enough to hold it.
    g.DrawOval(int(x - 2 - g.StringWidth("(") / 2), int(y - th - 1), int(th + 4), int(th + 4));
    g.PenWidth = 1;
    g.PenHeight = 1;
}

void EditorPainter::PaintCaretLine(Graphics& g, double x, double y, double height, Color color,
                                   bool thick) {
    g.ForeColor = color;
    if (thick)
        g.PenWidth = 2;
    const int h = int(height);
    // y is the bottom of the line, as XYAtCharPos gives it. For x 100, y 45 and height 15 the
    // stroke stands at 99 from 44 up to 31.
    g.DrawLine(int(x) - 1, int(y) - 1, int(x) - 1, int(y) - h + 1);
    g.PenWidth = 1;
}
