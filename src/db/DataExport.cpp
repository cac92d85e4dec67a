/*
 * Writes query results, tables and whole databases to a file as CSV, JSON or SQL, and formats
 * single values for these and for tab-separated text. The exports share one path: a Run holds the
 * savepoint, the output and the result, ViewOf views each stepped value in place, a format
 * function appends it to OutputFile's buffer, and Run::Row flushes, counts and reports after each
 * row. Finish commits the file; a failure, a cancel or an exception aborts it. For CSV and JSON,
 * Replacements tallies the texts that could not be written exactly, for ReplacementWarning.
 */
#include "db/DataExport.h"

#include "db/DatabaseController.h"
#include "db/SchemaHelpers.h"
#include "platform/Hex.h"
#include "platform/NumberText.h"
#include "platform/SQLiteDatabase.h"
#include "platform/Text.h"
#include "platform/VisibleText.h"
#include "platform/Yield.h"
#include "sql/SqlQuote.h"
#include "sql/SqlTokens.h"

#include <sqlite3.h>

#include <algorithm>
#include <cmath>
#include <set>

namespace DataExport {

namespace {

// 1 MiB: the text gathered in memory before it is converted and written.
constexpr size_t kFlushBytes = 1u << 20;

// The file being written: a buffer in front of the atomic writer, turned
// into the file's encoding piece by piece (each piece ends between two
// values, so no character is cut).
class OutputFile {
public:
    OutputFile(TextEncoding encoding) : mEncoding(encoding) {}
    // The mark goes out at once through Raw, because in UTF-16 a later Flush would take its two
    // bytes for UTF-8 and convert them. The other encodings start with an empty buffer and get no
    // mark.
    bool Open(const FolderItem& file) {
        if (!mWriter.Open(file))
            return Fail();
        if (mEncoding == TextEncoding::UTF8BOM)
            mBuf = "\xEF\xBB\xBF";
        else if (mEncoding == TextEncoding::UTF16LE)
            mBuf = "\xFF\xFE";
        return Raw();
    }
    // Exports keep this reference from start to end: Flush empties the string but it stays the
    // same object.
    std::string& Buffer() { return mBuf; }
    // After appending a whole value or more.
    bool Pace() { return mBuf.size() < kFlushBytes || Flush(); }
    // The buffer holds UTF-8 whatever the file's encoding, and has to end on a whole character,
    // since each flush is converted by itself. It is emptied even when the write fails; the return
    // value and Error tell of that.
    bool Flush() {
        if (mBuf.empty())
            return true;
        bool ok;
        if (mEncoding == TextEncoding::UTF16LE || mEncoding == TextEncoding::Latin1) {
            std::string converted = Text::ConvertEncoding(
                mBuf, TextEncoding::UTF8,
                mEncoding == TextEncoding::Latin1 ? TextEncoding::Latin1 : TextEncoding::UTF16LE);
            ok = mWriter.Write(converted.data(), converted.size());
        } else {
            ok = mWriter.Write(mBuf.data(), mBuf.size());
        }
        mBuf.clear();
        return ok || Fail();
    }
    // The rest of the buffer goes first; if that fails, the writer is not asked to commit.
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
    // Keeps the first error, so the second Fail that Commit runs after a failed Flush changes
    // nothing. It returns false for callers to pass on.
    bool Fail() {
        if (mError.empty())
            mError = "The file could not be written: " + Text::SystemErrorText(mWriter.Error());
        return false;
    }
    TextEncoding mEncoding;
    Files::AtomicWriter mWriter;
    std::string mBuf;
    std::string mError;
};

// A statement that finalizes itself.
struct Statement {
    // Stays null when preparing fails, and finalizing null does nothing. A Statement must not be
    // copied, or both copies would finalize the same handle.
    sqlite3_stmt* stmt = nullptr;
    ~Statement() { sqlite3_finalize(stmt); }
};

// The longest value, -9223372036854775808, takes 20 characters, so the buffer is large enough and
// the error code of to_chars needs no look.
void AppendInt(std::string& out, int64_t v) {
    char buf[24];
    out.append(buf, std::to_chars(buf, buf + sizeof buf, v).ptr);
}

// The text is asked for before its length: sqlite3_column_text may convert the value, and the
// length must be that of the converted text. The view ends with the next step or the finalizing of
// the statement, so what must live longer is copied.
std::string_view TextOf(sqlite3_stmt* s, int i) {
    const char* t = reinterpret_cast<const char*>(sqlite3_column_text(s, i));
    return t ? std::string_view(t, size_t(sqlite3_column_bytes(s, i))) : std::string_view();
}

// SQLite gives a null pointer for a zero-length BLOB, which becomes an empty view here; only the
// column type tells it from NULL.
std::string_view BlobOf(sqlite3_stmt* s, int i) {
    const char* b = static_cast<const char*>(sqlite3_column_blob(s, i));
    return b ? std::string_view(b, size_t(sqlite3_column_bytes(s, i))) : std::string_view();
}

// The value of a stepped statement's column, viewed without a copy.
void ViewOf(sqlite3_stmt* s, int i, FieldValueView& v) {
    using T = FieldValueView::Type;
    // Sets only the member that goes with the type. For numbers and NULL, bytes may still view an
    // earlier value, so readers must look at type first.
    switch (sqlite3_column_type(s, i)) {
    case SQLITE_INTEGER:
        v.type = T::Integer;
        v.integer = sqlite3_column_int64(s, i);
        break;
    case SQLITE_FLOAT:
        v.type = T::Real;
        v.real = sqlite3_column_double(s, i);
        break;
    case SQLITE_TEXT:
        v.type = T::Text;
        v.bytes = TextOf(s, i);
        break;
    case SQLITE_BLOB:
        v.type = T::Blob;
        v.bytes = BlobOf(s, i);
        break;
    default:
        v.type = T::Null;
    }
}

// The shared frame of an export: the savepoint, the file, the progress.
struct Run {
    SQLiteDatabase& db;
    OutputFile out;
    // A reference: the caller's function has to outlive the Run.
    const Progress& progress;
    SQLiteSavepoint unit;
    ExportResult result;

