#pragma once
// PushButton: a standard button with a caption. Action is raised when the
// user presses it. The window's default button is pressed by Return, its
// cancel button by Escape.
#include "platform/gui/Control.h"

class PushButton : public Control {
public:
    PushButton();
    const char* ClassName() const override { return "PushButton"; }

    std::string Caption() const;
    void SetCaption(const std::string& caption);
    bool Default() const { return mDefault; }
    void SetDefault(bool v);
    bool Cancel() const { return mCancel; }
    void SetCancel(bool v) { mCancel = v; }

    // Presses the button as a click does (nothing when disabled or hidden).
    void Push();

    Event<void()> Action;
    virtual void Event_Action() { Action.Raise(); }

    // Caption, Default, Cancel and the font settings; the rest go to Control.
    bool ApplySetting(const std::string& name, const Layout::Value& value) override;

private:
    bool mDefault = false;
    bool mCancel = false;
};
