// TableDetailsScreen's Indexing and Triggers tabs on real files, through the
// real dispatch: Create Index... with its window (columns, order, UNIQUE, a
// partial index's WHERE), Drop Index and Drop Trigger after their question,
// each read back from the file through a connection of its own; and what
// is refused (text that would leave its place, an index the rows break, a
// run holding the connection).
#include "PagesTestSupport.h"
#include "pages/CreateIndexWindow.h"
#include "pages/TableDetailsScreen.h"
#include "platform/gui/MessageBox.h"
#include "platform/gui/Screen.h"
#include "testkit/GuiTestSupport.h"
#include "testkit/ListboxDrivers.h"

#include <sqlite3.h>

using namespace PagesTest;

namespace {

// What another connection to the file reads: every row of the query, its
// values separated by "|", the rows by ";".
std::string ReadBack(const FolderItem& file, const std::string& sql) {
    // This connection is separate from the page's own, so it sees only what has been committed to
    // the file. The tests rely on that to tell a committed change from a pending one.
    sqlite3* db = nullptr;
    std::string out;
    if (sqlite3_open_v2(file.Path().c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        // SQLite can hand back a handle even when opening fails, so it is closed here too; closing
        // a null handle does nothing.
        sqlite3_close(db);
        return "<cannot open>";
    }
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr) != SQLITE_OK) {
        // The error becomes the result, so a comparison that fails prints SQLite's reason. The
        // message is copied here because the handle that owns it is closed below.
        out = std::string("<error: ") + sqlite3_errmsg(db) + ">";
    } else {
        bool first = true;
        while (sqlite3_step(st) == SQLITE_ROW) {
            if (!first)
                out += ";";
            first = false;
            for (int i = 0; i < sqlite3_column_count(st); ++i) {
                const unsigned char* text = sqlite3_column_text(st, i);
                // The text is copied before the next step, which invalidates SQLite's pointer. A
                // NULL reads as the word NULL and so differs from an empty string: the rows (1,
                // NULL) and (2, '') give "1|NULL;2|".
                out += (i ? "|" : "") +
                       std::string(text ? reinterpret_cast<const char*>(text) : "NULL");
            }
        }
    }
    // The statement goes before the connection, because sqlite3_close refuses while a statement is
    // still open. After a failed prepare st is null, and finalizing that does nothing.
    sqlite3_finalize(st);
    sqlite3_close(db);
    return out;
}

// A page loaded with table t from a fresh file, with message boxes answered by script. Each test
// makes its own, so the file, the controller and the count of schema changes start anew.
struct IndexPage : ShownPage<TableDetailsScreen> {
    DatabaseControllerPtr controller = std::make_shared<DatabaseController>();
    FolderItem file;
    int schemaChanges = 0;

