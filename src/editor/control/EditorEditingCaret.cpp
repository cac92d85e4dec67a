// Keyboard caret movement: the arrow keys, Home, End, Page Up and Page Down,
// with and without Shift, and the column that vertical moves aim at; and
// deletion by Backspace and Delete.
//
// With a selection, the caret is its anchor: the end that stays while Shift
// is held. Every change goes through ChangeSelection, which keeps the caret
// where it is as long as the new selection still contains it.
#include "editor/control/CodeEditField.h"
#include "editor/control/EditorEditing.h"
#include "editor/text/LineEnds.h"
#include "platform/Text.h"
#include "platform/gui/Keys.h"

#include <algorithm>
#include <cstdlib>

namespace {
// The stored end of the line, Offset plus Length. The Shift+End branches of MoveCaretRight test
// against it, but the position they move to is LineTextEnd.
int64_t LineEnd(const TextLinePtr& line) {
    return line->Offset() + line->Length();
}
} // namespace

// The column is a horizontal distance, not a character count: the x of the remembered position
// without line numbers and left margin, with ScrollX added so that sideways scrolling doesn't
// change it. With x 130, line numbers 40, margin 5 and ScrollX 20 it is 105. MoveCaretUp and
// MoveCaretDown hand it to offsetForXPos.
int64_t EditorEditing::CaretDesiredColumn() {
    const int64_t pos = mDesiredColumnCharPos < 0 ? mSel.caret : mDesiredColumnCharPos;
    double x = 0, y = 0;
    // The remembered offset can lie past the end once text has been removed, so it is clamped
    // before it is measured.
    mEditor.XYAtCharPos(std::clamp<int64_t>(pos, 0, mEditor.TextLength()), x, y);
    return int64_t(x - double(mEditor.LineNumOffset()) - double(mEditor.LeftMarginOffset()) +
                   double(mEditor.View().ScrollX()));
}

// Remembers a character position rather than an x; CaretDesiredColumn measures it at the time of
// each vertical move. A negative offset stands for the caret, and without lines the old value
// stays.
void EditorEditing::UpdateDesiredColumn(int64_t offset) {
    if (mEditor.lines()->Count() >= 1)
        mDesiredColumnCharPos = offset < 0 ? mSel.caret : offset;
}

// Looks at the character that starts at the caret offset. An empty result or a character of
// several UTF-8 bytes can't be one of the brackets and ends the check.
void EditorEditing::BracketCheck() {
    const std::string ch = mEditor.TextStorage()->getCharAt(mSel.caret);
    if (ch.size() != 1 || std::string("([{)]}").find(ch[0]) == std::string::npos)
        return;
    // A closing bracket needs its opening partner looked up, and an opening one its closing
    // partner.
    if (std::string(")]}").find(ch[0]) != std::string::npos)
        HighlightOpeningBlock(ch, mSel.caret);
    else
        HighlightClosingBlock(ch, mSel.caret);
}

