// The Data tab's foreign keys: Go to Referenced Row, Rows Referencing This,
// the views a window walks back and forward through, and their buttons; and
// the record view of a row.
#include "pages/CellEditing.h"
#include "pages/FollowKey.h"
#include "pages/RecordViewWindow.h"
#include "pages/TableDataPanel.h"
#include "pages/TableDetailsScreen.h"
#include "pages/TablePanelSupport.h"
#include "platform/GridModel.h"
#include "platform/Text.h"
#include "platform/Yield.h"
#include "platform/gui/Keys.h"
#include "platform/gui/Listbox.h"
#include "platform/gui/MessageBox.h"

#include <algorithm>

namespace {

namespace LinkCommand {
// These captions also serve as identifiers. AppendLinkCommands creates the menu items with them
// and RunLinkCommand recognises a chosen item by comparing its Text with the same constants, so a
// caption changed in one place alone would leave its command without effect.
const char* const GoToReferencedRow = "Go to Referenced Row";
const char* const RowsReferencingThis = "Rows Referencing This\xE2\x80\xA6";
const char* const RecordView = "Record View\xE2\x80\xA6";
} // namespace LinkCommand

// The counts' menu items carry their place in the counted list.
constexpr const char* kCountedTag = "counted:";

} // namespace

// The panel keeps no history of its own. Both buttons pass a step to mPage.WalkLinks, -1 for back
// and 1 for forward, and the callback is tested at the click, so it may be set after the controls
// are made.
void TableDataPanel::MakeLinkControls(TabPanel& tabs, int panel) {
    using TablePanelSupport::Place;
    mBackButton = Place<BevelButton>(tabs, panel, "BackButton", {204, 101, 70, 22}, "LT");
    mBackButton->SetCaption("Back");
    mBackButton->SetTabStop(false);
    mBackButton->SetHelpTag(
        "Back to the rows shown before the last foreign key followed (Alt+Left)");
    mBackButton->Action = [this] {
        if (mPage.WalkLinks)
            mPage.WalkLinks(-1);
    };
    mForwardButton = Place<BevelButton>(tabs, panel, "ForwardButton", {278, 101, 70, 22}, "LT");
    mForwardButton->SetCaption("Forward");
    mForwardButton->SetTabStop(false);
    mForwardButton->SetHelpTag("Forward to the rows shown after these (Alt+Right)");
    mForwardButton->Action = [this] {
        if (mPage.WalkLinks)
            mPage.WalkLinks(1);
    };
    // Both buttons start disabled, until ShowWalkState is told that there is a view to walk to.
    ShowWalkState(false, false);
    mTableDataList->CursorShortcut = [this](int64_t r, int c, const std::string& shortcut) {
        return TableDataList_CursorShortcut(*mTableDataList, r, c, shortcut);
    };
}

// Ends everything that still works on the object shown so far: the count, the two timers, the
// record view and the cached keys.
void TableDataPanel::StopLinks() {
    if (mLinkThread) {
        mLinkThread->Kill();
        mLinkThread.reset();
    }
    // The counting thread arms this timer as its last step. With the thread killed first, it can't
    // arm the timer again after it is switched off here.
    if (mCountedTimer)
        mCountedTimer->SetMode(Timer::kModeOff);
    if (mRecordTimer)
        mRecordTimer->SetMode(Timer::kModeOff);
    // The record view shows rows of the object before: what was typed there
    // goes in, and it closes.
    if (mRecordView) {
        // The window's write callback leads to WriteRecordValue, which works through mRows and the
        // grid. The window therefore has to close while both still describe the object its record
        // came from.
        mRecordView->CloseWindow(true);
        mRecordView.reset();
    }
    // Cleared after the record view has gone, because its read and reference callbacks call Keys()
    // and could fill the cache again. The next call of either getter then reads the schema anew.
    mKeys.reset();
    mReferencingKeys.reset();
}

