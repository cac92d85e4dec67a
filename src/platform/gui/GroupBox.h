#pragma once
// GroupBox: a framed, captioned area that holds controls. Its children are
// placed in its own pixels, and follow their edge locks when it is resized.
#include "platform/gui/Control.h"

#include <string>

class GroupBox : public Control {
public:
    GroupBox();
    const char* ClassName() const override { return "GroupBox"; }

    std::string Caption() const;
    void SetCaption(const std::string& caption);

    // Caption and the font settings; others go to Control.
    bool ApplySetting(const std::string& name, const Layout::Value& value) override;

    QWidget* ContainerWidget() const override { return mContent; }

private:
    QWidget* mContent = nullptr;
};
