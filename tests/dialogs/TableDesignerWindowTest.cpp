// The table designer on real databases: composing columns through the
// group, the CREATE TABLE text, refused types, failures that keep the
// design, alter mode and the ways of closing.
#include "dialogs/TableDesignerWindow.h"
#include "DialogTestSupport.h"
#include "platform/gui/ColorScheme.h"
#include "testkit/ListboxDrivers.h"

#include <QCheckBox>
#include <QColor>
#include <QImage>
#include <QPalette>
#include <QStyle>
#include <QStyleOption>

namespace {

struct Col {
    std::string name, type;
    bool key = false, notNull = false;
    std::string def;
};

class TableDesignerTest : public DialogTest {
protected:
    std::shared_ptr<TableDesignerWindow> Designer(const std::string& alterTable = "") {
        auto w = Window::New<TableDesignerWindow>(mController);
        if (!alterTable.empty())
            w->SetTable(Object(alterTable));
        return Shown(w);
    }

    // Composes the column in the group as a user does, and adds it.
    static void Add(TableDesignerWindow& w, const Col& c) {
        w.ColumnNameField()->TypeText(c.name);
        w.ColumnTypeCombo()->TypeText(c.type);
        if (c.key)
            GuiTest::Click(*w.PrimaryKeyCheck());
        if (c.notNull != w.NotNullCheck()->Value())
            GuiTest::Click(*w.NotNullCheck());
        w.DefaultValueField()->TypeText(c.def);
        GuiTest::Click(*w.AddColumnButton());
    }

