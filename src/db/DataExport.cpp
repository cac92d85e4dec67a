#include "db/DataExport.h"

#include "db/SchemaHelpers.h"
#include "platform/NumberText.h"
#include "platform/Text.h"
#include "platform/Yield.h"

#include <sqlite3.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <set>

namespace DataExport {

namespace {

constexpr size_t kFlushBytes = 1u << 20;

// The file being written: a buffer in front of the atomic writer, turned
// into the file's encoding piece by piece (each piece ends between two
// values, so no character is cut).
class OutputFile {
public:
    OutputFile(ExportEncoding encoding) : mEncoding(encoding) {}
    bool Open(const FolderItem& file) {
        if (!mWriter.Open(file))
            return Fail();
        if (mEncoding == ExportEncoding::UTF8BOM)
            mBuf = "\xEF\xBB\xBF";
        else if (mEncoding == ExportEncoding::UTF16LE)
            mBuf = "\xFF\xFE";
        return Raw();
    }
    std::string& Buffer() { return mBuf; }
    // After appending a whole value or more.
    bool Pace() { return mBuf.size() < kFlushBytes || Flush(); }
    bool Flush() {
        if (mBuf.empty())
            return true;
        bool ok;
        if (mEncoding == ExportEncoding::UTF16LE || mEncoding == ExportEncoding::Latin1) {
            std::string converted = Text::ConvertEncoding(
                mBuf, TextEncoding::UTF8,
                mEncoding == ExportEncoding::Latin1 ? TextEncoding::Latin1 : TextEncoding::UTF16LE);
            ok = mWriter.Write(converted.data(), converted.size());
        } else {
            ok = mWriter.Write(mBuf.data(), mBuf.size());
        }
        mBuf.clear();
        return ok || Fail();
    }
    bool Commit() { return (Flush() && mWriter.Commit()) || Fail(); }
    void Abort() { mWriter.Abort(); }
    const std::string& Error() const { return mError; }

private:
    // The byte-order mark goes out as it is.
    bool Raw() {
        bool ok = mWriter.Write(mBuf.data(), mBuf.size());
        mBuf.clear();
        return ok || Fail();
    }
    bool Fail() {
        if (mError.empty())
            mError = "The file could not be written: " + Text::SystemErrorText(mWriter.Error());
        return false;
    }
    ExportEncoding mEncoding;
    Files::AtomicWriter mWriter;
    std::string mBuf;
    std::string mError;
};

// A statement that finalizes itself.
struct Statement {
    sqlite3_stmt* stmt = nullptr;
    ~Statement() { sqlite3_finalize(stmt); }
};

void AppendInt(std::string& out, int64_t v) {
    char buf[24];
    out.append(buf, std::to_chars(buf, buf + sizeof buf, v).ptr);
}

std::string_view TextOf(sqlite3_stmt* s, int i) {
    const char* t = reinterpret_cast<const char*>(sqlite3_column_text(s, i));
    return t ? std::string_view(t, size_t(sqlite3_column_bytes(s, i))) : std::string_view();
}

std::string_view BlobOf(sqlite3_stmt* s, int i) {
    const char* b = static_cast<const char*>(sqlite3_column_blob(s, i));
    return b ? std::string_view(b, size_t(sqlite3_column_bytes(s, i))) : std::string_view();
}

// The shared frame of an export: the savepoint, the file, the progress.
struct Run {
    SQLiteDatabase& db;
    OutputFile out;
    const Progress& progress;
    SQLiteSavepoint unit;
    ExportResult result;

    Run(SQLiteDatabase& d, ExportEncoding encoding, const Progress& p)
        : db(d), out(encoding), progress(p), unit(d) {}
    ~Run() { unit.Undo(); }

