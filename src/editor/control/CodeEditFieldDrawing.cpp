// Repaint requests and a plain painter: the background, the gutter with
// line numbers, the visible lines in their highlighting colours, the
// selection, the caret and the frame, with the owner's paint events. The
// full painter (folding marks, bracket highlights, scroll bars, the
// right margin, dirty-line marks) replaces drawContents.
#include "editor/control/CaretBlinker.h"
#include "editor/control/CodeEditField.h"
#include "editor/control/CodeEditFieldPrinter.h"
#include "platform/Thread.h"

#include <algorithm>

void CodeEditField::InvalidateLine(int64_t line) {
    if (line < 0)
        fullRefresh = true;
    else
        invalidLines()->SetValue(Variant(line), Variant(true));
}

void CodeEditField::Redraw(bool force) {
    if (!force && IgnoreRepaint())
        return;
    SetIgnoreRepaint(false);
    mRedrawEverything = true;
    if (!Thread::Current()) {
        redrawNow();
        return;
    }
    // From another thread the repaint goes to the main thread by a timer.
    if (mWindowIsClosing)
        return;
    if (!mRedrawTimer) {
        mRedrawTimer = std::make_shared<Timer>();
        mRedrawTimer->SetPeriod(0);
        std::weak_ptr<CodeEditField> weak = Self();
        mRedrawTimer->Action = [weak] {
            if (auto editor = weak.lock())
                editor->redrawNow();
        };
    }
    mRedrawTimer->SetMode(Timer::kModeSingle);
}

void CodeEditField::redrawNow() {
    if (!mWindowIsClosing)
        Refresh(false);
}

void CodeEditField::RedrawCaret() {
    if (IgnoreRepaint() || mWindowIsClosing)
        return;
    DataRangePtr visible = VisibleLineRange();
    if (mCaretline < visible->Offset() || mCaretline > visible->Offset() + visible->Length())
        return;
    mRedrawCaret = true;
    Refresh(false);
}

void CodeEditField::SetScrollbars(const std::shared_ptr<ScrollBar>& horizontal,
                                  const std::shared_ptr<ScrollBar>& vertical) {
    horizontalSB = horizontal;
    verticalSB = vertical;
}

int64_t CodeEditField::maxScrollX() {
    const int64_t m =
        int64_t(lastLongestLinePixels + double(LineNumOffset()) + double(RightScrollMargin)) -
        Width();
    return std::max<int64_t>(0, m);
}

int64_t CodeEditField::maxScrollY() {
    LineManagerPtr table = lines();
    int64_t m = table->Count() - MaxVisibleLines();
    if (mEnablelinefoldings)
        m -= table->invisibleLines();
    return std::max<int64_t>(0, m);
}

void CodeEditField::CalculateMaxHorizontalSB() {
    if (!horizontalSB)
        return;
    const int64_t m = maxScrollX();
    horizontalSB->SetEnabled(m > 0);
    horizontalSB->SetMaximum(m);
    horizontalSB->SetPageStep(m > 0 ? Width() : 0);
    horizontalSB->SetLineStep(8);
}

void CodeEditField::CalculateMaxVerticalSB() {
    if (!verticalSB)
        return;
    // Kept at 0 or more: the platform's bar would drag its minimum along.
    verticalSB->SetMaximum(maxScrollY());
    verticalSB->SetPageStep(std::max<int64_t>(0, MaxVisibleLines() - 1));
}

