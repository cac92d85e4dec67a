#pragma once
// CheckBox: a box with a caption that the user checks and unchecks. Action
// is raised when the user toggles it (not when code sets Value).
#include "platform/gui/Control.h"

class CheckBox : public Control {
public:
    CheckBox();
    const char* ClassName() const override { return "CheckBox"; }

    std::string Caption() const;
    void SetCaption(const std::string& caption);
    bool Value() const;
    void SetValue(bool checked);

    Event<void()> Action;
    virtual void Event_Action() { Action.Raise(); }

    // Caption, Value and the font settings; the rest go to Control.
    bool ApplySetting(const std::string& name, const Layout::Value& value) override;
};