    static void PressAction(TableDesignerWindow& w) {
        GuiTest::Click(*w.OKCancelControl1()->LeftButton());
    }
};

TEST_F(TableDesignerTest, CreateTableTextAndTheTableItMakes) {
    OpenDatabase({});
    struct Case {
        const char* label;
        std::string table;
        std::vector<Col> columns;
        std::string statement;
    } cases[] = {
        {"the key example",
         "people",
         {{"id", "INTEGER", true, true, ""}, {"name", "TEXT", false, false, "none"}},
         "CREATE TABLE [people] (\n  [id] INTEGER NOT NULL,\n  [name] TEXT DEFAULT 'none', \n"
         "  PRIMARY KEY ([id])\n);"},
        {"without a key",
         "people2",
         {{"id", "INTEGER", false, true, ""}, {"name", "TEXT", false, false, "none"}},
         "CREATE TABLE [people2] (\n  [id] INTEGER NOT NULL,\n  [name] TEXT DEFAULT 'none');"},
        {"composite key, sized types, quoted defaults",
         "lines",
         {{"order", "INTEGER", true, true, ""},
          {"line", "INTEGER", true, true, ""},
          {"price", "DECIMAL(10, 2)", false, false, "0"},
          {"note", "VARCHAR(20)", false, false, "it's"},
          {"blank", "", false, false, "   "}},
         "CREATE TABLE [lines] (\n  [order] INTEGER NOT NULL,\n  [line] INTEGER NOT NULL,\n"
         "  [price] DECIMAL(10, 2) DEFAULT '0',\n  [note] VARCHAR(20) DEFAULT 'it''s',\n"
         "  [blank]  DEFAULT '   ', \n  PRIMARY KEY ([order],[line])\n);"},
        {"odd names",
         "we]ird \"t\" é",
         {{"a b]", "TEXT", false, false, ""}, {"Größe", "REAL", false, false, "1.5"}},
         "CREATE TABLE \"we]ird \"\"t\"\" é\" (\n  \"a b]\" TEXT,\n  [Größe] REAL DEFAULT "
         "'1.5');"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        auto w = Designer();
        EXPECT_EQ(w->OKCancelControl1()->LeftButton()->Caption(), "Create");
        w->TableNameField()->TypeText(c.table);
        for (const Col& col : c.columns)
            Add(*w, col);
        EXPECT_EQ(w->CreateTableStatement(), c.statement);
        PressAction(*w);
        EXPECT_TRUE(Messages().empty());
        EXPECT_FALSE(w->IsOpen());
        EXPECT_FALSE(w->Cancelled);
        EXPECT_FALSE(w->DropTable);
        EXPECT_EQ(w->TableName, c.table);
        // The engine keeps the text as sent (but the final semicolon).
        EXPECT_EQ(Value("SELECT sql FROM sqlite_master WHERE name = '" +
                        Text::ReplaceAll(c.table, "'", "''") + "'"),
                  c.statement.substr(0, c.statement.size() - 1));
        auto columns = mController->ObjectColumns(*Object(c.table));
        ASSERT_TRUE(columns);
        ASSERT_EQ(columns->size(), c.columns.size());
        for (size_t i = 0; i < columns->size(); ++i)
            EXPECT_EQ((*columns)[i]->Name, c.columns[i].name);
    }
    // The designer never commits.
    EXPECT_TRUE(DB().InTransaction());
}

TEST_F(TableDesignerTest, RefusedTypesRunNothingAndKeepTheDesign) {
    OpenDatabase({"CREATE TABLE keep (a)"});
    const char* const refused[] = {"INT); DROP TABLE keep; --", "TEXT DEFAULT 1", "(20)",
                                   "CHAR(1, 2, 3)", "1INT", "INT -- x", "VARCHAR(20",
                                   // Constraints the Key, NotNull and Default cells would
                                   // not show.
                                   "INTEGER PRIMARY KEY", "TEXT NOT NULL", "TEXT DEFAULT x",
                                   "TEXT REFERENCES t", "TEXT COLLATE NOCASE", "text unique",
                                   "INT GENERATED ALWAYS AS (1)", "INT CHECK (1)",
                                   "INT CONSTRAINT c"};
    for (const char* type : refused) {
        SCOPED_TRACE(type);
        EXPECT_FALSE(TableSQL::IsTypeName(type));
        MessageBox::BeginScript();
        auto w = Designer();
        w->TableNameField()->TypeText("t");
        Add(*w, {"a", type, false, false, ""});
        PressAction(*w);
        ASSERT_EQ(Messages().size(), 1u);
        EXPECT_NE(Messages()[0].find(type), std::string::npos);
        EXPECT_TRUE(w->IsOpen());
        EXPECT_EQ(w->ColumnList()->Cell(0, 1), type);
        EXPECT_EQ(Value("SELECT COUNT(*) FROM sqlite_master"), "1");
        w->CloseWindow();
    }
    for (const char* type :
         {"", "INTEGER", "unsigned big int", "VARCHAR (20)", "DECIMAL(10,2)", "NUMERIC(-5, +3)",
          "DOUBLE PRECISION", "NATIONAL VARYING CHARACTER(10)", "KEYWORD", "NOTE"})
        EXPECT_TRUE(TableSQL::IsTypeName(type)) << type;
}

TEST_F(TableDesignerTest, AFailingCreateKeepsTheDesignOpenUntilItWorks) {
    OpenDatabase({"CREATE TABLE taken (a)"});
    auto w = Designer();
    EXPECT_EQ(w->Title(), "Create Table");
    // An empty column list: the engine refuses it.
    w->TableNameField()->TypeText("fresh");
    PressAction(*w);
    EXPECT_TRUE(w->IsOpen());
    ASSERT_EQ(Messages().size(), 1u);
    EXPECT_NE(Messages()[0].find("syntax error"), std::string::npos) << Messages()[0];

    // A name in use: the engine's message alone, the design kept.
    MessageBox::BeginScript();
    w->TableNameField()->TypeText("taken");
    Add(*w, {"id", "INTEGER", true, true, ""});
    Add(*w, {"name", "TEXT", false, false, ""});
    PressAction(*w);
    EXPECT_TRUE(w->IsOpen());
    EXPECT_EQ(Messages(), (std::vector<std::string>{"table [taken] already exists"}));
    EXPECT_EQ(w->ColumnList()->RowCount(), 2);
    EXPECT_TRUE(w->ColumnList()->CellCheck(0, TableDesignerWindow::KeyColumn));

    // Corrected, it goes through and closes.
    MessageBox::BeginScript();
    w->TableNameField()->TypeText("fresh");
    PressAction(*w);
    EXPECT_TRUE(Messages().empty());
    EXPECT_FALSE(w->IsOpen());
    EXPECT_FALSE(w->Cancelled);
    EXPECT_EQ(Value("SELECT COUNT(*) FROM pragma_table_info('fresh')"), "2");
}

TEST_F(TableDesignerTest, ComposingColumnsInTheGroup) {
    OpenDatabase({});
    auto w = Designer();
    auto list = w->ColumnList();
    // An empty name adds nothing, also by Return, which it still takes.
    w->ColumnNameField()->SetFocus();
    SimulatedInput::Key(*w->ColumnNameField(), "\r");
    GuiTest::Click(*w->AddColumnButton());
    EXPECT_EQ(list->RowCount(), 0);
    EXPECT_TRUE(w->IsOpen());

    // PK ticks Not Null; clearing PK leaves it; Not Null can be cleared.
    GuiTest::Click(*w->PrimaryKeyCheck());
    EXPECT_TRUE(w->NotNullCheck()->Value());
    GuiTest::Click(*w->PrimaryKeyCheck());
    EXPECT_TRUE(w->NotNullCheck()->Value());
    GuiTest::Click(*w->PrimaryKeyCheck());
    GuiTest::Click(*w->NotNullCheck());
    EXPECT_TRUE(w->PrimaryKeyCheck()->Value());
    EXPECT_FALSE(w->NotNullCheck()->Value());

    // Return in the name field and in the type box adds the column (and
    // does not press Create); a not-null column without default is fine
    // in create mode.
    w->ColumnNameField()->TypeText("id");
    w->ColumnNameField()->SetFocus();
    SimulatedInput::Key(*w->ColumnNameField(), "\r");
    w->ColumnNameField()->TypeText("id");
    w->ColumnTypeCombo()->TypeText("CHAR(3)");
    GuiTest::Click(*w->NotNullCheck());
    w->ColumnTypeCombo()->SetFocus();
    SimulatedInput::Key(*w->ColumnTypeCombo(), "\r");
    EXPECT_TRUE(w->IsOpen());
    ASSERT_EQ(list->RowCount(), 2);
    EXPECT_EQ(list->RowTexts(0), (std::vector<std::string>{"id", "TEXT", "1", "", ""}));
    EXPECT_EQ(list->RowTexts(1), (std::vector<std::string>{"id", "CHAR(3)", "", "1", ""}));
    EXPECT_EQ(list->ListIndex(), 1);
    // The group is reset and the focus back in the name field.
    EXPECT_EQ(w->ColumnNameField()->Text(), "");
    EXPECT_EQ(w->ColumnTypeCombo()->Text(), "TEXT");
    EXPECT_FALSE(w->PrimaryKeyCheck()->Value());
    EXPECT_FALSE(w->NotNullCheck()->Value());
    EXPECT_TRUE(w->ColumnNameField()->HasFocus());

    // The list's check boxes toggle by a click.
    ListboxTest::ClickCell(*list, 1, TableDesignerWindow::KeyColumn);
    EXPECT_TRUE(list->CellCheck(1, TableDesignerWindow::KeyColumn));

    // Remove takes the selected new row.
    SimulatedInput::Click(*w->TableActionBar(), 15, 11);
    EXPECT_EQ(list->RowCount(), 1);

    // Return in the table-name field presses Create.
    w->TableNameField()->TypeText("items");
    w->TableNameField()->SetFocus();
    SimulatedInput::Key(*w->TableNameField(), "\r");
    EXPECT_TRUE(Messages().empty());
    EXPECT_FALSE(w->IsOpen());
    EXPECT_EQ(Value("SELECT group_concat(name) FROM pragma_table_info('items')"), "id");
}

TEST_F(TableDesignerTest, AlterModeRenamesAndAddsColumns) {
    OpenDatabase({"CREATE TABLE people (id INTEGER PRIMARY KEY, name TEXT NOT NULL DEFAULT 'x')",
                  "CREATE TABLE other (a)", "INSERT INTO people (name) VALUES ('Ann')"});
    DB().Commit();
    auto w = Designer("people");
    auto list = w->ColumnList();
    EXPECT_EQ(w->Title(), "Alter Table");
    EXPECT_EQ(w->OKCancelControl1()->LeftButton()->Caption(), "Alter");
    EXPECT_EQ(w->TableNameField()->Text(), "people");
    EXPECT_EQ(w->TableName, "people");
    EXPECT_TRUE(w->DropButton()->Enabled());
    EXPECT_FALSE(w->PrimaryKeyCheck()->Enabled());
    ASSERT_EQ(list->RowCount(), 2);
    EXPECT_EQ(list->RowTexts(0), (std::vector<std::string>{"id", "INTEGER", "1", "", ""}));
    EXPECT_EQ(list->RowTexts(1), (std::vector<std::string>{"name", "TEXT", "", "1", "'x'"}));
    EXPECT_FALSE(w->TableActionBar()->hasRemovebutton);

    // Not null without a default is refused in alter mode.
    w->ColumnNameField()->TypeText("age");
    w->ColumnTypeCombo()->TypeText("INTEGER");
    GuiTest::Click(*w->NotNullCheck());
    GuiTest::Click(*w->AddColumnButton());
    EXPECT_EQ(Messages(), (std::vector<std::string>{"You must specify a default value when "
                                                    "adding a Not Null column to an existing "
                                                    "table."}));
    EXPECT_EQ(list->RowCount(), 2);
    EXPECT_EQ(w->ColumnNameField()->Text(), "age");
    EXPECT_TRUE(w->DefaultValueField()->HasFocus());
    w->DefaultValueField()->TypeText("0");
    GuiTest::Click(*w->AddColumnButton());
    EXPECT_TRUE(w->TableActionBar()->hasRemovebutton);
    // A loaded column hides the remove button; removing then does nothing.
    list->SetListIndex(0);
    EXPECT_FALSE(w->TableActionBar()->hasRemovebutton);
    w->TableActionBar_RemoveButtonPressed(*w->TableActionBar());
    EXPECT_EQ(list->RowCount(), 3);
    // Ticks on loaded rows send nothing.
    ListboxTest::ClickCell(*list, 1, TableDesignerWindow::KeyColumn);

    // A rename to a name in use fails: shown, the dialog stays, nothing added.
    MessageBox::BeginScript();
    w->TableNameField()->TypeText("other");
    PressAction(*w);
    EXPECT_TRUE(w->IsOpen());
    ASSERT_EQ(Messages().size(), 1u);
    EXPECT_NE(Messages()[0].find("other"), std::string::npos);
    EXPECT_EQ(Value("SELECT COUNT(*) FROM pragma_table_info('people')"), "2");
    EXPECT_FALSE(DB().InTransaction()); // the refused rename leaves no lock

    // A second added column that the engine refuses (a name the table has
    // already): the Alter is one unit, so the rename and the first column
    // are undone with it, and no transaction (no lock) is left.
    MessageBox::BeginScript();
    w->TableNameField()->TypeText("persons");
    w->ColumnNameField()->TypeText("NAME");
    w->ColumnTypeCombo()->TypeText("INTEGER");
    GuiTest::Click(*w->AddColumnButton());
    PressAction(*w);
    EXPECT_TRUE(w->IsOpen());
    ASSERT_EQ(Messages().size(), 1u);
    EXPECT_EQ(Messages()[0], "duplicate column name: NAME");
    EXPECT_EQ(Value("SELECT group_concat(name) FROM pragma_table_info('people')"), "id,name");
    EXPECT_EQ(Value("SELECT count(*) FROM sqlite_master WHERE name = 'persons'"), "0");
    EXPECT_FALSE(DB().InTransaction());

    // The user drops the refused column and presses again: nothing is
    // renamed or added twice, and the dialog closes.
    MessageBox::BeginScript();
    list->SetListIndex(3);
    SimulatedInput::Click(*w->TableActionBar(), 15, 11);
    PressAction(*w);
    EXPECT_TRUE(Messages().empty());
    EXPECT_FALSE(w->IsOpen());
    EXPECT_FALSE(w->Cancelled);
    EXPECT_EQ(w->TableName, "persons");
    EXPECT_EQ(Value("SELECT sql FROM sqlite_master WHERE name = 'persons'"),
              "CREATE TABLE \"persons\" (id INTEGER PRIMARY KEY, name TEXT NOT NULL DEFAULT "
              "'x', [age] INTEGER NOT NULL DEFAULT '0')");
}

// A table whose definition cannot be read (a virtual one) is still renamed
// and offered its added columns, from the columns the engine lists; the
// engine's refusal is shown as it is.
TEST_F(TableDesignerTest, AlterModeOfATableWithoutAReadableDefinition) {
    OpenDatabase({"CREATE VIRTUAL TABLE docs USING fts5(title, body)",
                  "INSERT INTO docs VALUES ('a', 'b')"});
    DB().Commit();
    auto w = Designer("docs");
    ASSERT_EQ(w->ColumnList()->RowCount(), 2);
    EXPECT_FALSE(w->EditColumnButton()->Enabled());
    w->ColumnNameField()->TypeText("extra");
    GuiTest::Click(*w->AddColumnButton());
    PressAction(*w);
    EXPECT_EQ(Messages(), (std::vector<std::string>{"virtual tables may not be altered"}));
    EXPECT_TRUE(w->IsOpen());
    EXPECT_EQ(w->ColumnList()->ListIndex(), 2);
    EXPECT_FALSE(DB().InTransaction());

    MessageBox::BeginScript();
    SimulatedInput::Click(*w->TableActionBar(), 15, 11);
    w->TableNameField()->TypeText("texts");
    PressAction(*w);
    EXPECT_TRUE(Messages().empty()) << Messages().at(0);
    EXPECT_FALSE(w->IsOpen());
    EXPECT_EQ(Value("SELECT group_concat(title || body) FROM texts"), "ab");
}

TEST_F(TableDesignerTest, AlterModeWithNothingChangedSendsNothing) {
    OpenDatabase({"CREATE TABLE t (a, b)"});
    DB().Commit();
    auto w = Designer("t");
    w->TableNameField()->TypeText("T");
    PressAction(*w);
    EXPECT_FALSE(w->IsOpen());
    EXPECT_FALSE(DB().InTransaction());
    EXPECT_EQ(Value("SELECT name FROM sqlite_master"), "t");
}

TEST_F(TableDesignerTest, DropCancelAndTheCloseBox) {
    OpenDatabase({"CREATE TABLE t (a)"});
    struct Case {
        const char* label;
        int how; // 0 drop, 1 cancel, 2 Escape, 3 close box
        bool cancelled, drop;
    } cases[] = {{"drop", 0, false, true},
                 {"cancel", 1, true, false},
                 {"escape", 2, true, false},
                 {"close box", 3, true, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        auto w = Designer("t");
        Add(*w, {"b", "TEXT", false, false, ""});
        if (c.how == 0)
            GuiTest::Click(*w->DropButton());
        else if (c.how == 1)
            GuiTest::Click(*w->OKCancelControl1()->RightButton());
        else if (c.how == 2 && (w->TableNameField()->SetFocus(), true))
            SimulatedInput::Key(*w->TableNameField(), "\x1b");
        else
            CloseBox(*w);
        EXPECT_FALSE(w->IsOpen());
        EXPECT_EQ(w->Cancelled, c.cancelled);
        EXPECT_EQ(w->DropTable, c.drop);
        EXPECT_EQ(Value("SELECT COUNT(*) FROM pragma_table_info('t')"), "1");
    }
    // In create mode Drop is disabled.
    auto w = Designer();
    EXPECT_FALSE(w->DropButton()->Enabled());
}

} // namespace

// In the Dark scheme the designer's check boxes show their frames: the
// frame's pixels stand well apart from the box's fill and from the window's
// background, ticked or not.
TEST_F(TableDesignerTest, InTheDarkSchemeTheCheckBoxesShowTheirFrames) {
    struct Restore {
        ~Restore() { ColorScheme::SetChoice(ColorScheme::Choice::FollowDesktop); }
    } restore;
    ColorScheme::SetChoice(ColorScheme::Choice::Dark);
    OpenDatabase({});
    auto w = Designer();
    for (CheckBox* check : {w->PrimaryKeyCheck().get(), w->NotNullCheck().get(),
                            w->WithoutRowidCheck().get(), w->StrictCheck().get()}) {
        for (bool ticked : {false, true}) {
            SCOPED_TRACE(check->Name + (ticked ? " ticked" : ""));
            check->SetValue(ticked);
            auto* box = qobject_cast<QCheckBox*>(check->NativeWidget());
            ASSERT_TRUE(box);
            QStyleOptionButton option;
            option.initFrom(box);
            const QRect indicator =
                box->style()->subElementRect(QStyle::SE_CheckBoxIndicator, &option, box);
            ASSERT_GT(indicator.width(), 6);
            const QImage image = box->grab().toImage();
            const double ratio = image.devicePixelRatio();
            const auto lightness = [&](int x, int y) {
                return QColor(image.pixel(int((x + 0.5) * ratio), int((y + 0.5) * ratio)))
                    .lightness();
            };
            const int middle = indicator.center().y();
            const int frame = lightness(indicator.left(), middle);
            const int fill = lightness(indicator.left() + 2, indicator.top() + 2);
            const int around = box->palette().color(QPalette::Window).lightness();
            EXPECT_GT(frame - fill, 60) << frame << " " << fill;
            EXPECT_GT(frame - around, 60) << frame << " " << around;
        }
    }
}
