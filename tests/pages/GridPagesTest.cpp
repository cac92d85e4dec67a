// The two pages' grids on real files, through the real mouse and key
// dispatch: a heading click sorts (TableDetailsScreen in SQL, the SQL page the
// rows it holds), the filter fields under the headings, NULL and BLOB cells
// and what copies and exports make of them, the cell commands (Set to NULL,
// Load from File..., Edit as Hexadecimal) and the menus that offer them, a
// block pasted as one unit, Delete Rows as one unit (also by the Delete
// key), and the cell cursor's keys (Tab leaving the grid).
#include "PagesTestSupport.h"
#include "db/ChangeHistory.h"
#include "db/ValueText.h"
#include "pages/SQLEditorScreen.h"
#include "pages/TableDetailsScreen.h"
#include "platform/gui/Clipboard.h"
#include "platform/gui/FileDialogs.h"
#include "platform/gui/Keys.h"
#include "platform/gui/MessageBox.h"
#include "support/XmlOneZero.h"
#include "testkit/GuiTestSupport.h"
#include "testkit/ListboxDrivers.h"

#include <algorithm>
#include <fstream>
#include <functional>
#include <map>

using namespace PagesTest;

namespace {

struct ShownTableDetailsScreen : ShownPage<TableDetailsScreen> {
    DatabaseControllerPtr controller = std::make_shared<DatabaseController>();
    SQLiteDatabasePtr db;
    std::shared_ptr<RecordingSink> status = std::make_shared<RecordingSink>();

    explicit ShownTableDetailsScreen(const std::string& script, bool readOnly = false)
        : ShownPage(700, 450) {
        SQLiteDatabasePtr seed = NewDatabase(script);
        seed->Close();
        EXPECT_TRUE(readOnly ? controller->ConnectReadOnly(seed->DatabaseFile)
                             : controller->ConnectToSQLite(seed->DatabaseFile));
        db = controller->ConnectionForTesting();
        page->Constructor(controller);
        page->StatusText = status;
        page->DetailsTab()->SetValue(1);
        MessageBox::BeginScript();
    }
    ~ShownTableDetailsScreen() { MessageBox::EndScript(); }
    void Open(const std::string& name) {
        auto objects = SchemaHelpers::GetSchemaObjects(db, TextEncoding::UTF8)
                           .value_or(std::vector<DBObjectPtr>());
        for (auto& o : objects)
            if (o->Name == name) {
                page->Load(o, objects);
                WaitForLoad();
                return;
            }
        FAIL() << "no object " << name;
    }
    void WaitForLoad() {
        LoopWhile([this] { return page->IsLoading(); });
    }
    ListboxBase& Grid() { return *page->TableDataList(); }
    std::vector<std::string> Column(int c) {
        std::vector<std::string> out;
        for (int64_t r = 0; r < Grid().RowCount(); ++r)
            out.push_back(Grid().Cell(r, c));
        return out;
    }
    // The command chosen by its text from the grid's context menu on the
    // cell: opened first (as the open cell's editor offers its commands),
    // or on the selection as it is.
    void Command(int64_t row, int column, const std::string& item, bool open = true) {
        if (open) {
            ListboxTest::ClickCell(Grid(), row, column);
            page->ProcessCommand("Edit");
            EXPECT_TRUE(Grid().IsEditing());
        }
        bool found = false;
        MenuItem::SetPopUpChooserForTesting([&](MenuItem& m, int, int) -> MenuItemPtr {
            for (size_t i = 0; i < m.Count(); ++i)
                if (m.Item(i)->Text == item && m.Item(i)->Enabled) {
                    found = true;
                    return m.Item(i);
                }
            return nullptr;
        });
        ListboxTest::ClickCell(Grid(), row, column, 3, 3, true);
        MenuItem::SetPopUpChooserForTesting(nullptr);
        EXPECT_TRUE(found) << item;
    }
};

struct GridSQLPage {
    DatabaseControllerPtr controller = std::make_shared<DatabaseController>();
    ShownPage<SQLEditorScreen> shown{700, 450};
    std::shared_ptr<RecordingSink> status = std::make_shared<RecordingSink>();
    SQLiteDatabasePtr db;
    explicit GridSQLPage(const std::string& script) {
        SQLiteDatabasePtr seed = NewDatabase(script);
        seed->Close();
        EXPECT_TRUE(controller->ConnectToSQLite(seed->DatabaseFile));
        db = controller->ConnectionForTesting();
        shown.page->Constructor(controller);
        shown.page->StatusText = status;
    }
    ~GridSQLPage() { controller->Close(); }
    ListboxBase& Grid() { return *shown.page->ResultList(); }
    std::vector<std::string> Column(int c) {
        std::vector<std::string> out;
        for (int64_t r = 0; r < Grid().RowCount(); ++r)
            out.push_back(Grid().Cell(r, c));
        return out;
    }
};

// The items of the menu that a right click on the cell shows (the
// separators left out), each with a "+" when it is enabled; the menu is
// closed without a choice.
std::vector<std::string> ContextMenu(ListboxBase& grid, int64_t row, int column) {
    std::vector<std::string> items;
    MenuItem::SetPopUpChooserForTesting([&](MenuItem& m, int, int) -> MenuItemPtr {
        for (size_t i = 0; i < m.Count(); ++i)
            if (!m.Item(i)->IsSeparator())
                items.push_back(m.Item(i)->Text + (m.Item(i)->Enabled ? "+" : ""));
        return nullptr;
    });
    ListboxTest::ClickCell(grid, row, column, 3, 3, true);
    MenuItem::SetPopUpChooserForTesting(nullptr);
    return items;
}

// A query's first value read from the file by a connection of its own.
std::string FromFile(const SQLiteDatabasePtr& db, const std::string& sql) {
    auto reader = std::make_shared<SQLiteDatabase>();
    reader->DatabaseFile = db->DatabaseFile;
    EXPECT_TRUE(reader->Connect());
    const std::string value = Scalar(reader, sql);
    reader->Close();
    return value;
}

// SQLite's own answer: the texts of a column as the grid shows them.
std::vector<std::string> Answer(const SQLiteDatabasePtr& db, const std::string& sql) {
    std::vector<std::string> out;
    for (RecordSetPtr rs = db->SQLSelect(sql); rs && !rs->IsEOF(); rs->MoveNext())
        out.push_back(rs->IdxField(1).IsNull() ? "NULL" : rs->IdxField(1).StringValue());
    return out;
}

const char* const kMixed =
    "CREATE TABLE m(id INTEGER PRIMARY KEY, v, t TEXT);"
    "INSERT INTO m(v, t) VALUES (10, 'b'), ('9', 'a'), (NULL, 'c'), (2, 'B'), ('abc', NULL),"
    " (-1, 'a'), (x'01', 'z'), (2, 'b');";

TEST(GridPages, TableHeadingClicksSortInSQLThenByRowidWithTheLimit) {
    ShownTableDetailsScreen p(kMixed);
    p.page->RowLimitField()->SetText("4");
    p.Open("m");
    ASSERT_EQ(p.Grid().RowCount(), 4);
    struct Step {
        int column;
        const char* orderBy;
        int mark;
    };
    const Step steps[] = {
        {1, "v, id", 1}, {1, "v DESC, id", -1}, {1, "id", 0}, {2, "t, id", 1}, {1, "v, id", 1},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.orderBy);
        ListboxTest::ClickHeading(p.Grid(), s.column);
        p.WaitForLoad();
        EXPECT_EQ(p.Column(0),
                  Answer(p.db, std::string("SELECT id FROM m ORDER BY ") + s.orderBy + " LIMIT 4"));
        EXPECT_EQ(p.Grid().SortMarkColumn(), s.mark ? s.column : -1);
        EXPECT_EQ(p.Grid().SortMarkDirection(), s.mark);
    }
    // An edit that moves a row: the next load sorts it into its place.
    ListboxTest::ClickCell(p.Grid(), 3, 1);
    p.page->ProcessCommand("Edit");
    ListboxTest::TypeText(p.Grid(), "-50");
    ListboxTest::PressKey(p.Grid(), std::string(1, Keys::Return));
    p.page->ProcessCommand("Load");
    p.WaitForLoad();
    EXPECT_EQ(p.Column(0), Answer(p.db, "SELECT id FROM m ORDER BY v, id LIMIT 4"));
    EXPECT_EQ(p.Grid().Cell(1, 1), "-50");
}

