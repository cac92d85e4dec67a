// The record view of a table page's row on real files: every kind of value
// as its field shows it (NULL, a long text on several lines, a BLOB's size,
// a key with its referenced row's label), Previous and Next, edits written
// with their storage class and read back by SQLite, untouched fields never
// written (triggers log every column an UPDATE names), a row another
// program changed meanwhile never overwritten, and a view read-only.
#include "PagesTestSupport.h"
#include "pages/RecordViewWindow.h"
#include "pages/TableDetailsScreen.h"
#include "platform/gui/Keys.h"
#include "platform/gui/MessageBox.h"
#include "testkit/ListboxDrivers.h"

using namespace PagesTest;

namespace {

struct RecordPage : ShownPage<TableDetailsScreen> {
    DatabaseControllerPtr controller = std::make_shared<DatabaseController>();
    SQLiteDatabasePtr db;
    AutoCommitSetting autoCommit{true};

    explicit RecordPage(const std::string& script) : ShownPage(700, 450) {
        SQLiteDatabasePtr seed = NewDatabase(script);
        seed->Close();
        EXPECT_TRUE(controller->ConnectToSQLite(seed->DatabaseFile));
        db = controller->ConnectionForTesting();
        page->Constructor(controller);
        page->StatusText = std::make_shared<RecordingSink>();
        page->DetailsTab()->SetValue(1);
        MessageBox::BeginScript();
    }
    ~RecordPage() {
        if (RecordViewWindowPtr w = page->DataPanel().RecordView())
            w->CloseWindow(true);
        MessageBox::EndScript();
    }
    void Open(const std::string& name) {
        auto objects = SchemaHelpers::GetSchemaObjects(db, TextEncoding::UTF8)
                           .value_or(std::vector<DBObjectPtr>());
        for (auto& o : objects)
            if (o->Name == name)
                page->Load(o, objects);
        LoopWhile([this] { return page->IsLoading(); });
    }
    ListboxBase& Grid() { return *page->TableDataList(); }
    // Shift+Return on the cell cursor.
    RecordViewWindow& Record(int64_t row) {
        Grid().SetCursor(row, 0);
        Grid().SetFocus();
        EXPECT_TRUE(SimulatedInput::KeyCombination(Grid(), "Shift+Return"));
        RecordViewWindowPtr w = page->DataPanel().RecordView();
        EXPECT_TRUE(w && w->IsOpen());
        return *w;
    }
    // What the file holds, by another connection.
    std::string FromFile(const std::string& sql) {
        auto reader = std::make_shared<SQLiteDatabase>();
        reader->DatabaseFile = db->DatabaseFile;
        EXPECT_TRUE(reader->Connect());
        const std::string value = Scalar(reader, sql);
        reader->Close();
        return value;
    }
};

std::string TextOf(const ControlPtr& control) {
    if (auto line = std::dynamic_pointer_cast<TextField>(control))
        return line->Text();
    if (auto area = std::dynamic_pointer_cast<TextArea>(control))
        return area->Text();
    if (auto label = std::dynamic_pointer_cast<Label>(control))
        return label->Text();
    return "<none>";
}

const char* const kSchema =
    "CREATE TABLE customers(id INTEGER PRIMARY KEY, code INTEGER, name TEXT);"
    "INSERT INTO customers VALUES (42, 7, 'Ann');"
    "CREATE TABLE t(id INTEGER PRIMARY KEY, n INTEGER, r REAL, s TEXT, notes TEXT, b BLOB, z,"
    " cust INTEGER REFERENCES customers(id));"
    "INSERT INTO t VALUES (1, 10, 1.5, 'short', 'line one' || char(10) || 'line two', x'0102',"
    " NULL, 42), (2, 20, 2.5, 'two', 'x', NULL, 'zz', 99);"
    "CREATE TABLE log(col TEXT);"
    "CREATE TRIGGER log_n AFTER UPDATE OF n ON t BEGIN INSERT INTO log VALUES ('n'); END;"
    "CREATE TRIGGER log_r AFTER UPDATE OF r ON t BEGIN INSERT INTO log VALUES ('r'); END;"
    "CREATE TRIGGER log_s AFTER UPDATE OF s ON t BEGIN INSERT INTO log VALUES ('s'); END;"
    "CREATE TRIGGER log_notes AFTER UPDATE OF notes ON t BEGIN INSERT INTO log VALUES ('notes');"
    " END;"
    "CREATE TRIGGER log_b AFTER UPDATE OF b ON t BEGIN INSERT INTO log VALUES ('b'); END;"
    "CREATE TRIGGER log_z AFTER UPDATE OF z ON t BEGIN INSERT INTO log VALUES ('z'); END;"
    "CREATE TRIGGER log_cust AFTER UPDATE OF cust ON t BEGIN INSERT INTO log VALUES ('cust'); "
    "END;"
    "CREATE VIEW v AS SELECT id, s FROM t;";

} // namespace

