#pragma once
// SelectionRules: where a selection that is asked for really goes. The
// rules are made for the steps of the caret keys and the mouse (one
// character or one line), and hold for any jump once the invariants are
// enforced at the end:
//   - Folds: an end that moves onto a line hidden in a folded block goes
//     on to the next (or previous) visible line, where the caller's landing
//     answers the offset (the column the caret aims at). Without a landing,
//     or with a landing that answers -1, folded lines are not skipped.
//   - CR LF: neither end lies between the two characters of a CR LF; an
//     end that moved there goes on the way it moved, the other end stays.
//   - Placeholders: a collapsed selection that steps into a placeholder
//     selects it whole; an end of a selection that steps into one goes to
//     its far side.
// Afterwards 0 <= start, start + length <= the text's length.
#include "editor/text/LineManager.h"
#include "editor/text/TextLine.h"
#include "editor/text/TextSegment.h"

#include <cstdint>
#include <functional>

// The selection before the change (start, length) and the caret's line.
struct SelectionBefore {
    int64_t start = 0;
    int64_t length = 0;
    int64_t caretLine = 0;
};

// Where the selection goes: start and length, the line holding start (its
// index may be -1 for a table that cannot place it) and the placeholder a
// collapsed step selected whole.
struct SelectionPlacement {
    int64_t start = 0;
    int64_t length = 0;
    int64_t lineIndex = 0;
    TextLinePtr line;
    TextPlaceholderPtr placeholder;
};

// The offset at which the caret lands on a visible line; -1: no landing.
using FoldLanding = std::function<int64_t(const TextLinePtr& line)>;

namespace SelectionRules {
SelectionPlacement Place(LineManager& table, int64_t textLength, const SelectionBefore& before,
                         int64_t start, int64_t length, const FoldLanding& landing);
} // namespace SelectionRules
