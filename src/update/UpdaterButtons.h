#pragma once
// UpdaterButtons: the update window's button pair in its bottom-right
// corner: the action button on the left (the default button, Return) and
// the cancel button on the right (Escape). A press raises OKAction or
// CancelAction to the window. When it opens it sets both captions and
// enables the action button, then raises Open so the window can choose its
// caption; setting a caption does the same set-up again.
//
// The schema dialogs' shared button container has the same interface; this
// pair stands in for it until the update window can embed that one.
#include "platform/gui/Control.h"
#include "platform/gui/PushButton.h"

#include <memory>
#include <string>

class UpdaterButtons : public ContainerControl {
public:
    UpdaterButtons();
    const char* ClassName() const override { return "UpdaterButtons"; }

    std::string ActionButtonText() const { return mActionButtonText; }
    void SetActionButtonText(const std::string& text);
    std::string CancelButtonText() const { return mCancelButtonText; }
    void SetCancelButtonText(const std::string& text);
    bool ActionButtonEnabled() const;
    void SetActionButtonEnabled(bool enabled);
    void SetupButtons();

    std::shared_ptr<PushButton> RightButton() const { return mRightButton; }
    std::shared_ptr<PushButton> LeftButton() const { return mLeftButton; }

    Event<void()> CancelAction;
    Event<void()> OKAction;

    void Event_Open() override;

private:
    std::string mActionButtonText = "OK";
    std::string mCancelButtonText = "Cancel";
    std::shared_ptr<PushButton> mRightButton;
    std::shared_ptr<PushButton> mLeftButton;
};
