#include "db/CsvImporter.h"

#include "db/CsvFieldValue.h"
#include "db/DatabaseController.h"
#include "platform/NumberText.h"
#include "platform/SQLiteDatabase.h"
#include "platform/Text.h"
#include "platform/Yield.h"
#include "sql/SqlQuote.h"

#include <sqlite3.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <set>

bool CsvFileSource::Open(const FolderItem& file) {
    // The limit less one: the reader adds one to it to see a file grow.
    Files::ReadStatus status = mReader.Open(file, std::numeric_limits<int64_t>::max() - 1);
    if (status == Files::ReadStatus::OK)
        return true;
    if (status == Files::ReadStatus::NotFound)
        mError = "The file does not exist";
    else if (status == Files::ReadStatus::NotRegular)
        mError = "It is not a regular file";
    else
        mError = Text::SystemErrorText(mReader.Error());
    return false;
}

bool CsvFileSource::Read(std::string& out, size_t max) {
    if (mDone)
        return false;
    const size_t before = out.size();
    // The reader reads no more than the room reserved in out.
    out.reserve(before + max);
    Files::ReadStatus status = mReader.ReadSome(out, max, mDone);
    if (status != Files::ReadStatus::OK) {
        mError = "The file could not be read: " + Text::SystemErrorText(mReader.Error());
        mDone = true;
        out.resize(before);
        return false;
    }
    return out.size() > before || !mDone;
}

namespace CsvImporter {

namespace {

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// A name cleaned of blanks around it and of control characters.
std::string CleanName(const std::string& raw) {
    std::string s;
    s.reserve(raw.size());
    for (char c : raw)
        s.push_back(static_cast<unsigned char>(c) < 0x20 || c == 0x7F ? ' ' : c);
    return Text::Trim(s);
}

std::string Unique(const std::string& base, const std::set<std::string>& taken) {
    if (!taken.count(Text::FoldCase(base)))
        return base;
    for (int n = 2;; ++n) {
        std::string candidate = base + "_" + std::to_string(n);
        if (!taken.count(Text::FoldCase(candidate)))
            return candidate;
    }
}

std::unique_ptr<CsvReader> OpenReader(const FolderItem& file, const CsvImportOptions& options,
                                      CsvFileSource*& source, std::string& error) {
    auto s = std::make_unique<CsvFileSource>();
    if (!s->Open(file)) {
        error = s->Error();
        return nullptr;
    }
    source = s.get();
    return std::make_unique<CsvReader>(std::move(s), options.Encoding, options.Format);
}

// The reader stopped: why, when it was not the end of the file.
std::string ReadFailure(const CsvReader& reader, const CsvFileSource& source) {
    if (!source.Error().empty())
        return source.Error();
    return reader.Error();
}

std::string RaggedMessage(int64_t line, size_t count, size_t expected) {
    return "Line " + std::to_string(line) + " has " + std::to_string(count) +
           (count == 1 ? " field" : " fields") + " where the first row has " +
           std::to_string(expected);
}

// The engine's last error in the user's words: another program's lock is
// named as such (the engine says only "database is locked").
std::string EngineError(sqlite3* db) {
    const int code = sqlite3_errcode(db) & 0xFF;
    if (code == SQLITE_BUSY || code == SQLITE_LOCKED)
        return DatabaseController::LockedMessage;
    return sqlite3_errmsg(db);
}

// The existing table's columns that an INSERT can fill, in table order;
// error set when the schema could not be read.
std::vector<std::string> InsertableColumns(sqlite3* db, const std::string& table,
                                           std::string& error) {
    std::vector<std::string> out;
    sqlite3_stmt* stmt = nullptr;
    std::string sql = "SELECT name, hidden FROM pragma_table_xinfo(?)";
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &stmt, nullptr) != SQLITE_OK) {
        error = EngineError(db);
        return out;
    }
    sqlite3_bind_text(stmt, 1, table.c_str(), int(table.size()), SQLITE_TRANSIENT);
    int rc;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW)
        if (sqlite3_column_int(stmt, 1) == 0)
            out.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0)));
    if (rc != SQLITE_DONE)
        error = EngineError(db);
    sqlite3_finalize(stmt);
    return out;
}