TEST(RecordView, ShowsARowAsAFormAndWritesOnlyTheChangedFields) {
    RecordPage p(kSchema);
    p.Open("t");
    ASSERT_EQ(p.Grid().RowCount(), 2);
    RecordViewWindow& w = p.Record(0);
    ASSERT_EQ(w.Fields().size(), 8u);
    EXPECT_EQ(w.PlaceLabel()->Text(), "Row 1 of 2");
    struct Shown {
        size_t field;
        const char* column;
        const char* kind;
        const char* text;
    };
    const Shown shown[] = {
        {1, "n", "TextField", "10"},
        {2, "r", "TextField", "1.5"},
        {4, "notes", "TextArea", "line one\nline two"},
        {5, "b", "Label", "BLOB (2 bytes)"},
        {6, "z", "TextField", ""},
        {7, "cust", "TextField", "42"},
    };
    for (const Shown& s : shown) {
        SCOPED_TRACE(s.column);
        EXPECT_EQ(w.Fields()[s.field].column, s.column);
        EXPECT_STREQ(w.ValueControl(s.field)->ClassName(), s.kind);
        EXPECT_EQ(TextOf(w.ValueControl(s.field)), s.text);
    }
    // The key shows its row's first text column, and follows it.
    ASSERT_TRUE(w.ReferenceLabel(7));
    EXPECT_EQ(w.ReferenceLabel(7)->Text(), "Ann");
    EXPECT_FALSE(w.ReferenceLabel(1));

    // Two fields changed (a number stays a number); Next writes them.
    std::static_pointer_cast<TextField>(w.ValueControl(1))->TypeText("11");
    std::static_pointer_cast<TextArea>(w.ValueControl(4))->SetText("one line");
    w.NextButton()->Push();
    EXPECT_EQ(w.Row(), 1);
    EXPECT_EQ(p.Grid().ListIndex(), 1);
    EXPECT_EQ(w.PlaceLabel()->Text(), "Row 2 of 2");
    EXPECT_FALSE(w.NextButton()->Enabled());
    EXPECT_EQ(w.ReferenceLabel(7)->Text(), "(no such row)");
    EXPECT_EQ(p.FromFile("SELECT typeof(n) || ':' || n || ':' || notes FROM t WHERE id = 1"),
              "integer:11:one line");
    EXPECT_EQ(p.FromFile("SELECT group_concat(col, ',') FROM (SELECT col FROM log ORDER BY col)"),
              "n,notes");
    // The grid shows what was written.
    EXPECT_EQ(p.Grid().Cell(0, 1), "11");

    // Back on the first row, nothing typed: Save and closing write nothing.
    w.PreviousButton()->Push();
    EXPECT_EQ(TextOf(w.ValueControl(1)), "11");
    w.SaveButton()->Push();
    EXPECT_EQ(p.FromFile("SELECT count(*) FROM log"), "2");
    // A value the file refuses (a NOT NULL-like CHECK) is said, and what
    // was typed stays in the form; typed input the page finishes (its tab
    // closing) is written.
    p.db->SQLExecute("CREATE TRIGGER no_x BEFORE UPDATE OF z ON t WHEN new.z = 'x' "
                     "BEGIN SELECT RAISE(ABORT, 'no x'); END");
    ASSERT_FALSE(p.db->Error()) << p.db->ErrorMessage();
    p.controller->Commit();
    std::static_pointer_cast<TextField>(w.ValueControl(6))->TypeText("x");
    w.SaveButton()->Push();
    ASSERT_FALSE(MessageBox::ShownMessages().empty());
    EXPECT_NE(MessageBox::ShownMessages().back().message.find("no x"), std::string::npos);
    EXPECT_EQ(TextOf(w.ValueControl(6)), "x");
    std::static_pointer_cast<TextField>(w.ValueControl(6))->TypeText("y");
    EXPECT_TRUE(p.page->FinishTypedInput());
    EXPECT_EQ(p.FromFile("SELECT z FROM t WHERE id = 1"), "y");
    w.CloseWindow();
    EXPECT_EQ(p.FromFile("SELECT group_concat(col, ',') FROM log"), "n,notes,z");
}

