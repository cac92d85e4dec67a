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

// The column types a column of a new table may still take, as bits.
constexpr unsigned kInteger = 1, kReal = 2, kNumeric = 4;

// Whether a number keeps its text: the stored value, read back as text
// (CAST(stored AS TEXT), the engine's own conversion), is the field again.
// The engine's conversion is its own printf's "%!.15g"; where a probe at the
// start finds sqlite3_snprintf of that format giving what the CAST gives,
// the check formats without a statement step (a fifth of a pass over a file
// of reals), else it asks the engine each time.
class NumberCheck {
public:
    explicit NumberCheck(sqlite3* db) {
        sqlite3_prepare_v2(db, "SELECT CAST(?1 AS TEXT)", -1, &mStmt, nullptr);
        mFormat = mStmt != nullptr;
        static constexpr double probes[] = {0.1,
                                            1.25,
                                            -2.5,
                                            2.0,
                                            1e15,
                                            1e16,
                                            1.5e300,
                                            1e-300,
                                            5e-324,
                                            0.30000000000000004,
                                            1.0 / 3,
                                            123456.789,
                                            9007199254740993.0,
                                            -0.0};
        char buf[64];
        for (double d : probes)
            if (mFormat && CastText(d) != Formatted(d, buf))
                mFormat = false;
    }
    ~NumberCheck() { sqlite3_finalize(mStmt); }
    NumberCheck(const NumberCheck&) = delete;
    NumberCheck& operator=(const NumberCheck&) = delete;
    // The field is one that KindOf found real.
    bool RealKeepsText(const std::string& field) {
        if (mFormat && PlainDecimalKeepsText(field))
            return field.find_first_of("123456789") != std::string::npos;
        double d = 0;
        if (!mStmt || NumberText::Parse(field, d) != field.size())
            return false;
        if (mFormat) {
            char buf[64];
            return field == Formatted(d, buf);
        }
        return field == CastText(d);
    }
    // Whether a field that KindOf found real and that keeps its text in a
    // REAL column is a whole number within 64 bits, which NUMERIC affinity
    // stores as an integer (so "2.0" reads back as "2"). Without an
    // exponent such a field is whole only as "n.0" (it has no trailing
    // zero else, and at most 15 digits); one with an exponent is parsed.
    static bool WholeInt64(const std::string& field) {
        if (field.find_first_of("eE") == std::string::npos)
            return field.size() > 2 && field.compare(field.size() - 2, 2, ".0") == 0;
        double d = 0;
        if (NumberText::Parse(field, d) != field.size())
            return false;
        return d == std::floor(d) && d >= -9223372036854775808.0 && d < 9223372036854775808.0;
    }

private:
    // Whether a field that KindOf found real is a plain decimal that the
    // engine's "%!.15g" writes back as it is, without formatting it: no
    // exponent, at most 15 significant digits (a double holds any such
    // decimal closely enough that its 15 digits round back to the same
    // ones), and a form that the format writes in fixed notation without
    // dropping anything: at most ten whole digits, no more than three
    // zeros after the point of a fraction below 1, no trailing zero but
    // the one of "n.0". Zero (whose sign the format drops) is left to the
    // caller; every other field is formatted.
    static bool PlainDecimalKeepsText(std::string_view v) {
        size_t i = v.empty() || v[0] != '-' ? 0 : 1;
        const size_t point = v.find('.');
        if (point == std::string_view::npos || point == i || point + 1 == v.size())
            return false;
        const std::string_view whole = v.substr(i, point - i), fraction = v.substr(point + 1);
        for (std::string_view part : {whole, fraction})
            for (char c : part)
                if (!IsDigit(c))
                    return false;
        if (whole.size() > 10 || (whole.size() > 1 && whole[0] == '0'))
            return false;
        if (fraction.back() == '0' && fraction != "0")
            return false;
        size_t significant = whole.size() + fraction.size();
        if (whole == "0") {
            const size_t zeros = fraction.find_first_not_of('0');
            if (zeros == std::string_view::npos || zeros > 3)
                return false;
            significant = fraction.size() - zeros;
        }
        return significant <= 15;
    }
    static std::string_view Formatted(double d, char (&buf)[64]) {
        sqlite3_snprintf(int(sizeof buf), buf, "%!.15g", d);
        return buf;
    }
    std::string CastText(double d) {
        std::string text;
        sqlite3_bind_double(mStmt, 1, d);
        if (sqlite3_step(mStmt) == SQLITE_ROW) {
            const char* t = reinterpret_cast<const char*>(sqlite3_column_text(mStmt, 0));
            if (t)
                text.assign(t, size_t(sqlite3_column_bytes(mStmt, 0)));
        }
        sqlite3_reset(mStmt);
        return text;
    }