void CodeEditField::changeScrollValues(int64_t x, int64_t y) {
    lines(); // makes the text storage and with it the caret blinker
    if (caretBlinker)
        caretBlinker->Reset();
    bool set = false, missingBar = false;
    if (x != mScrollPositionX) {
        const int64_t nx = std::clamp<int64_t>(x, 0, maxScrollX());
        if (nx != mScrollPositionX)
            InvalidateAllLines();
        mScrollPositionX = nx;
        if (horizontalSB)
            horizontalSB->SetValue(nx);
        else
            missingBar = true;
        HorizontalScrollValueChanged.Raise();
        set = true;
    }
    if (y != mscrollPosition) {
        const int64_t ny = std::clamp<int64_t>(y, 0, maxScrollY());
        if (ny != mscrollPosition)
            InvalidateAllLines();
        mscrollPosition = ny;
        if (verticalSB)
            verticalSB->SetValue(ny);
        else
            missingBar = true;
        VerticalScrollValueChanged.Raise();
        set = true;
    }
    if (set)
        ScrollValuesChanged.Raise();
    if (missingBar)
        Redraw(false);
}

void CodeEditField::PageUp() {
    SetScrollPosition(std::max<int64_t>(mscrollPosition - MaxVisibleLines(), 0));
}

void CodeEditField::PageDown() {
    SetScrollPosition(std::min<int64_t>(lines()->Count(), mscrollPosition + MaxVisibleLines()));
}

void CodeEditField::ScrollHome() {
    SetScrollPosition(0);
}

void CodeEditField::ScrollEnd() {
    SetScrollPosition(lines()->Count());
}

void CodeEditField::HandleLineCountChanged(int64_t) {
    SetLineNumOffset(0);
    if (LineCountChanged.IsHandled())
        LineCountChanged.Raise(mLines ? mLines->Count() : 0);
    CalculateMaxVerticalSB();
    InvalidateAllLines();
}

void CodeEditField::HandleMaxLineLengthChanged(int64_t lineIndex) {
    if (lineIndex < 0 || !mLines)
        return;
    TextLinePtr line = mLines->getLine(lineIndex);
    if (!line || std::abs(line->Length() - lastLongestLineLength) < 2)
        return;
    lastLongestLineLength = line->Length();
    Graphics& g = tmpPicture()->GetGraphics();
    const double width = line->TextWidth(TextStorage().get(), g, mDisplayInvisibleCharacters, -1);
    if (width == lastLongestLinePixels)
        return;
    lastLongestLinePixels = width;
    MaxLineLengthChanged.Raise(width);
    CalculateMaxHorizontalSB();
}

PicturePtr CodeEditField::tmpPicture() {
    if (!sharedTmpPicture)
        sharedTmpPicture = std::make_shared<Picture>(2, 2);
    Graphics& g = sharedTmpPicture->GetGraphics();
    g.TextFont = mTextFont;
    g.TextSize = double(mTextSize);
    g.Bold = g.Italic = g.Underline = false;
    return sharedTmpPicture;
}

std::shared_ptr<CodeEditFieldPrinter> CodeEditField::MakePrinter(Graphics& g) {
    g.TextFont = mTextFont;
    g.TextSize = double(mTextSize);
    g.Bold = g.Italic = g.Underline = false;
    return std::make_shared<CodeEditFieldPrinter>(&g, TextStorage(), lines(), mTextColor,
                                                  mDisplayInvisibleCharacters, mIndentVisually);
}

void CodeEditField::Event_Paint(Graphics& g, const std::vector<Rect>&) {
    drawContents(g);
}

