/*
 * Moves UTF text and HTML between std::string and Qt's clipboard. Each function asks for the
 * clipboard anew and, when there is none, reads as empty or writes nothing.
 */
#include "platform/gui/Clipboard.h"

#include "platform/gui/QtSupport.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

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
void SetTextAndHtml(const std::string& text, const std::string& html) {
    QClipboard* c = QGuiApplication::clipboard();
    if (!c)
        return;
    // Both forms go into one data object, as a second set call would replace the first; the
    // clipboard takes ownership of it.
    auto* data = new QMimeData;
    data->setText(QtSupport::ToQ(text));
    data->setHtml(QtSupport::ToQ(html));
    c->setMimeData(data);
}

std::string Html() {
    QClipboard* c = QGuiApplication::clipboard();
    const QMimeData* data = c ? c->mimeData() : nullptr;
    return data && data->hasHtml() ? QtSupport::FromQ(data->html()) : std::string();
}
} // namespace Clipboard
