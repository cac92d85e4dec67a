#pragma once
// Conversions between the platform's types and Qt's, for the platform's own
// implementation files only.
#include "platform/Variant.h"

#include <QColor>
#include <QString>

namespace QtSupport {
inline QString ToQ(const std::string& s) {
    return QString::fromUtf8(s.data(), qsizetype(s.size()));
}
inline std::string FromQ(const QString& q) {
    QByteArray b = q.toUtf8();
    return std::string(b.constData(), size_t(b.size()));
}
inline QColor ToQ(Color c) {
    return QColor(c.Red, c.Green, c.Blue);
}
inline Color FromQ(const QColor& c) {
    return Color(uint8_t(c.red()), uint8_t(c.green()), uint8_t(c.blue()));
}
// Set on a window's native frame as it is destroyed, before its children go.
constexpr const char* kWindowClosingProperty = "orvaneWindowClosing";
} // namespace QtSupport
