/*
 * Decides when a typed grid row goes into its table, through one path: InsertPending, reached from
 * a selection change or from FinishAll. CellEdited fills mTyped and mPending, which the insertion
 * reads and, on success, clears; a failed row keeps its mTyped entry, so FinishAll can try it
 * again. Blocked writes are separate state, keyed by table, rowid and column instead of by grid
 * row.
 */
#include "pages/PendingRows.h"

void PendingRows::CellEdited(int64_t row, int column, bool changed) {
    if (changed)
        mTyped[row].insert(column);
    mPending = row;
}

// With row 5 pending and selected, a move to row 3 inserts row 5, while another event for row 5
// does nothing.
PendingRows::Outcome PendingRows::SelectionChanged(int64_t row) {
    Outcome outcome = Outcome::Nothing;
    if (mPending >= 0 && row != mLastRow && row != mPending)
        outcome = InsertPending();
    mLastRow = row;
    return outcome;
}

PendingRows::Outcome PendingRows::InsertPending() {
    const int64_t row = mPending;
    if (row < 0 || row >= mHost.RowCount() || mHost.InTable(row)) {
        mPending = -1;
        return Outcome::Nothing;
    }
    // mTyped[row] makes an empty entry for a row whose edits changed nothing, so HasTyped and
    // FinishAll have to skip empty sets.
    const Outcome outcome = mHost.Insert(row, mTyped[row]);
    switch (outcome) {
    case Outcome::Refused:
        break;
    case Outcome::Inserted:
        mTyped.erase(row);
        mPending = -1;
        mHost.Inserted(row);
        break;
    case Outcome::Failed:
    case Outcome::Nothing:
        mPending = -1;
        break;
    }
    return outcome;
}

bool PendingRows::FinishAll() {
    // The rows are collected first because a successful InsertPending erases from mTyped, which
    // would invalidate the iterator of a loop over it.
    std::vector<int64_t> rows;
    for (const auto& [row, columns] : mTyped)
        if (!columns.empty() && row < mHost.RowCount() && !mHost.InTable(row))
            rows.push_back(row);
    bool saved = true;
    for (int64_t row : rows) {
        mPending = row;
        InsertPending();
        // Asks the host instead of using the outcome; one row that fails does not keep the later
        // ones from being tried.
        saved = saved && mHost.InTable(row);
    }
    mPending = -1;
    return saved;
}

void PendingRows::RowRemoved(int64_t row) {
    if (mPending == row)
        mPending = -1;
    else if (mPending > row)
        --mPending;
    // Map keys cannot be changed in place, so a new map is built: removing row 4 from rows 2, 4
    // and 5 leaves 2 and 4, the latter being the old 5.
    std::map<int64_t, std::set<int>> typed;
    for (auto& [r, columns] : mTyped)
        if (r != row)
            typed.emplace(r > row ? r - 1 : r, columns);
    mTyped.swap(typed);
    mLastRow = -1;
}

void PendingRows::Clear() {
    mLastRow = -1;
    mPending = -1;
    mTyped.clear();
}

bool PendingRows::HasTyped() const {
    for (const auto& [row, columns] : mTyped)
        if (!columns.empty())
            return true;
    return false;
}

std::set<int> PendingRows::TypedColumns(int64_t row) const {
    auto it = mTyped.find(row);
    return it == mTyped.end() ? std::set<int>() : it->second;
}

void PendingRows::Block(BlockedWrite write) {
    for (BlockedWrite& w : mBlocked)
        if (w.table == write.table && w.rowid == write.rowid && w.column == write.column) {
            // The value shown before the first typing stays the one the
            // file must still hold.
            w.value = std::move(write.value);
            return;
        }
    mBlocked.push_back(std::move(write));
}

// The pointer leads into mBlocked, so it must not be kept across a call that adds or removes a
// blocked write.
const PendingRows::BlockedWrite* PendingRows::Blocked(const std::string& table, int64_t rowid,
                                                      const std::string& column) const {
    for (const BlockedWrite& w : mBlocked)
        if (w.table == table && w.rowid == rowid && w.column == column)
            return &w;
    return nullptr;
}

void PendingRows::Unblock(const std::string& table, int64_t rowid, const std::string& column) {
    for (auto it = mBlocked.begin(); it != mBlocked.end(); ++it)
        if (it->table == table && it->rowid == rowid && it->column == column) {
            mBlocked.erase(it);
            return;
        }
}

void PendingRows::RowIDChanged(const std::string& table, int64_t from, int64_t to) {
    for (BlockedWrite& w : mBlocked)
        if (w.table == table && w.rowid == from)
            w.rowid = to;
}
