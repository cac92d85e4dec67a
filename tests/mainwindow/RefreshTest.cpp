// Database > Refresh and the toolbar's Refresh on a real file with the real
// TableDetailsScreen: what another program changed shows, and the rows stay where
// they were (sort, filters, the first row shown, the cell cursor's row).
#include "mainwindow/MainWindowFixture.h"
#include "pages/SQLEditorScreen.h"
#include "pages/TableDetailsScreen.h"
#include "testkit/ListboxDrivers.h"

#include <cstdio>

namespace {

class RefreshTest : public MainWindowTest {
protected:
    void SetUp() override {
        MainWindowTest::SetUp();
        mPages->RealTableDetailsScreens = true;
    }

    static TableDetailsScreen* Page(MainWindow& w) {
        return dynamic_cast<TableDetailsScreen*>(w.Tabs()->Screen(w.Tabs()->value()).get());
    }
    static void WaitForRows(MainWindow& w) {
        TableDetailsScreen* page = Page(w);
        ASSERT_TRUE(page);
        ASSERT_TRUE(GuiTest::WaitUntil([&] { return !page->IsLoading(); }));
        GuiTest::ProcessEvents();
    }
    // What another program does to the file while the window is open.
    static void Other(const FolderItem& file, const std::string& sql) {
        SQLiteDatabase db;
        db.DatabaseFile = file;
        ASSERT_TRUE(db.Connect());
        db.SQLExecute(sql);
        ASSERT_FALSE(db.Error()) << db.ErrorMessage();
        db.Commit();
        db.Close();
    }
};

} // namespace

TEST_F(RefreshTest, RefreshShowsWhatAnotherProgramChangedAndKeepsTheRowsWhereTheyWere) {
    FolderItem file = MakeDatabase(
        "shop.db", {"CREATE TABLE customers(id INTEGER PRIMARY KEY, name TEXT, country TEXT)",
                    "WITH RECURSIVE s(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM s WHERE i < 300)"
                    " INSERT INTO customers SELECT i, 'Customer ' || i,"
                    " CASE i % 2 WHEN 0 THEN 'DE' ELSE 'FR' END FROM s"});
    auto w = Opened(file);
    w->SelectTableOrView("customers", false);
    w->ShowTableDetails(false);
    WaitForRows(*w);
    TableDetailsScreen* page = Page(*w);
    ASSERT_TRUE(page);
    page->DetailsTab()->SetValue(1);
    ListboxBase& grid = *page->TableDataList();
    page->LimitRowsCheck()->SetValue(false);
    page->DataPanel().LimitRowsCheck_Action(*page->LimitRowsCheck());

    // Sorted by id, descending; only the German customers; scrolled down,
    // the cursor on a row further on.
    ListboxTest::ClickHeading(grid, 0);
    WaitForRows(*w);
    ListboxTest::ClickHeading(grid, 0);
    WaitForRows(*w);
    page->FilterCheck()->SetValue(true);
    page->DataPanel().FilterCheck_Action(*page->FilterCheck());
    ASSERT_TRUE(ListboxTest::TypeFilter(grid, 2, "DE"));
    WaitForRows(*w);
    ASSERT_EQ(grid.RowCount(), 150);
    ASSERT_EQ(grid.Cell(0, 0), "300");
    grid.SetCursor(50, 1);
    grid.SetScrollPosition(40);
    ASSERT_EQ(grid.ScrollPosition(), 40);
    ASSERT_EQ(grid.Cell(50, 0), "200");

    // Another program changes the cursor's row and deletes one above it.
    Other(file, "UPDATE customers SET name = 'Changed by other' WHERE id = 200");
    Other(file, "DELETE FROM customers WHERE id = 290");
    struct Step {
        const char* label;
        std::function<void()> refresh;
    };
    const Step steps[] = {
        {"Ctrl+R", [&] { EXPECT_TRUE(GuiTest::PressKeys(*w, "Ctrl+R")); }},
        {"Database > Refresh",
         [&] { EXPECT_TRUE(GuiTest::ChooseMenuItem(*w, "DatabaseMenu", "DatabaseRefresh")); }},
        {"the toolbar's Refresh",
         [&] {
             EXPECT_TRUE(GuiTest::ClickToolItem(*w->WinToolbar(), w->WinToolbar()->RefreshButton));
         }},
    };
    int n = 0;
    for (const Step& s : steps) {
        SCOPED_TRACE(s.label);
        const std::string name = "Changed " + std::to_string(++n);
        Other(file, "UPDATE customers SET name = '" + name + "' WHERE id = 200");
        s.refresh();
        WaitForRows(*w);
        EXPECT_EQ(Page(*w), page) << "the same page shows";
        EXPECT_EQ(grid.RowCount(), 149);
        EXPECT_EQ(grid.Cell(0, 0), "300") << "still sorted by id, descending";
        EXPECT_EQ(grid.SortMarkColumn(), 0);
        EXPECT_EQ(grid.SortMarkDirection(), -1);
        EXPECT_EQ(grid.FilterText(2), "DE");
        EXPECT_EQ(grid.ScrollPosition(), 40);
        // The cursor's row is found by its rowid, one place up now.
        EXPECT_EQ(grid.ListIndex(), 49);
        EXPECT_EQ(grid.CursorColumn(), 1);
        EXPECT_EQ(grid.Cell(49, 0), "200");
        EXPECT_EQ(grid.Cell(49, 1), name);
    }

    // A row that is gone leaves no cursor behind; a table that is gone
    // takes its tab with it.
    Other(file, "DELETE FROM customers WHERE id = 200");
    EXPECT_TRUE(GuiTest::PressKeys(*w, "Ctrl+R"));
    WaitForRows(*w);
    EXPECT_EQ(grid.RowCount(), 148);
    EXPECT_EQ(grid.ListIndex(), -1);
    Other(file, "DROP TABLE customers");
    EXPECT_TRUE(GuiTest::PressKeys(*w, "Ctrl+R"));
    GuiTest::ProcessEvents();
    EXPECT_EQ(Captions(*w), std::vector<std::string>{"Database"});
    EXPECT_TRUE(Names(*w, 0).empty());
}

