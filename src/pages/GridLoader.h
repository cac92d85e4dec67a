#pragma once
// GridLoader: the one place rows enter a page's grid. The table page's data
// grid (a table's or view's rows through TableRows) and the SQL page's
// result grid (the rows of a statement's record set) both load through
// Load; nothing else adds query rows to a ListboxBase. What a grid shows of
// a value is decided here too (DisplayText), so a change to how rows are
// shown (their order, a filter on a column, how NULL and BLOB values look)
// belongs in this file, and both pages get it.
//
// A load runs on the page's cooperative thread: it is long (a million rows
// take seconds), so it yields by time, at least once per row (and after
// cells when asked), and the window answers between rows. At a yield the
// page's window may close or a newer load may begin; the page's Stop answer,
// asked before each row joins the grid, ends the load there. Each row's
// display texts are made from the values first and then added as one row,
// so the grid never shows half a row. The grid itself cuts long texts for
// display (ListboxBase::DisplayText) and yields once per row, after the row
// and its tag are in.
//
// The order of a load:
//   1. with Settings::replaceRows, the grid's rows go;
//   2. the grid gets one column per column of the rows, headed by its name,
//      and the grid's model gets the columns' identities (the stored name,
//      the place, the declared type when DeclaredType tells it) and, with
//      tagRows, is keyed by rowid;
//      a column keeps a width it was given and an unset one ("" or "1*")
//      gets 100 pixels, or with resetColumnWidths every column gets 100;
//   3. row by row: the values (each cell shows its display text in its
//      value's style, NULL grey and italic, a BLOB described, and keeps its
//      exact text: ListboxBase::AddValueRow), the Stop question, the row
//      with its tag (with tagRows: the source's RowTag, the table page's
//      rowid; with tagRowsByPlace: its place), so that no yield point sees
//      the row untagged, Progress after every 1024th row.
#include "db/TableRows.h"
#include "pages/ListboxBase.h"
#include "platform/Variant.h"

#include <cstdint>
#include <functional>
#include <string>

class GridLoader {
public:
    // A forward-only cursor over rows, columns counted from 0.
    class Source {
    public:
        virtual ~Source() = default;
        virtual int ColumnCount() const = 0;
        virtual std::string ColumnName(int column) const = 0;
        virtual bool IsEOF() const = 0;
        virtual Variant Value(int column) = 0;
        // Whether the current row's value was read only in part, and then
        // the whole value's size in bytes.
        virtual bool IsCut(int) { return false; }
        virtual int64_t CutSize(int) { return -1; }
        virtual void MoveNext() = 0;
        // The current row's tag; the table page's is its rowid.
        virtual Variant RowTag() { return Variant(); }
    };

    struct Settings {
        bool replaceRows = false;
        bool resetColumnWidths = false;
        bool tagRows = false;
        // Each row tagged with its place in the load (0, 1, ...), so the
        // grid can be put back in that order after a sort.
        bool tagRowsByPlace = false;
        // Yield points after cells too, not only after each row: after each
        // value the source reads apart from its row (a table's long value
        // read by its first part) and after every 64th cell of a wide row;
        // after every cell of a source that cannot tell (Source).
        bool yieldEachCell = false;
        // Asked before each row joins the grid, with the count of rows this
        // load added so far; True ends the load.
        std::function<bool(int64_t rows)> Stop;
        // Told the count after every 1024th row.
        std::function<void(int64_t rows)> Progress;
        // The declared type of a column by its stored name, when known.
        std::function<std::string(const std::string& name)> DeclaredType;
    };

    // Loads the rows into the grid; False when Stop ended the load.
    static bool Load(ListboxBase& grid, Source& rows, const Settings& settings);
    // A table's rows (tagged by rowid with tagRows) and a record set's.
    static bool Load(ListboxBase& grid, TableRows::Rows& rows, const Settings& settings);
    static bool Load(ListboxBase& grid, RecordSet& rows, const Settings& settings);

    // The text a grid shows for a value (a BLOB described).
    static std::string DisplayText(const Variant& value);
};