void TableDataPanel::ShowWalkState(bool back, bool forward) {
    mBackButton->SetEnabled(back);
    mForwardButton->SetEnabled(forward);
}

namespace {
// While a run holds the connection (its statement may stand mid-step) the
// schema is not asked: no keys, and none kept for later.
const std::vector<RowLinks::Link> kNoLinkKeys;
} // namespace

// Reads the table's own foreign keys at the first call and keeps them until StopLinks. Without
// rows or a controller, and for a view, an empty list is kept. While the connection is held the
// shared empty list is returned and mKeys stays unset, so a later call asks again. The reference
// points into the cache and must not be used past a reset.
const std::vector<RowLinks::Link>& TableDataPanel::Keys() {
    if (!mKeys) {
        if (!mRows || !mPage.Controller() || mPage.IsView())
            mKeys.emplace();
        else if (mPage.Controller()->IsHeld())
            return kNoLinkKeys;
        else
            mKeys = RowLinks::KeysOf(*mPage.Controller(), mRows->Name());
    }
    return *mKeys;
}

// The opposite direction of Keys(): the keys of tables that point at this one, cached and cleared
// by the same rules.
const std::vector<RowLinks::Link>& TableDataPanel::ReferencingKeys() {
    if (!mReferencingKeys) {
        if (!mRows || !mPage.Controller() || mPage.IsView())
            mReferencingKeys.emplace();
        else if (mPage.Controller()->IsHeld())
            return kNoLinkKeys;
        else
            mReferencingKeys = RowLinks::KeysReferencing(*mPage.Controller(), mRows->Name());
    }
    return *mReferencingKeys;
}

// Returns true for a shortcut it knows even when the command then does nothing, for instance on a
// column without a key.
bool TableDataPanel::TableDataList_CursorShortcut(ListboxBase&, int64_t row, int column,
                                                  const std::string& shortcut) {
    if (shortcut == "Alt+Return") {
        GoToReferencedRow(row, column);
        return true;
    }
    if (shortcut == "Shift+Return") {
        OpenRecordView(row);
        return true;
    }
    return false;
}

// Tries the file first and falls back to the grid's cell when the row has no rowid, the panel is
// read-only or the read fails. Callers must allow for an empty result, as ReadRecord does with
// value_or.
std::optional<Variant> TableDataPanel::RowValue(int64_t row, const std::string& column) {
    ListboxBase& grid = *mTableDataList;
    const RowKey key = grid.Model().Key(row);
    // The file's value whole, by rowid (a cell may show a long one cut).
    Variant value;
    if (key.HasRowID() && mRows && !mReadOnly && mRows->ReadValue(key.rowid, column, value))
        return value;
    return FollowKey::CellValue(grid, row, GridColumnOf(column));
}

// Following a key can load other rows, and a load yields to the event loop where the tab may
// close, so the page is held until the return. RefusedWhileHeld is tested last since it shows a
// message, which an invalid cell should not cause. It also comes before Keys(), which would give
// an empty list while the connection is held.
void TableDataPanel::GoToReferencedRow(int64_t row, int column) {
    const auto keepAlive = mPage.KeepAlive();
    ListboxBase& grid = *mTableDataList;
    if (!mRows || !mPage.Controller() || IsLoading() || row < 0 || row >= grid.RowCount() ||
        column < 0 || column >= grid.ColumnCount() || mPage.RefusedWhileHeld())
        return;
    std::string why;
    // The callback can read any column of the row, so a key of several columns gets its other
    // values too, not just the one in the chosen cell.
    const std::optional<RowLinks::Target> target = FollowKey::Referenced(
        Keys(), grid.Model().ColumnName(column),
        [this, row](const std::string& c) { return RowValue(row, c); }, why);
    if (!target) {
        mPage.SetStatus("Not followed: " + why);
        return;
    }
    FollowTarget(*target);
}

