// Completion of the word at the caret: the editor's side of the completion
// controller (EditorCompletionController), which owns the flow, the hint
// and the pop-up.
#include "editor/control/CodeEditField.h"
#include "editor/control/EditorCompletionController.h"
#include "editor/control/SuggestionWindow.h"

#include <cmath>

class CodeEditField::Completion : public CompletionHost {
public:
    explicit Completion(CodeEditField& e)
        : editor(e), controller(*e.mDocument, *this, e.mOptions.AutocompleteAppliesStandardCase) {}

    AutocompleteOptionsPtr CompletionOptions(const std::string& prefix) override {
        return editor.AutocompleteOptionsForPrefix.Raise(prefix);
    }
    void CaretPoint(double& x, double& y) override {
        editor.XYAtCharPos(editor.mSel.caret, editor.mSel.caretLine, x, y);
    }
    void PopupPoint(double& x, double& y) override {
        double fieldX = 0, fieldY = 0;
        editor.getFieldXY(fieldX, fieldY);
        x += fieldX;
        y += fieldY;
        if (editor.ShouldDisplaySuggestionWindowAtPos.IsHandled()) {
            int px = int(std::trunc(x)), py = int(std::trunc(y));
            if (editor.ShouldDisplaySuggestionWindowAtPos.Raise(px, py)) {
                x = px;
                y = py;
            }
        }
    }
    void Replace(int64_t offset, int64_t length, const std::string& text) override {
        editor.private_replace(offset, length, text);
    }
    void IndentAfterCompletion() override {
        if (!editor.mOptions.AutoIndentNewLines || editor.mStyle.IndentVisually)
            return;
        const int64_t caretLine = editor.mSel.caretLine;
        const TextLinePtr line = editor.lines()->getLine(caretLine);
        if (line && line->isBlockEnd(nullptr)) {
            Variant state;
            if (editor.mEditing->IndentLine(caretLine, false, state))
                editor.InvalidateLine(caretLine);
        }
    }
    void PopupOpened(const std::shared_ptr<SuggestionWindow>& window) override {
        MessageBus::RegisterReceiver(std::static_pointer_cast<MessageReceiver>(editor.Self()),
                                     Variant(ObjectPtr(window)));
    }
    void PopupClosed(const std::shared_ptr<SuggestionWindow>& window) override {
        MessageBus::UnregisterReceiver(&editor, Variant(ObjectPtr(window)));
    }
    void TakeFocus() override { editor.SetFocus(); }
    void Repaint() override { editor.Redraw(false); }

    CodeEditField& editor;
    EditorCompletionController controller;
};

EditorCompletionController& CodeEditField::completion(bool withText) {
    if (!mCompletion)
        mCompletion = std::make_shared<Completion>(*this);
    if (withText)
        TextStorage(); // the document's storage, which the flow reads
    return mCompletion->controller;
}

TextSegmentPtr CodeEditField::CurrentWord() {
    return completion().CurrentWord();
}
bool CodeEditField::fetchAutocompleteOptions() {
    return completion().FetchOptions();
}
AutocompleteOptionsPtr CodeEditField::CurrentAutocompleteOptions() const {
    return mCompletion ? mCompletion->controller.Options() : nullptr;
}
void CodeEditField::AutocompleteEOL() {
    completion().AtLineEnd();
}
void CodeEditField::AutocompleteManual() {
    completion().Complete();
}
void CodeEditField::AutocompleteOptionSelected(const std::string& option) {
    completion().Choose(option);
}
void CodeEditField::AutocompleteCancelled(bool refocus) {
    completion(false).Cancel(refocus);
}
const std::string& CodeEditField::trailingSuggestion() {
    return completion(false).Hint();
}
double CodeEditField::AutocompleteSuggestionInsertionX() {
    return completion(false).HintX();
}
void CodeEditField::SetTrailingSuggestion(const std::string& text, double x) {
    completion(false).SetHint(text, x);
}
void CodeEditField::ClearTrailingSuggestion() {
    if (mCompletion)
        mCompletion->controller.ClearHint();
}
std::shared_ptr<SuggestionWindow> CodeEditField::currentSuggestionWindow() const {
    return mCompletion ? mCompletion->controller.Popup() : nullptr;
}
bool CodeEditField::PassKeyToSuggestionWindow(const std::string& key) {
    return mCompletion && mCompletion->controller.PassKey(key);
}
void CodeEditField::DropSuggestionWindow() {
    if (mCompletion)
        mCompletion->controller.DropPopup();
}
void CodeEditField::SuggestionFocusLeft() {
    if (mCompletion)
        mCompletion->controller.FocusLeft();
}