    Run(SQLiteDatabase& d, TextEncoding encoding, const Progress& p)
        : db(d), out(encoding), progress(p), unit(d) {}
    // Runs on success too, as an export only reads and has nothing to keep. Statements declared
    // after the Run in the same function are destroyed, and so finalized, before this.
    ~Run() { unit.Undo(); }

    // Also called before Open, so Abort must accept a writer that has no file yet.
    ExportResult Fail(const std::string& why) {
        out.Abort();
        result.Error = why;
        result.Done = false;
        return result;
    }
    // The engine's last error; another program's lock is named as such (the
    // engine says only "database is locked").
    ExportResult FailStep() {
        // The mask strips the extended part of the code: SQLITE_BUSY_SNAPSHOT is 517, and 517 &
        // 0xFF is 5, SQLITE_BUSY.
        const int code = sqlite3_errcode(db.Handle()) & 0xFF;
        if (code == SQLITE_BUSY || code == SQLITE_LOCKED)
            return Fail(DatabaseController::LockedMessage);
        return Fail(sqlite3_errmsg(db.Handle()));
    }
    // After each row: false when the export must stop (result says why).
    bool Row() {
        // The buffer is flushed only here, between whole rows. Progress is asked at each 1024th
        // row; when it answers false, the file is dropped and Cancelled is set without an Error,
        // which tells a cancel from a failure.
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
        // The file is committed by now, so this call only reports the final count and its answer
        // is ignored.
        if (progress)
            progress(result.Rows);
        result.Done = true;
        return result;
    }
};

// Runs a body that may be unwound by a killed thread: the file is dropped.
template <class F> ExportResult Guarded(Run& run, F body) {
    // Ordinary failures come back as results and have aborted the file themselves; this is for
    // exceptions, which are passed on after the clean-up so that the thread goes on unwinding.
    try {
        return body();
    } catch (...) {
        run.out.Abort();
        throw;
    }
}

// Also false when the text holds no statement: SQLite then reports SQLITE_OK and leaves the handle
// null.
bool Prepare(sqlite3* h, const std::string& sql, Statement& s) {
    return sqlite3_prepare_v2(h, sql.c_str(), int(sql.size()), &s.stmt, nullptr) == SQLITE_OK &&
           s.stmt;
}

// Whether Latin-1 holds the text exactly: UTF-8 of code points below 256
// only (U+0080 to U+00FF are C2 or C3 and one continuation byte).
bool FitsLatin1(std::string_view t) {
    // Example: é is C3 A9 and passes, the extra ++i stepping over A9; € is E2 82 AC and fails at
    // its first byte. A C3 at the very end fails too, as its second byte is not there.
    for (size_t i = 0; i < t.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(t[i]);
        if (c < 0x80)
            continue;
        if ((c != 0xC2 && c != 0xC3) || i + 1 >= t.size() ||
            (static_cast<unsigned char>(t[i + 1]) & 0xC0) != 0x80)
            return false;
        ++i;
    }
    return true;
}

// Counts the texts of an export that its encoding cannot write exactly,
// with the columns they are in.
class Replacements {
public:
    Replacements(ExportResult& result, TextEncoding encoding)
        : mResult(result), mEncoding(encoding) {
        // Set even when nothing gets replaced: it only chooses the wording of ReplacementWarning.
        mResult.ReplacedInLatin1 = encoding == TextEncoding::Latin1;
    }
    // Whether the file can hold the text as it is.
    bool Exact(std::string_view t) const {
        switch (mEncoding) {
        case TextEncoding::Latin1:
            return FitsLatin1(t);
        case TextEncoding::UTF16LE:
            return Text::IsValidUtf8(t);
        // UTF-8 output takes the bytes unchanged, so nothing is lost in a CSV file. The JSON
        // export replaces bad bytes itself and calls Count directly.
        default:
            return true;
        }
    }
    // Each text adds to the number, but a column is listed once, in the order in which columns
    // first had such a text.
    void Count(const std::string& column) {
        ++mResult.ReplacedTexts;
        if (mSeen.insert(column).second)
            mResult.ReplacedColumns.push_back(column);
    }
    void Check(std::string_view t, const std::string& column) {
        if (!Exact(t))
            Count(column);
    }

private:
    ExportResult& mResult;
    TextEncoding mEncoding;
    std::set<std::string> mSeen;
};

} // namespace

std::string ReplacementWarning(const ExportResult& r) {
    if (r.ReplacedTexts <= 0)
        return "";
    std::string columns;
    const size_t n = r.ReplacedColumns.size();
    // At most five names are shown. Two columns read "a" and "b"; with seven, the first five are
    // joined by commas, since i + 1 never reaches 7, and " and 2 more" follows.
    for (size_t i = 0; i < n && i < 5; ++i) {
        if (i)
            columns += i + 1 == n ? " and " : ", ";
        columns += "\"" + VisibleText::Of(r.ReplacedColumns[i]) + "\"";
    }
    if (n > 5)
        columns += " and " + std::to_string(n - 5) + " more";
    const bool one = r.ReplacedTexts == 1;
    std::string where =
        n == 0 ? "" : (n == 1 ? " (in the column " : " (in the columns ") + columns + ")";
    if (r.ReplacedInLatin1)
        return std::to_string(r.ReplacedTexts) + (one ? " text holds" : " texts hold") +
               " characters that Latin-1 cannot write" + where +
               ": each of them was written as \"?\". Choose UTF-8 to write them exactly.";
    return std::to_string(r.ReplacedTexts) + (one ? " text holds" : " texts hold") +
           " bytes that are not UTF-8" + where +
           ": they were written with the replacement character U+FFFD.";
}

// A real for CSV and JSON: as in SQL, but the infinities by name.
static std::string RealText(double value) {
    // Without this the 1e999 that SqlReal writes for SQL would go out. CSV gets the bare word,
    // while AppendJsonValue puts it in quotes.
    if (std::isinf(value))
        return value > 0 ? "Infinity" : "-Infinity";
    return SqlReal(value);
}

namespace {

// t between two `quote`s, each quote inside doubled.
void AppendBetween(std::string& out, std::string_view t, char quote) {
    // Each turn copies up to and including a quote and then adds a second one. For it's with a
    // single quote: "it'" is copied, another ' follows, then the rest "s", which gives 'it''s'.
    out.push_back(quote);
    size_t from = 0;
    for (size_t at; (at = t.find(quote, from)) != std::string_view::npos; from = at + 1) {
        out.append(t.substr(from, at + 1 - from));
        out.push_back(quote);
    }
    out.append(t.substr(from));
    out.push_back(quote);
}

void AppendQuoted(std::string& out, std::string_view t) {
    AppendBetween(out, t, '\'');
}

} // namespace

void AppendSqlText(std::string& out, std::string_view t) {
    if (t.find('\0') != std::string_view::npos || !Text::IsValidUtf8(t)) {
        // A literal cannot hold a NUL byte, and bytes that are no UTF-8
        // do not survive a text that passes through UTF-16 (the clipboard,
        // an editor): both are written as their bytes.
        out += "CAST(X'";
        Hex::Append(out, t);
        out += "' AS TEXT)";
        return;
    }
    if (t.find('\r') == std::string_view::npos) {
        AppendQuoted(out, t);
        return;
    }
    // The sqlite3 shell reads its input by lines and drops the CR of a CR
    // LF: no CR goes into the file. Each stands as a marker that the text
    // does not hold, which replace() turns back into the CR.
    std::string marker = "\\r";
    // A marker already in the text would be turned into a CR as well, so it must be absent. The
    // candidates are \r, \015, (\r0), (\r1) and so on, all spelled out in plain characters; the
    // text is finite, so one is found.
    if (t.find(marker) != std::string_view::npos)
        marker = "\\015";
    for (int n = 0; t.find(marker) != std::string_view::npos; ++n)
        marker = "(\\r" + std::to_string(n) + ")";
    // Example: the text a, CR, LF, b is written as replace('a\r, a real line feed, then
    // b','\r',char(13)). The LF stays in the literal, only the CR is replaced.
    out += "replace(";
    AppendQuoted(out, Text::ReplaceAll(t, "\r", marker));
    out += ",";
    AppendQuoted(out, marker);
    out += ",char(13))";
}

// 1e999 is beyond the range of a double, so SQLite reads it as infinity, which has no literal of
// its own. The added .0 keeps a whole number a real: 3 would read back as an integer, 3.0 does
// not.
std::string SqlReal(double value) {
    if (std::isinf(value))
        return value > 0 ? "1e999" : "-1e999";
    std::string s = NumberText::Format(value);
    if (s.find_first_of(".eEn") == std::string::npos)
        s += ".0";
    return s;
}

// Quotes are added only where a reader needs them: around an empty text, to keep it apart from
// NULL, around blanks at either end, which a trimming reader would drop, and around separators,
// quotes, line ends and NUL. The test for empty comes first because front() and back() need a
// character. Quote '\0' turns quoting off, and the text goes out unchanged.
void AppendCsvField(std::string& out, std::string_view text, const CsvExportOptions& options) {
    const char q = options.Quote;
    bool quote = false;
    if (q != '\0') {
        quote = text.empty() || text.front() == ' ' || text.back() == ' ' || text.front() == '\t' ||
                text.back() == '\t';
        for (char c : text)
            if (c == options.Separator || c == q || c == '\n' || c == '\r' || c == '\0') {
                quote = true;
                break;
            }
    }
    if (quote)
        AppendBetween(out, text, q);
    else
        out.append(text);
}

void AppendCsvValue(std::string& out, const FieldValueView& v, const CsvExportOptions& options) {
    switch (v.type) {
    case FieldValueView::Type::Integer:
        AppendInt(out, v.integer);
        break;
    case FieldValueView::Type::Real:
        out += RealText(v.real);
        break;
    case FieldValueView::Type::Text:
        AppendCsvField(out, v.bytes, options);
        break;
    case FieldValueView::Type::Blob:
        // An empty BLOB is written as an empty text is, so that it stays
        // apart from NULL.
        if (v.bytes.empty() && options.Quote != '\0')
            out.append(2, options.Quote);
        else
            Hex::Append(out, v.bytes);
        break;
    // Nothing at all between two separators stands for NULL; with quoting on, an empty text or
    // BLOB shows as two quotes.
    case FieldValueView::Type::Null:
        break;
    }
}

// Returns whether bytes of a text were replaced by U+FFFD, so that the caller can count it; the
// other types have nothing to replace.
bool AppendJsonValue(std::string& out, const FieldValueView& v) {
    switch (v.type) {
    case FieldValueView::Type::Integer:
        AppendInt(out, v.integer);
        return false;
    case FieldValueView::Type::Real:
        // JSON numbers have no infinity, so it is written as a string.
        if (std::isinf(v.real))
            out += "\"" + RealText(v.real) + "\"";
        else
            out += SqlReal(v.real);
        return false;
    case FieldValueView::Type::Text:
        return AppendJsonString(out, v.bytes);
    case FieldValueView::Type::Blob:
        // The Base64 alphabet holds no character that a JSON string must escape.
        out += "\"" + Text::EncodeBase64(v.bytes) + "\"";
        return false;
    case FieldValueView::Type::Null:
        break;
    }
    out += "null";
    return false;
}

// Each literal keeps the storage class of its value: reals carry a point or an exponent, and an
// empty BLOB becomes X'', distinct from both '' and NULL.
void AppendSqlValue(std::string& out, const FieldValueView& v) {
    switch (v.type) {
    case FieldValueView::Type::Integer:
        // The literal 9223372036854775808 is out of range: it would read
        // back as a real.
        if (v.integer == INT64_MIN)
            out += "(-9223372036854775807-1)";
        else
            AppendInt(out, v.integer);
        break;
    case FieldValueView::Type::Real:
        out += SqlReal(v.real);
        break;
    case FieldValueView::Type::Text:
        AppendSqlText(out, v.bytes);
        break;
    case FieldValueView::Type::Blob:
        out += "X'";
        Hex::Append(out, v.bytes);
        out += "'";
        break;
    case FieldValueView::Type::Null:
        out += "NULL";
        break;
    }
}

// An empty text becomes "" and a NULL an empty field, so the two stay apart. Other texts are
// quoted only when they hold a tab, a line end or a quote, with quotes inside doubled.
void AppendTsvField(std::string& out, std::string_view text, bool isNull) {
    if (text.empty() && !isNull) {
        out += "\"\"";
        return;
    }
    if (text.find_first_of("\t\r\n\"") == std::string_view::npos) {
        out += text;
        return;
    }
    AppendBetween(out, text, '"');
}

// Writes s as a JSON string that is valid UTF-8 whatever bytes come in, and returns whether any
// had to be replaced.
bool AppendJsonString(std::string& out, std::string_view s) {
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
                // JSON forbids raw control characters below 0x20. It allows 0x7F, which is escaped
                // here all the same.
                if (c < 0x20 || c == 0x7F) {
                    out += "\\u00";
                    out.push_back(Hex::LowerDigit(c >> 4));
                    out.push_back(Hex::LowerDigit(c));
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
        // len is 0 for continuation bytes and for C0 and C1, which could only begin overlong
        // forms. The bound i + len <= n is tested before the loop reads ahead, so a sequence cut
        // off at the end of s is never read past it.
        bool ok = len > 0 && c <= 0xF4 && i + len <= n;
        for (size_t k = 1; ok && k < len; ++k)
            ok = (p[i + k] & 0xC0) == 0x80;
        if (ok && len == 3) {
            unsigned char d = p[i + 1];
            // After E0 a second byte below A0 is an overlong form; after ED one from A0 up encodes
            // a surrogate.
            ok = !(c == 0xE0 && d < 0xA0) && !(c == 0xED && d >= 0xA0);
        } else if (ok && len == 4) {
            unsigned char d = p[i + 1];
            // After F0 a second byte below 90 is overlong; after F4 one from 90 up lies beyond
            // U+10FFFF.
            ok = !(c == 0xF0 && d < 0x90) && !(c == 0xF4 && d >= 0x90);
        }
        if (ok) {
            out.append(s.substr(i, len));
            i += len;
        } else {
            // Only one byte is skipped, so a good character right after a bad byte is kept. The
            // surrogate ED A0 80 gives three U+FFFD: ED fails the check above, then A0 and 80 fail
            // as stray continuation bytes.
            out += "\xEF\xBF\xBD";
            replaced = true;
            ++i;
        }
    }
    out.push_back('"');
    return replaced;
}

// All checks of the options and the statement come before the file is opened, so a refused query
// never reaches the target. The rows are then written as they are stepped, without holding the
// result in memory.
ExportResult QueryAsCsv(SQLiteDatabase& db, const std::string& sql, const FolderItem& file,
                        const CsvExportOptions& options, const Progress& progress) {
    Run run(db, options.Encoding, progress);
    sqlite3* h = db.Handle();
    if (!h)
        return run.Fail("The database is not open");
    // A reader could not split the lines again if the separator were also the line end or the
    // quote.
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
        // SQLite compiles only the first statement and points tail at the rest. Compiling the rest
        // as well finds a second statement, while blanks, comments or a lone semicolon compile to
        // a null handle and pass.
        Statement next;
        const char* end = sql.c_str() + sql.size();
        if (tail && tail < end &&
            sqlite3_prepare_v2(h, tail, int(end - tail), &next.stmt, nullptr) == SQLITE_OK &&
            next.stmt)
            return run.Fail("Only one statement can be exported at a time");
    }
    // Has to come before the first step, which would already carry out a statement that writes.
    if (!sqlite3_stmt_readonly(s.stmt))
        return run.Fail("Only a statement that reads the database can be exported");
    if (!run.out.Open(file))
        return run.Fail(run.out.Error());
    return Guarded(run, [&] {
        const int columns = sqlite3_column_count(s.stmt);
        std::string& out = run.out.Buffer();
        Replacements replaced(run.result, options.Encoding);
        // Copied because the pointers from sqlite3_column_name may become invalid once stepping
        // makes SQLite compile the statement again.
        std::vector<std::string> names;
        for (int i = 0; i < columns; ++i) {
            const char* name = sqlite3_column_name(s.stmt, i);
            names.emplace_back(name ? name : "");
        }
        // Column names are texts too: one that the encoding cannot hold is counted under its own
        // name.
        if (options.Header && columns > 0) {
            for (int i = 0; i < columns; ++i) {
                if (i)
                    out.push_back(options.Separator);
                AppendCsvField(out, names[size_t(i)], options);
                replaced.Check(names[size_t(i)], names[size_t(i)]);
            }
            out += options.LineEnd;
        }
        FieldValueView value;
        int rc;
        while ((rc = sqlite3_step(s.stmt)) == SQLITE_ROW) {
            for (int i = 0; i < columns; ++i) {
                if (i)
                    out.push_back(options.Separator);
                ViewOf(s.stmt, i, value);
                AppendCsvValue(out, value, options);
                // Numbers and the hex of BLOBs are plain ASCII, which every encoding here can
                // write.
                if (value.type == FieldValueView::Type::Text)
                    replaced.Check(value.bytes, names[size_t(i)]);
            }
            out += options.LineEnd;
            if (!run.Row())
                return run.result;
        }
        // The loop also ends on errors, such as a lock or an interrupt in the middle of the rows;
        // the file is then dropped rather than committed with some of them.
        if (rc != SQLITE_DONE)
            return run.FailStep();
        return run.Finish();
    });
}

