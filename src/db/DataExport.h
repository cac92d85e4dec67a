#pragma once
// DataExport: tables and query results written to files as CSV, JSON or a
// SQL dump, row by row, in constant memory.
//
// Every export goes through Files::AtomicWriter: the file appears whole
// when the export succeeds, and a failure (a full disk, a statement that
// fails) or a cancel leaves whatever was there before untouched. The rows
// are read under one savepoint, so a multi-table export sees one state of
// the database, and the savepoint ends with the export (it writes nothing).
// Each loop yields at every row, so an export can run on a cooperative
// thread with the window answering; the progress callback hears the rows
// written so far and cancels by answering false.
//
// Values:
//   CSV   NULL as an empty field, an empty text as "" (so the two stay
//         apart), BLOBs as hexadecimal digits, reals in the shortest text
//         that reads back as the same double, with ".0" on whole ones so
//         they read back as reals (infinities as "Infinity", "-Infinity");
//         fields quoted when they hold the separator, the quote, a line end
//         or blanks at either end.
//   JSON  an array of objects (one per row, keys the column names), or one
//         object of such arrays keyed by table name for several tables;
//         integers and reals as numbers, as in CSV (infinities as the strings
//         "Infinity" and "-Infinity"), NULL as null, BLOBs as base64
//         strings; texts escaped so that any text is valid JSON: control
//         characters as \u escapes, and bytes that are no UTF-8 (lone
//         surrogates among them) as U+FFFD, counted in ReplacedTexts.
//   SQL   "PRAGMA foreign_keys=OFF;", "BEGIN;", the tables in the order the
//         database made them, their rows as INSERT statements (BLOBs as X''
//         literals, reals exact, texts byte for byte), the AUTOINCREMENT
//         counters, then the indexes, views and triggers, and "COMMIT;".
//         The engine's own tables and the shadow tables of virtual tables
//         are left out (a virtual table makes its own); so are the rows of
//         virtual tables that keep no content of their own.
#include "platform/FolderItem.h"
#include "platform/SQLiteDatabase.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

enum class ExportEncoding { UTF8, UTF8BOM, UTF16LE, Latin1 };

struct CsvExportOptions {
    char Separator = ',';
    // '\0': fields are never quoted.
    char Quote = '"';
    bool Header = true;
    std::string LineEnd = "\r\n";
    ExportEncoding Encoding = ExportEncoding::UTF8;
};

struct DumpOptions {
    // The tables to dump (with their indexes and triggers); empty: the
    // whole database, views included.
    std::vector<std::string> Tables;
    bool SchemaOnly = false;
};

struct ExportResult {
    bool Done = false;
    bool Cancelled = false;
    std::string Error;
    int64_t Rows = 0;
    // JSON: texts that held bytes that are no UTF-8, written with U+FFFD.
    int64_t ReplacedTexts = 0;
};

namespace DataExport {

// Given the rows written so far; false cancels.
using Progress = std::function<bool(int64_t rows)>;

// The rows of one statement that only reads (anything else is refused).
ExportResult QueryAsCsv(SQLiteDatabase& db, const std::string& sql, const FolderItem& file,
                        const CsvExportOptions& options, const Progress& progress = nullptr);
ExportResult TableAsCsv(SQLiteDatabase& db, const std::string& table, const FolderItem& file,
                        const CsvExportOptions& options, const Progress& progress = nullptr);
ExportResult TablesAsJson(SQLiteDatabase& db, const std::vector<std::string>& tables,
                          const FolderItem& file, const Progress& progress = nullptr);
ExportResult SqlDump(SQLiteDatabase& db, const DumpOptions& options, const FolderItem& file,
                     const Progress& progress = nullptr);

// The pieces, for their tests. Each appends to out.
void AppendCsvField(std::string& out, std::string_view text, const CsvExportOptions& options);
// Returns whether bytes had to be replaced.
bool AppendJsonString(std::string& out, std::string_view text);
// "X'00FF'".
void AppendHex(std::string& out, std::string_view bytes);
// A real as a SQL literal that reads back as the same real.
std::string SqlReal(double value);
// The name in double quotes, quotes inside doubled.
std::string QuoteIdentifier(const std::string& name);

} // namespace DataExport