// The common end of both directions: GoToReferencedRow and ShowReferencingMenu hand their target
// here. When no view can be made of it, nothing is followed, and ViewOf has the callback for
// putting a text in the status line.
void TableDataPanel::FollowTarget(const RowLinks::Target& target) {
    const std::optional<TableView> view = FollowKey::ViewOf(
        *mPage.Controller(), target, [this](const std::string& text) { mPage.SetStatus(text); });
    if (view && mPage.FollowLink)
        mPage.FollowLink(*view);
}

// Works in three stages: the targets are built here, a thread counts their rows, and a timer then
// opens the menu. The method returns before the counts are known. The IsCountingLinks test keeps a
// second call from clearing mCounted while the thread is still walking through it.
void TableDataPanel::ShowReferencingRows(int64_t row) {
    const auto keepAlive = mPage.KeepAlive();
    ListboxBase& grid = *mTableDataList;
    if (!mRows || !mPage.Controller() || IsLoading() || IsCountingLinks() || row < 0 ||
        row >= grid.RowCount())
        return;
    // A copy rather than a reference, so that the list outlasts a reset of the cache by StopLinks.
    const std::vector<RowLinks::Link> keys = ReferencingKeys();
    if (keys.empty()) {
        mPage.SetStatus("No table references " + mRows->Name());
        return;
    }
    if (mPage.RefusedWhileHeld())
        return;
    // The targets, from the row's values of each key's parent columns.
    mCounted.clear();
    // mCounted and mCountedKeys run in parallel: entry i of one belongs to entry i of the other.
    // They are cleared together and filled together, and the menu relies on that.
    mCountedKeys.clear();
    std::string why;
    for (const RowLinks::Link& link : keys) {
        std::vector<Variant> values;
        for (const std::string& c : link.parentColumns)
            if (std::optional<Variant> v = RowValue(row, c))
                values.push_back(std::move(*v));
        // A key for which no target can be made is left out. Its reason in why is shown only if no
        // key at all gives a target. The count starts at -1, which stands for not counted.
        if (std::optional<RowLinks::Target> t = RowLinks::ChildTarget(link, values, why)) {
            mCounted.push_back({std::move(*t), -1});
            mCountedKeys.push_back(link);
        }
    }
    if (mCounted.empty()) {
        mPage.SetStatus("No rows reference this row: " + why);
        return;
    }
    // A count without an index on the key reads the whole child table: on
    // the thread, which the engine's progress calls yield, holding the
    // connection so that no edit joins the reads meanwhile.
    DatabaseController::HoldingPtr hold =
        mPage.Controller()->Hold("a count of referencing rows", [this] {
            if (mLinkThread)
                mLinkThread->Kill();
        });
    if (!hold) {
        mPage.RefusedWhileHeld();
        return;
    }
    mPage.SetStatus("Counting the rows that reference this row\xE2\x80\xA6");
    mLinkThread = std::make_shared<Thread>();
    // The hold ends with the counts (a kill lets it go with the thread).
    mLinkThread->RunEvent = [this, hold]() mutable {
        for (auto& [target, count] : mCounted) {
            // A failed count becomes -1 and not 0, so the menu can tell "not counted" from "0
            // rows".
            count = RowLinks::Count(*mPage.Controller(), target).value_or(-1);
            Cooperative::YieldPoint();
        }
        // Let go before the timer is armed, so that this count no longer holds the connection when
        // a choice in the menu follows its target.
        hold.reset();
        if (!mCountedTimer) {
            mCountedTimer = std::make_shared<Timer>();
            mCountedTimer->SetPeriod(0);
            mCountedTimer->Action = [this] { ShowReferencingMenu(); };
        }
        mCountedTimer->SetMode(Timer::kModeSingle);
    };
    mLinkThread->Run();
}