ExportResult TableAsCsv(SQLiteDatabase& db, const std::string& table, const FolderItem& file,
                        const CsvExportOptions& options, const Progress& progress) {
    // Sharing QueryAsCsv gives a table the same header, checks and value formats as any other
    // query.
    return QueryAsCsv(db, "SELECT * FROM " + Sql::Quote(table), file, options, progress);
}

// One table gives a bare array of row objects, several give an object with an array under each
// table's name. With an empty table a and a table b of one row the text is {, then "a": [], then
// "b": [ with {"x": 1} in it, then ] and }. All tables go into one file, so a failure in a later
// one drops the earlier ones too.
ExportResult TablesAsJson(SQLiteDatabase& db, const std::vector<std::string>& tables,
                          const FolderItem& file, const Progress& progress) {
    Run run(db, TextEncoding::UTF8, progress);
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
        Replacements replaced(run.result, TextEncoding::UTF8);
        if (several)
            out += "{\n";
        for (size_t t = 0; t < tables.size(); ++t) {
            // Declared inside the loop, so each table's statement is finalized before the next one
            // is prepared.
            Statement s;
            if (!Prepare(h, "SELECT * FROM " + Sql::Quote(tables[t]), s))
                return run.FailStep();
            if (several) {
                out += t ? ",\n" : "";
                if (AppendJsonString(out, tables[t]))
                    replaced.Count(tables[t]);
                out += ": ";
            }
            const int columns = sqlite3_column_count(s.stmt);
            // The keys are escaped once per table and reused for every row. where holds the names
            // for the warning, led by the table's name when there are several, so that equal
            // column names of two tables are counted apart.
            std::vector<std::string> keys, where;
            for (int i = 0; i < columns; ++i) {
                std::string key;
                const char* name = sqlite3_column_name(s.stmt, i);
                where.push_back((several ? tables[t] + "." : std::string()) + (name ? name : ""));
                if (AppendJsonString(key, name ? name : ""))
                    replaced.Count(where.back());
                keys.push_back(key + ": ");
            }
            out += "[";
            FieldValueView value;
            bool firstRow = true;
            int rc;
            while ((rc = sqlite3_step(s.stmt)) == SQLITE_ROW) {
                // The comma goes before each row but the first, since it is not known here whether
                // another row follows. firstRow also picks the end: a table without rows closes as
                // [].
                out += firstRow ? "\n{" : ",\n{";
                firstRow = false;
                for (int i = 0; i < columns; ++i) {
                    if (i)
                        out += ", ";
                    out += keys[size_t(i)];
                    ViewOf(s.stmt, i, value);
                    if (AppendJsonValue(out, value))
                        replaced.Count(where[size_t(i)]);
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

// Holds copies, because the views that TextOf returns end with the next step.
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

// What the dump needs to know of a virtual table: its module (folded to
// lower case) and, for a full-text table, where its content lives.
struct VirtualTable {
    std::string module;
    // content= is given: the table keeps no rows of its own.
    bool namesContent = false;
    // The table or view named by content= (empty: contentless).
    std::string content;
    // The two full-text families are kept apart because their id column differs: SqlDump writes
    // rowid for FTS5 and docid for FTS3 and FTS4.
    bool IsFts5() const { return module == "fts5"; }
    bool IsFts34() const { return module == "fts3" || module == "fts4"; }
};

// Example: for CREATE VIRTUAL TABLE f USING fts5(a, content='t') the first loop stops at USING,
// the next token gives the module fts5, and at depth 1 content, = and 't' set namesContent and the
// content t.
VirtualTable ReadVirtualTable(const std::string& sql) {
    VirtualTable vt;
    const std::vector<SqlTokens::Token> tokens = SqlTokens::Tokenize(sql).tokens;
    size_t i = 0;
    while (i < tokens.size() && !SqlTokens::IsKeyword(tokens[i], "USING"))
        ++i;
    // Without USING the first loop has already run to the end, so module stays empty.
    if (++i >= tokens.size())
        return vt;
    vt.module = Text::FoldCase(SqlTokens::NameOf(tokens[i]));
    // The arguments: content = <name> at depth one, outside any other one.
    int depth = 0;
    for (++i; i < tokens.size(); ++i) {
        const SqlTokens::Token& t = tokens[i];
        if (t.kind == SqlTokens::Kind::Punctuation && t.text == "(")
            ++depth;
        else if (t.kind == SqlTokens::Kind::Punctuation && t.text == ")")
            --depth;
        else if (depth == 1 && SqlTokens::IsKeyword(t, "content") && i + 2 < tokens.size() &&
                 tokens[i + 1].text == "=" &&
                 (tokens[i - 1].text == "(" || tokens[i - 1].text == ",")) {
            // The token before must be "(" or "," and the one after "=", so a column that is
            // merely called content does not count as the option.
            vt.namesContent = true;
            vt.content = SqlTokens::NameOf(tokens[i + 2]);
        }
    }
    return vt;
}

void AppendSqlColumn(std::string& out, sqlite3_stmt* s, int i) {
    FieldValueView value;
    ViewOf(s, i, value);
    AppendSqlValue(out, value);
}

} // namespace

// Gathers the schema first, then writes in the order a replay needs: settings, tables, rows,
// sequence values, then indexes, triggers and views, and last the statistics and full-text
// rebuilds. An empty options.Tables means the whole database.
ExportResult SqlDump(SQLiteDatabase& db, const DumpOptions& options, const FolderItem& file,
                     const Progress& progress) {
    Run run(db, TextEncoding::UTF8, progress);
    sqlite3* h = db.Handle();
    if (!h)
        return run.Fail("The database is not open");

    // Filled completely before tables and others take pointers into it; adding a row after that
    // could move the elements and leave those pointers dangling. The order by rowid is kept in
    // both lists, and automatic indexes stay out because their sql is NULL.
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
        // Shadow tables are made by the CREATE of their virtual table, so dumping them as well
        // would collide with it. If this query cannot be prepared the set just stays empty.
        Statement list;
        if (Prepare(h,
                    "SELECT name FROM pragma_table_list WHERE schema = 'main' AND "
                    "type = 'shadow'",
                    list))
            while (sqlite3_step(list.stmt) == SQLITE_ROW)
                shadows.insert(Text::FoldCase(TextOf(list.stmt, 0)));
    }
    // Names are folded on both sides, as SQLite compares table names without regard to case.
    std::set<std::string> wanted;
    for (const std::string& t : options.Tables)
        wanted.insert(Text::FoldCase(t));
    auto inScope = [&](const std::string& table) {
        return wanted.empty() || wanted.count(Text::FoldCase(table)) > 0;
    };
    // Checked before the file is opened: a name that is no table stops the export instead of being
    // silently absent from it.
    for (const std::string& t : options.Tables)
        if (std::none_of(schema.begin(), schema.end(), [&](const SchemaRow& r) {
                return r.type == "table" && Text::EqualsIgnoreCase(r.name, t);
            }))
            return run.Fail("There is no table named \"" + t + "\"");

    std::vector<const SchemaRow*> tables, others;
    bool hasSequence = false, hasStat1 = false;
    for (const SchemaRow& r : schema) {
        // Noted before the skip below, which takes out every sqlite_ name: SQLite keeps these
        // tables itself and a dump cannot CREATE them, so their rows are handled apart.
        if (r.name == "sqlite_sequence" && r.type == "table")
            hasSequence = true;
        if (r.name == "sqlite_stat1" && r.type == "table")
            hasStat1 = true;
        if (Text::StartsWith(r.name, "sqlite_", true) || shadows.count(Text::FoldCase(r.name)))
            continue;
        // Indexes and triggers follow the table they belong to. Views go only into a dump of
        // everything, since a view may read tables that were not chosen.
        if (r.type == "table") {
            if (inScope(r.name))
                tables.push_back(&r);
        } else if (r.type == "view" ? wanted.empty() : inScope(r.table)) {
            others.push_back(&r);
        }
    }
    // A whole database's header fields that a fresh file does not have.
    std::string header;
    if (wanted.empty())
        for (const char* pragma : {"user_version", "application_id"}) {
            Statement s;
            if (!Prepare(h, std::string("PRAGMA ") + pragma, s))
                return run.FailStep();
            if (sqlite3_step(s.stmt) == SQLITE_ROW && sqlite3_column_int64(s.stmt, 0) != 0)
                header += std::string("PRAGMA ") + pragma + "=" +
                          std::to_string(sqlite3_column_int64(s.stmt, 0)) + ";\n";
        }
    // The names of the tables and views the dump makes, folded.
    std::set<std::string> made;
    // Asked below to decide whether the content table or view of a full-text table will exist when
    // the dump is replayed.
    for (const SchemaRow* t : tables)
        made.insert(Text::FoldCase(t->name));
    for (const SchemaRow* o : others)
        if (o->type == "view")
            made.insert(Text::FoldCase(o->name));
    if (!run.out.Open(file))
        return run.Fail(run.out.Error());
    return Guarded(run, [&] {
        std::string& out = run.out.Buffer();
        out += "PRAGMA foreign_keys=OFF;\nBEGIN;\n" + header;
        for (const SchemaRow* t : tables)
            out += SchemaHelpers::CompleteStatement(t->sql) + "\n";
        // Full-text tables over the content of another table or view: their
        // index is built again once that content is in.
        std::string rebuilds;
        if (!options.SchemaOnly) {
            for (const SchemaRow* t : tables) {
                // Ordinary tables get an empty VirtualTable, so the full-text cases below do not
                // apply to them.
                const bool isVirtual = Text::StartsWith(Text::Trim(t->sql), "CREATE VIRTUAL", true);
                const VirtualTable vt = isVirtual ? ReadVirtualTable(t->sql) : VirtualTable();
                // External-content and contentless tables keep no rows of
                // their own: their CREATE is all there is to dump.
                if (vt.namesContent) {
                    // The rebuild reads the content again, so it is written only for a named
                    // content that the dump itself creates; a contentless table has nothing to
                    // rebuild from.
                    if ((vt.IsFts5() || vt.IsFts34()) && !vt.content.empty() &&
                        made.count(Text::FoldCase(vt.content)))
                        rebuilds += "INSERT INTO " + Sql::Quote(t->name) + "(" +
                                    Sql::Quote(t->name) + ") VALUES('rebuild');\n";
                    continue;
                }
                bool all = true;
                std::vector<std::string> columns = DumpColumns(h, t->name, all);
                if (columns.empty())
                    continue;
                // A full-text table's rowids are its documents' ids, which
                // other tables refer to: they are written too.
                if (vt.IsFts5() || vt.IsFts34()) {
                    // The id is not among the columns that SELECT * reads, so the INSERT has to
                    // name its columns from here on.
                    columns.insert(columns.begin(), vt.IsFts5() ? "rowid" : "docid");
                    all = false;
                }
                // select and head are built from the same list in the same order, which is what
                // puts each value under its column. For t(a, b) with b generated, the list is a
                // alone and the row starts, quoting aside, INSERT INTO t(a) VALUES(; with nothing
                // left out it is INSERT INTO t VALUES(.
                std::string select = "SELECT ", head = "INSERT INTO " + Sql::Quote(t->name);
                if (!all)
                    head += "(";
                for (size_t i = 0; i < columns.size(); ++i) {
                    select += (i ? ", " : "") + Sql::Quote(columns[i]);
                    if (!all)
                        head += (i ? "," : "") + Sql::Quote(columns[i]);
                }
                head += all ? " VALUES(" : ") VALUES(";
                select += " FROM " + Sql::Quote(t->name);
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
                        AppendSqlColumn(out, s.stmt, i);
                    }
                    out += ");\n";
                    // Asked after the whole statement is in the buffer, so a flush never splits an
                    // INSERT.
                    if (!run.Row())
                        return run.result;
                }
                if (rc != SQLITE_DONE)
                    return run.FailStep();
            }
            // Comes after the rows, because inserting into an AUTOINCREMENT table updates
            // sqlite_sequence. If the highest row is 3 but the counter stood at 10, the replayed
            // rows leave 3, and the DELETE and INSERT here put the 10 back.
            if (hasSequence) {
                Statement s;
                if (!Prepare(h, "SELECT name, seq FROM sqlite_sequence", s))
                    return run.FailStep();
                bool first = true;
                while (sqlite3_step(s.stmt) == SQLITE_ROW) {
                    std::string name(TextOf(s.stmt, 0));
                    if (!inScope(name))
                        continue;
                    // A dump of everything clears the table once, before the first row; a dump of
                    // chosen tables removes only the entries it replaces and leaves those of the
                    // other tables in the target.
                    if (first && wanted.empty())
                        out += "DELETE FROM sqlite_sequence;\n";
                    if (!wanted.empty())
                        out += "DELETE FROM sqlite_sequence WHERE name = '" +
                               Text::ReplaceAll(name, "'", "''") + "';\n";
                    first = false;
                    out += "INSERT INTO sqlite_sequence VALUES(";
                    AppendSqlColumn(out, s.stmt, 0);
                    out += ",";
                    AppendSqlColumn(out, s.stmt, 1);
                    out += ");\n";
                }
            }
        }
        // After the rows on purpose: a trigger made earlier would fire for each replayed INSERT,
        // and an index would be updated row by row instead of being built once.
        for (const SchemaRow* o : others)
            out += SchemaHelpers::CompleteStatement(o->sql) + "\n";
        if (!options.SchemaOnly && hasStat1) {
            // The planner's statistics: ANALYZE of the schema table alone
            // makes sqlite_stat1 and measures nothing. A table's rows
            // replace those the file replayed into may hold for it.
            Statement s;
            if (!Prepare(h, "SELECT tbl, idx, stat FROM sqlite_stat1", s))
                return run.FailStep();
            // Collected apart because all deletes must stand before the first row: a table has one
            // row per index, and a DELETE between them would remove rows just written.
            std::string deletes, rows;
            std::set<std::string> seen;
            while (sqlite3_step(s.stmt) == SQLITE_ROW) {
                const std::string table(TextOf(s.stmt, 0));
                if (!inScope(table))
                    continue;
                if (seen.insert(Text::FoldCase(table)).second) {
                    // seen has size 1 only when the first table is added, so the general DELETE is
                    // written once.
                    if (wanted.empty() && seen.size() == 1)
                        deletes += "DELETE FROM sqlite_stat1;\n";
                    if (!wanted.empty()) {
                        deletes += "DELETE FROM sqlite_stat1 WHERE tbl = ";
                        AppendSqlText(deletes, table);
                        deletes += ";\n";
                    }
                }
                rows += "INSERT INTO sqlite_stat1 VALUES(";
                for (int i = 0; i < 3; ++i) {
                    if (i)
                        rows.push_back(',');
                    AppendSqlColumn(rows, s.stmt, i);
                }
                rows += ");\n";
            }
            // With no statistics in scope ANALYZE is left out too, and the target does not gain a
            // sqlite_stat1 table for nothing.
            if (!seen.empty())
                out += "ANALYZE sqlite_schema;\n" + deletes + rows;
        }
        // Last before COMMIT, since the content of a full-text table may be a view, and views are
        // made only after the rows.
        out += rebuilds;
        out += "COMMIT;\n";
        return run.Finish();
    });
}

} // namespace DataExport
