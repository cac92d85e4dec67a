/*
 * Keeps an editor's scroll position, layout measures and overlays, and decides which parts of the
 * view need painting. Edits and scrolling mark lines with InvalidateLine; Redraw or RedrawCaret
 * then asks the host for a repaint, through a timer when called on a worker thread. RepaintAreas
 * narrows the request to bands of rows as long as the layout on screen still holds, and
 * PassPainted clears the marks after the pass. Mapping between offsets and pixels builds on
 * LineHeight, LineNumOffset and TextLeft, so a change in these moves text, caret, hit testing and
 * repaint areas together.
 */
#include "editor/view/EditorView.h"

#include "editor/text/DataRange.h"
#include "editor/text/DocumentSymbolStore.h"
#include "editor/view/CaretBlinker.h"
#include "editor/view/EditorDrawing.h"
#include "editor/view/TextLinePaint.h"
#include "platform/Exceptions.h"
#include "platform/Thread.h"
#include "platform/gui/NamedPictures.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

void EditorView::InvalidateLine(int64_t line) {
    // A negative line asks for everything, and a full request stays set until PassPainted,
    // whatever single lines are marked after it.
    mFullRefresh = mFullRefresh || line < 0;
    InvalidLines()->SetValue(Variant(line), Variant(true));
}

const DictionaryPtr& EditorView::InvalidLines() {
    if (!mInvalidLines)
        mInvalidLines = Dictionary::Create();
    return mInvalidLines;
}

// To be called once a pass is done, or the same lines would be painted again. The dictionary is
// replaced rather than emptied, so a paint state that still holds the old one keeps its marks.
void EditorView::PassPainted() {
    if (mInvalidLines && mInvalidLines->Count() > 0)
        mInvalidLines = Dictionary::Create();
    mFullRefresh = false;
}

const PicturePtr& EditorView::MetricsPicture() {
    if (!mMetrics)
        mMetrics = std::make_shared<Picture>(2, 2);
    // Set anew at each call, because the style may have changed since and the picture is shared by
    // different measurements.
    Graphics& g = mMetrics->GetGraphics();
    g.TextFont = mStyle.TextFont;
    g.TextSize = double(mStyle.TextSize);
    g.Bold = g.Italic = g.Underline = false;
    return mMetrics;
}

double EditorView::LineHeight() {
    // Zero means not measured yet, so a font change has to reset it. The height is cut to whole
    // pixels and one is added between lines: 14.7 gives 14 and a line height of 15.
    if (mTextHeight == 0)
        mTextHeight = int64_t(Metrics().TextHeight());
    return double(mTextHeight + 1);
}

int64_t EditorView::MeasureGutterWidth(int64_t lineCount, const PicturePtr& foldMarker,
                                       bool foldings) {
    Graphics& g = Metrics();
    g.TextFont = mStyle.LineNumbersTextFont;
    g.TextSize = double(mStyle.LineNumbersTextSize);
    // Measured in bold because the caret line's number is drawn in bold and must fit as well. For
    // 1200 lines, a text 28.4 wide gives 38, and a fold marker 12 wide adds 14, making 52. The
    // text font is put back afterwards for whoever measures next.
    g.Bold = true;
    const double w = g.StringWidth(std::to_string(lineCount));
    g.Bold = false;
    g.TextFont = mStyle.TextFont;
    g.TextSize = double(mStyle.TextSize);
    mGutterWidth = int64_t(w + 10.0);
    if (foldings)
        mGutterWidth += (foldMarker ? foldMarker->Width() : 0) + 2;
    return mGutterWidth;
}

double EditorView::XForOffset(const TextLinePtr& line, const GapBuffer& storage, int64_t offset,
                              const LineMapping::Setting& setting) {
    return mMapping.XForOffset(line, storage, Metrics(), setting, offset);
}

int64_t EditorView::OffsetForX(const TextLinePtr& line, const GapBuffer& storage, int x,
                               const LineMapping::Setting& setting, bool nearerEnd) {
    return mMapping.OffsetForX(line, storage, Metrics(), setting, x, nearerEnd);
}

int64_t EditorView::RowAt(int y) {
    const double height = LineHeight();
    // Rounding down also holds above the view. With height 15 and scroll 10, y 32 gives row 12;
    // with scroll 0, y -5 gives row -1, where a plain cast would give 0.
    return int64_t(std::floor((height * double(mScrollY) + double(y)) / height));
}

