// The start-up window: its layout data, its buttons and its closing.
#include "support/AppTestSupport.h"

#include "platform/SQLiteDatabase.h"

#include <cstring>

namespace {

// The stored byte form of a block: name, a blank, the untyped value.
std::string Encode(const Layout::Block& block) {
    // Entries follow one another with nothing between them, and numbers are copied in the
    // machine's own byte order, so the expected bytes further down hold on a little-endian
    // machine.
    std::string out;
    for (const Layout::Entry& e : block) {
        out += e.Name + " ";
        std::visit(
            [&](const auto& v) {
                using T = std::decay_t<decltype(v)>;
                // The branches must be "if constexpr": the lambda is compiled for each type the
                // setting can hold, and v.size() or v.RGB() would not compile for the others.
                if constexpr (std::is_same_v<T, std::string>) {
                    // A string carries its length in four bytes before its text, so "abc" takes 4
                    // + 3 = 7 bytes.
                    uint32_t n = uint32_t(v.size());
                    out.append(reinterpret_cast<const char*>(&n), 4);
                    out += v;
                } else if constexpr (std::is_same_v<T, Color>) {
                    uint32_t c = v.RGB();
                    out.append(reinterpret_cast<const char*>(&c), 4);
                } else {
                    // The size follows from the type held, so a Single adds 4 bytes. Giving an
                    // entry another type can change the total even when its value stays the same.
                    out.append(reinterpret_cast<const char*>(&v), sizeof(v));
                }
            },
            e.Setting);
    }
    return out;
}

// sqlite_master has a row for each table, index, view and trigger, so a count of 0 means that
// nothing was created. A file that cannot be opened or queried gives false, not an error.
bool IsEmptyDatabase(const FolderItem& f) {
    SQLiteDatabase db;
    db.DatabaseFile = f;
    if (!db.Connect())
        return false;
    RecordSetPtr rs = db.SQLSelect("SELECT count(*) FROM sqlite_master");
    return rs && !rs->IsEOF() && rs->IdxField(1).Int64Value() == 0;
}

} // namespace

TEST_F(AppTest, TheChooserIsBuiltFromItsLayoutData) {
    const Layout::Block& wb = StartupWindow::WindowBlock();
    // The count and the total size together notice an entry that was dropped or whose type changed
    // its width. A changed number of the same width passes here and is left to the checks on the
    // built window.
    ASSERT_EQ(wb.size(), 22u);
    EXPECT_EQ(Encode(wb).size(), 390u);
    EXPECT_EQ(wb.front().Name, "Width");
    EXPECT_EQ(wb.back().Name, "LiveResize");
    // 14 as a Single is 0x41600000, stored lowest byte first as 00 00 60 41. The name and blank
    // take 9 bytes, which makes 13. The length is given because the text holds zero bytes, at
    // which the constructor would otherwise stop.
    EXPECT_EQ(Encode({{"FontSize", Layout::Single(14)}}),
              std::string("FontSize \x00\x00\x60\x41", 13));
    EXPECT_EQ(Encode({{"C", Layout::Colour(0xFF9999)}}), std::string("C \x99\x99\xFF\x00", 6));

    ASSERT_TRUE(Start());
    auto w = mApp->mStartupWindow;
    EXPECT_FALSE(w->Resizeable());
    struct Expected {
        const char* name;
        const char* className;
        const char* text;
        int left, top, width, height, tabIndex;
        bool lockTop, lockBottom;
    };
    // Rows stand in the order of Controls(), by which the loop pairs them; the tab indexes run
    // differently. RecentDatabaseButton alone is locked to the bottom instead of the top.
    const Expected controls[] = {
        {"Label1", "Label", "Create a new empty database", 178, 70, 332, 20, 3, true, false},
        {"Label2", "Label", "Create a sample database", 178, 207, 332, 20, 10, true, false},
        {"CancelButton", "PushButton", "Cancel", 504, 309, 80, 20, 16, true, false},
        {"OpenFileButton", "PushButton", "Open an Existing File...", 178, 309, 186, 20, 15, true,
         false},
        {"RecentDatabaseButton", "BevelButton", "Open Recent", 20, 309, 128, 22, 17, false, true},
        {"NewDatabaseButton", "BevelButton", "", 20, 14, 128, 128, 18, true, false},
        {"SampleDatabaseButton", "BevelButton", "", 20, 154, 128, 128, 19, true, false},
    };
    // An ASSERT, so that the loop cannot index past the window's controls.
    ASSERT_EQ(w->Controls().size(), std::size(controls));
    for (size_t i = 0; i < std::size(controls); ++i) {
        const Expected& x = controls[i];
        SCOPED_TRACE(x.name);
        ControlPtr c = w->Controls()[i];
        EXPECT_EQ(c->Name, x.name);
        EXPECT_STREQ(c->ClassName(), x.className);
        EXPECT_EQ(c->Left(), x.left);
        EXPECT_EQ(c->Top(), x.top);
        EXPECT_EQ(c->Width(), x.width);
        EXPECT_EQ(c->Height(), x.height);
        EXPECT_EQ(c->TabIndex(), x.tabIndex);
        EXPECT_EQ(c->LockTop, x.lockTop);
        EXPECT_EQ(c->LockBottom, x.lockBottom);
        EXPECT_TRUE(c->LockLeft);
        EXPECT_TRUE(c->Visible() && c->Enabled());
        // The text sits in a different property for each class. A control of some other class
        // would leave it empty, as it also is for the two picture buttons, whose icons are checked
        // after the loop.
        std::string text;
        if (auto* l = dynamic_cast<Label*>(c.get()))
            text = l->Text();
        else if (auto* p = dynamic_cast<PushButton*>(c.get()))
            text = p->Caption();
        else if (auto* b = dynamic_cast<BevelButton*>(c.get()))
            text = b->Caption();
        EXPECT_EQ(text, x.text);
    }
    EXPECT_TRUE(w->CancelButton()->Cancel());
    EXPECT_FALSE(w->OpenFileButton()->Default());
    ASSERT_TRUE(w->NewDatabaseButton()->Icon());
    EXPECT_EQ(w->NewDatabaseButton()->Icon()->Width(), 128);
    ASSERT_TRUE(w->SampleDatabaseButton()->Icon());
    EXPECT_FALSE(w->RecentDatabaseButton()->Icon());
}

