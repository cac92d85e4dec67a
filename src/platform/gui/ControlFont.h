#pragma once
// The font settings that the standard controls share in their layout data
// (FontName, FontSize, Bold, Italic, Underline, TextColor), for the
// platform's implementation files only. "System" with size 0 is the
// system's font at its default size.
#include "platform/gui/Layout.h"

#include <string>

class QWidget;

namespace ControlFont {
// Applies one font setting to the widget; false for another name.
bool Apply(QWidget* widget, const std::string& name, const Layout::Value& value);
} // namespace ControlFont
