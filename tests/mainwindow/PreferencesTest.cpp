// The Preferences window: what it shows, what OK keeps in the preferences
// file, and that every open window takes the change at once.
#include "MainWindowFixture.h"

#include "dialogs/PreferencesWindow.h"
#include "editor/control/CodeEditField.h"
#include "pages/SQLEditorScreen.h"
#include "pages/TableDetailsScreen.h"

namespace {

// Drives the Preferences window through the main window's menu or shortcut, then checks the result
// in three places: the PreferencesModule functions, the text of the preferences file and the
// windows already open. WithPreferences installs a modal handler, triggers the command and runs
// the test's callback from inside that handler, so the callback has to close the window itself
// with OK or Cancel. The modal handler and AppPrefs are static state, which is why SetUp loads the
// preferences anew and TearDown clears the handler.
class PreferencesTest : public MainWindowTest {
protected:
    void SetUp() override {
        MainWindowTest::SetUp();
        // Set before a test opens its windows, since the tests cast the pages to SQLEditorScreen
        // and TableDetailsScreen and read their fields.
        mPages->RealSQLEditorPages = true;
        mPages->RealTableDetailsScreens = true;
        // The preferences file of the test's per-user folder.
        PreferencesModule::AppPrefs->Load("Orvane");
    }
    void TearDown() override {
        Window::SetModalHandlerForTesting(nullptr);
        MainWindowTest::TearDown();
    }

    // Opens Edit > Preferences... over the window and lets the test work
    // the window while it is up.
    void WithPreferences(Window& w, const std::function<void(PreferencesWindow&)>& act,
                         bool byKey = false) {
        bool shown = false;
        // A failed ASSERT in here leaves only the lambda, not the test. If some other modal window
        // comes up, shown stays false and the check after the command fails as well.
        Window::SetModalHandlerForTesting([&](Window& modal) {
            auto* prefs = dynamic_cast<PreferencesWindow*>(&modal);
            ASSERT_TRUE(prefs);
            shown = true;
            modal.Show();
            act(*prefs);
        });
        if (byKey)
            GuiTest::PressKeys(w, "Ctrl+,");
        else
            EXPECT_TRUE(GuiTest::ChooseMenuItem(w, "EditMenu", "EditPreferences"));
        EXPECT_TRUE(shown);
        // The handler holds references to shown and act, which end with this call, so it must not
        // stay installed.
        Window::SetModalHandlerForTesting(nullptr);
    }

    // Gives null when the tab in front is not a SQL editor, so a caller must have one in front and
    // check the pointer before using it.
    static std::shared_ptr<SQLEditorScreen> Editor(MainWindow& w) {
        return std::dynamic_pointer_cast<SQLEditorScreen>(w.Tabs()->Screen(w.Tabs()->value()));
    }

