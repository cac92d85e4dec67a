// SQL editor tabs with the real page: the program driven in process from
// the sample database through a query to the restored tab, the SQL menu's
// commands on the page, and the Run buttons while a long run loads.
#include "MainWindowFixture.h"

#include "app/MainMenu.h"
#include "pages/SQLEditorScreen.h"
#include "platform/Timer.h"
#include "platform/Yield.h"
#include "platform/gui/Keys.h"
#include "platform/gui/Picture.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QImage>
#include <QKeyEvent>
#include <QPixmap>
#include <QWidget>
#include <QWindow>

#include <QImage>
#include <QWidget>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <functional>

namespace {

// Tests here drive a main window whose SQL tabs hold real editor pages. A test scripts the answers
// of message boxes and file dialogs first, then gives its command by menu action or key, turns the
// event loop until the run ends, and reads the grid, the status text and the messages shown. The
// order matters: a run goes on after its command returns, so reading before the wait sees a
// half-loaded page.
class SQLEditorTabTest : public MainWindowTest {
protected:
    void SetUp() override {
        MainWindowTest::SetUp();
        // Set before a test opens its tabs: the tests cast the tab's page to SQLEditorScreen, and
        // their ASSERTs stop them if it is of another kind.
        mPages->RealSQLEditorPages = true;
    }

    // Gives null when the tab in front holds another kind of page. The pointer shares ownership,
    // so a test that keeps it also keeps the page alive after its tab has closed; those that care
    // reset it or hold a weak_ptr.
    static std::shared_ptr<SQLEditorScreen> CurrentEditor(MainWindow& w) {
        auto tabs = w.Tabs();
        return std::dynamic_pointer_cast<SQLEditorScreen>(tabs->Screen(tabs->value()));
    }

    // Null when there is no front window or it is not a MainWindow, so callers assert on it.
    static MainWindow* Front() { return dynamic_cast<MainWindow*>(Window::FrontWindow()); }

    // A run goes on on its page's thread, which the event loop's turns drive.
    static void WaitForRuns() {
        // The count is a bound, not a delay: a run that does not end leaves the loop after
        // 20000000 turns, and the caller's expectations fail instead of the test hanging.
        for (int i = 0; i < 20000000 && SQLEditorScreen::RunInProgress(); ++i)
            QCoreApplication::processEvents(QEventLoop::AllEvents);
        // One pass more, to deliver what the run's last turn may have left in the queue before the
        // test reads the page.
        GuiTest::ProcessEvents();
    }
};

} // namespace