TEST(GridPages, FilterFieldsUnderTheHeadingsCombineAndMatchSQLite) {
    ShownTableDetailsScreen p(kMixed);
    p.Open("m");
    EXPECT_FALSE(p.Grid().HasFilterRow());
    p.page->FilterCheck()->SetValue(true);
    p.page->DataPanel().FilterCheck_Action(*p.page->FilterCheck());
    ASSERT_TRUE(p.Grid().HasFilterRow());
    // The single filter stays: on "id" containing nothing it keeps them all.
    ASSERT_TRUE(ListboxTest::TypeFilter(p.Grid(), 1, ">1"));
    p.WaitForLoad();
    EXPECT_EQ(p.Column(0), Answer(p.db, "SELECT id FROM m WHERE v > 1 ORDER BY id"));
    ASSERT_TRUE(ListboxTest::TypeFilter(p.Grid(), 2, "b"));
    p.WaitForLoad();
    EXPECT_EQ(p.Column(0),
              Answer(p.db, "SELECT id FROM m WHERE v > 1 AND t LIKE '%b%' ORDER BY id"));
    ASSERT_TRUE(ListboxTest::TypeFilter(p.Grid(), 1, ""));
    ASSERT_TRUE(ListboxTest::TypeFilter(p.Grid(), 2, "NULL"));
    p.WaitForLoad();
    EXPECT_EQ(p.Column(0), Answer(p.db, "SELECT id FROM m WHERE t IS NULL ORDER BY id"));
    // Text that would be SQL is a value.
    ASSERT_TRUE(ListboxTest::TypeFilter(p.Grid(), 2, "=a' OR '1'='1"));
    p.WaitForLoad();
    EXPECT_EQ(p.Grid().RowCount(), 0);
    EXPECT_EQ(Answer(p.db, "SELECT count(*) FROM m"), std::vector<std::string>{"8"});
    p.page->FilterCheck()->SetValue(false);
    p.page->DataPanel().FilterCheck_Action(*p.page->FilterCheck());
    EXPECT_FALSE(p.Grid().HasFilterRow());
    p.page->ProcessCommand("Load");
    p.WaitForLoad();
    EXPECT_EQ(p.Grid().RowCount(), 8);
}

// A sort or a filter loads the rows again only once what was typed is in
// the table: a typed row whose insertion failed is tried again first, and
// while it still fails it stays in the grid and the rows stay as they are.
TEST(GridPages, ASortOrFilterKeepsATypedRowThatIsNotInTheTableYet) {
    for (const bool sort : {true, false}) {
        SCOPED_TRACE(sort ? "sort" : "filter");
        ShownTableDetailsScreen p("CREATE TABLE u(id INTEGER PRIMARY KEY, name TEXT UNIQUE);"
                                  "INSERT INTO u(name) VALUES ('Ann'), ('Bob');");
        p.Open("u");
        p.page->DataPanel().DataActionBar_AddButtonPressed(*p.page->DataActionBar());
        ListboxTest::PressKey(p.Grid(), std::string(1, Keys::Tab));
        ListboxTest::TypeText(p.Grid(), "Ann");
        ListboxTest::PressKey(p.Grid(), std::string(1, Keys::Return));
        p.Grid().SetListIndex(0);
        ASSERT_EQ(MessageBox::ShownMessages().size(), 1u); // the UNIQUE failure
        if (sort) {
            ListboxTest::ClickHeading(p.Grid(), 1);
        } else {
            p.page->FilterCheck()->SetValue(true);
            p.page->DataPanel().FilterCheck_Action(*p.page->FilterCheck());
            ASSERT_TRUE(ListboxTest::TypeFilter(p.Grid(), 1, "o"));
        }
        p.WaitForLoad();
        EXPECT_EQ(MessageBox::ShownMessages().size(), 2u); // tried again, failed again
        EXPECT_EQ(p.Column(1), (std::vector<std::string>{"Ann", "Bob", "Ann"}));
        // Typed over, it goes in, and the rows load as asked.
        p.Grid().EditCell(2, 1);
        ListboxTest::TypeText(p.Grid(), "Cy");
        ListboxTest::PressKey(p.Grid(), std::string(1, Keys::Return));
        if (sort)
            ListboxTest::ClickHeading(p.Grid(), 1);
        else
            ASSERT_TRUE(ListboxTest::TypeFilter(p.Grid(), 1, "y"));
        p.WaitForLoad();
        EXPECT_EQ(Answer(p.db, "SELECT group_concat(name) FROM u"),
                  std::vector<std::string>{"Ann,Bob,Cy"});
        EXPECT_EQ(p.Column(1), sort ? (std::vector<std::string>{"Ann", "Bob", "Cy"})
                                    : std::vector<std::string>{"Cy"});
    }
}

