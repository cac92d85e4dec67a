#pragma once
// The scheduler and period-0 timers run from the engine's event loop; a test
// program without an application object gets a bare one, which lives as long
// as the program.
#include <QCoreApplication>

inline void EnsureTestEventLoop() {
    if (QCoreApplication::instance())
        return;
    static int argc = 1;
    static char name[] = "test_platform";
    static char* argv[] = {name, nullptr};
    new QCoreApplication(argc, argv); // lives as long as the program
}