TEST_F(SQLEditorTabTest, FromTheSampleDatabaseToAQueryAndBackAfterAReopen) {
    // No statements are given here: the Artist table queried below comes with OpenSampleDatabase,
    // which is why WaitForScript has to end before the query.
    FolderItem sample = MakeDatabase("Sample.sqlite", {});
    mApp->OpenSampleDatabase(sample);
    GuiTest::ProcessEvents();
    MainWindow* w = Front();
    ASSERT_NE(w, nullptr);
    WaitForScript(w);

    ASSERT_TRUE(GuiTest::ChooseMenuItem(*w, "SQLMenu", "SQLAddSQLEditor"));
    EXPECT_EQ(CurrentCaption(*w), "SQL Editor 1");
    std::shared_ptr<SQLEditorScreen> page = CurrentEditor(*w);
    ASSERT_TRUE(page);
    EXPECT_GT(page->GetWords("Artist.").size(), 1u) << "the sample's columns are offered";

    // The editor has the focus shortly after the tab opens; the query is
    // typed key by key.
    CodeEditField& field = *page->SQLField();
    // The clock moves one step a turn, for at most 100 turns. If the focus has not come by then it
    // is set directly below, so that the typing can still be tested.
    for (int i = 0; i < 100 && !field.HasFocus(); ++i) {
        ++mClock;
        GuiTest::ProcessEvents();
    }
    if (!field.HasFocus())
        field.SetFocus();
    const std::string query = "SELECT ArtistId, Name FROM Artist WHERE ArtistId <= 3";
    // Capitals go with the Shift flag, as from a keyboard. The cast is needed because isupper is
    // undefined for a negative char.
    for (char c : query)
        SimulatedInput::Key(field, std::string(1, c),
                            std::isupper(static_cast<unsigned char>(c)) != 0);
    // Equal to the letter: whatever the editor does at each key, such as offering words, must
    // neither add to the text nor swallow any of it.
    EXPECT_EQ(page->SQLCommand(), query);
    {
        // The typed query is drawn on the screen (a grab runs the real paint).
        GuiTest::ProcessEvents();
        QImage img = field.NativeWidget()->grab().toImage();
        int dark = 0;
        // qGray runs from 0 for black to 255 for white, so a value under 100 counts as ink. This
        // relies on a light background, where an empty field stays under the limit of 20 pixels.
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x)
                if (qGray(img.pixel(x, y)) < 100)
                    ++dark;
        EXPECT_GT(dark, 20) << "no text drawn";
        // A typed key asks for a paint of its own.
        const int64_t paints = field.PaintCount();
        SimulatedInput::Key(field, "x");
        GuiTest::ProcessEvents();
        EXPECT_GT(field.PaintCount(), paints);
        // Takes the extra x away again: the text must be the valid query when it is run below.
        SimulatedInput::Key(field, std::string(1, Keys::Backspace));
    }
    // With its last flag set, Return starts the run instead of breaking the line. The run goes on
    // over turns of the event loop, so the wait must come before the grid is read.
    SimulatedInput::Key(field, std::string(1, Keys::Return), false, true);
    WaitForRuns();
    ListboxBase& grid = *page->ResultList();
    ASSERT_EQ(grid.ColumnCount(), 2);
    EXPECT_EQ(grid.Heading(0), "ArtistId");
    EXPECT_EQ(grid.Heading(1), "Name");
    ASSERT_EQ(grid.RowCount(), 3);
    EXPECT_EQ(grid.Cell(0, 0), "1");
    EXPECT_FALSE(grid.Cell(0, 1).empty());
    EXPECT_EQ(w->MainStatus()->Text(), "3 rows found");

    // File > Export Data is enabled now that the grid has rows.
    bool exportEnabled = false;
    // The flag starts as false, so a menu without this entry fails the test just as a disabled
    // entry does.
    for (const GuiTest::MenuEntry& e : GuiTest::OpenMenu(*w, "FileMenu"))
        if (e.name == "FileExportData")
            exportEnabled = e.enabled;
    EXPECT_TRUE(exportEnabled);

    // Lets go of the page before the window closes; held here, it would outlive its tab.
    page.reset();
    // The query was typed and not saved, so closing asks about it. The answer has to be in place
    // before CloseWindow.
    MessageBox::BeginScript({MessageBox::Button::DontSave});
    w->CloseWindow(true);
    GuiTest::ProcessEvents();

    // The same file opened again brings the editor tab back, and in front, as it was when the
    // window closed.
    mApp->Event_OpenDocument(sample);
    GuiTest::ProcessEvents();
    MainWindow* again = Front();
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(Captions(*again), (std::vector<std::string>{"Database", "SQL Editor 1"}));
    EXPECT_EQ(CurrentCaption(*again), "SQL Editor 1");
    EXPECT_TRUE(CurrentEditor(*again));
    again->CloseWindow(true);
}

TEST_F(SQLEditorTabTest, TheSQLMenuDrivesThePage) {
    auto w = Opened(MusicDatabase());
    w->AddSQLEditorTab();
    std::shared_ptr<SQLEditorScreen> page = CurrentEditor(*w);
    ASSERT_TRUE(page);
    page->SetSQLCommand("SELECT Title FROM Albums");

    EXPECT_TRUE(GuiTest::ChooseMenuItem(*w, "SQLMenu", "SQLRunSQL"));
    WaitForRuns();
    EXPECT_EQ(page->ResultList()->RowCount(), 1);
    // One row takes the singular; three rows gave "3 rows found" in the test above.
    EXPECT_EQ(w->MainStatus()->Text(), "1 row found");

    EXPECT_TRUE(GuiTest::ChooseMenuItem(*w, "SQLMenu", "SQLExplainSQL"));
    WaitForRuns();
    // Columns count from 0. SQLite's EXPLAIN lists addr first and opcode second, so this heading
    // tells its listing from the query's own result, which has just the Title column.
    EXPECT_EQ(page->ResultList()->Heading(1), "opcode");

    // File > Save SQL and Open SQL reach the page's script files.
    FolderItem script = mData.Child("saved.sql");
    FileDialogs::BeginScript({script});
    EXPECT_TRUE(GuiTest::ChooseMenuItem(*w, "FileMenu", "FileSave"));
    // Emptied so that the text found after Open SQL can come from the file alone.
    page->SetSQLCommand("");
    FileDialogs::BeginScript({script});
    EXPECT_TRUE(GuiTest::ChooseMenuItem(*w, "FileMenu", "FileOpenSQL"));
    EXPECT_EQ(page->SQLCommand(), "SELECT Title FROM Albums");
}

