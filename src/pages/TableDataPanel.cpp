#include "pages/TableDataPanel.h"

#include "db/ChangeHistory.h"
#include "db/CsvFieldValue.h"
#include "db/GlobalHelpers.h"
#include "db/ValueText.h"
#include "pages/CellEditing.h"
#include "pages/GridLoader.h"
#include "pages/TableDetailsScreen.h"
#include "pages/TablePanelSupport.h"
#include "platform/FolderItem.h"
#include "platform/GridModel.h"
#include "platform/NumberText.h"
#include "platform/Text.h"
#include "platform/VisibleText.h"
#include "platform/Yield.h"
#include "platform/gui/Clipboard.h"
#include "platform/gui/FileDialogs.h"
#include "platform/gui/Keys.h"
#include "platform/gui/Listbox.h"
#include "platform/gui/MessageBox.h"
#include "prefs/PreferencesModule.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

namespace {

// A load shows every column of the object (TableRows reads those past the
// engine's limit of fields row by row).
constexpr int kEveryColumn = std::numeric_limits<int>::max();

// What the status says of a write another program's lock keeps pending.
const char* const kBlockedNote =
    ": the change is pending. It is written once the lock is gone, or by Commit.";

// The leading number of a text, as the row limit reads it: blanks, a sign,
// digits, a fraction and an exponent; 0 when the text starts otherwise.
double LeadingNumber(const std::string& text) {
    double d = 0;
    NumberText::Parse(text, d);
    return d;
}

} // namespace

TableDataPanel::TableDataPanel(TableDetailsScreen& page, TabPanel& tabs, int panel) : mPage(page) {
    using TablePanelSupport::Place;
    mTableDataList = Place<ListboxBase>(tabs, panel, "TableDataList", {0, 127, 577, 185}, "LTRB");
    TablePanelSupport::SetUpGrid(*mTableDataList, 1, "", {" "}, true, true);
    mTableDataList->CellAction = [this](int64_t r, int c) {
        TableDataList_CellAction(*mTableDataList, r, c);
    };
    mTableDataList->CellKeyDown = [this](int64_t r, int c, const std::string& key) {
        return TableDataList_CellKeyDown(*mTableDataList, r, c, key);
    };
    mTableDataList->CellClick = [this](int64_t r, int c, int x, int y) {
        return TableDataList_CellClick(*mTableDataList, r, c, x, y);
    };
    mTableDataList->Change = [this] { TableDataList_Change(*mTableDataList); };
    mTableDataList->CellFullText = [this](int64_t r, int c, std::string& text) {
        return TableDataList_CellFullText(*mTableDataList, r, c, text);
    };
    mTableDataList->DoubleClick = [this] { TableDataList_DoubleClick(*mTableDataList); };
    mTableDataList->ConstructContextualMenu = [this](const MenuItemPtr& base, int x, int y) {
        return TableDataList_ConstructContextualMenu(*mTableDataList, base, x, y);
    };
    mTableDataList->ContextualMenuAction = [this](const MenuItemPtr& item) {
        return TableDataList_ContextualMenuAction(*mTableDataList, item);
    };
    mTableDataList->SetCellSelection(true);
    mTableDataList->CellsAreValues = true;
    mTableDataList->SetHeadingsClickable(true);
    mTableDataList->HeadingClick = [this](int c) {
        TableDataList_HeadingClick(*mTableDataList, c);
    };
    mTableDataList->EditKey = [this](int64_t r, int c) {
        TableDataList_EditKey(*mTableDataList, r, c);
    };
    mTableDataList->FilterAction = [this](int) {
        const auto keepAlive = mPage.KeepAlive();
        // What was typed is kept before the rows load again, as for a sort.
        if (mPage.FinishTypedInput())
            LoadData();
    };
    mTableDataList->DeleteKey = [this] { DeleteSelected(); };
    // Ctrl+V on the cell cursor, and Edit > Paste while the grid has the focus.
    mTableDataList->BindMenuHandler("EditPaste", [this] {
        PasteCells();
        return true;
    });

    mLimitRowsCheck = Place<CheckBox>(tabs, panel, "LimitRowsCheck", {20, 40, 73, 20}, "LT");
    mLimitRowsCheck->SetCaption("Limit to ");
    mLimitRowsCheck->SetValue(true);
    mLimitRowsCheck->Action = [this] { LimitRowsCheck_Action(*mLimitRowsCheck); };

    mRowLimitField = Place<TextField>(tabs, panel, "RowLimitField", {105, 39, 46, 22}, "LT");
    mRowLimitField->SetText(std::to_string(PreferencesModule::DefaultRowLimit()));

    mStaticText1 = Place<Label>(tabs, panel, "StaticText1", {163, 39, 44, 20}, "LT");
    mStaticText1->SetText("rows");
    mStaticText2 = Place<Label>(tabs, panel, "StaticText2", {258, 71, 107, 20}, "LT");
    mStaticText2->SetText("containing value");

    mFilterCheck = Place<CheckBox>(tabs, panel, "FilterCheck", {20, 70, 100, 20}, "LT");
    mFilterCheck->SetCaption("Filter on");
    mFilterCheck->SetValue(false);
    mFilterCheck->Action = [this] { FilterCheck_Action(*mFilterCheck); };

    mFilterValueField =
        Place<TextField>(tabs, panel, "FilterValueField", {370, 69, 187, 22}, "LTR");
    mFilterValueField->SetEnabled(false);

    mColumnMenu = Place<PopupMenu>(tabs, panel, "ColumnMenu", {105, 69, 141, 20}, "LT");
    mColumnMenu->SetEnabled(false);
    // "Limit to [50] rows", "Filter on [column] containing value [text]":
    // each field is named by what comes before it.
    mLimitRowsCheck->SetBuddy(mRowLimitField);
    mFilterCheck->SetBuddy(mColumnMenu);
    mStaticText2->SetBuddy(mFilterValueField);

    mLoadDataButton = Place<BevelButton>(tabs, panel, "LoadDataButton", {20, 101, 80, 22}, "LT");
    mLoadDataButton->SetCaption("&Load");
    mLoadDataButton->SetTabStop(false);
    mLoadDataButton->Action = [this] { LoadDataButton_Action(*mLoadDataButton); };

    mDataActionBar = Place<ActionBar>(tabs, panel, "DataActionBar", {0, 310, 577, 22}, "LRB");
    mDataActionBar->hasAddButton = true;
    mDataActionBar->hasRemovebutton = true;
    mDataActionBar->hasActionMenu = true;
    mDataActionBar->hasResizeThumb = false;
    mDataActionBar->minimumWidth = 0;
    mDataActionBar->maximumWidth = 0;
    mDataActionBar->RemoveButtonPressed = [this] {
        DataActionBar_RemoveButtonPressed(*mDataActionBar);
    };
    mDataActionBar->AddButtonPressed = [this] { DataActionBar_AddButtonPressed(*mDataActionBar); };
    mDataActionBar->ActionButtonAction = [this] {
        DataActionBar_ActionButtonAction(*mDataActionBar);
    };

    mEditDataButton = Place<BevelButton>(tabs, panel, "EditDataButton", {112, 101, 80, 22}, "LT");
    mEditDataButton->SetCaption("&Edit");
    mEditDataButton->SetTabStop(false);
    mEditDataButton->Action = [this] { EditDataButton_Action(*mEditDataButton); };
    MakeLinkControls(tabs, panel);
}

void TableDataPanel::ResetOrder() {
    mSortColumn.clear();
    mSortDirection = 0;
    for (int i = 0; i < mTableDataList->ColumnCount(); ++i)
        mTableDataList->SetFilterText(i, "");
}