// Builds one item for each counted key and follows the one chosen. Counts of 3, 1, 0 and -1 show
// as "3 rows", "1 row", "0 rows" and "not counted". The last two are disabled, and the status says
// 4 rows, since the -1 is added as 0.
void TableDataPanel::ShowReferencingMenu() {
    const auto keepAlive = mPage.KeepAlive();
    auto menu = MenuItem::Create();
    int64_t total = 0;
    for (size_t i = 0; i < mCounted.size(); ++i) {
        const auto& [target, count] = mCounted[i];
        const RowLinks::Link& link = mCountedKeys[i];
        std::string text = RowLinks::Describe(link.child, link.childColumns) + ": ";
        text += count < 0    ? std::string("not counted")
                : count == 1 ? std::string("1 row")
                             : std::to_string(count) + " rows";
        MenuItemPtr item = MenuItem::Create(text);
        item->Enabled = count > 0;
        item->Tag = Variant(kCountedTag + std::to_string(i));
        menu->Append(item);
        total += std::max<int64_t>(count, 0);
    }
    mPage.SetStatus(total == 1 ? std::string("1 row references this row")
                               : std::to_string(total) + " rows reference this row");
    // At the pointer, where the row's menu was.
    const MenuItemPtr chosen = menu->PopUp();
    if (!chosen || !chosen->Enabled)
        return;
    const std::string tag = chosen->Tag.StringValue();
    if (tag.rfind(kCountedTag, 0) != 0)
        return;
    // The tag "counted:2" loses its 8 characters of prefix and gives entry 2 of mCounted. The
    // index is tested against the list's present size before it is used.
    const size_t i = size_t(std::stoul(tag.substr(std::char_traits<char>::length(kCountedTag))));
    if (i < mCounted.size())
        FollowTarget(mCounted[i].first);
}

// Adds the three commands for the cell at mRow and mColumn, the same cell RunLinkCommand acts on.
// They are added in any case and disabled where they can't apply. The cell test comes first in
// each condition, so the model is not asked about a place outside the grid.
void TableDataPanel::AppendLinkCommands(const MenuItemPtr& menu) {
    const ListboxBase& grid = *mTableDataList;
    const int64_t row = mRow;
    const int column = int(mColumn);
    const bool cell =
        row >= 0 && row < grid.RowCount() && column >= 0 && column < grid.ColumnCount();
    const bool key = cell && !IsLoading() &&
                     !RowLinks::KeysWithColumn(Keys(), grid.Model().ColumnName(column)).empty();
    // Enabled means that some table has a key to this one, not that rows reference this row:
    // finding that out takes the count. A pending row is excluded because it is not in the table
    // yet.
    const bool referenced = cell && !IsLoading() && !IsCountingLinks() &&
                            !ReferencingKeys().empty() && !grid.Model().Key(row).IsPending();
    menu->Append(MenuItem::Create("-"));
    MenuItemPtr go = MenuItem::Create(LinkCommand::GoToReferencedRow);
    go->Enabled = key;
    menu->Append(go);
    MenuItemPtr back = MenuItem::Create(LinkCommand::RowsReferencingThis);
    back->Enabled = referenced;
    menu->Append(back);
    MenuItemPtr record = MenuItem::Create(LinkCommand::RecordView);
    record->Enabled = cell && !IsLoading() && !grid.Model().Key(row).IsPending();
    menu->Append(record);
}

// Returns true once the item is recognised, whether or not its command could do anything, and
// false for an item that is not one of these three.
bool TableDataPanel::RunLinkCommand(const MenuItemPtr& item) {
    if (item->Text == LinkCommand::GoToReferencedRow)
        GoToReferencedRow(mRow, int(mColumn));
    else if (item->Text == LinkCommand::RowsReferencingThis)
        ShowReferencingRows(mRow);
    else if (item->Text == LinkCommand::RecordView)
        OpenRecordView(mRow);
    else
        return false;
    return true;
}

