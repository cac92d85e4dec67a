// Completion of the word at the caret: the word, the owner's candidates for
// it, the greyed hint after the caret and the pop-up list. What these mean
// for the text is the document's CompletionService.
//
// The owner's candidates are fetched afresh at
// every caret move to a line end, every key that may trigger completion
// and every pop-up; mCurrentAutocompleteOptions keeps the last answer (nil
// or at least one candidate).
#include "editor/control/CodeEditField.h"
#include "editor/control/SuggestionWindow.h"
#include "editor/text/CompletionService.h"
#include "editor/text/EditorHelpers.h"
#include "platform/Text.h"

#include <algorithm>
#include <cmath>

TextSegmentPtr CodeEditField::CurrentWord() {
    TextStorage();
    return CompletionService(*mDocument).WordAt(mSel.caret);
}

bool CodeEditField::fetchAutocompleteOptions() {
    mCurrentAutocompleteOptions = nullptr;
    TextStorage();
    const std::string prefix = CompletionService(*mDocument).PrefixAt(mSel.caret);
    if (prefix.empty())
        return false;
    AutocompleteOptionsPtr options = AutocompleteOptionsForPrefix.Raise(prefix);
    if (!options || options->Options.empty())
        return false;
    CompletionService::Prepare(*options, prefix);
    mCurrentAutocompleteOptions = options;
    return true;
}

void CodeEditField::AutocompleteEOL() {
    fetchAutocompleteOptions();
    const AutocompleteOptionsPtr options = mCurrentAutocompleteOptions;
    if (!options)
        return;
    const CompletionService::Hint hint = CompletionService(*mDocument).TrailingHint(*options);
    if (!hint.shown)
        return;
    OptionForTrailingSuggestion = hint.option;
    trailingSuggestion = hint.text;
    double x = 0, y = 0;
    XYAtCharPos(mSel.caret, mSel.caretLine, x, y);
    AutocompleteSuggestionInsertionX = x;
}

void CodeEditField::AutocompleteManual() {
    if (CurrentWord()->Length() == 0)
        return;
    if (!trailingSuggestion.empty() && trailingSuggestion != CompletionService::kEllipsis) {
        AutocompleteOptionSelected(OptionForTrailingSuggestion);
        return;
    }
    fetchAutocompleteOptions();
    if (!mCurrentAutocompleteOptions || mCurrentAutocompleteOptions->Options.empty())
        return;
    double x = 0, y = 0, fieldX = 0, fieldY = 0;
    XYAtCharPos(mSel.caret, mSel.caretLine, x, y);
    getFieldXY(fieldX, fieldY);
    x += fieldX;
    y += fieldY;
    if (ShouldDisplaySuggestionWindowAtPos.IsHandled()) {
        int px = int(std::trunc(x)), py = int(std::trunc(y));
        if (ShouldDisplaySuggestionWindowAtPos.Raise(px, py)) {
            x = px;
            y = py;
        }
    }
    // A pop-up still open is let go first: off the bus and off the screen.
    DropSuggestionWindow();
    // The pop-up ends the undo group, as a focus change would.
    CurrentEventID = 0;
    auto window = Window::New<SuggestionWindow>();
    currentSuggestionWindow = window;
    // Registered before show, which asks for the options at once.
    MessageBus::RegisterReceiver(std::static_pointer_cast<MessageReceiver>(Self()),
                                 Variant(ObjectPtr(window)));
    window->show(int(std::trunc(x)), int(std::trunc(y)));
    // A pop-up that found nothing to show is no pop-up.
    if (currentSuggestionWindow == window && !window->IsVisible())
        DropSuggestionWindow();
}

void CodeEditField::AutocompleteOptionSelected(const std::string& option) {
    // The completion is an undo step of its own, whether Tab or the pop-up
    // chose it: the typing before it and after it stay steps of their own.
    CurrentEventID = 0;
    completeAsOneStep(option);
    CurrentEventID = 0;
    if (currentSuggestionWindow) {
        MessageBus::UnregisterReceiver(this, Variant(ObjectPtr(currentSuggestionWindow)));
        currentSuggestionWindow = nullptr;
    }
    SetFocus();
    Redraw(false);
}

void CodeEditField::completeAsOneStep(const std::string& option) {
    // One group for the replacement and the indentation it may bring.
    EditTransaction edit(*mDocument);
    if (!option.empty()) {
        if (mSel.length > 0) {
            private_replace(mSel.start, mSel.length, option);
        } else if (AutocompleteAppliesStandardCase) {
            // The typed component is replaced, within the current word: the
            // component is the word's tail, also when the caret stands
            // inside the word.
            const std::string component = mCurrentAutocompleteOptions
                                              ? mCurrentAutocompleteOptions->CurrentPathComponent
                                              : std::string();
            int64_t start = 0, end = 0;
            TextStorage();
            CompletionService(*mDocument).ReplacedRange(component, mSel.caret, start, end);
            private_replace(start, end - start, option);
        } else {
            const std::string component = mCurrentAutocompleteOptions
                                              ? mCurrentAutocompleteOptions->CurrentPathComponent
                                              : std::string();
            private_replace(mSel.start, mSel.length,
                            CompletionService::DropChars(
                                option, EditorHelpers::CommonPrefixLength(option, component)));
        }
    }
    if (AutoIndentNewLines && !mIndentVisually) {
        const TextLinePtr line = lines()->getLine(mSel.caretLine);
        if (line && line->isBlockEnd(nullptr)) {
            Variant state;
            if (private_indentline(mSel.caretLine, false, state))
                InvalidateLine(mSel.caretLine);
        }
    }
}

void CodeEditField::AutocompleteCancelled(bool refocus) {
    if (refocus)
        SetFocus();
    if (currentSuggestionWindow) {
        MessageBus::UnregisterReceiver(this, Variant(ObjectPtr(currentSuggestionWindow)));
        currentSuggestionWindow = nullptr;
    }
}

bool CodeEditField::PassKeyToSuggestionWindow(const std::string& key) {
    // Held while it handles the key: the editor lets go of it on the way.
    const std::shared_ptr<SuggestionWindow> window = currentSuggestionWindow;
    return window && window->KeyFromEditor(key);
}

void CodeEditField::DropSuggestionWindow() {
    const std::shared_ptr<SuggestionWindow> window = std::move(currentSuggestionWindow);
    currentSuggestionWindow = nullptr;
    if (!window)
        return;
    MessageBus::UnregisterReceiver(this, Variant(ObjectPtr(window)));
    window->optionSubmitted = true; // it sends nothing more
    window->CloseWindow();
}
