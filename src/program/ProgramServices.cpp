#include "program/ProgramServices.h"

#include "app/AppServices.h"
#include "mainwindow/MainWindow.h"

namespace Program {

void RegisterAppServices() {
    // The about and reference windows and the update checker register here
    // as each becomes part of the program.
    MainWindow::RegisterService();
}

} // namespace Program
