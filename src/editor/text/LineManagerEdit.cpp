// Editing the line table in step with an edit of the text. The storage
// already holds the new text; the table still describes the old one.
//
// replace(offset, length, text, markDirty):
//  1. first = the line of offset. Nothing more when the table has no lines.
//  2. Characters replaced inside one line's text (its delimiter untouched)
//     by text without a line break, where no CR and LF come together: the
//     line takes the new length (same object), as in 3 and 4. A Replace
//     All of many matches is then one cheap edit per match.
//  3. When characters were removed, the lines they touch are joined into
//     the first (it then spans them all, delimiter of the last included).
//  4. One character typed that is no line break, and does not land between
//     a CR and its LF: the first line grows by one (same object).
//  5. One character deleted that was no part of a CR LF pair, and whose
//     removal does not bring a CR and an LF together: the line shrinks by
//     one (same object).
//  6. Anything else re-splits the stretch of the first line: it is taken
//     out and new lines are made of its new text; the first new one adopts
//     its state. When the stretch starts a line and now begins with an LF
//     after a lone CR ending the line before, that line joins the stretch,
//     so the CR LF becomes one delimiter.
//  7. Rescans the longest line when it was cut, and reports a new count.
// The lines after the edit move with one lazy offset shift.
#include "editor/text/CodePoints.h"
#include "editor/text/LineManager.h"

#include <algorithm>

namespace {
bool IsBreak(char32_t c) {
    return c == U'\r' || c == U'\n';
}

bool HasBreak(const std::u32string& text) {
    return text.find_first_of(U"\r\n") != std::u32string::npos;
}
} // namespace

void LineManager::insert(int64_t offset, const std::string& text, bool markDirty) {
    replace(offset, 0, text, markDirty);
}

void LineManager::remove(int64_t offset, int64_t length) {
    replace(offset, length, std::string(), true);
}

