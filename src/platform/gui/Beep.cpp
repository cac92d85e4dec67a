/*
 * Counts each beep request before sounding it, so one without an application object counts too.
 */
#include "platform/gui/Beep.h"

#include <QApplication>

namespace SystemSound {
namespace {
int64_t gBeeps = 0;
} // namespace

void Beep() {
    ++gBeeps;
    if (QApplication::instance())
        QApplication::beep();
}

int64_t BeepCount() {
    return gBeeps;
}
} // namespace SystemSound
