// The table designer's controls for the whole definition, on real files
// through the real dispatch: dropping and reordering columns of a table,
// a column's definition edited in its own sheet, the table options, the
// statements shown before they run, and a change the rows refuse.
#include "DialogTestSupport.h"
#include "dialogs/ColumnEditorWindow.h"
#include "dialogs/ReportWindow.h"
#include "dialogs/TableDesignerWindow.h"
#include "support/TestDatabase.h"
#include "testkit/ListboxDrivers.h"

#include <sqlite3.h>

#include <cstdio>

namespace {

// Drives the table designer by clicks and typed text on a database file, then compares what it
// shows, what it runs and what the file holds. A test opens the database first, gets a window from
// Designer(), changes the design in the list or through EditColumn(), may read the statements with
// ShownSQL(), and ends with PressAction(). Results are read through the application's connection
// with Rows() or through a separate one with FileRows(). The modal handler and the message script
// are shared by all windows, so the helpers that set them also reset them.
class TableRedesignTest : public DialogTest {
protected:
    // With an empty name SetTable() is not called and the window designs a new table. Otherwise
    // the table is looked up in the open database, so OpenDatabase() has to come first.
    std::shared_ptr<TableDesignerWindow> Designer(const std::string& alterTable = "") {
        auto w = Window::New<TableDesignerWindow>(mController);
        if (!alterTable.empty())
            w->SetTable(Object(alterTable));
        return Shown(w);
    }
    // Messages stay recorded for the caller: a change that works closes the window, a refused one
    // leaves it open with one message.
    static void PressAction(TableDesignerWindow& w) {
        GuiTest::Click(*w.OKCancelControl1()->LeftButton());
    }
    // Edits the selected row's column in its sheet: change runs on the
    // sheet once it shows, then OK is pressed.
    void EditColumn(TableDesignerWindow& w, std::function<void(ColumnEditorWindow&)> change) {
        // A failed ASSERT_TRUE inside the handler leaves just the lambda, not the test. The flag
        // is set after it, so it stays false both when no sheet opens and when another kind of
        // window does.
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
        // The handler holds references to shown and change, which end with this call, so it must
        // not outlive it.
        Window::SetModalHandlerForTesting(nullptr);
        EXPECT_TRUE(shown);
    }
    // What SQL... shows.
    std::string ShownSQL(TableDesignerWindow& w) {
        std::string text;
        // Starting a script also forgets the messages recorded so far, so a message found below
        // comes from this click.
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
        // Once a report was shown, text holds at least the line break between heading and lines.
        // Empty text therefore means that no report came, and a message box is taken as the answer
        // instead.
        if (text.empty() && !Messages().empty())
            text = Messages().back();
        // Clears the record again, so that a test that calls PressAction() next counts the
        // messages of that press alone.
        MessageBox::BeginScript();
        return text;
    }
    // Reads through the application's own connection, so it also sees changes not yet committed.
    // Values are joined by "|" and rows by ";", as in "1|30|Ann;2|NULL|Bob". A null record set
    // gives "", the same as a query without rows.
    std::string Rows(const std::string& sql) {
        RecordSetPtr rs = DB().SQLSelect(sql);
        std::string out;
        for (; rs && !rs->IsEOF(); rs->MoveNext()) {
            if (!out.empty())
                out += ";";
            // IdxField() counts from 1, so the loop runs up to and including FieldCount().
            for (int i = 1; i <= rs->FieldCount(); ++i)
                out += (i > 1 ? "|" : "") +
                       (rs->IdxField(i).IsNull() ? "NULL" : rs->IdxField(i).StringValue());
        }
        return out;
    }
};

// The rows of a query as a plain connection of SQLite's own reads the file:
// values joined by "|", rows by ";"; "error: ..." when it fails.
std::string FileRows(const FolderItem& file, const std::string& sql) {
    sqlite3* db = nullptr;
    // Opened for writing because tests also pass INSERT and ALTER statements. Without the create
    // flag a missing file is not made anew. As a second connection it sees committed changes only,
    // and a statement that works without returning rows gives "".
    sqlite3_open_v2(file.NativePath().c_str(), &db, SQLITE_OPEN_READWRITE, nullptr);
    std::string out = TestSupport::SqliteRows(db, sql);
    sqlite3_close(db);
    return out;
}

// Each part has a use below: the index must survive a rebuild, the view must still give Ann and
// not Bob, whose age is NULL, and that NULL is what a NOT NULL on age trips over.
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
    // With note gone the rows are id, name, age. Moving row 2 up gives id, age, name, and the
    // selection follows the column to row 1.
    list->SetListIndex(2);
    GuiTest::Click(*w->MoveUpButton());
    EXPECT_EQ(list->ListIndex(), 1);
    EXPECT_EQ(list->RowTexts(1)[0], "age");
    EXPECT_TRUE(w->Redesigned());

