#pragma once
// SqlResultGrid: what the SQL page's result grid does with the rows of a
// run. A result's rows load into it whole (GridLoader, each row tagged with
// its place), with "Loading… N rows" in the status bar; a run without
// result shows "n/a". A heading click sorts the rows the grid holds by its
// column (ascending, descending, then the statement's order) on a thread of
// its own, without running the statement again; a new result or a run
// stops the sort. A right click on the (read-only) results offers Copy,
// Copy with Headers and Copy As (CSV, Markdown, JSON, INSERTs into
// "result") for the selected cells, and Go to Referenced Row on a cell
// whose column reads a table's foreign key column as it is (also
// Ctrl+click and Alt+Return): the key's values come from the row's columns
// that read that table's columns.
//
// The page makes and lays out the grid and binds its events; this unit acts
// on it. Other views of a run's result (more tabs beside the grid) stand
// beside it in the page, each with a unit of its own.
#include "db/RowLinks.h"
#include "platform/StatusTextSink.h"
#include "platform/Thread.h"
#include "platform/gui/MenuItem.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

class ListboxBase;
class RecordSet;

class SqlResultGrid {
public:
    // status: the page's status sink (set after the page is made).
    SqlResultGrid(ListboxBase& grid, const std::shared_ptr<StatusTextSink>& status)
        : mGrid(grid), mStatus(status) {}
    ~SqlResultGrid() { StopSort(); }
    SqlResultGrid(const SqlResultGrid&) = delete;
    SqlResultGrid& operator=(const SqlResultGrid&) = delete;

    // Sets a grid up as a grid of results: read-only values, cells chosen,
    // headings that sort.
    static void SetUp(ListboxBase& grid);

    // A run begins: no sort goes on and no rows are shown.
    void Clear();
    // Loads the cursor's rows, the result in its own order; stop is asked
    // before each row with the count loaded so far (true ends the load,
    // which then gives false). also: another grid that takes the same rows
    // in the same pass (a statement's own tab), or none.
    bool Load(RecordSet& rows, const std::function<bool(int64_t count)>& stop,
              ListboxBase* also = nullptr);
    void ShowNoResult();
    int64_t RowCount() const;

    void HeadingClick(int column);
    bool IsSorting() const {
        return mSortThread && mSortThread->State() != Thread::ThreadStates::NotRunning;
    }
    void StopSort();

    bool ConstructContextualMenu(const MenuItemPtr& base);
    bool ContextualMenuAction(const MenuItemPtr& item);

    // Following keys: the foreign keys of a table (asked once per table and
    // result), and the rows a followed key references.
    std::function<std::vector<RowLinks::Link>(const std::string& table)> KeysOf;
    std::function<void(const RowLinks::Target& target)> Follow;
    // Ctrl+click and Alt+Return on a key's cell; True when it was one.
    bool CellClick(int64_t row, int column);
    bool CursorShortcut(int64_t row, int column, const std::string& shortcut);
    void GoToReferencedRow(int64_t row, int column);

private:
    ListboxBase& mGrid;
    const std::shared_ptr<StatusTextSink>& mStatus;
    // The sort of the result's rows, and by what it sorts them.
    ThreadPtr mSortThread;
    int mSortColumn = -1;
    int mSortDirection = 0;
    // The table and column each result column reads, empty for one that
    // reads none; the keys of those tables once asked.
    struct Origin {
        std::string table;
        std::string column;
    };
    std::vector<Origin> mOrigins;
    std::map<std::string, std::vector<RowLinks::Link>> mKeys;
    const std::vector<RowLinks::Link>& KeysFor(const std::string& table);
    // Whether the column reads a column of a key of its table.
    bool IsKeyCell(int column);
};