EditorView::~EditorView() {
    Close();
}

// ---- Repaint requests.

RepaintSuppression::RepaintSuppression(EditorView& view) : mView(view) {
    mView.SetIgnoreRepaint(true);
}

void RepaintSuppression::Release() {
    // A second call does nothing; otherwise it would take away the suppression of another holder
    // that is still active.
    if (!mReleased)
        mView.SetIgnoreRepaint(false);
    mReleased = true;
}

// Requests to suppress are counted, so nested holders work and painting resumes when the last one
// lets go. A release too many leaves the count at 0.
void EditorView::SetIgnoreRepaint(bool v) {
    if (mIgnoreRepaintCount < 0)
        mIgnoreRepaintCount = 0;
    if (v)
        ++mIgnoreRepaintCount;
    else if (mIgnoreRepaintCount > 0)
        --mIgnoreRepaintCount;
}

void EditorView::Redraw(bool force) {
    if (!force && IgnoreRepaint())
        return;
    SetIgnoreRepaint(false);
    mRepaintAsked = true;
    RedrawThreadSafe();
}

void EditorView::AskHostToRepaint() {
    // An empty list stands for the whole view, not for nothing to do.
    const std::vector<Rect> areas = RepaintAreas();
    if (areas.empty())
        mHost->ViewRefresh();
    else
        mHost->ViewRefreshAreas(areas);
}

void EditorView::RedrawThreadSafe() {
    // No current thread object means the call comes from the main thread, which may talk to the
    // host directly.
    if (!Thread::Current()) {
        if (!mClosed && mHost)
            AskHostToRepaint();
        return;
    }
    // A worker thread never touches the window: a period-0 timer hands the
    // request to the main thread, and re-arming it keeps one firing pending.
    if (mClosed)
        return;
    if (!mRedrawTimer) {
        mRedrawTimer = std::make_shared<Timer>();
        mRedrawTimer->SetPeriod(0);
        // The weak pointer keeps the timer from holding the view alive. It comes from MakeBlinker;
        // until that has run the lock fails and the timer asks for nothing.
        mRedrawTimer->Action = [weak = mSelf] {
            if (auto view = weak.lock(); view && !view->mClosed && view->mHost)
                view->AskHostToRepaint();
        };
    }
    mRedrawTimer->SetMode(Timer::kModeSingle);
}

Rect EditorView::RowBand(int64_t row) {
    // A pixel more above and below: what a line draws stays inside its
    // band, and the buffer holds the neighbours as shown.
    const double height = LineHeight();
    // With height 15 and scroll 10, row 12 gives a band from 29 to 46, one pixel beyond its own 30
    // to 45 on both sides.
    return Rect{0, double(row - mScrollY) * height - 1, double(mHost->ViewWidth()), height + 2};
}

Rect EditorView::OvalBox(double x, double y) {
    // Wider than the oval drawn around the bracket (EditorPainter).
    const double h = LineHeight();
    // For the point 100, 50 and a line height of 15 the box runs from 81 to 119 and from 31 to 56,
    // around an oval at 95 to 113 and 35 to 53.
    return Rect{x - h - 4, y - h - 4, 2 * h + 8, h + 10};
}

