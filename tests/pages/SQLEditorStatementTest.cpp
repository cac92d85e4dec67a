// The SQL page runs a part of its text: the statement at the caret
// (Ctrl+Shift+Return, bounds by the engine's own rule) or the selection
// (Run SQL); a failed statement is placed by line and column in the
// editor's text and its token underlined until the next edit; every run
// is told for the history. Completion knows the schema and the statement,
// opens on Ctrl+Space, and by itself after a full stop behind a name.
#include "pages/SQLEditorScreen.h"

#include "PagesTestSupport.h"
#include "editor/control/EditorCompletionController.h"
#include "editor/control/SuggestionWindow.h"
#include "platform/Ticks.h"
#include "platform/gui/Keys.h"
#include "platform/gui/Picture.h"
#include "testkit/GuiTestSupport.h"

using namespace PagesTest;

namespace {

const char* const kLog = "CREATE TABLE log (v TEXT); CREATE TABLE t (a INTEGER);";

// Statements with semicolons in a string, a comment, a quoted name and a
// trigger body.
const std::string kScript = "INSERT INTO log VALUES ('one;1'); -- first; here\n"
                            "INSERT INTO log VALUES ('two');\n"
                            "\n"
                            "CREATE TRIGGER tr AFTER INSERT ON t BEGIN\n"
                            "    INSERT INTO log VALUES ('trigger;');\n"
                            "END;\n"
                            "/* a ; comment */ INSERT INTO \"log\" VALUES ('three')";

struct StatementFixture {
    DatabaseControllerPtr controller = std::make_shared<DatabaseController>();
    ShownPage<SQLEditorScreen> shown{600, 400};
    std::shared_ptr<RecordingSink> status = std::make_shared<RecordingSink>();
    std::vector<SqlHistoryEntry> runs;

    StatementFixture() {
        SQLiteDatabasePtr seed = NewDatabase(kLog);
        FolderItem file = seed->DatabaseFile;
        seed->Close();
        EXPECT_TRUE(controller->ConnectToSQLite(file));
        page().Constructor(controller);
        page().StatusText = status;
        page().RunRecorded = [this](const SqlHistoryEntry& run) { runs.push_back(run); };
        field().SetFocus();
        EXPECT_TRUE(GuiTest::WaitUntil([&] { return field().HasFocus(); }));
    }
    ~StatementFixture() { controller->Close(); }
    SQLEditorScreen& page() { return *shown.page; }
    CodeEditField& field() { return *shown.page->SQLField(); }
    SQLiteDatabasePtr db() { return controller->ConnectionForTesting(); }
    void WaitForRun() {
        LoopWhile([this] { return page().IsRunning(); });
    }
    // Ctrl+Shift+Return through the window's key dispatch.
    void RunCurrentStatement() {
        SimulatedInput::Key(field(), std::string(1, Keys::Return), true, true);
        WaitForRun();
    }
    // What the runs so far left in the file: the log's values and the
    // triggers.
    std::string Effect() {
        return Scalar(db(), "SELECT group_concat(v, '|') FROM log") + " / " +
               Scalar(db(), "SELECT count(*) FROM sqlite_master WHERE type = 'trigger'");
    }
    void Reset() {
        db()->SQLExecute("DELETE FROM log; DROP TRIGGER IF EXISTS tr;");
        db()->Commit();
    }
    std::string Marked() {
        SQLEditorScreen::CharRange r = page().LastRunRange();
        return field().Text(r.offset, r.length);
    }
};

} // namespace