TEST_F(SQLEditorTabTest, TypedSQLIsGivenUpOnlyWhenTheUserSaysSo) {
    using B = MessageBox::Button;
    auto w = Opened(MusicDatabase());
    // Types through the field instead of calling SetSQLCommand, so the text counts as the user's
    // edit. No Shift flag is passed, so the texts given are in lower case.
    auto typeInto = [](SQLEditorScreen& page, const std::string& text) {
        page.SQLField()->SetFocus();
        for (char c : text)
            SimulatedInput::Key(*page.SQLField(), std::string(1, c));
    };
    // An empty editor closes unasked.
    w->AddSQLEditorTab();
    MessageBox::BeginScript();
    EXPECT_TRUE(w->HandleMenuAction("FileCloseTab"));
    EXPECT_TRUE(Messages().empty());
    EXPECT_EQ(Captions(*w), std::vector<std::string>{"Database"});

    // Typed text: Cancel keeps the tab and its text.
    w->AddSQLEditorTab();
    std::shared_ptr<SQLEditorScreen> page = CurrentEditor(*w);
    ASSERT_TRUE(page);
    typeInto(*page, "select 1");
    // Puts the database tab in front, so that the caption checked after the question shows that
    // the editor was brought forward.
    w->Tabs()->SetValue(0);
    MessageBox::BeginScript({B::Cancel});
    w->Tabs()->removeTab(1); // the tab's close box
    ASSERT_EQ(MessageBox::ShownMessages().size(), 1u);
    EXPECT_EQ(Messages()[0], "Do you want to save the SQL in \"SQL Editor 1\" before closing it?");
    EXPECT_EQ(MessageBox::ShownMessages()[0].buttons,
              (std::vector<B>{B::Save, B::DontSave, B::Cancel}));
    EXPECT_EQ(Captions(*w), (std::vector<std::string>{"Database", "SQL Editor 1"}));
    EXPECT_EQ(CurrentCaption(*w), "SQL Editor 1") << "the tab asked about is shown";
    EXPECT_EQ(page->SQLCommand(), "select 1");
    page.reset(); // a page goes with its tab

    // Save whose dialog is cancelled keeps it too; a saved one closes.
    MessageBox::BeginScript({B::Save});
    // An empty FolderItem is a cancelled file dialog. Save was chosen but nothing was written, so
    // the close must stop and both tabs stay.
    FileDialogs::BeginScript({FolderItem()});
    w->HandleMenuAction("FileCloseTab");
    EXPECT_EQ(Captions(*w).size(), 2u);
    FolderItem kept = mData.Child("kept.sql");
    MessageBox::BeginScript({B::Save});
    FileDialogs::BeginScript({kept});
    w->HandleMenuAction("FileCloseTab");
    EXPECT_EQ(Captions(*w), std::vector<std::string>{"Database"});
    std::string bytes;
    EXPECT_TRUE(Files::ReadAll(kept, bytes));
    // The file holds the typed bytes and nothing more, with no line end added.
    EXPECT_EQ(bytes, "select 1");

    // Text saved as it is, or opened from a file and left alone, closes
    // unasked; Don't Save closes an edited one.
    w->AddSQLEditorTab();
    typeInto(*CurrentEditor(*w), "select 2");
    FileDialogs::BeginScript({mData.Child("two.sql")});
    w->HandleMenuAction("FileSave");
    w->AddSQLEditorTab();
    FileDialogs::BeginScript({kept});
    w->HandleMenuAction("FileOpenSQL");
    MessageBox::BeginScript();
    // Two closes, one for each editor: the one opened from kept.sql is in front, the one saved as
    // two.sql is left after it.
    w->HandleMenuAction("FileCloseTab");
    w->HandleMenuAction("FileCloseTab");
    EXPECT_TRUE(Messages().empty());
    EXPECT_EQ(Captions(*w), std::vector<std::string>{"Database"});

    // Closing the window or quitting asks for each editor; Cancel keeps
    // the window open and the program running.
    w->AddSQLEditorTab();
    typeInto(*CurrentEditor(*w), "select 3");
    MessageBox::BeginScript({B::Cancel});
    EXPECT_FALSE(w->CloseWindow());
    EXPECT_TRUE(w->IsOpen());
    MessageBox::BeginScript({B::Cancel});
    EXPECT_FALSE(mApp->Quit());
    EXPECT_TRUE(w->IsOpen());
    // One message, though both the close and the quit asked: BeginScript starts the record afresh,
    // so this counts the question of Quit alone.
    EXPECT_EQ(Messages().size(), 1u);
    MessageBox::BeginScript({B::DontSave});
    EXPECT_TRUE(w->CloseWindow());
    EXPECT_FALSE(w->IsOpen());
}