TEST_F(AppTest, CancelHidesTheChooserWhileOtherWindowsAreOpenAndClosesItOtherwise) {
    UseFakeMainWindows();
    ASSERT_TRUE(Start());
    auto w = mApp->mStartupWindow;
    auto other = App::NewMainWindow();
    other->Show();
    // Opening a main window hides the chooser, so it is shown again before its button is pressed.
    w->Show();
    GuiTest::Click(*w->CancelButton());
    EXPECT_FALSE(w->IsVisible());
    // Still 2: a hidden chooser remains one of the application's windows.
    EXPECT_EQ(mApp->WindowCount(), 2u);

    // Closing the last main window shows the chooser again, centred; then
    // Escape (the cancel button) closes it for good.
    w->SetBounds(1, 1, 604, 349);
    // The chooser was moved to 1, 1 while hidden, so the Left of 658 below shows that it was
    // centred again and not merely made visible.
    EXPECT_TRUE(other->CloseWindow());
    EXPECT_TRUE(w->IsVisible());
    EXPECT_EQ(w->Left(), 658);
    EXPECT_EQ(mApp->WindowCount(), 1u);
    // The same button as before, but no other window is open now, so the chooser leaves the count
    // instead of being hidden.
    EXPECT_TRUE(GuiTest::PressKeys(*w, "Escape"));
    EXPECT_EQ(mApp->WindowCount(), 0u);
    EXPECT_FALSE(w->IsVisible());

    // A later request shows a working chooser again.
    mApp->ShowStartupWindow();
    // It is the window the test already holds that appears, so the application uses the closed
    // chooser again and does not build another.
    EXPECT_TRUE(w->IsVisible());
    EXPECT_EQ(mApp->WindowCount(), 1u);

    // Quitting closes it whatever else is open.
    App::NewMainWindow()->Show();
    EXPECT_TRUE(mApp->Quit());
    EXPECT_EQ(mApp->WindowCount(), 0u);
}

