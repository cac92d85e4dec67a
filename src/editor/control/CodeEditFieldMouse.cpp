// Focus, clicks, drags and drag and drop of the editor.
#include "editor/control/CodeEditField.h"
#include "editor/control/SuggestionWindow.h"
#include "platform/gui/Beep.h"

void CodeEditField::Event_GotFocus() {
    hasFocus = true;
    GotFocus.Raise();
    enableBlinker(mSelLength == 0);
    Redraw(false);
    sCurrentFocusedField = this;
}

void CodeEditField::Event_LostFocus() {
    loseFocus();
}

void CodeEditField::loseFocus() {
    CurrentEventID = 0;
    hasFocus = false;
    LostFocus.Raise();
    enableBlinker(false);
    Redraw(false);
    // The pop-up never holds the focus itself: the editor's loss is its loss.
    if (const std::shared_ptr<SuggestionWindow> window = currentSuggestionWindow)
        window->FocusLeft();
}

void CodeEditField::SelectLine(int64_t line, bool repaint) {
    if (line < 0 || line >= LineCount()) {
        SystemSound::Beep();
        return;
    }
    const TextLinePtr l = lines()->getLine(line);
    if (!l->visible)
        lines()->revealLine(line);
    changeSelection(l->Offset(), l->Length() - l->delimiterLength, false);
    if (repaint)
        Redraw(false);
}
