/*
 * Wraps a Qt push button whose clicked signal leads to Event_Action under Guard. User clicks and
 * Push both take that path, so handlers cannot tell them apart. The caption lives in the widget,
 * while the default and cancel flags are kept in the object.
 */
#include "platform/gui/PushButton.h"

#include "platform/Text.h"
#include "platform/gui/ControlFont.h"
#include "platform/gui/Guard.h"
#include "platform/gui/QtSupport.h"

#include <QPushButton>

PushButton::PushButton() : Control(new QPushButton) {
    auto* b = static_cast<QPushButton*>(NativeWidget());
    // In a dialog Qt lets an auto-default button answer Return once it has the focus; off, only
    // SetDefault gives it that role.
    b->setAutoDefault(false);
    QObject::connect(b, &QPushButton::clicked, b,
                     [this] { Guard::RunGuarded([this] { Event_Action(); }); });
}

std::string PushButton::Caption() const {
    return QtSupport::FromQ(static_cast<QPushButton*>(NativeWidget())->text());
}

void PushButton::SetCaption(const std::string& caption) {
    static_cast<QPushButton*>(NativeWidget())->setText(QtSupport::ToQ(caption));
}

void PushButton::SetDefault(bool v) {
    mDefault = v;
    static_cast<QPushButton*>(NativeWidget())->setDefault(v);
}

void PushButton::Push() {
    QWidget* w = NativeWidget();
    // Qt's click() ignores a disabled button but would still press a hidden one, hence the test of
    // Visible().
    if (w && w->isEnabled() && Visible())
        static_cast<QPushButton*>(w)->click();
}

bool PushButton::ApplySetting(const std::string& name, const Layout::Value& value) {
    if (Text::EqualsIgnoreCase(name, "Caption"))
        SetCaption(Layout::AsString(value));
    else if (Text::EqualsIgnoreCase(name, "Default"))
        SetDefault(Layout::AsBool(value));
    else if (Text::EqualsIgnoreCase(name, "Cancel"))
        SetCancel(Layout::AsBool(value));
    else if (ControlFont::Apply(NativeWidget(), name, value))
        return true;
    else
        return Control::ApplySetting(name, value);
    return true;
}