TEST(GridPages, NullBlobAndRealCellsShowCopyAndExportForWhatTheyAre) {
    ShownTableDetailsScreen p("CREATE TABLE v(id INTEGER PRIMARY KEY, a, b);"
                              "INSERT INTO v(a, b) VALUES (NULL, 'NULL'), (x'00FF10', 0.1 + 0.2),"
                              " (x'89504E470D0A1A0A" +
                              std::string(200, '0') + "', 'a\tb');");
    p.Open("v");
    ListboxBase& g = p.Grid();
    ASSERT_EQ(g.RowCount(), 3);
    EXPECT_EQ(g.Cell(0, 1), "NULL");
    EXPECT_EQ(g.CellStyle(0, 1), Listbox::StyleNull);
    EXPECT_EQ(g.Cell(0, 2), "NULL");
    EXPECT_EQ(g.CellStyle(0, 2), Listbox::StylePlain);
    EXPECT_EQ(g.Cell(1, 1), "x'00FF10'");
    EXPECT_EQ(g.Cell(1, 2), "0.3");
    EXPECT_EQ(g.Cell(2, 1), "BLOB (108 bytes)");
    EXPECT_EQ(g.CellHelpText(2, 1), "BLOB of 108 bytes (PNG image)");
    // Copy: a block chosen with the mouse, Ctrl+C through the key dispatch;
    // each cell's whole text, quoted as the export quotes.
    g.SetFocus();
    ListboxTest::ClickCell(g, 0, 2);
    ListboxTest::ClickCellWith(g, 2, 2, true, false);
    ASSERT_TRUE(SimulatedInput::KeyCombination(g, "Ctrl+C"));
    EXPECT_EQ(Clipboard::Text(), "NULL\n0.30000000000000004\n\"a\tb\"\n");
    EXPECT_NE(Clipboard::Html().find("<tr><td>0.30000000000000004</td></tr>"), std::string::npos)
        << Clipboard::Html();
    p.Command(1, 2, "Copy with Headers", false);
    EXPECT_EQ(Clipboard::Text(), "b\nNULL\n0.30000000000000004\n\"a\tb\"\n");
    ListboxTest::ClickCell(g, 1, 0);
    ListboxTest::ClickCellWith(g, 1, 2, false, true);
    ASSERT_TRUE(SimulatedInput::KeyCombination(g, "Ctrl+C"));
    EXPECT_EQ(Clipboard::Text(), "2\t0.30000000000000004");
    const std::string blob = "89504E470D0A1A0A" + std::string(200, '0');
    // The export: NULL empty, BLOBs as hexadecimal digits, reals whole.
    FolderItem f = TestSupport::NewTempFolder("export").Child("data.txt");
    FileDialogs::BeginScript({f});
    p.page->ProcessCommand("ExportData");
    FileDialogs::EndScript();
    LoopWhile([&] { return g.IsExporting(); });
    EXPECT_EQ(ReadFile(f),
              "id\ta\tb\n1\t\tNULL\n2\t00FF10\t0.30000000000000004\n3\t" + blob + "\t\"a\tb\"\n");
}

TEST(GridPages, CellCommandsSetNullLoadAFileAndEditABlobAsHex) {
    ShownTableDetailsScreen p("CREATE TABLE c(id INTEGER PRIMARY KEY, t TEXT, b BLOB);"
                              "INSERT INTO c(t, b) VALUES ('x', x'0102');");
    p.Open("c");
    ListboxBase& g = p.Grid();
    p.Command(0, 1, "Set to NULL");
    EXPECT_EQ(Answer(p.db, "SELECT typeof(t) FROM c"), std::vector<std::string>{"null"});
    EXPECT_EQ(g.CellStyle(0, 1), Listbox::StyleNull);

    const FolderItem file = TestSupport::NewTempFolder("load").Child("in.bin");
    {
        std::ofstream out(file.NativePath(), std::ios::binary);
        out << std::string("\x00\xFFok", 4);
    }
    FileDialogs::BeginScript({file});
    p.Command(0, 1, "Load from File\xE2\x80\xA6");
    FileDialogs::EndScript();
    EXPECT_EQ(Answer(p.db, "SELECT typeof(t) || hex(t) FROM c"),
              std::vector<std::string>{"blob00FF6F6B"});
    EXPECT_EQ(g.Cell(0, 1), "x'00FF6F6B'");

    p.Command(0, 2, "Edit as Hexadecimal");
    ASSERT_TRUE(g.IsEditing());
    EXPECT_FALSE(g.IsEditorReadOnly());
    EXPECT_EQ(ListboxTest::EditorText(g), "0102");
    ListboxTest::TypeText(g, "CAFE 00");
    ListboxTest::PressKey(g, std::string(1, Keys::Return));
    EXPECT_EQ(Answer(p.db, "SELECT typeof(b) || hex(b) FROM c"),
              std::vector<std::string>{"blobCAFE00"});
    EXPECT_EQ(g.Cell(0, 2), "x'CAFE00'");
    // Digits that are no bytes change nothing.
    p.Command(0, 2, "Edit as Hexadecimal");
    ListboxTest::TypeText(g, "ABC");
    ListboxTest::PressKey(g, std::string(1, Keys::Return));
    EXPECT_EQ(Answer(p.db, "SELECT hex(b) FROM c"), std::vector<std::string>{"CAFE00"});
    EXPECT_EQ(g.Cell(0, 2), "x'CAFE00'");
}

TEST(GridPages, DeleteRowsRemovesTheSelectedRowsInOneUnitAfterOneQuestion) {
    ShownTableDetailsScreen p("CREATE TABLE d(id INTEGER PRIMARY KEY, v);"
                              "INSERT INTO d(v) VALUES (1), (2), (3), (4), (5);"
                              "CREATE TRIGGER keep BEFORE DELETE ON d WHEN old.v = 5"
                              " BEGIN SELECT RAISE(ABORT, 'five stays'); END;");
    p.Open("d");
    ListboxBase& g = p.Grid();
    ListboxTest::ClickCell(g, 1, 0);
    ListboxTest::ClickCellWith(g, 2, 1, true, false);
    MessageBox::EndScript();
    MessageBox::BeginScript({MessageBox::Button::OK});
    p.page->DataPanel().DataActionBar_RemoveButtonPressed(*p.page->DataActionBar());
    p.WaitForLoad();
    EXPECT_EQ(MessageBox::ShownMessages().size(), 1u);
    EXPECT_EQ(Answer(p.db, "SELECT group_concat(v) FROM d"), std::vector<std::string>{"1,4,5"});
    // One row that cannot go keeps them all.
    ListboxTest::ClickCell(g, 1, 0);
    ListboxTest::ClickCellWith(g, 2, 0, true, false);
    MessageBox::EndScript();
    MessageBox::BeginScript({MessageBox::Button::OK});
    p.page->DataPanel().DataActionBar_RemoveButtonPressed(*p.page->DataActionBar());
    EXPECT_EQ(Answer(p.db, "SELECT group_concat(v) FROM d"), std::vector<std::string>{"1,4,5"});
    EXPECT_NE(p.status->Last().find("five stays"), std::string::npos) << p.status->Last();
}

