#pragma once
// The schema, import and export dialogs as the main window runs them: each is made, filled,
// shown modally over the parent window, read and let go.
#include "db/CsvImporter.h"
#include "db/DBObject.h"
#include "db/DatabaseController.h"
#include "dialogs/ExportDataWindow.h"
#include "platform/gui/Window.h"

#include <optional>
#include <string>
#include <vector>

namespace SchemaDialogs {

// The rename dialog for a table of that name: the name typed, or none when
// the user cancelled.
std::optional<std::string> RenameTable(Window& parent, const std::string& oldName);

struct TableDesignerResult {
    bool Cancelled = false;
    bool DropTable = false;
    std::string TableName;
};
// The table designer on the controller: alter mode for a table, create mode
// for none (or an object that is not a table).
TableDesignerResult TableDesigner(Window& parent, const DatabaseControllerPtr& controller,
                                  const DBObjectPtr& table);

// The view editor on the controller, starting with sql; alter mode for a
// view. True unless the user cancelled.
bool ViewEditor(Window& parent, const DatabaseControllerPtr& controller, const DBObjectPtr& view,
                const std::string& sql);

} // namespace SchemaDialogs

namespace ImportExportDialogs {

// The import dialog for the file, started on the selected table when one is
// named: the settings chosen, or none when the user cancelled.
std::optional<CsvImportOptions> ImportCSV(Window& parent, const FolderItem& file,
                                          const std::vector<std::string>& tables,
                                          const std::string& selected = {});

struct ExportChoice {
    std::vector<std::string> Tables;
    CsvExportOptions Csv;
    bool SchemaOnly = false;
};
// The export dialog of that kind: the choice, or none when cancelled.
std::optional<ExportChoice> Export(Window& parent, ExportDataWindow::Kind kind,
                                   const std::vector<std::string>& tables,
                                   const std::vector<std::string>& ticked);

} // namespace ImportExportDialogs