TEST(SQLEditorStatements, CtrlShiftReturnRunsTheStatementAtTheCaret) {
    StatementFixture f;
    f.page().SetSQLCommand(kScript);
    struct Case {
        std::string caretBefore; // the caret goes right before its first occurrence
        int64_t extra;
        std::string effect;
        std::string statementStart;
    } cases[] = {
        {"INSERT INTO log VALUES ('one", 0, "one;1 / 0", "INSERT INTO log VALUES ('one"},
        {"1');", 0, "one;1 / 0", "INSERT INTO log VALUES ('one"}, // in the string
        {"here", 0, "one;1 / 0", "INSERT INTO log VALUES ('one"}, // the comment on its line
        {"'two'", 1, "two / 0", "INSERT INTO log VALUES ('two"},
        {"two');", 6, "two / 0", "INSERT INTO log VALUES ('two"}, // right after the ";"
        {"\n\nCREATE", 1, "NULL / 1", "CREATE TRIGGER"},          // the empty line below
        {"trigger;", 0, "NULL / 1", "CREATE TRIGGER"},            // in the body
        {"END;", 4, "NULL / 1", "CREATE TRIGGER"},
        {"a ; comment", 0, "three / 0", "/* a ; comment */"},
        {"'three')", 8, "three / 0", "/* a ; comment */"}, // at the text's end
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.caretBefore);
        f.Reset();
        const size_t byte = kScript.find(c.caretBefore);
        ASSERT_NE(byte, std::string::npos);
        f.field().SetCaretPos(SqlScript::CharOffsetOfByte(kScript, byte) + c.extra);
        f.RunCurrentStatement();
        EXPECT_EQ(f.Effect(), c.effect);
        EXPECT_EQ(f.Marked().substr(0, c.statementStart.size()), c.statementStart);
        EXPECT_EQ(f.page().SQLCommand(), kScript) << "the keys typed nothing";
    }
    // The statement that ran is marked, and the mark goes by itself.
    EXPECT_GT(f.field().HighlightedRanges()->SelectionCount(), 0);
    EXPECT_TRUE(
        GuiTest::WaitUntil([&] { return f.field().HighlightedRanges()->SelectionCount() == 0; }));

    // Ctrl+Return still runs the whole text.
    f.Reset();
    SimulatedInput::Key(f.field(), std::string(1, Keys::Return), false, true);
    f.WaitForRun();
    EXPECT_EQ(f.Effect(), "one;1|two|three / 1");
}

TEST(SQLEditorStatements, RunSQLWithASelectionRunsOnlyIt) {
    StatementFixture f;
    f.page().SetSQLCommand(kScript);
    const std::string part = "INSERT INTO log VALUES ('two')";
    f.field().SetSelStart(SqlScript::CharOffsetOfByte(kScript, kScript.find(part)));
    f.field().SetSelLength(int64_t(part.size()));
    EXPECT_TRUE(f.page().HasSelection());
    f.page().ProcessCommand("RunSQL");
    f.WaitForRun();
    EXPECT_EQ(f.Effect(), "two / 0");
    ASSERT_EQ(f.runs.size(), 1u);
    EXPECT_EQ(f.runs[0].SQL, part) << "the history gets the text that ran";
    EXPECT_EQ(f.runs[0].Outcome, "No rows found");
    EXPECT_FALSE(f.runs[0].Failed);

    // Without a selection Run SQL runs everything.
    f.Reset();
    f.field().SetSelLength(0);
    f.page().ProcessCommand("RunSQL");
    f.WaitForRun();
    EXPECT_EQ(f.Effect(), "one;1|two|three / 1");
}

TEST(SQLEditorStatements, ErrorsArePlacedInTheEditorsText) {
    // A later line, a tab and characters of two, three and four bytes
    // before the failing token: the column counts characters.
    const std::string script = "SELECT 1;\n"
                               "SELECT '\u00e4\u6f22';\n"
                               "\tSELECT '\u00fc\U0001F600', nosuch FROM t;";
    struct Case {
        std::string text;
        const char* command; // or empty for Ctrl+Shift+Return with the caret at caretAt
        std::string caretAt;
        std::string status;
        std::string token;
    } cases[] = {
        {"SELECT nosuch FROM t", "RunSQL", "", "line 1, column 8: no such column: nosuch",
         "nosuch"},
        {"SELEC 1", "RunSQL", "", "line 1, column 1: near \"SELEC\": syntax error", "SELEC"},
        {script, "RunSQL", "", "line 3, column 15: no such column: nosuch", "nosuch"},
        {script, "", "nosuch", "line 3, column 15: no such column: nosuch", "nosuch"},
        {script, "ExplainSQL", "", "", ""}, // explains only the first statement
        // The place is counted without the "EXPLAIN " put in front.
        {"SELECT nosuch FROM t", "ExplainSQL", "", "line 1, column 8: no such column: nosuch",
         "nosuch"},
        {"SELECT 2;\rSELECT [x y] FROM t", "RunSQL", "", "line 2, column 8: no such column: x y",
         "[x y]"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text + " " + c.command);
        StatementFixture f;
        f.page().SetSQLCommand(c.text);
        if (*c.command) {
            f.page().ProcessCommand(c.command);
            f.WaitForRun();
        } else {
            f.field().SetCaretPos(SqlScript::CharOffsetOfByte(c.text, c.text.find(c.caretAt)));
            f.RunCurrentStatement();
        }
        if (c.status.empty()) {
            EXPECT_EQ(f.page().ErrorMark().length, 0);
            continue;
        }
        EXPECT_EQ(f.status->Last(), c.status);
        SQLEditorScreen::CharRange mark = f.page().ErrorMark();
        EXPECT_EQ(f.field().Text(mark.offset, mark.length), c.token);
        ASSERT_EQ(f.runs.size(), 1u);
        EXPECT_TRUE(f.runs[0].Failed);
        EXPECT_EQ(f.runs[0].Outcome, c.status);
    }
}

