#pragma once
// OKCancelControl: the pair of buttons in the bottom-right corner of a modal
// dialog. The left one is the action button (the window's default button,
// pressed by Return) whose caption the dialog chooses; the right one is the
// cancel button (pressed by Escape). A press becomes OKAction or
// CancelAction raised to the window; the container keeps no dialog logic.
//
// When it opens, the container sets both captions and enables the action
// button (SetupButtons), then raises Open, so the window's Open handler can
// choose its own caption. Setting either caption runs SetupButtons again,
// which re-enables the action button.
#include "platform/gui/Control.h"
#include "platform/gui/PushButton.h"

#include <memory>
#include <string>

class OKCancelControl : public ContainerControl {
public:
    OKCancelControl();
    const char* ClassName() const override { return "OKCancelControl"; }

    std::string ActionButtonText() const { return mActionButtonText; }
    void SetActionButtonText(const std::string& text);
    std::string CancelButtonText() const { return mCancelButtonText; }
    void SetCancelButtonText(const std::string& text);
    // The action button's own enabled state; nothing is kept here.
    bool ActionButtonEnabled() const;
    void SetActionButtonEnabled(bool enabled);

    // Captions from the two texts, and the action button enabled.
    void SetupButtons();

    std::shared_ptr<PushButton> RightButton() const { return mRightButton; }
    std::shared_ptr<PushButton> LeftButton() const { return mLeftButton; }

    virtual void RightButton_Action(PushButton& button);
    virtual void LeftButton_Action(PushButton& button);

    // Raised to the window; the handler knows its container. Open (the
    // inherited event) follows SetupButtons when the container opens.
    Event<void()> CancelAction;
    Event<void()> OKAction;

    // ActionButtonText, CancelButtonText, ActionButtonEnabled and
    // Transparent; the rest go to Control.
    bool ApplySetting(const std::string& name, const Layout::Value& value) override;

    // The window that holds the container, or none once it is gone.
    Window* OwnerWindow() const { return TrueWindow(); }

    void Event_Open() override;

private:
    std::string mActionButtonText = "OK";
    std::string mCancelButtonText = "Cancel";
    std::shared_ptr<PushButton> mRightButton;
    std::shared_ptr<PushButton> mLeftButton;
};

using OKCancelControlPtr = std::shared_ptr<OKCancelControl>;
