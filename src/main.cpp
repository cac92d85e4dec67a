// The program's entry point: runs the application object.
#include "shell/App.h"

int main(int argc, char** argv) {
    return App::Main(argc, argv);
}