// With Shift, C is the fixed anchor and the opposite end moves. Start 5, length 3, anchor 5: the
// end goes from 8 to 7, giving (5, 2). With anchor 8 the start moves instead, giving (4, 4). An
// empty selection takes the last branch and grows leftwards.
void EditorEditing::MoveCaretLeft(bool toLineStart) {
    const bool shift = Keyboard::ShiftKey();
    const bool alt = Keyboard::AltKey();
    LineManagerPtr table = mEditor.lines();
    const int64_t S = mSel.start, L = mSel.length, C = mSel.caret;
    if (!shift && L >= 1) {
        // A plain Left only collapses the selection to its start; neither toLineStart nor Alt has
        // any effect here.
        ChangeSelection(S, 0, false);
    } else if (!shift) {
        int64_t target = S - 1;
        if (toLineStart) {
            if (TextLinePtr line = table->getLine(table->getLineNumberForOffset(S, 0)))
                target = line->Offset();
        } else if (alt) {
            target = mEditor.previousNonAlpha(S);
        }
        ChangeSelection(target, 0, false);
        mEditor.ViewToCharPos(mSel.caretLine, mSel.caret);
        BracketCheck();
    } else if (C < S + L) {
        if (toLineStart) {
            const int64_t i = table->getLineNumberForOffset(S + L, 0);
            // The moving end may cross the anchor. With S and C at 10, L at 5 and the line
            // starting at 4, the selection 10 to 15 becomes (4, 6), which still ends at the
            // anchor. At a line start already, only the view is adjusted.
            if (TextLinePtr T = table->getLine(i); T && T->Offset() < S + L)
                ChangeSelection(T->Offset(), C - T->Offset(), false);
            mEditor.ViewToCharPos(i, mSel.start + mSel.length);
        } else if (alt) {
            // Passes the moving end and the signed distance from it to the anchor, so the length
            // is negative while p is still right of C.
            const int64_t p = mEditor.previousNonAlpha(S + L);
            ChangeSelection(p, C - p, false);
            mEditor.ViewToCharPos(mEditor.LineNumAtCharPos(p), p);
        } else {
            ChangeSelection(S, L - 1, false);
            mEditor.ViewToCharPos(mEditor.LineNumAtCharPos(mSel.start + mSel.length),
                                  mSel.start + mSel.length);
        }
    } else {
        if (toLineStart) {
            const int64_t i = table->getLineNumberForOffset(std::max<int64_t>(S, 0), 0);
            if (TextLinePtr T = table->getLine(i); T && T->Offset() < S)
                ChangeSelection(T->Offset(), C - T->Offset(), false);
            mEditor.ViewToCharPos(i, mSel.start);
        } else if (alt) {
            const int64_t p = mEditor.previousNonAlpha(S);
            ChangeSelection(p, C - p, false);
            mEditor.ViewToCharPos(mEditor.LineNumAtCharPos(mSel.start), mSel.start);
        } else {
            ChangeSelection(S - 1, L + 1, false);
            mEditor.ViewToCharPos(mEditor.LineNumAtCharPos(mSel.start), mSel.start);
        }
    }
    // A horizontal move sets a new aim for the vertical moves that follow.
    UpdateDesiredColumn(mSel.caret);
}

// Mirrors MoveCaretLeft: the start moves while it lies before the anchor, otherwise the end does.
// Start 5, length 3, anchor 8 becomes (6, 2); with anchor 5 it becomes (5, 4).
void EditorEditing::MoveCaretRight(bool toLineEnd) {
    const bool shift = Keyboard::ShiftKey();
    const bool alt = Keyboard::AltKey();
    LineManagerPtr table = mEditor.lines();
    const int64_t S = mSel.start, L = mSel.length, C = mSel.caret;
    if (!shift && L >= 1) {
        ChangeSelection(S + L, 0, false);
    } else if (!shift) {
        int64_t step = 1;
        if (toLineEnd) {
            if (TextLinePtr T = table->getLine(table->getLineNumberForOffset(S, 0)))
                step = LineTextEnd(T) - S;
        } else if (alt) {
            step = mEditor.nextNonAlpha(S) - S;
        }
        // Runs before the move, unlike in MoveCaretLeft, so a single step checks the character
        // being passed over: going from 4 to 5, it looks at offset 4.
        BracketCheck();
        ChangeSelection(S + step, 0, false);
        mEditor.ViewToCharPos(mSel.caretLine, mSel.caret);
    } else if (S < C) {
        if (toLineEnd) {
            const int64_t i = table->getLineNumberForOffset(S, 0);
            if (TextLinePtr T = table->getLine(i); T && S < LineEnd(T))
                ChangeSelection(LineTextEnd(T), C - LineTextEnd(T), false);
            mEditor.ViewToCharPos(i, mSel.start);
        } else if (alt) {
            const int64_t p = mEditor.nextNonAlpha(S);
            ChangeSelection(p, C - p, false);
            mEditor.ViewToCharPos(mEditor.LineNumAtCharPos(p), p);
        } else {
            ChangeSelection(S + 1, L - 1, false);
            mEditor.ViewToCharPos(mEditor.LineNumAtCharPos(mSel.start), mSel.start);
        }
    } else {
        if (toLineEnd) {
            const int64_t i = table->getLineNumberForOffset(S + L, 0);
            if (TextLinePtr T = table->getLine(i); T && S + L < LineEnd(T))
                ChangeSelection(S, LineTextEnd(T) - S, false);
            mEditor.ViewToCharPos(i, mSel.start + mSel.length);
        } else if (alt) {
            // Here p is normally right of the anchor, which makes C - p negative: anchor 5 and p 9
            // are passed as (9, -4).
            const int64_t p = mEditor.nextNonAlpha(S + L);
            ChangeSelection(p, C - p, false);
            mEditor.ViewToCharPos(mEditor.LineNumAtCharPos(p), p);
        } else {
            ChangeSelection(S, L + 1, false);
            mEditor.ViewToCharPos(mEditor.LineNumAtCharPos(mSel.start + mSel.length),
                                  mSel.start + mSel.length);
        }
    }
    UpdateDesiredColumn(mSel.caret);
}

