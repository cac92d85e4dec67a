// The main toolbar and the named resources.
#include "support/AppTestSupport.h"

#include "app/MainToolbar.h"
#include "app/Resources.h"
#include "platform/Exceptions.h"

#include <filesystem>

// Compares the toolbar with a table row by row before any window exists, then puts it in a window
// to try clicks. The second part changes the enabled state, so it has to follow the first.
TEST(MainToolbarTest, TwelveItemsInOrderWithOnlyHelpAndTheSpacersEnabled) {
    struct Expected {
        const char* name;
        // In this table the buttons have 0, and the unnamed "Untitled" items, which carry no icon,
        // have 5 or 6.
        int style;
        const char* caption;
        bool icon;
        const char* helpTag;
        bool enabled;
    };
    const Expected items[] = {
        {"RefreshButton", 0, "Refresh", true, "", false},
        {"ToolItem2", 5, "Untitled", false, "", true},
        {"AddTableButton", 0, "Add Table", true, "", false},
        {"ShowTableButton", 0, "Show Table", true, "", false},
        {"ToolItem3", 5, "Untitled", false, "", true},
        {"SQLEditorButton", 0, "New SQL Editor", true, "Open a new SQL Editor tab", false},
        {"RunSQLButton", 0, "Run SQL", true, "Execute the SQL command in the SQL editor", false},
        {"ToolItem4", 5, "Untitled", false, "", true},
        {"CommitButton", 0, "Commit", true, "", false},
        {"RollbackButton", 0, "Rollback", true, "", false},
        {"ToolItem1", 6, "Untitled", false, "", true},
        {"SQLiteReferenceButton", 0, "SQLite Help", true, "", true},
    };
    auto bar = std::make_shared<MainToolbar>();
    // Checked before the loop, which indexes the table by the bar's own count.
    ASSERT_EQ(bar->Count(), std::size(items));
    for (size_t i = 0; i < bar->Count(); ++i) {
        const Expected& x = items[i];
        SCOPED_TRACE(x.name);
        ToolItemPtr item = bar->Item(i);
        EXPECT_EQ(item->Name, x.name);
        EXPECT_EQ(item->Style(), x.style);
        EXPECT_EQ(item->Caption(), x.caption);
        EXPECT_EQ(bool(item->Icon()), x.icon);
        EXPECT_EQ(item->HelpTag(), x.helpTag);
        EXPECT_EQ(item->Enabled(), x.enabled);
    }
    // The named members must be the same objects as the listed items, counted from 0: RunSQLButton
    // is the seventh row and SQLiteReferenceButton the twelfth.
    EXPECT_EQ(bar->RunSQLButton, bar->Item(6));
    EXPECT_EQ(bar->SQLiteReferenceButton, bar->Item(11));

    // In a window: a click on an enabled button reaches the owner with the
    // item; a disabled one cannot be clicked.
    auto w = std::make_shared<Window>();
    w->AddControl(bar);
    w->Show();
    std::vector<std::string> clicked;
    bar->Action = [&](const ToolItemPtr& item) { clicked.push_back(item->Name); };
    EXPECT_TRUE(GuiTest::ClickToolItem(*bar, bar->SQLiteReferenceButton));
    EXPECT_FALSE(GuiTest::ClickToolItem(*bar, bar->RunSQLButton));
    // The same button was refused a line earlier, so the enabled state alone makes the difference.
    bar->RunSQLButton->SetEnabled(true);
    EXPECT_TRUE(GuiTest::ClickToolItem(*bar, bar->RunSQLButton));
    // Two entries for three clicks: the refused click left no trace.
    EXPECT_EQ(clicked, (std::vector<std::string>{"SQLiteReferenceButton", "RunSQLButton"}));
    // Closed, and its pending events run, before the locals that the click handler refers to go
    // out of scope.
    w->CloseWindow();
    GuiTest::ProcessEvents();
}

