// The main window's schema commands through the real dialogs: Add Table,
// Alter (table and view), Add View, Rename and Create View from SQL, each
// dialog scripted through its own controls while it is shown modally.
#include "dialogs/RenameTableWindow.h"
#include "dialogs/TableDesignerWindow.h"
#include "dialogs/ViewEditorWindow.h"
#include "mainwindow/MainWindowFixture.h"

namespace {

class SchemaDialogsTest : public MainWindowTest {
protected:
    std::vector<std::string> mShown;

    // Each modal dialog is shown, handed to act, and must be closed by it.
    template <class T> void OnDialog(std::function<void(T&)> act) {
        Window::SetModalHandlerForTesting([this, act](Window& w) {
            mShown.push_back(w.ClassName());
            w.Show();
            GuiTest::ProcessEvents();
            if (auto* d = dynamic_cast<T*>(&w))
                act(*d);
            EXPECT_FALSE(w.IsOpen()) << w.ClassName();
            if (w.IsOpen())
                w.CloseWindow();
        });
    }

    static void Press(OKCancelControl& pair, bool action = true) {
        GuiTest::Click(action ? *pair.LeftButton() : *pair.RightButton());
    }

    static std::string Value(MainWindow& w, const std::string& sql) {
        RecordSetPtr rs = Connection(w)->SQLSelect(sql);
        return rs && !rs->IsEOF() ? rs->IdxField(1).StringValue() : "";
    }
};

TEST_F(SchemaDialogsTest, AddTableAndAlterTableThroughTheDesigner) {
    auto w = Opened(MusicDatabase());
    OnDialog<TableDesignerWindow>([](TableDesignerWindow& d) {
        EXPECT_EQ(d.OKCancelControl1()->LeftButton()->Caption(), "Create");
        d.TableNameField()->TypeText("Tracks");
        d.ColumnNameField()->TypeText("Id");
        d.ColumnTypeCombo()->TypeText("INTEGER");
        GuiTest::Click(*d.PrimaryKeyCheck());
        GuiTest::Click(*d.AddColumnButton());
        Press(*d.OKCancelControl1());
    });
    EXPECT_TRUE(w->HandleMenuAction("TablesAddTable"));
    EXPECT_EQ(mShown, (std::vector<std::string>{"TableDesignerWindow"}));
    const std::vector<std::string> tables = {"Albums", "Customers", "Tracks", "artists"};
    EXPECT_EQ(Names(*w, 0), tables);
    ASSERT_TRUE(w->CurrentObject());
    EXPECT_EQ(w->CurrentObject()->Name, "Tracks");
    EXPECT_EQ(CurrentCaption(*w), "Tracks");

    // Alter: the designer opens on the current table; a rename and a new
    // column land in the database and the new name's tab is shown.
    OnDialog<TableDesignerWindow>([](TableDesignerWindow& d) {
        EXPECT_EQ(d.OKCancelControl1()->LeftButton()->Caption(), "Alter");
        EXPECT_EQ(d.ColumnList()->RowCount(), 1);
        d.TableNameField()->TypeText("Songs");
        d.ColumnNameField()->TypeText("Title");
        GuiTest::Click(*d.AddColumnButton());
        Press(*d.OKCancelControl1());
    });
    EXPECT_TRUE(w->HandleMenuAction("TablesAlterTable"));
    EXPECT_EQ(Value(*w, "SELECT group_concat(name) FROM pragma_table_info('Songs')"), "Id,Title");
    EXPECT_EQ(w->CurrentObject()->Name, "Songs");
    EXPECT_EQ(CurrentCaption(*w), "Songs");
    // The renamed table's tab is the one retitled; none keeps the old name.
    EXPECT_EQ(Captions(*w), (std::vector<std::string>{"Database", "Songs"}));

    // A failing create keeps the designer open; cancelled, nothing changes.
    MessageBox::BeginScript();
    OnDialog<TableDesignerWindow>([](TableDesignerWindow& d) {
        d.TableNameField()->TypeText("Albums");
        d.ColumnNameField()->TypeText("x");
        GuiTest::Click(*d.AddColumnButton());
        Press(*d.OKCancelControl1());
        EXPECT_TRUE(d.IsOpen());
        Press(*d.OKCancelControl1(), false);
    });
    auto tabsBefore = Captions(*w);
    w->HandleMenuAction("TablesAddTable");
    EXPECT_EQ(Messages(), (std::vector<std::string>{"table [Albums] already exists"}));
    EXPECT_EQ(Captions(*w), tabsBefore);

    // The drop request goes to the window's drop command, which asks.
    MessageBox::BeginScript({MessageBox::Button::OK});
    OnDialog<TableDesignerWindow>([](TableDesignerWindow& d) { GuiTest::Click(*d.DropButton()); });
    w->HandleMenuAction("TablesAlterTable");
    EXPECT_EQ(Messages(), (std::vector<std::string>{"Would you like to drop table 'Songs'?"}));
    EXPECT_EQ(Value(*w, "SELECT COUNT(*) FROM sqlite_master WHERE name = 'Songs'"), "0");
}

TEST_F(SchemaDialogsTest, ViewsThroughTheViewEditor) {
    auto w = Opened(MusicDatabase());
    OnDialog<ViewEditorWindow>([](ViewEditorWindow& d) {
        EXPECT_EQ(d.ViewSQLField()->Text(), "");
        d.ViewNameField()->TypeText("Titles");
        d.ViewSQLField()->SetText("SELECT Title FROM Albums");
        Press(*d.OKCancelControl1());
    });
    EXPECT_TRUE(w->HandleMenuAction("DatabaseAddView"));
    EXPECT_EQ(Names(*w, 1), (std::vector<std::string>{"Titles", "Totals"}));

    // Alter on a view: its name and query; a failing replace keeps it.
    w->SelectTableOrView("Totals", true);
    OnDialog<ViewEditorWindow>([](ViewEditorWindow& d) {
        EXPECT_EQ(d.ViewNameField()->Text(), "Totals");
        EXPECT_EQ(d.ViewSQLField()->Text(), "SELECT COUNT(*) AS n FROM Albums");
        d.ViewSQLField()->SetText("SELECT Nothing FROM Albums");
        Press(*d.OKCancelControl1());
        EXPECT_TRUE(d.IsOpen());
        EXPECT_TRUE(d.ErrorArea()->Visible());
        Press(*d.OKCancelControl1(), false);
    });
    EXPECT_TRUE(w->HandleMenuAction("TablesAlterTable"));
    EXPECT_EQ(Value(*w, "SELECT sql FROM sqlite_master WHERE name = 'Totals'"),
              "CREATE VIEW Totals AS SELECT COUNT(*) AS n FROM Albums");

    // A view replaced under another name: the old name's tab closes.
    w->SelectTableOrView("Titles", true);
    w->ShowTableDetails(false);
    OnDialog<ViewEditorWindow>([](ViewEditorWindow& d) {
        d.ViewNameField()->TypeText("Headings");
        Press(*d.OKCancelControl1());
    });
    EXPECT_TRUE(w->HandleMenuAction("TablesAlterTable"));
    EXPECT_EQ(Names(*w, 1), (std::vector<std::string>{"Headings", "Totals"}));
    EXPECT_EQ(Captions(*w), (std::vector<std::string>{"Database"}));

    // Create View from SQL starts with the SQL editor's whole text.
    RecordingSQLEditorPage::Text = "SELECT Name FROM artists";
    w->AddSQLEditorTab();
    OnDialog<ViewEditorWindow>([](ViewEditorWindow& d) {
        EXPECT_EQ(d.ViewSQLField()->Text(), "SELECT Name FROM artists");
        EXPECT_EQ(d.OKCancelControl1()->LeftButton()->Caption(), "Create");
        d.ViewNameField()->TypeText("Names");
        Press(*d.OKCancelControl1());
    });
    EXPECT_TRUE(w->HandleMenuAction("SQLCreateViewfromSQL"));
    EXPECT_EQ(Names(*w, 1), (std::vector<std::string>{"Headings", "Names", "Totals"}));
    EXPECT_EQ(mShown.size(), 4u);
}

TEST_F(SchemaDialogsTest, RenameThroughTheRenameDialog) {
    auto w = Opened(MusicDatabase());
    w->SelectTableOrView("Albums", false);
    w->ShowTableDetails(false);
    OnDialog<RenameTableWindow>([](RenameTableWindow& d) {
        EXPECT_EQ(d.NameField()->Text(), "Albums");
        d.NameField()->TypeText("Records");
        d.NameField()->SetFocus();
        SimulatedInput::Key(*d.NameField(), "\r");
    });
    EXPECT_TRUE(w->HandleMenuAction("TablesRenameTable"));
    EXPECT_EQ(Names(*w, 0), (std::vector<std::string>{"Customers", "Records", "artists"}));
    EXPECT_EQ(w->Tabs()->caption(1), "Records");

    // The close box is a Cancel: nothing is renamed.
    w->SelectTableOrView("Records", false);
    OnDialog<RenameTableWindow>([](RenameTableWindow& d) {
        d.NameField()->TypeText("Other");
        bool accept = false;
        d.NativeCloseRequested(accept);
    });
    w->HandleMenuAction("TablesRenameTable");
    EXPECT_EQ(Names(*w, 0), (std::vector<std::string>{"Customers", "Records", "artists"}));
}

} // namespace