std::vector<Rect> EditorView::RepaintAreas() {
    // An empty result tells the caller to repaint everything. Bands are valid just while the last
    // shown layout still matches: after a change of scroll position, size, gutter or line height,
    // the pixels outside the bands would be in the wrong place too.
    std::vector<Rect> areas;
    // A request never makes the line table (a load may ask in the middle,
    // before its text is whole): without one, everything is repainted.
    if (!mDocument->MadeLines() || !mShown.valid || mFullRefresh || mStyle.EnableLineFoldings ||
        mShown.overAll || mMouseOverBlock || mShown.scrollX != mScrollX ||
        mShown.scrollY != mScrollY || mShown.width != mHost->ViewWidth() ||
        mShown.height != mHost->ViewHeight() || mShown.gutterWidth != int(LineNumOffset()) ||
        mShown.lineHeight != LineHeight())
        return areas;
    const LineManagerPtr table = mHost->ViewLines();
    const int64_t first = mScrollY, last = std::min(table->Count() - 1, first + MaxVisibleLines());
    // The lines the painter draws: those marked, those of the selection
    // now and as drawn last, the caret lines now and as drawn last, the
    // matching block's.
    std::vector<std::pair<int64_t, int64_t>> spans;
    // Ranges are cut to the rows in view and dropped when nothing is left. This also removes the
    // -1 lines of a pass that drew no selection.
    auto lines = [&](int64_t from, int64_t to) {
        from = std::max(from, first);
        to = std::min(to, last);
        if (from <= to)
            spans.emplace_back(from, to);
    };
    if (mInvalidLines)
        for (const Variant& key : mInvalidLines->Keys())
            lines(key.Int64Value(), key.Int64Value());
    const DocumentSelection& sel = mDocument->selection;
    if (sel.length > 0)
        lines(table->getLineNumberForOffset(sel.start, 0),
              table->getLineNumberForOffset(sel.start + sel.length, 0));
    if (const CharSelectionPtr& drawn = mPainter.PreviouslyDrawnSelection())
        lines(drawn->StartLine, drawn->EndLine);
    if (mMatchingBlock)
        lines(mMatchingBlock->StartLine, mMatchingBlock->EndLine);
    // The caret's line: the caret is drawn or taken away there; and the
    // caret line as drawn last, whose marks go when the caret left it.
    lines(sel.caretLine, sel.caretLine);
    const int64_t drawnCaretLine = mPainter.DrawnCaretLine();
    if (drawnCaretLine >= 0 && drawnCaretLine != sel.caretLine)
        lines(drawnCaretLine, drawnCaretLine);
    // Sorted so that overlapping or adjoining spans can be joined in one walk: 3 to 5, 4 to 4, 6
    // to 8 and 10 to 10 become 3 to 8 and 10 to 10.
    std::sort(spans.begin(), spans.end());
    for (size_t i = 0; i < spans.size(); ++i) {
        int64_t from = spans[i].first, to = spans[i].second;
        while (i + 1 < spans.size() && spans[i + 1].first <= to + 1)
            to = std::max(to, spans[++i].second);
        const Rect top = RowBand(from), bottom = RowBand(to);
        areas.push_back(Rect{top.Left, top.Top, top.Width, bottom.Top + bottom.Height - top.Top});
    }
    // The caret and oval as last shown are included so that they can be wiped from where they
    // were; the oval's new place, if it has one, follows below.
    for (const Rect& r : {mShown.caret, mShown.oval})
        if (r.Width > 0 && r.Height > 0)
            areas.push_back(r);
    if (mOvalX >= 0)
        areas.push_back(OvalBox(mOvalX, mOvalY));
    return areas;
}

// The painter may have redrawn lines in the buffer that the areas of this pass did not cover. They
// are requested again here, or the screen would go on showing their old pixels.
void EditorView::AskForLinesOutside(const std::vector<Rect>& areas,
                                    const std::vector<int64_t>& drawn) {
    std::vector<Rect> missed;
    for (int64_t line : drawn) {
        const Rect band = RowBand(line);
        const bool inside = std::any_of(areas.begin(), areas.end(), [&](const Rect& a) {
            // One pixel less at the top and bottom is accepted: for a band from 29 to 46 an area
            // from 30 to 45 is enough, since the extra pixels belong to the neighbours.
            return a.Left <= band.Left && band.Left + band.Width <= a.Left + a.Width &&
                   a.Top <= band.Top + 1 && band.Top + band.Height - 1 <= a.Top + a.Height;
        });
        if (!inside)
            missed.push_back(band);
    }
    if (!missed.empty() && mHost)
        mHost->ViewRefreshAreas(missed);
}

void EditorView::RedrawCaret() {
    if (IgnoreRepaint() || mClosed)
        return;
    const LineManagerPtr table = mHost->ViewLines();
    int64_t first = mScrollY;
    // The scroll position counts rows under folding, while the caret line is a table index, so the
    // first row is converted before comparing.
    if (mStyle.EnableLineFoldings)
        first = table->getNumberOfLinesNeededToView(mScrollY);
    // Inclusive: the line just below the last one drawn still counts.
    const int64_t caretLine = mDocument->selection.caretLine;
    if (caretLine < first || caretLine > first + VisibleLineRange()->Length())
        return;
    // Kept apart from the flag that Redraw sets, so a request for the caret can be told from one
    // for changed content.
    mCaretRepaintAsked = true;
    RedrawThreadSafe();
}

