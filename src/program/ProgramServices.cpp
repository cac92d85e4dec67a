/*
 * Fills the hooks through which other code reaches the subsystems: four of them register
 * themselves, and the schema dialogs are assigned to MainWindowDialogs from here.
 */
#include "program/ProgramServices.h"

#include "app/AppServices.h"
#include "dialogs/SchemaDialogs.h"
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
    RegisterSchemaDialogs();
}

void RegisterSchemaDialogs() {
    MainWindowDialogs::RenameTable = SchemaDialogs::RenameTable;
    // The dialog's result and the main window's are separate types, so the lambda copies the
    // fields across; a field added to both must be copied here too.
    MainWindowDialogs::TableDesigner = [](Window& parent, const DatabaseControllerPtr& controller,
                                          const DBObjectPtr& table) {
        SchemaDialogs::TableDesignerResult r =
            SchemaDialogs::TableDesigner(parent, controller, table);
        return MainWindowDialogs::TableDesignerResult{r.Cancelled, r.DropTable, r.TableName};
    };
    MainWindowDialogs::ViewEditor = SchemaDialogs::ViewEditor;
}

} // namespace Program
