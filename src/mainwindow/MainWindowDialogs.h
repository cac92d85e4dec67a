#pragma once
// The dialogs the main window opens over itself: rename, the table designer,
// the view editor, and the import and export dialogs. The window gets them from a MainWindowDialogs
// it is given; the default, MainWindowDialogs::Library(), runs the dialog library's
// (SchemaDialogs). A test hands the window one of its own, which answers in the dialogs' place.
#include "db/DBObject.h"
#include "db/DatabaseController.h"
#include "dialogs/SchemaDialogs.h"
#include "platform/gui/Window.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

class MainWindowDialogs {
public:
    using TableDesignerResult = SchemaDialogs::TableDesignerResult;

    virtual ~MainWindowDialogs() = default;
    // The name typed for the table, or none when the user cancelled.
    virtual std::optional<std::string> RenameTable(Window& parent, const std::string& oldName) = 0;
    // Alter mode for a table, create mode for none.
    virtual TableDesignerResult TableDesigner(Window& parent,
                                              const DatabaseControllerPtr& controller,
                                              const DBObjectPtr& table) = 0;
    // True unless the user cancelled.
    virtual bool ViewEditor(Window& parent, const DatabaseControllerPtr& controller,
                            const DBObjectPtr& view, const std::string& sql) = 0;
    // The import settings for the file, or none when the user cancelled;
    // the dialog starts on the selected table when one is named.
    virtual std::optional<CsvImportOptions> ImportCSV(Window& parent, const FolderItem& file,
                                                      const std::vector<std::string>& tables,
                                                      const std::string& selected) {
        return ImportExportDialogs::ImportCSV(parent, file, tables, selected);
    }
    // What an export of that kind writes, or none when the user cancelled.
    virtual std::optional<ImportExportDialogs::ExportChoice>
    ExportData(Window& parent, ExportDataWindow::Kind kind, const std::vector<std::string>& tables,
               const std::vector<std::string>& ticked) {
        return ImportExportDialogs::Export(parent, kind, tables, ticked);
    }

    // The dialog library's dialogs.
    static std::shared_ptr<MainWindowDialogs> Library();
};
