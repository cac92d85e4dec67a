/*
 * Opens a local file through Qt's desktop services, unless a handler is set, which then receives
 * the file before any test that it exists.
 */
#include "platform/gui/LaunchFile.h"

#include "platform/gui/QtSupport.h"

#include <QDesktopServices>
#include <QUrl>

namespace {
std::function<bool(const FolderItem&)> gHandler;
}

bool LaunchFile(const FolderItem& file) {
    if (gHandler)
        return gHandler(file);
    if (!file.IsValid() || !file.Exists())
        return false;
    return QDesktopServices::openUrl(QUrl::fromLocalFile(QtSupport::ToQ(file.NativePath())));
}

void SetLaunchFileHandlerForTesting(std::function<bool(const FolderItem&)> handler) {
    gHandler = std::move(handler);
}