void TableDataPanel::SetObject(const DBObject& table) {
    // Which rowid alias reads and writes the rows, if any. A load of the
    // rows before reads through the old object: it stops first.
    StopLoad();
    StopLinks();
    mRows = std::make_shared<TableRows>(mPage.Controller(), table.Name, table.Type);
    mReadOnly = mRows->IsReadOnly();
    // Rows that can be read again by their rowid leave the whole text of a
    // huge value in the file until it is needed.
    mTableDataList->KeepFullTexts = mReadOnly;
}

void TableDataPanel::ShowEditable(bool view) {
    if (view)
        mViewSeen = true;
    const bool readOnlyFile = FileReadOnly();
    bool editable = !mReadOnly && !mViewSeen && !readOnlyFile;
    mEditDataButton->SetEnabled(editable);
    // The button says why it is off in a read-only file.
    mEditDataButton->SetHelpTag(readOnlyFile ? mPage.Controller()->ReadOnlyReason()
                                             : std::string());
    // A read-only file's rows keep the menu of what reads them (Copy, Copy
    // As, Save to File...), its writing commands off.
    mDataActionBar->hasActionMenu = editable || (readOnlyFile && !mReadOnly && !mViewSeen);
    mDataActionBar->hasAddButton = editable;
    mDataActionBar->hasRemovebutton = editable;
}

bool TableDataPanel::FileReadOnly() const {
    return mPage.Controller() && mPage.Controller()->IsReadOnly();
}

void TableDataPanel::KeepPlace() {
    mPlaceToKeep = ShownPlace();
}

void TableDataPanel::Stop() {
    StopLoad();
    StopLinks();
    if (mSaveValueThread)
        mSaveValueThread->Kill();
}

void TableDataPanel::ClearFilterColumns() {
    mColumnMenu->DeleteAllRows();
    mFilterColumns.clear();
}

int TableDataPanel::AddFilterColumn(const std::string& name) {
    // The menu shows names from the file with their escapes; the filter
    // keeps the name itself.
    mColumnMenu->AddRow(VisibleText::Of(name));
    mFilterColumns.push_back(name);
    return mColumnMenu->ListCount() - 1;
}

void TableDataPanel::ChooseFilterColumn(int index) {
    // The filter always names a column: the one chosen before, else the first.
    if (mColumnMenu->ListCount() > 0)
        mColumnMenu->SetListIndex(index >= 0 ? index : 0);
}

void TableDataPanel::PresetColumns(const std::vector<DBColumnPtr>& columns) {
    if (mTableDataList->RowCount() != 0)
        return;
    const int n = int(columns.size()) - 1;
    mTableDataList->SetColumnCount(n + 1);
    // The headings come with the columns' identities, as a load gives them:
    // a row typed into the empty grid is inserted by these names.
    std::vector<GridColumn> identities;
    for (int i = 0; i <= n; ++i) {
        const DBColumn& column = *columns[size_t(i)];
        mTableDataList->SetHeading(i, column.Name);
        mTableDataList->SetColumnWidth(i, "100");
        identities.push_back({column.Name, i, column.Type});
        Cooperative::YieldPoint();
    }
    mTableDataList->Model().SetColumns(std::move(identities));
    mTableDataList->Model().SetKeyedByRowID(!mReadOnly);
}

TableDataPanel::GridPlace TableDataPanel::ShownPlace() const {
    const ListboxBase& grid = *mTableDataList;
    GridPlace place;
    place.scroll = grid.ScrollPosition();
    place.row = grid.ListIndex();
    place.column = grid.CursorColumn();
    const RowKey key = grid.Model().Key(place.row);
    if (!mReadOnly && key.HasRowID())
        place.rowid = key.rowid;
    return place;
}

void TableDataPanel::RestorePlace(const GridPlace& place) {
    ListboxBase& grid = *mTableDataList;
    int64_t row = -1;
    if (place.rowid) {
        for (int64_t r = 0; r < grid.RowCount() && row < 0; ++r) {
            if (grid.Model().Key(r) == RowKey::Of(*place.rowid))
                row = r;
            Cooperative::YieldPoint();
        }
    } else if (place.row >= 0 && place.row < grid.RowCount()) {
        row = place.row;
    }
    if (row >= 0)
        grid.SetCursor(row, std::clamp(place.column, 0, std::max(0, grid.ColumnCount() - 1)));
    // The first row shown stays where it was (the cursor's move may have
    // scrolled the grid to it).
    grid.SetScrollPosition(std::min(place.scroll, std::max<int64_t>(0, grid.RowCount() - 1)));
}

// ------------------------------------------------------------------ rows

std::string TableDataPanel::FilterColumn() const {
    const int i = mColumnMenu->ListIndex();
    return i >= 0 && size_t(i) < mFilterColumns.size() ? mFilterColumns[size_t(i)]
                                                       : mColumnMenu->Text();
}

TableRows::Selection TableDataPanel::DataSelection() const {
    TableRows::Selection selection;
    if (mLimitRowsCheck->Value()) {
        double d = LeadingNumber(mRowLimitField->Text());
        // Beyond the 64-bit range there is no limit to speak of.
        if (d >= 1 && d < 9.2e18)
            selection.limit = int64_t(std::trunc(d));
    }
    if (mFilterCheck->Value()) {
        selection.filtered = true;
        selection.filterColumn = FilterColumn();
        selection.filterText = mFilterValueField->Text();
        // The fields under the headings, each on its column.
        const ListboxBase& grid = *mTableDataList;
        for (int i = 0; grid.HasFilterRow() && i < grid.ColumnCount(); ++i) {
            std::string typed = grid.FilterText(i);
            if (!Text::Trim(typed).empty())
                selection.columnFilters.emplace_back(grid.Model().ColumnName(i), typed);
        }
    }
    if (!mSortColumn.empty() && mSortDirection != 0) {
        selection.sortColumn = mSortColumn;
        selection.sortDescending = mSortDirection < 0;
    }
    return selection;
}

std::string TableDataPanel::DataQuery() const {
    return mRows ? mRows->DataQuery(DataSelection(), kEveryColumn) : std::string();
}

std::vector<Variant> TableDataPanel::DataQueryParameters() const {
    return mRows ? mRows->DataQueryParameters(DataSelection()) : std::vector<Variant>();
}

void TableDataPanel::StopLoad() {
    if (mLoadThread) {
        // Unwinds the load at once (its record set finalizes).
        mLoadThread->Kill();
        mLoadThread.reset();
    }
}

void TableDataPanel::LoadData(bool noteReadOnly) {
    const auto keepAlive = mPage.KeepAlive();
    if (mPage.WaitsForConnection("LoadData", [this, noteReadOnly] { LoadData(noteReadOnly); }))
        return;
    StopLoad();
    ListboxBase& grid = *mTableDataList;
    grid.EndEditing(true);
    grid.SetListIndex(-1);
    mSession.Pending().Clear();
    mDataStatus.clear();
    grid.DeleteAllRows();
    if (!mPage.Controller() || !mPage.Controller()->IsASQLiteDatabase() || !mPage.Table() || !mRows)
        return;
    // The page owns the thread and kills it before it goes, so the body
    // holds no reference to the page.
    // A refresh's place is given back once the rows have loaded whole.
    std::optional<GridPlace> place = std::exchange(mPlaceToKeep, std::nullopt);
    mLoadThread = std::make_shared<Thread>();
    mLoadThread->RunEvent = [this, noteReadOnly, place] {
        LoadRows(noteReadOnly);
        if (place && !mDataStatus.empty())
            RestorePlace(*place);
    };
    mLoadThread->Run();
}

