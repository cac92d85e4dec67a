#include "program/ProgramServices.h"

#include "app/AppServices.h"
#include "dialogs/SchemaDialogs.h"
#include "mainwindow/MainWindow.h"

namespace Program {

void RegisterAppServices() {
    // The about and reference windows and the update checker register here
    // as each becomes part of the program.
    MainWindow::RegisterService();
    RegisterSchemaDialogs();
}

void RegisterSchemaDialogs() {
    MainWindowDialogs::RenameTable = SchemaDialogs::RenameTable;
    MainWindowDialogs::TableDesigner = [](Window& parent, const DatabaseControllerPtr& controller,
                                          const DBObjectPtr& table) {
        SchemaDialogs::TableDesignerResult r =
            SchemaDialogs::TableDesigner(parent, controller, table);
        return MainWindowDialogs::TableDesignerResult{r.Cancelled, r.DropTable, r.TableName};
    };
    MainWindowDialogs::ViewEditor = SchemaDialogs::ViewEditor;
}

} // namespace Program
