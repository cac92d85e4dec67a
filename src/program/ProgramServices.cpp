#include "program/ProgramServices.h"

#include "app/AppServices.h"

namespace Program {

void RegisterAppServices() {
    // The main window, the about and reference windows and the update
    // checker register here as each becomes part of the program.
}

} // namespace Program
