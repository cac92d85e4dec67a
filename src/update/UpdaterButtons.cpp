/*
 * Builds a fixed pair of buttons and turns their presses into two events for the owner. The
 * captions live in two strings, and SetupButtons copies them to the buttons.
 */
#include "update/UpdaterButtons.h"

UpdaterButtons::UpdaterButtons() {
    SetBounds(32, 32, 212, 54);
    mRightButton = std::make_shared<PushButton>();
    mRightButton->Name = "RightButton";
    mRightButton->SetBounds(112, 14, 80, 20);
    mRightButton->SetCancel(true);
    mRightButton->SetTabIndex(0);
    AddControl(mRightButton);
    mRightButton->Action = [this] { CancelAction.Raise(); };

    mLeftButton = std::make_shared<PushButton>();
    mLeftButton->Name = "LeftButton";
    mLeftButton->SetBounds(20, 14, 80, 20);
    mLeftButton->SetDefault(true);
    mLeftButton->SetTabIndex(1);
    AddControl(mLeftButton);
    mLeftButton->Action = [this] { OKAction.Raise(); };
}

void UpdaterButtons::SetActionButtonText(const std::string& text) {
    mActionButtonText = text;
    SetupButtons();
}

void UpdaterButtons::SetCancelButtonText(const std::string& text) {
    mCancelButtonText = text;
    SetupButtons();
}

bool UpdaterButtons::ActionButtonEnabled() const {
    return mLeftButton->Enabled();
}
void UpdaterButtons::SetActionButtonEnabled(bool enabled) {
    mLeftButton->SetEnabled(enabled);
}

// Also enables the action button, so a caller that wants it disabled must do that after setting
// either caption.
void UpdaterButtons::SetupButtons() {
    mRightButton->SetCaption(mCancelButtonText);
    mLeftButton->SetCaption(mActionButtonText);
    SetActionButtonEnabled(true);
}

void UpdaterButtons::Event_Open() {
    // Runs before the base class raises Open, or it would undo a handler that disables the action
    // button.
    SetupButtons();
    ContainerControl::Event_Open();
}
