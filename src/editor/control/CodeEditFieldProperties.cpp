// Property setters and their side effects, and the measured properties.
#include "editor/control/CodeEditField.h"
#include "editor/view/CaretBlinker.h"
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
    mStyle.BackColor = c;
    InvalidateAndRepaint(*this);
}
void CodeEditField::SetBorder(bool v) {
    mStyle.Border = v;
    InvalidateAndRepaint(*this);
}
void CodeEditField::SetBorderColor(Color c) {
    mStyle.BorderColor = c;
    Redraw(false);
}
void CodeEditField::SetCaretColor(Color c) {
    mStyle.CaretColor = c;
    Redraw(false);
}
void CodeEditField::SetDirtyLinesColor(Color c) {
    mStyle.DirtyLinesColor = c;
    InvalidateAndRepaint(*this);
}
void CodeEditField::SetGutterBackgroundColor(Color c) {
    mStyle.GutterBackgroundColor = c;
    InvalidateAndRepaint(*this);
}
void CodeEditField::SetGutterSeparationLineColor(Color c) {
    mStyle.GutterSeparationLineColor = c;
    InvalidateAndRepaint(*this);
}
void CodeEditField::SetLineNumbersColor(Color c) {
    mStyle.LineNumbersColor = c;
    InvalidateAndRepaint(*this);
}
void CodeEditField::SetTextColor(Color c) {
    mStyle.TextColor = c;
    InvalidateAndRepaint(*this);
}
void CodeEditField::SetTextSelectionColor(Color c) {
    mStyle.TextSelectionColor = c.RGB() == 0 ? SystemColors::Highlight() : c;
}

void CodeEditField::SetTextFont(const std::string& name) {
    if (Text::EqualsIgnoreCase(name, mStyle.TextFont))
        return;
    mStyle.TextFont = name;
    SetTextHeight(0);
    InvalidateAllLines();
    CalculateMaxHorizontalSB();
    CalculateMaxVerticalSB();
    Redraw(false);
}

void CodeEditField::SetTextSize(int64_t size) {
    if (size == mStyle.TextSize)
        return;
    mStyle.TextSize = size;
    SetTextHeight(0);
    mView.SetLongestLine(0, 0);
    LongestLineChanged(lines()->LongestLineIdx());
    CalculateMaxHorizontalSB();
    CalculateMaxVerticalSB();
    InvalidateAndRepaint(*this);
}

void CodeEditField::SetLineNumbersTextFont(const std::string& name) {
    mStyle.LineNumbersTextFont = name;
    SetLineNumOffset(0);
    InvalidateAndRepaint(*this);
}

void CodeEditField::SetLineNumbersTextSize(int64_t size) {
    mStyle.LineNumbersTextSize = size;
    SetLineNumOffset(0);
    InvalidateAndRepaint(*this);
}

void CodeEditField::SetTabWidth(int64_t value) {
    value = std::max<int64_t>(1, value);
    mStyle.TabWidth = value;
    lines()->SetTabWidth(value);
    mEditing->UpdateDesiredColumn(-1);
    InvalidateAndRepaint(*this);
}

void CodeEditField::SetDisplayLineNumbers(bool v) {
    mStyle.DisplayLineNumbers = v;
    mEditing->UpdateDesiredColumn(-1);
    InvalidateAndRepaint(*this);
}

void CodeEditField::SetDisplayDirtyLines(bool v) {
    mStyle.DisplayDirtyLines = v;
    InvalidateAndRepaint(*this);
}

void CodeEditField::SetDisplayInvisibleCharacters(bool v) {
    mStyle.DisplayInvisibleCharacters = v;
    mEditing->UpdateDesiredColumn(-1);
    InvalidateAndRepaint(*this);
}

void CodeEditField::SetDisplayRightMarginMarker(bool v) {
    mStyle.DisplayRightMarginMarker = v;
    Redraw(false);
}

void CodeEditField::SetRightMarginAtPixel(int64_t v) {
    mStyle.RightMarginAtPixel = v;
    Redraw(false);
}

void CodeEditField::SetLeftMarginOffset(int64_t v) {
    mStyle.LeftMarginOffset = v;
    InvalidateAndRepaint(*this);
}

void CodeEditField::SetEnableLineFoldings(bool v) {
    if (mStyle.EnableLineFoldings && !v)
        lines()->unfoldAll();
    mStyle.EnableLineFoldings = v;
    SetLineNumOffset(0);
    mEditing->UpdateDesiredColumn(-1);
    InvalidateAndRepaint(*this);
}

void CodeEditField::SetIndentVisually(bool v) {
    if (v == mStyle.IndentVisually)
        return;
    mStyle.IndentVisually = v;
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
    changeScrollValues(mView.ScrollX(), v);
    Redraw(false);
}

void CodeEditField::SetScrollPositionX(int64_t v) {
    changeScrollValues(v, mView.ScrollY());
    Redraw(false);
}