TEST_F(AppTest, CreatingADatabaseAsksForAPlaceAndOpensTheNewFile) {
    FolderItem folder = TestSupport::NewTempFolder("create");
    FolderItem fresh = folder.Child("Untitled1.sqlite");
    FolderItem existing = folder.Child("old.sqlite");
    // Text that is no database, so the check for an empty database at the end can pass only if the
    // file was really replaced.
    ASSERT_TRUE(Files::WriteAtomically(existing, "precious bytes"));
    // SQLite finds a journal by the database's name. One left from the old file could be taken for
    // the new file's, so it has to go with the file it belonged to.
    ASSERT_TRUE(Files::WriteAtomically(folder.Child("old.sqlite-journal"), "stale journal"));

    UseFakeMainWindows();
    ASSERT_TRUE(Start());
    auto w = mApp->mStartupWindow;
    // The answer must be ready before the click, since the dialog is shown and answered within it.
    FileDialogs::BeginScript({fresh});
    GuiTest::Click(*w->NewDatabaseButton());
    ASSERT_EQ(FileDialogs::ShownDialogs().size(), 1u);
    EXPECT_EQ(FileDialogs::ShownDialogs()[0].kind, FileDialogs::Shown::Kind::Save);
    EXPECT_EQ(FileDialogs::ShownDialogs()[0].title, "Create SQLite database");
    EXPECT_EQ(FileDialogs::ShownDialogs()[0].suggestedFileName, "Untitled1.sqlite");
    EXPECT_EQ(FileDialogs::ShownDialogs()[0].parent, w.get());
    EXPECT_TRUE(IsEmptyDatabase(fresh));
    EXPECT_EQ(FakeMainWindow::Calls,
              (std::vector<std::string>{"OpenDatabase Untitled1.sqlite", "Show"}));

    struct Case {
        const char* what;
        std::function<void()> press;
        std::vector<FolderItem> answers;
        int mainWindowsBefore;
        const char* suggested;
        std::vector<std::string> calls;
    };
    // The cases share one application and one folder and run in this order; the files they leave
    // are looked at after the loop.
    const Case cases[] = {
        {"cancelled",
         [&] { GuiTest::Click(*w->NewDatabaseButton()); },
         {FolderItem()},
         0,
         "Untitled1.sqlite",
         {}},
        {"new, replacing a file",
         [&] { GuiTest::Click(*w->NewDatabaseButton()); },
         {existing},
         0,
         "Untitled1.sqlite",
         {"OpenDatabase old.sqlite", "Show"}},
        {"sample, with two main windows open",
         [&] { GuiTest::Click(*w->SampleDatabaseButton()); },
         {folder.Child("Sample.sqlite")},
         2,
         "ChinookSample3.sqlite",
         {"OpenDatabase Sample.sqlite", "CreateSampleDatabase", "Show"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Counts down because closing a window takes it out of the list and shifts those after it.
        // The index is an int so that it can reach -1 and end the loop.
        for (int i = int(mApp->WindowCount()) - 1; i >= 0; --i)
            if (dynamic_cast<FakeMainWindow*>(mApp->WindowAt(size_t(i))))
                mApp->WindowAt(size_t(i))->CloseWindow(true);
        for (int i = 0; i < c.mainWindowsBefore; ++i)
            App::NewMainWindow()->Show();
        // Opening and closing main windows hides and shows the chooser, so it is brought to a
        // known state before the press.
        w->Show();
        // Cleared after the windows are set up, so that only calls caused by the press are
        // compared.
        FakeMainWindow::Calls.clear();
        FileDialogs::BeginScript(c.answers);
        c.press();
        // BeginScript() also starts the record of shown dialogs afresh, so 1 is this case's own
        // dialog and not a running total.
        ASSERT_EQ(FileDialogs::ShownDialogs().size(), 1u);
        EXPECT_EQ(FileDialogs::ShownDialogs()[0].suggestedFileName, c.suggested);
        // For the sample, the tables are asked for after opening and before showing. The two main
        // windows already open receive no call.
        EXPECT_EQ(FakeMainWindow::Calls, c.calls);
        EXPECT_TRUE(Messages().empty());
    }
    EXPECT_TRUE(IsEmptyDatabase(existing)) << "the old file was replaced by an empty database";
    EXPECT_FALSE(folder.Child("old.sqlite-journal").Exists());
    // Empty as well, since the fake window only records CreateSampleDatabase: the chooser makes a
    // blank file and leaves filling it to the main window.
    EXPECT_TRUE(IsEmptyDatabase(folder.Child("Sample.sqlite")));
}

TEST_F(AppTest, AFailedCreationSaysSoAndLeavesTheChosenPlaceAsItWas) {
    UseFakeMainWindows();
    ASSERT_TRUE(Start());
    auto w = mApp->mStartupWindow;
    FolderItem folder = TestSupport::NewTempFolder("fail");
    // A folder stands where the file would go: the new database cannot take
    // its place, and what is in it stays.
    FolderItem occupied = folder.Child("taken.sqlite");
    ASSERT_TRUE(occupied.CreateAsFolder());
    ASSERT_TRUE(Files::WriteAtomically(occupied.Child("keep.txt"), "keep"));
    // The second target fails earlier than the first: its parent folder does not exist, so nothing
    // can be written beside it.
    for (FolderItem target : {occupied, folder.Child("missing").Child("x.sqlite")}) {
        SCOPED_TRACE(target.NativePath());
        // Begun anew in each round, so that the list compared below holds one message and not two.
        MessageBox::BeginScript();
        FileDialogs::BeginScript({target});
        GuiTest::Click(*w->NewDatabaseButton());
        EXPECT_EQ(Messages(),
                  std::vector<std::string>{"There was a problem creating the SQLite database."});
        // Calls is not cleared between rounds, as neither may open anything.
        EXPECT_TRUE(FakeMainWindow::Calls.empty());
        EXPECT_TRUE(w->IsVisible());
    }
    EXPECT_TRUE(occupied.Child("keep.txt").Exists());
    // Each name other than "taken.sqlite" adds 1, so the count would also show a "missing" folder
    // created on the way.
    size_t entries = 0;
    for (auto& e : std::filesystem::directory_iterator(folder.Path()))
        entries += e.path().filename() != "taken.sqlite";
    EXPECT_EQ(entries, 0u) << "no temporary file is left behind";
}

TEST_F(AppTest, OpenAndOpenRecentHandOverToTheApplication) {
    UseFakeMainWindows();
    ASSERT_TRUE(Start());
    auto w = mApp->mStartupWindow;
    // Only the path is handed on, so the file need not exist.
    FolderItem file = TestSupport::NewTempFolder("open").Child("chosen.db");
    FileDialogs::BeginScript({file});
    GuiTest::Click(*w->OpenFileButton());
    ASSERT_EQ(FileDialogs::ShownDialogs().size(), 1u);
    EXPECT_EQ(FileDialogs::ShownDialogs()[0].title, "Select a SQLite database file");
    EXPECT_EQ(FileDialogs::ShownDialogs()[0].parent, w.get());
    EXPECT_EQ(FakeMainWindow::Calls, (std::vector<std::string>{"OpenDatabase chosen.db", "Show"}));
    EXPECT_FALSE(w->IsVisible()) << "a main window opening hides the chooser";

    // Open Recent pops up a copy of the submenu under its button; choosing
    // an entry of the copy opens that file.
    mApp->AddRecentItem(file);
    w->Show();
    FakeMainWindow::Calls.clear();
    // Stands in for the user at the pop-up: it notes where the menu appears, checks that it is not
    // the File menu's own submenu, and picks the first entry, or none if the menu is empty.
    MenuItem::SetPopUpChooserForTesting([&](MenuItem& menu, int x, int y) {
        mPopUps.push_back({x, y});
        EXPECT_NE(&menu, FileOpenRecent().get());
        return menu.Count() ? menu.Item(0) : MenuItemPtr();
    });
    GuiTest::Click(*w->RecentDatabaseButton());
    ASSERT_EQ(mPopUps.size(), 1u);
    // The button stands at 20, 309 in the window and is 22 high, so the menu opens at its lower
    // left corner: for a window at 658, 365 that is 678, 696.
    EXPECT_EQ(mPopUps[0].first, w->Left() + 20);
    EXPECT_EQ(mPopUps[0].second, w->Top() + 309 + 22);
    EXPECT_EQ(FakeMainWindow::Calls, (std::vector<std::string>{"OpenDatabase chosen.db", "Show"}));
}