void TableDataPanel::LoadRows(bool noteReadOnly) {
    ListboxBase& grid = *mTableDataList;
    // A value is read up to one byte past what a cell shows: one cut so is
    // still longer than the grid shows, so the grid cuts it too and asks for
    // the whole text (CellFullText) only when it is needed.
    std::unique_ptr<TableRows::Rows> rows =
        mRows->Select(DataSelection(), ListboxBase::DisplayTextLimit + 1, kEveryColumn);
    if (!rows) {
        mPage.SetStatus(std::to_string(mRows->ErrorCode()) + ": " + mRows->ErrorMessage());
        return;
    }
    // The grid's columns keep the widths LoadColumns gave them; rows that
    // can be edited carry their rowid.
    GridLoader::Settings settings;
    settings.tagRows = !mReadOnly;
    settings.yieldEachCell = true;
    GridLoader::Load(grid, *rows, settings);
    // The heading of the column the rows sort by shows the sort's mark.
    const int sortShown = mSortColumn.empty() ? -1 : grid.Model().ColumnNamed(mSortColumn);
    grid.SetSortMark(sortShown, sortShown >= 0 ? mSortDirection : 0);
    if (mRows->Error()) {
        // A step failed part-way: say so rather than show a short list as whole.
        mPage.SetStatus(std::to_string(mRows->ErrorCode()) + ": " + mRows->ErrorMessage());
        return;
    }
    ShowBlockedWrites();
    RecordViewRowsLoaded();
    ShowRowCount();
    if (mReadOnly && noteReadOnly)
        mPage.SetStatus(mDataStatus + " (read-only: " + mRows->ReadOnlyReason() + ")");
    else if (FileReadOnly() && noteReadOnly)
        mPage.SetStatus(mDataStatus + " (read-only: the file is open read-only)");
}

void TableDataPanel::ShowRowCount() {
    const ListboxBase& grid = *mTableDataList;
    int64_t c = grid.RowCount();
    if (c > 0 && !mReadOnly && !grid.Model().Key(c - 1).HasRowID())
        --c; // the new row typed at the end
    mDataStatus = std::to_string(c) + " row" + (c == 1 ? "" : "s");
    mPage.SetStatus(mDataStatus);
}

void TableDataPanel::LimitRowsCheck_Action(CheckBox& box) {
    if (box.Value()) {
        mRowLimitField->SetEnabled(true);
        mRowLimitField->SetFocus();
    } else {
        mRowLimitField->SetEnabled(false);
    }
}

void TableDataPanel::FilterCheck_Action(CheckBox& box) {
    // The fields under the headings show with the check.
    mTableDataList->SetFilterRow(box.Value());
    if (box.Value()) {
        mColumnMenu->SetEnabled(true);
        mFilterValueField->SetEnabled(true);
        mFilterValueField->SetFocus();
    } else {
        mColumnMenu->SetEnabled(false);
        mFilterValueField->SetEnabled(false);
    }
}

void TableDataPanel::TableDataList_HeadingClick(ListboxBase& grid, int column) {
    const auto keepAlive = mPage.KeepAlive();
    if (column < 0 || column >= grid.ColumnCount() || !mRows)
        return;
    // What was typed is kept before the rows load again; when it cannot
    // be saved the rows stay as they are.
    if (!mPage.FinishTypedInput())
        return;
    const std::string name = grid.Model().ColumnName(column);
    // Ascending, descending, then the table's own order.
    if (name != mSortColumn || mSortDirection == 0) {
        mSortColumn = name;
        mSortDirection = 1;
    } else if (mSortDirection > 0) {
        mSortDirection = -1;
    } else {
        mSortColumn.clear();
        mSortDirection = 0;
    }
    grid.SetSortMark(mSortDirection != 0 ? column : -1, mSortDirection);
    LoadData();
}

void TableDataPanel::TableDataList_EditKey(ListboxBase&, int64_t row, int column) {
    mRow = row;
    mColumn = column;
    EditData();
}

void TableDataPanel::LoadDataButton_Action(BevelButton&) {
    const auto keepAlive = mPage.KeepAlive();
    LoadData();
}

// ------------------------------------------------------------------ editing

bool TableDataPanel::TableDataList_CellClick(ListboxBase& grid, int64_t row, int column, int, int) {
    mRow = row;
    mColumn = column;
    // Ctrl+click on a key's cell follows the key.
    if (Keyboard::ControlKey() && !Keyboard::ShiftKey() && column >= 0 &&
        column < grid.ColumnCount() &&
        !RowLinks::KeysWithColumn(Keys(), grid.Model().ColumnName(column)).empty()) {
        GoToReferencedRow(row, column);
        return true;
    }
    return false;
}

void TableDataPanel::TableDataList_DoubleClick(ListboxBase&) {
    EditData();
}
void TableDataPanel::EditDataButton_Action(BevelButton&) {
    EditData();
}

void TableDataPanel::NoteReadOnly() {
    if (mRows)
        mPage.SetStatus("The rows of " + VisibleText::Of(mRows->Name()) +
                        " cannot be changed: " + mRows->ReadOnlyReason());
}

void TableDataPanel::EditData() {
    if (mReadOnly && !IsLoading())
        NoteReadOnly();
    if (mPage.IsView() || mReadOnly || IsLoading() || mPage.RefusedWhileReadOnly())
        return;
    if (mPage.RefusedWhileHeld())
        return;
    ListboxBase& grid = *mTableDataList;
    // A cell that is no longer there (after a reload) opens nothing.
    if (mRow < 0 || mRow >= grid.RowCount() || mColumn < 0 || mColumn >= grid.ColumnCount())
        return;
    grid.SetFocus();
    OpenCell(mRow, int(mColumn));
}

void TableDataPanel::OpenCell(int64_t row, int column) {
    ListboxBase& grid = *mTableDataList;
    if (row < 0 || row >= grid.RowCount() || column < 0 || column >= grid.ColumnCount())
        return;
    // End the open edit first: its comparison needs its own original text.
    grid.EndEditing(true);
    const GridModel& model = grid.Model();
    const RowKey key = model.Key(row);
    const std::string name = model.ColumnName(column);
    // A stored value opens as the file holds it: a BLOB or bytes that are
    // not text as hexadecimal digits, a long value on its first part, both
    // read-only; a new row's cells hold what was typed.
    TableRows::StoredValue stored;
    // A cell whose write waits for another program's lock opens on the
    // value that waits; its write still compares what the cell showed
    // before.
    const PendingRows::BlockedWrite* blocked =
        key.HasRowID() && mRows ? mSession.Pending().Blocked(mRows->Name(), key.rowid, name)
                                : nullptr;
    if (blocked) {
        const CellEditing::EditorPlan plan = mSession.OpenBlocked(row, column, *blocked);
        grid.EditCellShowing(row, column, plan.text, plan.readOnly, plan.placeholder);
        return;
    }
    if (key.HasRowID() && mRows &&
        mRows->ReadStoredValue(key.rowid, name, CellEditing::EditableBytes, stored)) {
        const CellEditing::EditorPlan plan = mSession.OpenStored(row, column, stored);
        grid.EditCellShowing(row, column, plan.text, plan.readOnly, plan.placeholder);
        if (plan.readOnly)
            mPage.SetStatus(plan.note);
        return;
    }
    // A stored value that cannot be read now (another program's exclusive
    // lock) is compared, when written, as the grid shows it.
    TableRows::StoredValue shown;
    const bool shownKnown = ShownValue(row, column, shown);
    mSession.OpenShown(row, column, grid.EditText(row, column), shownKnown ? &shown : nullptr,
                       grid.CellStyle(row, column) == Listbox::StyleNull);
    grid.EditCell(row, column);
}

bool TableDataPanel::TableDataList_CellKeyDown(ListboxBase& grid, int64_t row, int column,
                                               const std::string& key) {
    if (key.empty())
        return false;
    if (key[0] == '\t') {
        int64_t nextRow = row;
        int nextColumn = column + 1;
        if (nextColumn > grid.ColumnCount() - 1) {
            nextRow = row + 1 > grid.RowCount() - 1 ? 0 : row + 1;
            nextColumn = 0;
        }
        OpenCell(nextRow, nextColumn);
    } else if (key[0] == '\r') {
        grid.SetListIndex(row);
    }
    return false;
}

