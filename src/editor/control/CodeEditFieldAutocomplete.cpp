// Completion of the word at the caret: forwarders to the completion
// controller (EditorCompletionController), which owns the flow, the hint
// and the pop-up, over the editor's EditorCompletionHost.
#include "editor/control/CodeEditField.h"
#include "editor/control/EditorCompletionHost.h"
#include "editor/control/SuggestionWindow.h"
#include "platform/gui/Keys.h"

#include <cmath>

// The host is made on first use and kept in mCompletion, so later calls share one controller.
// Callers that pass false set, read or cancel completion state without first making the text
// storage.
EditorCompletionController& CodeEditField::completion(bool withText) {
    if (!mCompletion)
        mCompletion = std::make_shared<EditorCompletionHost>(*this);
    if (withText)
        TextStorage(); // the document's storage, which the flow reads
    return mCompletion->Controller();
}

TextSegmentPtr CodeEditField::CurrentWord() {
    return completion().CurrentWord();
}
bool CodeEditField::fetchAutocompleteOptions() {
    return completion().FetchOptions();
}
// A const query does not create the host: before the first completion there are no options, so the
// answer is null.
AutocompleteOptionsPtr CodeEditField::CurrentAutocompleteOptions() const {
    return mCompletion ? mCompletion->Controller().Options() : nullptr;
}
void CodeEditField::AutocompleteEOL() {
    completion().AtLineEnd();
}
void CodeEditField::AutocompleteManual() {
    completion().Complete();
}
void CodeEditField::AutocompleteOnRequest() {
    completion().Request();
}
// False as long as no host has been made, as well as when the controller is not pausing.
bool CodeEditField::AutocompletePausing() const {
    return mCompletion && mCompletion->Controller().Pausing();
}
void CodeEditField::AutocompleteOptionSelected(const std::string& option) {
    completion().Choose(option);
}
void CodeEditField::AutocompleteCancelled(bool refocus) {
    completion(false).Cancel(refocus);
}
// Makes the host if there is none, since the returned reference needs a string to refer to.
const std::string& CodeEditField::trailingSuggestion() {
    return completion(false).Hint();
}
double CodeEditField::AutocompleteSuggestionInsertionX() {
    return completion(false).HintX();
}
void CodeEditField::SetTrailingSuggestion(const std::string& text, double x) {
    completion(false).SetHint(text, x);
}
// Without a host no hint was ever set, so there is nothing to clear and no reason to make one.
void CodeEditField::ClearTrailingSuggestion() {
    if (mCompletion)
        mCompletion->Controller().ClearHint();
}
std::shared_ptr<SuggestionWindow> CodeEditField::currentSuggestionWindow() const {
    return mCompletion ? mCompletion->Controller().Popup() : nullptr;
}
// The state of the Control key is read at the time of the call, not taken from the key event.
// False without a host.
bool CodeEditField::PassKeyToSuggestionWindow(const std::string& key) {
    return mCompletion && mCompletion->Controller().PassKey(key, Keyboard::ControlKey());
}
void CodeEditField::DropSuggestionWindow() {
    if (mCompletion)
        mCompletion->Controller().DropPopup();
}
void CodeEditField::SuggestionFocusLeft() {
    if (mCompletion)
        mCompletion->Controller().FocusLeft();
}
