// Completion of the word at the caret: the trailing hint and the pop-up.
#include "editor/control/CodeEditField.h"

bool CodeEditField::fetchAutocompleteOptions() {
    mCurrentAutocompleteOptions = nullptr;
    return false;
}

TextSegmentPtr CodeEditField::CurrentWord() {
    return std::make_shared<TextSegment>(mCaretPos, 0);
}

void CodeEditField::AutocompleteEOL() {}

void CodeEditField::AutocompleteManual() {}

void CodeEditField::AutocompleteOptionSelected(const std::string& option) {
    (void)option;
}

void CodeEditField::AutocompleteCancelled(bool refocus) {
    (void)refocus;
}