void TableDataPanel::TableDataList_CellAction(ListboxBase& grid, int64_t row, int column) {
    if (mReadOnly || FileReadOnly() || row < 0 || row >= grid.RowCount())
        return;
    // Only what the user typed is written: an editor left as it opened
    // changed nothing, whatever its text (a BLOB's digits, a long value's
    // first part).
    const bool changed =
        mSession.Changed(row, column, grid.EditChangedCell(), grid.FullCell(row, column));
    if (!grid.Model().Key(row).HasRowID()) {
        mSession.Pending().CellEdited(row, column, changed);
        return;
    }
    if (changed)
        WriteCell(row, column);
}

bool TableDataPanel::ReadStoredText(int64_t rowid, const std::string& column, std::string& text) {
    Variant value;
    if (!mRows || !mRows->ReadValue(rowid, column, value))
        return false;
    // The whole text: a BLOB's bytes, for copies and exports (which write
    // them as digits).
    text = GlobalHelpers::FormatValueForDisplay(value);
    return true;
}

bool TableDataPanel::ShownValue(int64_t row, int column, TableRows::StoredValue& shown) const {
    using Kind = TableRows::StoredValue::Kind;
    const ListboxBase& grid = *mTableDataList;
    shown = TableRows::StoredValue();
    if (row < 0 || row >= grid.RowCount() || column < 0 || column >= grid.ColumnCount() ||
        !grid.Model().Key(row).HasRowID())
        return false;
    const std::string_view exact = grid.CellExactView(row, column);
    const bool cut = grid.IsCut(row, column);
    switch (ValueText::Kind(grid.CellStyle(row, column))) {
    case ValueText::Kind::Null:
        shown.kind = Kind::Null;
        return true;
    case ValueText::Kind::Integer: {
        int64_t v = 0;
        shown.kind = Kind::Integer;
        shown.value = Variant(v);
        if (NumberText::Parse(exact, v) != exact.size())
            return false;
        shown.value = Variant(v);
        return true;
    }
    case ValueText::Kind::Real: {
        // The exact text reads back to the very double.
        double v = 0;
        shown.kind = Kind::Real;
        if (NumberText::Parse(exact, v) != exact.size())
            return false;
        shown.value = Variant(v);
        return true;
    }
    case ValueText::Kind::Text: {
        shown.kind = Kind::Text;
        if (!cut) {
            shown.value = Variant(std::string(exact));
            return true;
        }
        // A cut text shows its first bytes and an ellipsis.
        std::string_view first = grid.CellView(row, column);
        const std::string_view ellipsis = "\u2026";
        if (first.size() >= ellipsis.size() &&
            first.substr(first.size() - ellipsis.size()) == ellipsis)
            first.remove_suffix(ellipsis.size());
        shown.value = Variant(std::string(first));
        shown.partial = true;
        shown.size = -1;
        return true;
    }
    case ValueText::Kind::Blob: {
        shown.kind = Kind::Blob;
        if (!cut) {
            shown.value = Variant::FromData(std::string(exact));
            shown.size = int64_t(exact.size());
            return true;
        }
        // A cut BLOB keeps its first bytes and shows its size.
        shown.value = Variant::FromData(std::string(exact));
        shown.partial = true;
        shown.size = -1;
        const std::string_view text = grid.CellView(row, column);
        const size_t at = text.find('(');
        if (at != std::string_view::npos) {
            int64_t size = 0;
            bool digits = false;
            for (size_t i = at + 1; i < text.size(); ++i) {
                if (text[i] >= '0' && text[i] <= '9') {
                    size = size * 10 + (text[i] - '0');
                    digits = true;
                } else if (text[i] != ',' && text[i] != '.') {
                    break;
                }
            }
            if (digits)
                shown.size = size;
        }
        return true;
    }
    }
    return false;
}

TableRows::ShownRow TableDataPanel::ShownRowOf(int64_t row) const {
    const ListboxBase& grid = *mTableDataList;
    TableRows::ShownRow shown;
    for (int c = 0; c < grid.ColumnCount(); ++c) {
        TableRows::ShownCell cell{grid.Model().ColumnName(c), {}};
        if (ShownValue(row, c, cell.value))
            shown.push_back(std::move(cell));
    }
    return shown;
}

bool TableDataPanel::OpenedValue(int64_t row, int column, TableRows::StoredValue& shown) const {
    if (const TableRows::StoredValue* opened = mSession.OpenedStored(row, column)) {
        shown = *opened;
        return true;
    }
    return ShownValue(row, column, shown);
}

void TableDataPanel::ReportRowChanged(int64_t row, int64_t rowid) {
    mPage.SetStatus(std::string("Error updating row: ") + TableRows::RowChangedMessage);
    if (!mPage.Quiet())
        MessageBox::ShowError(std::string(TableRows::RowChangedMessage) +
                              ": nothing was written. The row shows what the file holds now.");
    ShowStoredRow(row, rowid);
}

bool TableDataPanel::ShowStoredRow(int64_t row, int64_t rowid) {
    ListboxBase& grid = *mTableDataList;
    std::unique_ptr<TableRows::Rows> rows =
        mRows->SelectRow(rowid, ListboxBase::DisplayTextLimit + 1, kEveryColumn);
    if (!rows || rows->IsEOF())
        return false;
    // Each column of the file fills the grid column of its name: a column
    // another program dropped or moved since the load moves no value into
    // another column's cell.
    const GridModel& model = grid.Model();
    for (int j = 0; j < rows->ColumnCount(); ++j) {
        const int c = model.ColumnNamed(rows->ColumnName(j));
        if (c >= 0 && c < grid.ColumnCount())
            grid.SetValueCell(row, c, {rows->Value(j), rows->IsCut(j), rows->CutSize(j)});
    }
    return true;
}

void TableDataPanel::ShowOriginalCell(int64_t row, int column) {
    if (mSession.OpenedOnNull())
        mTableDataList->SetValueCell(row, column, {Variant()});
    else
        mTableDataList->Cell(row, column, 1, mSession.OpenedText());
}

bool TableDataPanel::TableDataList_CellFullText(ListboxBase& grid, int64_t row, int column,
                                                std::string& text) {
    const RowKey key = grid.Model().Key(row);
    return key.HasRowID() && ReadStoredText(key.rowid, grid.Model().ColumnName(column), text);
}

void TableDataPanel::WriteCell(int64_t row, int column) {
    ListboxBase& grid = *mTableDataList;
    if (!mRows || mRows->IsReadOnly())
        return;
    const std::string name = grid.Model().ColumnName(column);
    const int64_t rowid = grid.Model().Key(row).rowid;
    // While a run holds the connection the edit would join its unit (and
    // the commit after it commit the run's half-done work): it is refused,
    // and the cell shows its text from before the edit.
    if (mPage.Controller() && mPage.Controller()->IsHeld()) {
        if (mSession.IsOpened(row, column))
            ShowOriginalCell(row, column);
        mPage.RefusedWhileHeld();
        return;
    }
    int64_t newRowID = rowid;
    // The write finds the value the editor opened on, or writes nothing.
    TableRows::StoredValue opened;
    const bool haveOpened = mSession.OpenedStored(row, column) != nullptr;
    if (haveOpened)
        opened = *mSession.OpenedStored(row, column);
    Variant value;
    if (!mSession.ValueFor(row, column, grid.FullCell(row, column), value)) {
        mPage.SetStatus("Error updating row: the text is not pairs of hexadecimal digits");
        ShowStoredRow(row, rowid);
        return;
    }
    const bool wasBlocked = mSession.Pending().Blocked(mRows->Name(), rowid, name) != nullptr;
    if (!mRows->UpdateCell(rowid, name, value, newRowID, haveOpened ? &opened : nullptr)) {
        // Another program's lock: the value waits, shown in its cell.
        if (mRows->Locked()) {
            KeepBlockedWrite(row, column, value, haveOpened ? &opened : nullptr);
            return;
        }
        // Refused for good: what waited for the lock is given up with it.
        if (wasBlocked) {
            mSession.Pending().Unblock(mRows->Name(), rowid, name);
            mPage.NotePendingChanged();
        }
        if (mRows->RowGone()) {
            // The grid no longer shows the file: it shows it again.
            mPage.SetStatus(std::string("Error updating row: ") + TableRows::RowGoneMessage);
            if (!mPage.Quiet())
                MessageBox::ShowError(TableRows::RowGoneMessage);
            LoadData();
            return;
        }
        if (mRows->RowChanged()) {
            ReportRowChanged(row, rowid);
            return;
        }
        mPage.SetStatus("Error updating row: " + mRows->ErrorMessage());
        // The row shows what the table holds (each value of its kind, a
        // NULL no text "NULL"), not the rejected text.
        if (!ShowStoredRow(row, rowid) && mSession.IsOpened(row, column))
            ShowOriginalCell(row, column);
        return;
    }
    CellWritten(row, rowid, newRowID, name, wasBlocked);
}

