/*
 * Keeps the whole choice of columns in the list control: each row shows a displayable text and
 * carries the exact column name in its tag. FillColumns writes the rows, MoveColumn swaps two of
 * them, and Create reads them back from top to bottom, so the order on screen becomes the order in
 * the index. Propose writes straight into the controls, so CreateControls has to run before it.
 * The caller reads Statement once the window has closed.
 */
#include "pages/CreateIndexWindow.h"

#include "db/PragmaSettings.h"
#include "platform/VisibleText.h"
#include "platform/gui/MessageBox.h"

namespace {

constexpr int kIndexWindowWidth = 480;
constexpr int kIndexWindowHeight = 400;
constexpr int kIndexFieldLeft = 120;
// Two lines of the window's text.
constexpr int kIndexHintHeight = 36;

} // namespace

CreateIndexWindow::CreateIndexWindow(std::string table, std::vector<std::string> columns)
    : Window(Kind::Modal), mTable(std::move(table)), mTableColumns(std::move(columns)) {}

void CreateIndexWindow::Layout() {
    SetTitle("Create Index");
    // Only a size: the window opens centred over the table's window.
    SetSize(kIndexWindowWidth, kIndexWindowHeight);
    SetMinimumSize(360, 300);
    SetMaximumSize(32000, 32000);
    SetFrameButtons(true, false, true);
    SetMenuBarVisible(false);
}

// Callers adjust the locks afterwards: a label comes back with its default ones, which suit the
// rows above the column list but not those that follow the bottom edge.
std::shared_ptr<Label> CreateIndexWindow::AddLabel(const std::string& text, int left, int top,
                                                   int width) {
    auto label = std::make_shared<Label>();
    AddControl(label);
    label->SetBounds(left, top, width, 20);
    label->SetText(text);
    return label;
}

void CreateIndexWindow::CreateControls() {
    // 480 - 120 - 20 makes the fields 340 wide and leaves a margin of 20 at the right.
    const int fieldWidth = kIndexWindowWidth - kIndexFieldLeft - 20;
    auto nameLabel = AddLabel("Name:", 20, 15, 90);
    mName = std::make_shared<TextField>();
    mName->Name = "IndexNameField";
    AddControl(mName);
    nameLabel->SetBuddy(mName);
    mName->SetBounds(kIndexFieldLeft, 14, fieldWidth, 22);
    mName->LockRight = true;
    // For a table named orders the field starts as orders_index; Propose can replace it.
    mName->SetText(mTable + "_index");
    mName->SetTabIndex(0);

    auto columnsLabel = AddLabel("Columns:", 20, 47, 90);
    mColumns = std::make_shared<CheckBoxListbox>();
    mColumns->Name = "ColumnList";
    AddControl(mColumns);
    columnsLabel->SetBuddy(mColumns);
    mColumns->SetBounds(kIndexFieldLeft, 46, fieldWidth, 190);
    // The list keeps its top lock and gains a bottom one, so it takes up the height the window
    // gains. The controls under it drop the top lock and move down instead.
    mColumns->LockRight = mColumns->LockBottom = true;
    mColumns->SetColumnCount(3);
    mColumns->SetHasHeading(true);
    mColumns->SetHeading(UseColumn, "Index");
    mColumns->SetHeading(NameColumn, "Column");
    mColumns->SetHeading(DescendingColumn, "Descending");
    mColumns->SetColumnWidths("60,*,90");
    mColumns->SetColumnType(UseColumn, CheckBoxListbox::TypeCheckbox);
    mColumns->SetColumnType(DescendingColumn, CheckBoxListbox::TypeCheckbox);
    // With nothing proposed, the columns come in table order and none is ticked.
    FillColumns({});
    // A selected row gives Move Up and Move Down something to act on from the start.
    if (mColumns->RowCount() > 0)
        mColumns->SetListIndex(0);
    mColumns->SetTabIndex(1);

    mMoveUp = std::make_shared<PushButton>();
    mMoveUp->Name = "MoveUpButton";
    AddControl(mMoveUp);
    mMoveUp->SetBounds(20, 150, 90, 24);
    mMoveUp->SetCaption("Move Up");
    mMoveUp->SetTabIndex(2);
    mMoveUp->Action = [this] { MoveColumn(-1); };
    mMoveDown = std::make_shared<PushButton>();
    mMoveDown->Name = "MoveDownButton";
    AddControl(mMoveDown);
    mMoveDown->SetBounds(20, 180, 90, 24);
    mMoveDown->SetCaption("Move Down");
    mMoveDown->SetTabIndex(3);
    mMoveDown->Action = [this] { MoveColumn(1); };

    mUnique = std::make_shared<CheckBox>();
    mUnique->Name = "UniqueCheck";
    AddControl(mUnique);
    mUnique->SetBounds(kIndexFieldLeft, 246, 100, 20);
    mUnique->LockTop = false;
    mUnique->LockBottom = true;
    mUnique->SetCaption("Unique");
    mUnique->SetTabIndex(4);

    auto whereLabel = AddLabel("Where:", 20, 277, 90);
    whereLabel->LockTop = false;
    whereLabel->LockBottom = true;
    mWhere = std::make_shared<TextField>();
    mWhere->Name = "WhereField";
    AddControl(mWhere);
    mWhere->SetBounds(kIndexFieldLeft, 276, fieldWidth, 22);
    mWhere->LockTop = false;
    mWhere->LockRight = mWhere->LockBottom = true;
    mWhere->SetTabIndex(5);
    whereLabel->SetBuddy(mWhere);
    // Two lines under the field: the sentence is longer than the field is
    // wide at the design size.
    auto hint = AddLabel("A condition makes a partial index of the rows that meet it.",
                         kIndexFieldLeft, 302, fieldWidth);
    hint->Name = "WhereHint";
    hint->SetMultiline(true);
    hint->SetHeight(kIndexHintHeight);
    hint->LockTop = false;
    hint->LockRight = hint->LockBottom = true;

    mButtons = std::make_shared<OKCancelControl>();
    mButtons->Name = "OKCancelControl1";
    AddControl(mButtons);
    mButtons->SetBounds(kIndexWindowWidth - 212, kIndexWindowHeight - 54, 212, 54);
    mButtons->LockLeft = mButtons->LockTop = false;
    mButtons->LockRight = mButtons->LockBottom = true;
    mButtons->SetTabIndex(6);
    mButtons->Open = [this] { mButtons->SetActionButtonText("Create"); };
    mButtons->OKAction = [this] { Create(); };
    mButtons->CancelAction = [this] {
        Statement.clear();
        CloseWindow();
    };
}

