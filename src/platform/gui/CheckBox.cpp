/*
 * Presents a Qt check box as a Control, keeping caption and checked state only in the widget, so
 * nothing here can drift out of step with the screen.
 */
#include "platform/gui/CheckBox.h"

#include "platform/Text.h"
#include "platform/gui/ControlFont.h"
#include "platform/gui/Guard.h"
#include "platform/gui/QtSupport.h"

#include <QCheckBox>

namespace {
// The cast is unchecked; it holds because the constructor hands Control a QCheckBox.
QCheckBox* Box(const Control& c) {
    return static_cast<QCheckBox*>(c.NativeWidget());
}
} // namespace

CheckBox::CheckBox() : Control(new QCheckBox) {
    // clicked is the user's toggle only; setChecked from code does not send it.
    QObject::connect(Box(*this), &QCheckBox::clicked, Box(*this),
                     [this] { Guard::RunGuarded([this] { Event_Action(); }); });
}

std::string CheckBox::Caption() const {
    return QtSupport::FromQ(Box(*this)->text());
}
void CheckBox::SetCaption(const std::string& caption) {
    Box(*this)->setText(QtSupport::ToQ(caption));
}
bool CheckBox::Value() const {
    return Box(*this)->isChecked();
}
void CheckBox::SetValue(bool checked) {
    Box(*this)->setChecked(checked);
}

// Names are tried here first, then as font settings, then by the base class, whose result is
// passed on.
bool CheckBox::ApplySetting(const std::string& name, const Layout::Value& value) {
    if (Text::EqualsIgnoreCase(name, "Caption"))
        SetCaption(Layout::AsString(value));
    else if (Text::EqualsIgnoreCase(name, "Value"))
        SetValue(Layout::AsBool(value));
    else if (ControlFont::Apply(NativeWidget(), name, value))
        return true;
    else
        return Control::ApplySetting(name, value);
    // Reached only after the Caption or Value branch; the others have already returned.
    return true;
}