void EditorView::Close() {
    // Set first, so that a timer action that still runs finds the view closed. Calling Close
    // again, as the destructor does, is harmless because the timers are tested before use.
    mClosed = true;
    if (mRedrawTimer) {
        mRedrawTimer->SetMode(Timer::kModeOff);
        mRedrawTimer->SetEnabled(false);
        mRedrawTimer.reset();
    }
    // Switched off as well as dropped: a timer never fires into a closed editor.
    if (mBlinker) {
        mBlinker->SetMode(Timer::kModeOff);
        mBlinker.reset();
    }
}

const std::shared_ptr<DataRange>& EditorView::VisibleLineRange() {
    if (!mVisibleLineRange)
        mVisibleLineRange = std::make_shared<DataRange>();
    return mVisibleLineRange;
}

// ---- The caret blinker.

void EditorView::MakeBlinker(const std::weak_ptr<EditorView>& self) {
    // Both timers get the view weakly. The redraw timer relies on this pointer as well, so this
    // call matters even where no caret blinks.
    mSelf = self;
    mBlinker = std::make_shared<CaretBlinker>(self);
}

void EditorView::EnableBlinker(bool on) {
    if (!mBlinker)
        return;
    mBlinker->SetMode(on ? Timer::kModeMultiple : Timer::kModeOff);
    // Switching the blinker off also records the caret as hidden, so it does not stay frozen in
    // its visible phase.
    mCaretShown = on;
}

void EditorView::ResetBlinker() {
    if (!mBlinker)
        return;
    mBlinker->Reset();
    // If the reset falls into the hidden phase, the caret is shown at once, so it stays visible
    // while the user types or scrolls.
    if (mBlinker->Mode() != Timer::kModeOff && !mCaretShown) {
        mCaretShown = true;
        RedrawCaret();
    }
}

// ---- Scrolling.

int64_t EditorView::MaxScrollX() {
    // With a longest line of 900, a gutter of 40, a right margin of 150 and a view 600 wide, the
    // result is 490. Text that fits gives a negative value, which becomes 0.
    const int64_t m =
        int64_t(mLongestPixels + double(LineNumOffset()) + double(mStyle.RightScrollMargin)) -
        mHost->ViewWidth();
    return std::max<int64_t>(0, m);
}

int64_t EditorView::MaxScrollY() {
    const LineManagerPtr table = mHost->ViewLines();
    // Hidden lines take no row and are taken off: 100 lines with 30 visible rows and 20 hidden
    // lines leave 50.
    int64_t m = table->Count() - MaxVisibleLines();
    if (mStyle.EnableLineFoldings)
        m -= table->invisibleLines();
    return std::max<int64_t>(0, m);
}

int64_t EditorView::MaxVisibleLines() {
    // Another thread gets the value last computed on the main thread.
    if (Thread::Current())
        return mMaxVisibleLines;
    const double count = double(mHost->ViewLines()->Count());
    // Counts whole rows: a view 470 high with lines of 15 gives 31, or 5 if the text has just 5
    // lines. The value is stored for the worker threads, which get it without asking the host.
    mMaxVisibleLines = int64_t(std::min(double(mHost->ViewHeight()) / LineHeight(), count));
    return mMaxVisibleLines;
}

int64_t EditorView::VisibleAndHiddenLines() {
    const int64_t visible = MaxVisibleLines();
    return mStyle.EnableLineFoldings ? visible + mHost->ViewLines()->invisibleLines() : visible;
}

void EditorView::CalculateMaxHorizontalSB() {
    if (!mHorizontalBar)
        return;
    const int64_t m = MaxScrollX();
    mHorizontalBar->SetEnabled(m > 0);
    mHorizontalBar->SetMaximum(m);
    // When nothing can be scrolled the page step goes to 0 together with the disabled state.
    mHorizontalBar->SetPageStep(m > 0 ? mHost->ViewWidth() : 0);
    mHorizontalBar->SetLineStep(8);
}

void EditorView::CalculateMaxVerticalSB() {
    if (!mVerticalBar)
        return;
    // Kept at 0 or more: the platform's bar would drag its minimum along.
    mVerticalBar->SetMaximum(MaxScrollY());
    // One line less than a page, so the last line before a page step is still in view after it.
    mVerticalBar->SetPageStep(std::max<int64_t>(0, MaxVisibleLines() - 1));
}