    explicit IndexPage(const std::string& script) : ShownPage(600, 400) {
        // The seed connection only writes the script into a new file and is closed before the
        // controller opens that file.
        SQLiteDatabasePtr seed = NewDatabase(script);
        seed->Close();
        file = seed->DatabaseFile;
        EXPECT_TRUE(controller->ConnectToSQLite(file));
        page->Constructor(controller);
        page->SchemaChanged = [this] { ++schemaChanges; };
        MessageBox::BeginScript();
        // A failed listing becomes an empty list. Then no table is loaded, and the tests' first
        // checks on the row counts fail instead of the fixture crashing.
        auto objects = controller->SchemaObjects().value_or(std::vector<DBObjectPtr>());
        for (auto& o : objects)
            if (o->Name == "t")
                page->Load(o, objects);
        // Loading can go on after Load returns, so the lists are not read until it has ended.
        LoopWhile([this] { return page->IsLoading(); });
        // Value 3 is the tab with the indexes; the tests switch to 4 for the triggers.
        page->DetailsTab()->SetValue(3);
    }
    ~IndexPage() {
        // The handler and the message script are static state that would outlast this page. A test
        // may also leave a handler that refers to its own locals, so it is removed here.
        Window::SetModalHandlerForTesting(nullptr);
        MessageBox::EndScript();
    }
    std::vector<std::string> Messages() const {
        std::vector<std::string> out;
        for (const MessageBox::Shown& m : MessageBox::ShownMessages())
            out.push_back(m.message);
        return out;
    }
    // Presses Create Index..., lets fill act on the window, then presses
    // its Create button; waits for the index to be built.
    void CreateIndex(const std::function<void(CreateIndexWindow&)>& fill, bool create = true) {
        bool shown = false;
        // The handler stands in for the modal loop and runs inside the click on Create Index...
        // below, so capturing locals by reference is sound. A failed ASSERT in it leaves only the
        // lambda; shown then stays false and is reported after the click.
        Window::SetModalHandlerForTesting([&](Window& modal) {
            auto* w = dynamic_cast<CreateIndexWindow*>(&modal);
            ASSERT_TRUE(w);
            shown = true;
            modal.Show();
            fill(*w);
            if (create)
                GuiTest::Click(*w->Buttons()->LeftButton());
            // A refused index leaves the window open, and so does create = false. The right button
            // closes it, so the click that opened it can return.
            if (w->IsOpen())
                GuiTest::Click(*w->Buttons()->RightButton());
        });
        GuiTest::Click(*page->CreateIndexButton());
        Window::SetModalHandlerForTesting(nullptr);
        EXPECT_TRUE(shown);
        // The build outlasts the click, so the file and the lists are read only after it ends.
        LoopWhile([this] { return page->IsCreatingIndex(); });
        // The outcome is shown once the hold is over, on the main thread.
        GuiTest::WaitUntil([this] { return !controller->IsHeld(); });
        GuiTest::ProcessEvents();
    }
    // Rows are looked up by name each time, since Move Up changes their positions. A name that is
    // not in the list gives -1.
    int64_t RowOf(CheckBoxListbox& list, const std::string& column) {
        for (int64_t r = 0; r < list.RowCount(); ++r)
            if (list.Cell(r, CreateIndexWindow::NameColumn) == column)
                return r;
        return -1;
    }
    void Tick(CreateIndexWindow& w, const std::string& column, int which) {
        int64_t row = RowOf(*w.ColumnList(), column);
        ASSERT_GE(row, 0) << column;
        ListboxTest::ClickCell(*w.ColumnList(), row, which);
    }
};

// The data serves several cases. UNIQUE on name gives the table one automatic index, while the
// INTEGER PRIMARY KEY adds none. Two rows share Oslo, so a plain UNIQUE index on city must fail,
// and Bob's NULL age keeps him out of an index limited to ages that are not NULL.
const char* const kTable = "CREATE TABLE t(id INTEGER PRIMARY KEY, name TEXT UNIQUE, city TEXT, "
                           "age INTEGER);"
                           "INSERT INTO t VALUES (1, 'Ann', 'Oslo', 30), (2, 'Bob', 'Oslo', NULL),"
                           " (3, 'Cy', 'Rome', 12);"
                           "CREATE TRIGGER t_log AFTER INSERT ON t BEGIN SELECT 1; END;"
                           "CREATE TRIGGER t_more AFTER DELETE ON t BEGIN SELECT 2; END;";

