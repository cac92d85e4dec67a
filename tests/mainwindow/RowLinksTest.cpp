// Foreign keys followed between real table pages of a window: Go to
// Referenced Row (the cell's menu, Alt+Return, Ctrl+click) opens the parent
// filtered to its row, selected; Rows Referencing This counts the child rows
// and opens those chosen; Back and Forward (Alt+Left, Alt+Right, the
// buttons) bring each page back with its filter, sort and cursor; a missing
// parent row and a NULL key are said and followed nowhere.
#include "mainwindow/MainWindowFixture.h"
#include "pages/SQLEditorScreen.h"
#include "pages/TableDetailsScreen.h"
#include "testkit/ListboxDrivers.h"

namespace {

class RowLinksTest : public MainWindowTest {
protected:
    void SetUp() override {
        MainWindowTest::SetUp();
        mPages->RealTableDetailsScreens = true;
    }

    static TableDetailsScreen* Page(MainWindow& w) {
        return dynamic_cast<TableDetailsScreen*>(w.Tabs()->Screen(w.Tabs()->value()).get());
    }
    static std::string Shown(MainWindow& w) { return w.Tabs()->caption(w.Tabs()->value()); }
    // Waits for the page in front to show the table with its rows loaded.
    static TableDetailsScreen& WaitForRows(MainWindow& w, const std::string& table) {
        EXPECT_TRUE(GuiTest::WaitUntil([&] {
            TableDetailsScreen* page = Page(w);
            return page && Shown(w) == table && !page->IsLoading() &&
                   !page->DataPanel().IsCountingLinks();
        })) << "waiting for "
            << table;
        GuiTest::ProcessEvents();
        return *Page(w);
    }
    FolderItem Shop() {
        return MakeDatabase(
            "shop.db",
            {"CREATE TABLE customers(id INTEGER PRIMARY KEY, name TEXT)",
             "WITH RECURSIVE s(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM s WHERE i < 300)"
             " INSERT INTO customers SELECT i, 'Customer ' || i FROM s",
             "CREATE TABLE orders(id INTEGER PRIMARY KEY, customer INTEGER REFERENCES "
             "customers(id), note TEXT)",
             "INSERT INTO orders VALUES (1, 42, 'a'), (2, 7, 'b'), (3, 999, 'gone'),"
             " (4, NULL, 'none'), (5, 42, 'c')"});
    }
    std::shared_ptr<MainWindow> OpenedAt(const FolderItem& file, const std::string& table) {
        auto w = Opened(file);
        w->SelectTableOrView(table, false);
        w->ShowTableDetails(false);
        WaitForRows(*w, table).DetailsTab()->SetValue(1);
        return w;
    }
};

} // namespace

TEST_F(RowLinksTest, GoesToTheReferencedRowAndWalksBackAndForward) {
    auto w = OpenedAt(Shop(), "orders");
    TableDetailsScreen* orders = Page(*w);
    ListboxBase& grid = *orders->TableDataList();
    ASSERT_EQ(grid.RowCount(), 5);

    // The cell's menu on the first order's customer.
    mMenuChoice = "Go to Referenced Row";
    ListboxTest::ClickCell(grid, 0, 1, 3, 3, true);
    TableDetailsScreen& customers = WaitForRows(*w, "customers");
    ListboxBase& parent = *customers.TableDataList();
    EXPECT_EQ(customers.DetailsTab()->Value(), 1);
    ASSERT_EQ(parent.RowCount(), 1);
    EXPECT_EQ(parent.Cell(0, 0), "42");
    EXPECT_EQ(parent.Cell(0, 1), "Customer 42");
    // The user sees the filter, and can clear it.
    EXPECT_TRUE(customers.FilterCheck()->Value());
    EXPECT_TRUE(parent.HasFilterRow());
    EXPECT_EQ(parent.FilterText(0), "=42");
    EXPECT_EQ(parent.ListIndex(), 0);
    EXPECT_EQ(w->BackViews().size(), 1u);

    // Back, by its key: the orders as they were, the cursor on its row.
    ASSERT_TRUE(SimulatedInput::KeyCombination(parent, "Alt+Left"));
    WaitForRows(*w, "orders");
    EXPECT_EQ(Page(*w), orders);
    EXPECT_EQ(grid.ListIndex(), 0);
    EXPECT_EQ(grid.CursorColumn(), 1);
    EXPECT_FALSE(orders->FilterCheck()->Value());
    EXPECT_TRUE(orders->DataPanel().ForwardButton()->Enabled());

    // Sorted by note descending, the cursor on the second order (customer
    // 7): Alt+Return follows its key; Back gives the sort and cursor back.
    ListboxTest::ClickHeading(grid, 2);
    WaitForRows(*w, "orders");
    ListboxTest::ClickHeading(grid, 2);
    WaitForRows(*w, "orders");
    ASSERT_EQ(grid.Cell(0, 2), "none");
    const int64_t seven = 3; // none, gone, c, b, a
    ASSERT_EQ(grid.Cell(seven, 1), "7");
    grid.SetCursor(seven, 1);
    grid.SetFocus();
    ASSERT_TRUE(SimulatedInput::KeyCombination(grid, "Alt+Return"));
    WaitForRows(*w, "customers");
    EXPECT_EQ(parent.FilterText(0), "=7");
    ASSERT_EQ(parent.RowCount(), 1);
    EXPECT_EQ(parent.Cell(0, 1), "Customer 7");
    // A new jump drops what Forward had.
    EXPECT_TRUE(w->ForwardViews().empty());
    EXPECT_FALSE(customers.DataPanel().ForwardButton()->Enabled());
    customers.DataPanel().BackButton()->Push();
    WaitForRows(*w, "orders");
    EXPECT_EQ(grid.Cell(0, 2), "none");
    EXPECT_EQ(grid.ListIndex(), seven);
    EXPECT_EQ(grid.Cell(grid.ListIndex(), 1), "7");

    // Forward, by the menu: the customer again, as it was left.
    ASSERT_TRUE(GuiTest::ChooseMenuItem(*w, "TablesMenu", "TablesForward"));
    WaitForRows(*w, "customers");
    EXPECT_EQ(parent.FilterText(0), "=7");
    EXPECT_EQ(parent.ListIndex(), 0);
}

