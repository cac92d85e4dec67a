#pragma once
// TableEditSession: the editing of the table page's data grid, without the
// grid. It holds what the cell whose editor opened last began with, and the
// rows typed into the grid that are not in the table yet with the writes
// another program's lock keeps pending (PendingRows). The page opens a cell
// through it, asks it whether an edit that ended changed its cell and which
// value to write, and forwards the grid's row events to Pending().
//
// The opened cell: each Open* names the cell and what its editor opened on,
// and the record holds until the next Open*. An edit that ends on that cell
// is compared with its editor's opening text (an editor left as it opened
// changed nothing, whatever it shows: a BLOB's digits, a long value's first
// part), keeps the storage class of the value it opened on, and its write
// finds that stored value unchanged in the file or writes nothing. An edit
// of another cell (one the grid opened itself) is compared with nothing of
// it: it changed the cell when the user typed, its text goes in as text, and
// its write compares what the grid shows.
//
// A cell opened on a BLOB's hexadecimal digits (OpenHex) writes the bytes
// its digits spell; its next value taken ends that, so a later edit of the
// cell is text again.
#include "db/TableRows.h"
#include "pages/CellEditing.h"
#include "pages/PendingRows.h"
#include "platform/Variant.h"

#include <cstdint>
#include <string>

class TableEditSession {
public:
    explicit TableEditSession(PendingRows::Host& host) : mPending(host) {}

    PendingRows& Pending() { return mPending; }
    const PendingRows& Pending() const { return mPending; }

    // Opens the cell on a value read from the file, as CellEditing plans it.
    CellEditing::EditorPlan OpenStored(int64_t row, int column,
                                       const TableRows::StoredValue& stored);
    // Opens the cell of a write that waits for another program's lock on
    // the value that waits; its write still compares what the cell showed
    // before it was typed into.
    CellEditing::EditorPlan OpenBlocked(int64_t row, int column,
                                        const PendingRows::BlockedWrite& write);
    // Opens the cell on the text the grid holds (a new row's cell, or a
    // stored value that cannot be read now). shown: what the grid shows of
    // the stored value, when it shows one; null: the cell shows a NULL.
    void OpenShown(int64_t row, int column, const std::string& text,
                   const TableRows::StoredValue* shown, bool null);
    // Opens a whole BLOB's cell on its hexadecimal digits, editable; the
    // digits returned.
    const std::string& OpenHex(int64_t row, int column, const TableRows::StoredValue& blob);

    // Whether the cell is the one opened last.
    bool IsOpened(int64_t row, int column) const {
        return row == mRow && column == mColumn && mRow >= 0;
    }
    // Whether the edit that ended on the cell changed it: the user typed
    // (typed) and, on the opened cell, its text is no longer the opening one.
    bool Changed(int64_t row, int column, bool typed, const std::string& text) const;
    // The stored value the cell's editor opened on, when it is the opened
    // cell and that value is known; else none.
    const TableRows::StoredValue* OpenedStored(int64_t row, int column) const;
    // The value to write for the cell's edited text (see above); False when
    // the digits of a BLOB's cell are not pairs of hexadecimal digits.
    bool ValueFor(int64_t row, int column, const std::string& text, Variant& value);
    // What the opened cell showed before its edit: a NULL, else its text.
    bool OpenedOnNull() const { return mKind == TableRows::StoredValue::Kind::Null; }
    const std::string& OpenedText() const { return mText; }

private:
    void Begin(int64_t row, int column);

    // The cell opened last, -1 for none.
    int64_t mRow = -1;
    int mColumn = -1;
    // The text its editor opened with.
    std::string mText;
    // The storage class of the value it showed.
    TableRows::StoredValue::Kind mKind = TableRows::StoredValue::Kind::Text;
    // The stored value it showed, when mStoredKnown.
    TableRows::StoredValue mStored;
    bool mStoredKnown = false;
    // It edits a BLOB's hexadecimal digits.
    bool mHex = false;
    PendingRows mPending;
};
