#include "editor/control/EditorCompletionController.h"

#include "editor/control/SuggestionWindow.h"
#include "editor/text/CompletionService.h"
#include "editor/text/EditorHelpers.h"

#include <cmath>

TextSegmentPtr EditorCompletionController::CurrentWord() {
    return CompletionService(mDocument).WordAt(mDocument.selection.caret);
}

bool EditorCompletionController::FetchOptions(bool evenEmpty) {
    mOptions = nullptr;
    const std::string prefix = CompletionService(mDocument).PrefixAt(mDocument.selection.caret);
    if (prefix.empty() && !evenEmpty)
        return false;
    AutocompleteOptionsPtr options = mHost.CompletionOptions(prefix);
    if (!options || options->Options.empty())
        return false;
    CompletionService::Prepare(*options, prefix);
    mOptions = options;
    return true;
}

void EditorCompletionController::AtLineEnd() {
    FetchOptions();
    const AutocompleteOptionsPtr options = mOptions;
    if (!options)
        return;
    const CompletionService::Hint hint = CompletionService(mDocument).TrailingHint(*options);
    if (!hint.shown)
        return;
    mHintOption = hint.option;
    mHint = hint.text;
    double x = 0, y = 0;
    mHost.CaretPoint(x, y);
    mHintX = x;
}

void EditorCompletionController::Complete() {
    if (CurrentWord()->Length() == 0)
        return;
    if (!mHint.empty() && mHint != CompletionService::kEllipsis) {
        Choose(mHintOption);
        return;
    }
    FetchOptions();
    OpenPopup(false);
}

void EditorCompletionController::Request() {
    EndPause();
    // A pop-up already open stays as it is.
    if (mPopup)
        return;
    FetchOptions(true);
    OpenPopup(false);
}

void EditorCompletionController::StartPause() {
    if (!mPauseTimer) {
        mPauseTimer = std::make_shared<Timer>();
        mPauseTimer->SetPeriod(kPauseMs);
        mPauseTimer->Action = [this] { PauseEnded(); };
    }
    mPauseCaret = mDocument.selection.caret;
    mPauseLength = mDocument.Length();
    mPauseTimer->SetMode(Timer::kModeSingle);
}

void EditorCompletionController::EndPause() {
    if (mPauseTimer)
        mPauseTimer->SetMode(Timer::kModeOff);
    mPauseCaret = -1;
}

bool EditorCompletionController::Pausing() const {
    return mPauseTimer && mPauseTimer->Mode() != Timer::kModeOff;
}

void EditorCompletionController::PauseEnded() {
    const int64_t caret = mPauseCaret;
    EndPause();
    const DocumentSelection& sel = mDocument.selection;
    if (mPopup || !mHost.HasFocus() || sel.length != 0 || sel.caret != caret ||
        mDocument.Length() != mPauseLength)
        return;
    if (FetchOptions())
        OpenPopup(true);
}

void EditorCompletionController::OpenPopup(bool byItself) {
    if (!mOptions || mOptions->Options.empty())
        return;
    double x = 0, y = 0;
    mHost.CaretPoint(x, y);
    mHost.PopupPoint(x, y);
    // A pop-up still open is let go first: off the bus and off the screen.
    DropPopup();
    // The pop-up ends the undo group, as a focus change would.
    mDocument.CurrentEventID = 0;
    auto window = Window::New<SuggestionWindow>();
    window->SetOpenedByItself(byItself);
    mPopup = window;
    // Heard before show, which asks for the options at once.
    mHost.PopupOpened(window);
    window->show(int(std::trunc(x)), int(std::trunc(y)));
    // A pop-up that found nothing to show is no pop-up.
    if (mPopup == window && !window->IsVisible())
        DropPopup();
}

void EditorCompletionController::Choose(const std::string& option) {
    // The completion is an undo step of its own, whether Tab or the pop-up
    // chose it: the typing before it and after it stay steps of their own.
    mDocument.CurrentEventID = 0;
    Insert(option);
    mDocument.CurrentEventID = 0;
    ReleasePopup();
    mHost.TakeFocus();
    mHost.Repaint();
}

void EditorCompletionController::Insert(const std::string& option) {
    // One group for the replacement and the indentation it may bring.
    EditTransaction edit(mDocument);
    const DocumentSelection& sel = mDocument.selection;
    if (!option.empty()) {
        const std::string component = mOptions ? mOptions->CurrentPathComponent : std::string();
        if (sel.length > 0) {
            mHost.Replace(sel.start, sel.length, option);
        } else if (component.empty()) {
            // Asked for with no word before the caret: the candidate goes in
            // at the caret, whatever follows it.
            mHost.Replace(sel.caret, 0, option);
        } else if (mStandardCase) {
            // The typed component is replaced, within the current word: the
            // component is the word's tail, also when the caret stands
            // inside the word.
            int64_t start = 0, end = 0;
            CompletionService(mDocument).ReplacedRange(component, sel.caret, start, end);
            mHost.Replace(start, end - start, option);
        } else {
            mHost.Replace(sel.start, sel.length,
                          CompletionService::DropChars(
                              option, EditorHelpers::CommonPrefixLength(option, component)));
        }
    }
    mHost.IndentAfterCompletion();
}

void EditorCompletionController::Cancel(bool refocus) {
    if (refocus)
        mHost.TakeFocus();
    ReleasePopup();
}

void EditorCompletionController::ReleasePopup() {
    if (!mPopup)
        return;
    mHost.PopupClosed(mPopup);
    mPopup = nullptr;
}

bool EditorCompletionController::PassKey(const std::string& key, bool ctrl) {
    // Held while it handles the key: the editor lets go of it on the way.
    const std::shared_ptr<SuggestionWindow> window = mPopup;
    if (!window)
        return false;
    if (ctrl && key == " ") {
        window->SetOpenedByItself(false);
        return true;
    }
    return window->KeyFromEditor(key);
}

void EditorCompletionController::FocusLeft() {
    EndPause();
    if (const std::shared_ptr<SuggestionWindow> window = mPopup)
        window->FocusLeft();
}

void EditorCompletionController::DropPopup() {
    EndPause();
    const std::shared_ptr<SuggestionWindow> window = std::move(mPopup);
    mPopup = nullptr;
    if (!window)
        return;
    mHost.PopupClosed(window);
    window->optionSubmitted = true; // it sends nothing more
    window->CloseWindow();
}
