#include "program/ProgramServices.h"

#include "app/AppServices.h"
#include "help/AboutWindow.h"
#include "help/SqliteHelpWindow.h"
#include "mainwindow/MainWindow.h"
#include "update/VersionChecker.h"

namespace Program {

void RegisterAppServices() {
    MainWindow::RegisterService();
    AboutWindow::RegisterService();
    SqliteHelpWindow::RegisterService();
    VersionChecker::RegisterService();
}

} // namespace Program