// Takes down what ShowView needs to restore the same rows. Columns are recorded by name, not by
// number, so a view can still be applied when the grid's columns stand in another order.
TableView TableDataPanel::CurrentView() const {
    const ListboxBase& grid = *mTableDataList;
    TableView view;
    view.table = mRows ? mRows->Name() : std::string();
    view.filterOn = mFilterCheck->Value();
    view.filterColumn = FilterColumn();
    view.filterText = mFilterValueField->Text();
    for (int i = 0; grid.HasFilterRow() && i < grid.ColumnCount(); ++i) {
        std::string typed = grid.FilterText(i);
        // Trimming only decides whether the filter counts as blank. The text is kept as it was
        // typed.
        if (!Text::Trim(typed).empty())
            view.columnFilters.emplace_back(grid.Model().ColumnName(i), typed);
    }
    view.sortColumn = mSortColumn;
    view.sortDirection = mSortDirection;
    const GridPlace place = ShownPlace();
    view.scroll = place.scroll;
    view.row = place.row;
    view.rowid = place.rowid;
    view.column = place.column >= 0 ? grid.Model().ColumnName(place.column) : std::string();
    return view;
}

// The reverse of CurrentView. Filter, sort order and place are all set before LoadData, so the
// load starts with the whole view in force. The page is not held here:
// TableDetailsScreen::ShowView does that.
void TableDataPanel::ShowView(const TableView& view) {
    ListboxBase& grid = *mTableDataList;
    grid.EndEditing(true);
    // The filter as the view has it, shown in its controls.
    mFilterCheck->SetValue(view.filterOn);
    grid.SetFilterRow(view.filterOn);
    mColumnMenu->SetEnabled(view.filterOn);
    mFilterValueField->SetEnabled(view.filterOn);
    // Stays -1 when the view's filter column is not among the present ones, which leaves no column
    // chosen.
    int chosen = -1;
    for (size_t i = 0; i < mFilterColumns.size() && chosen < 0; ++i)
        if (mFilterColumns[i] == view.filterColumn)
            chosen = int(i);
    ChooseFilterColumn(chosen);
    mFilterValueField->SetText(view.filterText);
    // A view lists just the filters that were not blank, so all of them are emptied first.
    // Otherwise a filter typed since would stay and narrow the restored rows.
    for (int i = 0; i < grid.ColumnCount(); ++i)
        grid.SetFilterText(i, "");
    for (const auto& [name, expression] : view.columnFilters)
        if (const int c = GridColumnOf(name); c >= 0)
            grid.SetFilterText(c, expression);
    mSortColumn = view.sortColumn;
    mSortDirection = view.sortDirection;
    // The cursor goes to its row once the rows are there.
    GridPlace place;
    place.scroll = view.scroll;
    place.row = view.row;
    // Without a rowid, which a read-only panel doesn't use, the place rests on the row number and
    // scroll position.
    place.rowid = mReadOnly ? std::nullopt : view.rowid;
    place.column = std::max(0, GridColumnOf(view.column));
    mPlaceToKeep = place;
    LoadData();
    grid.SetFocus();
}

// ---- the record view

void TableDataPanel::OpenRecordView(int64_t row) {
    const auto keepAlive = mPage.KeepAlive();
    ListboxBase& grid = *mTableDataList;
    if (!mRows || IsLoading() || row < 0 || row >= grid.RowCount())
        return;
    if (grid.Model().Key(row).IsPending()) {
        mPage.SetStatus("The row is not in the table yet: it shows as a record once it is");
        return;
    }
    // What was typed into a cell goes in first.
    grid.EndEditing(true);
    if (mRecordView && mRecordView->IsOpen()) {
        mRecordView->ShowRow(row);
        mRecordView->Show();
        return;
    }
    RecordViewWindow::Source source;
    source.table = mRows->Name();
    source.editable = RowsEditable() && !(mPage.Controller() && mPage.Controller()->IsReadOnly());
    source.rowCount = [this] { return mTableDataList->RowCount(); };
    source.read = [this](int64_t r) { return ReadRecord(r); };
    source.write = [this](int64_t r, const RecordField& f, const Variant& v) {
        return WriteRecordValue(r, f, v);
    };
    source.follow = [this](int64_t r, const RecordField& f) { GoToReferencedRow(r, f.gridColumn); };
    source.saveValue = [this](int64_t r, const RecordField& f) { SaveCellToFile(r, f.gridColumn); };
    source.loadValue = [this](int64_t r, const RecordField& f) {
        LoadCellFromFile(r, f.gridColumn);
    };
    source.reference = [this](int64_t r, const RecordField& f, const Variant& v) {
        return ReferenceLabel(r, f.column, v);
    };
    source.select = [this](int64_t r) {
        // With no cursor column, which is a negative number, the cursor goes to column 0.
        mTableDataList->SetCursor(r, std::max(0, mTableDataList->CursorColumn()));
    };
    mRecordView = Window::New<RecordViewWindow>(std::move(source));
    mRecordView->ShowRow(row);
    mRecordView->Show();
}

