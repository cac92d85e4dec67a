/*
 * Runs the dialogs for the caller, one function for each. A function makes its dialog, hands it
 * the starting values, blocks in ShowModalOver and then reads the result from the closed dialog,
 * which its local pointer still holds. Nothing is read before the modal call returns, because
 * Cancelled and the choices are settled by then.
 */
#include "dialogs/SchemaDialogs.h"

#include "dialogs/ImportCSVWindow.h"
#include "dialogs/RenameTableWindow.h"
#include "dialogs/TableDesignerWindow.h"
#include "dialogs/ViewEditorWindow.h"
#include "platform/Text.h"

namespace SchemaDialogs {

// The name comes back as typed, so it can be empty or equal to oldName; the caller has to check
// it.
std::optional<std::string> RenameTable(Window& parent, const std::string& oldName) {
    auto dialog = Window::New<RenameTableWindow>();
    dialog->SetTableName(oldName);
    dialog->ShowModalOver(parent);
    if (dialog->Cancelled)
        return std::nullopt;
    return dialog->TableName();
}

TableDesignerResult TableDesigner(Window& parent, const DatabaseControllerPtr& controller,
                                  const DBObjectPtr& table) {
    auto dialog = Window::New<TableDesignerWindow>(controller);
    if (table && Text::EqualsIgnoreCase(table->Type, "table"))
        dialog->SetTable(table);
    dialog->ShowModalOver(parent);
    // Returned after a cancel too, so the caller looks at Cancelled first. The values are
    // positional and follow the member order of TableDesignerResult.
    return {dialog->Cancelled, dialog->DropTable, dialog->TableName};
}

bool ViewEditor(Window& parent, const DatabaseControllerPtr& controller, const DBObjectPtr& view,
                const std::string& sql) {
    auto dialog = Window::New<ViewEditorWindow>(controller, sql);
    if (view)
        dialog->SetView(view);
    dialog->ShowModalOver(parent);
    return !dialog->Cancelled;
}

} // namespace SchemaDialogs

namespace ImportExportDialogs {

std::optional<CsvImportOptions> ImportCSV(Window& parent, const FolderItem& file,
                                          const std::vector<std::string>& tables,
                                          const std::string& selected) {
    auto dialog = Window::New<ImportCSVWindow>(file, tables, selected);
    dialog->ShowModalOver(parent);
    if (dialog->Cancelled)
        return std::nullopt;
    return dialog->Options();
}

std::optional<ExportChoice> Export(Window& parent, ExportDataWindow::Kind kind,
                                   const std::vector<std::string>& tables,
                                   const std::vector<std::string>& ticked) {
    auto dialog = Window::New<ExportDataWindow>(kind, tables, ticked);
    dialog->ShowModalOver(parent);
    if (dialog->Cancelled)
        return std::nullopt;
    // Positional as well: tables, CSV options, then the schema flag, as ExportChoice declares
    // them.
    return ExportChoice{dialog->TickedTables(), dialog->CsvOptions(), dialog->SchemaOnly()};
}

} // namespace ImportExportDialogs