TEST(TableIndexes, CreateIndexWithColumnsOrderUniqueAndWhere) {
    IndexPage p(kTable);
    ASSERT_EQ(p.page->IndexList()->RowCount(), 1); // the UNIQUE constraint's
    EXPECT_TRUE(p.page->CreateIndexButton()->Enabled());
    p.CreateIndex([&](CreateIndexWindow& w) {
        EXPECT_EQ(w.IndexNameField()->Text(), "t_index");
        ASSERT_EQ(w.ColumnList()->RowCount(), 4);
        w.IndexNameField()->SetText("by city");
        p.Tick(w, "age", CreateIndexWindow::UseColumn);
        p.Tick(w, "age", CreateIndexWindow::DescendingColumn);
        p.Tick(w, "city", CreateIndexWindow::UseColumn);
        // city before age
        w.ColumnList()->SetListIndex(p.RowOf(*w.ColumnList(), "city"));
        // The order of the index's columns follows the rows, not the order of ticking. The rows
        // start as id, name, city, age, so two moves take city from row 2 to row 0, ahead of age.
        GuiTest::Click(*w.MoveUpButton());
        GuiTest::Click(*w.MoveUpButton());
        EXPECT_EQ(w.ColumnList()->Cell(0, CreateIndexWindow::NameColumn), "city");
        GuiTest::Click(*w.UniqueCheck());
        w.WhereField()->SetText("age IS NOT NULL");
    });
    EXPECT_EQ(p.Messages(), std::vector<std::string>{});
    EXPECT_FALSE(p.controller->HasPendingChanges()) << "committed at once";
    // Origin 'c' keeps indexes made by CREATE INDEX and leaves out the one behind the UNIQUE
    // constraint.
    EXPECT_EQ(ReadBack(p.file, "SELECT name, \"unique\", partial FROM pragma_index_list('t') "
                               "WHERE origin = 'c'"),
              "by city|1|1");
    // index_xinfo also lists the rowid that SQLite appends to the index; the key filter leaves
    // only the chosen columns. The second value is 1 for descending.
    EXPECT_EQ(ReadBack(p.file, "SELECT name, \"desc\" FROM pragma_index_xinfo('by city') "
                               "WHERE key"),
              "city|0;age|1");
    // INDEXED BY makes the query fail if the index cannot serve it. A partial index serves only a
    // query that implies its condition, hence the repeated age test. Of the two Oslo rows Ann has
    // an age and Bob has none, so the count is 1.
    EXPECT_EQ(ReadBack(p.file, "SELECT count(*) FROM t INDEXED BY \"by city\" WHERE city = 'Oslo' "
                               "AND age IS NOT NULL"),
              "1");
    ASSERT_EQ(p.page->IndexList()->RowCount(), 2);
    EXPECT_EQ(p.page->IndexList()->Cell(0, 0), "by city");
    EXPECT_EQ(p.page->IndexList()->Cell(0, 2), "city, age");
    EXPECT_EQ(p.schemaChanges, 1);
    EXPECT_TRUE(p.page->CreateIndexButton()->Enabled());
}

// What cannot make an index is refused with a clear message, the window
// kept open for a correction, and the file left as it was.
TEST(TableIndexes, RefusedIndexesChangeNothing) {
    IndexPage p(kTable);
    const std::string schema = ReadBack(p.file, "SELECT name, sql FROM sqlite_master");
    struct Case {
        const char* name;
        std::vector<std::string> columns;
        bool unique;
        const char* where;
        const char* message; // how it begins
    };
    // "Was not created" marks input refused while the window is still open; "could not be created"
    // marks a failure after it has closed. The UNIQUE case fails on the two Oslo rows, and the
    // name "t" is already the table's.
    const Case cases[] = {
        {"i", {}, false, "", "The index was not created: The index has no columns."},
        {"", {"city"}, false, "", "The index was not created: The index has no name."},
        {"i",
         {"city"},
         false,
         "1); DROP TABLE t; --",
         "The index was not created: The WHERE condition is not one expression"},
        {"i",
         {"city"},
         false,
         "age > 0; DELETE FROM t",
         "The index was not created: The WHERE condition is not one expression"},
        {"i", {"city"}, true, "", "The index could not be created: UNIQUE constraint failed"},
        {"t", {"city"}, false, "", "The index could not be created: there is already"},
        {"i", {"city"}, false, "nosuch > 1", "The index could not be created: no such column"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.where + std::string(" / ") + c.name);
        // A new script also clears the messages shown so far, so the first message below belongs
        // to this case.
        MessageBox::BeginScript();
        bool stayedOpen = false;
        p.CreateIndex([&](CreateIndexWindow& w) {
            w.IndexNameField()->SetText(c.name);
            for (const std::string& column : c.columns)
                p.Tick(w, column, CreateIndexWindow::UseColumn);
            if (c.unique)
                GuiTest::Click(*w.UniqueCheck());
            w.WhereField()->SetText(c.where);
            // Create is pressed here, not left to CreateIndex, so that IsOpen is read before the
            // helper closes the window.
            GuiTest::Click(*w.Buttons()->LeftButton());
            stayedOpen = w.IsOpen();
        });
        // "could not be created" does not contain "not created", so this is true only for the
        // first kind of message.
        bool checked = std::string(c.message).find("not created") != std::string::npos;
        EXPECT_EQ(stayedOpen, checked);
        ASSERT_FALSE(p.Messages().empty());
        // Only the beginning is compared, and only of the first message, since the helper presses
        // Create again after fill has done so.
        EXPECT_EQ(p.Messages()[0].rfind(c.message, 0), 0u) << p.Messages()[0];
        EXPECT_EQ(ReadBack(p.file, "SELECT name, sql FROM sqlite_master"), schema);
        EXPECT_EQ(ReadBack(p.file, "SELECT count(*) FROM t"), "3");
        EXPECT_FALSE(p.controller->HasPendingChanges());
    }
    EXPECT_EQ(p.schemaChanges, 0);
    EXPECT_EQ(p.page->IndexList()->RowCount(), 1);
}