// A picture that loaded is kept for good, while a failed load is tried again at the next call. The
// test shows the failure first, then supplies the file, then takes it away.
TEST(ResourcesTest, PicturesAreKeptOnceLoadedAndAskedForAgainUntilThen) {
    // The pictures the shell shows ship with it; each accessor hands out one
    // kept object.
    for (auto accessor :
         {&Resources::database_refresh, &Resources::table_add, &Resources::table_go,
          &Resources::cog, &Resources::cog_go, &Resources::database_add,
          &Resources::database_delete, &Resources::help, &Resources::database_add_128,
          &Resources::database_info_128, &Resources::data_transport_128, &Resources::kservices64}) {
        PicturePtr p = accessor();
        ASSERT_TRUE(p);
        // Pointer equality: a second load of the same file would give a different object.
        EXPECT_EQ(accessor(), p);
    }
    EXPECT_EQ(Resources::database_add_128()->Width(), 128);
    EXPECT_TRUE(Resources::help()->HasMask()) << "transparent corners";

    FolderItem folder = TestSupport::NewTempFolder("resources");
    Resources::SetResourceFolderForTesting(folder);
    // Asked twice while the file is absent, to show that a miss answers nil each time and is no
    // error.
    EXPECT_FALSE(Resources::tick());
    EXPECT_FALSE(Resources::tick());
    // Any readable picture will do under the new name; the content is not compared.
    std::filesystem::copy_file(FolderItem::FromPath(ORVANE_RESOURCE_DIR).Child("help.png").Path(),
                               folder.Child("tick.png").Path());
    PicturePtr tick = Resources::tick();
    ASSERT_TRUE(tick);
    std::filesystem::remove(folder.Child("tick.png").Path());
    EXPECT_EQ(Resources::tick(), tick) << "a kept picture no longer touches the file";

    // A picture set is built from its one file.
    std::filesystem::copy_file(FolderItem::FromPath(ORVANE_RESOURCE_DIR).Child("cog.png").Path(),
                               folder.Child("bookmarksimg.png").Path());
    ASSERT_TRUE(Resources::bookmarksimg());
    EXPECT_EQ(Resources::bookmarksimg()->Width(), 32);
    // The test folder is a setting shared by the process, so it is taken back for the tests that
    // follow.
    Resources::SetResourceFolderForTesting(FolderItem());
}

// Texts differ from pictures: the first read settles the result, even if it failed or found an
// empty file. The test therefore needs both texts to be unread in this process when it starts.
TEST(ResourcesTest, TextsAreReadOnceWhateverTheFirstReadGave) {
    FolderItem folder = TestSupport::NewTempFolder("texts");
    Resources::SetResourceFolderForTesting(folder);
    // The failed read raises once; from then on the text counts as read and stays empty, though
    // the file now exists.
    EXPECT_THROW(Resources::SampleDatabaseSql(), IOException);
    ASSERT_TRUE(Files::WriteAtomically(folder.Child("ChinookSample.sql"), "CREATE TABLE a(x);\n"));
    EXPECT_EQ(Resources::SampleDatabaseSql(), "");
    ASSERT_TRUE(Files::WriteAtomically(folder.Child("SQL.xmldata"), ""));
    EXPECT_EQ(Resources::SQLSyntaxDefinition(), "");
    // The earlier read found an empty file, and that empty text is kept over the new content.
    ASSERT_TRUE(Files::WriteAtomically(folder.Child("SQL.xmldata"), "<later/>"));
    EXPECT_EQ(Resources::SQLSyntaxDefinition(), "");
    Resources::SetResourceFolderForTesting(FolderItem());
}

// Adds one candidate folder at a time, from the weakest to the strongest, so each step shows the
// new one taking over from the last.
TEST(ResourcesTest, TheFolderBesideTheExecutableComesFirst) {
    FolderItem bin = TestSupport::NewTempFolder("bin");
    // The file itself is not created; its location and its name are what the search uses.
    FolderItem exe = bin.Child("orvane.exe");
    SetExecutableFileForTesting(exe);
    // Neither folder exists beside the executable yet, so the built-in path is the answer.
    EXPECT_EQ(Resources::ResourceFolderPath(), ORVANE_RESOURCE_DIR);
    ASSERT_TRUE(bin.Child("Resources").CreateAsFolder());
    EXPECT_EQ(Resources::ResourceFolder(), bin.Child("Resources"));
    // The folder named after the executable, without its extension, goes before the plain
    // "Resources" that is still there.
    ASSERT_TRUE(bin.Child("orvane Resources").CreateAsFolder());
    EXPECT_EQ(Resources::ResourceFolder(), bin.Child("orvane Resources"));
    SetExecutableFileForTesting(FolderItem());
}