TEST(SQLEditorStatements, TheErrorTokenIsUnderlinedUntilTheNextEdit) {
    StatementFixture f;
    f.page().SetSQLCommand("SELECT 1;\nSELECT a, nosuch FROM t");
    f.page().ProcessCommand("RunSQL");
    f.WaitForRun();
    ASSERT_EQ(f.status->Last(), "line 2, column 11: no such column: nosuch");
    CodeEditField& field = f.field();

    // The underline is drawn under the token on its line only.
    auto redUnder = [&](int64_t line) {
        PicturePtr picture = std::make_shared<Picture>(field.Width(), field.Height());
        Graphics& g = picture->GetGraphics();
        g.ForeColor = Color::FromRGB(0xFFFFFF);
        g.FillRect(0, 0, field.Width(), field.Height());
        f.page().SQLField_PaintAboveLine(field, line, g, int(field.GutterWidth()), 0, field.Width(),
                                         int(field.TextHeight()));
        double x1 = 0, y = 0, x2 = 0, unused = 0;
        SQLEditorScreen::CharRange mark = f.page().ErrorMark();
        field.XYAtCharPos(mark.offset, 1, x1, y);
        field.XYAtCharPos(mark.offset + mark.length, 1, x2, unused);
        int red = 0;
        for (int x = int(x1); x < int(x2); ++x)
            red += picture->Pixel(x, int(y) - 1).RGB() == 0xE00000u ? 1 : 0;
        const bool before = picture->Pixel(int(x1) - 4, int(y) - 1).RGB() == 0xE00000u;
        return std::make_pair(red, before);
    };
    auto [red, before] = redUnder(1);
    EXPECT_GE(red, 20) << "the token is underlined along its width";
    EXPECT_FALSE(before) << "and nothing before it";
    EXPECT_EQ(redUnder(0).first, 0) << "nothing on the other line";

    // The status text's click puts the caret on the token.
    field.SetCaretPos(0);
    f.page().ProcessCommand("GoToError");
    EXPECT_EQ(field.SelText(), "nosuch");

    // A key typed is an edit: the underline goes.
    field.SetCaretPos(field.TextLength());
    SimulatedInput::Key(field, " ");
    EXPECT_EQ(f.page().ErrorMark().length, 0);
    EXPECT_EQ(redUnder(1).first, 0);
    f.page().ProcessCommand("GoToError");
    EXPECT_EQ(field.SelLength(), 0) << "nothing to go to";
}

namespace {

// Types the text key by key through the real dispatch (a capital with
// Shift).
void Type(Control& control, const std::string& text) {
    for (char c : text)
        SimulatedInput::Key(control, std::string(1, c),
                            std::isupper(static_cast<unsigned char>(c)) != 0);
}

} // namespace