void LineManager::replace(int64_t offset, int64_t length, const std::string& text, bool markDirty) {
    const std::u32string inserted = CodePoints::Decode(text);
    const int64_t n = int64_t(inserted.size());
    // The edit stays inside what the table describes.
    if (Count() > 0) {
        const int64_t end = TableEnd();
        offset = std::clamp<int64_t>(offset, 0, end);
        length = std::clamp<int64_t>(length, 0, end - offset);
    } else {
        length = std::max<int64_t>(length, 0);
    }
    const GapBuffer* storage = TextStorage.get();
    auto charAt = [storage](int64_t i) { return storage ? storage->CharAt(i) : char32_t(0); };
    auto lineEnd = [this](int64_t i) { return LineOffsetAt(i) + LineLengthAt(i); };

    int64_t first = getLineNumberForOffset(offset, length);
    if (markDirty)
        LineNeedsIndentation(first);
    const int64_t oldCount = Count();
    TextLinePtr line = getLine(first);
    if (line && length >= 1 && !line->folded &&
        offset + length <= lineEnd(first) - LineDelimiterAt(first) && !HasBreak(inserted) &&
        !(n == 0 && charAt(offset - 1) == U'\r' && charAt(offset) == U'\n')) {
        RemoveLineSymbols(first, first);
        const int64_t newLength = LineLengthAt(first) + n - length;
        SetLineLength(first, newLength);
        ShiftOffsets(first + 1, n - length);
        line->InvalidateWords();
        NotifyLineChangedRange(first, 1);
        if (first == longestLineIndex && n < length) {
            needsLongestRescan = true;
            rescanLengths();
        } else if (newLength > longestLineLength || first == longestLineIndex) {
            longestLineIndex = first;
            longestLineLength = newLength;
            NotifyMaxLineLengthChanged(first);
        }
        CheckTable(first, first);
        return;
    }
    // The last line the edit left changed (the first, unless it re-split).
    int64_t last = first;
    if (line) {
        const bool removesPairHalf =
            length == 1 && LineDelimiterAt(first) == 2 && offset >= lineEnd(first) - 2;
        HighlightContextPtr carried;
        if (length >= 1) {
            int64_t f = getNumberOfAffectedLines(first, offset, length);
            f = std::clamp<int64_t>(f, 1, Count() - first);
            const int64_t last = first + f - 1;
            if (f >= 2 && invisibleLines() >= 1)
                currentInvisibleLines = -1;
            carried = LineContextAt(last);
            const int64_t lastDelimiter = LineDelimiterAt(last);
            SetLineLength(first, lineEnd(last) - LineOffsetAt(first));
            SetLineDelimiter(first, lastDelimiter);
            RemoveLineSlice(first + 1, first + f);
            line->InvalidateWords();
        }
        const bool typing = length == 0 && n == 1 && !IsBreak(inserted[0]) &&
                            !(charAt(offset - 1) == U'\r' && charAt(offset + 1) == U'\n');
        const bool deleting = length == 1 && n == 0 && !removesPairHalf &&
                              !(charAt(offset - 1) == U'\r' && charAt(offset) == U'\n');
        if (typing) {
            RemoveLineSymbols(first, first);
            SetLineLength(first, LineLengthAt(first) + 1);
            ShiftOffsets(first + 1, 1);
            line->InvalidateWords();
            NotifyLineChangedRange(first, 1);
            if (line->Length() > longestLineLength) {
                longestLineIndex = first;
                longestLineLength = line->Length();
                NotifyMaxLineLengthChanged(first);
            }
        } else if (deleting) {
            RemoveLineSymbols(first, first);
            SetLineLength(first, LineLengthAt(first) - 1);
            ShiftOffsets(first + 1, -1);
            line->InvalidateWords();
            NotifyLineChangedRange(first, 1);
            if (first == longestLineIndex) {
                needsLongestRescan = true;
            } else if (line->Length() > longestLineLength) {
                // Deleting a delimiter joined two lines into a new longest.
                longestLineIndex = first;
                longestLineLength = line->Length();
                NotifyMaxLineLengthChanged(first);
            }
        } else {
            if (first > 0 && offset == line->Offset() && charAt(offset) == U'\n') {
                const int64_t before = first - 1;
                if (LineDelimiterAt(before) == 1 && charAt(lineEnd(before) - 1) == U'\r') {
                    SetLineLength(before, LineLengthAt(before) + LineLengthAt(first));
                    SetLineDelimiter(before, LineDelimiterAt(first));
                    RemoveLineSlice(first, first + 1);
                    --first;
                    line = getLine(first);
                    line->InvalidateWords();
                }
            }
            if (line->folded && offset == line->Offset() + line->Length() - line->delimiterLength)
                toggleLineFolding(first);
            const int64_t oldLength = line->Length();
            const int64_t newLength = n + oldLength - length;
            removeLine(first);
            const int64_t made =
                CreateLinesShifting(first, line->Offset(), newLength, line->indent(),
                                    line->isContinuedFromLine, markDirty, newLength - oldLength);
            if (TextLinePtr head = getLine(first))
                head->AdoptLine(line.get());
            last = first + std::max<int64_t>(made - 1, 0);
            if (carried) {
                if (TextLinePtr head = getLine(first))
                    head->Context = carried;
                NotifyLineChangedRange(first, 1);
            }
        }
    }
    if (needsLongestRescan)
        rescanLengths();
    if (Count() != oldCount)
        NotifyLineCountChanged();
    if (oldCount > 0)
        CheckTable(first, last);
}

void LineManager::fixOffsets(int64_t firstLine, int64_t offset) {
    const int64_t count = Count();
    if (firstLine < 0 || firstLine >= count)
        return;
    // Every stored offset true, then recomputed from the lengths.
    ApplyStep(count);
    mStepDelta = 0;
    mStepLine = count;
    mStarts[size_t(firstLine)] = offset;
    for (size_t i = size_t(firstLine) + 1; i < size_t(count); ++i)
        mStarts[i] = mStarts[i - 1] + mLengths[i - 1];
}

void LineManager::RemoveLineSlice(int64_t first, int64_t endBefore) {
    const int64_t count = Count();
    if (first < 0)
        first += count;
    if (endBefore <= 0)
        endBefore += count;
    first = std::clamp<int64_t>(first, 0, count);
    endBefore = std::clamp<int64_t>(endBefore, 0, count);
    if (first >= endBefore)
        return;
    RemoveLineSymbols(first, endBefore - 1);
    if (longestLineIndex >= first && longestLineIndex <= endBefore)
        needsLongestRescan = true;
    else if (longestLineIndex > endBefore)
        longestLineIndex -= endBefore - first;
    EraseLines(first, endBefore);
}