void TableDataPanel::CellWritten(int64_t row, int64_t rowid, int64_t newRowID,
                                 const std::string& name, bool wasBlocked) {
    if (wasBlocked) {
        mSession.Pending().Unblock(mRows->Name(), rowid, name);
        mPage.NotePendingChanged();
    }
    mSession.Pending().RowIDChanged(mRows->Name(), rowid, newRowID);
    // The key follows the row, should the edit have changed its rowid.
    mTableDataList->Model().SetKey(row, RowKey::Of(newRowID));
    // The row shows what the file holds now: the value as the column's
    // affinity stored it (a BLOB written from its digits as a BLOB), and
    // what another program changed in its other columns.
    ShowStoredRow(row, newRowID);
    mPage.CommitIfAuto();
}

void TableDataPanel::TableDataList_Change(ListboxBase& grid) {
    const auto keepAlive = mPage.KeepAlive();
    // The pending row is inserted when the user moves on to another row.
    mSession.Pending().SelectionChanged(grid.ListIndex());
}

int64_t TableDataPanel::PendingRowsHost::RowCount() const {
    return mPanel.mTableDataList->RowCount();
}

bool TableDataPanel::PendingRowsHost::InTable(int64_t row) const {
    return mPanel.mTableDataList->Model().Key(row).HasRowID();
}

PendingRows::Outcome TableDataPanel::PendingRowsHost::Insert(int64_t row,
                                                             const std::set<int>& typed) {
    return mPanel.InsertTypedRow(row, typed);
}

void TableDataPanel::PendingRowsHost::Inserted(int64_t) {
    mPanel.mPage.CommitIfAuto();
    // The count follows the row in.
    mPanel.ShowRowCount();
}

PendingRows::Outcome TableDataPanel::InsertTypedRow(int64_t row, const std::set<int>& typed) {
    ListboxBase& grid = *mTableDataList;
    if (!mRows)
        return PendingRows::Outcome::Nothing;
    // Not inserted while a run holds the connection: the row stays typed in
    // the grid, to be inserted when it is left again.
    if (mPage.RefusedWhileHeld())
        return PendingRows::Outcome::Refused;
    DatabaseRecord record;
    // A typed key goes in as typed; an untyped one is the database's to give.
    for (int i = 0; i <= grid.ColumnCount() - 1; ++i) {
        if (typed.count(i))
            record.Column(grid.Model().ColumnName(i), Variant(grid.FullCell(row, i)));
        Cooperative::YieldPoint();
    }
    int64_t rowid = 0;
    if (!mRows->InsertRow(record, rowid)) {
        if (!mPage.Quiet())
            MessageBox::ShowError(VisibleText::Of(mPage.Table()->Name) +
                                  " DB Error: " + mRows->ErrorMessage());
        return PendingRows::Outcome::Failed;
    }
    grid.Model().SetKey(row, RowKey::Of(rowid));
    // The row shows what the file holds: the key given, the defaults.
    ShowStoredRow(row, rowid);
    return PendingRows::Outcome::Inserted;
}

// The cell commands, as the grid's context menu and the action menu show them.
namespace CellCommand {
const char* const Edit = "Edit";
const char* const SetToNull = "Set to NULL";
const char* const EditAsHex = "Edit as Hexadecimal";
const char* const LoadFromFile = "Load from File\xE2\x80\xA6";
const char* const SaveToFile = "Save to File\xE2\x80\xA6";
const char* const Copy = "Copy";
const char* const CopyWithHeaders = "Copy with Headers";
const char* const Paste = "Paste";
const char* const DeleteRows = "Delete Rows";
} // namespace CellCommand

void TableDataPanel::TakeCommandCell() {
    const ListboxBase& grid = *mTableDataList;
    if (grid.IsEditing()) {
        mRow = grid.EditingRow();
        mColumn = grid.EditingColumn();
    } else if (grid.ListIndex() >= 0 && grid.CursorColumn() >= 0) {
        mRow = grid.ListIndex();
        mColumn = grid.CursorColumn();
    }
}

bool TableDataPanel::RowsEditable() const {
    return mRows && !mReadOnly && !FileReadOnly() && !mPage.IsView() && !IsLoading();
}

bool TableDataPanel::CanPaste() const {
    const ListboxBase& grid = *mTableDataList;
    return RowsEditable() && grid.ListIndex() >= 0 && grid.CursorColumn() >= 0 &&
           Clipboard::HasText();
}

void TableDataPanel::AppendCellCommands(const MenuItemPtr& menu) {
    const ListboxBase& grid = *mTableDataList;
    TakeCommandCell();
    const int64_t row = mRow;
    const int column = int(mColumn);
    const bool cell =
        row >= 0 && row < grid.RowCount() && column >= 0 && column < grid.ColumnCount();
    const bool stored = StoredCell(row, column);
    const uint8_t style = stored ? grid.CellStyle(row, column) : uint8_t(Listbox::StylePlain);
    const bool selection = !grid.SelectedRows().empty();
    auto add = [&](const char* text, bool enabled) {
        MenuItemPtr item = MenuItem::Create(text);
        item->Enabled = enabled;
        menu->Append(item);
    };
    add(CellCommand::Edit, RowsEditable() && cell);
    const bool writable = stored && !FileReadOnly();
    add(CellCommand::SetToNull, writable && style != Listbox::StyleNull);
    add(CellCommand::EditAsHex, writable && style == Listbox::StyleBlob);
    add(CellCommand::LoadFromFile, writable);
    add(CellCommand::SaveToFile, stored && !IsSavingValue());
    menu->Append(MenuItem::Create("-"));
    add(CellCommand::Copy, selection);
    add(CellCommand::CopyWithHeaders, selection);
    menu->Append(ListboxBase::CopyAsMenu(selection));
    add(CellCommand::Paste, CanPaste());
    menu->Append(MenuItem::Create("-"));
    add(CellCommand::DeleteRows, RowsEditable() && grid.ListIndex() >= 0);
    AppendLinkCommands(menu);
}