// Gives one field for each grid column, or nothing if the row is outside the grid or a stored
// value can't be read: a record is not returned in part.
std::optional<std::vector<RecordField>> TableDataPanel::ReadRecord(int64_t row) {
    using Kind = TableRows::StoredValue::Kind;
    ListboxBase& grid = *mTableDataList;
    if (!mRows || row < 0 || row >= grid.RowCount())
        return std::nullopt;
    // Taken once before the loop. The loop yields after each column, and with the key fixed the
    // stored values keep coming from the same rowid.
    const RowKey key = grid.Model().Key(row);
    std::vector<RecordField> fields;
    for (int c = 0; c < grid.ColumnCount(); ++c) {
        RecordField f;
        f.column = grid.Model().ColumnName(c);
        f.gridColumn = c;
        if (key.HasRowID() && !mReadOnly) {
            // As the cell's editor opens it: whole up to what it edits.
            if (!mRows->ReadStoredValue(key.rowid, f.column, CellEditing::EditableBytes, f.stored))
                return std::nullopt;
        } else {
            // Without a stored value to read, kind and size are derived from the variant. Ten
            // bytes of data give Blob and size 10, the text "abc" gives Text and size 3. A type
            // not tested for counts as Text.
            const Variant v = RowValue(row, f.column).value_or(Variant());
            f.stored.value = v;
            f.stored.kind = v.IsNil()                              ? Kind::Null
                            : v.IsInteger()                        ? Kind::Integer
                            : v.GetType() == Variant::Type::Double ? Kind::Real
                            : v.GetType() == Variant::Type::Data   ? Kind::Blob
                                                                   : Kind::Text;
            f.stored.size = int64_t(v.GetType() == Variant::Type::Data ? v.DataValue().size()
                                                                       : v.StringValue().size());
        }
        if (!RowLinks::KeysWithColumn(Keys(), f.column).empty() && mPage.Controller()) {
            f.key = true;
            f.reference = ReferenceLabel(row, f.column, std::nullopt);
        }
        fields.push_back(std::move(f));
        Cooperative::YieldPoint();
    }
    return fields;
}

// Describes the parent row a column refers to, using the first key that contains the column. A
// typed value stands in for that column alone: for a key on a and b, with 5 typed into a and 7
// stored in b, the parent looked for is 5, 7.
std::string TableDataPanel::ReferenceLabel(int64_t row, const std::string& column,
                                           const std::optional<Variant>& typed) {
    const std::vector<RowLinks::Link> keys = RowLinks::KeysWithColumn(Keys(), column);
    if (keys.empty() || !mPage.Controller())
        return std::string();
    std::vector<Variant> values;
    for (const std::string& kc : keys.front().childColumns)
        values.push_back(typed && Text::EqualsIgnoreCase(kc, column)
                             ? *typed
                             : RowValue(row, kc).value_or(Variant()));
    std::string why;
    const auto target = RowLinks::ParentTarget(keys.front(), values, why);
    if (!target)
        return std::string();
    if (std::optional<std::string> label = RowLinks::RowLabel(*mPage.Controller(), *target))
        return *label;
    // A failed count is taken as 1, so "(no such row)" appears only when the count really gave 0.
    // A parent that exists but has no label gives an empty text.
    if (RowLinks::Count(*mPage.Controller(), *target).value_or(1) == 0)
        return "(no such row)";
    return std::string();
}

