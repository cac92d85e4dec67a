#pragma once
// PendingRows: the rows typed into the table page's grid that are not in
// the table yet, without the grid; part of the page's TableEditSession. The
// page forwards the grid's events to it and answers its questions through a
// Host (the grid's row count, whether a row is in the table: it has a rowid
// key, the insertion itself).
//
// A row the user adds to the grid is in no table: it has no rowid. Each
// cell of such a row whose edit ends changed is a typed column of the row,
// and the row becomes the pending one (the row being typed). The pending
// row is inserted when the user moves the selection to another row:
// selecting the pending row itself (Return in one of its cells) is not
// leaving it, and its other cells may still be typed. An insertion names
// the typed columns only, so the others get their defaults.
//
// The outcome of an insertion:
// - Inserted: the row is in the table; its typed columns are forgotten.
// - Failed: it stays in the grid with what was typed, no longer pending
//   (an edit of one of its cells makes it pending again).
// - Refused (the connection is held by a run): it stays pending, to be
//   inserted when it is left again.
//
// Closing (FinishAll): every row typed into that is not in the table yet,
// also one whose insertion failed before, is inserted as leaving it would
// insert it; a row added and left without typing holds nothing to keep.
//
// A load of the rows forgets it all (Clear); a row removed before it was
// inserted leaves the grid only, and the rows under it move up one
// (RowRemoved).
//
// Blocked writes: a cell of a row in the table whose write another
// program's lock kept out of the file is pending too, by its rowid and
// column (so it outlives a load): the value, the text its cell shows
// meanwhile, and what the cell showed before it was typed into, which the
// write still compares when it is tried again (a change another program
// made meanwhile is not overwritten). A later write of the same cell
// replaces the value and keeps what was shown first. Only a write that
// went in, one the file refused for good, or the user's choice (Rollback,
// Discard) ends it; Clear does not.
#include "db/TableRows.h"
#include "platform/Variant.h"

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

class PendingRows {
public:
    enum class Outcome { Nothing, Inserted, Failed, Refused };

    class Host {
    public:
        virtual ~Host() = default;
        virtual int64_t RowCount() const = 0;
        // True when the grid's row is a row of the table (it has a rowid).
        virtual bool InTable(int64_t row) const = 0;
        // Inserts the row with the columns typed into it.
        virtual Outcome Insert(int64_t row, const std::set<int>& typedColumns) = 0;
        // After an insertion, once the row is no longer pending.
        virtual void Inserted(int64_t row) { (void)row; }
    };

    explicit PendingRows(Host& host) : mHost(host) {}

    // The edit of a cell of a row not in the table ended; changed when the
    // user typed into it. The row is pending from then on.
    void CellEdited(int64_t row, int column, bool changed);
    // The grid's selection is now at row (-1: none): inserts the pending
    // row when the user left it for another row.
    Outcome SelectionChanged(int64_t row);
    // Inserts the pending row now, if there is one that is still in the
    // grid and not in the table.
    Outcome InsertPending();
    // Inserts every typed row not in the table yet; True when all of them
    // are in the table now.
    bool FinishAll();
    // A row that is not in the table left the grid.
    void RowRemoved(int64_t row);
    // The rows are loaded anew: nothing is pending or typed, no row is
    // selected.
    void Clear();

    // True while some row not in the table holds a typed cell.
    bool HasTyped() const;
    // The pending row, -1 for none.
    int64_t Pending() const { return mPending; }
    // The columns typed into a row, in order.
    std::set<int> TypedColumns(int64_t row) const;

    struct BlockedWrite {
        // The table's name, the row's rowid and the column's name.
        std::string table;
        int64_t rowid = 0;
        std::string column;
        Variant value;
        // What the cell showed before it was typed into, when known.
        bool shownKnown = false;
        TableRows::StoredValue shown;
    };
    // Keeps a write another program's lock refused (see above).
    void Block(BlockedWrite write);
    // The blocked write of a cell, or none.
    const BlockedWrite* Blocked(const std::string& table, int64_t rowid,
                                const std::string& column) const;
    // The cell's write went in, or is given up.
    void Unblock(const std::string& table, int64_t rowid, const std::string& column);
    // A row of the table moved to another rowid (a key edit).
    void RowIDChanged(const std::string& table, int64_t from, int64_t to);
    const std::vector<BlockedWrite>& BlockedWrites() const { return mBlocked; }
    void ForgetBlocked() { mBlocked.clear(); }

private:
    Host& mHost;
    int64_t mPending = -1;
    // The row selected when the selection last changed.
    int64_t mLastRow = -1;
    // Per row not yet in the table: the columns the user typed into.
    std::map<int64_t, std::set<int>> mTyped;
    // In the order they were first refused.
    std::vector<BlockedWrite> mBlocked;
};
