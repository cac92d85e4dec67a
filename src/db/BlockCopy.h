#pragma once
// BlockCopy: a block of a grid's values as text in the formats the grids
// copy it as, besides tab-separated text and HTML: CSV, a Markdown table,
// JSON and SQL INSERT statements. Every value is written by the exports'
// own writers (DataExport), so NULL, BLOBs and reals follow the exports'
// rules and a CSV copy read back by the import gives the same values.
//
//   Csv       a header line of the column names, then a line per row,
//             the fields as the CSV export writes them (",", '"', LF).
//   Markdown  a table: the names, the "---" line, a row per row; a NULL
//             is an empty cell, an empty text or BLOB "", the other
//             values as in CSV. In every cell a backslash is written "\\",
//             a pipe "\|" and a line end (CR LF, LF or CR) "<br>".
//   Json      an array of objects, one per row, keyed by the column names,
//             the values as the JSON export writes them.
//   SqlInsert an INSERT INTO <table> (<columns>) VALUES (...); per row,
//             the names quoted by Sql::Quote, the values exact literals.
// Each line, the last one too, ends with LF.
#include "platform/FieldValueView.h"

#include <string>
#include <string_view>
#include <vector>

namespace BlockCopy {

enum class Format { Csv, Markdown, Json, SqlInsert };

struct Block {
    std::vector<std::string> columns;
    // Each row holds a value per column.
    std::vector<std::vector<FieldValueView>> rows;
};

// The block as text; table names the INSERTs' table (unused otherwise).
// A block without columns is empty text.
std::string Text(Format format, const Block& block, const std::string& table);

// A Markdown cell's text, escaped as above.
void AppendMarkdownCell(std::string& out, std::string_view text);

} // namespace BlockCopy