// Whether a number keeps its text: the stored value, read back as text
// (CAST(stored AS TEXT), the engine's own conversion), is the field again.
class NumberCheck {
public:
    explicit NumberCheck(sqlite3* db) {
        sqlite3_prepare_v2(db, "SELECT CAST(?1 AS TEXT)", -1, &mStmt, nullptr);
    }
    ~NumberCheck() { sqlite3_finalize(mStmt); }
    NumberCheck(const NumberCheck&) = delete;
    NumberCheck& operator=(const NumberCheck&) = delete;
    bool RealKeepsText(const std::string& field) {
        double d = 0;
        if (!mStmt || NumberText::Parse(field, d) != field.size())
            return false;
        sqlite3_bind_double(mStmt, 1, d);
        bool same = false;
        if (sqlite3_step(mStmt) == SQLITE_ROW) {
            const char* t = reinterpret_cast<const char*>(sqlite3_column_text(mStmt, 0));
            same = t && field == std::string_view(t, size_t(sqlite3_column_bytes(mStmt, 0)));
        }
        sqlite3_reset(mStmt);
        return same;
    }

private:
    sqlite3_stmt* mStmt = nullptr;
};

bool IsTableOrView(sqlite3* db, const std::string& name) {
    sqlite3_stmt* stmt = nullptr;
    const char* sql = "SELECT 1 FROM sqlite_schema WHERE type IN ('table', 'view') AND "
                      "lower(name) = lower(?)";
    if (sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr) != SQLITE_OK)
        return false;
    sqlite3_bind_text(stmt, 1, name.c_str(), int(name.size()), SQLITE_TRANSIENT);
    bool there = sqlite3_step(stmt) == SQLITE_ROW;
    sqlite3_finalize(stmt);
    return there;
}

} // namespace

ValueKind KindOf(const std::string& v) {
    if (v.empty())
        return ValueKind::Empty;
    size_t i = 0, n = v.size();
    if (v[0] == '-')
        ++i;
    const size_t intStart = i;
    while (i < n && IsDigit(v[i]))
        ++i;
    const size_t intDigits = i - intStart;
    if (intDigits == 0)
        return ValueKind::Text;
    // A leading zero ("007") would be lost.
    if (intDigits > 1 && v[intStart] == '0')
        return ValueKind::Text;
    if (i == n) {
        if (intStart == 1 && intDigits == 1 && v[1] == '0')
            return ValueKind::Text; // "-0"
        int64_t parsed = 0;
        return NumberText::Parse(v, parsed) == n ? ValueKind::Integer : ValueKind::Text;
    }
    if (v[i] == '.') {
        ++i;
        const size_t fracStart = i;
        while (i < n && IsDigit(v[i]))
            ++i;
        if (i == fracStart)
            return ValueKind::Text;
    }
    if (i < n && (v[i] == 'e' || v[i] == 'E')) {
        ++i;
        if (i < n && (v[i] == '+' || v[i] == '-'))
            ++i;
        const size_t expStart = i;
        while (i < n && IsDigit(v[i]))
            ++i;
        if (i == expStart)
            return ValueKind::Text;
    }
    if (i != n)
        return ValueKind::Text;
    double d = 0;
    if (NumberText::Parse(v, d) != n || !std::isfinite(d))
        return ValueKind::Text;
    return ValueKind::Real;
}

std::vector<std::string> ColumnNames(const std::vector<std::string>& header, size_t count) {
    std::vector<std::string> names;
    std::set<std::string> taken;
    for (size_t i = 0; i < count; ++i) {
        std::string name = i < header.size() ? CleanName(header[i]) : std::string();
        if (name.empty())
            name = "Column" + std::to_string(i + 1);
        name = Unique(name, taken);
        taken.insert(Text::FoldCase(name));
        names.push_back(name);
    }
    return names;
}

