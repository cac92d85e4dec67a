// The program's entry point: registers the subsystems' services with the
// application shell, then runs the application object.
#include "app/App.h"
#include "program/ProgramServices.h"

int main(int argc, char** argv) {
    Program::RegisterAppServices();
    return App::Main(argc, argv);
}
