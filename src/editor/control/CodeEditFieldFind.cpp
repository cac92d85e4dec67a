// The character classes and scans, Find (the document's CharacterClasses
// service), and placeholder navigation.
#include "editor/control/CodeEditField.h"

#include <cmath>

CharacterClasses CodeEditField::Scans() {
    lines(); // the control's line table, heard on the bus
    return CharacterClasses(*mDocument);
}

// A negative startOffset starts the search at the end of the selection, so repeated calls step
// through the matches. The result is the start of the new selection, or -1 for empty text or no
// match.
int64_t CodeEditField::Find(const std::string& text, bool ignoreCase, bool wrapAround, bool redraw,
                            int64_t startOffset) {
    if (text.empty())
        return -1;
    if (startOffset < 0)
        startOffset = mSel.start + mSel.length;
    const std::optional<TextMatch> match = Scans().FindLiteral(text, ignoreCase, startOffset);
    if (!match) {
        if (!wrapAround)
            return -1;
        SystemBeep();
        // The second pass covers the text from offset 0 with wrapAround off, so the recursion ends
        // after one round.
        return Find(text, ignoreCase, false, redraw, 0);
    }
    LineManagerPtr table = lines();
    const int64_t line = table->getLineNumberForOffset(match->offset, 0);
    // A match on a hidden line is unfolded before the selection moves onto it.
    if (TextLinePtr l = table->getLine(line); l && !l->visible)
        table->revealLine(line);
    changeSelection(match->offset, match->length, false);
    if (redraw)
        Redraw(false);
    return mSel.start;
}

void CodeEditField::SelectNextPlaceholder() {
    LineManagerPtr table = lines();
    const int64_t count = table->Count();
    TextLinePtr foundLine;
    TextPlaceholderPtr found;
    // On the caret's line the search starts from the caret; if that yields nothing, later visible
    // lines offer their first placeholder.
    for (int64_t n = std::max<int64_t>(0, mSel.caretLine); n < count && !found; ++n) {
        TextLinePtr line = table->getLine(n);
        if (!line || !line->visible || !line->HasPlaceholders())
            continue;
        found = n == mSel.caretLine ? line->NextPlaceholderFromOffset(mSel.caret)
                                    : line->placeholders.front();
        foundLine = line;
    }
    // Wrapping includes the caret's line again, to reach placeholders before the caret.
    for (int64_t n = 0; n <= mSel.caretLine && n < count && !found; ++n) {
        TextLinePtr line = table->getLine(n);
        if (!line || !line->visible || !line->HasPlaceholders())
            continue;
        found = line->placeholders.front();
        foundLine = line;
    }
    if (!found)
        return;
    // The caret goes to the placeholder's middle, rounded down: line offset 100, placeholder
    // offset 4 and length 7 give 107.
    const int64_t target = int64_t(
        std::trunc(double(foundLine->Offset() + found->Offset()) + double(found->Length()) / 2.0));
    changeSelection(target, 0, false);
    Redraw(false);
}