void EditorEditing::MoveCaretUp(bool byPage, bool toTextStart) {
    LineManagerPtr table = mEditor.lines();
    const int64_t S = mSel.start, L = mSel.length, C = mSel.caret;
    // A selection is dropped at its start, except by Ctrl+Home, which goes
    // on to the start of the text.
    if (!Keyboard::ShiftKey() && L >= 1 && !toTextStart) {
        ChangeSelection(S, 0, false);
        return;
    }
    // Movement starts from the line of the moving end, the one opposite the anchor.
    int64_t i = table->getLineNumberForOffset(S < C ? S : S + L, 0);
    // Ctrl+Home and Ctrl+Up go to the very start from any line, not only
    // from a line in view.
    i = toTextStart ? -1 : i - std::max<int64_t>(byPage ? mEditor.MaxVisibleLines() - 1 : 1, 1);
    int64_t target = 0;
    if (i < 0)
        i = 0;
    else if (TextLinePtr line = table->getLine(i))
        target = mEditor.offsetForXPos(line, int(CaretDesiredColumn()));
    // Spans anchor and target whichever comes first: anchor 20 with target 12 gives (12, 8), with
    // target 26 it gives (20, 6).
    if (Keyboard::ShiftKey())
        ChangeSelection(std::min(C, target), std::abs(target - C), false);
    else
        ChangeSelection(target, 0, false);
    // Scrolls only when the target line is above the top of the view, and then makes it the top
    // line.
    if (i < mEditor.View().ScrollY())
        mEditor.changeScrollValues(mEditor.View().ScrollX(), i);
}

void EditorEditing::MoveCaretDown(bool byPage, bool toTextEnd) {
    LineManagerPtr table = mEditor.lines();
    const int64_t S = mSel.start, L = mSel.length, C = mSel.caret;
    // A selection is dropped at its end, except by Ctrl+End, which goes on
    // to the end of the text.
    if (!Keyboard::ShiftKey() && L >= 1 && !toTextEnd) {
        ChangeSelection(S + L, 0, false);
        return;
    }
    // As in MoveCaretUp, the line of the moving end counts, not the anchor's.
    int64_t i = table->getLineNumberForOffset(S < C ? S : S + L, 0);
    const int64_t count = table->Count();
    // Ctrl+End and Ctrl+Down go to the very end from any line.
    i = toTextEnd ? count : i + std::max<int64_t>(byPage ? mEditor.MaxVisibleLines() - 1 : 1, 1);
    // Stays the target only if there is no last line to ask for its end.
    int64_t target = mEditor.TextLength();
    if (i < count) {
        target = mEditor.offsetForXPos(table->getLine(i), int(CaretDesiredColumn()));
    } else {
        // Past the last line the caret goes to that line's end, and i is brought back to a real
        // index for the scrolling below.
        i = std::max<int64_t>(0, count - 1);
        if (TextLinePtr last = table->getLine(i))
            target = LineTextEnd(last);
    }
    if (Keyboard::ShiftKey())
        ChangeSelection(std::min(C, target), std::abs(target - C), false);
    else
        ChangeSelection(target, 0, false);
    const DataRangePtr shown = mEditor.VisibleLineRange();
    const int64_t rows = shown ? shown->Length() : mEditor.MaxVisibleLines();
    if (i > mEditor.View().ScrollY() + rows - 2)
        mEditor.changeScrollValues(mEditor.View().ScrollX(), i - rows + 2);
}