namespace {

class RealPagesSchemaTest : public SchemaDialogsTest {
protected:
    void SetUp() override {
        SchemaDialogsTest::SetUp();
        mPages->RealTableDetailsScreens = true;
    }
};

} // namespace

TEST_F(RealPagesSchemaTest, RenameAndDropFollowTheTablesTab) {
    FolderItem file = MakeDatabase("stock.db", {"CREATE TABLE Stock (id INTEGER PRIMARY KEY, n)",
                                                "INSERT INTO Stock VALUES (1, 'a')"});
    auto w = Opened(file);
    w->SelectTableOrView("Stock", false);
    w->ShowTableDetails(false);
    GuiTest::ProcessEvents();
    // The name is typed where the keyboard is: the name field, whose old
    // name is selected; Return confirms.
    OnDialog<RenameTableWindow>([](RenameTableWindow& d) {
        ASSERT_TRUE(d.NameField()->HasFocus());
        for (char c : std::string("Goods"))
            SimulatedInput::Key(*d.NameField(), std::string(1, c));
        SimulatedInput::Key(*d.NameField(), "\r");
    });
    EXPECT_TRUE(w->HandleMenuAction("TablesRenameTable"));
    EXPECT_TRUE(Messages().empty()) << Messages().at(0);
    EXPECT_EQ(Names(*w, 0), (std::vector<std::string>{"Goods"}));
    w->Commit();
    EXPECT_FALSE(Connection(*w)->InTransaction());
    EXPECT_EQ(Value(*w, "SELECT group_concat(name) FROM sqlite_master"), "Goods");
    // The tab shows the table under its new name, read afresh.
    EXPECT_EQ(Captions(*w), (std::vector<std::string>{"Database", "Goods"}));
    auto* page = dynamic_cast<TableTabCalls*>(w->Tabs()->Screen(1).get());
    ASSERT_TRUE(page && page->Table());
    EXPECT_EQ(page->Table()->Name, "Goods");

    // A name the database refuses: the table keeps it, and the user is told.
    MessageBox::BeginScript();
    Connection(*w)->SQLExecute("CREATE TABLE Taken (x)");
    w->Commit();
    w->Reload();
    w->SelectTableOrView("Goods", false);
    OnDialog<RenameTableWindow>([](RenameTableWindow& d) {
        d.NameField()->TypeText("taken");
        Press(*d.OKCancelControl1());
    });
    w->HandleMenuAction("TablesRenameTable");
    ASSERT_EQ(Messages().size(), 1u);
    EXPECT_EQ(Messages()[0].rfind("The table \"Goods\" could not be renamed to \"taken\": ", 0), 0u)
        << Messages()[0];
    EXPECT_FALSE(Connection(*w)->InTransaction());
    // Refused while it runs (a view names a table that is not there): it
    // leaves no transaction, and so no lock, behind.
    MessageBox::BeginScript();
    Connection(*w)->SQLExecute("CREATE VIEW broken AS SELECT * FROM nowhere");
    w->Commit();
    w->Reload();
    w->SelectTableOrView("Goods", false);
    OnDialog<RenameTableWindow>([](RenameTableWindow& d) {
        d.NameField()->TypeText("Wares");
        Press(*d.OKCancelControl1());
    });
    w->HandleMenuAction("TablesRenameTable");
    ASSERT_EQ(Messages().size(), 1u);
    EXPECT_NE(Messages()[0].find("no such table"), std::string::npos) << Messages()[0];
    EXPECT_FALSE(Connection(*w)->InTransaction());
    EXPECT_EQ(Captions(*w), (std::vector<std::string>{"Database", "Goods"}));

    // Dropped, its tab closes.
    MessageBox::BeginScript({MessageBox::Button::OK});
    w->SelectTableOrView("Goods", false);
    w->DropTable();
    EXPECT_EQ(Captions(*w), (std::vector<std::string>{"Database"}));
}