void CodeEditField::drawContents(Graphics& g) {
    if (mWindowIsClosing)
        return;
    LinesLock lock(this);
    ++mPaintCount;
    LineManagerPtr table = lines();
    GapBufferPtr storage = TextStorage();
    const int width = int(g.Width()), height = int(g.Height());
    const int gutter = int(LineNumOffset());
    const int lineHeight = int(TextHeight());
    g.ForeColor = mBackColor;
    g.FillRect(0, 0, width, height);
    if (gutter > 0) {
        g.ForeColor = mGutterBackgroundColor;
        g.FillRect(0, 0, gutter, height);
        g.ForeColor = mGutterSeparationLineColor;
        g.DrawLine(gutter - 1, 0, gutter - 1, height);
    }
    g.TextFont = mTextFont;
    g.TextSize = double(mTextSize);
    g.Bold = g.Italic = g.Underline = false;
    const double descent = g.TextHeight() - g.TextAscent();
    const int textX = gutter + int(mLeftMarginOffset) - int(mScrollPositionX);
    const int64_t count = table->Count();
    int64_t drawn = 0;
    int64_t index = mscrollPosition;
    int top = 0;
    for (; index < count && top < height; ++index) {
        TextLinePtr line = table->getLine(index);
        if (!line->visible)
            continue;
        Color background = mBackColor;
        if (UseBackgroundColorForLine.IsHandled()) {
            Color asked = background;
            if (UseBackgroundColorForLine.Raise(index, asked))
                background = asked;
        }
        g.ForeColor = background;
        g.FillRect(gutter, top, width - gutter, lineHeight);
        // The selected part of the line.
        const int64_t lineStart = line->Offset();
        const int64_t lineEnd = lineStart + line->Length();
        const int64_t selFrom = std::max(mSelStart, lineStart);
        const int64_t selTo = std::min(mSelStart + mSelLength, lineEnd);
        if (mSelLength > 0 && selFrom < selTo) {
            const double x1 = line->TextWidth(storage.get(), g, true, selFrom - lineStart);
            const double x2 = line->TextWidth(storage.get(), g, true, selTo - lineStart);
            g.ForeColor = mTextselectioncolor;
            g.FillRect(textX + int(x1), top, std::max(1, int(x2 - x1)), lineHeight);
        }
        if (PaintBelowLine.IsHandled())
            PaintBelowLine.Raise(index, g, gutter, top, width - gutter - 1, lineHeight);
        Graphics text = g.Clip(gutter, 0, std::max(0, width - gutter), height);
        line->Paint(storage.get(), text, double(textX - gutter), double(top + lineHeight) - descent,
                    mTextColor, mDisplayInvisibleCharacters, mSelStart, mSelLength, true,
                    mIndentVisually);
        if (PaintAboveLine.IsHandled())
            PaintAboveLine.Raise(index, g, gutter, top, width - gutter - 1, lineHeight);
        if (gutter > 0) {
            Graphics numbers = g.Clip(0, 0, gutter, height);
            numbers.TextFont = mLinenumberstextfont;
            numbers.TextSize = double(mLinenumberstextsize);
            numbers.ForeColor = mLineNumbersColor;
            const std::string label = std::to_string(index + 1);
            numbers.DrawString(label, double(gutter - 5) - numbers.StringWidth(label),
                               double(top + lineHeight) - descent);
        }
        if (mBookmarkTable && mBookmarkTable->HasKey(Variant(index))) {
            PicturePtr mark = UseBookmarkIconForLine.Raise(index);
            if (!mark)
                mark = BookmarkImage();
            if (mark)
                g.DrawPicture(mark, 1, top);
        }
        top += lineHeight;
        ++drawn;
    }
    DataRangePtr visible = VisibleLineRange();
    visible->SetOffset(mscrollPosition);
    visible->SetLength(index - mscrollPosition);
    // The caret: shown on every other blink, only with the focus and no
    // selection.
    if ((hasFocus || DragSource) && mSelLength == 0) {
        CaretState = !CaretState;
        double x = 0, y = 0;
        XYAtCharPos(mCaretPos, x, y);
        if (!CaretState && y > 0) {
            g.ForeColor = mCaretColor;
            g.PenWidth = mThickInsertionPoint ? 2 : 1;
            g.DrawLine(int(x), int(y) - lineHeight, int(x), int(y) - 1);
            g.PenWidth = 1;
        }
    }
    if (mDrawFrame) {
        g.ForeColor = mFrameColor;
        g.DrawRect(0, 0, width, height);
    }
    invalidLines()->Clear();
    fullRefresh = false;
    mRedrawEverything = false;
    mRedrawCaret = false;
    if (PaintOver.IsHandled())
        PaintOver.Raise(g, gutter);
}
