/*
 * Hands CSV import and the exports on to CsvImporter and DataExport, running them on the
 * connection that a DatabaseController holds. DataTransferAccess fetches that connection. The
 * exports go through OnExport, which tests it once for them, while ImportCsv makes the same test
 * itself because its result is of another type. Without an open connection nothing runs, and the
 * result carries kNotOpen in its Error.
 */
#include "db/DataTransfer.h"

// The imports and exports work on the connection itself, as the db layer's
// other classes do; nothing outside the db layer reaches it.
class DataTransferAccess {
public:
    static SQLiteDatabasePtr Connection(const DatabaseController& controller) {
        return controller.SQLiteDB();
    }
};

namespace DataTransfer {

namespace {

constexpr const char* kNotOpen = "The database is not open";

// Calls run at most once and before returning, so the lambdas below may capture their caller's
// arguments by reference. What run returns is passed back unchanged.
template <class F> ExportResult OnExport(DatabaseController& controller, F run) {
    SQLiteDatabasePtr db = DataTransferAccess::Connection(controller);
    // Covers both a controller without a connection object and an object that is not connected; db
    // is dereferenced only once both tests have passed.
    if (!db || !db->IsConnected()) {
        ExportResult r;
        r.Error = kNotOpen;
        return r;
    }
    return run(*db);
}

} // namespace

CsvImportResult ImportCsv(DatabaseController& controller, const FolderItem& file,
                          const CsvImportOptions& options, const CsvImporter::Progress& progress) {
    SQLiteDatabasePtr db = DataTransferAccess::Connection(controller);
    if (!db || !db->IsConnected()) {
        CsvImportResult r;
        r.Error = kNotOpen;
        return r;
    }
    return CsvImporter::Run(*db, file, options, progress);
}

ExportResult QueryAsCsv(DatabaseController& controller, const std::string& sql,
                        const FolderItem& file, const CsvExportOptions& options,
                        const DataExport::Progress& progress) {
    return OnExport(controller, [&](SQLiteDatabase& db) {
        return DataExport::QueryAsCsv(db, sql, file, options, progress);
    });
}

ExportResult TableAsCsv(DatabaseController& controller, const std::string& table,
                        const FolderItem& file, const CsvExportOptions& options,
                        const DataExport::Progress& progress) {
    return OnExport(controller, [&](SQLiteDatabase& db) {
        return DataExport::TableAsCsv(db, table, file, options, progress);
    });
}

ExportResult TablesAsJson(DatabaseController& controller, const std::vector<std::string>& tables,
                          const FolderItem& file, const DataExport::Progress& progress) {
    return OnExport(controller, [&](SQLiteDatabase& db) {
        return DataExport::TablesAsJson(db, tables, file, progress);
    });
}

ExportResult SqlDump(DatabaseController& controller, const DumpOptions& options,
                     const FolderItem& file, const DataExport::Progress& progress) {
    return OnExport(controller, [&](SQLiteDatabase& db) {
        return DataExport::SqlDump(db, options, file, progress);
    });
}

} // namespace DataTransfer