void TableDataPanel::RunCellCommand(const MenuItemPtr& item) {
    if (!item || !item->Enabled || RunLinkCommand(item))
        return;
    const std::string& text = item->Text;
    if (mTableDataList->CopyAsAction(item, mPage.Table() ? mPage.Table()->Name : "result"))
        return;
    if (Text::EqualsIgnoreCase(text, CellCommand::Edit))
        EditData();
    else if (text == CellCommand::SaveToFile)
        SaveCellToFile(mRow, int(mColumn));
    else if (text == CellCommand::Copy)
        mTableDataList->_EditCopy_Action();
    else if (text == CellCommand::CopyWithHeaders)
        mTableDataList->CopySelection(true);
    else if (text == CellCommand::Paste)
        PasteCells();
    else if (text == CellCommand::DeleteRows)
        DeleteSelected();
    else if (text == CellCommand::LoadFromFile)
        LoadCellFromFile(mRow, int(mColumn));
    else if (text == CellCommand::SetToNull)
        SetCellToNull(mRow, int(mColumn));
    else if (text == CellCommand::EditAsHex)
        EditCellAsHex(mRow, int(mColumn));
}

bool TableDataPanel::StoredCell(int64_t row, int column) const {
    const ListboxBase& grid = *mTableDataList;
    return mRows && !mReadOnly && !IsLoading() && row >= 0 && row < grid.RowCount() &&
           column >= 0 && column < grid.ColumnCount() && grid.Model().Key(row).HasRowID();
}

bool TableDataPanel::TableDataList_ConstructContextualMenu(ListboxBase&, const MenuItemPtr& base,
                                                           int, int) {
    AppendCellCommands(base);
    return true;
}

bool TableDataPanel::TableDataList_ContextualMenuAction(ListboxBase&, const MenuItemPtr& item) {
    RunCellCommand(item);
    return false;
}

void TableDataPanel::DataActionBar_ActionButtonAction(ActionBar& bar) {
    auto menu = MenuItem::Create();
    AppendCellCommands(menu);
    int x = 0, y = 0;
    bar.LocalToScreen(25, bar.Height() + 5, x, y);
    RunCellCommand(menu->PopUp(x, y));
}

void TableDataPanel::PasteCells() {
    const auto keepAlive = mPage.KeepAlive();
    ListboxBase& grid = *mTableDataList;
    if (!mReadOnly && !mPage.IsView() && mPage.RefusedWhileReadOnly())
        return;
    if (!RowsEditable() || !mPage.Controller() || !Clipboard::HasText())
        return;
    grid.EndEditing(true);
    const int64_t top = grid.ListIndex();
    const int left = grid.CursorColumn();
    if (top < 0 || left < 0 || mPage.RefusedWhileHeld())
        return;
    const std::vector<std::vector<ListboxBase::PastedField>> block =
        ListboxBase::PastedBlock(Clipboard::Text());
    size_t width = 0;
    for (const auto& fields : block)
        width = std::max(width, fields.size());
    if (width == 0)
        return;
    // The whole block goes in or none of it: it must fit, and every row it
    // covers must be one of the table's.
    if (top + int64_t(block.size()) > grid.RowCount() ||
        left + int64_t(width) > grid.ColumnCount()) {
        mPage.SetStatus("Nothing pasted: the block of " + std::to_string(block.size()) +
                        " \xC3\x97 " + std::to_string(width) +
                        " cells reaches past the grid's last row or column");
        return;
    }
    for (int64_t r = top; r < top + int64_t(block.size()); ++r)
        if (!grid.Model().Key(r).HasRowID()) {
            mPage.SetStatus("Nothing pasted: row " + std::to_string(r + 1) +
                            " is not in the table yet");
            return;
        }
    // One unit: each changed cell is written as an edit writes it, and a
    // failure takes back every cell written before it. One entry of the
    // change history.
    DatabaseController::Change change(*mPage.Controller(), ChangeKind::Paste,
                                      "Paste into " + mRows->Name());
    DatabaseController::Unit unit(*mPage.Controller());
    if (!unit.IsActive()) {
        mPage.SetStatus("Nothing pasted: " + mPage.Controller()->ErrorMessage());
        return;
    }
    std::vector<std::pair<int64_t, int64_t>> rowids; // grid row, rowid after
    int64_t changed = 0;
    bool keyWritten = false;
    for (size_t i = 0; i < block.size(); ++i) {
        const int64_t row = top + int64_t(i);
        int64_t rowid = grid.Model().Key(row).rowid;
        for (size_t j = 0; j < block[i].size(); ++j) {
            const std::string name = grid.Model().ColumnName(left + int(j));
            // Typed as the CSV import types a field for an existing table.
            const Variant value =
                CsvFieldValue::ValueOf(block[i][j].text, block[i][j].quoted, true);
            // A cell is written only while the file still holds what the
            // grid showed of it, as an edit is.
            TableRows::StoredValue shown;
            const bool haveShown = ShownValue(row, left + int(j), shown);
            bool holds = false;
            int64_t newRowID = rowid;
            const bool ok = mRows->Holds(rowid, name, value, holds) &&
                            (holds || mRows->UpdateCell(rowid, name, value, newRowID,
                                                        haveShown ? &shown : nullptr));
            if (ok && !holds)
                for (const std::string& k : mRows->KeyColumns())
                    keyWritten = keyWritten || Text::EqualsIgnoreCase(k, name);
            if (!ok) {
                unit.Undo();
                const bool gone = mRows->RowGone();
                const bool otherChange = !gone && mRows->RowChanged();
                mPage.SetStatus("Nothing pasted: " +
                                (gone              ? std::string(TableRows::RowGoneMessage)
                                 : otherChange     ? std::string(TableRows::RowChangedMessage)
                                 : mRows->Locked() ? std::string(DatabaseController::LockedMessage)
                                                   : mRows->ErrorMessage()));
                if (gone || otherChange) {
                    MessageBox::ShowError(gone ? std::string(TableRows::RowGoneMessage)
                                               : std::string(TableRows::RowChangedMessage) +
                                                     ": nothing was pasted. The rows show what the "
                                                     "file holds now.");
                    LoadData();
                } else if (keyWritten) {
                    // A key written before went back with the unit: the
                    // rows are found by their keys as the file holds them.
                    LoadData();
                }
                return;
            }
            if (!holds)
                ++changed;
            rowid = newRowID;
        }
        rowids.push_back({row, rowid});
    }
    unit.Keep();
    // The rows show what the file now holds.
    for (const auto& [row, rowid] : rowids) {
        grid.Model().SetKey(row, RowKey::Of(rowid));
        ShowStoredRow(row, rowid);
    }
    mPage.CommitIfAuto();
    mPage.SetStatus(changed == 1 ? std::string("Pasted: 1 cell changed")
                                 : "Pasted: " + std::to_string(changed) + " cells changed");
}

bool TableDataPanel::WriteStoredValue(int64_t row, int column, const Variant& value) {
    const auto keepAlive = mPage.KeepAlive();
    ListboxBase& grid = *mTableDataList;
    if (!StoredCell(row, column) || mPage.RefusedWhileReadOnly() || mPage.RefusedWhileHeld())
        return false;
    // What the cell showed: the value its open editor opened on, else the
    // grid's.
    TableRows::StoredValue shown;
    const bool editing =
        grid.IsEditing() && grid.EditingRow() == row && grid.EditingColumn() == column;
    const bool haveShown =
        editing ? OpenedValue(row, column, shown) : ShownValue(row, column, shown);
    // The value replaces what the open editor holds.
    grid.EndEditing(false);
    const int64_t rowid = grid.Model().Key(row).rowid;
    int64_t newRowID = rowid;
    const std::string name = grid.Model().ColumnName(column);
    const bool wasBlocked = mSession.Pending().Blocked(mRows->Name(), rowid, name) != nullptr;
    if (!mRows->UpdateCell(rowid, name, value, newRowID, haveShown ? &shown : nullptr)) {
        if (mRows->Locked()) {
            KeepBlockedWrite(row, column, value, haveShown ? &shown : nullptr);
            return false;
        }
        if (wasBlocked) {
            mSession.Pending().Unblock(mRows->Name(), rowid, name);
            mPage.NotePendingChanged();
        }
        if (mRows->RowChanged()) {
            ReportRowChanged(row, rowid);
            return false;
        }
        mPage.SetStatus(std::string("Error updating row: ") + mRows->ErrorMessage());
        if (mRows->RowGone()) {
            MessageBox::ShowError(TableRows::RowGoneMessage);
            LoadData();
        }
        return false;
    }
    CellWritten(row, rowid, newRowID, name, wasBlocked);
    return true;
}

