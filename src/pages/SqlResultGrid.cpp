#include "pages/SqlResultGrid.h"

#include "pages/FollowKey.h"
#include "pages/GridLoader.h"
#include "pages/ListboxBase.h"
#include "platform/Text.h"
#include "platform/gui/Keys.h"

#include <chrono>
#include <string>
#include <vector>

namespace {
// How often a long load writes its row count to the status bar.
constexpr auto kLoadingStatusInterval = std::chrono::milliseconds(100);

const char* const kResultCopy = "Copy";
const char* const kResultCopyWithHeaders = "Copy with Headers";
const char* const kResultGoToReferencedRow = "Go to Referenced Row";
} // namespace

void SqlResultGrid::SetUp(ListboxBase& grid) {
    grid.SetColumnCount(1);
    grid.SetHasHeading(true);
    grid.SetHeading(0, " ");
    grid.AlternateHighlight = true;
    grid.HighlightSelectedCell = true;
    grid.MultilineRows = false;
    grid.SetColumnsResizable(true);
    grid.ApplySetting("ScrollBarHorizontal", Layout::Bool(true));
    grid.ApplySetting("ScrollBarVertical", Layout::Bool(true));
    grid.ApplySetting("Border", Layout::Bool(true));
    grid.SetCellSelection(true);
    grid.CellsAreValues = true;
    grid.SetHeadingsClickable(true);
}

void SqlResultGrid::Clear() {
    StopSort();
    mGrid.Clear();
}

bool SqlResultGrid::Load(RecordSet& rows, const std::function<bool(int64_t count)>& stop,
                         ListboxBase* also) {
    using Clock = std::chrono::steady_clock;
    Clock::time_point lastStatus = Clock::now();
    // A new result starts in its own order.
    mSortColumn = -1;
    mSortDirection = 0;
    mGrid.SetSortMark(-1, 0);
    GridLoader::Settings settings;
    settings.replaceRows = true;
    settings.resetColumnWidths = true;
    // Each row's place in the result, for going back to it after a sort.
    settings.tagRowsByPlace = true;
    settings.Stop = stop;
    settings.alsoInto = also;
    settings.Progress = [&](int64_t count) {
        if (!mStatus)
            return;
        Clock::time_point now = Clock::now();
        if (count == 1024 || now - lastStatus >= kLoadingStatusInterval) {
            lastStatus = now;
            mStatus->SetText("Loading\u2026 " + std::to_string(count) + " rows");
        }
    };
    // Where each column's values come from, for following their keys.
    mOrigins.assign(size_t(rows.FieldCount()), Origin());
    mKeys.clear();
    for (int i = 0; i < rows.FieldCount(); ++i)
        rows.ColumnOrigin(i + 1, mOrigins[size_t(i)].table, mOrigins[size_t(i)].column);
    return GridLoader::Load(mGrid, rows, settings);
}

void SqlResultGrid::ShowNoResult() {
    mGrid.DeleteAllRows();
    mGrid.SetColumnCount(1);
    mGrid.SetHeading(0, "n/a");
}

int64_t SqlResultGrid::RowCount() const {
    return mGrid.RowCount();
}

void SqlResultGrid::StopSort() {
    if (mSortThread) {
        mSortThread->Kill();
        mSortThread.reset();
    }
}

void SqlResultGrid::HeadingClick(int column) {
    if (column < 0 || column >= mGrid.ColumnCount() || mGrid.RowCount() == 0)
        return;
    // Ascending, descending, then the order the statement gave.
    int direction = 1;
    if (column == mSortColumn)
        direction = mSortDirection > 0 ? -1 : mSortDirection < 0 ? 0 : 1;
    StopSort();
    mSortColumn = direction != 0 ? column : -1;
    mSortDirection = direction;
    mGrid.SetSortMark(mSortColumn, direction);
    if (mStatus)
        mStatus->SetText("Sorting\u2026");
    // The rows are sorted without running the statement again, on a thread
    // of the page, so the window answers meanwhile; a run or the page's
    // end stops it first.
    mSortThread = std::make_shared<Thread>();
    mSortThread->RunEvent = [this, column, direction] {
        ListboxBase& list = mGrid;
        // Both steps yield; the list takes the new order in one cheap step.
        const std::vector<int64_t> order = list.SortOrder(column, direction);
        list.ReorderRowsYielding(order);
        if (mStatus) {
            const int64_t rows = list.RowCount();
            mStatus->SetText(std::to_string(rows) + (rows == 1 ? " row" : " rows") + " found");
        }
    };
    mSortThread->Run();
}

