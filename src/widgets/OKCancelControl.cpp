#include "widgets/OKCancelControl.h"

#include "platform/Text.h"

OKCancelControl::OKCancelControl() {
    Name = "OKCancelControl1";
    SetBounds(32, 32, 212, 54);
    // The container takes no focus itself; its buttons do.
    SetTabStop(false);
    // Both buttons exist before any property is set: the caption setters
    // need them. The cancel button comes first in the keyboard's order.
    mRightButton = std::make_shared<PushButton>();
    mRightButton->Name = "RightButton";
    mRightButton->SetBounds(112, 14, 80, 20);
    mRightButton->SetCaption("Cancel");
    mRightButton->SetCancel(true);
    mRightButton->SetTabIndex(0);
    AddControl(mRightButton);
    mLeftButton = std::make_shared<PushButton>();
    mLeftButton->Name = "LeftButton";
    mLeftButton->SetBounds(20, 14, 80, 20);
    mLeftButton->SetCaption("OK");
    mLeftButton->SetDefault(true);
    mLeftButton->SetTabIndex(1);
    AddControl(mLeftButton);
    // The container owns its buttons, so plain pointers do in the handlers.
    PushButton* right = mRightButton.get();
    right->Action = [this, right] { RightButton_Action(*right); };
    PushButton* left = mLeftButton.get();
    left->Action = [this, left] { LeftButton_Action(*left); };
}

void OKCancelControl::SetActionButtonText(const std::string& text) {
    mActionButtonText = text;
    SetupButtons();
}

void OKCancelControl::SetCancelButtonText(const std::string& text) {
    mCancelButtonText = text;
    SetupButtons();
}

bool OKCancelControl::ActionButtonEnabled() const {
    return mLeftButton->Enabled();
}

void OKCancelControl::SetActionButtonEnabled(bool enabled) {
    mLeftButton->SetEnabled(enabled);
}

void OKCancelControl::SetupButtons() {
    mRightButton->SetCaption(mCancelButtonText);
    mLeftButton->SetCaption(mActionButtonText);
    SetActionButtonEnabled(true);
}

void OKCancelControl::RightButton_Action(PushButton&) {
    CancelAction.Raise();
}

void OKCancelControl::LeftButton_Action(PushButton&) {
    OKAction.Raise();
}

void OKCancelControl::Event_Open() {
    SetupButtons();
    Open.Raise();
}

bool OKCancelControl::ApplySetting(const std::string& name, const Layout::Value& value) {
    auto is = [&](const char* n) { return Text::EqualsIgnoreCase(name, n); };
    if (is("ActionButtonText"))
        SetActionButtonText(Layout::AsString(value));
    else if (is("CancelButtonText"))
        SetCancelButtonText(Layout::AsString(value));
    else if (is("ActionButtonEnabled"))
        SetActionButtonEnabled(Layout::AsBool(value));
    else if (is("Transparent") || is("EraseBackground"))
        return true; // the container never paints a background of its own
    else
        return Control::ApplySetting(name, value);
    return true;
}
