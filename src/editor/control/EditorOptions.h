#pragma once
// EditorOptions: how an editor behaves while it is edited, as its owner
// sets it up (the look is the EditorStyle's). The control reads them as
// they are at each key, click and text change.
#include <cstdint>

struct EditorOptions {
    // Typing an opening bracket adds its closing partner after the caret.
    bool AutoCloseBrackets = false;
    // A completion replaces the typed word with the candidate as written
    // (its case); otherwise only the missing characters are added.
    bool AutocompleteAppliesStandardCase = true;
    // A new line, and a block end typed, get the block's indentation.
    bool AutoIndentNewLines = true;
    // A text change removes the highlighted character ranges.
    bool ClearHighlightedRangesOnTextChange = true;
    // A Tab typed (with no selection to indent) types spaces up to the next
    // tab stop instead of a tab character.
    bool TabInsertsSpaces = false;
    // Keys may trigger completion (with the owner's events).
    bool EnableAutocomplete = false;
    // With completion on, a full stop typed behind a name opens the
    // completion pop-up by itself after a short pause.
    bool AutocompleteAfterDot = false;
    // Hovering the fold strip outlines the block under the mouse.
    bool HighlightBlocksOnMouseOverGutter = false;
    // The partner of the bracket at the caret is shown: an oval (mode 0) or
    // a coloured band (any other mode).
    bool HighlightMatchingBrackets = true;
    int64_t HighlightMatchingBracketsMode = 0;
    // The next SetText keeps the undo history (as one step) instead of
    // starting afresh; SetText clears it again.
    bool disableReset = false;
    // Folding was on when a text too large for it was set: it comes back on
    // with the next text small enough.
    bool enableLineFoldingSetting = false;
};