    std::string sql = ShownSQL(*w);
    // A changed column set is built under the name new_people first; after the change the table is
    // called people again.
    EXPECT_NE(sql.find("CREATE TABLE \"new_people\" (\n  \"id\" INTEGER PRIMARY KEY,\n  \"age\" "
                       "INTEGER,\n  \"name\" TEXT NOT NULL DEFAULT 'x'\n)"),
              std::string::npos)
        << sql;
    // SQLite drops a table's indexes together with the table, so the rebuild has to create this
    // one again from its own text.
    EXPECT_NE(sql.find("CREATE INDEX people_name ON people (name);"), std::string::npos) << sql;
    EXPECT_EQ(Rows("SELECT name FROM pragma_table_info('people')"), "id;name;age;note")
        << "showing runs nothing";

    PressAction(*w);
    EXPECT_TRUE(Messages().empty()) << Messages().at(0);
    EXPECT_FALSE(w->IsOpen());
    EXPECT_EQ(Rows("SELECT name FROM pragma_table_info('people')"), "id;age;name");
    // The values went along with their columns: Ann's 30 now stands before her name, and Bob's
    // missing age is still NULL.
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
    // OK in the sheet has to write the new constraint back to the designer's list, before anything
    // runs.
    EXPECT_TRUE(w->ColumnList()->CellCheck(2, TableDesignerWindow::NotNullColumn));
    // The SQL of every schema object, not just the table's, so that a lost index or view would
    // show in the comparisons below.
    std::string schema = Rows("SELECT sql FROM sqlite_master ORDER BY name");
    PressAction(*w);
    ASSERT_EQ(Messages().size(), 1u);
    // Rowid 2 is Bob, whose age is NULL. The message names the row so that the user can find and
    // correct it.
    EXPECT_EQ(Messages()[0], "The table was not changed: the row with rowid 2 of \"people\" breaks "
                             "a constraint of the new table: NOT NULL constraint failed: "
                             "people.age");
    EXPECT_TRUE(w->IsOpen());
    EXPECT_EQ(Rows("SELECT sql FROM sqlite_master ORDER BY name"), schema);
    EXPECT_EQ(Rows("SELECT count(*) FROM people"), "2");
    // The failed attempt must end its transaction, or the update below would run inside it.
    EXPECT_FALSE(DB().InTransaction());