TEST_F(SQLEditorTabTest, RunAndExplainWaitWhileALongRunLoads) {
    auto w =
        Opened(MakeDatabase("big.db", {"CREATE TABLE big(a)",
                                       "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 "
                                       "FROM n WHERE i < 3000) INSERT INTO big SELECT i FROM n"}));
    w->AddSQLEditorTab();
    std::shared_ptr<SQLEditorScreen> page = CurrentEditor(*w);
    ASSERT_TRUE(page);
    page->SetSQLCommand("SELECT * FROM big");
    EXPECT_TRUE(w->WinToolbar()->RunSQLButton->Enabled());

    bool buttonOffSeen = false, menuOffSeen = false;
    int turns = 0;
    Timer every;
    // With a period of 0 the timer fires as the event loop turns, so its action runs in the middle
    // of the load.
    every.SetPeriod(0);
    every.Action = [&] {
        // Looks once, at the 20th tick, when the run is under way; the ticks before and after it
        // do nothing.
        if (++turns != 20)
            return;
        buttonOffSeen = !w->WinToolbar()->RunSQLButton->Enabled();
        MenuItemPtr run = w->SQLRunSQL(), explain = w->SQLExplainSQL();
        // Both items are switched off first and the window's handler is then asked to enable what
        // applies. Still off afterwards means that the handler refused them, not that an old state
        // was left over.
        run->Enabled = explain->Enabled = false;
        w->Event_WindowEnableMenuItems();
        menuOffSeen = !run->Enabled && !explain->Enabled;
    };
    every.SetMode(Timer::kModeMultiple);
    // Makes the run give way to the event loop at each chance, whatever the machine's speed;
    // otherwise 3000 rows could load before the timer has 20 ticks. The setting is shared by the
    // whole program, so it is switched off after the run.
    Cooperative::SetEveryYieldDueForTesting(true);
    w->HandleMenuAction("SQLRunSQL");
    WaitForRuns();
    Cooperative::SetEveryYieldDueForTesting(false);
    every.SetMode(Timer::kModeOff);

    // Guards the two checks below: with fewer than 20 ticks nothing was looked at, and both flags
    // would be false for that reason alone.
    EXPECT_GE(turns, 20);
    EXPECT_TRUE(buttonOffSeen);
    EXPECT_TRUE(menuOffSeen);
    EXPECT_TRUE(w->WinToolbar()->RunSQLButton->Enabled());
    EXPECT_EQ(page->ResultList()->RowCount(), 3000);
}