// Writes one field of the record view to the file. It returns true only when the value was
// written, and each refusal or failure returns false.
bool TableDataPanel::WriteRecordValue(int64_t row, const RecordField& field, const Variant& value) {
    const auto keepAlive = mPage.KeepAlive();
    ListboxBase& grid = *mTableDataList;
    const int column = field.gridColumn;
    // The field carries the column number from when the record was read. Comparing the name as
    // well keeps the value out of another column if the grid's columns have changed since.
    if (!StoredCell(row, column) || grid.Model().ColumnName(column) != field.column) {
        mPage.SetStatus("The record was not written: its row is not shown in the grid now");
        return false;
    }
    if (mPage.RefusedWhileHeld())
        return false;
    grid.EndEditing(true);
    // Read after EndEditing, which may itself write a cell of this row.
    const int64_t rowid = grid.Model().Key(row).rowid;
    // UpdateCell can put another rowid here. Old and new both go to CellWritten, and they are
    // equal when the row kept its rowid.
    int64_t newRowID = rowid;
    // Written only while the file holds what the field opened on.
    if (!mRows->UpdateCell(rowid, field.column, value, newRowID, &field.stored)) {
        // The special cases come before the general error. A locked file hands the value to
        // KeepBlockedWrite, and a row changed meanwhile has its own report. For the rest the
        // status is always set, while message boxes are left out when the page is quiet. A row
        // that is gone also causes a reload.
        if (mRows->Locked()) {
            KeepBlockedWrite(row, column, value, &field.stored);
            return false;
        }
        if (mRows->RowChanged()) {
            ReportRowChanged(row, rowid);
            return false;
        }
        mPage.SetStatus(std::string("Error updating row: ") + mRows->ErrorMessage());
        if (mRows->RowGone()) {
            if (!mPage.Quiet())
                MessageBox::ShowError(TableRows::RowGoneMessage);
            LoadData();
        } else if (!mPage.Quiet()) {
            MessageBox::ShowError("\"" + field.column +
                                  "\" was not written: " + mRows->ErrorMessage());
        }
        return false;
    }
    CellWritten(row, rowid, newRowID, field.column, false);
    return true;
}

void TableDataPanel::RecordViewRowsLoaded() {
    if (!mRecordView || !mRecordView->IsOpen())
        return;
    // The load's thread hands it to the main thread, where the window may
    // close.
    if (!mRecordTimer) {
        mRecordTimer = std::make_shared<Timer>();
        mRecordTimer->SetPeriod(0);
        mRecordTimer->Action = [this] { ShowRecordRowAgain(); };
    }
    mRecordTimer->SetMode(Timer::kModeSingle);
}

// Tests everything again, because the window may have closed or another load begun between arming
// the timer and its firing.
void TableDataPanel::ShowRecordRowAgain() {
    const auto keepAlive = mPage.KeepAlive();
    if (!mRecordView || !mRecordView->IsOpen() || IsLoading())
        return;
    // Rows count from 0: with 5 rows left, a record on row 4 is read again, while one on row 5 has
    // lost its row and the window closes.
    if (mRecordView->Row() < mTableDataList->RowCount())
        mRecordView->Reload();
    else
        mRecordView->CloseWindow(true);
}

// True also when no record view is open, as there is nothing to save then. False means that
// SaveChanges did not succeed.
bool TableDataPanel::RecordViewSaved() {
    return !mRecordView || !mRecordView->IsOpen() || mRecordView->SaveChanges();
}