    // The user fixes the row elsewhere, presses again: the change is made.
    // The fix is a change Undo could take back, which a change of the
    // table ends: that is asked first.
    DB().SQLExecute("UPDATE people SET age = 40 WHERE id = 2");
    DB().Commit();
    // The first answer is Cancel: the question must leave the window open and the schema as it
    // was, so that the same design can be pressed again.
    MessageBox::BeginScript({MessageBox::Button::Cancel});
    PressAction(*w);
    ASSERT_EQ(MessageBox::ShownMessages().size(), 1u);
    EXPECT_EQ(MessageBox::ShownMessages()[0].message, "Would you like to change the table?");
    EXPECT_EQ(MessageBox::ShownMessages()[0].explanation,
              "It ends the change history: the change made before it can no longer be undone.");
    EXPECT_TRUE(w->IsOpen());
    EXPECT_EQ(Rows("SELECT sql FROM sqlite_master ORDER BY name"), schema);
    MessageBox::BeginScript({MessageBox::Button::OK});
    PressAction(*w);
    // The question is the one message recorded, so no error followed the OK.
    EXPECT_EQ(Messages(), std::vector<std::string>{"Would you like to change the table?"});
    EXPECT_FALSE(w->IsOpen());
    // The column name is quoted because NOTNULL is a keyword in SQLite.
    EXPECT_EQ(Rows("SELECT \"notnull\" FROM pragma_table_info('people') WHERE name = 'age'"), "1");
    // An age of -1 satisfies NOT NULL but not age > 0, so the error shows that the check from the
    // sheet reached the stored table.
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
    // The primary key box is not clicked again before v is added, yet the expected key is id
    // alone: adding a column clears the box.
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
    // The shown text is the heading, then each statement ended by ";" and a line break. SQLite
    // stores the CREATE TABLE text without the semicolon, so expected serves for both comparisons.
    EXPECT_EQ(ShownSQL(*w), "The statements that will run:\n" + expected + ";\n");
    PressAction(*w);
    EXPECT_TRUE(Messages().empty());
    EXPECT_FALSE(w->IsOpen());
    EXPECT_EQ(Rows("SELECT sql FROM sqlite_master WHERE name = 't'"), expected);
    DB().SQLExecute("INSERT INTO t VALUES (1, -1)");
    EXPECT_TRUE(DB().Error());
    // The check v > 0 would let this pass, since SQLite sorts text above numbers. It is STRICT
    // that refuses text in a REAL column.
    DB().SQLExecute("INSERT INTO t VALUES (1, 'text')");
    EXPECT_TRUE(DB().Error());
}

// Dropping a column that a trigger of the table reads and a trigger of
// another table sets: refused, both triggers named, the file as it was.
TEST_F(TableRedesignTest, ADropThatBreaksTriggersIsRefusedWithThemNamed) {
    OpenDatabase({"CREATE TABLE parent(id INTEGER PRIMARY KEY)",
                  "CREATE TABLE child(id INTEGER PRIMARY KEY, pid REFERENCES parent ON DELETE "
                  "CASCADE, v, gone)",
                  "CREATE TABLE log(x)",
                  "CREATE TRIGGER child_ins AFTER INSERT ON child BEGIN INSERT INTO log VALUES "
                  "(new.gone); END",
                  "CREATE TRIGGER log_ins AFTER INSERT ON log WHEN new.x = 'reset' BEGIN UPDATE "
                  "child SET gone = NULL; END",
                  "INSERT INTO parent VALUES (1)", "INSERT INTO child VALUES (1, 1, 'a', 'g')"});
    FolderItem file = mFolder.Child("test.db");
    // Read through the second connection, so the later comparison covers what is in the file and
    // not the application's view of it.
    std::string schema = FileRows(file, "SELECT name, sql FROM sqlite_master ORDER BY name");
    auto w = Designer("child");
    w->ColumnList()->SetListIndex(3);
    ASSERT_EQ(w->ColumnList()->Cell(3, TableDesignerWindow::NameColumn), "gone");
    GuiTest::Click(*w->DropColumnButton());
    PressAction(*w);
    ASSERT_EQ(Messages().size(), 1u);
    // log_ins sets child.gone and child_ins reads new.gone. Both break, so the first is given with
    // SQLite's reason and the other is added in brackets.
    EXPECT_EQ(Messages()[0], "The table was not changed: the trigger \"log_ins\" no longer runs: "
                             "no such column: gone (nor does the trigger \"child_ins\")");
    EXPECT_TRUE(w->IsOpen());
    EXPECT_FALSE(DB().InTransaction());
    EXPECT_EQ(FileRows(file, "SELECT name, sql FROM sqlite_master ORDER BY name"), schema);
    // This insert fires child_ins, which logs 'h', and so proves that the trigger still runs. The
    // new row gets id 2.
    EXPECT_EQ(FileRows(file, "INSERT INTO child(pid, v, gone) VALUES (1, 'b', 'h')"), "");
    // 'reset' meets the condition of log_ins, which sets gone to NULL in both rows of child.
    EXPECT_EQ(FileRows(file, "INSERT INTO log VALUES ('reset')"), "");
    EXPECT_EQ(FileRows(file, "SELECT * FROM child ORDER BY id"), "1|1|a|NULL;2|1|b|NULL");
    // The 'g' was logged when OpenDatabase() inserted the first child row, since the trigger
    // already existed by then.
    EXPECT_EQ(FileRows(file, "SELECT x FROM log"), "g;h;reset");
    // SQLite checks the triggers again when it renames a table, so an empty answer means that none
    // was left broken.
    EXPECT_EQ(FileRows(file, "ALTER TABLE child RENAME TO child2"), "");
}