TEST(TableIndexes, DropIndexAndDropTriggerAskFirst) {
    IndexPage p(std::string(kTable) + "CREATE INDEX t_city ON t(city);");
    ListboxBase& indexes = *p.page->IndexList();
    ASSERT_EQ(indexes.RowCount(), 2);
    EXPECT_FALSE(p.page->DropIndexButton()->Enabled()) << "nothing selected";
    // The order of the two indexes is not assumed: whichever row is not t_city is the
    // constraint's, and 1 - autoRow is the other.
    int64_t autoRow = indexes.Cell(0, 0) == "t_city" ? 1 : 0;
    indexes.SetListIndex(autoRow);
    // SQLite does not allow an index that belongs to a UNIQUE constraint to be dropped on its own.
    EXPECT_FALSE(p.page->DropIndexButton()->Enabled()) << "the UNIQUE constraint's own index";
    indexes.SetListIndex(1 - autoRow);
    ASSERT_TRUE(p.page->DropIndexButton()->Enabled());

    // Cancel keeps it; the action drops it.
    MessageBox::BeginScript({MessageBox::Button::Cancel});
    GuiTest::Click(*p.page->DropIndexButton());
    ASSERT_EQ(MessageBox::ShownMessages().size(), 1u);
    EXPECT_EQ(MessageBox::ShownMessages()[0].message, "Would you like to drop index 't_city'?");
    EXPECT_EQ(MessageBox::ShownMessages()[0].actionCaption, "Drop Index");
    EXPECT_EQ(ReadBack(p.file, "SELECT count(*) FROM sqlite_master WHERE name = 't_city'"), "1");
    MessageBox::BeginScript({MessageBox::Button::OK});
    GuiTest::Click(*p.page->DropIndexButton());
    EXPECT_EQ(ReadBack(p.file, "SELECT count(*) FROM sqlite_master WHERE name = 't_city'"), "0");
    EXPECT_FALSE(p.controller->HasPendingChanges());
    ASSERT_EQ(indexes.RowCount(), 1);
    EXPECT_NE(indexes.Cell(0, 0), "t_city");
    EXPECT_EQ(p.schemaChanges, 1);

    p.page->DetailsTab()->SetValue(4);
    ListboxBase& triggers = *p.page->TriggerList();
    ASSERT_EQ(triggers.RowCount(), 2);
    triggers.SetListIndex(0);
    EXPECT_EQ(triggers.Cell(0, 0), "t_log");
    MessageBox::BeginScript({MessageBox::Button::OK});
    GuiTest::Click(*p.page->DropTriggerButton());
    ASSERT_EQ(MessageBox::ShownMessages().size(), 1u);
    EXPECT_EQ(MessageBox::ShownMessages()[0].message, "Would you like to drop trigger 't_log'?");
    EXPECT_EQ(ReadBack(p.file, "SELECT name FROM sqlite_master WHERE type = 'trigger'"), "t_more");
    ASSERT_EQ(triggers.RowCount(), 1);
    EXPECT_EQ(triggers.Cell(0, 0), "t_more");
    // The SQL shown must be that of the remaining trigger, not of the dropped one: "SELECT 2"
    // occurs only in t_more.
    EXPECT_NE(p.page->TriggerSQLField()->Text().find("SELECT 2"), std::string::npos);
    // One for the index and one for the trigger; the cancelled drop added none.
    EXPECT_EQ(p.schemaChanges, 2);
}

