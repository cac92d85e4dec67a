/*
 * Starts its repeating timer on construction and turns each firing into one caret repaint.
 */
#include "editor/control/CaretBlinker.h"

#include "editor/control/CodeEditField.h"

CaretBlinker::CaretBlinker(const std::shared_ptr<CodeEditField>& editor) : Reference(editor) {
    SetPeriod(500);
    SetMode(kModeMultiple);
    SetEnabled(true);
}

void CaretBlinker::Event_Action() {
    // The locked pointer keeps the editor alive until the repaint returns.
    if (auto editor = owner())
        editor->RedrawCaret();
}