// A table with generated columns is listed whole and changed like any
// other: the columns are kept with their expressions and computed again.
TEST_F(TableRedesignTest, ATableWithGeneratedColumnsIsChanged) {
    OpenDatabase({"CREATE TABLE items (id INTEGER PRIMARY KEY, price REAL, qty INTEGER, total "
                  "REAL AS (price * qty) STORED, label TEXT AS ('#' || id), note TEXT)",
                  "INSERT INTO items (id, price, qty, note) VALUES (1, 2.5, 2, 'a'), (2, 1.0, "
                  "3, NULL)"});
    auto w = Designer("items");
    auto list = w->ColumnList();
    ASSERT_EQ(list->RowCount(), 6);
    EXPECT_EQ(list->RowTexts(3)[0], "total");
    EXPECT_EQ(list->Cell(3, TableDesignerWindow::DefaultColumn), "AS (price * qty) STORED");
    // The table was created without a storage word. The list spells out VIRTUAL, which is SQLite's
    // default.
    EXPECT_EQ(list->Cell(4, TableDesignerWindow::DefaultColumn), "AS ('#' || id) VIRTUAL");
    for (const ControlPtr& c :
         std::vector<ControlPtr>{w->EditColumnButton(), w->DropColumnButton(), w->MoveUpButton(),
                                 w->MoveDownButton(), w->WithoutRowidCheck(), w->StrictCheck()})
        EXPECT_TRUE(c->Enabled()) << c->Name;

    // Drop the note, move the total first, rename a column it uses, make
    // the label stored.
    list->SetListIndex(5);
    GuiTest::Click(*w->DropColumnButton());
    list->SetListIndex(3);
    // The rows are id, price, qty, total, label here. Three moves take total from row 3 to row 0,
    // which puts qty in row 3 and leaves label in row 4 for the edits below.
    for (int i = 0; i < 3; ++i)
        GuiTest::Click(*w->MoveUpButton());
    EXPECT_EQ(list->RowTexts(0)[0], "total");
    list->SetListIndex(3);
    EditColumn(*w, [](ColumnEditorWindow& e) {
        EXPECT_EQ(e.NameField()->Text(), "qty");
        e.NameField()->TypeText("n");
    });
    list->SetListIndex(4);
    EditColumn(*w, [](ColumnEditorWindow& e) {
        EXPECT_EQ(e.GeneratedField()->Text(), "'#' || id");
        GuiTest::Click(*e.StoredCheck());
    });
    PressAction(*w);
    EXPECT_TRUE(Messages().empty()) << Messages().at(0);
    EXPECT_FALSE(w->IsOpen());
    FolderItem file = mFolder.Child("test.db");
    // In table_xinfo a hidden value of 3 marks a stored generated column, 2 a virtual one and 0 a
    // plain one. The label was virtual before, so its 3 shows that the click on Stored took
    // effect.
    EXPECT_EQ(FileRows(file, "SELECT name, hidden FROM pragma_table_xinfo('items')"),
              "total|3;id|0;price|0;n|0;label|3");
    // The totals are 2.5 * 2 = 5.0 and 1.0 * 3 = 3.0, so the expression followed the renaming of
    // qty to n.
    EXPECT_EQ(FileRows(file, "SELECT * FROM items ORDER BY id"), "5.0|1|2.5|2|#1;3.0|2|1.0|3|#2");
    EXPECT_EQ(FileRows(file, "INSERT INTO items (price, n) VALUES (2.0, 4)"), "");
    // The new row gets id 3 and a total of 2.0 * 4 = 8.0, so the expressions also work for rows
    // added after the change.
    EXPECT_EQ(FileRows(file, "SELECT total, label FROM items WHERE id = 3"), "8.0|#3");
    EXPECT_EQ(FileRows(file, "PRAGMA integrity_check"), "ok");
}

