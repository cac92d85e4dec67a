// Brackets and blocks (the document's BracketMatcher), the folding commands,
// Find (the document's CharacterClasses), placeholder navigation, the
// selections of double and triple clicks, and the clipboard.
#include "editor/control/CodeEditField.h"
#include "editor/control/EditorEditing.h"
#include "editor/text/BracketMatcher.h"
#include "editor/text/CharacterClasses.h"
#include "editor/text/LinesLock.h"
#include "platform/Text.h"
#include "platform/gui/Clipboard.h"
#include "platform/gui/ColorScheme.h"

#include <algorithm>
#include <cmath>

namespace {
// Swaps single bytes. The clipboard commands use it in both directions: the editor's text holds
// \x01 where the clipboard's has a NUL, so Paste turns NUL into \x01 and Copy and Cut turn it
// back.
std::string Translate(std::string s, char from, char to) {
    std::replace(s.begin(), s.end(), from, to);
    return s;
}
} // namespace

int64_t EditorEditing::NextBlockChar(const std::string& bracket, int64_t offset,
                                     std::string& partner) {
    // The result is not used here; the matcher reads the text through mDoc.
    mEditor.TextStorage();
    return BracketMatcher(mDoc).ClosingPartner(bracket, offset, partner);
}

int64_t EditorEditing::PreviousBlockChar(const std::string& bracket, int64_t offset,
                                         std::string& partner) {
    mEditor.TextStorage();
    return BracketMatcher(mDoc).OpeningPartner(bracket, offset, partner);
}

void EditorEditing::ShowBracketPartner(int64_t pos) {
    // A colour of 0 stands for the default highlight, not for black.
    const Color colour = mEditor.BracketHighlightColor().RGB() == 0
                             ? ColorScheme::Current().bracket
                             : mEditor.BracketHighlightColor();
    mEditor.View().ShowBracketPartner(pos, mEditor.Options().HighlightMatchingBracketsMode, colour);
}

void EditorEditing::HighlightClosingBlock(const std::string& bracket, int64_t offset) {
    std::string partner;
    const int64_t pos = NextBlockChar(bracket, offset, partner);
    // Silent, unlike the search for an opening bracket: a bracket that was just opened often has
    // no partner yet.
    if (pos < 0)
        return;
    ShowBracketPartner(pos);
    mEditor.BlockCharsMatched.Raise(bracket, offset, partner, pos);
}

void EditorEditing::HighlightOpeningBlock(const std::string& bracket, int64_t offset) {
    std::string partner;
    const int64_t pos = PreviousBlockChar(bracket, offset, partner);
    if (pos < 0) {
        mEditor.SystemBeep();
        return;
    }
    ShowBracketPartner(pos);
    // The event names the opening bracket first and the closing one second, whichever of them
    // started the search; hence the order of arguments differs from HighlightClosingBlock.
    mEditor.BlockCharsMatched.Raise(partner, pos, bracket, offset);
}

// ---- Folding.

void EditorEditing::MoveCaretOutOfHiddenLines(int64_t start) {
    // Looks the line up again from the caret's offset after the fold. A caret that is still
    // visible keeps its selection; a hidden one loses it and goes to the beginning of line start.
    LineManagerPtr table = mEditor.lines();
    TextLinePtr caretLine = table->getLine(table->getLineNumberForOffset(mSel.caret, 0));
    if (caretLine && !caretLine->visible)
        if (TextLinePtr first = table->getLine(start))
            ChangeSelection(first->Offset(), 0, false);
}

void EditorEditing::ToggleLineFold(int64_t line) {
    if (!mEditor.EnableLineFoldings())
        return;
    LinesLock lock(&mEditor);
    const int64_t start = mEditor.lines()->toggleLineFolding(line);
    // A negative start means that no block was toggled, so only the line itself is repainted.
    // Otherwise the lines below have moved and all of them are marked.
    if (start < 0) {
        mEditor.InvalidateLine(line);
        return;
    }
    MoveCaretOutOfHiddenLines(start);
    mEditor.InvalidateAllLines();
}

void EditorEditing::FoldBlockAtCaretPos() {
    if (!mEditor.EnableLineFoldings())
        return;
    // The caret may be anywhere in the block, so its opening line is found first. ToggleLineFold
    // then switches the state: a block that is already folded opens again.
    const int64_t start = mEditor.OpeningBlockLineForLine(mSel.caretLine);
    if (start >= 0)
        ToggleLineFold(start);
    mEditor.Redraw(false);
}

