/*
 * Gives the sheet dialogs their OK/Cancel pair, their place over the parent and their Cancelled
 * result. A close counts as a cancel unless CloseDialog has raised mClosingItself around it. A
 * derived OK handler therefore has to end through CloseDialog; with a bare CloseWindow its
 * confirmed input would be reported as cancelled.
 */
#include "dialogs/SchemaDialog.h"

#include <algorithm>

void SchemaDialog::OKCancelControl1_CancelAction(OKCancelControl&) {
    Cancelled = true;
    CloseDialog();
}

bool SchemaDialog::Event_CancelClose(bool appQuitting) {
    if (!mClosingItself)
        Cancelled = true;
    return Window::Event_CancelClose(appQuitting);
}

void SchemaDialog::ShowModalOver(Window& parent) {
    int left = parent.Left() + std::max(0, (parent.Width() - Width()) / 2);
    // At most 40 below the parent's top, and level with it when the dialog is the taller one.
    int top = parent.Top() + std::min(40, std::max(0, parent.Height() - Height()));
    SetBounds(left, top, Width(), Height());
    ShowModalWithin(&parent);
}

void SchemaDialog::AddOKCancelControl(int left, int top, int tabIndex) {
    auto pair = std::make_shared<OKCancelControl>();
    mOKCancelControl1 = pair;
    AddControl(pair);
    pair->SetBounds(left, top, 212, 54);
    pair->LockLeft = false;
    pair->LockTop = false;
    pair->LockRight = true;
    pair->LockBottom = true;
    pair->SetTabIndex(tabIndex);
    // As the layouts store them: disabled first, then the captions, whose
    // setters enable the action button again.
    Layout::Apply(*pair, {{"ActionButtonEnabled", Layout::Bool(false)},
                          {"Transparent", Layout::Bool(true)},
                          {"ActionButtonText", Layout::Str("OK")},
                          {"CancelButtonText", Layout::Str("Cancel")}});
    // The window owns the container, so a plain pointer does.
    OKCancelControl* p = pair.get();
    pair->CancelAction = [this, p] { OKCancelControl1_CancelAction(*p); };
    pair->OKAction = [this, p] { OKCancelControl1_OKAction(*p); };
    pair->Open = [this, p] { OKCancelControl1_Open(*p); };
}

void SchemaDialog::CloseDialog() {
    // Lowered again after the call, so that if the window stays open its close box still means
    // Cancel.
    mClosingItself = true;
    CloseWindow();
    mClosingItself = false;
}