void TableDataPanel::SetCellToNull(int64_t row, int column) {
    WriteStoredValue(row, column, Variant());
}

void TableDataPanel::LoadCellFromFile(int64_t row, int column) {
    const auto keepAlive = mPage.KeepAlive();
    if (!StoredCell(row, column) || mPage.RefusedWhileReadOnly())
        return;
    OpenDialog dialog;
    FolderItem file = dialog.ShowModalWithin(mPage.TrueWindow());
    if (!file.IsValid())
        return;
    std::string bytes;
    if (!Files::ReadAll(file, bytes)) {
        MessageBox::ShowError("The file \"" + file.Name() + "\" could not be read.");
        return;
    }
    // A text cell takes a file of text as text; anything else goes in as a
    // BLOB, byte for byte.
    TableRows::StoredValue stored;
    const GridModel& model = mTableDataList->Model();
    const bool text =
        mRows->ReadStoredValue(model.Key(row).rowid, model.ColumnName(column), 0, stored) &&
        stored.kind == TableRows::StoredValue::Kind::Text && Text::IsValidUtf8(bytes);
    const size_t size = bytes.size();
    if (WriteStoredValue(row, column,
                         text ? Variant(std::move(bytes)) : Variant::FromData(std::move(bytes))))
        mPage.SetStatus("Loaded " + CellEditing::SizeText(int64_t(size)) + " from " + file.Name());
}

void TableDataPanel::EditCellAsHex(int64_t row, int column) {
    ListboxBase& grid = *mTableDataList;
    if (!StoredCell(row, column) || mPage.RefusedWhileReadOnly() || mPage.RefusedWhileHeld())
        return;
    TableRows::StoredValue stored;
    if (!mRows->ReadStoredValue(grid.Model().Key(row).rowid, grid.Model().ColumnName(column),
                                CellEditing::EditableBytes / 2, stored) ||
        stored.kind != TableRows::StoredValue::Kind::Blob)
        return;
    if (stored.partial) {
        mPage.SetStatus("The BLOB is too long to edit here: Save to File\xE2\x80\xA6 and Load from "
                        "File\xE2\x80\xA6 replace it whole.");
        return;
    }
    grid.EndEditing(false);
    grid.SetFocus();
    grid.EditCellShowing(row, column, mSession.OpenHex(row, column, stored), false);
    mPage.SetStatus("Editing the BLOB as hexadecimal digits");
}

void TableDataPanel::SaveCellToFile(int64_t row, int column) {
    const auto keepAlive = mPage.KeepAlive();
    ListboxBase& grid = *mTableDataList;
    if (!mRows || mReadOnly || IsLoading() || IsSavingValue() || row < 0 ||
        row >= grid.RowCount() || column < 0 || column >= grid.ColumnCount() ||
        !grid.Model().Key(row).HasRowID())
        return;
    const int64_t rowid = grid.Model().Key(row).rowid;
    const std::string name = grid.Model().ColumnName(column);
    TableRows::StoredValue stored;
    if (!mRows->ReadStoredValue(rowid, name, 0, stored)) {
        mPage.SetStatus("The value could not be read: " + mRows->ErrorMessage());
        return;
    }
    SaveAsDialog dialog;
    dialog.SuggestedFileName =
        name + (stored.kind == TableRows::StoredValue::Kind::Blob ? ".bin" : ".txt");
    FolderItem file = dialog.ShowModalWithin(mPage.TrueWindow());
    if (!file.IsValid())
        return;
    // The page owns the thread and kills it before it goes.
    mSaveValueThread = std::make_shared<Thread>();
    mSaveValueThread->RunEvent = [this, rowid, name, file] { SaveValue(rowid, name, file); };
    mSaveValueThread->Run();
}

void TableDataPanel::SaveValue(int64_t rowid, std::string column, FolderItem file) {
    // The value is gathered piece by piece, yielding between pieces, and
    // the file replaced as a whole: a failure leaves any old file as it was.
    std::string bytes;
    mPage.SetStatus("Saving " + column + "\xE2\x80\xA6");
    // A Load while the pieces are read makes new rows: the save keeps its own.
    const TableRowsPtr rows = mRows;
    bool read = rows && rows->ReadValuePieces(rowid, column, size_t(4) << 20,
                                              [&bytes](const std::string& piece) {
                                                  bytes += piece;
                                                  Cooperative::YieldPoint();
                                                  return true;
                                              });
    if (!read) {
        mPage.SetStatus("The value could not be saved: it could not be read (the row may have "
                        "changed).");
        return;
    }
    if (!Files::WriteAtomically(file, bytes)) {
        mPage.SetStatus("The value could not be saved to " + file.Name() + ".");
        MessageBox::ShowError("The value could not be saved to \"" + file.Name() + "\".");
        return;
    }
    mPage.SetStatus("Saved " + CellEditing::SizeText(int64_t(bytes.size())) + " to " + file.Name());
}

bool TableDataPanel::HasTypedInput() const {
    return mTableDataList->IsEditing() || mSession.Pending().HasTyped();
}

bool TableDataPanel::FinishTypedInput(bool report) {
    const auto keepAlive = mPage.KeepAlive();
    ListboxBase& grid = *mTableDataList;
    // The open editor ends as Return would end it: a changed cell of a row
    // in the table is written, a new row's cell makes that row pending.
    grid.EndEditing(true);
    if (mReadOnly || !mRows)
        return true;
    // Every row typed into that is not in the table yet (also one whose
    // insertion failed before) is inserted as leaving it would insert it,
    // and what was typed into the record view is written.
    const bool inserted = mSession.Pending().FinishAll() && RecordViewSaved();
    // Closing unasked, writes that waited for a lock get their last try
    // (asked, the window asks about them itself).
    if (!report)
        WriteBlockedWrites();
    return inserted;
}

void TableDataPanel::DataActionBar_AddButtonPressed(ActionBar&) {
    if (mReadOnly || mPage.IsView() || IsLoading() || mPage.RefusedWhileReadOnly())
        return;
    ListboxBase& grid = *mTableDataList;
    grid.AddRow(std::string());
    // In no table until it is inserted.
    grid.Model().SetKey(grid.LastIndex(), RowKey::NewPending());
    OpenCell(grid.LastIndex(), 0);
}

void TableDataPanel::DataActionBar_RemoveButtonPressed(ActionBar&) {
    DeleteSelected();
}

void TableDataPanel::DeleteSelected() {
    const auto keepAlive = mPage.KeepAlive();
    ListboxBase& grid = *mTableDataList;
    int64_t row = grid.ListIndex();
    if (row >= 0 && mReadOnly && !IsLoading())
        NoteReadOnly();
    if (row < 0 || mReadOnly || !mRows || IsLoading())
        return;
    // Refused before its question: nothing in a read-only file is deleted.
    if (mPage.RefusedWhileReadOnly())
        return;
    const std::vector<int64_t> selected = grid.SelectedRows();
    if (selected.size() > 1) {
        DeleteSelectedRows(selected);
        return;
    }
    const RowKey key = grid.Model().Key(row);
    if (!key.HasRowID()) {
        // Never saved: it leaves the grid only.
        grid.EndEditing(false);
        mSession.Pending().RowRemoved(row);
        grid.RemoveRow(row);
        return;
    }
    const int64_t rowid = key.rowid;
    if (mPage.RefusedWhileHeld())
        return;
    if (MessageBox::AskAction("Are you sure you want to delete the selected row?", "Delete") !=
        MessageBox::Button::OK)
        return;
    // Deleted only while it holds what it shows.
    const std::vector<TableRows::ShownRow> shown = {ShownRowOf(row)};
    if (!mRows->DeleteRows({rowid}, &shown)) {
        mPage.SetStatus("Error deleting row: " + mRows->ErrorMessage());
        if (mRows->RowChanged())
            ReportRowsChanged();
        return;
    }
    mPage.SetStatus("Row deleted");
    LoadData();
}