TEST(RecordView, NeverOverwritesWhatAnotherProgramChangedAndShowsAViewReadOnly) {
    RecordPage p(kSchema);
    p.Open("t");
    RecordViewWindow& w = p.Record(0);
    // Another program changes the text after the form showed it.
    {
        auto other = std::make_shared<SQLiteDatabase>();
        other->DatabaseFile = p.db->DatabaseFile;
        ASSERT_TRUE(other->Connect());
        other->SQLExecute("UPDATE t SET s = 'theirs' WHERE id = 1");
        other->Commit();
        other->Close();
    }
    std::static_pointer_cast<TextField>(w.ValueControl(3))->TypeText("mine");
    w.SaveButton()->Push();
    EXPECT_EQ(p.FromFile("SELECT s FROM t WHERE id = 1"), "theirs");
    ASSERT_FALSE(MessageBox::ShownMessages().empty());
    EXPECT_NE(MessageBox::ShownMessages().back().message.find(TableRows::RowChangedMessage),
              std::string::npos);
    // The form shows what the file holds.
    EXPECT_EQ(TextOf(w.ValueControl(3)), "theirs");

    p.Open("v");
    EXPECT_FALSE(p.page->DataPanel().RecordView()) << "a new object closes the record view";
    RecordViewWindow& view = p.Record(1);
    EXPECT_EQ(TextOf(view.ValueControl(1)), "two");
    EXPECT_TRUE(std::static_pointer_cast<TextField>(view.ValueControl(1))->ReadOnly());
    EXPECT_FALSE(view.SaveButton()->Enabled());
    EXPECT_EQ(view.PlaceLabel()->Text(), "Row 2 of 2 (read-only)");
}

