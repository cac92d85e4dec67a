#pragma once
// ComboBox: an editable one-line field with a list of choices beside it. The
// user may pick a choice or type any text; Text is what the field shows.
// There is no autocompletion of typed text. KeyDown sees each key typed in
// the field first (a key string of Keys.h); True consumes it, so Return
// then does not reach the window's default button.
#include "platform/gui/Control.h"

#include <string>

class ComboBox : public Control {
public:
    ComboBox();
    const char* ClassName() const override { return "ComboBox"; }

    void AddRow(const std::string& text);
    void DeleteAllRows();
    int ListCount() const;
    std::string List(int index) const;
    // The chosen choice (-1 when the text is typed); choosing shows its text.
    int ListIndex() const;
    void SetListIndex(int index);
    std::string Text() const;
    void SetText(const std::string& text);
    // Replaces the text as typing it would (tests).
    void TypeText(const std::string& text);

    Event<void()> TextChanged;
    virtual void Event_TextChanged() { TextChanged.Raise(); }
    Event<bool(const std::string& key)> KeyDown;
    virtual bool Event_KeyDown(const std::string& key) { return KeyDown.Raise(key); }

    // InitialValue (choices separated by line ends), ListIndex, Text and the
    // font settings; AutoComplete is accepted and changes nothing.
    bool ApplySetting(const std::string& name, const Layout::Value& value) override;
};