TEST(GridPages, TheCellMenusOfferEveryCellCommandEnabledWhereItApplies) {
    ShownTableDetailsScreen p("CREATE TABLE t(id INTEGER PRIMARY KEY, a, b BLOB);"
                              "INSERT INTO t VALUES (1, 'x', x'01'), (2, NULL, NULL);"
                              "CREATE VIEW v AS SELECT * FROM t;");
    p.Open("t");
    ListboxBase& g = p.Grid();
    const char* const load = "Load from File\xE2\x80\xA6";
    const char* const save = "Save to File\xE2\x80\xA6";
    const auto items = [&](std::vector<std::string> enabled) {
        std::vector<std::string> all = {
            "Edit",  "Set to NULL", "Edit as Hexadecimal",  load,
            save,    "Copy",        "Copy with Headers",    "Copy As",
            "Paste", "Delete Rows", "Go to Referenced Row", "Rows Referencing This\xE2\x80\xA6"};
        // Copy As goes with Copy.
        if (std::find(enabled.begin(), enabled.end(), "Copy") != enabled.end())
            enabled.push_back("Copy As");
        for (std::string& item : all)
            if (std::find(enabled.begin(), enabled.end(), item) != enabled.end())
                item += "+";
        // Every cell of a row in the table shows its row as a record.
        all.push_back("Record View\xE2\x80\xA6+");
        return all;
    };
    struct Case {
        const char* what;
        int64_t row;
        int column;
        const char* clipboard;
        std::vector<std::string> enabled;
    } cases[] = {
        {"a text, nothing to paste",
         0,
         1,
         "",
         {"Edit", "Set to NULL", load, save, "Copy", "Copy with Headers", "Delete Rows"}},
        {"a BLOB, text to paste",
         0,
         2,
         "q",
         {"Edit", "Set to NULL", "Edit as Hexadecimal", load, save, "Copy", "Copy with Headers",
          "Paste", "Delete Rows"}},
        {"a NULL",
         1,
         1,
         "q",
         {"Edit", load, save, "Copy", "Copy with Headers", "Paste", "Delete Rows"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Clipboard::SetText(c.clipboard);
        EXPECT_EQ(ContextMenu(g, c.row, c.column), items(c.enabled));
        // The right click put the cell cursor on its cell.
        EXPECT_EQ(g.ListIndex(), c.row);
        EXPECT_EQ(g.CursorColumn(), c.column);
    }
    // The action menu under the grid offers the same, without an open cell.
    std::vector<std::string> action;
    MenuItem::SetPopUpChooserForTesting([&](MenuItem& m, int, int) -> MenuItemPtr {
        for (size_t i = 0; i < m.Count(); ++i)
            if (!m.Item(i)->IsSeparator())
                action.push_back(m.Item(i)->Text + (m.Item(i)->Enabled ? "+" : ""));
        return m.Item(0); // Edit
    });
    ListboxTest::ClickCell(g, 0, 1);
    ASSERT_FALSE(g.IsEditing());
    p.page->DataPanel().DataActionBar_ActionButtonAction(*p.page->DataActionBar());
    MenuItem::SetPopUpChooserForTesting(nullptr);
    std::vector<std::string> textCell = cases[0].enabled;
    textCell.push_back("Paste"); // "q" is on the clipboard
    EXPECT_EQ(action, items(textCell));
    EXPECT_TRUE(g.IsEditing());
    EXPECT_EQ(g.EditingRow(), 0);
    EXPECT_EQ(g.EditingColumn(), 1);
    g.EndEditing(false);

    // A view's rows only copy.
    p.Open("v");
    Clipboard::SetText("q");
    EXPECT_EQ(ContextMenu(p.Grid(), 0, 1), items({"Copy", "Copy with Headers"}));

    // The SQL page's results are read-only: they copy, with or without the
    // headings, the selected cells through the same copy as Ctrl+C.
    GridSQLPage sql("CREATE TABLE r(a, b); INSERT INTO r VALUES (1, 'one'), (2, 'two');");
    sql.shown.page->SetSQLCommand("SELECT a, b FROM r ORDER BY a");
    sql.shown.page->ProcessCommand("RunSQL");
    LoopWhile([&] { return sql.shown.page->IsRunning(); });
    EXPECT_EQ(ContextMenu(sql.Grid(), 1, 1),
              (std::vector<std::string>{"Copy+", "Copy with Headers+", "Copy As+"}));
    ListboxTest::ClickCell(sql.Grid(), 0, 0);
    ListboxTest::ClickCellWith(sql.Grid(), 1, 1, true, false);
    const std::pair<std::string, std::string> copies[] = {
        {"Copy", "1\tone\n2\ttwo\n"}, {"Copy with Headers", "a\tb\n1\tone\n2\ttwo\n"}};
    for (const auto& copy : copies) {
        const std::string& item = copy.first;
        const std::string& copied = copy.second;
        SCOPED_TRACE(item);
        Clipboard::SetText("");
        MenuItem::SetPopUpChooserForTesting([&](MenuItem& m, int, int) -> MenuItemPtr {
            for (size_t i = 0; i < m.Count(); ++i)
                if (m.Item(i)->Text == item)
                    return m.Item(i);
            return nullptr;
        });
        ListboxTest::ClickCell(sql.Grid(), 1, 0, 3, 3, true);
        MenuItem::SetPopUpChooserForTesting(nullptr);
        EXPECT_EQ(Clipboard::Text(), copied);
    }
}

// A paste is one entry of the change history, its cells and what their
// triggers wrote together, and one undo takes all of it back.
TEST(GridPages, APasteIsOneChangeUndoneWhole) {
    AutoCommitSetting autoCommit(true);
    ShownTableDetailsScreen p("CREATE TABLE p(n, t); INSERT INTO p VALUES (1, 'a'), (2, 'b');"
                              "CREATE TABLE writes(id); CREATE TRIGGER w AFTER UPDATE ON p"
                              " BEGIN INSERT INTO writes VALUES (new.rowid); END;");
    p.Open("p");
    ListboxBase& g = p.Grid();
    const auto stored = [&] {
        return FromFile(p.db, "SELECT (SELECT group_concat(quote(n) || quote(t)) FROM p) || '/' ||"
                              " (SELECT count(*) FROM writes)");
    };
    Clipboard::SetText("7\tx\n8\ty\n");
    ListboxTest::ClickCell(g, 0, 0);
    g.SetFocus();
    ASSERT_TRUE(SimulatedInput::KeyCombination(g, "Ctrl+V"));
    ASSERT_EQ(stored(), "'7''x','8''y'/4");
    ChangeHistory& history = *p.controller->History();
    ASSERT_EQ(history.UndoEntries().size(), 1u);
    EXPECT_EQ(history.UndoEntries()[0]->kind, ChangeKind::Paste);
    EXPECT_EQ(history.UndoEntries()[0]->TablesText(), "p (2 updated), writes (4 inserted)");
    ASSERT_TRUE(history.Undo().applied);
    p.controller->Commit();
    EXPECT_EQ(stored(), "1'a',2'b'/0");
}

TEST(GridPages, PasteWritesTheBlockFromTheCursorAsOneUnitTypedAsTheImportTypes) {
    AutoCommitSetting autoCommit(true);
    ShownTableDetailsScreen p("CREATE TABLE p(id INTEGER PRIMARY KEY, n INTEGER CHECK (n < 100),"
                              " t TEXT COLLATE NOCASE, r REAL);"
                              "INSERT INTO p VALUES (1, 10, 'abc', 1.5), (2, 20, 'def', 2.0),"
                              " (3, 30, 'ghi', 3.0);"
                              "CREATE TABLE writes(id); CREATE TRIGGER w AFTER UPDATE ON p"
                              " BEGIN INSERT INTO writes VALUES (new.id); END;");
    p.Open("p");
    ListboxBase& g = p.Grid();
    const auto stored = [&] {
        return FromFile(p.db, "SELECT group_concat(id || ':' || typeof(n) || ' ' || quote(n) ||"
                              " ' ' || quote(t) || ' ' || quote(r), ', ') FROM p");
    };
    const std::string before = stored();
    const auto pasteAt = [&](int64_t row, int column, const std::string& block) {
        Clipboard::SetText(block);
        ListboxTest::ClickCell(g, row, column);
        g.SetFocus();
        EXPECT_TRUE(SimulatedInput::KeyCombination(g, "Ctrl+V"));
    };
    // A block that fails part-way (the CHECK) leaves every cell as it was.
    pasteAt(0, 1, "5\n500\n");
    EXPECT_EQ(stored(), before);
    EXPECT_NE(p.status->Last().find("Nothing pasted: CHECK constraint failed"), std::string::npos)
        << p.status->Last();
    EXPECT_EQ(g.Cell(0, 1), "10");
    // One that reaches past the last row goes nowhere either.
    pasteAt(2, 1, "1\n2\n");
    EXPECT_EQ(stored(), before);
    EXPECT_EQ(FromFile(p.db, "SELECT count(*) FROM writes"), "0");

    // As Copy writes it: tabs and lines, a quoted empty text, an empty NULL.
    pasteAt(0, 1, "10\tABC\t1.5\n21\t\"\"\t\n");
    EXPECT_EQ(stored(), "1:integer 10 'ABC' 1.5, 2:integer 21 '' NULL, 3:integer 30 'ghi' 3.0");
    // Only the cells whose value changes are written: 'ABC' (the column's
    // NOCASE aside), and the three of the second row.
    EXPECT_EQ(FromFile(p.db, "SELECT group_concat(id) FROM writes"), "1,2,2,2");
    EXPECT_EQ(p.status->Last(), "Pasted: 4 cells changed");
    EXPECT_EQ(g.Cell(0, 2), "ABC");
    EXPECT_EQ(g.Cell(1, 1), "21");
    EXPECT_EQ(g.CellStyle(1, 3), Listbox::StyleNull);
    // The grid's own copy of a row pastes back onto it without a write.
    ListboxTest::ClickCell(g, 0, 1);
    ListboxTest::ClickCellWith(g, 0, 3, true, false);
    ASSERT_TRUE(SimulatedInput::KeyCombination(g, "Ctrl+C"));
    const std::string copied = Clipboard::Text();
    pasteAt(0, 1, copied);
    EXPECT_EQ(FromFile(p.db, "SELECT count(*) FROM writes"), "4") << copied;
    // An empty text and a NULL copy apart ("" and nothing) and paste back
    // as what they were.
    ListboxTest::ClickCell(g, 1, 1);
    ListboxTest::ClickCellWith(g, 1, 3, true, false);
    ASSERT_TRUE(SimulatedInput::KeyCombination(g, "Ctrl+C"));
    EXPECT_EQ(Clipboard::Text(), "21\t\"\"\t");
    pasteAt(2, 1, Clipboard::Text());
    EXPECT_EQ(stored(), "1:integer 10 'ABC' 1.5, 2:integer 21 '' NULL, 3:integer 21 '' NULL");
    // A cell another program changed since the grid showed it is not
    // written over: nothing of the block is pasted, and the rows show the
    // file again.
    auto other = std::make_shared<SQLiteDatabase>();
    other->DatabaseFile = p.db->DatabaseFile;
    ASSERT_TRUE(other->Connect());
    other->SQLExecute("UPDATE p SET t = 'theirs' WHERE id = 2");
    other->Commit();
    MessageBox::EndScript();
    MessageBox::BeginScript();
    pasteAt(0, 2, "mine\nmine\n");
    EXPECT_EQ(stored(), "1:integer 10 'ABC' 1.5, 2:integer 21 'theirs' NULL, 3:integer 21 '' NULL");
    EXPECT_EQ(p.status->Last(), "Nothing pasted: The row was changed by another program");
    ASSERT_EQ(MessageBox::ShownMessages().size(), 1u);
    p.WaitForLoad();
    EXPECT_EQ(g.Cell(1, 2), "theirs");
    other->Close();
}

TEST(GridPages, AReadOnlyFileOffersNoCommandThatWritesAndRefusesOneThatComesWithTheReason) {
    ShownTableDetailsScreen p("CREATE TABLE t(id INTEGER PRIMARY KEY, name TEXT, data BLOB);"
                              "INSERT INTO t VALUES (1, 'pen', x'0102'), (2, 'ink', NULL);"
                              "CREATE INDEX t_name ON t(name);"
                              "CREATE TRIGGER tt AFTER INSERT ON t BEGIN SELECT 1; END;",
                              true);
    const FolderItem file = p.controller->DatabaseFile();
    const std::string before = ReadFile(file);
    const std::string reason =
        "\"" + file.Name() + "\" is open read-only: it can be read but not changed.";
    p.Open("t");
    ListboxBase& g = p.Grid();
    ASSERT_EQ(g.RowCount(), 2);
    EXPECT_EQ(p.status->Last(), "2 rows (read-only: the file is open read-only)");

    // Off, saying why where a control can: the Edit button, the add and
    // remove buttons (the action menu stays for what reads), the index and
    // trigger buttons.
    EXPECT_FALSE(p.page->EditDataButton()->Enabled());
    EXPECT_EQ(p.page->EditDataButton()->HelpTag(), reason);
    EXPECT_FALSE(p.page->DataActionBar()->hasAddButton);
    EXPECT_FALSE(p.page->DataActionBar()->hasRemovebutton);
    EXPECT_TRUE(p.page->DataActionBar()->hasActionMenu);
    for (const auto& button :
         {p.page->CreateIndexButton(), p.page->DropIndexButton(), p.page->DropTriggerButton()}) {
        EXPECT_FALSE(button->Enabled()) << button->Name;
        EXPECT_EQ(button->HelpTag(), reason) << button->Name;
    }

    // The cell menu, on a BLOB with text on the clipboard: what writes is
    // grey, what reads is not.
    Clipboard::SetText("new");
    std::map<std::string, bool> enabled;
    MenuItem::SetPopUpChooserForTesting([&](MenuItem& m, int, int) -> MenuItemPtr {
        for (size_t i = 0; i < m.Count(); ++i)
            enabled[m.Item(i)->Text] = m.Item(i)->Enabled;
        return nullptr;
    });
    ListboxTest::ClickCell(g, 0, 2);
    ListboxTest::ClickCell(g, 0, 2, 3, 3, true);
    MenuItem::SetPopUpChooserForTesting(nullptr);
    for (const char* item : {"Edit", "Set to NULL", "Edit as Hexadecimal", "Load from File\u2026",
                             "Paste", "Delete Rows"}) {
        ASSERT_TRUE(enabled.count(item)) << item;
        EXPECT_FALSE(enabled[item]) << item;
    }
    for (const char* item : {"Save to File\u2026", "Copy"}) {
        ASSERT_TRUE(enabled.count(item)) << item;
        EXPECT_TRUE(enabled[item]) << item;
    }

    // What comes anyway (a key, a double click, a command by name) says
    // why and writes nothing; Delete asks nothing first.
    const std::function<void()> ways[] = {
        [&] { SimulatedInput::KeyCombination(g, "Return"); },
        [&] { SimulatedInput::KeyCombination(g, "F2"); },
        [&] { ListboxTest::DoubleClickCell(g, 1, 1); },
        [&] { SimulatedInput::KeyCombination(g, "Delete"); },
        [&] { SimulatedInput::KeyCombination(g, "Ctrl+V"); },
        [&] { p.page->ProcessCommand("Edit"); },
        [&] { p.page->DataPanel().DataActionBar_AddButtonPressed(*p.page->DataActionBar()); },
        [&] { p.page->DataPanel().DataActionBar_RemoveButtonPressed(*p.page->DataActionBar()); },
    };
    int n = 0;
    for (const auto& way : ways) {
        SCOPED_TRACE(n++);
        MessageBox::EndScript();
        MessageBox::BeginScript({MessageBox::Button::OK});
        ListboxTest::ClickCell(g, 1, 1);
        g.SetFocus();
        way();
        p.WaitForLoad();
        EXPECT_FALSE(g.IsEditing());
        ASSERT_EQ(MessageBox::ShownMessages().size(), 1u);
        EXPECT_EQ(MessageBox::ShownMessages()[0].message, reason);
        EXPECT_EQ(p.status->Last(), reason);
        EXPECT_EQ(g.RowCount(), 2);
    }
    EXPECT_EQ(ReadFile(file), before);
}

TEST(GridPages, TheDeleteKeysAndDeleteRowsAskOnceThenDeleteTheSelectedRows) {
    ShownTableDetailsScreen p("CREATE TABLE d(id INTEGER PRIMARY KEY, v);"
                              "INSERT INTO d(v) VALUES (1), (2), (3), (4), (5), (6), (7);");
    p.Open("d");
    ListboxBase& g = p.Grid();
    struct Case {
        const char* keys;
        MessageBox::Button answer;
        const char* left;
    } cases[] = {
        {"Delete", MessageBox::Button::Cancel, "1,2,3,4,5,6,7"},
        {"Delete", MessageBox::Button::OK, "1,4,5,6,7"},
        {"Shift+Delete", MessageBox::Button::OK, "1,6,7"},
        {"Ctrl+Delete", MessageBox::Button::OK, "1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys);
        ListboxTest::ClickCell(g, 1, 0);
        ListboxTest::ClickCellWith(g, 2, 1, true, false);
        MessageBox::EndScript();
        MessageBox::BeginScript({c.answer});
        g.SetFocus();
        SimulatedInput::KeyCombination(g, c.keys);
        p.WaitForLoad();
        EXPECT_EQ(MessageBox::ShownMessages().size(), 1u);
        EXPECT_EQ(Answer(p.db, "SELECT group_concat(v) FROM d"), std::vector<std::string>{c.left});
    }
    // The menu's Delete Rows asks the same one question.
    MessageBox::EndScript();
    MessageBox::BeginScript({MessageBox::Button::OK});
    p.Command(0, 0, "Delete Rows", false);
    p.WaitForLoad();
    EXPECT_EQ(MessageBox::ShownMessages().size(), 1u);
    EXPECT_EQ(Answer(p.db, "SELECT count(*) FROM d"), std::vector<std::string>{"0"});
    // In an open cell Delete is the editor's.
    p.db->SQLExecute("INSERT INTO d(v) VALUES (8)");
    p.db->Commit();
    p.page->ProcessCommand("Load");
    p.WaitForLoad();
    ListboxTest::ClickCell(g, 0, 1);
    p.page->ProcessCommand("Edit");
    ASSERT_TRUE(g.IsEditing());
    ListboxTest::PressKey(g, std::string(1, Keys::Delete));
    EXPECT_TRUE(g.IsEditing());
    EXPECT_EQ(Answer(p.db, "SELECT count(*) FROM d"), std::vector<std::string>{"1"});
}

TEST(GridPages, TabWalksTheRowAndLeavesTheGridForTheControlsOfItsPanel) {
    ShownTableDetailsScreen p(kMixed);
    p.Open("m");
    ListboxBase& g = p.Grid();
    g.SetFocus();
    ListboxTest::ClickCell(g, 2, 0);
    for (int column : {1, 2}) {
        ASSERT_TRUE(SimulatedInput::KeyCombination(g, "Tab"));
        EXPECT_TRUE(g.HasFocus());
        EXPECT_EQ(g.CursorColumn(), column);
    }
    SimulatedInput::KeyCombination(g, "Tab");
    ASSERT_TRUE(GuiTest::WaitUntil([&] { return !g.HasFocus(); }));
    // The focus is on one of the Data panel's controls: the limit, the
    // filter, the buttons.
    Control* focused = Control::FocusedControl();
    ASSERT_NE(focused, nullptr);
    EXPECT_TRUE(focused == p.page->LimitRowsCheck().get() ||
                focused == p.page->RowLimitField().get() || focused == p.page->FilterCheck().get())
        << focused->Name;
}

TEST(GridPages, TheCellCursorMovesByKeysAndReturnEditsEscapeCancels) {
    ShownTableDetailsScreen p(kMixed);
    p.Open("m");
    ListboxBase& g = p.Grid();
    g.SetFocus();
    ListboxTest::ClickCell(g, 0, 0);
    SimulatedInput::KeyCombination(g, "Down");
    SimulatedInput::KeyCombination(g, "Right");
    EXPECT_EQ(g.ListIndex(), 1);
    EXPECT_EQ(g.CursorColumn(), 1);
    SimulatedInput::KeyCombination(g, "Return");
    ASSERT_TRUE(g.IsEditing());
    EXPECT_EQ(g.EditingRow(), 1);
    EXPECT_EQ(g.EditingColumn(), 1);
    ListboxTest::TypeText(g, "changed");
    ListboxTest::PressKey(g, std::string(1, Keys::Escape));
    EXPECT_FALSE(g.IsEditing());
    EXPECT_EQ(Answer(p.db, "SELECT v FROM m WHERE id = 2"), std::vector<std::string>{"9"});
    SimulatedInput::KeyCombination(g, "Ctrl+End");
    SimulatedInput::KeyCombination(g, "F2");
    EXPECT_EQ(g.EditingRow(), 7);
    EXPECT_EQ(g.EditingColumn(), 2);
}

// Copies carry values, not what the cells show: on both grids Ctrl+C puts
// a NULL on the clipboard as an empty field (unlike the text 'NULL'), a
// BLOB as its hexadecimal digits (one shown cut too), a real with every
// digit, in the text and in the HTML; Copy with Headers and the copy of a
// whole row the same.
TEST(GridPages, BothGridsCopyNullEmptyBlobsAsHexAndRealsWhole) {
    const std::string script = "CREATE TABLE v(id INTEGER PRIMARY KEY, a, b);"
                               "INSERT INTO v(a, b) VALUES (NULL, 'NULL'), (x'00FF10', 0.1 + 0.2),"
                               " (zeroblob(5000), 1e-300), (x'C3', '<b>&');";
    const std::string cutBlob(10000, '0');
    const std::string text =
        "\tNULL\n00FF10\t0.30000000000000004\n" + cutBlob + "\t1e-300\nC3\t<b>&\n";
    const std::string html = "<table><tr><td></td><td>NULL</td></tr>"
                             "<tr><td>00FF10</td><td>0.30000000000000004</td></tr>"
                             "<tr><td>" +
                             cutBlob +
                             "</td><td>1e-300</td></tr>"
                             "<tr><td>C3</td><td>&lt;b&gt;&amp;</td></tr></table>";
    ShownTableDetailsScreen table(script);
    table.Open("v");
    GridSQLPage sql(script);
    sql.shown.page->SetSQLCommand("SELECT id, a, b FROM v ORDER BY id");
    sql.shown.page->ProcessCommand("RunSQL");
    LoopWhile([&] { return sql.shown.page->IsRunning(); });
    for (ListboxBase* g : {&table.Grid(), &sql.Grid()}) {
        SCOPED_TRACE(g == &sql.Grid() ? "SQL page" : "TableDetailsScreen");
        ASSERT_EQ(g->RowCount(), 4);
        EXPECT_TRUE(g->IsCut(2, 1));
        g->SetFocus();
        ListboxTest::ClickCell(*g, 0, 1);
        ListboxTest::ClickCellWith(*g, 3, 2, true, false);
        ASSERT_TRUE(SimulatedInput::KeyCombination(*g, "Ctrl+C"));
        EXPECT_EQ(Clipboard::Text(), text);
        EXPECT_EQ(Clipboard::Html(), html);
        // One row, every column.
        ListboxTest::ClickCell(*g, 0, 0);
        ListboxTest::ClickCellWith(*g, 0, 2, true, false);
        ASSERT_TRUE(SimulatedInput::KeyCombination(*g, "Ctrl+C"));
        EXPECT_EQ(Clipboard::Text(), "1\t\tNULL");
    }
    table.Grid().SetFocus();
    ListboxTest::ClickCell(table.Grid(), 0, 1);
    ListboxTest::ClickCellWith(table.Grid(), 3, 2, true, false);
    table.Command(0, 1, "Copy with Headers", false);
    EXPECT_EQ(Clipboard::Text(), "a\tb\n" + text);
    EXPECT_EQ(Clipboard::Html(), "<table><tr><th>a</th><th>b</th></tr>" + html.substr(7));
    // The copy of a selected row where there is no cell selection.
    ListboxBase& g = table.Grid();
    g.SetCellSelection(false);
    g.SetListIndex(2);
    g._EditCopy_Action();
    EXPECT_EQ(Clipboard::Text(), "3\t" + cutBlob + "\t1e-300");
}

// The HTML of a copy is well-formed whatever the cells hold: control
// characters that XML forbids even as references, and bytes that are no
// UTF-8, stand as U+FFFD there (the text of the copy keeps them).
TEST(GridPages, TheHtmlOfACopyIsWellFormedWhateverTheCellsHold) {
    const std::string script = "CREATE TABLE c(id INTEGER PRIMARY KEY, t);"
                               "INSERT INTO c(t) VALUES ('bell' || char(7) || ' esc' || char(27)),"
                               " (CAST(x'41FF0B42' AS TEXT)), ('tab' || char(9) || '<&>');";
    ShownTableDetailsScreen table(script);
    table.Open("c");
    ListboxBase& g = table.Grid();
    g.SetFocus();
    ListboxTest::ClickCell(g, 0, 1);
    ListboxTest::ClickCellWith(g, 2, 1, true, false);
    ASSERT_TRUE(SimulatedInput::KeyCombination(g, "Ctrl+C"));
    const std::string html = Clipboard::Html();
    EXPECT_EQ(TestSupport::Xml10Fault(html), "") << html;
    const std::string fffd = "\xEF\xBF\xBD";
    EXPECT_EQ(html, "<table><tr><td>bell" + fffd + " esc" + fffd + "</td></tr><tr><td>A" + fffd +
                        fffd + "B</td></tr><tr><td>tab\t&lt;&amp;&gt;</td></tr></table>");
}

TEST(GridPages, SQLHeadingClicksSortTheHeldRowsAsSQLiteOrdersThem) {
    GridSQLPage p(std::string(kMixed) + "INSERT INTO m(v, t) VALUES (2.5, 'y'), ('', 'w');");
    p.shown.page->SetSQLCommand("SELECT id, v FROM m WHERE id > 0 ORDER BY t DESC, id");
    p.shown.page->ProcessCommand("RunSQL");
    LoopWhile([&] { return p.shown.page->IsRunning(); });
    const std::vector<std::string> ran = p.Column(0);
    ASSERT_EQ(ran.size(), 10u);
    ListboxTest::ClickHeading(p.Grid(), 1);
    LoopWhile([&] { return p.shown.page->IsSorting(); });
    // SQLite's order of the same values, ties in the statement's order.
    const std::string inRunOrder =
        "SELECT id FROM (SELECT id, v, row_number() OVER (ORDER BY t DESC, id) AS n FROM m)";
    EXPECT_EQ(p.Column(0), Answer(p.db, inRunOrder + " ORDER BY v, n"));
    EXPECT_EQ(p.Grid().Cell(0, 1), "NULL");
    EXPECT_EQ(p.Grid().SortMarkDirection(), 1);
    ListboxTest::ClickHeading(p.Grid(), 1);
    LoopWhile([&] { return p.shown.page->IsSorting(); });
    EXPECT_EQ(p.Column(0), Answer(p.db, inRunOrder + " ORDER BY v DESC, n"));
    ListboxTest::ClickHeading(p.Grid(), 1);
    LoopWhile([&] { return p.shown.page->IsSorting(); });
    EXPECT_EQ(p.Column(0), ran);
    EXPECT_EQ(p.Grid().SortMarkColumn(), -1);
}

// Values at the edges of how a grid shows them, each in a row after each
// other one, so that every value follows every kind the column held in the
// row before (the grid formats numbers into texts it reuses row to row).
// Both pages must show exactly what the display functions make of the value
// SQLite gives back: the text, its style, and the exact text that copies
// and exports carry.
TEST(GridPages, BothPagesShowEdgeValuesAsTheDisplayFunctionsDoWhateverCameBefore) {
    const std::vector<std::string> values = {
        "-9223372036854775808",
        "9223372036854775807",
        "0",
        "0.1 + 0.2",
        "-0.0",
        "1.03125",
        "-1.5e-5",
        "123456789.123456",
        "9.2e14",
        "919999999999999.9",
        "-9.2e14",
        "1e300",
        "9e999",
        "-9e999",
        "NULL",
        "'text'",
        "'12.5'",
        "''",
        "'" + std::string(ListboxBase::DisplayTextLimit + 50, 'w') + "'",
        "x'00FF'",
        "x'" + std::string(2 * (ValueText::ShownBlobBytes + 4), 'A') + "'",
        "1e-300",
        "-0.00004",
    };
    std::string script = "CREATE TABLE e(id INTEGER PRIMARY KEY, v);";
    for (const std::string& before : values)
        for (const std::string& value : values)
            script += "INSERT INTO e(v) VALUES (" + before + "), (" + value + ");";
    ShownTableDetailsScreen table(script);
    table.page->LimitRowsCheck()->SetValue(false);
    table.Open("e");
    GridSQLPage sql(script);
    sql.shown.page->SetSQLCommand("SELECT v FROM e ORDER BY id");
    sql.shown.page->ProcessCommand("RunSQL");
    LoopWhile([&] { return sql.shown.page->IsRunning(); });

    // What the display functions make of each value, read back as a value.
    struct Shown {
        std::string text, exportField;
        uint8_t style;
    };
    std::vector<Shown> expected;
    for (RecordSetPtr rs = table.db->SQLSelect("SELECT v FROM e ORDER BY id"); rs && !rs->IsEOF();
         rs->MoveNext()) {
        const Variant v = rs->IdxField(1).Value();
        const ValueText::Kind kind = ValueText::KindOf(v);
        expected.push_back({ListboxBase::DisplayText(ValueText::GridText(v)),
                            ValueText::Field(kind, ValueText::ExactText(v)), uint8_t(kind)});
    }
    ASSERT_EQ(expected.size(), 2 * values.size() * values.size());
    struct Grid {
        const char* page;
        ListboxBase& grid;
        int column;
    } grids[] = {{"TableDetailsScreen", table.Grid(), 1}, {"SQL page", sql.Grid(), 0}};
    for (const Grid& g : grids) {
        SCOPED_TRACE(g.page);
        ASSERT_EQ(g.grid.RowCount(), int64_t(expected.size()));
        for (size_t r = 0; r < expected.size(); ++r) {
            const size_t pair = r / 2, n = values.size();
            SCOPED_TRACE("row " + std::to_string(r) + ": " +
                         values[r % 2 ? pair % n : pair / n].substr(0, 30));
            EXPECT_EQ(g.grid.Cell(int64_t(r), g.column), expected[r].text);
            EXPECT_EQ(g.grid.CellStyle(int64_t(r), g.column), expected[r].style);
            EXPECT_EQ(g.grid.ExportField(int64_t(r), g.column), expected[r].exportField);
        }
    }
    // A few of them by their texts, so the reference itself is held too.
    ListboxBase& g = sql.Grid();
    const auto at = [&](size_t before, size_t value) {
        return int64_t(2 * (before * values.size() + value) + 1);
    };
    EXPECT_EQ(g.Cell(at(0, 0), 0), "-9223372036854775808");
    EXPECT_EQ(g.Cell(at(14, 3), 0), "0.3");
    EXPECT_EQ(g.ExportField(at(14, 3), 0), "0.30000000000000004");
    EXPECT_EQ(g.Cell(at(3, 5), 0), "1.0313");
    EXPECT_EQ(g.Cell(at(0, 12), 0), "INF");
    EXPECT_EQ(g.ExportField(at(0, 12), 0), "inf");
    EXPECT_EQ(g.Cell(at(1, 13), 0), "-INF");
    EXPECT_EQ(g.Cell(at(2, 11), 0), "1e+300");
    EXPECT_EQ(g.Cell(at(12, 14), 0), "NULL");
    EXPECT_EQ(g.CellStyle(at(12, 14), 0), Listbox::StyleNull);
    EXPECT_EQ(g.Cell(at(3, 19), 0), "x'00FF'");
    // A real that four decimals would show as 0 shows its shortest text;
    // the tooltip of one shown to four decimals has every digit.
    EXPECT_EQ(g.Cell(at(3, 21), 0), "1e-300");
    EXPECT_EQ(g.ExportField(at(3, 21), 0), "1e-300");
    EXPECT_EQ(g.CellHelpText(at(3, 21), 0), "");
    EXPECT_EQ(g.Cell(at(21, 22), 0), "-4e-05");
    EXPECT_EQ(g.CellHelpText(at(22, 3), 0), "0.30000000000000004");
    EXPECT_EQ(g.CellHelpText(at(3, 5), 0), "1.03125");
    EXPECT_EQ(g.CellHelpText(at(0, 12), 0), "");
    EXPECT_EQ(g.CellHelpText(at(0, 2), 0), "");
}

} // namespace
