// The program's entry point: runs the application object.
#include "app/App.h"
#include "mainwindow/MainWindow.h"

int main(int argc, char** argv) {
    MainWindow::RegisterService();
    return App::Main(argc, argv);
}
