#pragma once
// CsvImporter: a CSV file into a new or an existing table, as one unit.
//
// A new table gets its name from the caller (ProposedTableName offers one
// from the file's name), its column names from the header row (or
// "Column1", "Column2", ...), made unique and printable (ColumnNames), and
// each column the type its values have all through the file: INTEGER when
// every value is a plain whole number, REAL when every value is a number
// with a fraction or an exponent, NUMERIC when the numbers are of both
// kinds, else TEXT; and a column is INTEGER, REAL or NUMERIC only when each
// of its values, stored in a column of that type, reads back as the same
// text (CAST(stored AS TEXT), the engine's own conversion, equals the
// field), so no value changes on its way in. "007", "+5", "-0" and whole
// numbers beyond 64 bits are text; so are "1.10", "0.50", "1e3", "-0.0"
// and reals with more digits than the conversion gives back. Whole numbers
// among reals make a NUMERIC column ("2" would read back as "2.0" from a
// REAL one), unless a real among them is whole ("2.0", which NUMERIC keeps
// as the integer 2): then it is TEXT. The types take a first pass over the
// file (reading only); the rows go in on the second.
// An existing table takes the file's columns by name (the header's names,
// without regard to case) or by position, and its column types decide what
// becomes of each value, as an INSERT of the text would (and as the sqlite3
// shell's import into that table does): the table's owner chose them, and
// a REAL column stores "1.10" as the real 1.1.
//
// Another program's lock in the way fails the import with
// DatabaseController::LockedMessage, not with the line it stopped on.
//
// Empty fields become NULL or empty text (EmptyAsNull); a field written as
// "" is always empty text. A record with more or fewer fields than the
// first (the header) is ragged: it stops the import with its line number,
// or is skipped and counted (the first lines kept for the report).
//
// The unit: the table and its rows go in under one savepoint. A failure, a
// cancel (the progress callback answers false) or a kill of the thread it
// runs on undoes all of it, so the database is exactly as before; a success
// keeps it in the connection's transaction, for the caller to commit. Memory
// stays flat: the file is read a piece at a time, and rows go in through
// prepared statements: a new table's (which has no constraint a row could
// fail) by batches of rows to one statement, an existing table's one by
// one. A failed batch is put in again row by row, so a failure names its
// line; where the engine dropped the whole transaction with the batch (a
// full disk), the line is the batch's first. Run yields at every row, so it
// can run on a cooperative thread with the window answering.
#include "db/CsvReader.h"
#include "platform/FolderItem.h"
#include "platform/Text.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

class SQLiteDatabase;

struct CsvImportOptions {
    TextEncoding Encoding = TextEncoding::UTF8;
    CsvFormat Format;
    bool Header = true;
    bool EmptyAsNull = true;
    // Into a new table named Table, or into the existing table of that name.
    bool NewTable = true;
    std::string Table;
    // Existing table: the header's names find the columns; else position.
    bool MatchByName = true;
    // Ragged records are skipped and counted; else the first one stops.
    bool SkipRagged = false;
};

struct CsvImportResult {
    bool Done = false;
    bool Cancelled = false;
    // Why it failed (empty when it did not).
    std::string Error;
    int64_t Rows = 0;
    int64_t SkippedRows = 0;
    // The lines of the first skipped records.
    std::vector<int64_t> SkippedLines;
    // A new table's columns and their types, as made.
    std::vector<std::string> Columns;
    std::vector<std::string> Types;
};

// A file read a piece at a time.
class CsvFileSource : public CsvSource {
public:
    // False, with Error set, when the file cannot be opened.
    bool Open(const FolderItem& file);
    bool Read(std::string& out, size_t max) override;
    int64_t Position() const override { return mReader.BytesRead(); }
    int64_t Size() const { return mReader.Size(); }
    // Empty while all is well.
    const std::string& Error() const { return mError; }

private:
    Files::FileReader mReader;
    bool mDone = false;
    std::string mError;
};

namespace CsvImporter {

static constexpr size_t MaxSkippedLines = 100;

// What the file's first bytes suggest: encoding, separator, and whether the
// first row names the columns (it does unless a column holds numbers in the
// first row as in the others). None, with error set, when it cannot be read.
std::optional<CsvImportOptions> Detect(const FolderItem& file, std::string& error);

// The first records of the file as the options read it (the header among
// them when there is one); error set when reading stopped on a fault. A
// field longer than fieldBytes shows its first part and "…": the rest
// is read past without being kept, so a field of many megabytes costs the
// preview no memory and the window that shows it no time.
static constexpr size_t PreviewFieldBytes = 4000;
std::vector<std::vector<std::string>> Preview(const FolderItem& file,
                                              const CsvImportOptions& options, size_t maxRecords,
                                              std::string& error,
                                              size_t fieldBytes = PreviewFieldBytes);

// Column names from a header (count of them): blanks trimmed, control
// characters turned into spaces, empty ones "Column<n>", and each one made
// unique without regard to case by a "_2", "_3", ... suffix.
std::vector<std::string> ColumnNames(const std::vector<std::string>& header, size_t count);

// A name for the new table from the file's name (its stem, cleaned as a
// column name is), unique among the database's tables and views and clear
// of the engine's reserved "sqlite_" prefix.
std::string ProposedTableName(const std::string& fileName,
                              const std::vector<std::string>& existingNames);

// The kind of one value, from which a column gets its type.
enum class ValueKind { Empty, Integer, Real, Text };
ValueKind KindOf(const std::string& value);

// Given the bytes read so far and the total; false cancels.
using Progress = std::function<bool(int64_t done, int64_t total)>;

CsvImportResult Run(SQLiteDatabase& db, const FolderItem& file, const CsvImportOptions& options,
                    const Progress& progress = nullptr);

} // namespace CsvImporter