bool SqlResultGrid::ConstructContextualMenu(const MenuItemPtr& base) {
    const bool selection = !mGrid.SelectedRows().empty();
    for (const char* text : {kResultCopy, kResultCopyWithHeaders}) {
        MenuItemPtr item = MenuItem::Create(text);
        item->Enabled = selection;
        base->Append(item);
    }
    base->Append(ListboxBase::CopyAsMenu(selection));
    // Only a result whose columns read a table's key offers to follow it.
    bool keys = false;
    for (const Origin& o : mOrigins)
        keys = keys || (!o.table.empty() && !KeysFor(o.table).empty());
    if (keys) {
        base->Append(MenuItem::Create("-"));
        MenuItemPtr go = MenuItem::Create(kResultGoToReferencedRow);
        go->Enabled = mGrid.ListIndex() >= 0 && IsKeyCell(mGrid.CursorColumn());
        base->Append(go);
    }
    return true;
}

const std::vector<RowLinks::Link>& SqlResultGrid::KeysFor(const std::string& table) {
    auto it = mKeys.find(table);
    if (it == mKeys.end())
        it = mKeys.emplace(table, KeysOf ? KeysOf(table) : std::vector<RowLinks::Link>()).first;
    return it->second;
}

bool SqlResultGrid::IsKeyCell(int column) {
    if (column < 0 || size_t(column) >= mOrigins.size() || mOrigins[size_t(column)].table.empty())
        return false;
    const Origin& o = mOrigins[size_t(column)];
    return !RowLinks::KeysWithColumn(KeysFor(o.table), o.column).empty();
}

bool SqlResultGrid::CellClick(int64_t row, int column) {
    if (!Keyboard::ControlKey() || Keyboard::ShiftKey() || !IsKeyCell(column))
        return false;
    GoToReferencedRow(row, column);
    return true;
}

bool SqlResultGrid::CursorShortcut(int64_t row, int column, const std::string& shortcut) {
    if (shortcut != "Alt+Return")
        return false;
    GoToReferencedRow(row, column);
    return true;
}

void SqlResultGrid::GoToReferencedRow(int64_t row, int column) {
    if (row < 0 || row >= mGrid.RowCount() || !IsKeyCell(column) || !Follow)
        return;
    const Origin& origin = mOrigins[size_t(column)];
    // The key's values: the row's columns that read the same table (the
    // first that reads each column).
    std::string why;
    const std::optional<RowLinks::Target> target = FollowKey::Referenced(
        KeysFor(origin.table), origin.column,
        [&](const std::string& name) -> std::optional<Variant> {
            for (size_t c = 0; c < mOrigins.size(); ++c)
                if (mOrigins[c].table == origin.table &&
                    Text::EqualsIgnoreCase(mOrigins[c].column, name))
                    return FollowKey::CellValue(mGrid, row, int(c));
            return std::nullopt;
        },
        why);
    if (!target) {
        if (mStatus)
            mStatus->SetText("Not followed: " + why);
        return;
    }
    Follow(*target);
}

bool SqlResultGrid::ContextualMenuAction(const MenuItemPtr& item) {
    if (!item || !item->Enabled)
        return false;
    // A result has no table: its INSERTs go into "result".
    if (mGrid.CopyAsAction(item, "result"))
        return false;
    if (item->Text == kResultGoToReferencedRow)
        GoToReferencedRow(mGrid.ListIndex(), mGrid.CursorColumn());
    else if (item->Text == kResultCopy)
        mGrid._EditCopy_Action();
    else if (item->Text == kResultCopyWithHeaders)
        mGrid.CopySelection(true);
    return false;
}