    // Reads the file itself instead of asking AppPrefs, so a value held only in memory does not
    // count as kept.
    std::string PrefsFileText() const {
        std::string text;
        Files::ReadAll(PreferencesModule::Prefs::PreferencesFile(), text);
        return text;
    }
};

TEST_F(PreferencesTest, OKKeepsEverySettingAndEveryOpenWindowTakesItAtOnce) {
    auto first = Opened(MusicDatabase("a.db"));
    auto second = Opened(MusicDatabase("b.db"));
    // Table pages open in both: one limit as the default left it, one the
    // user typed.
    for (MainWindow* w : {first.get(), second.get()}) {
        ASSERT_TRUE(GuiTest::WaitUntil([&] { return !w->IsOpening(); }));
        w->SelectTableOrView("Albums", false);
        w->ShowTableDetails(false);
    }
    // The fields are collected while the table page is the selected one; the editor tabs added
    // below come to the front. The shared pointers keep them within reach for the last two checks.
    std::vector<std::shared_ptr<TextField>> limits;
    for (MainWindow* w : {first.get(), second.get()}) {
        auto* page = dynamic_cast<TableDetailsScreen*>(w->SelectedTableDetailsScreen());
        ASSERT_TRUE(page) << w->Title();
        limits.push_back(page->RowLimitField());
    }
    // Only the second window's limit is typed. When the default goes from 50 to 200, the first
    // field must read 200 and this one must still read 7.
    limits[1]->SetText("7");
    first->AddSQLEditorTab();
    second->AddSQLEditorTab();
    GuiTest::ProcessEvents();
    ASSERT_TRUE(Editor(*first) && Editor(*second));
    // The state before the change, so that the later checks show a real switch from 4 to 8 and
    // from numbers shown to hidden.
    EXPECT_TRUE(Editor(*first)->SQLField()->DisplayLineNumbers());
    EXPECT_EQ(Editor(*first)->SQLField()->TabWidth(), 4);

    WithPreferences(*first, [&](PreferencesWindow& p) {
        // The defaults while nothing is set.
        EXPECT_EQ(p.Title(), "Preferences");
        EXPECT_TRUE(p.AutoCommitCheck()->Value());
        EXPECT_TRUE(p.ForeignKeysCheck()->Value());
        EXPECT_EQ(p.RowLimitField()->Text(), "50");
        EXPECT_EQ(p.FontMenu()->Text(), "(Default)");
        EXPECT_EQ(p.FontSizeField()->Text(), "0");
        EXPECT_EQ(p.TabWidthField()->Text(), "4");
        EXPECT_TRUE(p.LineNumbersCheck()->Value());
        EXPECT_FALSE(p.SpacesForTabCheck()->Value());
        EXPECT_EQ(p.ColorSchemeMenu()->Text(), "Follow the Desktop");
        // The scheme is one of its three choices, never a typed text.
        for (const char* key : {"x", "D", "\b"})
            SimulatedInput::Key(*p.ColorSchemeMenu(), key);
        // Whichever entry the keys select is accepted; only text outside the three choices fails.
        // The list index is then set outright, so OK does not depend on what the keys did.
        const std::string scheme = p.ColorSchemeMenu()->Text();
        EXPECT_TRUE(scheme == "Follow the Desktop" || scheme == "Light" || scheme == "Dark")
            << scheme;
        p.ColorSchemeMenu()->SetListIndex(0);
        p.SpacesForTabCheck()->SetValue(true);
        EXPECT_TRUE(p.CompleteAfterDotCheck()->Value());
        EXPECT_TRUE(p.UpdatesCheck()->Value());
        EXPECT_EQ(p.KeywordCaseMenu()->Text(), "upper");
        EXPECT_TRUE(p.CheckWhileTypingCheck()->Value());
        p.CheckWhileTypingCheck()->SetValue(false);
        p.KeywordCaseMenu()->SetText("as typed");
        // These four were on by default, so turning them off makes each stored value differ from
        // what an unset preference would give.
        for (CheckBox* check : {p.AutoCommitCheck().get(), p.ForeignKeysCheck().get(),
                                p.LineNumbersCheck().get(), p.UpdatesCheck().get()})
            check->SetValue(false);
        p.RowLimitField()->SetText("200");
        p.FontSizeField()->SetText("14");
        p.TabWidthField()->SetText("8");
        GuiTest::Click(*p.OKButton());
        EXPECT_FALSE(p.IsOpen());
    });
    EXPECT_TRUE(Messages().empty());
    using namespace PreferencesModule;
    EXPECT_FALSE(AutoCommit());
    EXPECT_FALSE(EnforceForeignKeys());
    EXPECT_EQ(DefaultRowLimit(), 200);
    EXPECT_EQ(EditorFontSize(), 14);
    EXPECT_EQ(EditorTabWidth(), 8);
    EXPECT_FALSE(EditorLineNumbers());
    EXPECT_TRUE(EditorSpacesForTab());
    EXPECT_FALSE(CheckForUpdatesAtStart());
    EXPECT_EQ(SqlKeywordCase(), "as typed");
    EXPECT_FALSE(CheckSqlWhileTyping());
    // Kept in the file at once, under the names the program reads.
    const std::string file = PrefsFileText();
    // Looks for the key names only; the values were checked through the functions above.
    for (const char* key :
         {"AutoCommit", "EnforceForeignKeys", "DefaultRowLimit", "EditorFontSize", "EditorTabWidth",
          "EditorLineNumbers", "EditorSpacesForTab", "CheckForUpdatesAtStart", "SQLKeywordCase"})
        EXPECT_NE(file.find(key), std::string::npos) << key;
    // Both windows' editors and connections follow.
    for (MainWindow* w : {first.get(), second.get()}) {
        SCOPED_TRACE(w->Title());
        EXPECT_FALSE(Editor(*w)->SQLField()->DisplayLineNumbers());
        EXPECT_EQ(Editor(*w)->SQLField()->TabWidth(), 8);
        EXPECT_EQ(Editor(*w)->SQLField()->TextSize(), 14);
        EXPECT_TRUE(Editor(*w)->SQLField()->Options().TabInsertsSpaces);
        // SQLite keeps foreign_keys per connection, so each window's own connection is asked; 0
        // means enforcement is off.
        std::optional<Variant> fk = w->DBController()->FirstValue("PRAGMA foreign_keys");
        ASSERT_TRUE(fk);
        EXPECT_EQ(fk->Int64Value(), 0);
    }
    // The open table pages: the default's limit follows, the typed one stays.
    EXPECT_EQ(limits[0]->Text(), "200");
    EXPECT_EQ(limits[1]->Text(), "7");
}

TEST_F(PreferencesTest, ANumberOutOfRangeIsRefusedAndCancelChangesNothing) {
    auto w = Opened(MusicDatabase());
    // The numbers sit just outside their ranges: 0 rows against a minimum of 1, size 73 against a
    // maximum of 72. The others cover trailing letters, a negative number and an empty field.
    const struct {
        const char* field;
        const char* typed;
        const char* message;
    } cases[] = {
        {"rows", "0", "The number of rows must be a whole number from 1 to 1000000000."},
        {"rows", "12x", "The number of rows must be a whole number from 1 to 1000000000."},
        {"size", "73", "The font size must be a whole number from 0 to 72."},
        {"tab", "-1", "The tab width must be a whole number from 1 to 16."},
        {"tab", "", "The tab width must be a whole number from 1 to 16."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.field) + " '" + c.typed + "'");
        // Started again for each case, because the comparison below expects exactly one message.
        MessageBox::BeginScript();
        WithPreferences(*w, [&](PreferencesWindow& p) {
            // A valid change made beside the bad number. AutoCommit must still be true afterwards,
            // which shows that a refused OK does not keep part of the settings.
            p.AutoCommitCheck()->SetValue(false);
            // The names are compared as std::string because == on two const char* would compare
            // addresses. Anything other than rows or size means the tab width.
            TextField& field = std::string(c.field) == "rows"   ? *p.RowLimitField()
                               : std::string(c.field) == "size" ? *p.FontSizeField()
                                                                : *p.TabWidthField();
            field.SetText(c.typed);
            GuiTest::Click(*p.OKButton());
            // A refused OK leaves the window up, so Cancel is what closes it before the handler
            // returns.
            EXPECT_TRUE(p.IsOpen());
            GuiTest::Click(*p.CancelButton());
            EXPECT_FALSE(p.IsOpen());
        });
        EXPECT_EQ(Messages(), std::vector<std::string>{c.message});
        EXPECT_TRUE(PreferencesModule::AutoCommit());
    }
    EXPECT_EQ(PrefsFileText().find("DefaultRowLimit"), std::string::npos);
}

TEST_F(PreferencesTest, CtrlCommaOpensItOnEveryWindowTheStartUpWindowToo) {
    auto w = Opened(MusicDatabase());
    // Has to come before the loop, whose list reads mStartupWindow when it is built.
    mApp->ShowStartupWindow();
    // The casts give both pointers the one element type a braced list needs.
    for (Window* window :
         {static_cast<Window*>(w.get()), static_cast<Window*>(mApp->mStartupWindow.get())}) {
        SCOPED_TRACE(window->Title());
        bool opened = false;
        WithPreferences(
            *window,
            [&](PreferencesWindow& p) {
                opened = true;
                GuiTest::Click(*p.CancelButton());
            },
            true);
        EXPECT_TRUE(opened);
    }
}

} // namespace
