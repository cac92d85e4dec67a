// Property setters and their side effects, and the measured properties.
#include "editor/control/CaretBlinker.h"
#include "editor/control/CodeEditField.h"
#include "platform/Text.h"
#include "platform/Thread.h"
#include "platform/gui/SystemColors.h"

#include <algorithm>

namespace {
// The work that most setters end with.
void InvalidateAndRepaint(CodeEditField& e) {
    e.InvalidateAllLines();
    e.Redraw(false);
}
} // namespace

void CodeEditField::SetBackColor(Color c) {
    mBackColor = c;
    InvalidateAndRepaint(*this);
}
void CodeEditField::SetBorder(bool v) {
    mDrawFrame = v;
    InvalidateAndRepaint(*this);
}
void CodeEditField::SetBorderColor(Color c) {
    mFrameColor = c;
    Redraw(false);
}
void CodeEditField::SetCaretColor(Color c) {
    mCaretColor = c;
    Redraw(false);
}
void CodeEditField::SetDirtyLinesColor(Color c) {
    mDirtylinescolor = c;
    InvalidateAndRepaint(*this);
}
void CodeEditField::SetGutterBackgroundColor(Color c) {
    mGutterBackgroundColor = c;
    InvalidateAndRepaint(*this);
}
void CodeEditField::SetGutterSeparationLineColor(Color c) {
    mGutterSeparationLineColor = c;
    InvalidateAndRepaint(*this);
}
void CodeEditField::SetLineNumbersColor(Color c) {
    mLineNumbersColor = c;
    InvalidateAndRepaint(*this);
}
void CodeEditField::SetTextColor(Color c) {
    mTextColor = c;
    InvalidateAndRepaint(*this);
}
void CodeEditField::SetTextSelectionColor(Color c) {
    mTextselectioncolor = c.RGB() == 0 ? SystemColors::Highlight() : c;
}

void CodeEditField::SetTextFont(const std::string& name) {
    if (Text::EqualsIgnoreCase(name, mTextFont))
        return;
    mTextFont = name;
    SetTextHeight(0);
    InvalidateAllLines();
    CalculateMaxHorizontalSB();
    CalculateMaxVerticalSB();
    Redraw(false);
}

void CodeEditField::SetTextSize(int64_t size) {
    if (size == mTextSize)
        return;
    mTextSize = size;
    SetTextHeight(0);
    lastLongestLineLength = 0;
    lastLongestLinePixels = 0;
    HandleMaxLineLengthChanged(lines()->LongestLineIdx());
    CalculateMaxHorizontalSB();
    CalculateMaxVerticalSB();
    InvalidateAndRepaint(*this);
}

double CodeEditField::TextHeight() {
    if (mTextHeight == 0)
        mTextHeight = int64_t(tmpPicture()->GetGraphics().TextHeight());
    return double(mTextHeight + 1);
}

void CodeEditField::SetTextHeight(double value) {
    mTextHeight = int64_t(value);
}

void CodeEditField::SetLineNumbersTextFont(const std::string& name) {
    mLinenumberstextfont = name;
    SetLineNumOffset(0);
    InvalidateAndRepaint(*this);
}

void CodeEditField::SetLineNumbersTextSize(int64_t size) {
    mLinenumberstextsize = size;
    SetLineNumOffset(0);
    InvalidateAndRepaint(*this);
}

int64_t CodeEditField::LineNumOffset() {
    if (!mDisplayLineNumbers)
        return 0;
    if (mlineNumOffset != 0)
        return mlineNumOffset;
    Graphics& g = tmpPicture()->GetGraphics();
    g.TextFont = mLinenumberstextfont;
    g.TextSize = double(mLinenumberstextsize);
    g.Bold = true;
    const double w = g.StringWidth(std::to_string(lines()->Count()));
    g.Bold = false;
    g.TextFont = mTextFont;
    g.TextSize = double(mTextSize);
    mlineNumOffset = int64_t(w + 10.0);
    if (mEnablelinefoldings) {
        PicturePtr marker = BlockStartImage();
        mlineNumOffset += (marker ? marker->Width() : 0) + 2;
    }
    return mlineNumOffset;
}