// NULL from the form: the NULL button or Ctrl+Delete sets a field to NULL
// (clearing a text stores the empty text), a NULL field offers Load..., a
// key's label follows what is typed, and Close (Escape) asks about changes:
// Don't Save writes nothing, Cancel stays, Save writes. The values are read
// back by their storage class.
TEST(RecordView, SetsFieldsToNullAndAsksBeforeClosingOnChanges) {
    RecordPage p(kSchema);
    p.Open("t");
    RecordViewWindow& w = p.Record(0);
    auto line = [&w](size_t i) { return std::static_pointer_cast<TextField>(w.ValueControl(i)); };
    // z is NULL: Load... instead of NULL; the others offer NULL.
    EXPECT_TRUE(w.LoadButton(6));
    EXPECT_FALSE(w.NullButton(6));
    ASSERT_TRUE(w.NullButton(1) && w.NullButton(3) && w.NullButton(5) && w.NullButton(7));
    EXPECT_FALSE(w.LoadButton(1));
    // A field's controls lie side by side, none over another.
    for (size_t i = 0; i < w.Fields().size(); ++i) {
        std::vector<ControlPtr> row = {w.ValueControl(i), w.NullButton(i), w.LoadButton(i),
                                       w.ReferenceLabel(i), w.FollowButton(i)};
        for (size_t a = 0; a < row.size(); ++a)
            for (size_t b = a + 1; b < row.size(); ++b)
                if (row[a] && row[b]) {
                    EXPECT_TRUE(row[a]->Left() + row[a]->Width() <= row[b]->Left() ||
                                row[b]->Left() + row[b]->Width() <= row[a]->Left())
                        << "field " << i << ": controls " << a << " and " << b << " overlap";
                }
    }
    // n by its button, s cleared (the empty text), b (a BLOB) by its
    // button, r by Ctrl+Delete in its field.
    w.NullButton(1)->Push();
    EXPECT_EQ(line(1)->Text(), "");
    line(3)->TypeText("");
    w.NullButton(5)->Push();
    EXPECT_EQ(TextOf(w.ValueControl(5)), "NULL");
    line(2)->SetFocus();
    EXPECT_TRUE(SimulatedInput::KeyCombination(*line(2), "Ctrl+Del"));
    EXPECT_EQ(line(2)->Text(), "");
    EXPECT_TRUE(w.FieldChanged(2));
    // The key's label follows the typed value.
    line(7)->TypeText("99");
    EXPECT_EQ(w.ReferenceLabel(7)->Text(), "(no such row)");
    line(7)->TypeText("42");
    EXPECT_EQ(w.ReferenceLabel(7)->Text(), "Ann");
    w.SaveButton()->Push();
    EXPECT_EQ(p.FromFile("SELECT typeof(n) || typeof(r) || typeof(s) || quote(s) || typeof(b) "
                         "FROM t WHERE id = 1"),
              "nullnulltext''null");
    EXPECT_EQ(p.FromFile("SELECT group_concat(col, ',') FROM (SELECT col FROM log ORDER BY col)"),
              "b,n,r,s");
    // Typing into a field set to NULL writes the typed text instead.
    w.NullButton(3)->Push();
    line(3)->TypeText("typed");
    w.SaveButton()->Push();
    EXPECT_EQ(p.FromFile("SELECT typeof(s) || s FROM t WHERE id = 1"), "texttyped");
    // So into a multi-line field.
    w.NullButton(4)->Push();
    std::static_pointer_cast<TextArea>(w.ValueControl(4))->SetText("two\nlines");
    w.SaveButton()->Push();
    EXPECT_EQ(p.FromFile("SELECT typeof(notes) || notes FROM t WHERE id = 1"), "texttwo\nlines");

    // Close unchanged: no question.
    const size_t asked = MessageBox::ShownMessages().size();
    w.CloseButton()->Push();
    EXPECT_FALSE(w.IsOpen());
    EXPECT_EQ(MessageBox::ShownMessages().size(), asked);
    // Changed: Cancel stays, Don't Save closes writing nothing, Save writes.
    // Escape asks as Close does.
    const std::vector<std::pair<MessageBox::Button, const char*>> answers = {
        {MessageBox::Button::Cancel, "typed"},
        {MessageBox::Button::DontSave, "typed"},
        {MessageBox::Button::Save, "saved"}};
    for (const auto& [answer, stored] : answers) {
        SCOPED_TRACE(stored);
        RecordViewWindow& again = p.Record(0);
        std::static_pointer_cast<TextField>(again.ValueControl(3))->TypeText("saved");
        MessageBox::EndScript();
        MessageBox::BeginScript({answer});
        // Escape in the field is the Close button.
        if (answer == MessageBox::Button::Cancel)
            EXPECT_TRUE(SimulatedInput::Key(*again.ValueControl(3), std::string(1, Keys::Escape)));
        else
            again.CloseButton()->Push();
        ASSERT_EQ(MessageBox::ShownMessages().size(), 1u);
        EXPECT_EQ(MessageBox::ShownMessages()[0].message, "Save the changes to the record?");
        EXPECT_EQ(again.IsOpen(), answer == MessageBox::Button::Cancel);
        EXPECT_EQ(p.FromFile("SELECT s FROM t WHERE id = 1"), stored);
        if (again.IsOpen()) {
            std::static_pointer_cast<TextField>(again.ValueControl(3))->TypeText("typed");
            again.CloseButton()->Push();
        }
    }
}

// A row of a WITHOUT ROWID table shows as a record and is written by its
// key, its key too.
TEST(RecordView, EditsARowOfAWithoutRowidTable) {
    RecordPage p("CREATE TABLE k(code TEXT PRIMARY KEY, n INTEGER, note TEXT) WITHOUT ROWID;"
                 "INSERT INTO k VALUES ('a', 1, 'first'), ('b', 2, 'second');");
    p.Open("k");
    ASSERT_EQ(p.Grid().RowCount(), 2);
    RecordViewWindow& w = p.Record(1);
    EXPECT_EQ(w.PlaceLabel()->Text(), "Row 2 of 2");
    EXPECT_EQ(TextOf(w.ValueControl(2)), "second");
    std::static_pointer_cast<TextField>(w.ValueControl(0))->TypeText("c");
    std::static_pointer_cast<TextField>(w.ValueControl(2))->TypeText("third");
    w.SaveButton()->Push();
    w.NullButton(1)->Push();
    w.SaveButton()->Push();
    EXPECT_EQ(p.FromFile("SELECT group_concat(code || ':' || typeof(n) || ':' || note, ' ') FROM "
                         "(SELECT * FROM k ORDER BY code)"),
              "a:integer:first c:null:third");
}