TEST_F(SQLEditorTabTest, ClosingTheTabOrTheWindowStopsALongRun) {
    FolderItem file =
        MakeDatabase("big.db", {"CREATE TABLE big(a)",
                                "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 "
                                "FROM n WHERE i < 3000) INSERT INTO big SELECT i FROM n"});
    // Either command takes away the tab or the window it acts on, so each gets a window of its own
    // on the same file.
    for (const char* command : {"FileCloseTab", "FileCloseWindow"}) {
        SCOPED_TRACE(command);
        auto w = Opened(file);
        w->AddSQLEditorTab();
        // A weak pointer, since a shared one would keep the page alive and the check that it is
        // gone would fail. The lock below lasts for one statement.
        std::weak_ptr<SQLEditorScreen> page = CurrentEditor(*w);
        ASSERT_FALSE(page.expired());
        page.lock()->SetSQLCommand("SELECT * FROM big");
        int turns = 0;
        Timer every;
        every.SetPeriod(0);
        // Closes from inside the run, at the 20th tick and no other, while the page is still
        // loading its rows.
        every.Action = [&] {
            if (++turns == 20)
                w->HandleMenuAction(command);
        };
        every.SetMode(Timer::kModeMultiple);
        MessageBox::BeginScript({MessageBox::Button::DontSave});
        Cooperative::SetEveryYieldDueForTesting(true);
        w->HandleMenuAction("SQLRunSQL");
        WaitForRuns();
        Cooperative::SetEveryYieldDueForTesting(false);
        every.SetMode(Timer::kModeOff);
        EXPECT_GE(turns, 20);
        EXPECT_FALSE(SQLEditorScreen::RunInProgress());
        // A run that got to its end would have put this text there, so its absence shows that the
        // close cut the run short.
        EXPECT_NE(w->MainStatus()->Text(), "3000 rows found");
        if (std::string(command) == "FileCloseTab") {
            EXPECT_TRUE(page.expired()) << "the closed tab's page is gone";
            EXPECT_EQ(Captions(*w), std::vector<std::string>{"Database"});
        } else {
            EXPECT_FALSE(w->IsOpen());
        }
    }
}

// A picture of a main window with a SQL tab, a query and its result, for a
// person to look at: written when ORVANE_SCREENSHOT names a PNG file.
TEST_F(SQLEditorTabTest, Screenshot) {
    const char* path = std::getenv("ORVANE_SCREENSHOT");
    if (!path)
        GTEST_SKIP() << "set ORVANE_SCREENSHOT to a PNG file name to take the picture";
    FolderItem sample = MakeDatabase("Sample.sqlite", {});
    mApp->OpenSampleDatabase(sample);
    GuiTest::ProcessEvents();
    MainWindow* w = Front();
    ASSERT_NE(w, nullptr);
    WaitForScript(w);
    w->SetBounds(40, 40, 1000, 640);
    w->AddSQLEditorTab();
    std::shared_ptr<SQLEditorScreen> page = CurrentEditor(*w);
    ASSERT_TRUE(page);
    page->SetSQLCommand("-- Albums per artist\n"
                        "SELECT Artist.Name, COUNT(*) AS Albums, 'text' AS Kind, 1.5 AS x\n"
                        "FROM Artist JOIN Album ON Album.ArtistId = Artist.ArtistId\n"
                        "GROUP BY Artist.ArtistId ORDER BY Albums DESC LIMIT 12;");
    page->ProcessCommand("RunSQL");
    WaitForRuns();
    // Gives late layout and painting some turns before the picture is taken.
    for (int i = 0; i < 20; ++i)
        GuiTest::ProcessEvents();
    QImage image = w->NativeWidget()->grab().toImage();
    // Qt picks the image format from the file name's ending; a name whose ending it does not know
    // makes save return false and fails the test.
    ASSERT_TRUE(image.save(QString::fromUtf8(path)));
}

