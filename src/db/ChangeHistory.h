#pragma once
// ChangeHistory: every change the program makes to the rows of one open
// file, kept as entries that can be undone, redone and reverted, committed
// or not.
//
// Recording: the history owns the connection's pre-update hook and notes
// each change of a row straight as a record of the changeset, after the
// table's header in one growing block per table: an insertion or deletion
// with the row's values, an UPDATE with the key and only the columns it
// changed (its old and new values compared as they are read; a row it left
// as it was is not noted). When a table's rowids came strictly rising (one
// statement over a rowid table) its block is its part of the changeset as
// it is (the first such one becomes the changeset without a copy); else,
// when the entry ends, its records are sorted by row
// and each row's changes made one: the first one's before and the last
// one's after. Tables are keyed by their rowid
// (a WITHOUT ROWID table by its PRIMARY KEY), so a table without a declared
// key is recorded like any other. The engine's session module cannot record
// such tables in the linked version and, being the connection's one
// pre-update hook itself, cannot share the connection with a recorder that
// does; so the entry's changes are written in that module's changeset format
// (a rowid table with a leading "_rowid_" key column, as the module's rowid
// option writes it), and the module inverts and walks them
// (sqlite3changeset_invert, sqlite3changeset_start).
//
// Grain: an entry is what happens between the outermost Begin and its End
// (a cell edit, a paste, a run of SQL); changes made outside any Begin are
// kept as one entry of kind Other at the next Begin, Undo or question. When
// the engine undid some of the work (a failed statement, a unit undone) the
// rows are read again as the file holds them when the entry ends, so an
// entry never holds a change that did not stay.
//
// Applying (Undo, Redo, Revert): an entry's changes are applied as one unit
// with triggers off, and foreign keys off too when one with an action has a
// table of the entry as its parent (the rows the triggers and actions
// changed were recorded with the entry, so none fires again), and (Undo,
// Redo) with the pre-update hook detached; the foreign keys turned off, the
// rows written are then checked, and an apply that would leave a row
// without its parent fails, the rows named. Writes a constraint refuses wait until the rest are
// in; UPDATEs that still wait (values swapped between rows) have their rows
// taken out and put back whole.
// The UPDATEs of a table that set the same columns are written by one
// statement whose WHERE checks each row against its record, every other row
// by one statement that checks in its WHERE that the row holds what the
// entry expects (the records walked as written here); only the rows that are
// not so are gone through again one by one. On a cooperative thread the apply yields at every row,
// telling its progress (OnProgress); killed, it leaves nothing applied.
// A row whose values are not those the entry left
// (another program, or a later entry, changed it) is a conflict: nothing is
// applied, and the conflicts are handed back, for the caller to ask whether
// to skip those rows. A row already as the apply would leave it is no
// conflict.
//
// Limits: an entry bigger than LimitBytes keeps its counts but not its rows
// and cannot be undone (OnNote hears so while the work still runs); a change
// the history cannot take back exactly (a virtual table's, an attached or
// temporary database's, a table with generated columns) makes its entry not
// undoable; the oldest entries go when all of them would hold more than
// TotalLimitBytes; a schema change, a VACUUM or a change of the schema by another
// program clears the history, with a note (Note) saying why, except for an
// import that made new tables and changed nothing else of the schema: its
// entry keeps what it made (createdTables), and the entries before it stay. A Rollback
// takes the history back to what it was at the last commit.
#include "platform/Variant.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class SQLiteDatabase;

// Bytes that grow in place at their end: the record of a change is written
// straight into the block that becomes its entry's changeset. A large block
// grows by the allocator moving its pages rather than copying its bytes.
class ChangeBytes {
public:
    ChangeBytes() = default;
    ~ChangeBytes();
    ChangeBytes(ChangeBytes&& other) noexcept;
    ChangeBytes& operator=(ChangeBytes&& other) noexcept;
    ChangeBytes(const ChangeBytes&) = delete;
    ChangeBytes& operator=(const ChangeBytes&) = delete;

    const char* data() const { return mData; }
    size_t size() const { return mSize; }
    bool empty() const { return mSize == 0; }
    char operator[](size_t i) const { return mData[i]; }
    operator std::string_view() const { return {mData, mSize}; }

    // Room for n more bytes at the end (left unset); Commit(n) keeps the
    // first n of them.
    char* Room(size_t n) {
        if (mCapacity - mSize < n)
            Grow(n);
        return mData + mSize;
    }
    void Commit(size_t n) { mSize += n; }
    void push_back(char c) { *Room(1) = c, ++mSize; }
    void append(std::string_view s);
    // Drops the bytes from n on.
    void resize(size_t n) {
        if (n < mSize)
            mSize = n;
    }

private:
    void Grow(size_t n);
    char* mData = nullptr;
    size_t mSize = 0, mCapacity = 0;
};

enum class ChangeKind : int {
    CellEdit,
    NewRow,
    DeleteRows,
    Import,
    Paste,
    SqlRun,
    Pragma,
    Revert,
    Other,
};
// "Cell edit", "New row", ... as the Changes window lists them.
const char* ChangeKindName(ChangeKind kind);

