#pragma once
// Label: a line (or several) of static text.
#include "platform/gui/Control.h"

class Label : public Control {
public:
    Label();
    const char* ClassName() const override { return "Label"; }

    std::string Text() const;
    void SetText(const std::string& text);
    bool Multiline() const;
    void SetMultiline(bool v);
    // 0 default (left), 1 left, 2 centre, 3 right.
    void SetTextAlignment(int alignment);

    // Text, Multiline, TextAlignment, Selectable and the font settings.
    bool ApplySetting(const std::string& name, const Layout::Value& value) override;
};