void EditorView::ChangeScrollValues(int64_t x, int64_t y) {
    mHost->ViewLines(); // makes the text storage and with it the caret blinker
    ResetBlinker();
    bool set = false, missingBar = false;
    if (x != mScrollX) {
        // The request is clamped before it is compared again. A scroll beyond the end from the
        // last position marks nothing for repaint, yet the bar is still set back to the true value
        // and the host is told.
        const int64_t nx = std::clamp<int64_t>(x, 0, MaxScrollX());
        if (nx != mScrollX)
            InvalidateLine(-1);
        mScrollX = nx;
        if (mHorizontalBar)
            mHorizontalBar->SetValue(nx);
        else
            missingBar = true;
        mHost->ViewScrolled(EditorViewHost::Scroll::Horizontal);
        set = true;
    }
    if (y != mScrollY) {
        const int64_t ny = std::clamp<int64_t>(y, 0, MaxScrollY());
        if (ny != mScrollY)
            InvalidateLine(-1);
        mScrollY = ny;
        if (mVerticalBar)
            mVerticalBar->SetValue(ny);
        else
            missingBar = true;
        mHost->ViewScrolled(EditorViewHost::Scroll::Vertical);
        set = true;
    }
    // Sent once after both directions, so the host can react to a diagonal move as one step.
    if (set)
        mHost->ViewScrolled(EditorViewHost::Scroll::Done);
    if (missingBar)
        Redraw(false);
}

void EditorView::ViewToCharPos(int64_t line, int64_t offset) {
    int64_t newY = mScrollY;
    int64_t newX = mScrollX;
    // With folding the line is placed by its row: hidden lines take none.
    const LineManagerPtr table = mHost->ViewLines();
    int64_t row = line;
    if (mStyle.EnableLineFoldings && table->getLine(line))
        row = table->getNumberOfVisibleLinesUpToLine(line);
    if (row < mScrollY) {
        newY = row;
    } else {
        // A row below the view is moved just far enough to become the last whole row: with scroll
        // 10 and 20 visible lines, row 35 gives 16. A row above the view becomes the first one
        // instead.
        const int64_t c = MaxVisibleLines() - 1;
        if (c > 0 && mScrollY < row - c)
            newY = row - c;
    }
    const double gutter = double(LineNumOffset());
    const int width = mHost->ViewWidth();
    double x = gutter, y = 0;
    // Every place on a line whose start and end are in view is in view
    // (x grows with the offset): the caret's own x, which lays out the word
    // it is in, is then not needed.
    if (const TextLinePtr shown = table->getLine(line)) {
        double start = gutter, end = gutter;
        XYAtCharPos(shown->Offset(), line, start, y);
        XYAtCharPos(shown->Offset() + shown->Length(), line, end, y);
        if (start >= gutter && end < double(width)) {
            ChangeScrollValues(newX, newY);
            return;
        }
    }
    XYAtCharPos(offset, line, x, y);
    // Puts the place RightScrollMargin pixels before the right edge. With width 600, margin 150
    // and no scroll, x 700 gives 250 and the place lands at 450. To the left, scroll 300 and x 10
    // give -140, which ChangeScrollValues turns into 0.
    if (x < gutter || x >= double(width))
        newX = int64_t(double(mScrollX) + x - double(width - mStyle.RightScrollMargin));
    ChangeScrollValues(newX, newY);
}

void EditorView::LineCountChanged() {
    // The width is forgotten first because the number of digits may have changed; a new gutter
    // width moves the text of every line, hence the full mark below.
    ResetGutterWidth();
    CalculateMaxVerticalSB();
    InvalidateLine(-1);
}

bool EditorView::MaxLineLengthChanged(int64_t lineIndex, double& width) {
    // Reads the table without making it, so this can be called while the text is still loading.
    const LineManagerPtr& table = mDocument->MadeLines();
    if (lineIndex < 0 || !table)
        return false;
    TextLinePtr line = table->getLine(lineIndex);
    // Lengths within one character of the kept longest line are not measured: against 80, a line
    // of 81 is skipped and one of 83 is laid out. The answer is true just when the pixel width
    // changed.
    if (!line || std::abs(line->Length() - mLongestLength) < 2)
        return false;
    width = TextLineWidth(*line, mHost->ViewStorage().get(), Metrics(),
                          mStyle.DisplayInvisibleCharacters, -1);
    const bool same = width == mLongestPixels;
    SetLongestLine(line->Length(), width);
    return !same;
}