    ExportResult Fail(const std::string& why) {
        out.Abort();
        result.Error = why;
        result.Done = false;
        return result;
    }
    ExportResult FailStep() { return Fail(sqlite3_errmsg(db.Handle())); }
    // After each row: false when the export must stop (result says why).
    bool Row() {
        Cooperative::YieldPoint();
        ++result.Rows;
        if (!out.Pace()) {
            Fail(out.Error());
            return false;
        }
        if (progress && result.Rows % 1024 == 0 && !progress(result.Rows)) {
            out.Abort();
            result.Cancelled = true;
            return false;
        }
        return true;
    }
    ExportResult Finish() {
        if (!out.Commit())
            return Fail(out.Error());
        if (progress)
            progress(result.Rows);
        result.Done = true;
        return result;
    }
};

// Runs a body that may be unwound by a killed thread: the file is dropped.
template <class F> ExportResult Guarded(Run& run, F body) {
    try {
        return body();
    } catch (...) {
        run.out.Abort();
        throw;
    }
}

bool Prepare(sqlite3* h, const std::string& sql, Statement& s) {
    return sqlite3_prepare_v2(h, sql.c_str(), int(sql.size()), &s.stmt, nullptr) == SQLITE_OK &&
           s.stmt;
}

} // namespace

std::string QuoteIdentifier(const std::string& name) {
    return "\"" + Text::ReplaceAll(name, "\"", "\"\"") + "\"";
}

void AppendHex(std::string& out, std::string_view bytes) {
    static const char digits[] = "0123456789ABCDEF";
    for (unsigned char c : bytes) {
        out.push_back(digits[c >> 4]);
        out.push_back(digits[c & 15]);
    }
}

// A real for CSV and JSON: as in SQL, but the infinities by name.
static std::string RealText(double value) {
    if (std::isinf(value))
        return value > 0 ? "Infinity" : "-Infinity";
    return SqlReal(value);
}

std::string SqlReal(double value) {
    if (std::isinf(value))
        return value > 0 ? "1e999" : "-1e999";
    std::string s = NumberText::Format(value);
    if (s.find_first_of(".eEn") == std::string::npos)
        s += ".0";
    return s;
}

void AppendCsvField(std::string& out, std::string_view text, const CsvExportOptions& options) {
    const char q = options.Quote;
    bool quote = false;
    if (q != '\0') {
        quote = text.empty() || text.front() == ' ' || text.back() == ' ' || text.front() == '\t' ||
                text.back() == '\t';
        for (char c : text)
            if (c == options.Separator || c == q || c == '\n' || c == '\r') {
                quote = true;
                break;
            }
    }
    if (!quote) {
        out.append(text);
        return;
    }
    out.push_back(q);
    size_t from = 0;
    for (size_t at; (at = text.find(q, from)) != std::string_view::npos; from = at + 1) {
        out.append(text.substr(from, at + 1 - from));
        out.push_back(q);
    }
    out.append(text.substr(from));
    out.push_back(q);
}

bool AppendJsonString(std::string& out, std::string_view s) {
    static const char hex[] = "0123456789abcdef";
    bool replaced = false;
    out.push_back('"');
    const auto* p = reinterpret_cast<const unsigned char*>(s.data());
    const size_t n = s.size();
    size_t i = 0;
    while (i < n) {
        unsigned char c = p[i];
        if (c < 0x80) {
            switch (c) {
            case '"':
                out += "\\\"";
                break;
            case '\\':
                out += "\\\\";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            case '\t':
                out += "\\t";
                break;
            default:
                if (c < 0x20 || c == 0x7F) {
                    out += "\\u00";
                    out.push_back(hex[c >> 4]);
                    out.push_back(hex[c & 15]);
                } else {
                    out.push_back(char(c));
                }
            }
            ++i;
            continue;
        }
        // A well-formed sequence goes out as it is; anything else (stray
        // continuation bytes, overlong forms, encoded surrogates, cut
        // sequences) becomes U+FFFD, one per bad byte.
        size_t len = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC2 ? 2 : 0;
        bool ok = len > 0 && c <= 0xF4 && i + len <= n;
        for (size_t k = 1; ok && k < len; ++k)
            ok = (p[i + k] & 0xC0) == 0x80;
        if (ok && len == 3) {
            unsigned char d = p[i + 1];
            ok = !(c == 0xE0 && d < 0xA0) && !(c == 0xED && d >= 0xA0);
        } else if (ok && len == 4) {
            unsigned char d = p[i + 1];
            ok = !(c == 0xF0 && d < 0x90) && !(c == 0xF4 && d >= 0x90);
        }
        if (ok) {
            out.append(s.substr(i, len));
            i += len;
        } else {
            out += "\xEF\xBF\xBD";
            replaced = true;
            ++i;
        }
    }
    out.push_back('"');
    return replaced;
}

ExportResult QueryAsCsv(SQLiteDatabase& db, const std::string& sql, const FolderItem& file,
                        const CsvExportOptions& options, const Progress& progress) {
    Run run(db, options.Encoding, progress);
    sqlite3* h = db.Handle();
    if (!h)
        return run.Fail("The database is not open");
    if (options.Separator == '\n' || options.Separator == '\r' ||
        (options.Quote != '\0' && options.Quote == options.Separator))
        return run.Fail("The separator must differ from the quote and the line end");
    Statement s;
    const char* tail = nullptr;
    if (sqlite3_prepare_v2(h, sql.c_str(), int(sql.size()), &s.stmt, &tail) != SQLITE_OK)
        return run.FailStep();
    if (!s.stmt)
        return run.Fail("There is no query to export");
    {
        Statement next;
        const char* end = sql.c_str() + sql.size();
        if (tail && tail < end &&
            sqlite3_prepare_v2(h, tail, int(end - tail), &next.stmt, nullptr) == SQLITE_OK &&
            next.stmt)
            return run.Fail("Only one statement can be exported at a time");
    }
    if (!sqlite3_stmt_readonly(s.stmt))
        return run.Fail("Only a statement that reads the database can be exported");
    if (!run.out.Open(file))
        return run.Fail(run.out.Error());
    return Guarded(run, [&] {
        const int columns = sqlite3_column_count(s.stmt);
        std::string& out = run.out.Buffer();
        if (options.Header && columns > 0) {
            for (int i = 0; i < columns; ++i) {
                if (i)
                    out.push_back(options.Separator);
                const char* name = sqlite3_column_name(s.stmt, i);
                AppendCsvField(out, name ? name : "", options);
            }
            out += options.LineEnd;
        }
        int rc;
        while ((rc = sqlite3_step(s.stmt)) == SQLITE_ROW) {
            for (int i = 0; i < columns; ++i) {
                if (i)
                    out.push_back(options.Separator);
                switch (sqlite3_column_type(s.stmt, i)) {
                case SQLITE_INTEGER:
                    AppendInt(out, sqlite3_column_int64(s.stmt, i));
                    break;
                case SQLITE_FLOAT:
                    out += RealText(sqlite3_column_double(s.stmt, i));
                    break;
                case SQLITE_TEXT:
                    AppendCsvField(out, TextOf(s.stmt, i), options);
                    break;
                case SQLITE_BLOB:
                    AppendHex(out, BlobOf(s.stmt, i));
                    break;
                default:
                    break;
                }
            }
            out += options.LineEnd;
            if (!run.Row())
                return run.result;
        }
        if (rc != SQLITE_DONE)
            return run.FailStep();
        return run.Finish();
    });
}

ExportResult TableAsCsv(SQLiteDatabase& db, const std::string& table, const FolderItem& file,
                        const CsvExportOptions& options, const Progress& progress) {
    return QueryAsCsv(db, "SELECT * FROM " + QuoteIdentifier(table), file, options, progress);
}

ExportResult TablesAsJson(SQLiteDatabase& db, const std::vector<std::string>& tables,
                          const FolderItem& file, const Progress& progress) {
    Run run(db, ExportEncoding::UTF8, progress);
    sqlite3* h = db.Handle();
    if (!h)
        return run.Fail("The database is not open");
    if (tables.empty())
        return run.Fail("There is no table to export");
    if (!run.out.Open(file))
        return run.Fail(run.out.Error());
    return Guarded(run, [&] {
        std::string& out = run.out.Buffer();
        const bool several = tables.size() > 1;
        if (several)
            out += "{\n";
        for (size_t t = 0; t < tables.size(); ++t) {
            Statement s;
            if (!Prepare(h, "SELECT * FROM " + QuoteIdentifier(tables[t]), s))
                return run.FailStep();
            if (several) {
                out += t ? ",\n" : "";
                if (AppendJsonString(out, tables[t]))
                    ++run.result.ReplacedTexts;
                out += ": ";
            }
            const int columns = sqlite3_column_count(s.stmt);
            std::vector<std::string> keys;
            for (int i = 0; i < columns; ++i) {
                std::string key;
                const char* name = sqlite3_column_name(s.stmt, i);
                if (AppendJsonString(key, name ? name : ""))
                    ++run.result.ReplacedTexts;
                keys.push_back(key + ": ");
            }
            out += "[";
            bool firstRow = true;
            int rc;
            while ((rc = sqlite3_step(s.stmt)) == SQLITE_ROW) {
                out += firstRow ? "\n{" : ",\n{";
                firstRow = false;
                for (int i = 0; i < columns; ++i) {
                    if (i)
                        out += ", ";
                    out += keys[size_t(i)];
                    switch (sqlite3_column_type(s.stmt, i)) {
                    case SQLITE_INTEGER:
                        AppendInt(out, sqlite3_column_int64(s.stmt, i));
                        break;
                    case SQLITE_FLOAT: {
                        double d = sqlite3_column_double(s.stmt, i);
                        if (std::isinf(d))
                            out += "\"" + RealText(d) + "\"";
                        else
                            out += SqlReal(d);
                        break;
                    }
                    case SQLITE_TEXT:
                        if (AppendJsonString(out, TextOf(s.stmt, i)))
                            ++run.result.ReplacedTexts;
                        break;
                    case SQLITE_BLOB:
                        out += "\"" + Text::EncodeBase64(BlobOf(s.stmt, i)) + "\"";
                        break;
                    default:
                        out += "null";
                    }
                }
                out += "}";
                if (!run.Row())
                    return run.result;
            }
            if (rc != SQLITE_DONE)
                return run.FailStep();
            out += firstRow ? "]" : "\n]";
        }
        out += several ? "\n}\n" : "\n";
        return run.Finish();
    });
}

namespace {

struct SchemaRow {
    std::string type, name, table, sql;
};

// The columns an INSERT writes (generated and hidden ones left out) and
// whether that is every column SELECT * reads.
std::vector<std::string> DumpColumns(sqlite3* h, const std::string& table, bool& all) {
    std::vector<std::string> out;
    all = true;
    Statement s;
    if (!Prepare(h, "SELECT name, hidden FROM pragma_table_xinfo(?)", s))
        return out;
    sqlite3_bind_text(s.stmt, 1, table.c_str(), int(table.size()), SQLITE_TRANSIENT);
    while (sqlite3_step(s.stmt) == SQLITE_ROW) {
        if (sqlite3_column_int(s.stmt, 1) != 0) {
            all = false;
            continue;
        }
        out.emplace_back(TextOf(s.stmt, 0));
    }
    return out;
}

// Whether a virtual table's arguments say where its content is (content=
// for an external table, or empty for none).
bool NamesOwnContent(const std::string& sql) {
    for (size_t at = Text::FindIgnoreCase(sql, "content"); at != std::string::npos;
         at = Text::FindIgnoreCase(sql, "content", at + 1)) {
        size_t i = at + 7;
        while (i < sql.size() && (sql[i] == ' ' || sql[i] == '\t' || sql[i] == '\n'))
            ++i;
        const bool wordStart = at == 0 || !(std::isalnum(static_cast<unsigned char>(sql[at - 1])) ||
                                            sql[at - 1] == '_');
        if (wordStart && i < sql.size() && sql[i] == '=')
            return true;
    }
    return false;
}

void AppendSqlValue(std::string& out, sqlite3_stmt* s, int i) {
    switch (sqlite3_column_type(s, i)) {
    case SQLITE_INTEGER: {
        int64_t v = sqlite3_column_int64(s, i);
        // The literal 9223372036854775808 is out of range: it would read
        // back as a real.
        if (v == INT64_MIN)
            out += "(-9223372036854775807-1)";
        else
            AppendInt(out, v);
        break;
    }
    case SQLITE_FLOAT:
        out += SqlReal(sqlite3_column_double(s, i));
        break;
    case SQLITE_TEXT: {
        std::string_view t = TextOf(s, i);
        if (t.find('\0') != std::string_view::npos) {
            // A literal cannot hold a NUL byte.
            out += "CAST(X'";
            AppendHex(out, t);
            out += "' AS TEXT)";
            break;
        }
        out.push_back('\'');
        size_t from = 0;
        for (size_t at; (at = t.find('\'', from)) != std::string_view::npos; from = at + 1) {
            out.append(t.substr(from, at + 1 - from));
            out.push_back('\'');
        }
        out.append(t.substr(from));
        out.push_back('\'');
        break;
    }
    case SQLITE_BLOB:
        out += "X'";
        AppendHex(out, BlobOf(s, i));
        out += "'";
        break;
    default:
        out += "NULL";
    }
}

} // namespace

ExportResult SqlDump(SQLiteDatabase& db, const DumpOptions& options, const FolderItem& file,
                     const Progress& progress) {
    Run run(db, ExportEncoding::UTF8, progress);
    sqlite3* h = db.Handle();
    if (!h)
        return run.Fail("The database is not open");

    std::vector<SchemaRow> schema;
    std::set<std::string> shadows;
    {
        Statement s;
        if (!Prepare(h,
                     "SELECT type, name, tbl_name, sql FROM sqlite_schema "
                     "WHERE sql IS NOT NULL ORDER BY rowid",
                     s))
            return run.FailStep();
        while (sqlite3_step(s.stmt) == SQLITE_ROW)
            schema.push_back({std::string(TextOf(s.stmt, 0)), std::string(TextOf(s.stmt, 1)),
                              std::string(TextOf(s.stmt, 2)), std::string(TextOf(s.stmt, 3))});
        Statement list;
        if (Prepare(h,
                    "SELECT name FROM pragma_table_list WHERE schema = 'main' AND "
                    "type = 'shadow'",
                    list))
            while (sqlite3_step(list.stmt) == SQLITE_ROW)
                shadows.insert(Text::FoldCase(TextOf(list.stmt, 0)));
    }
    std::set<std::string> wanted;
    for (const std::string& t : options.Tables)
        wanted.insert(Text::FoldCase(t));
    auto inScope = [&](const std::string& table) {
        return wanted.empty() || wanted.count(Text::FoldCase(table)) > 0;
    };
    for (const std::string& t : options.Tables)
        if (std::none_of(schema.begin(), schema.end(), [&](const SchemaRow& r) {
                return r.type == "table" && Text::EqualsIgnoreCase(r.name, t);
            }))
            return run.Fail("There is no table named \"" + t + "\"");

    std::vector<const SchemaRow*> tables, others;
    bool hasSequence = false;
    for (const SchemaRow& r : schema) {
        if (r.name == "sqlite_sequence" && r.type == "table")
            hasSequence = true;
        if (Text::StartsWith(r.name, "sqlite_", true) || shadows.count(Text::FoldCase(r.name)))
            continue;
        if (r.type == "table") {
            if (inScope(r.name))
                tables.push_back(&r);
        } else if (r.type == "view" ? wanted.empty() : inScope(r.table)) {
            others.push_back(&r);
        }
    }
    if (!run.out.Open(file))
        return run.Fail(run.out.Error());
    return Guarded(run, [&] {
        std::string& out = run.out.Buffer();
        out += "PRAGMA foreign_keys=OFF;\nBEGIN;\n";
        for (const SchemaRow* t : tables)
            out += SchemaHelpers::CompleteStatement(t->sql) + "\n";
        if (!options.SchemaOnly) {
            for (const SchemaRow* t : tables) {
                const bool isVirtual = Text::StartsWith(Text::Trim(t->sql), "CREATE VIRTUAL", true);
                // External-content and contentless tables keep no rows of
                // their own: their CREATE is all there is to dump.
                if (isVirtual && NamesOwnContent(t->sql))
                    continue;
                bool all = true;
                std::vector<std::string> columns = DumpColumns(h, t->name, all);
                if (columns.empty())
                    continue;
                std::string select = "SELECT ", head = "INSERT INTO " + QuoteIdentifier(t->name);
                if (!all)
                    head += "(";
                for (size_t i = 0; i < columns.size(); ++i) {
                    select += (i ? ", " : "") + QuoteIdentifier(columns[i]);
                    if (!all)
                        head += (i ? "," : "") + QuoteIdentifier(columns[i]);
                }
                head += all ? " VALUES(" : ") VALUES(";
                select += " FROM " + QuoteIdentifier(t->name);
                Statement s;
                if (!Prepare(h, select, s))
                    return run.FailStep();
                const int n = int(columns.size());
                int rc;
                while ((rc = sqlite3_step(s.stmt)) == SQLITE_ROW) {
                    out += head;
                    for (int i = 0; i < n; ++i) {
                        if (i)
                            out.push_back(',');
                        AppendSqlValue(out, s.stmt, i);
                    }
                    out += ");\n";
                    if (!run.Row())
                        return run.result;
                }
                if (rc != SQLITE_DONE)
                    return run.FailStep();
            }
            if (hasSequence) {
                Statement s;
                if (!Prepare(h, "SELECT name, seq FROM sqlite_sequence", s))
                    return run.FailStep();
                bool first = true;
                while (sqlite3_step(s.stmt) == SQLITE_ROW) {
                    std::string name(TextOf(s.stmt, 0));
                    if (!inScope(name))
                        continue;
                    if (first && wanted.empty())
                        out += "DELETE FROM sqlite_sequence;\n";
                    if (!wanted.empty())
                        out += "DELETE FROM sqlite_sequence WHERE name = '" +
                               Text::ReplaceAll(name, "'", "''") + "';\n";
                    first = false;
                    out += "INSERT INTO sqlite_sequence VALUES(";
                    AppendSqlValue(out, s.stmt, 0);
                    out += ",";
                    AppendSqlValue(out, s.stmt, 1);
                    out += ");\n";
                }
            }
        }
        for (const SchemaRow* o : others)
            out += SchemaHelpers::CompleteStatement(o->sql) + "\n";
        out += "COMMIT;\n";
        return run.Finish();
    });
}

} // namespace DataExport
