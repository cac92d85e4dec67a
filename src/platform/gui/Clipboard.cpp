#include "platform/gui/Clipboard.h"

#include "platform/gui/QtSupport.h"

#include <QClipboard>
#include <QGuiApplication>

namespace Clipboard {
std::string Text() {
    QClipboard* c = QGuiApplication::clipboard();
    return c ? QtSupport::FromQ(c->text()) : std::string();
}

bool HasText() {
    QClipboard* c = QGuiApplication::clipboard();
    return c && !c->text().isEmpty();
}

void SetText(const std::string& text) {
    if (QClipboard* c = QGuiApplication::clipboard())
        c->setText(QtSupport::ToQ(text));
}
} // namespace Clipboard