TEST(SQLEditorStatements, CompletionKnowsTheSchemaAndTheStatement) {
    DatabaseControllerPtr controller = std::make_shared<DatabaseController>();
    SQLiteDatabasePtr seed =
        NewDatabase("CREATE TABLE Orders (OrderId INTEGER, Total REAL, [select] TEXT);"
                    "CREATE TABLE \"Order Lines\" (LineId INTEGER, Qty INTEGER);"
                    "CREATE VIEW Big AS SELECT OrderId, Total FROM Orders WHERE Total > 9;");
    FolderItem file = seed->DatabaseFile;
    seed->Close();
    ASSERT_TRUE(controller->ConnectToSQLite(file));
    ShownPage<SQLEditorScreen> shown;
    shown.page->Constructor(controller);
    CodeEditField& field = *shown.page->SQLField();
    field.SetFocus();
    ASSERT_TRUE(GuiTest::WaitUntil([&] { return field.HasFocus(); }));
    struct Case {
        std::string typed;
        std::vector<std::string> options;
    } cases[] = {
        {"SELECT Orders.", {"OrderId", "Total", "\"select\""}},
        {"SELECT o.t", {"Total"}}, // the alias comes later in the text below
        {"SELECT * FROM Orders o JOIN \"Order Lines\" l ON l.", {"LineId", "Qty"}},
        {"SELECT * FROM ord", {"\"Order Lines\"", "Orders"}},
        {"SELECT * FROM b", {"Big"}},
        {"SELECT * FROM \"Ord", {"Order Lines\"", "Orders\""}},
        {"SELECT * FROM Big WHERE to", {"Total", "total", "total_changes", "TO"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        shown.page->SetSQLCommand("");
        Type(field, c.typed);
        if (c.typed == "SELECT o.t") {
            // Text after the caret: the alias is defined there.
            const int64_t caret = field.CaretPos();
            field.Insert(caret, " FROM Orders AS o");
            field.SetCaretPos(caret);
        }
        field.fetchAutocompleteOptions();
        AutocompleteOptionsPtr options = field.CurrentAutocompleteOptions();
        EXPECT_EQ(options ? options->Options : std::vector<std::string>{}, c.options);
    }
    // Tab takes the one candidate, quoted as it must be.
    shown.page->SetSQLCommand("");
    Type(field, "SELECT Orders.sel");
    SimulatedInput::Key(field, std::string(1, Keys::Tab));
    EXPECT_EQ(shown.page->SQLCommand(), "SELECT Orders.\"select\"");
    controller->Close();
}

namespace {

// The SQL page on a small shop, its editor focused, on virtual time (the
// pause before a pop-up that opens by itself passes only as the test says).
struct CompletionFixture {
    DatabaseControllerPtr controller = std::make_shared<DatabaseController>();
    std::unique_ptr<ShownPage<SQLEditorScreen>> shown;

    explicit CompletionFixture(bool afterDot = true) {
        if (!PreferencesModule::AppPrefs)
            PreferencesModule::InitializePrefs();
        PreferencesModule::AppPrefs->Set("AutocompleteAfterDot", afterDot);
        SQLiteDatabasePtr seed =
            NewDatabase("CREATE TABLE Orders (OrderId INTEGER, Total REAL, Note TEXT);"
                        "CREATE TABLE Items (ItemId INTEGER, Name TEXT);");
        FolderItem file = seed->DatabaseFile;
        seed->Close();
        EXPECT_TRUE(controller->ConnectToSQLite(file));
        shown = std::make_unique<ShownPage<SQLEditorScreen>>();
        shown->page->Constructor(controller);
        field().SetFocus();
        EXPECT_TRUE(GuiTest::WaitUntil([&] { return field().HasFocus(); }));
        Ticks::SetVirtualTimeForTesting(true);
    }
    ~CompletionFixture() {
        Ticks::SetVirtualTimeForTesting(false);
        shown.reset();
        controller->Close();
        PreferencesModule::AppPrefs->Set("AutocompleteAfterDot", true);
    }
    CodeEditField& field() { return *shown->page->SQLField(); }
    std::string Text() { return shown->page->SQLCommand(); }
    void Start(const std::string& typed) {
        shown->page->SetSQLCommand("");
        Type(field(), typed);
    }
    void Key(char key, bool shift = false, bool ctrl = false) {
        SimulatedInput::Key(field(), std::string(1, key), shift, ctrl);
    }
    // The rows of the open pop-up; none: no pop-up is open.
    std::vector<std::string> Shown() {
        std::vector<std::string> rows;
        const SuggestionWindowPtr popup = field().currentSuggestionWindow();
        if (!popup || !popup->IsVisible())
            return rows;
        for (int64_t r = 0; r < popup->optionList()->RowCount(); ++r)
            rows.push_back(popup->optionList()->Cell(r, 0));
        return rows;
    }
};

const std::vector<std::string> kOrderColumns = {"OrderId", "Total", "Note"};

} // namespace

// Ctrl+Space opens the pop-up wherever the caret is, with the candidates
// for the place (tables after FROM, columns after an alias's full stop,
// the ranked words elsewhere), also with no word typed; Return takes the
// selected row there, and the typed word is completed.
TEST(SQLEditorStatements, CtrlSpaceOpensCompletionAnywhere) {
    CompletionFixture f;
    f.Start("SELECT * FROM ");
    f.Key(' ', false, true);
    EXPECT_EQ(f.Shown(), (std::vector<std::string>{"Items", "Orders"}));
    f.Key(Keys::Down);
    f.Key(Keys::Return);
    EXPECT_EQ(f.Text(), "SELECT * FROM Orders");
    EXPECT_TRUE(f.Shown().empty());

    f.Start("SELECT o. FROM Orders o");
    f.field().SetCaretPos(9);
    f.Key(' ', false, true);
    EXPECT_EQ(f.Shown(), kOrderColumns);
    f.Key(Keys::Return);
    EXPECT_EQ(f.Text(), "SELECT o.OrderId FROM Orders o");

    f.Start("SELECT * FROM Orders WHERE tot");
    f.Key(' ', false, true);
    ASSERT_FALSE(f.Shown().empty());
    EXPECT_EQ(f.Shown().front(), "Total");
    f.Key(Keys::Return);
    EXPECT_EQ(f.Text(), "SELECT * FROM Orders WHERE Total");
}

// A full stop typed behind a known table or alias opens the pop-up by
// itself once the typing pauses; a key typed during the pause goes to the
// text and no pop-up follows; after an unknown name nothing opens.
TEST(SQLEditorStatements, AFullStopBehindANameOpensCompletionAfterAPause) {
    CompletionFixture f;
    const int pause = EditorCompletionController::kPauseMs;
    f.Start("SELECT * FROM Orders o WHERE o.");
    Ticks::AdvanceVirtualTime(pause - 1);
    EXPECT_TRUE(f.Shown().empty()) << "not before the pause is over";
    Ticks::AdvanceVirtualTime(1);
    EXPECT_EQ(f.Shown(), kOrderColumns);
    EXPECT_EQ(f.Text(), "SELECT * FROM Orders o WHERE o.");
    EXPECT_TRUE(f.field().HasFocus());
    f.Key(Keys::Escape);
    EXPECT_TRUE(f.Shown().empty());

    // Typing on through the pause: the keys are text, and no list comes.
    f.Start("SELECT Orders.To");
    Ticks::AdvanceVirtualTime(pause * 2);
    EXPECT_TRUE(f.Shown().empty());
    EXPECT_EQ(f.Text(), "SELECT Orders.To");

    // Behind an unknown name, or a number, nothing opens.
    for (const char* typed : {"SELECT x.", "SELECT 1."}) {
        f.Start(typed);
        Ticks::AdvanceVirtualTime(pause);
        EXPECT_TRUE(f.Shown().empty()) << typed;
    }
}

// A pop-up that opened by itself takes no key meant for the text: Return
// is a line break unless the arrows chose a row, Space and Backspace act
// on the text, a letter is typed and narrows the list; Tab and Return
// after an arrow take the row.
TEST(SQLEditorStatements, APopUpThatOpenedByItselfTakesNoKeyMeantForTheText) {
    CompletionFixture f;
    const int pause = EditorCompletionController::kPauseMs;
    const std::string typed = "SELECT * FROM Orders o WHERE o.";
    auto open = [&] {
        f.Start(typed);
        Ticks::AdvanceVirtualTime(pause);
        ASSERT_EQ(f.Shown(), kOrderColumns);
    };
    const std::string lineBreak = f.field().LineDelimiter();
    struct Case {
        const char* label;
        std::vector<char> keys;
        std::string text;
        bool stillShown;
    } cases[] = {
        {"Return", {Keys::Return}, typed + lineBreak, false},
        {"Enter", {Keys::Enter}, typed + lineBreak, false},
        {"Space", {' '}, typed + " ", false},
        {"Backspace", {Keys::Backspace}, typed.substr(0, typed.size() - 1), false},
        {"Left", {Keys::Left}, typed, false},
        {"a letter", {'t'}, typed + "t", true},
        {"Tab", {Keys::Tab}, typed + "OrderId", false},
        {"Down and Return", {Keys::Down, Keys::Return}, typed + "Total", false},
        {"Down, Up and Return", {Keys::Down, Keys::Up, Keys::Return}, typed + "OrderId", false},
        {"Escape, then Return", {Keys::Escape, Keys::Return}, typed + lineBreak, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        open();
        for (char key : c.keys)
            f.Key(key);
        EXPECT_EQ(f.Text(), c.text);
        EXPECT_EQ(!f.Shown().empty(), c.stillShown);
    }
    // The letter narrowed the list to what it matches.
    open();
    f.Key('n');
    EXPECT_EQ(f.Shown(), std::vector<std::string>{"Note"});
    // Ctrl+Space over it makes it a list the user asked for: Return takes
    // the row.
    f.Key(' ', false, true);
    f.Key(Keys::Return);
    EXPECT_EQ(f.Text(), typed + "Note");
}

TEST(SQLEditorStatements, ThePopUpOpensByItselfOnlyWhileThePreferenceIsOn) {
    CompletionFixture f(false);
    f.Start("SELECT * FROM Orders o WHERE o.");
    Ticks::AdvanceVirtualTime(EditorCompletionController::kPauseMs * 2);
    EXPECT_TRUE(f.Shown().empty());
    // Asked for, it still opens.
    f.Key(' ', false, true);
    EXPECT_EQ(f.Shown(), kOrderColumns);
}

TEST(SQLEditorStatements, CommentAndIndentTheSelectedLinesInOneUndoStep) {
    StatementFixture f;
    CodeEditField& field = f.field();
    const std::string lf = "\n";
    f.page().SetSQLCommand("SELECT a\n  FROM t\n\nWHERE x");
    const std::string original = f.page().SQLCommand();
    // The second line to the third, the caret ending at the fourth's start.
    field.SetSelStart(field.CharPosAtLineNum(1));
    field.SetSelLength(field.CharPosAtLineNum(3) - field.CharPosAtLineNum(1));
    SimulatedInput::Key(field, "/", false, true);
    EXPECT_EQ(f.page().SQLCommand(), "SELECT a" + lf + "--   FROM t" + lf + lf + "WHERE x")
        << "the blank line and the line the selection ends at stay";
    EXPECT_EQ(field.SelText(), "--   FROM t" + lf + lf) << "the lines stay selected";
    // Again: the marks go.
    SimulatedInput::Key(field, "/", false, true);
    EXPECT_EQ(f.page().SQLCommand(), original);
    SimulatedInput::Key(field, "/", false, true);
    SimulatedInput::Key(field, "z", false, true);
    EXPECT_EQ(f.page().SQLCommand(), original) << "one undo step";

    // Without a selection, the caret's line.
    field.SetSelLength(0);
    field.SetCaretPos(2);
    SimulatedInput::Key(field, "/", false, true);
    EXPECT_EQ(f.page().SQLCommand().substr(0, 11), "-- SELECT a");
    SimulatedInput::Key(field, "z", false, true);
    EXPECT_EQ(f.page().SQLCommand(), original);

    // Tab over two lines indents both; Shift+Tab takes it back; Undo takes
    // each back in one step.
    field.SetSelStart(0);
    field.SetSelLength(field.CharPosAtLineNum(1) + 3);
    SimulatedInput::Key(field, std::string(1, Keys::Tab));
    EXPECT_EQ(f.page().SQLCommand(), "\tSELECT a" + lf + "\t  FROM t" + lf + lf + "WHERE x");
    SimulatedInput::Key(field, std::string(1, Keys::Tab), true);
    EXPECT_EQ(f.page().SQLCommand(), original);
    SimulatedInput::Key(field, "z", false, true);
    EXPECT_EQ(f.page().SQLCommand(), "\tSELECT a" + lf + "\t  FROM t" + lf + lf + "WHERE x");
    SimulatedInput::Key(field, "z", false, true);
    EXPECT_EQ(f.page().SQLCommand(), original);
    // Tab inside one line still types (or completes) as before.
    field.SetSelLength(0);
    field.SetCaretPos(field.TextLength());
    SimulatedInput::Key(field, std::string(1, Keys::Tab));
    EXPECT_EQ(f.page().SQLCommand(), original + "\t");
}

TEST(SQLEditorStatements, FindAndReplaceInTheBarAboveTheEditor) {
    StatementFixture f;
    CodeEditField& field = f.field();
    f.page().SetSQLCommand("SELECT id, Ident FROM t WHERE t.id = 1 AND u.idx = 2;");
    const std::string original = f.page().SQLCommand();
    FindBar& bar = *f.page().FindBarControl();
    EXPECT_FALSE(bar.IsOpen());
    const int editorTop = field.Top();

    // Ctrl+F opens the bar above the editor with the focus in its field.
    SimulatedInput::Key(field, "f", false, true);
    ASSERT_TRUE(bar.IsOpen());
    EXPECT_FALSE(bar.ReplaceShown());
    EXPECT_EQ(field.Top(), editorTop + FindBar::kRowHeight);
    ASSERT_TRUE(GuiTest::WaitUntil([&] { return bar.FindField()->HasFocus(); }));
    Type(*bar.FindField(), "id");
    EXPECT_EQ(bar.CountLabel()->Text(), "4 matches");
    EXPECT_EQ(field.HighlightedRanges()->SelectionCount(), 4) << "every match highlighted";
    // Return finds the next, Shift+Return the one before, wrapping.
    SimulatedInput::Key(*bar.FindField(), std::string(1, Keys::Return));
    EXPECT_EQ(field.SelStart(), 7);
    SimulatedInput::Key(*bar.FindField(), std::string(1, Keys::Return));
    EXPECT_EQ(field.SelText(), "Id");
    SimulatedInput::Key(*bar.FindField(), std::string(1, Keys::Return), true);
    SimulatedInput::Key(*bar.FindField(), std::string(1, Keys::Return), true);
    EXPECT_EQ(field.SelStart(), 45) << "wrapped to the last";

    struct Case {
        bool matchCase, wholeWord, regex;
        std::string find, count;
    } cases[] = {
        {true, false, false, "id", "3 matches"},
        {false, true, false, "id", "2 matches"},
        {false, false, true, "\\b[tu]\\.(\\w+)", "2 matches"},
        {false, false, true, "(", ""},
        {false, false, false, "nothing", "No matches"},
    };
    // The options are clicked as the user clicks them.
    auto set = [](CheckBox& box, bool on) {
        if (box.Value() != on)
            SimulatedInput::Click(box, 5, box.Height() / 2);
        EXPECT_EQ(box.Value(), on);
    };
    for (const Case& c : cases) {
        bar.FindField()->SetText(c.find);
        set(*bar.MatchCaseBox(), c.matchCase);
        set(*bar.WholeWordBox(), c.wholeWord);
        set(*bar.RegexBox(), c.regex);
        if (c.count.empty())
            EXPECT_EQ(bar.CountLabel()->Text().rfind("Invalid: ", 0), 0u) << c.find;
        else
            EXPECT_EQ(bar.CountLabel()->Text(), c.count) << c.find;
    }

    // Ctrl+H (from the editor) adds the replace row; Replace All with the
    // groups of a regular expression is one undo step.
    field.SetFocus();
    ASSERT_TRUE(GuiTest::WaitUntil([&] { return field.HasFocus(); }));
    SimulatedInput::Key(field, "h", false, true);
    ASSERT_TRUE(bar.ReplaceShown());
    EXPECT_EQ(field.Top(), editorTop + 2 * FindBar::kRowHeight);
    bar.RegexBox()->SetValue(true);
    bar.FindField()->SetText("\\b([tu])\\.(\\w+)");
    bar.ReplaceField()->SetText("$2_of_$1");
    EXPECT_EQ(bar.ReplaceAll(), 2u);
    EXPECT_EQ(f.page().SQLCommand(), "SELECT id, Ident FROM t WHERE id_of_t = 1 AND idx_of_u = 2;");
    EXPECT_EQ(bar.CountLabel()->Text(), "2 replaced");
    field.SetFocus();
    ASSERT_TRUE(GuiTest::WaitUntil([&] { return field.HasFocus(); }));
    SimulatedInput::Key(field, "z", false, true);
    EXPECT_EQ(f.page().SQLCommand(), original) << "one undo step";

    // Replace: the selected match, then on to the next.
    bar.RegexBox()->SetValue(false);
    bar.WholeWordBox()->SetValue(true);
    bar.FindField()->SetText("id");
    field.SetSelStart(0);
    field.SetSelLength(0);
    EXPECT_TRUE(bar.FindNext(false));
    bar.ReplaceField()->SetText("key");
    EXPECT_TRUE(bar.Replace());
    EXPECT_EQ(f.page().SQLCommand().substr(0, 12), "SELECT key, ");
    EXPECT_EQ(field.SelText(), "id") << "the next match is selected";

    // F3 from the editor finds the next; Escape in the field closes.
    field.SetFocus();
    ASSERT_TRUE(GuiTest::WaitUntil([&] { return field.HasFocus(); }));
    field.SetSelStart(0);
    field.SetSelLength(0);
    SimulatedInput::Key(field, Keys::Function(3));
    EXPECT_EQ(field.SelText(), "id");
    bar.FindField()->SetFocus();
    ASSERT_TRUE(GuiTest::WaitUntil([&] { return bar.FindField()->HasFocus(); }));
    SimulatedInput::Key(*bar.FindField(), std::string(1, Keys::Escape));
    EXPECT_FALSE(bar.IsOpen());
    EXPECT_EQ(field.Top(), editorTop);
    EXPECT_EQ(field.HighlightedRanges()->SelectionCount(), 0);
}

// Replace All with matches inside lines and across line breaks, in a text
// of many lines: the lines are right after it, and one Undo and one Redo
// take the whole of it back and forth.
TEST(SQLEditorStatements, ReplaceAllAcrossLinesIsOneStepBackAndForth) {
    StatementFixture f;
    CodeEditField& field = f.field();
    std::string script;
    for (int i = 0; i < 300; ++i)
        script += "SELECT col_" + std::to_string(i) + " FROM t;\n";
    script += "one two\nthree\nfour";
    f.page().SetSQLCommand(script);
    const std::string original = field.Text();
    const int64_t lines = field.LineCount();
    FindBar& bar = *f.page().FindBarControl();
    SimulatedInput::Key(field, "h", false, true);
    ASSERT_TRUE(bar.ReplaceShown());

    // Inside lines, each a different length than it was.
    bar.FindField()->SetText("col_");
    bar.ReplaceField()->SetText("c");
    EXPECT_EQ(bar.ReplaceAll(), 300u);
    EXPECT_EQ(field.LineCount(), lines);
    EXPECT_EQ(field.GetLine(299).substr(0, 17), "SELECT c299 FROM ");
    EXPECT_EQ(field.CharPosAtLineNum(300), int64_t(original.find("one two")) - 300 * 3);
    EXPECT_EQ(field.SelStart(), int64_t(field.Text().find("299")) + 0) << "after the last";

    // Across line breaks: the lines join.
    bar.RegexBox()->SetValue(true);
    bar.FindField()->SetText("(one|three)\\s+(\\w+)");
    bar.ReplaceField()->SetText("$2 $1");
    EXPECT_EQ(bar.ReplaceAll(), 2u);
    const std::string replaced = field.Text();
    EXPECT_EQ(replaced.substr(replaced.size() - 18), "two one\nfour three");
    EXPECT_EQ(field.LineCount(), lines - 1);

    field.SetFocus();
    ASSERT_TRUE(GuiTest::WaitUntil([&] { return field.HasFocus(); }));
    SimulatedInput::Key(field, "z", false, true);
    SimulatedInput::Key(field, "z", false, true);
    EXPECT_EQ(field.Text(), original) << "one undo step each";
    EXPECT_EQ(field.LineCount(), lines);
    EXPECT_EQ(field.CharPosAtLineNum(300), int64_t(original.find("one two")));
    field.Redo();
    field.Redo();
    EXPECT_EQ(field.Text(), replaced);
    EXPECT_EQ(field.LineCount(), lines - 1);
}
