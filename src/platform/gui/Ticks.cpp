#include "platform/gui/Ticks.h"

#include <QGuiApplication>
#include <QStyleHints>

namespace Ticks {
namespace {
int gDoubleClickMs = -1;
} // namespace

int DoubleClickMilliseconds() {
    if (gDoubleClickMs >= 0)
        return gDoubleClickMs;
    int ms = 0;
    if (QGuiApplication::instance())
        ms = QGuiApplication::styleHints()->mouseDoubleClickInterval();
    return ms > 0 ? ms : 500;
}

int64_t DoubleClickTicks() {
    return (int64_t(DoubleClickMilliseconds()) * 60 + 999) / 1000;
}

void SetDoubleClickMillisecondsForTesting(int ms) {
    gDoubleClickMs = ms;
}
} // namespace Ticks
