#pragma once
// EditorCompletionHost: the editor's side of its completion controller
// (EditorCompletionController, which owns the completion flow, the hint and
// the pop-up): the owner's candidates, where the caret and the pop-up go,
// the edits, the indentation after a completion, the bus registration of an
// open pop-up (the editor hears its messages exactly while it is open), the
// focus and repaints.
#include "editor/control/EditorCompletionController.h"

class CodeEditField;

class EditorCompletionHost : public CompletionHost {
public:
    explicit EditorCompletionHost(CodeEditField& editor);
    EditorCompletionController& Controller() { return mController; }

    AutocompleteOptionsPtr CompletionOptions(const std::string& prefix) override;
    void CaretPoint(double& x, double& y) override;
    void PopupPoint(double& x, double& y) override;
    void Replace(int64_t offset, int64_t length, const std::string& text) override;
    void IndentAfterCompletion() override;
    void PopupOpened(const std::shared_ptr<SuggestionWindow>& window) override;
    void PopupClosed(const std::shared_ptr<SuggestionWindow>& window) override;
    void TakeFocus() override;
    void Repaint() override;
    bool HasFocus() override;

private:
    CodeEditField& mEditor;
    EditorCompletionController mController;
};
