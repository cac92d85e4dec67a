/*
 * Passes a web address to the desktop's browser, or to the test handler when one is set.
 */
#include "platform/gui/ShowURL.h"

#include "platform/Text.h"
#include "platform/gui/QtSupport.h"

#include <QDesktopServices>
#include <QUrl>

namespace {
std::function<void(const std::string&)> gHandler;
}

void ShowURL(const std::string& address) {
    // The handler comes before the scheme check, so it receives every address unfiltered.
    if (gHandler) {
        gHandler(address);
        return;
    }
    QUrl url(QtSupport::ToQ(address));
    QString scheme = url.scheme().toLower();
    // An address without a scheme is dropped silently too.
    if (!url.isValid() || (scheme != "http" && scheme != "https"))
        return;
    QDesktopServices::openUrl(url);
}

void SetShowURLHandlerForTesting(std::function<void(const std::string&)> handler) {
    gHandler = std::move(handler);
}