TEST_F(RowLinksTest, BackBringsTheCellCursorAndScrollOfALongTableBack) {
    const FolderItem file = MakeDatabase(
        "long.db", {"CREATE TABLE customers(id INTEGER PRIMARY KEY, name TEXT)",
                    "INSERT INTO customers VALUES (1, 'Ann'), (2, 'Bob')",
                    "CREATE TABLE orders(id INTEGER PRIMARY KEY, customer INTEGER REFERENCES "
                    "customers(id), note TEXT, total REAL)",
                    "WITH RECURSIVE s(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM s WHERE i < 5000)"
                    " INSERT INTO orders SELECT i, 1 + i % 2, 'order ' || i, i * 1.5 FROM s"});
    auto w = OpenedAt(file, "orders");
    TableDetailsScreen* orders = Page(*w);
    ListboxBase& grid = *orders->TableDataList();
    // Every row, not the first ones the limit shows.
    orders->LimitRowsCheck()->SetValue(false);
    orders->ProcessCommand("Load");
    WaitForRows(*w, "orders");
    ASSERT_EQ(grid.RowCount(), 5000);
    const int64_t row = grid.RowCount() - 80, scroll = row - 12;
    struct Case {
        const char* how;
        int column;
        bool atOnce;
    };
    // Followed from the key's cell; then from another cell of the row, the
    // cursor moved onto the key by the follow's own menu; then Back at once,
    // before the page followed to has its rows.
    for (const Case& c : {Case{"the key's cell", 1, false}, Case{"the note's cell", 3, false},
                          Case{"back at once", 1, true}}) {
        SCOPED_TRACE(c.how);
        grid.SetCursor(row, c.column);
        grid.SetScrollPosition(scroll);
        GuiTest::ProcessEvents();
        ASSERT_EQ(grid.ScrollPosition(), scroll);
        if (c.column == 1) {
            grid.SetFocus();
            ASSERT_TRUE(SimulatedInput::KeyCombination(grid, "Alt+Return"));
        } else {
            mMenuChoice = "Go to Referenced Row";
            ListboxTest::ClickCell(grid, row, 1, 3, 3, true);
        }
        if (c.atOnce) {
            ASSERT_EQ(Shown(*w), "customers");
        } else {
            TableDetailsScreen& customers = WaitForRows(*w, "customers");
            ASSERT_EQ(customers.TableDataList()->RowCount(), 1);
        }
        ASSERT_TRUE(SimulatedInput::KeyCombination(*Page(*w)->TableDataList(), "Alt+Left"));
        WaitForRows(*w, "orders");
        EXPECT_EQ(grid.ListIndex(), row);
        EXPECT_EQ(grid.CursorColumn(), 1);
        EXPECT_EQ(grid.SelectedRows(), std::vector<int64_t>{row});
        EXPECT_EQ(grid.ScrollPosition(), scroll);
        EXPECT_TRUE(grid.HasFocus());
    }
}

