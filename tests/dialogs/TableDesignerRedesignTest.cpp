// The table designer's controls for the whole definition, on real files
// through the real dispatch: dropping and reordering columns of a table,
// a column's definition edited in its own sheet, the table options, the
// statements shown before they run, and a change the rows refuse.
#include "DialogTestSupport.h"
#include "dialogs/ColumnEditorWindow.h"
#include "dialogs/ReportWindow.h"
#include "dialogs/TableDesignerWindow.h"
#include "testkit/ListboxDrivers.h"

namespace {

class TableRedesignTest : public DialogTest {
protected:
    std::shared_ptr<TableDesignerWindow> Designer(const std::string& alterTable = "") {
        auto w = Window::New<TableDesignerWindow>(mController);
        if (!alterTable.empty())
            w->SetTable(Object(alterTable));
        return Shown(w);
    }
    static void PressAction(TableDesignerWindow& w) {
        GuiTest::Click(*w.OKCancelControl1()->LeftButton());
    }
    // Edits the selected row's column in its sheet: change runs on the
    // sheet once it shows, then OK is pressed.
    void EditColumn(TableDesignerWindow& w, std::function<void(ColumnEditorWindow&)> change) {
        bool shown = false;
        Window::SetModalHandlerForTesting([&](Window& modal) {
            auto* editor = dynamic_cast<ColumnEditorWindow*>(&modal);
            ASSERT_TRUE(editor);
            shown = true;
            modal.Show();
            change(*editor);
            GuiTest::Click(*editor->OKCancelControl1()->LeftButton());
        });
        GuiTest::Click(*w.EditColumnButton());
        Window::SetModalHandlerForTesting(nullptr);
        EXPECT_TRUE(shown);
    }
    // What SQL... shows.
    std::string ShownSQL(TableDesignerWindow& w) {
        std::string text;
        MessageBox::BeginScript();
        Window::SetModalHandlerForTesting([&](Window& modal) {
            auto* report = dynamic_cast<ReportWindow*>(&modal);
            ASSERT_TRUE(report);
            modal.Show();
            text = report->Heading()->Text() + "\n" + report->Lines()->Text();
            GuiTest::Click(*report->OKButton());
        });
        GuiTest::Click(*w.SQLButton());
        Window::SetModalHandlerForTesting(nullptr);
        if (text.empty() && !Messages().empty())
            text = Messages().back();
        MessageBox::BeginScript();
        return text;
    }
    std::string Rows(const std::string& sql) {
        RecordSetPtr rs = DB().SQLSelect(sql);
        std::string out;
        for (; rs && !rs->IsEOF(); rs->MoveNext()) {
            if (!out.empty())
                out += ";";
            for (int i = 1; i <= rs->FieldCount(); ++i)
                out += (i > 1 ? "|" : "") +
                       (rs->IdxField(i).IsNull() ? "NULL" : rs->IdxField(i).StringValue());
        }
        return out;
    }
};

const std::vector<std::string> kPeople = {
    "CREATE TABLE people (id INTEGER PRIMARY KEY, name TEXT NOT NULL DEFAULT 'x', age INTEGER, "
    "note TEXT)",
    "CREATE INDEX people_name ON people (name)",
    "CREATE VIEW adults AS SELECT name FROM people WHERE age >= 18",
    "INSERT INTO people VALUES (1, 'Ann', 30, NULL), (2, 'Bob', NULL, 'n')"};

TEST_F(TableRedesignTest, DropAndReorderColumnsOfATable) {
    OpenDatabase(kPeople);
    auto w = Designer("people");
    auto list = w->ColumnList();
    ASSERT_EQ(list->RowCount(), 4);
    EXPECT_TRUE(w->DropColumnButton()->Enabled());
    list->SetListIndex(3);
    GuiTest::Click(*w->DropColumnButton());
    list->SetListIndex(2);
    GuiTest::Click(*w->MoveUpButton());
    EXPECT_EQ(list->ListIndex(), 1);
    EXPECT_EQ(list->RowTexts(1)[0], "age");
    EXPECT_TRUE(w->Redesigned());

    std::string sql = ShownSQL(*w);
    EXPECT_NE(sql.find("CREATE TABLE \"new_people\" (\n  \"id\" INTEGER PRIMARY KEY,\n  \"age\" "
                       "INTEGER,\n  \"name\" TEXT NOT NULL DEFAULT 'x'\n)"),
              std::string::npos)
        << sql;
    EXPECT_NE(sql.find("CREATE INDEX people_name ON people (name);"), std::string::npos) << sql;
    EXPECT_EQ(Rows("SELECT name FROM pragma_table_info('people')"), "id;name;age;note")
        << "showing runs nothing";

    PressAction(*w);
    EXPECT_TRUE(Messages().empty()) << Messages().at(0);
    EXPECT_FALSE(w->IsOpen());
    EXPECT_EQ(Rows("SELECT name FROM pragma_table_info('people')"), "id;age;name");
    EXPECT_EQ(Rows("SELECT * FROM people ORDER BY id"), "1|30|Ann;2|NULL|Bob");
    EXPECT_EQ(Rows("SELECT name FROM sqlite_master WHERE type = 'index'"), "people_name");
    EXPECT_EQ(Rows("SELECT * FROM adults"), "Ann");
    EXPECT_EQ(Rows("PRAGMA integrity_check"), "ok");
}

TEST_F(TableRedesignTest, AChangeTheRowsRefuseChangesNothingAndKeepsTheDesign) {
    OpenDatabase(kPeople);
    auto w = Designer("people");
    w->ColumnList()->SetListIndex(2);
    EditColumn(*w, [](ColumnEditorWindow& e) {
        EXPECT_EQ(e.NameField()->Text(), "age");
        EXPECT_EQ(e.TypeCombo()->Text(), "INTEGER");
        GuiTest::Click(*e.NotNullCheck());
        e.CheckField()->TypeText("age > 0");
    });
    EXPECT_TRUE(w->ColumnList()->CellCheck(2, TableDesignerWindow::NotNullColumn));
    std::string schema = Rows("SELECT sql FROM sqlite_master ORDER BY name");
    PressAction(*w);
    ASSERT_EQ(Messages().size(), 1u);
    EXPECT_EQ(Messages()[0], "The table was not changed: the row with rowid 2 of \"people\" breaks "
                             "a constraint of the new table: NOT NULL constraint failed: "
                             "people.age");
    EXPECT_TRUE(w->IsOpen());
    EXPECT_EQ(Rows("SELECT sql FROM sqlite_master ORDER BY name"), schema);
    EXPECT_EQ(Rows("SELECT count(*) FROM people"), "2");
    EXPECT_FALSE(DB().InTransaction());

    // The user fixes the row elsewhere, presses again: the change is made.
    DB().SQLExecute("UPDATE people SET age = 40 WHERE id = 2");
    DB().Commit();
    MessageBox::BeginScript();
    PressAction(*w);
    EXPECT_TRUE(Messages().empty());
    EXPECT_FALSE(w->IsOpen());
    EXPECT_EQ(Rows("SELECT \"notnull\" FROM pragma_table_info('people') WHERE name = 'age'"), "1");
    DB().SQLExecute("INSERT INTO people (name, age) VALUES ('Cy', -1)");
    EXPECT_TRUE(DB().Error());
}

TEST_F(TableRedesignTest, CreateWithTheWholeDefinition) {
    OpenDatabase({});
    auto w = Designer();
    w->TableNameField()->TypeText("t");
    w->ColumnNameField()->TypeText("id");
    w->ColumnTypeCombo()->TypeText("INTEGER");
    GuiTest::Click(*w->PrimaryKeyCheck());
    GuiTest::Click(*w->AddColumnButton());
    w->ColumnNameField()->TypeText("v");
    w->ColumnTypeCombo()->TypeText("REAL");
    GuiTest::Click(*w->AddColumnButton());
    w->ColumnList()->SetListIndex(1);
    EditColumn(*w, [](ColumnEditorWindow& e) {
        e.CheckField()->TypeText("v > 0");
        e.ReferencesTableField()->TypeText("t");
        e.ReferencesColumnField()->TypeText("id");
        e.OnDeleteCombo()->SetText("CASCADE");
    });
    GuiTest::Click(*w->StrictCheck());
    std::string expected =
        "CREATE TABLE \"t\" (\n  \"id\" INTEGER NOT NULL,\n  \"v\" REAL CHECK (v > "
        "0) REFERENCES \"t\" (\"id\") ON DELETE CASCADE,\n  PRIMARY KEY "
        "(\"id\")\n) STRICT";
    EXPECT_EQ(ShownSQL(*w), "The statements that will run:\n" + expected + ";\n");
    PressAction(*w);
    EXPECT_TRUE(Messages().empty());
    EXPECT_FALSE(w->IsOpen());
    EXPECT_EQ(Rows("SELECT sql FROM sqlite_master WHERE name = 't'"), expected);
    DB().SQLExecute("INSERT INTO t VALUES (1, -1)");
    EXPECT_TRUE(DB().Error());
    DB().SQLExecute("INSERT INTO t VALUES (1, 'text')");
    EXPECT_TRUE(DB().Error());
}

// A type, default or check that would reach outside its place in the
// statement is refused before anything runs.
TEST_F(TableRedesignTest, TextThatReachesOutsideIsRefused) {
    OpenDatabase(kPeople);
    auto w = Designer("people");
    w->ColumnList()->SetListIndex(1);
    EditColumn(
        *w, [](ColumnEditorWindow& e) { e.CheckField()->TypeText("1); DROP TABLE people; --"); });
    PressAction(*w);
    ASSERT_EQ(Messages().size(), 1u);
    EXPECT_EQ(Messages()[0].rfind("The table was not changed: The column \"name\" has a CHECK", 0),
              0u)
        << Messages()[0];
    EXPECT_TRUE(w->IsOpen());
    EXPECT_EQ(Rows("SELECT count(*) FROM people"), "2");
}

} // namespace