TEST_F(SQLEditorTabTest, UndoAndRedoInTheSQLEditorByKeysAndTheEditMenu) {
    auto w = Opened(MusicDatabase());
    w->AddSQLEditorTab();
    std::shared_ptr<SQLEditorScreen> page = CurrentEditor(*w);
    ASSERT_TRUE(page);
    CodeEditField& field = *page->SQLField();
    field.SetFocus();
    // The focus arrives once the engine has activated the window, which a
    // loaded machine may take several turns of the loop to do.
    ASSERT_TRUE(GuiTest::WaitUntil([&] { return field.HasFocus(); }));
    // Opens the Edit menu anew at each call, so the answer is the state a user would see now. A
    // missing item is reported as a failure and not taken for a disabled one.
    auto undoEnabled = [&] {
        for (const GuiTest::MenuEntry& e : GuiTest::OpenMenu(*w, "EditMenu"))
            if (e.name == "EditUndo")
                return e.enabled;
        ADD_FAILURE() << "no Undo in the Edit menu";
        return false;
    };
    EXPECT_FALSE(undoEnabled());
    for (char c : std::string("SELECT 1;"))
        SimulatedInput::Key(field, std::string(1, c),
                            std::isupper(static_cast<unsigned char>(c)) != 0);
    EXPECT_EQ(page->SQLCommand(), "SELECT 1;");
    EXPECT_TRUE(undoEnabled());
    // Each Ctrl+Z takes one step back (completion may have split the typing
    // into steps) until nothing is left to undo.
    auto text = [&] { return page->SQLCommand(); };
    EXPECT_TRUE(GuiTest::PressKeys(*w, "Ctrl+Z"));
    // The whole text has 9 characters, so anything shorter shows that the step took something
    // away.
    EXPECT_LT(text().size(), 9u);
    // Searching backwards from position 0 is a test for "starts with": "SELECT " gives 0, while
    // "ELECT" gives npos. Undo must leave a beginning of what was typed.
    EXPECT_EQ(std::string("SELECT 1;").rfind(text(), 0), 0u) << text();
    // Nine characters make at most nine steps, which bounds the loop should Undo stay enabled.
    for (int i = 0; i < 9 && undoEnabled(); ++i)
        GuiTest::PressKeys(*w, "Ctrl+Z");
    EXPECT_EQ(text(), "");
    EXPECT_FALSE(undoEnabled());
    // Both redo keys go forward again.
    for (int i = 0; i < 9 && text() != "SELECT 1;"; ++i)
        GuiTest::PressKeys(*w, i % 2 ? "Ctrl+Y" : "Ctrl+Shift+Z");
    EXPECT_EQ(text(), "SELECT 1;");
    EXPECT_TRUE(GuiTest::ChooseMenuItem(*w, "EditMenu", "EditUndo"));
    EXPECT_LT(text().size(), 9u);
    // Tries Ctrl+Y in any case: if one step restored the text above, the loop ended after i = 0,
    // which presses Ctrl+Shift+Z.
    GuiTest::PressKeys(*w, "Ctrl+Y");
    EXPECT_EQ(text(), "SELECT 1;");
    // With the focus away from the editor Undo is not offered.
    w->DBSourceList()->SetFocus();
    ASSERT_TRUE(GuiTest::WaitUntil([&] { return w->DBSourceList()->HasFocus(); }));
    EXPECT_FALSE(undoEnabled());
}

namespace {
// Turns the event loop while the condition holds.
void LoopWhile(const std::function<bool()>& busy) {
    // Bounded like WaitForRuns. It may return with the condition still true, so callers assert the
    // state they waited for.
    for (int i = 0; i < 20000000 && busy(); ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents);
}

// Adds 300000 rows to a table blobs of one column. An INSERT returns no rows, so SQLite does all
// of it within one step, and the connection stays busy long enough for a test to act meanwhile.
const char* const kLongInsert =
    "WITH RECURSIVE s(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM s WHERE i < 300000) "
    "INSERT INTO blobs SELECT randomblob(20) FROM s";

std::string FromFile(const FolderItem& file, const std::string& sql) {
    SQLiteDatabase other;
    other.DatabaseFile = file;
    EXPECT_TRUE(other.Connect());
    RecordSetPtr rs = other.SQLSelect(sql);
    std::string value = rs && !rs->IsEOF() ? rs->IdxField(1).StringValue() : "<none>";
    if (rs)
        rs->Close();
    other.Close();
    return value;
}
} // namespace