// The statements of the kinds that change the schema or the rows (CREATE,
// ALTER, DROP, INSERT), in order: of a text of statements each ended by
// ";" and a line end (comment lines dropped), or as the connection ran them.
bool Changing(const std::string& sql) {
    for (const char* k : {"CREATE", "ALTER", "DROP", "INSERT"})
        if (sql.rfind(k, 0) == 0)
            return true;
    return false;
}
std::vector<std::string> ChangingStatements(const std::string& text) {
    std::vector<std::string> out;
    size_t at = 0;
    while (at < text.size()) {
        // A ";" inside a line does not split. Without a further ";" and line end, the rest of the
        // text is the last chunk.
        size_t end = text.find(";\n", at);
        std::string chunk =
            text.substr(at, end == std::string::npos ? std::string::npos : end - at);
        at = end == std::string::npos ? text.size() : end + 2;
        // The heading and comment lines stand in the same chunk as the statement after them. They
        // are cut off one line at a time, so that Changing() sees the statement's first word.
        while (chunk.rfind("--", 0) == 0 || chunk.rfind("The statements", 0) == 0)
            chunk = chunk.find('\n') == std::string::npos ? "" : chunk.substr(chunk.find('\n') + 1);
        if (Changing(chunk))
            out.push_back(chunk);
    }
    return out;
}
// For SQLITE_TRACE_STMT the last argument is the statement's text, or an SQL comment when a
// trigger starts, which Changing() turns away. The context is the vector that collects the
// statements in the order they run.
int Traced(unsigned, void* context, void*, void* x) {
    const char* sql = static_cast<const char*>(x);
    if (sql && Changing(sql))
        static_cast<std::vector<std::string>*>(context)->push_back(sql);
    return 0;
}
// Walks whole once and moves on in part at each match, so {a, c} is found in {a, b, c} but {c, a}
// is not. An empty part is found in any list.
bool IsSubsequence(const std::vector<std::string>& part, const std::vector<std::string>& whole) {
    size_t i = 0;
    for (const std::string& w : whole)
        if (i < part.size() && part[i] == w)
            ++i;
    return i == part.size();
}
std::vector<std::string> Except(const std::vector<std::string>& all, const char* kind) {
    std::vector<std::string> out;
    for (const std::string& s : all)
        if (s.rfind(kind, 0) != 0)
            out.push_back(s);
    return out;
}

