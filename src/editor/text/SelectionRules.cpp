/*
 * Turns a requested selection into one the editor can show, by passing start and length through
 * three rules in a fixed order: folds, line ends, placeholders. Each rule compares the request
 * with the selection before the change to learn which end moved and which way, then pushes that
 * end further on. The rules change start, length, index and line by reference, so each sees the
 * result of the one before. They may leave a negative length or an outdated line, which Place puts
 * right at the end.
 */
#include "editor/text/SelectionRules.h"

#include "editor/text/LineEnds.h"

#include <algorithm>

namespace {
// The fold rule: an end that moved onto a hidden line goes on to a visible
// one, at the landing's offset.
void SkipFolds(LineManager& table, const SelectionBefore& before, const FoldLanding& landing,
               int64_t& start, int64_t& length, int64_t& index, TextLinePtr& line) {
    if (!landing)
        return;
    // Start has moved to another line, which is hidden. Within the caret's own line nothing is
    // skipped.
    if (start != before.start && index != before.caretLine && line && !line->visible) {
        const int64_t to =
            start > before.start ? table.nextVisibleLine(index) : table.previousVisibleLine(index);
        if (TextLinePtr target = table.getLine(to)) {
            const int64_t landed = landing(target);
            if (landed < 0)
                return;
            start = landed;
            index = to;
            line = target;
            // Pins the far end to where it was before the change. If start jumped beyond that end,
            // length turns negative and Place swaps the ends later.
            if (length > 0)
                length = before.start + before.length - start;
        }
    } else if (length > 0 && length != before.length) {
        int64_t endIndex = table.getLineNumberForOffset(start + length, 0);
        TextLinePtr endLine = table.getLine(endIndex);
        if (endLine && !endLine->visible) {
            // Start stays, so a longer selection means the end moved down and a shorter one that
            // it moved up.
            endIndex = length > before.length ? table.nextVisibleLine(endIndex)
                                              : table.previousVisibleLine(endIndex);
            if (TextLinePtr target = table.getLine(endIndex)) {
                const int64_t landed = landing(target);
                if (landed >= 0)
                    length = landed - start;
            }
        }
    }
}

// The CR LF rule.
void KeepOffLineEnds(LineManager& table, const SelectionBefore& before, int64_t& start,
                     int64_t& length, int64_t& index, TextLinePtr& line) {
    // Start lies past the line's text but still on the line, so between the characters of its
    // ending. With the text ending at 2 and the line at 4, a start of 3 goes on to 4 when it came
    // from 2, and back to 2 when it came from 4.
    if (line && start > LineTextEnd(line)) {
        const int64_t end = start + length;
        start = start > before.start ? line->Offset() + line->Length() : LineTextEnd(line);
        if (length > 0)
            length = std::max<int64_t>(0, end - start);
        // Moving forward puts start on the next line, so index and line are looked up again for
        // the placeholder rule.
        index = table.getLineNumberForOffset(start, 0);
        line = table.getLine(index);
    }
    if (length > 0) {
        const int64_t end = start + length;
        const TextLinePtr endLine = table.getLine(table.getLineNumberForOffset(end, 0));
        // Both bounds are strict: an end right after the text or at the start of the next line is
        // fine as it is.
        if (endLine && end > LineTextEnd(endLine) && end < endLine->Offset() + endLine->Length())
            length = (end > before.start + before.length ? endLine->Offset() + endLine->Length()
                                                         : LineTextEnd(endLine)) -
                     start;
    }
}

// The placeholder rule; the placeholder a collapsed step selected whole.
TextPlaceholderPtr StepOverPlaceholders(LineManager& table, const SelectionBefore& before,
                                        int64_t& start, int64_t& length, const TextLinePtr& line) {
    TextPlaceholderPtr selected;
    if (start != before.start && line) {
        if (TextPlaceholderPtr p = line->PlaceholderForOffset(start)) {
            const int64_t pStart = line->Offset() + p->Offset();
            if (length == 0) {
                start = pStart;
                length = p->Length();
                selected = p;
            } else if (start > before.start) {
                start = pStart + p->Length();
                // Keeps the far end fixed for a step of one character. With a placeholder at 10 of
                // length 4, start going from 10 to 11 with length 6 ends at 17; start becomes 14
                // and length 3, still ending at 17.
                length = length - p->Length() + 1;
            } else {
                start = pStart;
                // The mirror case: start going from 14 to 13 with length 4 becomes 10 with length
                // 7, and the end stays at 17.
                length = length + p->Length() - 1;
            }
        }
    } else if (start == before.start && length != before.length) {
        const int64_t end = start + length;
        TextLinePtr endLine = table.getLine(table.getLineNumberForOffset(end, 0));
        if (TextPlaceholderPtr p = endLine ? endLine->PlaceholderForOffset(end) : nullptr) {
            // A shrinking selection drops the whole placeholder, a growing one takes all of it;
            // the lower limit 0 keeps the end from passing start.
            if (length < before.length)
                length = std::max<int64_t>(length - p->Length() + 1, 0);
            else
                length = length + p->Length() - 1;
        }
    }
    return selected;
}
} // namespace

SelectionPlacement SelectionRules::Place(LineManager& table, int64_t textLength,
                                         const SelectionBefore& before, int64_t start,
                                         int64_t length, const FoldLanding& landing) {
    // A negative length means the selection extends back from start: 8 with -3 becomes 5 with 3.
    if (length < 0) {
        start += length;
        length = -length;
    }
    start = std::clamp<int64_t>(start, 0, textLength);
    if (start + length > textLength)
        length = textLength - start;

    // Looked up only after clamping, so the offset lies within the text.
    int64_t index = table.getLineNumberForOffset(start, 0);
    TextLinePtr line = table.getLine(index);
    SkipFolds(table, before, landing, start, length, index, line);
    KeepOffLineEnds(table, before, start, length, index, line);
    SelectionPlacement out;
    out.placeholder = StepOverPlaceholders(table, before, start, length, line);

    // A larger jump than one step can overshoot: the invariants once more.
    if (length < 0) {
        start += length;
        length = -length;
    }
    start = std::clamp<int64_t>(start, 0, textLength);
    length = std::clamp<int64_t>(length, 0, textLength - start);
    // The placeholder rule and the swap above change start without touching index, so the line
    // returned is matched to the final start.
    if (index != table.getLineNumberForOffset(start, 0)) {
        index = table.getLineNumberForOffset(start, 0);
        line = table.getLine(index);
    }
    out.start = start;
    out.length = length;
    out.lineIndex = index;
    out.line = std::move(line);
    return out;
}
