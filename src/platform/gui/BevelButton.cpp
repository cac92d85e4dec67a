/*
 * Wraps a QToolButton whose text is the caption's only store, while the picture and the value are
 * also kept in the control. Clicks, from the user or from Push, reach Event_Action through the
 * guard. A change of caption or picture ends in UpdateStyle, which picks the layout from what is
 * present.
 */
#include "platform/gui/BevelButton.h"

#include "platform/Text.h"
#include "platform/gui/ControlFont.h"
#include "platform/gui/Guard.h"
#include "platform/gui/QtSupport.h"

#include <QIcon>
#include <QImage>
#include <QPixmap>
#include <QToolButton>

namespace {
QToolButton* Bevel(const Control& c) {
    return static_cast<QToolButton*>(c.NativeWidget());
}
} // namespace

BevelButton::BevelButton() : Control(new QToolButton) {
    QToolButton* b = Bevel(*this);
    b->setFocusPolicy(Qt::StrongFocus);
    // The guard keeps an exception thrown in Event_Action from unwinding through Qt's signal code.
    QObject::connect(b, &QToolButton::clicked, b,
                     [this] { Guard::RunGuarded([this] { Event_Action(); }); });
    UpdateStyle();
}

std::string BevelButton::Caption() const {
    return QtSupport::FromQ(Bevel(*this)->text());
}

void BevelButton::SetCaption(const std::string& caption) {
    Bevel(*this)->setText(QtSupport::ToQ(caption));
    UpdateStyle();
}

void BevelButton::SetIcon(const PicturePtr& picture) {
    mIcon = picture;
    QToolButton* b = Bevel(*this);
    if (picture) {
        b->setIcon(QIcon(QPixmap::fromImage(picture->Composited())));
        // Without this Qt would fit the picture to the style's default icon size.
        b->setIconSize(QSize(picture->Width(), picture->Height()));
    } else {
        b->setIcon(QIcon());
    }
    UpdateStyle();
}

void BevelButton::SetValue(bool v) {
    mValue = v;
    Bevel(*this)->setChecked(v);
}

void BevelButton::Push() {
    QWidget* w = NativeWidget();
    // click() ignores a disabled button by itself but would still press a hidden one.
    if (w && w->isEnabled() && Visible())
        Bevel(*this)->click();
}

void BevelButton::UpdateStyle() {
    QToolButton* b = Bevel(*this);
    bool hasIcon = bool(mIcon), hasText = !b->text().isEmpty();
    // With neither picture nor caption the text-only style applies.
    b->setToolButtonStyle(hasIcon && hasText ? Qt::ToolButtonTextUnderIcon
                          : hasIcon          ? Qt::ToolButtonIconOnly
                                             : Qt::ToolButtonTextOnly);
}

// Names match in any case. A font setting that ControlFont accepts never reaches Control.
bool BevelButton::ApplySetting(const std::string& name, const Layout::Value& value) {
    auto is = [&](const char* n) { return Text::EqualsIgnoreCase(name, n); };
    if (is("Caption"))
        SetCaption(Layout::AsString(value));
    else if (is("Value"))
        SetValue(Layout::AsBool(value));
    else if (is("AllowFocus"))
        NativeWidget()->setFocusPolicy(Layout::AsBool(value) ? Qt::StrongFocus : Qt::NoFocus);
    else if (ControlFont::Apply(NativeWidget(), name, value))
        return true;
    else
        return Control::ApplySetting(name, value);
    return true;
}
