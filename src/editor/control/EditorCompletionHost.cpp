/*
 * Answers the completion controller's requests by handing them to the editor. Candidates come from
 * an event that the editor's owner handles, points from the editor's layout, and edits go to its
 * private_replace. The host holds only the editor reference and the controller, which is built
 * with the host as its callback and so calls back into these methods.
 */
#include "editor/control/EditorCompletionHost.h"

#include "editor/control/CodeEditField.h"
#include "editor/control/SuggestionWindow.h"

#include <cmath>

EditorCompletionHost::EditorCompletionHost(CodeEditField& editor)
    : mEditor(editor),
      mController(*editor.Document(), *this, editor.Options().AutocompleteAppliesStandardCase) {}

AutocompleteOptionsPtr EditorCompletionHost::CompletionOptions(const std::string& prefix) {
    return mEditor.AutocompleteOptionsForPrefix.Raise(prefix);
}
void EditorCompletionHost::CaretPoint(double& x, double& y) {
    mEditor.XYAtCharPos(mEditor.CaretPos(), mEditor.CaretLine(), x, y);
}
// x and y are both input and output: they arrive relative to the field and leave shifted by the
// field's own position.
void EditorCompletionHost::PopupPoint(double& x, double& y) {
    double fieldX = 0, fieldY = 0;
    mEditor.getFieldXY(fieldX, fieldY);
    x += fieldX;
    y += fieldY;
    // The owner is asked in whole pixels (10.7 becomes 10). Its point is used only when the
    // handler returns true; otherwise the fractional point stands.
    if (mEditor.ShouldDisplaySuggestionWindowAtPos.IsHandled()) {
        int px = int(std::trunc(x)), py = int(std::trunc(y));
        if (mEditor.ShouldDisplaySuggestionWindowAtPos.Raise(px, py)) {
            x = px;
            y = py;
        }
    }
}
void EditorCompletionHost::Replace(int64_t offset, int64_t length, const std::string& text) {
    mEditor.private_replace(offset, length, text);
}
void EditorCompletionHost::IndentAfterCompletion() {
    if (!mEditor.Options().AutoIndentNewLines || mEditor.IndentVisually())
        return;
    const int64_t caretLine = mEditor.CaretLine();
    const TextLinePtr line = mEditor.lines()->getLine(caretLine);
    // Only a line that ends a block is indented anew; on other lines the completion leaves the
    // indentation alone.
    if (line && line->isBlockEnd(nullptr)) {
        Variant state;
        if (mEditor.Editing().IndentLine(caretLine, false, state))
            mEditor.InvalidateLine(caretLine);
    }
}
void EditorCompletionHost::PopupOpened(const std::shared_ptr<SuggestionWindow>& window) {
    MessageBus::RegisterReceiver(std::static_pointer_cast<MessageReceiver>(mEditor.Self()),
                                 Variant(ObjectPtr(window)));
}
void EditorCompletionHost::PopupClosed(const std::shared_ptr<SuggestionWindow>& window) {
    // Must get the same window as PopupOpened, since the registration is keyed by it.
    MessageBus::UnregisterReceiver(&mEditor, Variant(ObjectPtr(window)));
}
void EditorCompletionHost::TakeFocus() {
    mEditor.SetFocus();
}
void EditorCompletionHost::Repaint() {
    mEditor.Redraw(false);
}
bool EditorCompletionHost::HasFocus() {
    return mEditor.HasFocus();
}
