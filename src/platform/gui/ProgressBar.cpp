/*
 * Keeps the exact value in mValue and gives a Qt progress bar, which takes only whole numbers, a
 * rounded and limited copy. Each change of value or maximum goes through SetValue, which works out
 * that copy afresh.
 */
#include "platform/gui/ProgressBar.h"

#include "platform/Text.h"

#include <QProgressBar>

#include <algorithm>
#include <cmath>

namespace {
QProgressBar* Q(const Control& c) {
    return static_cast<QProgressBar*>(c.NativeWidget());
}
} // namespace

ProgressBar::ProgressBar() : Control(new QProgressBar) {
    Q(*this)->setRange(0, 100);
    Q(*this)->setValue(0);
    Q(*this)->setTextVisible(false);
}

void ProgressBar::SetValue(double v) {
    mValue = v;
    // With Maximum 100, 99.6 shows as 100 and 250 as 100; NaN and infinities show as 0.
    double shown = std::isfinite(v) ? std::clamp(std::round(v), 0.0, double(Maximum())) : 0.0;
    Q(*this)->setValue(int(shown));
}

int ProgressBar::Maximum() const {
    return Q(*this)->maximum();
}

void ProgressBar::SetMaximum(int v) {
    Q(*this)->setMaximum(std::max(v, 0));
    // Qt resets a bar whose value falls outside a new range, so the value is shown again from
    // mValue: 150 drawn as 100 becomes 150 once Maximum is 200.
    SetValue(mValue);
}

int ProgressBar::ShownValue() const {
    return Q(*this)->value();
}

bool ProgressBar::ApplySetting(const std::string& name, const Layout::Value& value) {
    if (Text::EqualsIgnoreCase(name, "Value")) {
        SetValue(Layout::AsDouble(value));
        return true;
    }
    if (Text::EqualsIgnoreCase(name, "Maximum")) {
        SetMaximum(int(Layout::AsInt(value)));
        return true;
    }
    return Control::ApplySetting(name, value);
}
