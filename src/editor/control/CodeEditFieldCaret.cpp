// Keyboard caret movement: the arrow keys, Home, End, Page Up and Page Down,
// with and without Shift, and the column that vertical moves aim at.
//
// With a selection, the caret is its anchor: the end that stays while Shift
// is held. Every change goes through changeSelection, which keeps the caret
// where it is as long as the new selection still contains it.
#include "editor/control/CodeEditField.h"
#include "editor/text/LineEnds.h"
#include "platform/gui/Keys.h"

#include <algorithm>
#include <cstdlib>

namespace {
// Offset plus Length, used only to test whether the moving end is still short of the line's end;
// the position moved to is LineTextEnd.
int64_t LineEnd(const TextLinePtr& line) {
    return line->Offset() + line->Length();
}
} // namespace

// The column is a distance in pixels from the left edge of the text, not a count of characters.
// With x at 150, line numbers 40 wide, a margin of 10 and a horizontal scroll of 30, it is 130. A
// negative desiredColumnCharPos stands for the caret, and the clamp covers a stored position that
// lies beyond the end of a text since shortened.
int64_t CodeEditField::caretDesiredColumn() {
    const int64_t pos = desiredColumnCharPos < 0 ? mSel.caret : desiredColumnCharPos;
    double x = 0, y = 0;
    XYAtCharPos(std::clamp<int64_t>(pos, 0, TextLength()), x, y);
    return int64_t(x - double(LineNumOffset()) - double(LeftMarginOffset()) +
                   double(mView.ScrollX()));
}

// Stores a character position rather than pixels, so caretDesiredColumn measures it afresh in the
// current layout. A negative offset means the caret; with no lines the old position stays.
void CodeEditField::updateDesiredColumn(int64_t offset) {
    if (lines()->Count() >= 1)
        desiredColumnCharPos = offset < 0 ? mSel.caret : offset;
}

// Shows the partner of the bracket right of the caret.
void CodeEditField::BracketCheck() {
    // An empty string or a character of several bytes cannot be one of the six brackets.
    const std::string ch = TextStorage()->getCharAt(mSel.caret);
    if (ch.size() != 1 || std::string("([{)]}").find(ch[0]) == std::string::npos)
        return;
    // A closing bracket has its partner before it, an opening one after it.
    if (std::string(")]}").find(ch[0]) != std::string::npos)
        HighlightOpeningBlock(ch, mSel.caret);
    else
        HighlightClosingBlock(ch, mSel.caret);
}

void CodeEditField::moveCaretLeft(bool toLineStart) {
    const bool shift = Keyboard::ShiftKey();
    const bool alt = Keyboard::AltKey();
    LineManagerPtr table = lines();
    const int64_t S = mSel.start, L = mSel.length, C = mSel.caret;
    // Without Shift, a selection collapses to its start and the caret goes no further: 5 to 9
    // becomes 5.
    if (!shift && L >= 1) {
        changeSelection(S, 0, false);
    } else if (!shift) {
        int64_t target = S - 1;
        // The line start takes precedence over Alt when both are asked for.
        if (toLineStart) {
            if (TextLinePtr line = table->getLine(table->getLineNumberForOffset(S, 0)))
                target = line->Offset();
        } else if (alt) {
            target = previousNonAlpha(S);
        }
        changeSelection(target, 0, false);
        ViewToCharPos(mSel.caretLine, mSel.caret);
        // The anchor is left of the selection's end, so the right end moves and the selection
        // shrinks: start 3, length 4, anchor 3 becomes start 3, length 3.
        BracketCheck();
    } else if (C < S + L) {
        if (toLineStart) {
            const int64_t i = table->getLineNumberForOffset(S + L, 0);
            if (TextLinePtr T = table->getLine(i); T && T->Offset() < S + L)
                changeSelection(T->Offset(), C - T->Offset(), false);
            ViewToCharPos(i, mSel.start + mSel.length);
        } else if (alt) {
            const int64_t p = previousNonAlpha(S + L);
            // The range is given from the new end to the anchor, so its length is negative when
            // the new end is right of the anchor: p 7 with anchor 3 passes 7 and -4.
            changeSelection(p, C - p, false);
            ViewToCharPos(LineNumAtCharPos(p), p);
        } else {
            changeSelection(S, L - 1, false);
            ViewToCharPos(LineNumAtCharPos(mSel.start + mSel.length), mSel.start + mSel.length);
        }
    } else {
        // The anchor is at the right end, or nothing is selected yet, so the left end moves and
        // the selection grows: start 5, length 0 becomes start 4, length 1.
        if (toLineStart) {
            const int64_t i = table->getLineNumberForOffset(std::max<int64_t>(S, 0), 0);
            if (TextLinePtr T = table->getLine(i); T && T->Offset() < S)
                changeSelection(T->Offset(), C - T->Offset(), false);
            ViewToCharPos(i, mSel.start);
        } else if (alt) {
            const int64_t p = previousNonAlpha(S);
            changeSelection(p, C - p, false);
            ViewToCharPos(LineNumAtCharPos(mSel.start), mSel.start);
        } else {
            changeSelection(S - 1, L + 1, false);
            ViewToCharPos(LineNumAtCharPos(mSel.start), mSel.start);
        }
    }
    // Sideways moves renew the column that vertical moves aim at. moveCaretUp and moveCaretDown do
    // not call this, so passing through a short line does not replace the column.
    updateDesiredColumn(mSel.caret);
}

