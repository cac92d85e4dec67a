// The recent list behind File > Open Recent: its rebuilding at start-up
// from the settings database, its updates, and what its entries do.
#include "support/AppTestSupport.h"

#include "platform/Text.h"
#include "settingsdb/SettingsRecords.h"
#include "shell/RecentFileMenu.h"

namespace {

// The save information as the main window stores it: Base64 in lines of 76.
std::string StoredSaveInfo(const FolderItem& f) {
    std::string b64 = Text::EncodeBase64(f.SaveInfo()), out;
    for (size_t i = 0; i < b64.size(); i += 76)
        out += b64.substr(i, 76) + (i + 76 < b64.size() ? "\r\n" : "");
    return out;
}

std::vector<std::string> Captions() {
    std::vector<std::string> out;
    MenuItemPtr menu = FileOpenRecent();
    for (size_t i = 0; i < menu->Count(); ++i)
        out.push_back(menu->Item(i)->Text + " " + menu->Item(i)->KeyboardShortcut);
    return out;
}

} // namespace

TEST_F(AppTest, StartUpRebuildsTheListFromTheFiveNewestRowsLeavingGoneFilesOut) {
    // A first run makes the settings database; then seven rows are stored,
    // oldest first, for files with long folder names. Of the five newest,
    // two files are gone; older rows do not fill the gap.
    ASSERT_TRUE(Start());
    FolderItem folder =
        TestSupport::NewTempFolder("a folder with a rather long name to wrap the text");
    for (int i = 1; i <= 7; ++i) {
        FolderItem f = folder.Child("db" + std::to_string(i) + ".sqlite");
        if (i != 4 && i != 6) {
            ASSERT_TRUE(Files::WriteAtomically(f, ""));
        }
        auto row = Vantor::DBObject::New<DatabaseInfo>();
        row->Operator_Lookup("FullPath", Variant(f.NativePath()));
        row->Operator_Lookup("Name", Variant(f.Name()));
        row->Operator_Lookup("SaveInfo", Variant(StoredSaveInfo(f)));
        row->Operator_Lookup("LastAccessedTimestamp",
                             Variant("2026-03-0" + std::to_string(i) + " 12:00:00"));
        ASSERT_TRUE(row->Save());
    }
    mApp->Quit();

    auto next = App::Create();
    FileOpenRecent()->RemoveAll();
    std::string arg0 = "orvane";
    char* argv[] = {arg0.data(), nullptr};
    ASSERT_TRUE(next->Start(1, argv));
    EXPECT_EQ(Captions(), (std::vector<std::string>{"db7.sqlite Cmd+1", "db5.sqlite Cmd+2",
                                                    "db3.sqlite Cmd+3"}));
    ASSERT_EQ(next->mRecentItems.size(), 3u);
    EXPECT_EQ(next->mRecentItems[0].NativePath(), folder.Child("db7.sqlite").NativePath());
    // The rows of the gone files stay.
    EXPECT_EQ(Vantor::DBObject::New<DatabaseInfo>()->GetAll("", "").size(), 7u);

    // The Open Recent menu as it shows, with its shortcuts as Ctrl+digit.
    auto entries = GuiTest::OpenMenu(*next->mStartupWindow, "FileMenu");
    auto recent = std::find_if(entries.begin(), entries.end(), [](const GuiTest::MenuEntry& e) {
        return e.name == "FileOpenRecent";
    });
    ASSERT_NE(recent, entries.end());
    EXPECT_TRUE(recent->submenu);
    EXPECT_TRUE(recent->enabled);
    next->Quit();
    mApp->Register();
}