std::string ProposedTableName(const std::string& fileName,
                              const std::vector<std::string>& existingNames) {
    std::string stem = fileName;
    size_t dot = stem.rfind('.');
    if (dot != std::string::npos && dot > 0)
        stem.erase(dot);
    std::string name = CleanName(stem);
    if (name.empty())
        name = "Imported";
    if (Text::StartsWith(name, "sqlite_", true))
        name = "t_" + name;
    std::set<std::string> taken;
    for (const std::string& e : existingNames)
        taken.insert(Text::FoldCase(e));
    return Unique(name, taken);
}

std::optional<CsvImportOptions> Detect(const FolderItem& file, std::string& error) {
    CsvFileSource source;
    if (!source.Open(file)) {
        error = source.Error();
        return std::nullopt;
    }
    std::string head;
    while (head.size() < 64 * 1024 && source.Read(head, 64 * 1024 - head.size())) {
    }
    if (!source.Error().empty()) {
        error = source.Error();
        return std::nullopt;
    }
    CsvImportOptions options;
    options.Encoding = CsvReader::DetectEncoding(head);
    std::string text = CsvReader::Decode(head, options.Encoding);
    options.Format.Separator = CsvReader::DetectSeparator(text);
    CsvReader reader(std::make_unique<CsvStringSource>(text), TextEncoding::UTF8, options.Format);
    if (reader.Next())
        for (size_t i = 0; i < reader.Count(); ++i) {
            ValueKind k = KindOf(Text::Trim(reader.Field(i)));
            if (k == ValueKind::Integer || k == ValueKind::Real)
                options.Header = false;
        }
    return options;
}

std::vector<std::vector<std::string>> Preview(const FolderItem& file,
                                              const CsvImportOptions& options, size_t maxRecords,
                                              std::string& error, size_t fieldBytes) {
    std::vector<std::vector<std::string>> rows;
    CsvFileSource* source = nullptr;
    std::unique_ptr<CsvReader> reader = OpenReader(file, options, source, error);
    if (!reader)
        return rows;
    reader->SetFieldLimit(fieldBytes);
    while (rows.size() < maxRecords && reader->Next()) {
        rows.push_back(reader->Record());
        for (size_t i = 0; i < reader->Count(); ++i)
            if (reader->Cut(i))
                rows.back()[i] += "\u2026";
    }
    if (rows.size() < maxRecords)
        error = ReadFailure(*reader, *source);
    return rows;
}

