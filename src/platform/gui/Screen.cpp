/*
 * Answers questions about screen geometry from Qt, or from a fixed list that tests can set. The
 * list is built anew on each call, so a screen plugged in or removed shows at the next call, and
 * Count may be out of date by the time At runs.
 */
#include "platform/gui/Screen.h"

#include <QGuiApplication>
#include <QScreen>

namespace {
std::vector<Screen> gTestScreens;

std::vector<Screen> RealScreens() {
    std::vector<Screen> out;
    // Without the GUI application the list stays empty.
    if (!QGuiApplication::instance())
        return out;
    QList<QScreen*> list = QGuiApplication::screens();
    QScreen* primary = QGuiApplication::primaryScreen();
    if (primary) {
        // Moved to the front so that index 0 is the primary screen, whatever order Qt lists them
        // in.
        list.removeAll(primary);
        list.prepend(primary);
    }
    for (QScreen* s : list) {
        Screen r;
        QRect g = s->geometry(), a = s->availableGeometry();
        r.Left = g.x();
        r.Top = g.y();
        r.Width = g.width();
        r.Height = g.height();
        r.AvailableLeft = a.x();
        r.AvailableTop = a.y();
        r.AvailableWidth = a.width();
        r.AvailableHeight = a.height();
        out.push_back(r);
    }
    return out;
}

std::vector<Screen> Screens() {
    return gTestScreens.empty() ? RealScreens() : gTestScreens;
}
} // namespace

size_t Screen::Count() {
    return Screens().size();
}

Screen Screen::At(size_t index) {
    std::vector<Screen> all = Screens();
    // With no screens at all the answer has every size and position 0, so callers that divide by a
    // width must check it.
    if (all.empty())
        return Screen();
    return index < all.size() ? all[index] : all[0];
}

void Screen::SetScreensForTesting(std::vector<Screen> screens) {
    gTestScreens = std::move(screens);
}
