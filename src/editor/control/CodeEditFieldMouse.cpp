// Focus, clicks, drags and drag and drop of the editor.
#include "editor/control/CodeEditField.h"

void CodeEditField::Event_GotFocus() {
    hasFocus = true;
    sCurrentFocusedField = this;
    enableBlinker(mSelLength == 0);
    GotFocus.Raise();
    Redraw(false);
}

void CodeEditField::Event_LostFocus() {
    hasFocus = false;
    CurrentEventID = 0;
    enableBlinker(false);
    LostFocus.Raise();
    Redraw(false);
}

void CodeEditField::SelectLine(int64_t line, bool repaint) {
    if (line < 0 || line >= LineCount())
        return;
    const TextLinePtr l = lines()->getLine(line);
    changeSelection(l->Offset(), l->Length() - l->delimiterLength, false);
    if (repaint)
        Redraw(false);
}
