#pragma once
// PendingRows: the rows typed into the table page's grid that are not in
// the table yet, without the grid. The page forwards the grid's events to
// it and answers its questions through a Host (the grid's row count,
// whether a row is in the table, the insertion itself).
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
#include <cstdint>
#include <map>
#include <set>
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

private:
    Host& mHost;
    int64_t mPending = -1;
    // The row selected when the selection last changed.
    int64_t mLastRow = -1;
    // Per row not yet in the table: the columns the user typed into.
    std::map<int64_t, std::set<int>> mTyped;
};
