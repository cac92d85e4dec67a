/*
 * Starts a repeating timer on construction; each firing flips the caret phase before repainting,
 * so the new phase shows.
 */
#include "editor/view/CaretBlinker.h"

#include "editor/view/EditorView.h"

CaretBlinker::CaretBlinker(const std::weak_ptr<EditorView>& view) : mView(view) {
    SetPeriod(500);
    SetMode(kModeMultiple);
    SetEnabled(true);
}

void CaretBlinker::Event_Action() {
    if (auto view = mView.lock()) {
        view->FlipCaretShown();
        view->RedrawCaret();
    }
}