void CodeEditField::moveCaretRight(bool toLineEnd) {
    const bool shift = Keyboard::ShiftKey();
    const bool alt = Keyboard::AltKey();
    LineManagerPtr table = lines();
    const int64_t S = mSel.start, L = mSel.length, C = mSel.caret;
    if (!shift && L >= 1) {
        changeSelection(S + L, 0, false);
    } else if (!shift) {
        int64_t step = 1;
        if (toLineEnd) {
            // The step ends at LineTextEnd, and is 0 when the caret is already there.
            if (TextLinePtr T = table->getLine(table->getLineNumberForOffset(S, 0)))
                step = LineTextEnd(T) - S;
        } else if (alt) {
            step = nextNonAlpha(S) - S;
        }
        // Checked before the caret moves, so it sees the character about to be passed;
        // moveCaretLeft checks after its move for the same effect.
        BracketCheck();
        changeSelection(S + step, 0, false);
        // The anchor is right of the start, so the left end moves towards it: start 3, length 4,
        // anchor 7 becomes start 4, length 3. An empty selection takes the next branch and grows
        // to the right.
        ViewToCharPos(mSel.caretLine, mSel.caret);
    } else if (S < C) {
        if (toLineEnd) {
            const int64_t i = table->getLineNumberForOffset(S, 0);
            if (TextLinePtr T = table->getLine(i); T && S < LineEnd(T))
                changeSelection(LineTextEnd(T), C - LineTextEnd(T), false);
            ViewToCharPos(i, mSel.start);
        } else if (alt) {
            const int64_t p = nextNonAlpha(S);
            changeSelection(p, C - p, false);
            ViewToCharPos(LineNumAtCharPos(p), p);
        } else {
            changeSelection(S + 1, L - 1, false);
            ViewToCharPos(LineNumAtCharPos(mSel.start), mSel.start);
        }
    } else {
        if (toLineEnd) {
            const int64_t i = table->getLineNumberForOffset(S + L, 0);
            if (TextLinePtr T = table->getLine(i); T && S + L < LineEnd(T))
                changeSelection(S, LineTextEnd(T) - S, false);
            ViewToCharPos(i, mSel.start + mSel.length);
        } else if (alt) {
            const int64_t p = nextNonAlpha(S + L);
            changeSelection(p, C - p, false);
            ViewToCharPos(LineNumAtCharPos(p), p);
        } else {
            changeSelection(S, L + 1, false);
            ViewToCharPos(LineNumAtCharPos(mSel.start + mSel.length), mSel.start + mSel.length);
        }
    }
    updateDesiredColumn(mSel.caret);
}

void CodeEditField::moveCaretUp(bool byPage, bool toTextStart) {
    LineManagerPtr table = lines();
    const int64_t S = mSel.start, L = mSel.length, C = mSel.caret;
    // A selection without Shift only collapses to its start; the caret changes line with the next
    // key press.
    if (!Keyboard::ShiftKey() && L >= 1) {
        changeSelection(S, 0, false);
        return;
    }
    // The line is counted from the end that moves: the start when the anchor lies right of it,
    // otherwise the end.
    int64_t i = table->getLineNumberForOffset(S < C ? S : S + L, 0);
    // Ctrl+Home and Ctrl+Up go to the very start from any line, not only
    // from a line in view.
    i = toTextStart ? -1 : i - std::max<int64_t>(byPage ? MaxVisibleLines() - 1 : 1, 1);
    int64_t target = 0;
    if (i < 0)
        i = 0;
    else if (TextLinePtr line = table->getLine(i))
        target = offsetForXPos(line, int(caretDesiredColumn()));
    // The target may fall on either side of the anchor: anchor 10 with target 4 selects 4 to 10,
    // with target 15 it selects 10 to 15.
    if (Keyboard::ShiftKey())
        changeSelection(std::min(C, target), std::abs(target - C), false);
    else
        changeSelection(target, 0, false);
    if (i < mView.ScrollY())
        changeScrollValues(mView.ScrollX(), i);
}

void CodeEditField::moveCaretDown(bool byPage, bool toTextEnd) {
    LineManagerPtr table = lines();
    const int64_t S = mSel.start, L = mSel.length, C = mSel.caret;
    if (!Keyboard::ShiftKey() && L >= 1) {
        changeSelection(S + L, 0, false);
        return;
    }
    int64_t i = table->getLineNumberForOffset(S < C ? S : S + L, 0);
    const int64_t count = table->Count();
    // Ctrl+End and Ctrl+Down go to the very end from any line.
    i = toTextEnd ? count : i + std::max<int64_t>(byPage ? MaxVisibleLines() - 1 : 1, 1);
    int64_t target = TextLength();
    if (i < count) {
        target = offsetForXPos(table->getLine(i), int(caretDesiredColumn()));
    } else {
        // Past the last line, i returns to that line for the scrolling below and the target is the
        // end of its text. TextLength remains the target if there is no line.
        i = std::max<int64_t>(0, count - 1);
        if (TextLinePtr last = table->getLine(i))
            target = LineTextEnd(last);
    }
    if (Keyboard::ShiftKey())
        changeSelection(std::min(C, target), std::abs(target - C), false);
    else
        changeSelection(target, 0, false);
    const DataRangePtr shown = VisibleLineRange();
    const int64_t rows = shown ? shown->Length() : MaxVisibleLines();
    if (i > mView.ScrollY() + rows - 2)
        changeScrollValues(mView.ScrollX(), i - rows + 2);
}