// ---- Deletion.

void EditorEditing::DeleteChars(bool forward) {
    const bool alt = Keyboard::AltKey();
    LineManagerPtr table = mEditor.lines();
    GapBufferPtr storage = mEditor.TextStorage();
    // A placeholder touched by the deletion is selected whole, so the selection branch below
    // removes it in one piece. Its offset is relative to the line, hence the added line offset.
    if (TextLinePtr line = table->getLine(mSel.caretLine); line && line->HasPlaceholders()) {
        if (TextPlaceholderPtr p =
                line->PlaceholderForOffset(forward ? mSel.caret + 1 : mSel.caret - 1))
            ChangeSelection(line->Offset() + p->Offset(), p->Length(), false);
    }
    if (mSel.length >= 1) {
        Replace(mSel.start, mSel.length, "");
        return;
    }
    int64_t count = 1;
    if (!forward) {
        if (alt)
            count = mSel.caret - mEditor.previousNonAlpha(mSel.caret);
    } else {
        // At the end of the text, Delete has nothing to remove.
        if (mEditor.TextLength() <= mSel.caret)
            return;
        if (alt)
            count = mEditor.nextNonAlpha(mSel.caret) - mSel.caret;
    }
    // In this mode the indentation consists of real characters that UpdateIndentation rebuilds, so
    // blanks removed singly before the line's text could come back.
    if (!mEditor.IndentVisually() && mEditor.KeepEntireTextIndented()) {
        const int64_t column = CaretColumn();
        const std::string lineText = mEditor.GetLine(mSel.caretLine);
        // The column counts characters, so the line is cut as UTF-32; cutting the UTF-8 bytes
        // could split a character.
        const std::u32string chars = Text::Utf8ToUtf32(lineText);
        const std::string left =
            Text::Utf32ToUtf8(chars.substr(0, size_t(std::min<int64_t>(column, chars.size()))));
        if (Text::Trim(left).empty()) {
            if (!forward) {
                // Backspace among the leading blanks takes them together, one character beyond
                // previousLineDelimiter's result, and overrides the Alt count. With caret 14 and a
                // result of 10, count is 5 and the removal starts at 9.
                count = mSel.caret - mEditor.previousLineDelimiter(mSel.caret) + 1;
            } else if (size_t(column) < chars.size()) {
                const std::string next = Text::Utf32ToUtf8(chars.substr(size_t(column), 1));
                // Delete refuses a leading blank with a beep, but line breaks are let through so
                // that lines can still be joined.
                if (next != mEditor.LineDelimiter() && next != "\r" && next != "\n" &&
                    Text::Trim(next).empty()) {
                    mEditor.SystemBeep();
                    return;
                }
            }
        }
    }
    // A CR LF goes whole: neither end of the removal stops between its two
    // characters.
    int64_t start = forward ? mSel.start : mSel.start - count;
    int64_t end = forward ? mSel.start + count : mSel.start;
    const int64_t textLength = mEditor.TextLength();
    // The bounds keep both reads inside the text; its two ends never count as a split.
    auto splitsCrLf = [&](int64_t at) {
        return at > 0 && at < textLength && storage->CharAt(at - 1) == U'\r' &&
               storage->CharAt(at) == U'\n';
    };
    // In "a\r\nb", Backspace at 3 first gives 2 to 3; the start moves to 1 and both characters go.
    // Delete at 1 gives 1 to 2, and the end moves to 3.
    if (start >= 0 && splitsCrLf(start))
        --start;
    if (end <= textLength && splitsCrLf(end))
        ++end;
    // Either end may have moved, so the count is taken again from the final range.
    count = end - start;
    if (forward)
        Remove(start, count, false);
    else
        Remove(start, count, true);
}

// Counts characters from the start of caretLine, which must therefore match the caret; without
// such a line the column is 0.
int64_t EditorEditing::CaretColumn() {
    const TextLinePtr line = mEditor.lines()->getLine(mSel.caretLine);
    return line ? mSel.caret - line->Offset() : 0;
}