CsvImportResult Run(SQLiteDatabase& db, const FolderItem& file, const CsvImportOptions& options,
                    const Progress& progress) {
    CsvImportResult result;
    sqlite3* h = db.Handle();
    if (!h) {
        result.Error = "The database is not open";
        return result;
    }
    auto fail = [&](const std::string& why) {
        result.Error = why;
        return result;
    };
    if (options.Format.Separator == '\n' || options.Format.Separator == '\r' ||
        (options.Format.Quote != '\0' && options.Format.Quote == options.Format.Separator))
        return fail("The separator must differ from the quote and the line end");

    // Pass 1: the header, the field count, ragged records, and for a new
    // table the column types. Nothing is written yet.
    std::vector<std::string> header;
    size_t expected = 0;
    std::vector<int> kinds; // per column: 0 no value, 1 integer, 2 real, 3 text
    int64_t fileSize = 0;
    NumberCheck numbers(h);
    {
        std::string error;
        CsvFileSource* source = nullptr;
        std::unique_ptr<CsvReader> reader = OpenReader(file, options, source, error);
        if (!reader)
            return fail(error);
        fileSize = source->Size();
        bool first = true;
        int64_t records = 0;
        const bool scan = options.NewTable || options.SkipRagged;
        while (reader->Next()) {
            Cooperative::YieldPoint();
            if (first) {
                first = false;
                expected = reader->Count();
                kinds.assign(expected, 0);
                if (options.Header) {
                    header = reader->Record();
                    if (!scan)
                        break;
                    continue;
                }
            }
            if (reader->Count() != expected) {
                if (!options.SkipRagged)
                    return fail(RaggedMessage(reader->LineNumber(), reader->Count(), expected));
                continue;
            }
            if (options.NewTable)
                for (size_t i = 0; i < expected; ++i) {
                    int& k = kinds[i];
                    if (k == 3)
                        continue;
                    // A column is a number column only while each of its
                    // fields reads back as the same text from the stored
                    // number: a whole number in a REAL column would read
                    // back as "2.0", and "1.10" as "1.1".
                    const std::string& v = reader->Field(i);
                    switch (KindOf(v)) {
                    case ValueKind::Empty:
                        // NULL or '' in any column: neither changes on its way in.
                        break;
                    case ValueKind::Integer:
                        k = k == 2 ? 3 : 1;
                        break;
                    case ValueKind::Real:
                        k = k == 1 || !numbers.RealKeepsText(v) ? 3 : 2;
                        break;
                    case ValueKind::Text:
                        k = 3;
                        break;
                    }
                }
            if (!scan)
                break;
            if (++records % 1024 == 0 && progress &&
                !progress(source->Position(), options.NewTable ? 2 * fileSize : fileSize)) {
                result.Cancelled = true;
                return result;
            }
        }
        std::string why = ReadFailure(*reader, *source);
        if (!why.empty())
            return fail(why);
        if (first)
            return fail("The file holds no rows");
    }

    // The columns the rows go to.
    std::vector<std::string> columns;
    std::vector<std::string> types;
    std::vector<CsvFieldValue::Column> bindKinds(expected, CsvFieldValue::Column::Text);
    if (options.NewTable) {
        if (options.Table.empty())
            return fail("The new table needs a name");
        if (IsTableOrView(h, options.Table))
            return fail("A table or view named \"" + options.Table + "\" exists already");
        const int limit = sqlite3_limit(h, SQLITE_LIMIT_COLUMN, -1);
        if (expected > size_t(limit))
            return fail("The file has " + std::to_string(expected) +
                        " columns; a table holds at most " + std::to_string(limit));
        columns = ColumnNames(header, expected);
        for (size_t i = 0; i < expected; ++i) {
            types.push_back(kinds[i] == 1 ? "INTEGER" : kinds[i] == 2 ? "REAL" : "TEXT");
            bindKinds[i] = kinds[i] == 1   ? CsvFieldValue::Column::Integer
                           : kinds[i] == 2 ? CsvFieldValue::Column::Real
                                           : CsvFieldValue::Column::Text;
        }
    } else {
        std::string why;
        std::vector<std::string> tableColumns = InsertableColumns(h, options.Table, why);
        if (!why.empty())
            return fail(why);
        if (tableColumns.empty())
            return fail("There is no table named \"" + options.Table + "\"");
        if (options.MatchByName) {
            if (!options.Header)
                return fail("Matching columns by name needs a header row");
            std::set<std::string> used;
            for (const std::string& raw : header) {
                std::string name = Text::Trim(raw);
                auto it = std::find_if(
                    tableColumns.begin(), tableColumns.end(),
                    [&](const std::string& c) { return Text::EqualsIgnoreCase(c, name); });
                if (it == tableColumns.end())
                    return fail("The table \"" + options.Table + "\" has no column \"" + name +
                                "\"");
                if (!used.insert(Text::FoldCase(*it)).second)
                    return fail("The column \"" + name + "\" is named twice in the header");
                columns.push_back(*it);
            }
        } else {
            if (expected > tableColumns.size())
                return fail("The file has " + std::to_string(expected) + " columns; the table \"" +
                            options.Table + "\" has " + std::to_string(tableColumns.size()));
            columns.assign(tableColumns.begin(), tableColumns.begin() + ptrdiff_t(expected));
        }
    }
    result.Columns = columns;
    result.Types = types;

    // Pass 2: the rows, under one savepoint.
    std::string error;
    CsvFileSource* source = nullptr;
    std::unique_ptr<CsvReader> reader = OpenReader(file, options, source, error);
    if (!reader)
        return fail(error);
    const int64_t base = options.NewTable ? fileSize : 0;
    const int64_t total = base + fileSize;

    SQLiteSavepoint unit(db);
    sqlite3_stmt* insert = nullptr;
    bool kept = false;
    auto undo = [&](const std::string& why) {
        if (insert)
            sqlite3_finalize(insert);
        insert = nullptr;
        unit.Undo();
        result.Error = why;
        result.Rows = 0;
        return result;
    };
    try {
        if (options.NewTable) {
            std::string create = "CREATE TABLE " + Sql::Quote(options.Table) + " (";
            for (size_t i = 0; i < columns.size(); ++i)
                create += (i ? ", " : "") + Sql::Quote(columns[i]) + " " + types[i];
            create += ")";
            if (!db.SQLExecuteOne(create))
                return undo(EngineError(h) == DatabaseController::LockedMessage
                                ? EngineError(h)
                                : "The table could not be made: " + db.ErrorMessage());
        }
        std::string sql = "INSERT INTO " + Sql::Quote(options.Table) + " (";
        for (size_t i = 0; i < columns.size(); ++i)
            sql += (i ? ", " : "") + Sql::Quote(columns[i]);
        sql += ") VALUES (";
        for (size_t i = 0; i < columns.size(); ++i)
            sql += i ? ", ?" : "?";
        sql += ")";
        if (columns.empty())
            sql = "INSERT INTO " + Sql::Quote(options.Table) + " DEFAULT VALUES";
        if (sqlite3_prepare_v2(h, sql.c_str(), int(sql.size()), &insert, nullptr) != SQLITE_OK)
            return undo(EngineError(h));
        bool first = true;
        while (reader->Next()) {
            Cooperative::YieldPoint();
            if (first) {
                first = false;
                if (options.Header)
                    continue;
            }
            const size_t count = reader->Count();
            if (count != expected) {
                if (!options.SkipRagged)
                    return undo(RaggedMessage(reader->LineNumber(), count, expected));
                ++result.SkippedRows;
                if (result.SkippedLines.size() < MaxSkippedLines)
                    result.SkippedLines.push_back(reader->LineNumber());
                continue;
            }
            for (size_t i = 0; i < count; ++i) {
                const std::string& v = reader->Field(i);
                const int param = int(i) + 1;
                using Kind = CsvFieldValue::Binding::Kind;
                const CsvFieldValue::Binding b =
                    CsvFieldValue::Of(v, reader->Quoted(i), options.EmptyAsNull, bindKinds[i]);
                switch (b.kind) {
                case Kind::Null:
                    sqlite3_bind_null(insert, param);
                    break;
                case Kind::Integer:
                    sqlite3_bind_int64(insert, param, b.integer);
                    break;
                case Kind::Real:
                    sqlite3_bind_double(insert, param, b.real);
                    break;
                case Kind::Text:
                    sqlite3_bind_text(insert, param, v.data(), int(v.size()), SQLITE_STATIC);
                    break;
                }
            }
            const int rc = sqlite3_step(insert);
            sqlite3_reset(insert);
            if (rc != SQLITE_DONE) {
                // Another program's lock is no fault of the line's.
                const std::string why = EngineError(h);
                if (why == DatabaseController::LockedMessage)
                    return undo(why);
                return undo("Line " + std::to_string(reader->LineNumber()) + ": " + why);
            }
            ++result.Rows;
            if (result.Rows % 1024 == 0 && progress &&
                !progress(base + source->Position(), total)) {
                undo("");
                result.Cancelled = true;
                return result;
            }
        }
        std::string why = ReadFailure(*reader, *source);
        if (!why.empty())
            return undo(why);
        sqlite3_finalize(insert);
        insert = nullptr;
        unit.Keep();
        kept = true;
        if (progress)
            progress(total, total);
    } catch (...) {
        // A killed thread unwinds through here: nothing of the import stays.
        if (!kept)
            undo("");
        throw;
    }
    result.Done = true;
    return result;
}

} // namespace CsvImporter
