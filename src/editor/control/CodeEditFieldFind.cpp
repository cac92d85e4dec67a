// Find and placeholder navigation.
//
// Find searches the text as code points, so positions need no conversion
// from bytes; the searched string is taken literally (every character that
// is not a letter or digit is escaped), and the engine's search limits make
// every search end.
#include "editor/control/CodeEditField.h"
#include "platform/Regex.h"
#include "platform/Text.h"

#include <cctype>
#include <cmath>

namespace {
RegEx& SharedFindRegex() {
    static RegEx* shared = new RegEx();
    return *shared;
}

// A pattern that matches text literally.
std::string LiteralPattern(const std::string& text) {
    std::string pattern;
    pattern.reserve(text.size() * 2);
    for (const char c : text) {
        const unsigned char u = static_cast<unsigned char>(c);
        if (u < 0x80 && !std::isalnum(u) && c != '\n' && c != '\r' && c != '\t' && c != ' ')
            pattern += '\\';
        if (c == '\0')
            pattern += "x00"; // "\x00": a NUL cannot stand in a pattern itself
        else
            pattern += c;
    }
    return pattern;
}
} // namespace

int64_t CodeEditField::Find(const std::string& text, bool ignoreCase, bool wrapAround, bool redraw,
                            int64_t startOffset) {
    if (text.empty())
        return -1;
    GapBufferPtr storage = TextStorage();
    const int64_t textLength = storage->Length();
    if (startOffset < 0)
        startOffset = mSel.start + mSel.length;
    std::optional<RegExMatch> match;
    if (startOffset <= textLength) {
        std::u32string subject;
        subject.reserve(size_t(textLength));
        for (int64_t i = 0; i < textLength; ++i)
            subject.push_back(storage->CharAt(i));
        RegEx& re = SharedFindRegex();
        re.SetSearchPattern(LiteralPattern(text));
        re.SetCaseSensitive(!ignoreCase);
        match = re.Search(subject, startOffset);
    }
    if (!match) {
        if (!wrapAround)
            return -1;
        SystemBeep();
        return Find(text, ignoreCase, false, redraw, 0);
    }
    const int64_t matchStart = match->SubExpressionStartB(0);
    const int64_t matchLength = match->SubExpressionLength(0);
    LineManagerPtr table = lines();
    const int64_t line = table->getLineNumberForOffset(matchStart, 0);
    if (TextLinePtr l = table->getLine(line); l && !l->visible)
        table->revealLine(line);
    changeSelection(matchStart, matchLength, false);
    if (redraw)
        Redraw(false);
    return mSel.start;
}

void CodeEditField::SelectNextPlaceholder() {
    LineManagerPtr table = lines();
    const int64_t count = table->Count();
    TextLinePtr foundLine;
    TextPlaceholderPtr found;
    for (int64_t n = std::max<int64_t>(0, mSel.caretLine); n < count && !found; ++n) {
        TextLinePtr line = table->getLine(n);
        if (!line || !line->visible || !line->HasPlaceholders())
            continue;
        found = n == mSel.caretLine ? line->NextPlaceholderFromOffset(mSel.caret)
                                    : line->placeholders.front();
        foundLine = line;
    }
    for (int64_t n = 0; n <= mSel.caretLine && n < count && !found; ++n) {
        TextLinePtr line = table->getLine(n);
        if (!line || !line->visible || !line->HasPlaceholders())
            continue;
        found = line->placeholders.front();
        foundLine = line;
    }
    if (!found)
        return;
    const int64_t target = int64_t(
        std::trunc(double(foundLine->Offset() + found->Offset()) + double(found->Length()) / 2.0));
    changeSelection(target, 0, false);
    Redraw(false);
}