namespace {

// The value the database page shows beside the label; empty when none.
std::string PageValue(MainWindow& w, const std::string& label) {
    Listbox& list = *w.DBInfo()->PropertyList();
    for (int64_t r = 0; r < list.RowCount(); ++r)
        if (list.Cell(r, 0) == label)
            return list.Cell(r, 1);
    return "";
}

// What the file holds, read by the sqlite3 program.
std::string Stored(const FolderItem& file, const std::string& sql) {
    const std::string command =
        "sqlite3 -cmd '.timeout 5000' '" + file.NativePath() + "' \"" + sql + "\"";
    std::string out;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char buf[256];
        while (fgets(buf, sizeof buf, pipe))
            out += buf;
        pclose(pipe);
    }
    while (!out.empty() && out.back() == '\n')
        out.pop_back();
    return out;
}

} // namespace

TEST_F(RefreshTest, TheDatabasePageFollowsTheChangesTheWindowMakes) {
    mPages->RealSQLEditorPages = true;
    const FolderItem file =
        MakeDatabase("pages.db", {"CREATE TABLE items(id INTEGER PRIMARY KEY, note TEXT)",
                                  "INSERT INTO items VALUES (1, 'one'), (2, 'two')"});
    auto w = Opened(file);
    ASSERT_EQ(w->Tabs()->value(), 0);
    EXPECT_EQ(PageValue(*w, "page_count"), Stored(file, "PRAGMA page_count"));
    EXPECT_NE(PageValue(*w, "items").find(", 2 rows"), std::string::npos) << PageValue(*w, "items");

    // Many rows, put in by a SQL editor while the page is behind it; the
    // page shows them as it comes to the front.
    ASSERT_TRUE(GuiTest::ChooseMenuItem(*w, "SQLMenu", "SQLAddSQLEditor"));
    auto editor = std::dynamic_pointer_cast<SQLEditorScreen>(w->Tabs()->Screen(w->Tabs()->value()));
    ASSERT_TRUE(editor);
    editor->SetSQLCommand(
        "WITH RECURSIVE s(i) AS (SELECT 3 UNION ALL SELECT i + 1 FROM s WHERE i < 20000) "
        "INSERT INTO items SELECT i, printf('note %08d', i) FROM s");
    editor->ProcessCommand("RunSQL");
    ASSERT_TRUE(GuiTest::WaitUntil([&] { return !SQLEditorScreen::RunInProgress(); }));
    w->Commit();
    GuiTest::ProcessEvents();
    ASSERT_EQ(Stored(file, "SELECT count(*) FROM items"), "20000");
    w->Tabs()->SetValue(0);
    EXPECT_EQ(PageValue(*w, "page_count"), Stored(file, "PRAGMA page_count"));
    EXPECT_NE(PageValue(*w, "items").find(", 20,000 rows"), std::string::npos)
        << PageValue(*w, "items");

    // An index and a change of many rows made on the window's connection
    // while the page is in front show without Refresh.
    w->DBController()->SQLExecute("CREATE INDEX items_note ON items(note)");
    w->Commit();
    EXPECT_TRUE(GuiTest::WaitUntil([&] {
        return PageValue(*w, "items_note (index)").find(", 20,000 entries") != std::string::npos;
    })) << PageValue(*w, "items_note (index)");
    w->DBController()->SQLExecute("DELETE FROM items WHERE id > 100");
    w->Commit();
    ASSERT_EQ(Stored(file, "SELECT count(*) FROM items"), "100");
    EXPECT_TRUE(GuiTest::WaitUntil([&] {
        return PageValue(*w, "items").find(", 100 rows") != std::string::npos;
    })) << PageValue(*w, "items");
    EXPECT_EQ(PageValue(*w, "page_count"), Stored(file, "PRAGMA page_count"));
    EXPECT_EQ(PageValue(*w, "freelist_count"), Stored(file, "PRAGMA freelist_count"));
}