TEST_F(SQLEditorTabTest, CommandsDuringALongStatementNeitherHarmItNorTheLists) {
    FolderItem file = MakeDatabase("blobs.db", {"CREATE TABLE blobs(x)", "CREATE TABLE keep(y)",
                                                "CREATE VIEW seen AS SELECT * FROM keep"});
    auto w = Opened(file);
    w->AddSQLEditorTab();
    std::shared_ptr<SQLEditorScreen> page = CurrentEditor(*w);
    ASSERT_TRUE(page);
    page->SetSQLCommand(kLongInsert);
    w->HandleMenuAction("SQLRunSQL");
    // Waits out the gap between the start of the run and its step. The loop also ends if the run
    // is already over; the ASSERT tells the two apart.
    LoopWhile([&] { return page->IsRunning() && !Connection(*w)->IsBusy(); });
    ASSERT_TRUE(Connection(*w)->IsBusy()) << "the statement stands in its step";

    // True means that the command was handled, even when it was refused. Five commands leave four
    // messages below: DatabaseRefresh shows none.
    for (const char* command : {"DatabaseRefresh", "SQLCommit", "SQLRollback",
                                "DatabaseVacuumDatabase", "TablesAddTable"})
        EXPECT_TRUE(w->HandleMenuAction(command)) << command;
    // Read while the statement still runs: the refresh must not have emptied the lists of tables
    // (0) and views (1).
    EXPECT_EQ(Names(*w, 0), (std::vector<std::string>{"blobs", "keep"}));
    EXPECT_EQ(Names(*w, 1), std::vector<std::string>{"seen"});
    WaitForRuns();
    GuiTest::ProcessEvents();

    EXPECT_EQ(w->MainStatus()->Text(), "No rows found");
    // All rows are in the file, so neither the commit nor the rollback asked for during the run
    // touched the statement.
    EXPECT_EQ(FromFile(file, "SELECT count(*) FROM blobs"), "300000");
    EXPECT_EQ(Names(*w, 0), (std::vector<std::string>{"blobs", "keep"}));
    EXPECT_EQ(Names(*w, 1), std::vector<std::string>{"seen"});
    EXPECT_EQ(Messages(), (std::vector<std::string>{
                              "A SQL run is in progress: nothing was committed. Wait for it to "
                              "end, then try again.",
                              "A SQL run is in progress: nothing was rolled back. Wait for it to "
                              "end, then try again.",
                              "A SQL run is in progress: nothing was done. Wait for it to end, "
                              "then try again.",
                              "A SQL run is in progress: nothing was changed. Wait for it to end, "
                              "then try again."}));
}

TEST_F(SQLEditorTabTest, ClosingTheWindowDuringALongStatementKeepsWhatWasPending) {
    // Off, so that the first insert stays in an open transaction. The preferences outlive the
    // window, so the value is set back after the close.
    PreferencesModule::AppPrefs->Set("AutoCommit", false);
    FolderItem file = MakeDatabase("blobs.db", {"CREATE TABLE blobs(x)"});
    auto w = Opened(file);
    w->AddSQLEditorTab();
    std::shared_ptr<SQLEditorScreen> page = CurrentEditor(*w);
    ASSERT_TRUE(page);
    page->SetSQLCommand("INSERT INTO blobs VALUES ('pending')");
    w->HandleMenuAction("SQLRunSQL");
    WaitForRuns();
    page->SetSQLCommand(kLongInsert);
    w->HandleMenuAction("SQLRunSQL");
    LoopWhile([&] { return page->IsRunning() && !Connection(*w)->IsBusy(); });
    ASSERT_TRUE(Connection(*w)->IsBusy());
    // Don't Save answers for the SQL text in the editor; it does not discard the rows pending in
    // the database.
    MessageBox::BeginScript({MessageBox::Button::DontSave});
    w->CloseWindow();
    PreferencesModule::AppPrefs->Set("AutoCommit", true);
    EXPECT_FALSE(w->IsOpen());
    // The close commits what was pending, as every close does; the stopped
    // statement left nothing.
    EXPECT_EQ(FromFile(file, "SELECT group_concat(x) FROM blobs"), "pending");
}