void EditorEditing::FoldAllLines() {
    if (!mEditor.EnableLineFoldings())
        return;
    {
        LinesLock lock(&mEditor);
        LineManagerPtr table = mEditor.lines();
        table->foldAll();
        // The caret never stays hidden: it goes to the start of the
        // outermost folded block that hides it.
        const int64_t caretLine = table->getLineNumberForOffset(mSel.caret, 0);
        TextLinePtr l = table->getLine(caretLine);
        if (l && !l->visible) {
            int64_t start = caretLine;
            while (start > 0 && !table->getLine(start)->visible)
                --start;
            MoveCaretOutOfHiddenLines(start);
        }
    }
    mEditor.Redraw(false);
}

void EditorEditing::UnfoldAllLines() {
    if (!mEditor.EnableLineFoldings())
        return;
    {
        LinesLock lock(&mEditor);
        mEditor.lines()->unfoldAll();
    }
    mEditor.Redraw(false);
}

// ---- Find and placeholders.

int64_t EditorEditing::Find(const std::string& text, bool ignoreCase, bool wrapAround, bool redraw,
                            int64_t startOffset) {
    if (text.empty())
        return -1;
    // Starting at the selection's end makes repeated calls move on: after a match at 10 of length
    // 3 the next search starts at 13.
    if (startOffset < 0)
        startOffset = mSel.start + mSel.length;
    const std::optional<TextMatch> match =
        mEditor.Scans().FindLiteral(text, ignoreCase, startOffset);
    if (!match) {
        if (!wrapAround)
            return -1;
        mEditor.SystemBeep();
        // Searches once more from the top with wrapAround off, so the recursion goes one level
        // deep at most and ends with -1 when the text has no match at all. The beep tells the user
        // that the search wrapped.
        return Find(text, ignoreCase, false, redraw, 0);
    }
    LineManagerPtr table = mEditor.lines();
    const int64_t line = table->getLineNumberForOffset(match->offset, 0);
    // A match inside a folded block is revealed before it is selected, so that the selection does
    // not land on a hidden line.
    if (TextLinePtr l = table->getLine(line); l && !l->visible)
        table->revealLine(line);
    ChangeSelection(match->offset, match->length, false);
    if (redraw)
        mEditor.Redraw(false);
    // Returns where the selection really starts, since the document places it by its own rules.
    return mSel.start;
}

void EditorEditing::SelectNextPlaceholder() {
    LineManagerPtr table = mEditor.lines();
    const int64_t count = table->Count();
    TextLinePtr foundLine;
    TextPlaceholderPtr found;
    // The first pass runs from the caret's line to the end. On the caret's line only a placeholder
    // after the caret counts; if there is none, the loop goes on to the next line.
    for (int64_t n = std::max<int64_t>(0, mSel.caretLine); n < count && !found; ++n) {
        TextLinePtr line = table->getLine(n);
        if (!line || !line->visible || !line->HasPlaceholders())
            continue;
        found = n == mSel.caretLine ? line->NextPlaceholderFromOffset(mSel.caret)
                                    : line->placeholders.front();
        foundLine = line;
    }
    // The second pass starts at the top and includes the caret's line, so that a placeholder
    // before the caret on that line is still reached. Hidden lines are passed over in both loops.
    for (int64_t n = 0; n <= mSel.caretLine && n < count && !found; ++n) {
        TextLinePtr line = table->getLine(n);
        if (!line || !line->visible || !line->HasPlaceholders())
            continue;
        found = line->placeholders.front();
        foundLine = line;
    }
    if (!found)
        return;
    // Aims at the placeholder's middle, rounded down: one at 4 with length 7 on a line at 100
    // gives 107. A caret inside it leaves the document to select the placeholder.
    const int64_t target = int64_t(
        std::trunc(double(foundLine->Offset() + found->Offset()) + double(found->Length()) / 2.0));
    ChangeSelection(target, 0, false);
    mEditor.Redraw(false);
}

// ---- Selection by clicks.