struct ChangeTableCount {
    std::string table;
    int64_t inserted = 0, updated = 0, deleted = 0;
};

struct ChangeEntry {
    int64_t id = 0;
    ChangeKind kind = ChangeKind::Other;
    // How the change was made: "Edit cell customers.name", a run's SQL.
    std::string what;
    // Seconds since 1970 (UTC) when the entry ended.
    int64_t time = 0;
    std::vector<ChangeTableCount> tables;
    // The changes in the session module's changeset format.
    ChangeBytes changeset;
    // Each table's column names (the changeset's order, without _rowid_).
    std::vector<std::pair<std::string, std::vector<std::string>>> columns;
    // What the entry made in the schema (an import into a new table): the
    // names of the tables and the statements that made them and their
    // indexes and triggers, in order. An undo drops the tables (once their
    // rows are gone as the entry made them), a redo makes them again.
    std::vector<std::string> createdTables, createdSQL;
    // Why the entry cannot be undone; empty when it can.
    std::string notUndoable;
    // Not committed yet (AutoCommit off).
    bool pending = false;
    int64_t RowCount() const;
    // "customers (1 updated), orders (3 inserted)".
    std::string TablesText() const;
};
using ChangeEntryPtr = std::shared_ptr<const ChangeEntry>;

// A row an apply met in a state neither before nor after the change.
struct ChangeConflict {
    std::string table;
    // "rowid 12", "id = 3".
    std::string key;
    // The column that differs; empty when the row itself is missing or in
    // the way.
    std::string column;
    // As SQL literals; "no row" for a row that is not there.
    std::string expected, found;
    // "customers rowid 12: name expected 'Ann', found 'Anne'".
    std::string Text() const;
};

class ChangeHistory {
public:
    // Takes the connection's pre-update and rollback hooks for its life.
    explicit ChangeHistory(std::shared_ptr<SQLiteDatabase> db);
    ~ChangeHistory();
    ChangeHistory(const ChangeHistory&) = delete;
    ChangeHistory& operator=(const ChangeHistory&) = delete;

    // An entry from the outermost Begin to its End; nested pairs add to it.
    void Begin(ChangeKind kind, std::string what);
    void End();
    // Keeps the changes made outside any Begin as an entry of their own.
    void SealLoose();

    // Newest last.
    std::vector<ChangeEntryPtr> UndoEntries();
    std::vector<ChangeEntryPtr> RedoEntries();
    bool CanUndo();
    bool CanRedo();

    struct Outcome {
        bool applied = false;
        // When not applied: the rows in the way, or why it failed.
        std::vector<ChangeConflict> conflicts;
        std::string error;
        // Rows the apply skipped (skipConflicts).
        int64_t skipped = 0;
    };
    // The newest entry taken back (moved to the redo list) or made again;
    // with skipConflicts the rows in conflict are left as they are.
    Outcome Undo(bool skipConflicts = false);
    Outcome Redo(bool skipConflicts = false);
    // Takes back the entry with the id (any on the undo list) as a new entry
    // of kind Revert.
    Outcome Revert(int64_t id, bool skipConflicts = false);

    // The entry's changes as text: one line per row (old and new values),
    // at most maxRows of them.
    std::vector<std::string> RowLines(const ChangeEntry& entry, size_t maxRows = 1000) const;
    // The statements that would undo (or redo) the entry: the deletions,
    // then the UPDATEs, then the insertions, the values as the exports
    // write them; a row an UPDATE would give a value another row holds
    // until its own UPDATE (values swapped) is deleted and inserted whole,
    // as the file holds it with the values set.
    std::string UndoSQL(const ChangeEntry& entry) const;
    std::string RedoSQL(const ChangeEntry& entry) const;

    // Said before a change of the schema that would end the history ("It
    // ends the change history: the 3 changes made before it can no longer
    // be undone."); empty when there is nothing to lose.
    std::string EndingText();

    // Forgets every entry, noting why (the note the window shows).
    void Clear(const std::string& why);
    const std::string& Note() const { return mNote; }
    // Told of a note while work runs (a cleared history, an entry too big).
    std::function<void(const std::string&)> OnNote;
    // Told, every few thousand rows, how many rows an Undo, Redo or Revert
    // has written so far.
    std::function<void(int64_t rows)> OnProgress;
    // After the connection committed (nothing pending now) or rolled back.
    void Committed();
    void RolledBack();

    // An entry's changeset may grow to this many bytes.
    size_t LimitBytes = size_t(256) << 20;
    // The entries' changesets together: past it the oldest entries go (the
    // newest one always stays).
    size_t TotalLimitBytes = size_t(1024) << 20;
    // Whether changes are recorded at all (the benchmarks' comparison).
    bool Recording = true;

    struct Impl;

private:
    std::unique_ptr<Impl> mImpl;
    std::string mNote;
    friend struct Impl;
};