// The rows begin with the proposed names and go on with the table's other columns in table order.
// For columns a, b, c and the proposal c, a the list reads c, a, b, with the first two ticked.
void CreateIndexWindow::FillColumns(const std::vector<std::string>& proposed) {
    mColumns->DeleteAllRows();
    std::vector<std::string> order = proposed;
    for (const std::string& column : mTableColumns)
        if (std::find(order.begin(), order.end(), column) == order.end())
            order.push_back(column);
    for (const std::string& column : order) {
        // A proposed name that is no column of this table gets no row. Names are compared exactly,
        // case included.
        if (std::find(mTableColumns.begin(), mTableColumns.end(), column) == mTableColumns.end())
            continue;
        mColumns->AddRow(std::vector<std::string>{"", VisibleText::Of(column), ""});
        // The visible text may differ from the name, so Create takes the name from this tag.
        mColumns->SetRowTag(mColumns->LastIndex(), Variant(column));
        if (std::find(proposed.begin(), proposed.end(), column) != proposed.end())
            mColumns->SetCellCheck(mColumns->LastIndex(), UseColumn, true);
    }
}

// Refilling the list drops earlier ticks and moves; Unique and the condition stay as they are.
void CreateIndexWindow::Propose(const std::string& name, const std::vector<std::string>& columns) {
    mName->SetText(name);
    FillColumns(columns);
    if (mColumns->RowCount() > 0)
        mColumns->SetListIndex(0);
}

void CreateIndexWindow::MoveColumn(int by) {
    const int64_t row = mColumns->ListIndex();
    const int64_t to = row + by;
    // The row is tested as well as the target: with no selection, -1 moved by 1 gives 0, which
    // would pass for a valid place.
    if (row < 0 || to < 0 || to >= mColumns->RowCount())
        return;
    // Both rows are copied before either is written, since the first SetCell would overwrite what
    // the other row needs.
    std::vector<std::string> a = mColumns->RowTexts(row);
    std::vector<std::string> b = mColumns->RowTexts(to);
    Variant tagA = mColumns->RowTag(row);
    Variant tagB = mColumns->RowTag(to);
    for (int c = 0; c < int(a.size()); ++c) {
        mColumns->SetCell(row, c, b[size_t(c)]);
        mColumns->SetCell(to, c, a[size_t(c)]);
    }
    // The tags must travel with the texts, or Create would index a column other than the one
    // shown.
    mColumns->SetRowTag(row, tagB);
    mColumns->SetRowTag(to, tagA);
    // The selection follows the moved column, so pressing the button again moves it further.
    mColumns->SetListIndex(to);
}

void CreateIndexWindow::Create() {
    std::vector<IndexSQL::IndexColumn> chosen;
    // A Descending tick counts only on a row that is also ticked for use.
    for (int64_t r = 0; r < mColumns->RowCount(); ++r)
        if (mColumns->CellCheck(r, UseColumn))
            chosen.push_back(
                {mColumns->RowTag(r).StringValue(), mColumns->CellCheck(r, DescendingColumn)});
    const std::string name = mName->Text();
    const std::string where = mWhere->Text();
    // An empty problem means the input can be used. Otherwise the method returns before it touches
    // Statement.
    if (std::string problem = IndexSQL::Problem(name, chosen, where); !problem.empty()) {
        MessageBox::ShowError("The index was not created: " + problem);
        return;
    }
    Statement = IndexSQL::Create(name, mTable, chosen, mUnique->Value(), where);
    CloseWindow();
}