// Every way of the designer on the one path: what SQL... shows is what
// runs, and the file holds the table the design describes, read back with
// SQLite's own connection once the changes are committed.
TEST_F(TableRedesignTest, EveryDesignRunsWhatItShows) {
    struct Case {
        const char* label;
        const char* table; // altered; none: a new table
        std::function<void(TableDesignerWindow&)> design;
        const char* result; // the table's name afterwards
        std::string sql;    // its stored SQL
        const char* rowsQuery;
        const char* rows;
        // Chooses the comparison of shown and run statements: exact when false, with room for
        // extra ALTER statements when true.
        bool rebuild;
    } cases[] = {
        {"new table in the group's own text", nullptr,
         [](TableDesignerWindow& w) {
             w.TableNameField()->TypeText("plain");
             w.ColumnNameField()->TypeText("id");
             w.ColumnTypeCombo()->TypeText("INTEGER");
             GuiTest::Click(*w.PrimaryKeyCheck());
             GuiTest::Click(*w.AddColumnButton());
             w.ColumnNameField()->TypeText("v");
             // An empty type leaves two spaces between [v] and DEFAULT in the stored SQL, and the
             // default it's is stored as 'it''s'.
             w.ColumnTypeCombo()->TypeText("");
             w.DefaultValueField()->TypeText("it's");
             GuiTest::Click(*w.AddColumnButton());
         },
         "plain",
         "CREATE TABLE [plain] (\n  [id] INTEGER NOT NULL,\n  [v]  DEFAULT 'it''s', \n"
         "  PRIMARY KEY ([id])\n)",
         "SELECT name, \"notnull\", dflt_value, pk FROM pragma_table_info('plain')",
         "id|1|NULL|1;v|0|'it''s'|0", false},
        {"new table with constraints", nullptr,
         [this](TableDesignerWindow& w) {
             w.TableNameField()->TypeText("orders");
             w.ColumnNameField()->TypeText("id");
             w.ColumnTypeCombo()->TypeText("INTEGER");
             GuiTest::Click(*w.PrimaryKeyCheck());
             GuiTest::Click(*w.AddColumnButton());
             // No type is typed here, yet the stored column is TEXT and not INTEGER: adding id has
             // set the type box back.
             w.ColumnNameField()->TypeText("label");
             w.DefaultValueField()->TypeText("none");
             GuiTest::Click(*w.AddColumnButton());
             // No row is selected first: the column just added is the selected one, so the sheet
             // opens on label.
             EditColumn(w, [](ColumnEditorWindow& e) {
                 GuiTest::Click(*e.UniqueCheck());
                 e.CheckField()->TypeText("length(label) > 0");
             });
         },
         "orders",
         "CREATE TABLE \"orders\" (\n  \"id\" INTEGER NOT NULL,\n  \"label\" TEXT UNIQUE CHECK "
         "(length(label) > 0) DEFAULT 'none',\n  PRIMARY KEY (\"id\")\n)",
         "SELECT name, \"unique\" FROM pragma_index_list('orders') ORDER BY name",
         "sqlite_autoindex_orders_1|1", false},
        {"add column", "people",
         [](TableDesignerWindow& w) {
             w.ColumnNameField()->TypeText("since");
             w.ColumnTypeCombo()->TypeText("INTEGER");
             GuiTest::Click(*w.NotNullCheck());
             // SQLite adds a NOT NULL column to a table only with a default that is not NULL. The
             // rows already there then read as 0.
             w.DefaultValueField()->TypeText("0");
             GuiTest::Click(*w.AddColumnButton());
         },
         "people",
         "CREATE TABLE people (id INTEGER PRIMARY KEY, name TEXT NOT NULL DEFAULT 'x', age "
         "INTEGER, note TEXT, [since] INTEGER NOT NULL DEFAULT '0')",
         "SELECT * FROM people ORDER BY id", "1|Ann|30|NULL|0;2|Bob|NULL|n|0", false},
        {"rename the table and a column", "people",
         [this](TableDesignerWindow& w) {
             w.TableNameField()->TypeText("persons");
             w.ColumnList()->SetListIndex(3);
             EditColumn(w, [](ColumnEditorWindow& e) { e.NameField()->TypeText("remark"); });
         },
         "persons",
         "CREATE TABLE \"persons\" (id INTEGER PRIMARY KEY, name TEXT NOT NULL DEFAULT 'x', age "
         "INTEGER, \"remark\" TEXT)",
         "SELECT * FROM persons ORDER BY id", "1|Ann|30|NULL;2|Bob|NULL|n", false},
        {"drop a column", "people",
         [](TableDesignerWindow& w) {
             w.ColumnList()->SetListIndex(3);
             GuiTest::Click(*w.DropColumnButton());
         },
         "people",
         "CREATE TABLE \"people\" (\n  \"id\" INTEGER PRIMARY KEY,\n  \"name\" TEXT NOT NULL "
         "DEFAULT 'x',\n  \"age\" INTEGER\n)",
         "SELECT * FROM people ORDER BY id", "1|Ann|30;2|Bob|NULL", true},
        {"retype a column", "people",
         [this](TableDesignerWindow& w) {
             w.ColumnList()->SetListIndex(2);
             // typeof() in the query tells a converted value from one that was just kept: 30 has
             // become text, while Bob's NULL stays NULL.
             EditColumn(w, [](ColumnEditorWindow& e) { e.TypeCombo()->SetText("TEXT"); });
         },
         "people",
         "CREATE TABLE \"people\" (\n  \"id\" INTEGER PRIMARY KEY,\n  \"name\" TEXT NOT NULL "
         "DEFAULT 'x',\n  \"age\" TEXT,\n  \"note\" TEXT\n)",
         "SELECT id, age, typeof(age) FROM people ORDER BY id", "1|30|text;2|NULL|null", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // The people tables are made for the new-table cases too, because each round ends by
        // reading the view adults.
        OpenDatabase(kPeople);
        FolderItem file = mFolder.Child("test.db");
        auto w = Designer(c.table ? c.table : "");
        c.design(*w);
        // Read before the press, since a design that works closes the window.
        std::vector<std::string> shown = ChangingStatements(ShownSQL(*w));
        ASSERT_FALSE(shown.empty());

        std::vector<std::string> ran;
        // Set after ShownSQL(), so that ran holds just what the press itself runs.
        sqlite3_trace_v2(DB().Handle(), SQLITE_TRACE_STMT, Traced, &ran);
        PressAction(*w);
        // ran ends with this round, so the connection must not keep its address.
        sqlite3_trace_v2(DB().Handle(), 0, nullptr, nullptr);
        EXPECT_TRUE(Messages().empty()) << Messages().at(0);
        EXPECT_FALSE(w->IsOpen());
        if (c.rebuild) {
            // The rebuild also probes the schema with renames it undoes.
            EXPECT_EQ(Except(shown, "ALTER"), Except(ran, "ALTER"));
            // The ALTER statements left out above are covered here: each one shown must also have
            // run, in the same order among the others.
            EXPECT_TRUE(IsSubsequence(shown, ran)) << ShownSQL(*w);
        } else {
            EXPECT_EQ(shown, ran);
        }
        // A change may still be waiting in a transaction, and the second connection would not see
        // it before the commit.
        if (DB().InTransaction())
            DB().Commit();
        EXPECT_EQ(FileRows(file, std::string("SELECT sql FROM sqlite_master WHERE name = '") +
                                     c.result + "'"),
                  c.sql);
        EXPECT_EQ(FileRows(file, c.rowsQuery), c.rows);
        // Also holds after people became persons, because SQLite's rename rewrites the views that
        // read the table.
        EXPECT_EQ(FileRows(file, "SELECT * FROM adults"), "Ann");
        EXPECT_EQ(FileRows(file, "PRAGMA integrity_check"), "ok");
        mController->Close();
        mController.reset();
        // The next round uses the same path, and kPeople's CREATE TABLE would fail on a file that
        // already holds people. The controller is closed first, because an open file cannot be
        // removed on every platform.
        std::remove(file.NativePath().c_str());
    }
}

// A type, default or check that would reach outside its place in the
// statement is refused before anything runs.
TEST_F(TableRedesignTest, TextThatReachesOutsideIsRefused) {
    OpenDatabase(kPeople);
    auto w = Designer("people");
    w->ColumnList()->SetListIndex(1);
    // Put into CHECK (...), the text would close the bracket, add a statement of its own and
    // comment out the rest.
    EditColumn(
        *w, [](ColumnEditorWindow& e) { e.CheckField()->TypeText("1); DROP TABLE people; --"); });
    PressAction(*w);
    ASSERT_EQ(Messages().size(), 1u);
    // Compares just the start of the message, which goes on after the words given here.
    EXPECT_EQ(Messages()[0].rfind("The table was not changed: The column \"name\" has a CHECK", 0),
              0u)
        << Messages()[0];
    EXPECT_TRUE(w->IsOpen());
    EXPECT_EQ(Rows("SELECT count(*) FROM people"), "2");
}

// A type edited in the column's sheet passes the designer's one type check:
// words that SQLite would read as a constraint the definition does not
// hold are refused, and nothing runs.
TEST_F(TableRedesignTest, ATypeThatHoldsAConstraintIsRefused) {
    OpenDatabase(kPeople);
    std::string schema = Rows("SELECT sql FROM sqlite_master ORDER BY name");
    auto w = Designer("people");
    w->ColumnList()->SetListIndex(2);
    EditColumn(*w, [](ColumnEditorWindow& e) { e.TypeCombo()->SetText("INTEGER NOT NULL"); });
    // For a design that cannot run, SQL... gives the reason as a comment line under the usual
    // heading.
    EXPECT_EQ(ShownSQL(*w).rfind("The statements that will run:\n-- The column \"age\" has a "
                                 "type that is not a type name",
                                 0),
              0u);
    PressAction(*w);
    ASSERT_EQ(Messages().size(), 1u);
    EXPECT_EQ(Messages()[0], "The table was not changed: The column \"age\" has a type that is "
                             "not a type name: INTEGER NOT NULL");
    EXPECT_TRUE(w->IsOpen());
    EXPECT_EQ(Rows("SELECT sql FROM sqlite_master ORDER BY name"), schema);
}

} // namespace
