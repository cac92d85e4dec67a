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
//   CSV   NULL as an empty field, an empty text and an empty BLOB as ""
//         (so they stay apart from NULL), BLOBs as hexadecimal digits,
//         reals in the shortest text that reads back as the same double,
//         with ".0" on whole ones so they read back as reals (infinities as
//         "Infinity", "-Infinity"); fields quoted when they hold the
//         separator, the quote, a line end, a NUL byte or blanks at either
//         end. A text the file's encoding cannot hold exactly (a character
//         Latin-1 lacks, written as "?"; bytes that are no UTF-8 in a UTF-16
//         file, written as U+FFFD) is counted with its column
//         (ReplacedTexts, ReplacedColumns), the header's names among them.
//   JSON  an array of objects (one per row, keys the column names), or one
//         object of such arrays keyed by table name for several tables;
//         integers and reals as numbers, as in CSV (infinities as the strings
//         "Infinity" and "-Infinity"), NULL as null, BLOBs as base64
//         strings; texts escaped so that any text is valid JSON: control
//         characters as \u escapes, and bytes that are no UTF-8 (lone
//         surrogates among them) as U+FFFD, counted in ReplacedTexts.
//   SQL   "PRAGMA foreign_keys=OFF;", "BEGIN;", the file's user_version and
//         application_id (a whole database's, when not 0), the tables in the
//         order the database made them, their rows as INSERT statements
//         (BLOBs as X'' literals, reals exact, texts byte for byte), the
//         AUTOINCREMENT counters, then the indexes, views and triggers, the
//         statistics of sqlite_stat1 (after "ANALYZE sqlite_schema;", which
//         makes that table), the 'rebuild' of each full-text table whose
//         content lives in a table or view of the dump, and "COMMIT;".
//         The text replays byte for byte through the sqlite3 shell too,
//         which drops a CR before a line end: a text holding a CR is written
//         as replace('...\r...','\r',char(13)), with a marker the text
//         does not hold, and one holding a NUL byte or bytes that are no
//         UTF-8 as CAST(X'..' AS TEXT), so that the dump is UTF-8 text that
//         an editor or the clipboard carries unchanged.
//         Full-text tables keep their rowids (FTS5 rowid, FTS3/4 docid).
//         The engine's own tables and the shadow tables of virtual tables
//         are left out (a virtual table makes its own); so are the rows of
//         virtual tables that keep no content of their own.
#include "platform/FieldValueView.h"
#include "platform/FolderItem.h"
#include "platform/Text.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

class SQLiteDatabase;

struct CsvExportOptions {
    char Separator = ',';
    // '\0': fields are never quoted.
    char Quote = '"';
    bool Header = true;
    std::string LineEnd = "\r\n";
    // UTF8, UTF8BOM, UTF16LE (with its byte-order mark) or Latin1; any
    // other is written as UTF-8.
    TextEncoding Encoding = TextEncoding::UTF8;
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
    // Texts that could not be written exactly: bytes that are no UTF-8
    // (JSON, UTF-16 CSV), written as U+FFFD; characters that Latin-1 lacks
    // (Latin-1 CSV), written as "?".
    int64_t ReplacedTexts = 0;
    // The columns those texts are in, in the order first met ("table.column"
    // in a JSON export of several tables).
    std::vector<std::string> ReplacedColumns;
    // Whether they went to Latin-1.
    bool ReplacedInLatin1 = false;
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

// What the user is told about the texts an export could not write exactly;
// empty when there were none.
std::string ReplacementWarning(const ExportResult& result);

// The pieces, for their tests. Each appends to out.
void AppendCsvField(std::string& out, std::string_view text, const CsvExportOptions& options);
// A field of tab-separated text (the grids' copies and exports), as
// spreadsheet programs read it: a field that holds a tab, a CR, an LF or a
// double quote goes between double quotes with its quotes doubled; any other
// is written as it is. An empty field that is not a NULL's (isNull false: an
// empty text or BLOB) is written as "", so that it stays apart from NULL.
void AppendTsvField(std::string& out, std::string_view text, bool isNull = false);
// Returns whether bytes had to be replaced.
bool AppendJsonString(std::string& out, std::string_view text);

// One value as each export writes it (the rules above), the one writer of
// the exports and of the grids' copies in these formats.
void AppendCsvValue(std::string& out, const FieldValueView& value, const CsvExportOptions& options);
// Returns whether bytes had to be replaced.
bool AppendJsonValue(std::string& out, const FieldValueView& value);
// An exact SQL literal: NULL, integers, reals that read back as the same
// double, texts as AppendSqlText writes them, BLOBs as X'..'.
void AppendSqlValue(std::string& out, const FieldValueView& value);
// A text as a SQL expression that the sqlite3 shell and sqlite3_exec read
// back byte for byte; the expression itself is always UTF-8 without a NUL.
void AppendSqlText(std::string& out, std::string_view text);
// A real as a SQL literal that reads back as the same real.
std::string SqlReal(double value);

} // namespace DataExport