    sqlite3_stmt* mStmt = nullptr;
    bool mFormat = false;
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

// The rows of the second pass into the table, a batch at a time: a
// statement of many rows keeps the table open from row to row, where a
// statement per row opens it again and seeks its end for every row. A row's
// values are copied as it is added (the reader's fields are the next
// record's by the time a batch goes in) and bound once the batch is full. A
// failed batch is tried again row by row while the unit's transaction
// stands, so the fault names its own line and the engine's own message, as
// a statement per row would; rows that went in stay in until the unit is
// undone.
class RowInserter {
public:
    RowInserter(sqlite3* db, size_t columns, size_t batchRows)
        : mDb(db), mColumns(columns), mBatchRows(std::max<size_t>(1, batchRows)) {}
    ~RowInserter() {
        sqlite3_finalize(mOne);
        sqlite3_finalize(mBatch);
    }
    RowInserter(const RowInserter&) = delete;
    RowInserter& operator=(const RowInserter&) = delete;

    // The statements, from INSERT INTO ... (columns) and its VALUES row;
    // false when the engine refuses them.
    bool Prepare(const std::string& head, const std::string& valuesRow) {
        std::string one = head + valuesRow;
        if (sqlite3_prepare_v2(mDb, one.c_str(), int(one.size()), &mOne, nullptr) != SQLITE_OK)
            return false;
        if (mBatchRows == 1)
            return true;
        std::string batch = head + valuesRow;
        for (size_t r = 1; r < mBatchRows; ++r)
            batch += ", " + valuesRow.substr(valuesRow.find('('));
        if (sqlite3_prepare_v2(mDb, batch.c_str(), int(batch.size()), &mBatch, nullptr) !=
            SQLITE_OK) {
            // A statement too large for the engine's limits: a row at a time.
            sqlite3_finalize(mBatch);
            mBatch = nullptr;
            mBatchRows = 1;
        }
        return true;
    }

    // Adds a record's fields; false when a batch went in and failed (Line
    // and the engine's last error then say where and why).
    bool Add(const CsvReader& reader, const std::vector<CsvFieldValue::Column>& kinds,
             bool emptyAsNull, int64_t line) {
        for (size_t i = 0; i < mColumns; ++i) {
            const std::string& v = reader.Field(i);
            Value value;
            value.binding = CsvFieldValue::Of(v, reader.Quoted(i), emptyAsNull, kinds[i]);
            if (value.binding.kind == CsvFieldValue::Binding::Kind::Text) {
                value.at = mTexts.size();
                value.size = v.size();
                mTexts.append(v);
            }
            mValues.push_back(value);
        }
        mLines.push_back(line);
        return mLines.size() < mBatchRows || Flush();
    }

    // Puts in the rows added and not yet in; false as Add.
    bool Flush() {
        const size_t rows = mLines.size();
        bool ok = true;
        if (rows == mBatchRows && mBatch) {
            BindRows(mBatch, 0, rows);
            const int rc = sqlite3_step(mBatch);
            sqlite3_reset(mBatch);
            if (rc != SQLITE_DONE) {
                mFailedLine = mLines.front();
                // The batch's own failure undid only its own rows; without the
                // unit's transaction there is nothing to try again in.
                ok = !sqlite3_get_autocommit(mDb) && OneByOne(0, rows);
            }
        } else {
            ok = OneByOne(0, rows);
        }
        mValues.clear();
        mLines.clear();
        mTexts.clear();
        return ok;
    }

    int64_t FailedLine() const { return mFailedLine; }

private:
    struct Value {
        CsvFieldValue::Binding binding;
        size_t at = 0;
        size_t size = 0;
    };

    void BindRows(sqlite3_stmt* stmt, size_t first, size_t rows) {
        using Kind = CsvFieldValue::Binding::Kind;
        for (size_t k = 0; k < rows * mColumns; ++k) {
            const Value& v = mValues[first * mColumns + k];
            const int param = int(k) + 1;
            switch (v.binding.kind) {
            case Kind::Null:
                sqlite3_bind_null(stmt, param);
                break;
            case Kind::Integer:
                sqlite3_bind_int64(stmt, param, v.binding.integer);
                break;
            case Kind::Real:
                sqlite3_bind_double(stmt, param, v.binding.real);
                break;
            case Kind::Text:
                sqlite3_bind_text(stmt, param, mTexts.data() + v.at, int(v.size), SQLITE_STATIC);
                break;
            }
        }
    }

