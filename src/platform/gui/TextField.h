#pragma once
// TextField: a one-line text field. TextChanged is raised for every change
// of its text, by the user or by code.
#include "platform/gui/Control.h"

class TextField : public Control {
public:
    TextField();
    const char* ClassName() const override { return "TextField"; }

    std::string Text() const;
    void SetText(const std::string& text);
    bool ReadOnly() const;
    void SetReadOnly(bool v);
    // Replaces the text as typing it would (tests).
    void TypeText(const std::string& text);

    Event<void()> TextChanged;
    virtual void Event_TextChanged() { TextChanged.Raise(); }

    // Text, ReadOnly, Border and the font settings; input masks, length
    // limits, spell checking and colours are accepted and change nothing.
    bool ApplySetting(const std::string& name, const Layout::Value& value) override;
};
