/*
 * Wraps a QLabel as a control. Text and options live in the widget itself, so the getters read
 * them back from there, and ApplySetting maps stored layout entries onto the setters.
 */
#include "platform/gui/Label.h"

#include "platform/Text.h"
#include "platform/gui/ControlFont.h"
#include "platform/gui/QtSupport.h"

#include <QLabel>

namespace {
QLabel* LabelOf(const Control& c) {
    return static_cast<QLabel*>(c.NativeWidget());
}
} // namespace

Label::Label() : Control(new QLabel) {}

std::string Label::Text() const {
    return QtSupport::FromQ(LabelOf(*this)->text());
}
void Label::SetText(const std::string& text) {
    LabelOf(*this)->setText(QtSupport::ToQ(text));
}
bool Label::Multiline() const {
    return LabelOf(*this)->wordWrap();
}
void Label::SetMultiline(bool v) {
    LabelOf(*this)->setWordWrap(v);
}

void Label::SetTextAlignment(int alignment) {
    // Any value but 2 and 3 falls back to left, 0 and 1 included.
    Qt::Alignment h = alignment == 2   ? Qt::AlignHCenter
                      : alignment == 3 ? Qt::AlignRight
                                       : Qt::AlignLeft;
    LabelOf(*this)->setAlignment(h | Qt::AlignVCenter);
}

// The label's own names are tried first, then the font settings, then the base class, whose answer
// is passed on. A value of the wrong kind raises an exception from the Layout reader before
// anything is changed.
bool Label::ApplySetting(const std::string& name, const Layout::Value& value) {
    auto is = [&](const char* n) { return Text::EqualsIgnoreCase(name, n); };
    if (is("Text"))
        SetText(Layout::AsString(value));
    else if (is("Multiline"))
        SetMultiline(Layout::AsBool(value));
    else if (is("TextAlignment"))
        SetTextAlignment(int(Layout::AsInt(value)));
    else if (is("Selectable"))
        LabelOf(*this)->setTextInteractionFlags(Layout::AsBool(value) ? Qt::TextSelectableByMouse
                                                                      : Qt::NoTextInteraction);
    else if (ControlFont::Apply(NativeWidget(), name, value))
        return true;
    else
        return Control::ApplySetting(name, value);
    return true;
}