    bool OneByOne(size_t first, size_t rows) {
        for (size_t r = first; r < rows; ++r) {
            BindRows(mOne, r, 1);
            const int rc = sqlite3_step(mOne);
            sqlite3_reset(mOne);
            if (rc != SQLITE_DONE) {
                mFailedLine = mLines[r];
                return false;
            }
        }
        return true;
    }

    sqlite3* mDb;
    size_t mColumns;
    size_t mBatchRows;
    sqlite3_stmt* mOne = nullptr;
    sqlite3_stmt* mBatch = nullptr;
    std::vector<Value> mValues;
    std::vector<int64_t> mLines;
    std::string mTexts;
    int64_t mFailedLine = 0;
};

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
    // Per column, the number types it may still take (kInteger, kReal,
    // kNumeric); none left makes it TEXT.
    std::vector<unsigned> kinds;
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
                kinds.assign(expected, kInteger | kReal | kNumeric);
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
                    unsigned& k = kinds[i];
                    if (k == 0)
                        continue;
                    // A column is a number column only while each of its
                    // fields reads back as the same text from what the
                    // column stores: a whole number in a REAL column would
                    // read back as "2.0", "1.10" as "1.1", and "2.0" in a
                    // NUMERIC column (which keeps a whole real as an
                    // integer) as "2".
                    const std::string& v = reader->Field(i);
                    switch (KindOf(v)) {
                    case ValueKind::Empty:
                        // NULL or '' in any column: neither changes on its way in.
                        break;
                    case ValueKind::Integer:
                        k &= ~kReal;
                        break;
                    case ValueKind::Real:
                        k &= ~kInteger;
                        if (k && !numbers.RealKeepsText(v))
                            k = 0;
                        else if ((k & kNumeric) && numbers.WholeInt64(v))
                            k &= ~kNumeric;
                        break;
                    case ValueKind::Text:
                        k = 0;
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
            // A column with no value at all is TEXT. A NUMERIC column's
            // fields go in as text, for its affinity to convert as checked.
            const unsigned k = kinds[i];
            const bool some = k != (kInteger | kReal | kNumeric);
            types.push_back(!some          ? "TEXT"
                            : k & kInteger ? "INTEGER"
                            : k & kReal    ? "REAL"
                            : k & kNumeric ? "NUMERIC"
                                           : "TEXT");
            bindKinds[i] = types.back() == "INTEGER" ? CsvFieldValue::Column::Integer
                           : types.back() == "REAL"  ? CsvFieldValue::Column::Real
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
    // A new table, made here, has no constraint or trigger that a row could
    // fail, so its rows go in batches; an existing table's a row at a time.
    const size_t batchRows =
        options.NewTable && !columns.empty() ? std::clamp<size_t>(900 / columns.size(), 1, 64) : 1;
    std::optional<RowInserter> insert;
    insert.emplace(h, columns.size(), batchRows);
    bool kept = false;
    auto undo = [&](const std::string& why) {
        insert.reset();
        unit.Undo();
        result.Error = why;
        result.Rows = 0;
        return result;
    };
    // A row that failed: another program's lock is no fault of the line's.
    auto failedRow = [&] {
        const std::string why = EngineError(h);
        if (why == DatabaseController::LockedMessage)
            return undo(why);
        return undo("Line " + std::to_string(insert->FailedLine()) + ": " + why);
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
        std::string head = "INSERT INTO " + Sql::Quote(options.Table) + " (";
        for (size_t i = 0; i < columns.size(); ++i)
            head += (i ? ", " : "") + Sql::Quote(columns[i]);
        head += ")";
        std::string valuesRow = " VALUES (";
        for (size_t i = 0; i < columns.size(); ++i)
            valuesRow += i ? ", ?" : "?";
        valuesRow += ")";
        if (columns.empty()) {
            head = "INSERT INTO " + Sql::Quote(options.Table);
            valuesRow = " DEFAULT VALUES";
        }
        if (!insert->Prepare(head, valuesRow))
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
            if (!insert->Add(*reader, bindKinds, options.EmptyAsNull, reader->LineNumber()))
                return failedRow();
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
        if (!insert->Flush())
            return failedRow();
        insert.reset();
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