TEST_F(AppTest, AddingFilesKeepsFiveNewestFirstWithoutDuplicates) {
    ASSERT_TRUE(Start());
    FolderItem d = TestSupport::NewTempFolder("recent");
    auto f = [&](const char* name) { return d.Child(name); };
    struct Step {
        FolderItem file;
        std::vector<std::string> expected;
    };
    const Step steps[] = {
        {FolderItem(), {}},
        {f("a.db"), {"a.db Cmd+1"}},
        {f("a.db"), {"a.db Cmd+1"}},
        {f("b.db"), {"b.db Cmd+1", "a.db Cmd+2"}},
        {f("c.db"), {"c.db Cmd+1", "b.db Cmd+2", "a.db Cmd+3"}},
        {f("a.db"), {"a.db Cmd+1", "c.db Cmd+2", "b.db Cmd+3"}},
        {f("d.db"), {"d.db Cmd+1", "a.db Cmd+2", "c.db Cmd+3", "b.db Cmd+4"}},
        {f("e.db"), {"e.db Cmd+1", "d.db Cmd+2", "a.db Cmd+3", "c.db Cmd+4", "b.db Cmd+5"}},
        {f("F.db"), {"F.db Cmd+1", "e.db Cmd+2", "d.db Cmd+3", "a.db Cmd+4", "c.db Cmd+5"}},
        // Letter case alone does not make another file; the newer object wins.
        {f("f.db"), {"f.db Cmd+1", "e.db Cmd+2", "d.db Cmd+3", "a.db Cmd+4", "c.db Cmd+5"}},
        {d.Child("sub").Child("e.db"),
         {"e.db Cmd+1", "f.db Cmd+2", "e.db Cmd+3", "d.db Cmd+4", "a.db Cmd+5"}},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.file.NativePath());
        mApp->AddRecentItem(s.file);
        EXPECT_EQ(Captions(), s.expected);
    }
    EXPECT_EQ(mApp->mRecentItems[1].Name(), "f.db");
}

TEST_F(AppTest, ARecentEntryReusesABlankFrontMainWindowOtherwiseOpensANewOne) {
    UseFakeMainWindows();
    ASSERT_TRUE(Start());
    FolderItem file = TestSupport::NewTempFolder("recent").Child("music.sqlite");
    mApp->AddRecentItem(file);
    auto entry = std::dynamic_pointer_cast<RecentFileMenu>(FileOpenRecent()->Item(0));
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->RecentFile(), file);

    // Only the chooser is open: a new main window opens the file, and the
    // chooser hides.
    EXPECT_FALSE(entry->Event_Action());
    EXPECT_EQ(FakeMainWindow::Calls,
              (std::vector<std::string>{"OpenDatabase music.sqlite", "Show"}));
    EXPECT_FALSE(mApp->mStartupWindow->IsVisible());
    ASSERT_EQ(mApp->WindowCount(), 2u);

    // That window holds a database now: the next choice opens another one.
    FakeMainWindow::Calls.clear();
    EXPECT_FALSE(entry->Event_Action());
    EXPECT_EQ(FakeMainWindow::Calls.size(), 2u);
    EXPECT_EQ(mApp->WindowCount(), 3u);

    // A blank main window in front takes the file itself.
    auto blank = std::static_pointer_cast<FakeMainWindow>(App::NewMainWindow());
    blank->Show();
    FakeMainWindow::Calls.clear();
    MenuItemPtr copy = FileOpenRecent()->Clone();
    auto copied = std::dynamic_pointer_cast<RecentFileMenu>(copy->Item(0));
    ASSERT_TRUE(copied) << "a clone keeps the entry's class";
    EXPECT_EQ(copied->RecentFile(), file);
    EXPECT_EQ(copied->Text, "music.sqlite");
    EXPECT_EQ(copied->KeyboardShortcut, "Cmd+1");
    EXPECT_TRUE(copied->Event_Action());
    EXPECT_EQ(FakeMainWindow::Calls, std::vector<std::string>{"OpenDatabase music.sqlite"});
    EXPECT_EQ(blank->mFile, file);

    // The Ctrl+1 key chooses the newest entry.
    FakeMainWindow::Calls.clear();
    EXPECT_TRUE(GuiTest::PressKeys(*blank, "Ctrl+1"));
    EXPECT_EQ(FakeMainWindow::Calls,
              (std::vector<std::string>{"OpenDatabase music.sqlite", "Show"}));
}
