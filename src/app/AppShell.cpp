/*
 * Turns a missing application object, or one that is no AppShell, into NilObjectException, so
 * callers get a plain reference.
 */
#include "app/AppShell.h"

#include "platform/Exceptions.h"

AppShell& AppShell::Instance() {
    AppShell* shell = Current();
    if (!shell)
        throw NilObjectException("There is no application object");
    return *shell;
}

Application& RunningApplication() {
    if (Application* app = Application::Instance())
        return *app;
    throw NilObjectException("There is no application object");
}
