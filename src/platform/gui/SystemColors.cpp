/*
 * Reads the palette on each call, so a changed desktop scheme shows at the next drawing.
 */
#include "platform/gui/SystemColors.h"

#include "platform/gui/QtSupport.h"

#include <QGuiApplication>
#include <QPalette>

namespace SystemColors {
Color Highlight() {
    if (!QGuiApplication::instance())
        return Color(0x30, 0x8C, 0xC6);
    return QtSupport::FromQ(QGuiApplication::palette().color(QPalette::Highlight));
}
} // namespace SystemColors
