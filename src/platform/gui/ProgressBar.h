#pragma once
// ProgressBar: a determinate progress bar from 0 to Maximum. The value is a
// floating-point number; the bar shows it rounded, limited to 0..Maximum.
#include "platform/gui/Control.h"

class ProgressBar : public Control {
public:
    ProgressBar();
    const char* ClassName() const override { return "ProgressBar"; }

    double Value() const { return mValue; }
    void SetValue(double v);
    int Maximum() const;
    void SetMaximum(int v);
    // The value the bar draws.
    int ShownValue() const;

    // Value and Maximum; others go to Control.
    bool ApplySetting(const std::string& name, const Layout::Value& value) override;

private:
    double mValue = 0;
};
