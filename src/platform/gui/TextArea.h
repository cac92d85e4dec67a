#pragma once
// TextArea: a multi-line text area with its own scroll bars, read-only when
// asked. It serves the Edit menu's Copy and Select All for itself, and Cut,
// Paste and Clear while it is editable.
#include "platform/gui/Control.h"

class TextArea : public Control {
public:
    TextArea();
    const char* ClassName() const override { return "TextArea"; }

    std::string Text() const;
    void SetText(const std::string& text);
    bool ReadOnly() const;
    void SetReadOnly(bool v);
    std::string SelText() const;
    void SelectAll();

    bool _EditClear_Action();
    bool _EditCopy_Action();
    bool _EditCut_Action();
    bool _EditPaste_Action();
    bool _EditSelectAll_Action();

    // Text, ReadOnly and the font settings; others go to Control.
    bool ApplySetting(const std::string& name, const Layout::Value& value) override;
};
