// Repaint scheduling, scrolling and the scroll bars, the metrics picture
// and the printer entry. Code that changes what the editor shows marks the
// lines concerned (InvalidateLine, InvalidateAllLines) and asks for a paint
// with Redraw(false); requests coalesce into one paint of the control, and a
// request from the highlighter's thread reaches the window through the
// one-shot repaint timer on the main thread. The paint itself is in
// CodeEditFieldPainting.cpp.
#include "editor/control/CaretBlinker.h"
#include "editor/control/CodeEditField.h"
#include "editor/view/CodeEditFieldPrinter.h"
#include "editor/view/TextLinePaint.h"
#include "platform/Thread.h"

#include <algorithm>

void CodeEditField::InvalidateLine(int64_t line) {
    mView.InvalidateLine(line);
}

void CodeEditField::Redraw(bool force) {
    if (!force && IgnoreRepaint())
        return;
    SetIgnoreRepaint(false);
    mView.SetRepaintAsked(true);
    redrawThreadSafe();
}

void CodeEditField::redrawThreadSafe() {
    if (!Thread::Current()) {
        redrawNow();
        return;
    }
    // A worker thread never touches the window: a period-0 timer hands the
    // request to the main thread, and re-arming it keeps one firing pending.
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
    int64_t first = mView.ScrollY();
    if (mEnablelinefoldings)
        first = lines()->getNumberOfLinesNeededToView(mView.ScrollY());
    // Inclusive: the line just below the last one drawn still counts.
    if (mSel.caretLine < first || mSel.caretLine > first + VisibleLineRange()->Length())
        return;
    mView.SetCaretRepaintAsked(true);
    redrawThreadSafe();
}

void CodeEditField::private_redraw(int left, int top, int right, int bottom) {
    RepaintRectNow(left, top, right - left, bottom - top);
}

void CodeEditField::SetScrollbars(const std::shared_ptr<ScrollBar>& horizontal,
                                  const std::shared_ptr<ScrollBar>& vertical) {
    horizontalSB = horizontal;
    verticalSB = vertical;
}

int64_t CodeEditField::maxScrollX() {
    const int64_t m = int64_t(mView.LongestLinePixels() + double(LineNumOffset()) +
                              double(mStyle.RightScrollMargin)) -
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
    if (mCaretBlinker)
        mCaretBlinker->Reset();
    bool set = false, missingBar = false;
    if (x != mView.ScrollX()) {
        const int64_t nx = std::clamp<int64_t>(x, 0, maxScrollX());
        if (nx != mView.ScrollX())
            InvalidateAllLines();
        mView.SetScrollX(nx);
        if (horizontalSB)
            horizontalSB->SetValue(nx);
        else
            missingBar = true;
        HorizontalScrollValueChanged.Raise();
        set = true;
    }
    if (y != mView.ScrollY()) {
        const int64_t ny = std::clamp<int64_t>(y, 0, maxScrollY());
        if (ny != mView.ScrollY())
            InvalidateAllLines();
        mView.SetScrollY(ny);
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
    SetScrollPosition(std::max<int64_t>(mView.ScrollY() - MaxVisibleLines(), 0));
}

void CodeEditField::PageDown() {
    SetScrollPosition(std::min<int64_t>(lines()->Count(), mView.ScrollY() + MaxVisibleLines()));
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
        LineCountChanged.Raise(mDocument->MadeLines() ? mDocument->MadeLines()->Count() : 0);
    CalculateMaxVerticalSB();
    InvalidateAllLines();
}

void CodeEditField::HandleMaxLineLengthChanged(int64_t lineIndex) {
    const LineManagerPtr& table = mDocument->MadeLines();
    if (lineIndex < 0 || !table)
        return;
    TextLinePtr line = table->getLine(lineIndex);
    if (!line || std::abs(line->Length() - mView.LongestLineLength()) < 2)
        return;
    const double width = TextLineWidth(*line, TextStorage().get(), mView.Metrics(),
                                       mStyle.DisplayInvisibleCharacters, -1);
    const bool same = width == mView.LongestLinePixels();
    mView.SetLongestLine(line->Length(), width);
    if (same)
        return;
    MaxLineLengthChanged.Raise(width);
    CalculateMaxHorizontalSB();
}

PicturePtr CodeEditField::tmpPicture() {
    return mView.MetricsPicture();
}

std::shared_ptr<CodeEditFieldPrinter> CodeEditField::MakePrinter(Graphics& g) {
    g.TextFont = mStyle.TextFont;
    g.TextSize = double(mStyle.TextSize);
    g.Bold = g.Italic = g.Underline = false;
    return std::make_shared<CodeEditFieldPrinter>(&g, TextStorage(), lines(), mStyle.TextColor,
                                                  mStyle.DisplayInvisibleCharacters,
                                                  mIndentVisually);
}