void CodeEditField::SetLineNumOffset(int64_t) {
    mlineNumOffset = 0;
}

int64_t CodeEditField::MaxVisibleLines() {
    // Another thread gets the value last computed on the main thread.
    if (Thread::Current())
        return mMaxVisibleLines;
    const double count = double(lines()->Count());
    mMaxVisibleLines = int64_t(std::min(double(Height()) / TextHeight(), count));
    return mMaxVisibleLines;
}

void CodeEditField::SetTabWidth(int64_t value) {
    value = std::max<int64_t>(1, value);
    mIndentString.clear();
    mTabwidth = value;
    lines()->SetTabWidth(value);
    updateDesiredColumn(-1);
    InvalidateAndRepaint(*this);
}

void CodeEditField::SetDisplayLineNumbers(bool v) {
    mDisplayLineNumbers = v;
    updateDesiredColumn(-1);
    InvalidateAndRepaint(*this);
}

void CodeEditField::SetDisplayDirtyLines(bool v) {
    mDisplaydirtylines = v;
    InvalidateAndRepaint(*this);
}

void CodeEditField::SetDisplayInvisibleCharacters(bool v) {
    mDisplayInvisibleCharacters = v;
    updateDesiredColumn(-1);
    InvalidateAndRepaint(*this);
}

void CodeEditField::SetDisplayRightMarginMarker(bool v) {
    mDisplayrightmarginmarker = v;
    Redraw(false);
}

int64_t CodeEditField::RightMarginAtPixel() {
    // Without page-setup information the margin stays unset (0).
    return mRightmargin;
}

void CodeEditField::SetRightMarginAtPixel(int64_t v) {
    mRightmargin = v;
    Redraw(false);
}

void CodeEditField::SetLeftMarginOffset(int64_t v) {
    mLeftMarginOffset = v;
    InvalidateAndRepaint(*this);
}

void CodeEditField::SetEnableLineFoldings(bool v) {
    if (mEnablelinefoldings && !v)
        lines()->unfoldAll();
    mEnablelinefoldings = v;
    SetLineNumOffset(0);
    updateDesiredColumn(-1);
    InvalidateAndRepaint(*this);
}

void CodeEditField::SetIndentVisually(bool v) {
    if (v == mIndentVisually)
        return;
    mIndentVisually = v;
    ReindentText();
}

void CodeEditField::SetKeepEntireTextIndented(bool v) {
    if (v == mKeepEntireTextIndented)
        return;
    mKeepEntireTextIndented = v;
    ReindentText();
}

void CodeEditField::SetReadOnly(bool v) {
    mReadOnly = v;
    mDocument->SetReadOnly(v);
    // Read-only: no blinking caret. Editable again: it blinks while the
    // editor has the focus and nothing is selected.
    enableBlinker(!v && hasFocus && mSel.length == 0);
}

void CodeEditField::SetIgnoreRepaint(bool v) {
    if (mIgnoreRepaintCount < 0)
        mIgnoreRepaintCount = 0;
    if (v)
        ++mIgnoreRepaintCount;
    else if (mIgnoreRepaintCount > 0)
        --mIgnoreRepaintCount;
}

void CodeEditField::SetCaretPos(int64_t v) {
    if (v == mSel.caret)
        return;
    changeSelection(v, 0, false);
}

void CodeEditField::SetSelStart(int64_t v) {
    changeSelection(v, 0, false);
    Redraw(false);
}

void CodeEditField::SetSelLength(int64_t v) {
    changeSelection(mSel.start, v, false);
    Redraw(false);
}

void CodeEditField::SetScrollPosition(int64_t v) {
    changeScrollValues(mScrollPositionX, v);
    Redraw(false);
}

void CodeEditField::SetScrollPositionX(int64_t v) {
    changeScrollValues(v, mscrollPosition);
    Redraw(false);
}
