#pragma once
// TextField: a one-line text field. TextChanged is raised for every change
// of its text, by the user or by code. KeyDown sees each key pressed in the
// field first (as a key string of Keys.h); True consumes it, so Return
// then does not reach the window's default button.
#include "platform/gui/Control.h"

class TextField : public Control {
public:
    TextField();
    const char* ClassName() const override { return "TextField"; }

    std::string Text() const;
    void SetText(const std::string& text);
    bool ReadOnly() const;
    void SetReadOnly(bool v);
    // The grey text an empty field shows (no text of the field's own).
    void SetPlaceholder(const std::string& text);
    // Replaces the text as typing it would (tests).
    void TypeText(const std::string& text);
    // The selection, in characters; the caret sits at its end.
    int SelStart() const;
    void SetSelStart(int start);
    int SelLength() const;
    void SetSelLength(int length);

    Event<void()> TextChanged;
    virtual void Event_TextChanged() { TextChanged.Raise(); }
    Event<bool(const std::string& key)> KeyDown;
    virtual bool Event_KeyDown(const std::string& key) { return KeyDown.Raise(key); }

    // Text, ReadOnly, Border and the font settings; input masks, length
    // limits, spell checking and colours are accepted and change nothing.
    bool ApplySetting(const std::string& name, const Layout::Value& value) override;
};