void EditorEditing::SelectWordAtCaret() {
    GapBufferPtr storage = mEditor.TextStorage();
    const int64_t p = mSel.caret;
    int64_t q = p;
    std::string c = storage->getCharAt(p);
    // With white space to the right of the caret, the character to the left decides instead, so a
    // click just behind a word selects the word. White space is selected only when both sides are
    // white space, or at the start of the text.
    if (!c.empty() && CharacterClasses::IsWhitespace(c)) {
        q = std::max<int64_t>(p - 1, 0);
        c = storage->getCharAt(q);
    }
    int64_t offset = p, length = 0;
    const TextLinePtr line = mEditor.lines()->getLine(mSel.caretLine);
    std::string partner;
    // Length 0 is enough here: the offset inside the placeholder lets the document's selection
    // rules take it whole.
    if (line && line->PlaceholderForOffset(p + 1)) {
        offset = p + 1;
    } else if (c.empty()) {
        // At the very end of the text there is nothing to select.
    } else if (BracketMatcher::IsBracket(c)) {
        const bool opening = c == "(" || c == "[" || c == "{";
        // Selects what lies between the brackets, without them. For "(ab)" at 10, the opening
        // bracket gives 10 + 1 and 13 - 10 - 1 = 2; the closing one gives the same 11 and 13 - 11
        // = 2.
        const int64_t other =
            opening ? NextBlockChar(c, q, partner) : PreviousBlockChar(c, q, partner);
        if (other < 0) {
            // No partner: the bracket alone.
            offset = q;
            length = 1;
        } else if (opening) {
            offset = q + 1;
            length = other - q - 1;
        } else {
            offset = other + 1;
            length = q - (other + 1);
        }
    } else {
        // The kind of c decides which run is taken. Backward scans start at q + 1 and forward ones
        // at q, so that c itself belongs to the run; end is exclusive.
        int64_t start = 0, end = 0;
        if (CharacterClasses::IsWhitespace(c)) {
            start = mEditor.Scans().PreviousNonWhitespace(q + 1);
            end = mEditor.nextNonWhitespace(q, -1);
        } else if (CharacterClasses::IsAlpha(c)) {
            start = mEditor.previousNonAlpha(q + 1);
            end = mEditor.nextNonAlpha(q);
        } else {
            start = mEditor.previousAlpha(q + 1);
            end = mEditor.nextAlpha(q);
        }
        offset = start;
        length = end - start;
    }
    ChangeSelection(offset, length, true);
    mEditor.Redraw(false);
}

void EditorEditing::SelectLine(int64_t line, bool repaint) {
    // This check also covers the use of l below without a null test.
    if (line < 0 || line >= mEditor.LineCount()) {
        mEditor.SystemBeep();
        return;
    }
    const TextLinePtr l = mEditor.lines()->getLine(line);
    if (!l->visible)
        mEditor.lines()->revealLine(line);
    // The line's delimiter stays outside the selection, as in SelectLines.
    ChangeSelection(l->Offset(), l->Length() - l->delimiterLength, false);
    if (repaint)
        mEditor.Redraw(false);
}

// ---- Clipboard.

void EditorEditing::CutSelection() {
    // Line ends leave as the editor holds them (Copy alone writes the
    // system's).
    Clipboard::SetText(Translate(mEditor.SelText(), '\x01', '\0'));
    // Must follow the copy to the clipboard, as it empties the selection whose text is taken
    // above.
    mEditor.SetSelText("");
    mEditor.Redraw(false);
}

void EditorEditing::CopySelection() {
    // Without a selection the clipboard keeps what it holds.
    if (mSel.length == 0)
        return;
    std::string t = Translate(mEditor.SelText(), '\x01', '\0');
    // The system's line end, as a saved script and other programs have it.
    const std::string delimiter = mEditor.LineDelimiter();
    if (!delimiter.empty() && delimiter != Text::EndOfLine)
        t = Text::ReplaceAll(t, delimiter, Text::EndOfLine);
    Clipboard::SetText(t);
}

void EditorEditing::PasteClipboard() {
    if (!Clipboard::HasText())
        return;
    std::string s = Clipboard::Text();
    // In visual mode the text keeps no leading white space, so it is taken off each pasted line;
    // painting adds the indent.
    if (mEditor.IndentVisually())
        s = CharacterClasses::LTrimLines(s);
    mEditor.SetSelText(Translate(std::move(s), '\0', '\x01'));
    mEditor.InvalidateAllLines();
    mEditor.Redraw(false);
}
