#pragma once
// DataTransfer: the import and the exports run on a window's database
// controller, so that code outside the database library never touches the
// connection itself. The caller holds the connection (DatabaseController::
// Hold) for the whole run; each fails with "The database is not open" when
// the controller has no SQLite connection.
#include "db/CsvImporter.h"
#include "db/DataExport.h"
#include "db/DatabaseController.h"

#include <string>
#include <vector>

namespace DataTransfer {

CsvImportResult ImportCsv(DatabaseController& controller, const FolderItem& file,
                          const CsvImportOptions& options,
                          const CsvImporter::Progress& progress = nullptr);
ExportResult QueryAsCsv(DatabaseController& controller, const std::string& sql,
                        const FolderItem& file, const CsvExportOptions& options,
                        const DataExport::Progress& progress = nullptr);
ExportResult TableAsCsv(DatabaseController& controller, const std::string& table,
                        const FolderItem& file, const CsvExportOptions& options,
                        const DataExport::Progress& progress = nullptr);
ExportResult TablesAsJson(DatabaseController& controller, const std::vector<std::string>& tables,
                          const FolderItem& file, const DataExport::Progress& progress = nullptr);
ExportResult SqlDump(DatabaseController& controller, const DumpOptions& options,
                     const FolderItem& file, const DataExport::Progress& progress = nullptr);

} // namespace DataTransfer