TEST_F(SQLEditorTabTest, VacuumRunsOnAThreadWithTheWindowAnswering) {
    // 20000 blobs of 500 bytes make about 10 MB. Deleting the even rowids empties half of that
    // without shrinking the file, which leaves the vacuum something to win.
    FolderItem file = MakeDatabase(
        "free.db", {"CREATE TABLE blobs(x)",
                    "WITH RECURSIVE s(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM s WHERE i < "
                    "20000) INSERT INTO blobs SELECT randomblob(500) FROM s",
                    "DELETE FROM blobs WHERE rowid % 2 = 0"});
    auto w = Opened(file);
    const auto before = std::filesystem::file_size(file.Path());
    int turns = 0;
    Timer every;
    every.SetPeriod(0);
    every.Action = [&] { ++turns; };
    every.SetMode(Timer::kModeMultiple);
    Cooperative::SetEveryYieldDueForTesting(true);
    EXPECT_TRUE(w->HandleMenuAction("DatabaseVacuumDatabase"));
    // The handler returned at once; the vacuum goes on.
    EXPECT_TRUE(w->IsRunningTool());
    EXPECT_TRUE(w->DBController()->IsHeld());
    EXPECT_EQ(w->MainStatus()->Text(), "Vacuuming the database\u2026");
    WaitForTool(w.get());
    Cooperative::SetEveryYieldDueForTesting(false);
    every.SetMode(Timer::kModeOff);
    // The timer ticks when the event loop turns, so a vacuum that held up the window's thread
    // would leave this count low.
    EXPECT_GT(turns, 10) << "the event loop turned during the vacuum";
    EXPECT_EQ(w->MainStatus()->Text(), "Command completed successfully");
    // About half the data is left, so some 10 MB should come down to near 5; the limit of three
    // quarters, 7.5, leaves room for the pages' own overhead.
    EXPECT_LT(std::filesystem::file_size(file.Path()), before * 3 / 4);

    EXPECT_TRUE(w->HandleMenuAction("DatabaseIntegrityCheck"));
    EXPECT_TRUE(w->IsRunningTool());
    WaitForTool(w.get());
    // The one message of the whole test: the vacuum before it reported in the status bar and
    // showed no box.
    EXPECT_EQ(Messages(), std::vector<std::string>{"The database is OK."});
}

namespace {
// A key press and release posted to the window, as the window system queues
// them: they are delivered when the event loop next turns, after whatever
// command the keys before them started.
void PostKey(Window& w, int key, Qt::KeyboardModifiers mods, const QString& text) {
    // The event goes to the window and not to a field, so Qt hands it to the widget that has the
    // focus at delivery. The native handle exists once the window has been created.
    QWindow* target = w.NativeWidget()->windowHandle();
    // The queue takes ownership of posted events and deletes them after delivery, so they are made
    // with new and not freed here.
    QCoreApplication::postEvent(target, new QKeyEvent(QEvent::KeyPress, key, mods, text));
    QCoreApplication::postEvent(target, new QKeyEvent(QEvent::KeyRelease, key, mods, text));
}
void PostText(Window& w, const std::string& text) {
    for (char c : text) {
        // Qt's codes for letters and digits are their upper-case ASCII values: 's' is sent as
        // Key_S with the text "s", and '1' stays as it is. Other characters are not catered for,
        // apart from the space.
        const char upper = char(std::toupper(static_cast<unsigned char>(c)));
        const bool shift = std::isupper(static_cast<unsigned char>(c)) != 0;
        PostKey(w, c == ' ' ? int(Qt::Key_Space) : int(upper),
                shift ? Qt::ShiftModifier : Qt::NoModifier, QString(QChar(c)));
    }
}
} // namespace

TEST_F(SQLEditorTabTest, KeysTypedRightAfterNewSQLEditorReachItInOrder) {
    auto w = Opened(MusicDatabase());
    // The focus starts in the source list, so keys that came before the editor took over would be
    // lost to it. In the second round it starts in the first editor instead.
    w->DBSourceList()->SetFocus();
    GuiTest::ProcessEvents();
    // Ctrl+Shift+E and the keys after it wait in the queue together: no
    // timer has its turn between them.
    for (const std::string text : {"SELECT 1", "SELECT 2"}) {
        PostKey(*w, Qt::Key_E, Qt::ControlModifier | Qt::ShiftModifier, QString());
        PostText(*w, text);
        // A single call delivers the shortcut and the text after it. The flag holds back input
        // from the window system, not posted events, so a real key or click cannot mix in.
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        std::shared_ptr<SQLEditorScreen> page = CurrentEditor(*w);
        ASSERT_TRUE(page);
        // The whole text, from its first letter: "SELECT 2" must land in the new editor, not in
        // the one that had the focus when its shortcut arrived.
        EXPECT_EQ(page->SQLCommand(), text);
        EXPECT_TRUE(page->SQLField()->HasFocus());
    }
    EXPECT_EQ(Captions(*w).size(), 3u) << "the database tab and two editors";
}