// Without AutoCommit a new index waits in the transaction for Commit; while
// a run holds the connection, every command of the tabs is refused.
TEST(TableIndexes, PendingWithoutAutoCommitAndRefusedWhileHeld) {
    // Declared before the page, so the setting is in force when the page connects and is destroyed
    // after it.
    AutoCommitSetting manual(false);
    IndexPage p(std::string(kTable) + "CREATE INDEX t_city ON t(city);");
    p.CreateIndex([&](CreateIndexWindow& w) { p.Tick(w, "age", CreateIndexWindow::UseColumn); });
    EXPECT_EQ(p.Messages(), std::vector<std::string>{});
    EXPECT_TRUE(p.controller->HasPendingChanges());
    // The other connection cannot see the open transaction, so the index counts 0 until Commit and
    // 1 after it.
    EXPECT_EQ(ReadBack(p.file, "SELECT count(*) FROM sqlite_master WHERE name = 't_index'"), "0");
    p.controller->Commit();
    EXPECT_EQ(ReadBack(p.file, "SELECT count(*) FROM sqlite_master WHERE name = 't_index'"), "1");

    // The hold lasts until run is reset, and its text reappears in the refusals checked below.
    DatabaseController::HoldingPtr run = p.controller->Hold("a SQL run");
    ASSERT_TRUE(run);
    MessageBox::BeginScript();
    bool shown = false;
    Window::SetModalHandlerForTesting([&](Window&) { shown = true; });
    GuiTest::Click(*p.page->CreateIndexButton());
    for (int64_t r = 0; r < p.page->IndexList()->RowCount(); ++r)
        if (p.page->IndexList()->Cell(r, 0) == "t_city")
            p.page->IndexList()->SetListIndex(r);
    // The button stays enabled during the hold; the refusal comes when it is pressed.
    ASSERT_TRUE(p.page->DropIndexButton()->Enabled());
    GuiTest::Click(*p.page->DropIndexButton());
    p.page->DetailsTab()->SetValue(4);
    p.page->TriggerList()->SetListIndex(0);
    GuiTest::Click(*p.page->DropTriggerButton());
    EXPECT_FALSE(shown);
    ASSERT_EQ(p.Messages().size(), 3u);
    for (const std::string& m : p.Messages())
        EXPECT_EQ(m.rfind("The database is busy: a SQL run is in progress", 0), 0u) << m;
    run.reset();
    // Six entries: the table, its automatic index, two triggers, t_city and the committed t_index.
    // None of the refused commands changed the file.
    EXPECT_EQ(ReadBack(p.file, "SELECT count(*) FROM sqlite_master"), "6");
}

} // namespace

// The window opens centred over the table's window (it opened at the
// screen's top left, over the source list), and the hint under the WHERE
// field shows whole (it was cut off: "... rows that meet i").
TEST(TableIndexes, TheCreateIndexWindowOpensCentredOverItsWindowWithItsTextsWhole) {
    // A fixed screen, large enough for the whole table window, makes the expected position
    // independent of the machine's display.
    Screen screen;
    screen.Width = screen.AvailableWidth = 1920;
    screen.Height = screen.AvailableHeight = 1080;
    Screen::SetScreensForTesting({screen});
    IndexPage p(kTable);
    p.window->SetBounds(300, 200, 900, 640);
    GuiTest::ProcessEvents();
    p.CreateIndex(
        [&](CreateIndexWindow& w) {
            // The centres must agree: 300 + 450 = 750 across and 200 + 320 = 520 down.
            EXPECT_EQ(w.Left() + w.Width() / 2, 300 + 900 / 2);
            EXPECT_EQ(w.Top() + w.Height() / 2, 200 + 640 / 2);
            auto hint = std::dynamic_pointer_cast<Label>(w.FindControl("WhereHint"));
            ASSERT_TRUE(hint);
            EXPECT_EQ(hint->Text(), "A condition makes a partial index of the rows that meet it.");
            EXPECT_EQ(GuiTest::TextCutOff(*hint), 0);
            EXPECT_LE(hint->Top() + hint->Height(), w.Buttons()->Top() + 14) << "above the buttons";
        },
        false);
    // The screens are static state too, so they are reset for later tests. A failed ASSERT in the
    // lambda above does not skip this line.
    Screen::SetScreensForTesting({});
}
