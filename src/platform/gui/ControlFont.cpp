/*
 * Changes one font or text colour setting of a widget per call: the widget's current font is
 * copied, altered in one attribute and set back, so settings applied one after another add up.
 */
#include "platform/gui/ControlFont.h"

#include "platform/Text.h"
#include "platform/gui/QtSupport.h"

#include <QWidget>

namespace ControlFont {

bool Apply(QWidget* w, const std::string& name, const Layout::Value& value) {
    auto is = [&](const char* n) { return Text::EqualsIgnoreCase(name, n); };
    if (!w)
        return false;
    QFont f = w->font();
    if (is("FontName") || is("TextFont")) {
        const std::string& family = Layout::AsString(value);
        // An empty family or "System" keeps the family the widget has, yet the setting counts as
        // applied.
        if (!family.empty() && !Text::EqualsIgnoreCase(family, "System"))
            f.setFamily(QtSupport::ToQ(family));
    } else if (is("FontSize") || is("TextSize")) {
        double size = Layout::AsDouble(value);
        if (size > 0)
            f.setPointSizeF(size);
    } else if (is("Bold")) {
        f.setBold(Layout::AsBool(value));
    } else if (is("Italic")) {
        f.setItalic(Layout::AsBool(value));
    } else if (is("Underline")) {
        f.setUnderline(Layout::AsBool(value));
    } else if (is("TextColor")) {
        QPalette p = w->palette();
        p.setColor(QPalette::WindowText, QtSupport::ToQ(Layout::AsColor(value)));
        // Labels draw their text with WindowText and buttons with ButtonText, so both roles get
        // the colour.
        p.setColor(QPalette::ButtonText, QtSupport::ToQ(Layout::AsColor(value)));
        w->setPalette(p);
        return true;
    } else if (is("FontUnit")) {
        return true; // sizes are in points
    } else {
        return false;
    }
    w->setFont(f);
    return true;
}

} // namespace ControlFont
