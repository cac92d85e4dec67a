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
    // Cached line drawing is dropped first, so that the repaint asked for next can't reuse it.
    e.InvalidateAllLines();
    e.Redraw(false);
}
} // namespace

void CodeEditField::SetTextSelectionColor(Color c) {
    // A colour with RGB 0 stands for the system highlight, so plain black can't be set as the
    // selection colour. The highlight is looked up here, once, at the time of the call.
    mStyle.TextSelectionColor = c.RGB() == 0 ? SystemColors::Highlight() : c;
}

void CodeEditField::SetTextFont(const std::string& name) {
    // Case is ignored: "arial" over a stored "Arial" returns here and keeps the old spelling.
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
    // The longest line's recorded measure belongs to the old size, so it is cleared and the line
    // reported again before the scroll bar ranges are worked out.
    mView.SetLongestLine(0, 0);
    mHighlighting.LongestLineChanged(lines()->LongestLineIdx());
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
    // Zero and negative widths become 1, and the style and the line manager both get this clamped
    // value: -4 is stored as 1 in each.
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

void CodeEditField::SetDisplayInvisibleCharacters(bool v) {
    mStyle.DisplayInvisibleCharacters = v;
    mEditing->UpdateDesiredColumn(-1);
    InvalidateAndRepaint(*this);
}

void CodeEditField::SetEnableLineFoldings(bool v) {
    // Blocks are unfolded only when folding goes from on to off, and while the flag is still on;
    // otherwise lines could stay hidden with folding disabled.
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
    // The flag is kept in both the control and the document, so a change has to reach the two
    // together.
    mReadOnly = v;
    mDocument->SetReadOnly(v);
    // Read-only: no blinking caret. Editable again: it blinks while the
    // editor has the focus and nothing is selected.
    enableBlinker(!v && hasFocus && mSel.length == 0);
}
