/*
 * Turns a block of columns and rows into text in one of four formats. Text chooses the writer,
 * which appends to a single string: whatever comes from the column names is prepared first, then
 * the rows follow in their order. The writers leave the form of each value to DataExport and add
 * only the separators, brackets and line ends around it. Each passes a yield point after every
 * row, so a large block does not run through in one stretch.
 */
#include "db/BlockCopy.h"

#include "db/DataExport.h"
#include "platform/Yield.h"
#include "sql/SqlQuote.h"

namespace BlockCopy {

// Goes byte by byte, which suits UTF-8: the bytes of a multi-byte character are all 0x80 or above
// and never match the characters tested here.
void AppendMarkdownCell(std::string& out, std::string_view text) {
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\\' || c == '|') {
            out += '\\';
            out += c;
        } else if (c == '\r' || c == '\n') {
            out += "<br>";
            // Skips the LF of a CR LF pair, which would otherwise give a second break. The length
            // is checked first, as a CR may be the last byte.
            if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
                ++i;
        } else {
            out += c;
        }
    }
}

namespace {

// The CSV export's options for a copy: its separator and quote, LF ends.
CsvExportOptions CsvCopyOptions() {
    CsvExportOptions options;
    options.LineEnd = "\n";
    return options;
}

void AppendCsv(std::string& out, const Block& block) {
    const CsvExportOptions options = CsvCopyOptions();
    for (size_t c = 0; c < block.columns.size(); ++c) {
        if (c)
            out += options.Separator;
        DataExport::AppendCsvField(out, block.columns[c], options);
    }
    out += options.LineEnd;
    for (const std::vector<FieldValueView>& row : block.rows) {
        for (size_t c = 0; c < row.size(); ++c) {
            if (c)
                out += options.Separator;
            DataExport::AppendCsvValue(out, row[c], options);
        }
        out += options.LineEnd;
        Cooperative::YieldPoint();
    }
}

void AppendMarkdown(std::string& out, const Block& block) {
    // A value's cell: its CSV field unquoted (the export's numbers, BLOBs
    // as hexadecimal digits), an empty text or BLOB "" as in the copies.
    CsvExportOptions unquoted;
    // Without CSV quotes the text reaches AppendMarkdownCell with its separators and line ends as
    // they are, and only Markdown's own escapes are added.
    unquoted.Quote = '\0';
    std::string field;
    // The callback appends its cell to out itself; this adds only the frame, so cells a and b give
    // "| a | b |".
    auto line = [&](auto&& cells, size_t n) {
        out += '|';
        for (size_t c = 0; c < n; ++c) {
            out += ' ';
            cells(c);
            out += " |";
        }
        out += '\n';
    };
    const size_t n = block.columns.size();
    line([&](size_t c) { AppendMarkdownCell(out, block.columns[c]); }, n);
    // Markdown takes the lines for a table only with this row directly below the names.
    line([&](size_t) { out += "---"; }, n);
    for (const std::vector<FieldValueView>& row : block.rows) {
        line(
            [&](size_t c) {
                const FieldValueView& v = row[c];
                const bool text =
                    v.type == FieldValueView::Type::Text || v.type == FieldValueView::Type::Blob;
                // Tested before the export's writer runs, so that an empty text stays distinct
                // from a NULL, whose cell is blank.
                if (text && v.bytes.empty()) {
                    out += "\"\"";
                    return;
                }
                field.clear();
                DataExport::AppendCsvValue(field, v, unquoted);
                AppendMarkdownCell(out, field);
            },
            row.size());
        Cooperative::YieldPoint();
    }
}

// The keys are escaped once, colon included, and reused by position for each row, so a row must
// not hold more values than there are columns.
void AppendJson(std::string& out, const Block& block) {
    std::vector<std::string> keys;
    for (const std::string& name : block.columns) {
        std::string key;
        DataExport::AppendJsonString(key, name);
        keys.push_back(key + ": ");
    }
    out += '[';
    bool first = true;
    for (const std::vector<FieldValueView>& row : block.rows) {
        // The comma goes before each row but the first, as JSON allows none after the last.
        out += first ? "\n{" : ",\n{";
        first = false;
        for (size_t c = 0; c < row.size(); ++c) {
            if (c)
                out += ", ";
            out += keys[c];
            DataExport::AppendJsonValue(out, row[c]);
        }
        out += '}';
        Cooperative::YieldPoint();
    }
    // Still true when there were no rows, which gives "[]" on one line.
    out += first ? "]\n" : "\n]\n";
}

// The part up to the values is the same for each row and is built once. A block without rows gives
// no statements.
void AppendInserts(std::string& out, const Block& block, const std::string& table) {
    std::string head = "INSERT INTO " + Sql::Quote(table) + " (";
    for (size_t c = 0; c < block.columns.size(); ++c)
        head += (c ? ", " : "") + Sql::Quote(block.columns[c]);
    head += ") VALUES (";
    for (const std::vector<FieldValueView>& row : block.rows) {
        out += head;
        for (size_t c = 0; c < row.size(); ++c) {
            if (c)
                out += ", ";
            DataExport::AppendSqlValue(out, row[c]);
        }
        out += ");\n";
        Cooperative::YieldPoint();
    }
}

} // namespace

std::string Text(Format format, const Block& block, const std::string& table) {
    std::string out;
    // Without columns the writers would still emit brackets, bare line ends or INSERTs with empty
    // lists.
    if (block.columns.empty())
        return out;
    switch (format) {
    case Format::Csv:
        AppendCsv(out, block);
        break;
    case Format::Markdown:
        AppendMarkdown(out, block);
        break;
    case Format::Json:
        AppendJson(out, block);
        break;
    case Format::SqlInsert:
        AppendInserts(out, block, table);
        break;
    }
    return out;
}

} // namespace BlockCopy