// ---- Layout.

int64_t EditorView::LineNumOffset() {
    if (!mStyle.DisplayLineNumbers)
        return 0;
    // Zero stands for not measured, so the value is worked out again after a reset.
    if (mGutterWidth)
        return mGutterWidth;
    const bool foldings = mStyle.EnableLineFoldings;
    return MeasureGutterWidth(mHost->ViewLines()->Count(), foldings ? BlockStartImage() : nullptr,
                              foldings);
}

int64_t EditorView::FoldingOffset() {
    if (!mStyle.EnableLineFoldings)
        return 0;
    PicturePtr marker = BlockStartImage();
    // Must equal what MeasureGutterWidth adds for folding, because the painter takes this column
    // out of the full gutter width.
    return (marker ? marker->Width() : 0) + 2;
}

bool EditorView::InFoldStrip(int x) {
    if (!mStyle.EnableLineFoldings)
        return false;
    PicturePtr marker = BlockStartImage();
    // With a gutter of 52 and a marker 12 wide the strip starts at 38. There is no right limit, so
    // an x in the text also answers true.
    return x >= LineNumOffset() - (marker ? marker->Width() : 0) - 2;
}

int64_t EditorView::TextLeft() {
    // Grows negative as the view scrolls to the right: margin 4, gutter 52 and scroll 30 give 26,
    // and scroll 100 gives -44.
    return mStyle.LeftMarginOffset + LineNumOffset() - mScrollX;
}

// ---- Overlays.

void EditorView::HoverBlock(int64_t line) {
    const LineManagerPtr table = mHost->ViewLines();
    TextLinePtr t = table->getLine(line);
    if (!t)
        return;
    // Any line inside a block leads to the line that opens it, so hovering anywhere in it outlines
    // the whole block.
    const int64_t start =
        t->isBlockStart(nullptr) ? line : DocumentSymbolStore::OpeningBlockLine(*table, line);
    if (start < 0)
        return;
    TextLinePtr s = table->getLine(start);
    if (!s)
        return;
    double x1 = 0, y1 = 0;
    XYAtCharPos(s->Offset(), start, x1, y1);
    const int64_t end = table->nextBlockEndLine(start, false);
    if (end < 0)
        return;
    TextLinePtr e = table->getLine(end);
    if (!e)
        return;
    double x2 = 0, y2 = 0;
    XYAtCharPos(e->Offset(), end, x2, y2);
    const double height = LineHeight();
    // The mapped y is the bottom of a line, so one line height is taken off to reach the top, with
    // 2 pixels of room on both sides. With height 15, y1 45 and y2 90, the box starts at 28 and is
    // 64 high.
    const double y = y1 - height - 2, h = (y2 - y1) + height + 4;
    // The same box as before asks for nothing, so moving the mouse within one block causes no
    // repaints.
    if (mMouseOverBlock && mMouseOverBlock->Value(Variant("y")).DoubleValue() == y &&
        mMouseOverBlock->Value(Variant("h")).DoubleValue() == h)
        return;
    mMouseOverBlock = Dictionary::Create();
    mMouseOverBlock->SetValue(Variant("startLine"), Variant(start));
    // Counted from the text area rather than the view, as CopyWithBlockOutline expects; the width
    // leaves out the gutter for the same reason.
    mMouseOverBlock->SetValue(Variant("x"), Variant(mStyle.LeftMarginOffset - 3));
    mMouseOverBlock->SetValue(Variant("y"), Variant(y));
    mMouseOverBlock->SetValue(Variant("w"), Variant(int64_t(mHost->ViewWidth()) - LineNumOffset() -
                                                    mStyle.LeftMarginOffset));
    mMouseOverBlock->SetValue(Variant("h"), Variant(h));
    Redraw(false);
}

// Tells whether there was an outline to remove; asking for the repaint is left to the caller.
bool EditorView::ClearMouseOverBlock() {
    if (!mMouseOverBlock)
        return false;
    mMouseOverBlock = nullptr;
    return true;
}

void EditorView::ShowBracketPartner(int64_t pos, int64_t mode, Color colour) {
    if (mode == 0) {
        // Starts from the present place because XYAtCharPos leaves both values alone when the line
        // does not exist.
        double x = mOvalX, y = mOvalY;
        XYAtCharPos(pos, x, y);
        SetBracketOval(x, y);
        return;
    }
    const int64_t line = mHost->ViewLines()->getLineNumberForOffset(pos, 0);
    // The coloured variant is a one-character band that the painter lays over the line, so the
    // line has to be marked as well.
    mMatchingBlock = std::make_shared<CharSelection>(pos, 1, line, line, colour);
    InvalidateLine(line);
}