TEST_F(RowLinksTest, SaysWhenTheKeyReferencesNoRow) {
    auto w = OpenedAt(Shop(), "orders");
    ListboxBase& grid = *Page(*w)->TableDataList();
    // Ctrl+click on the key that references a missing customer.
    ListboxTest::ClickCellWith(grid, 2, 1, false, true);
    ASSERT_FALSE(MessageBox::ShownMessages().empty());
    EXPECT_NE(MessageBox::ShownMessages().back().message.find("no row in customers with id = 999"),
              std::string::npos);
    EXPECT_EQ(w->MainStatus()->Text(), "Not followed: no row in customers with id = 999");
    // A NULL key references nothing.
    ListboxTest::ClickCellWith(grid, 3, 1, false, true);
    EXPECT_EQ(w->MainStatus()->Text(), "Not followed: the key is NULL: it references no row");
    // Another column is no key: Ctrl+click selects as it does.
    ListboxTest::ClickCellWith(grid, 0, 2, false, true);
    EXPECT_EQ(Shown(*w), "orders");
    EXPECT_TRUE(w->BackViews().empty());
}

TEST_F(RowLinksTest, ListsTheRowsReferencingARowAndOpensThem) {
    auto w = OpenedAt(Shop(), "customers");
    TableDetailsScreen& customers = *Page(*w);
    ListboxBase& grid = *customers.TableDataList();
    ASSERT_EQ(grid.Cell(41, 0), "42");
    mMenuChoice = "Rows Referencing This\xE2\x80\xA6";
    ListboxTest::ClickCell(grid, 41, 1, 3, 3, true);
    // The counts come in a menu of their own once counted.
    mMenuChoice = "orders (customer): 2 rows";
    TableDetailsScreen& orders = WaitForRows(*w, "orders");
    EXPECT_EQ(mMenuShown, std::vector<std::string>{"orders (customer): 2 rows"});
    ListboxBase& child = *orders.TableDataList();
    ASSERT_EQ(child.RowCount(), 2);
    EXPECT_EQ(child.Cell(0, 2), "a");
    EXPECT_EQ(child.Cell(1, 2), "c");
    EXPECT_EQ(child.FilterText(1), "=42");
    // Back to the customer it started from.
    ASSERT_TRUE(GuiTest::ChooseMenuItem(*w, "TablesMenu", "TablesBack"));
    WaitForRows(*w, "customers");
    EXPECT_EQ(grid.ListIndex(), 41);
    EXPECT_FALSE(customers.FilterCheck()->Value());
}

TEST_F(RowLinksTest, FollowsAKeyFromASqlResultAndComesBackToTheEditor) {
    mPages->RealSQLEditorPages = true;
    auto w = Opened(Shop());
    ASSERT_TRUE(GuiTest::ChooseMenuItem(*w, "SQLMenu", "SQLAddSQLEditor"));
    auto editor = std::dynamic_pointer_cast<SQLEditorScreen>(w->Tabs()->Screen(w->Tabs()->value()));
    ASSERT_TRUE(editor);
    const std::string sqlTab = Shown(*w);
    editor->SetSQLCommand("SELECT note, customer, customer + 0 AS plain FROM orders ORDER BY id");
    editor->ProcessCommand("RunSQL");
    ASSERT_TRUE(GuiTest::WaitUntil([&] { return !SQLEditorScreen::RunInProgress(); }));
    GuiTest::ProcessEvents();
    ListboxBase& result = *editor->ResultList();
    ASSERT_EQ(result.RowCount(), 5);
    // An expression's column reads no key: its menu has nothing to follow.
    result.SetCursor(1, 2);
    result.SetFocus();
    ASSERT_TRUE(SimulatedInput::KeyCombination(result, "Alt+Return"));
    EXPECT_EQ(Shown(*w), sqlTab);
    // The column that reads orders.customer follows it.
    mMenuChoice = "Go to Referenced Row";
    ListboxTest::ClickCell(result, 1, 1, 3, 3, true);
    TableDetailsScreen& customers = WaitForRows(*w, "customers");
    ASSERT_EQ(customers.TableDataList()->RowCount(), 1);
    EXPECT_EQ(customers.TableDataList()->Cell(0, 1), "Customer 7");
    ASSERT_TRUE(GuiTest::ChooseMenuItem(*w, "TablesMenu", "TablesBack"));
    EXPECT_EQ(Shown(*w), sqlTab);
    EXPECT_EQ(w->ForwardViews().size(), 1u);
}