int64_t TableDataPanel::GridRowOf(int64_t rowid) const {
    return mTableDataList->Model().RowOf(rowid);
}

int TableDataPanel::GridColumnOf(const std::string& column) const {
    const int c = mTableDataList->Model().ColumnNamed(column);
    return c < mTableDataList->ColumnCount() ? c : -1;
}

TableRowsPtr TableDataPanel::RowsOf(const std::string& table) {
    if (mRows && mRows->Name() == table)
        return mRows;
    return mPage.Controller() ? std::make_shared<TableRows>(mPage.Controller(), table, "table")
                              : nullptr;
}

void TableDataPanel::KeepBlockedWrite(int64_t row, int column, const Variant& value,
                                      const TableRows::StoredValue* shown) {
    ListboxBase& grid = *mTableDataList;
    PendingRows::BlockedWrite write;
    write.table = mRows->Name();
    write.rowid = grid.Model().Key(row).rowid;
    write.column = grid.Model().ColumnName(column);
    write.value = value;
    write.shownKnown = shown != nullptr;
    if (shown)
        write.shown = *shown;
    mSession.Pending().Block(std::move(write));
    // The cell shows the value that waits, not the stored one.
    grid.SetValueCell(row, column, {value, false, -1});
    mPage.SetStatus(std::string(DatabaseController::LockedMessage) + kBlockedNote);
    if (!mRetryTimer) {
        mRetryTimer = std::make_shared<Timer>();
        mRetryTimer->SetPeriod(500);
        // Tried again without the busy wait, so the window keeps answering;
        // not while a cell is open, rows load or a run holds the connection.
        mRetryTimer->Action = [this] {
            const auto keepAlive = mPage.KeepAlive();
            if (!mTableDataList->IsEditing() && !IsLoading() &&
                !(mPage.Controller() && mPage.Controller()->IsHeld()))
                WriteBlockedWrites(false);
        };
    }
    mRetryTimer->SetMode(Timer::kModeMultiple);
    mPage.NotePendingChanged();
}

void TableDataPanel::ShowBlockedWrites() {
    if (!mRows)
        return;
    for (const PendingRows::BlockedWrite& w : mSession.Pending().BlockedWrites()) {
        if (w.table != mRows->Name())
            continue;
        const int64_t row = GridRowOf(w.rowid);
        const int column = GridColumnOf(w.column);
        if (row >= 0 && column >= 0)
            mTableDataList->SetValueCell(row, column, {w.value, false, -1});
    }
}

bool TableDataPanel::WriteBlockedWrites(bool wait) {
    const auto keepAlive = mPage.KeepAlive();
    if (mSession.Pending().BlockedWrites().empty())
        return true;
    if (mPage.Controller() && mPage.Controller()->IsHeld())
        return false;
    ListboxBase& grid = *mTableDataList;
    bool written = false;
    bool ended = false;
    // A copy: reports may run the event loop.
    const std::vector<PendingRows::BlockedWrite> writes = mSession.Pending().BlockedWrites();
    for (const PendingRows::BlockedWrite& w : writes) {
        TableRowsPtr rows = RowsOf(w.table);
        if (!rows)
            break;
        rows->LockWaitMs = wait ? -1 : 0;
        int64_t newRowID = w.rowid;
        const bool ok = rows->UpdateCell(w.rowid, w.column, w.value, newRowID,
                                         w.shownKnown ? &w.shown : nullptr);
        rows->LockWaitMs = -1;
        // Still locked: this one and the rest wait on.
        if (!ok && rows->Locked())
            break;
        mSession.Pending().Unblock(w.table, w.rowid, w.column);
        ended = true;
        const bool here = rows == mRows;
        const int64_t row = here ? GridRowOf(w.rowid) : -1;
        if (ok) {
            written = true;
            mSession.Pending().RowIDChanged(w.table, w.rowid, newRowID);
            if (row >= 0) {
                grid.Model().SetKey(row, RowKey::Of(newRowID));
                ShowStoredRow(row, newRowID);
            }
            continue;
        }
        // The file refused it for good: the user hears why, and the cell
        // shows what the file holds.
        if (rows->RowChanged() && row >= 0) {
            ReportRowChanged(row, w.rowid);
        } else if (rows->RowChanged() || rows->RowGone()) {
            mPage.SetStatus(std::string("Error updating row: ") + rows->ErrorMessage());
            if (!mPage.Quiet())
                MessageBox::ShowError(rows->ErrorMessage() + ": the pending change of \"" +
                                      w.column + "\" was not written.");
            if (here)
                LoadData();
        } else {
            mPage.SetStatus("Error updating row: " + rows->ErrorMessage());
            if (row >= 0)
                ShowStoredRow(row, w.rowid);
        }
    }
    if (mSession.Pending().BlockedWrites().empty() && mRetryTimer)
        mRetryTimer->SetMode(Timer::kModeOff);
    if (written) {
        mPage.SetStatus(mSession.Pending().BlockedWrites().empty()
                            ? "The pending change was written"
                            : std::string(DatabaseController::LockedMessage) + kBlockedNote);
        mPage.CommitIfAuto();
    }
    if (ended)
        mPage.NotePendingChanged();
    return mSession.Pending().BlockedWrites().empty();
}

void TableDataPanel::DiscardBlockedWrites() {
    const std::vector<PendingRows::BlockedWrite> writes = mSession.Pending().BlockedWrites();
    if (writes.empty())
        return;
    mSession.Pending().ForgetBlocked();
    if (mRetryTimer)
        mRetryTimer->SetMode(Timer::kModeOff);
    for (const PendingRows::BlockedWrite& w : writes) {
        const int64_t row = mRows && w.table == mRows->Name() ? GridRowOf(w.rowid) : -1;
        if (row >= 0)
            ShowStoredRow(row, w.rowid);
    }
    mPage.NotePendingChanged();
}

void TableDataPanel::ReportRowsChanged() {
    MessageBox::ShowError(std::string(TableRows::RowChangedMessage) +
                          " since it was shown: nothing was deleted. The rows show what the file "
                          "holds now.");
    LoadData();
}

void TableDataPanel::DeleteSelectedRows(const std::vector<int64_t>& rows) {
    ListboxBase& grid = *mTableDataList;
    std::vector<int64_t> rowids;
    std::vector<TableRows::ShownRow> shown;
    for (int64_t r : rows)
        if (const RowKey key = grid.Model().Key(r); key.HasRowID()) {
            rowids.push_back(key.rowid);
            shown.push_back(ShownRowOf(r));
        }
    if (mPage.RefusedWhileHeld())
        return;
    // One question, then one unit: every selected row goes, or none.
    if (MessageBox::AskAction("Are you sure you want to delete the " + std::to_string(rows.size()) +
                                  " selected rows?",
                              "Delete") != MessageBox::Button::OK)
        return;
    grid.EndEditing(false);
    // Deleted only while every row holds what it shows.
    if (!rowids.empty() && !mRows->DeleteRows(rowids, &shown)) {
        mPage.SetStatus("Error deleting rows: " + mRows->ErrorMessage());
        if (mRows->RowChanged())
            ReportRowsChanged();
        return;
    }
    mPage.CommitIfAuto();
    // Rows typed and never saved go with the grid's reload.
    mPage.SetStatus(std::to_string(rowids.size()) + " rows deleted");
    LoadData();
}