// ---- Mapping.

double EditorView::XposForOffset(const TextLinePtr& line, int64_t offset) {
    if (!line)
        throw NilObjectException();
    return XForOffset(line, *mHost->ViewStorage(), offset, MappingSetting());
}

int64_t EditorView::OffsetForXPos(const TextLinePtr& line, int x) {
    if (!line)
        throw NilObjectException();
    // While a drag selects, a placeholder under the mouse gives its nearer end.
    return OffsetForX(line, *mHost->ViewStorage(), x, MappingSetting(), mHost->ViewDragSelecting());
}

void EditorView::XYAtCharPos(int64_t offset, double& x, double& y) {
    XYAtCharPos(offset, mHost->ViewLines()->getLineNumberForOffset(offset, 0), x, y);
}

// x and y stay untouched when there is no such line, so callers set them to a usable value first.
// The y given is the bottom of the row, its top plus the line height.
void EditorView::XYAtCharPos(int64_t offset, int64_t lineNumber, double& x, double& y) {
    const LineManagerPtr table = mHost->ViewLines();
    TextLinePtr line = table->getLine(lineNumber);
    if (!line)
        return;
    // Hidden lines take no row, so under folding the line's place among the shown lines decides
    // its height in the view.
    const int64_t v =
        mStyle.EnableLineFoldings ? table->getNumberOfVisibleLinesUpToLine(lineNumber) : lineNumber;
    const double top = std::trunc(RowTop(v));
    x = std::trunc(double(TextLeft()) + XposForOffset(line, offset));
    y = top + LineHeight();
}

int64_t EditorView::CharPosAtXY(int x, int y) {
    const LineManagerPtr table = mHost->ViewLines();
    int64_t v = RowAt(y);
    // A point above the text counts as the first row and one below it as the last. An empty table
    // gives -1 here.
    v = std::min<int64_t>(std::max<int64_t>(v, 0), table->Count() - 1);
    const int64_t lineNumber =
        mStyle.EnableLineFoldings ? table->getNumberOfLinesNeededToView(v) : v;
    TextLinePtr line = table->getLine(lineNumber);
    if (!line)
        return -1;
    // The mapping works from the start of the line's text, so margin, gutter and scroll are taken
    // off first, the reverse of XYAtCharPos.
    return OffsetForXPos(line, x - int(TextLeft()));
}

// ---- Pictures.

namespace {
PicturePtr StripPicture(PicturePtr& kept, const char* name) {
    // A picture that could not be loaded stays empty and is asked for again at the next use.
    if (!kept)
        kept = EditorHelpers::PictureFromMaskStrip(NamedResources::LoadPicture(name));
    return kept;
}
// Shared by all views and kept until the program ends, so a strip is cut once, however many
// editors are open.
PicturePtr gBlockStart, gBlockEnd, gBlockFolded, gBookmark, gRightMargin;
} // namespace

PicturePtr EditorView::BlockStartImage() {
    return StripPicture(gBlockStart, "blockStartMarker.png");
}
PicturePtr EditorView::BlockEndImage() {
    return StripPicture(gBlockEnd, "blockEndMarker.png");
}
PicturePtr EditorView::BlockFoldedImage() {
    return StripPicture(gBlockFolded, "blockFoldedMarker.png");
}
PicturePtr EditorView::BookmarkImage() {
    return StripPicture(gBookmark, "bookmarksimg.png");
}
PicturePtr EditorView::RightMarginLineImage() {
    if (!gRightMargin) {
        gRightMargin = std::make_shared<Picture>(1, 1);
        Graphics& g = gRightMargin->GetGraphics();
        g.ForeColor = Color::FromRGB(0xFF0000);
        g.FillRect(0, 0, 1, 1);
        // The grey mask makes the red pixel partly see-through, so text under the margin line
        // stays readable.
        Graphics& m = gRightMargin->Mask()->GetGraphics();
        m.ForeColor = Color::FromRGB(0xAAAAAA);
        m.FillRect(0, 0, 1, 1);
    }
    return gRightMargin;
}
