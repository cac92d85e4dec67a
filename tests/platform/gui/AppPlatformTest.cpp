// The application object, menu bar dispatch, shortcuts, layout data and
// the standard controls of the GUI platform.
#include "platform/Exceptions.h"
#include "platform/gui/Application.h"
#include "platform/gui/BevelButton.h"
#include "platform/gui/Bounds.h"
#include "platform/gui/Clipboard.h"
#include "platform/gui/FileDialogs.h"
#include "platform/gui/FileType.h"
#include "platform/gui/Guard.h"
#include "platform/gui/Label.h"
#include "platform/gui/Layout.h"
#include "platform/gui/Listbox.h"
#include "platform/gui/MenuBar.h"
#include "platform/gui/PushButton.h"
#include "platform/gui/QuitMenuItem.h"
#include "platform/gui/Screen.h"
#include "platform/gui/TextArea.h"
#include "platform/gui/TextField.h"
#include "platform/gui/Toolbar.h"
#include "platform/gui/Window.h"
#include "testkit/GuiTestSupport.h"
#include "testkit/SimulatedInput.h"

#include <gtest/gtest.h>

#include <tuple>

namespace {

// The name is what BindMenuHandler looks an item up by, so it must match the bound string exactly,
// while the text is only what the menu shows. With autoEnable true an item becomes enabled when
// something handles its name; with false it waits for code to enable it.
MenuItemPtr Item(const std::string& name, const std::string& text, const std::string& shortcut = "",
                 bool autoEnable = true) {
    auto m = MenuItem::Create(text);
    m->Name = name;
    m->KeyboardShortcut = shortcut;
    m->AutoEnable = autoEnable;
    return m;
}

// A bar with two items sharing Ctrl+R (one enabled by default, one only by
// a handler) and one item nobody handles.
struct BarFixture {
    std::shared_ptr<MenuBar> bar = std::make_shared<MenuBar>();
    MenuItemPtr db = Item("DatabaseMenu", "&Database");
    MenuItemPtr sql = Item("SQLMenu", "SQL");
    MenuItemPtr refresh = Item("DatabaseRefresh", "Re&fresh", "Ctrl+R");
    // The text "-" alone makes an item a separator, which the first test reads back through its
    // separator flag.
    MenuItemPtr sep = Item("Sep", "-");
    MenuItemPtr orphan = Item("EditUndo", "&Undo", "Ctrl+Z");
    // With autoEnable false, binding a handler is not enough: this item stays disabled until
    // EnableMenuItems turns it on. That is what lets it share Ctrl+R with Refresh.
    MenuItemPtr run = Item("SQLRunSQL", "&Run SQL", "Ctrl+R", false);
    MenuItemPtr help = Item("HelpRef", "SQLite Help", "Ctrl+?");
    // The order of these calls is the order of the entries OpenMenu returns: in the Database menu
    // refresh is 0, the separator 1 and Undo 2, and the test indexes them so.
    BarFixture() {
        bar->AddMenu(db);
        bar->AddMenu(sql);
        db->AddMenu(refresh);
        db->AddMenu(sep);
        db->AddMenu(orphan);
        sql->AddMenu(run);
        sql->AddMenu(help);
    }
};

// Logs each application event as a string, so that a test can compare the whole sequence at once.
// The exception event returns false, meaning not handled, which sends the platform on to quit with
// exit code 1.
class TestApplication : public Application {
public:
    std::vector<std::string> events;
    void Event_Open() override { events.push_back("Open"); }
    void Event_NewDocument() override { events.push_back("NewDocument"); }
    void Event_OpenDocument(const FolderItem& f) override {
        events.push_back("OpenDocument " + f.Name());
    }
    void Event_Close() override { events.push_back("Close"); }
    bool Event_UnhandledException(std::exception_ptr) override {
        events.push_back("Unhandled");
        return false;
    }
};

} // namespace

TEST(AppPlatform, EnablingPassDispatchOrderAndSharedShortcuts) {
    TestApplication app;
    // Register stands in for Run where a test drives the GUI itself; it raises no Open event, as
    // the event log of the refused quit below shows.
    app.Register();
    BarFixture f;
    std::vector<std::string> calls;
    auto w = std::make_shared<Window>();
    auto button = std::make_shared<PushButton>();
    w->AddControl(button);
    w->SetMenuBar(f.bar);
    w->Show();
    // The focus puts the button at the head of the dispatch chain, so its HelpRef handler is asked
    // before the application's.
    button->SetFocus();

    bool runEnabled = false;
    // Both the flag and the fixture are captured by reference, so a later change of runEnabled
    // takes effect in the next enabling pass without binding anything again.
    w->EnableMenuItems = [&] { f.run->Enabled = runEnabled; };
    // A handler's result steers the dispatch: true ends it, false passes the item on to the next
    // handler in the chain.
    w->BindMenuHandler("DatabaseRefresh", [&] {
        calls.push_back("window refresh");
        return true;
    });
    w->BindMenuHandler("SQLRunSQL", [&] {
        calls.push_back("window run");
        return true;
    });
    app.BindMenuHandler("HelpRef", [&] {
        calls.push_back("app help");
        return true;
    });
    button->BindMenuHandler("HelpRef", [&] {
        calls.push_back("button help (declines)");
        return false;
    });

    // The menu as shown: default states, then the window's handler.
    auto entries = GuiTest::OpenMenu(*w, "DatabaseMenu");
    // Asserted rather than expected, because the checks below index three entries.
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[0].text, "Re&fresh");
    EXPECT_EQ(entries[0].shortcut, "Ctrl+R");
    EXPECT_TRUE(entries[0].enabled);
    EXPECT_TRUE(entries[1].separator);
    EXPECT_FALSE(entries[2].enabled) << "nothing handles Undo";
    // Run SQL has a handler on the window, but AutoEnable is off and runEnabled is still false, so
    // the enabling pass leaves it disabled.
    EXPECT_FALSE(GuiTest::OpenMenu(*w, "SQLMenu")[0].enabled);

    // Ctrl+R goes to Refresh while Run SQL is disabled, to Run SQL once the
    // window enables it; Ctrl+? reaches the application after the focused
    // button declines it.
    EXPECT_TRUE(GuiTest::PressKeys(*w, "Ctrl+R"));
    // No menu is opened between this change and the key press, so the press itself must run the
    // enabling pass for Run SQL to win the shortcut.
    runEnabled = true;
    EXPECT_TRUE(GuiTest::PressKeys(*w, "Ctrl+R"));
    // The item's shortcut is written "Ctrl+?", yet the press includes Shift: the two must match,
    // since many keyboards need Shift to type a question mark.
    EXPECT_TRUE(GuiTest::PressKeys(*w, "Ctrl+Shift+?"));
    // Undo is in the bar but disabled, so the press is reported as not taken and adds nothing to
    // the calls.
    EXPECT_FALSE(GuiTest::PressKeys(*w, "Ctrl+Z"));
    EXPECT_TRUE(GuiTest::ChooseMenuItem(*w, "DatabaseMenu", "DatabaseRefresh"));
    // Five calls from four successful actions: the two Ctrl+R presses give one each, the help
    // press gives two because the button is asked and declines, and the menu choice gives the
    // last.
    EXPECT_EQ(calls,
              (std::vector<std::string>{"window refresh", "window run", "button help (declines)",
                                        "app help", "window refresh"}));
    w->CloseWindow();
}

TEST(AppPlatform, RunRaisesOpenThenTheDocumentAndQuitClosesWindowsFirst) {
    {
        // Writable arrays, because argv holds non-const char pointers and string literals cannot
        // be converted to those. The list ends with a null pointer as it does for main.
        char arg0[] = "orvane", arg1[] = "/tmp/some file.sqlite";
        char* argv[] = {arg0, arg1, nullptr};
        // Quit from inside the document event: Run then returns at once.
        struct Quitter : TestApplication {
            // Held as a member so that the document event, which runs inside Run, has a window to
            // show and to close again by quitting.
            std::shared_ptr<Window> window;
            void Event_OpenDocument(const FolderItem& f) override {
                TestApplication::Event_OpenDocument(f);
                window->Show();
                Quit();
            }
        } quitter;
        quitter.window = std::make_shared<Window>();
        // Returning false lets the window close. The argument tells a close caused by quitting
        // from an ordinary one, and the log keeps the two apart.
        quitter.window->CancelClose = [&](bool quitting) {
            quitter.events.push_back(quitting ? "CancelClose(quitting)" : "CancelClose");
            return false;
        };
        // Run both starts the event loop and returns the exit code; 0 here shows that a quit asked
        // for by the program counts as a normal end.
        EXPECT_EQ(quitter.Run(2, argv), 0);
        // The document is logged by its file name without the folder. The window is asked before
        // the application's Close event, so a window can still stop the quit at that point.
        EXPECT_EQ(quitter.events, (std::vector<std::string>{"Open", "OpenDocument some file.sqlite",
                                                            "CancelClose(quitting)", "Close"}));
        EXPECT_TRUE(quitter.Quitting());
        EXPECT_EQ(Window::WindowCount(), 0u);
    }
    {
        // A window that refuses stops the quit; an unhandled exception
        // reaches the application, which here does not handle it: the
        // platform quits with exit code 1.
        TestApplication app;
        app.Register();
        auto w = std::make_shared<Window>();
        bool refuse = true;
        // Captured by reference, so the same window first refuses and later agrees.
        w->CancelClose = [&](bool) { return refuse; };
        w->Show();
        EXPECT_FALSE(app.Quit());
        EXPECT_FALSE(app.Quitting());
        // From here the window agrees to close, so that the quit following the unhandled exception
        // can go through.
        refuse = false;
        // RunGuarded catches what the function throws and returns false; the exception does not
        // travel on into the test.
        EXPECT_FALSE(Guard::RunGuarded([] { throw NilObjectException(); }));
        // The list has no second "Close": the refused Quit above raised no Close event, so the one
        // logged here belongs to the quit after the exception.
        EXPECT_EQ(app.events, (std::vector<std::string>{"Unhandled", "Close"}));
        EXPECT_EQ(app.ExitCode(), 1);
    }
}

TEST(AppPlatform, LayoutBlocksApplyInOrderAndWindowsKeepContentGeometry) {
    auto w = std::make_shared<Window>();
    // The settings are name and value pairs whose values carry a type, and that type has to fit
    // the property, as the Caption case below shows.
    Layout::Apply(*w, {{"Width", Layout::Int(604)},
                       {"Height", Layout::Int(349)},
                       {"Title", Layout::Str("Chooser")},
                       {"Resizeable", Layout::Bool(false)},
                       {"MacProcID", Layout::Int(0)},
                       {"Composite", Layout::Bool(false)}});
    auto b = std::make_shared<PushButton>();
    Layout::Apply(*b, {{"Name", Layout::Str("CancelButton")},
                       {"Index", Layout::Int(Layout::kControlIndex)},
                       {"Left", Layout::Int(504)},
                       {"Top", Layout::Int(309)},
                       {"Width", Layout::Int(80)},
                       {"Height", Layout::Int(20)},
                       {"Caption", Layout::Str("Cancel")},
                       {"Cancel", Layout::Bool(true)},
                       {"FontName", Layout::Str("System")},
                       {"FontSize", Layout::Single(0)},
                       {"FontUnit", Layout::Byte(0)}});
    // A number is no valid Caption, so the block is rejected with an exception, and the caption
    // set before it is still "Cancel" further down.
    EXPECT_THROW(Layout::Apply(*b, {{"Caption", Layout::Int(3)}}), TypeMismatchException);
    w->AddControl(b);
    EXPECT_EQ(w->Title(), "Chooser");
    EXPECT_EQ(b->Name, "CancelButton");
    EXPECT_EQ(b->Caption(), "Cancel");
    // 504 + 80 = 584, the button's right edge, which leaves 20 to the window's width of 604.
    EXPECT_EQ(b->Left() + b->Width(), 584);

    // The position is the content area's on the screen, before and after
    // showing and with a menu bar above it.
    auto bar = std::make_shared<MenuBar>();
    bar->AddMenu(Item("FileMenu", "&File"));
    w->SetMenuBar(bar);
    // Set while the menu bar is already attached, so the 349 must go to the content alone; the
    // height read after Show would differ if the bar took its share from it.
    w->SetBounds(100, 120, 604, 349);
    EXPECT_EQ(w->Left(), 100);
    EXPECT_EQ(w->Top(), 120);
    w->Show();
    EXPECT_EQ(w->Left(), 100);
    EXPECT_EQ(w->Top(), 120);
    EXPECT_EQ(w->Width(), 604);
    EXPECT_EQ(w->Height(), 349);
    // Titles come back as written, with the ampersand that marks the access key.
    EXPECT_EQ(GuiTest::MenuTitles(*w), std::vector<std::string>{"&File"});

    int pressed = 0;
    b->Action = [&] { ++pressed; };
    GuiTest::Click(*b);
    // Escape reaches the button because its block set Cancel to true. With the mouse click before
    // it, that makes two presses.
    EXPECT_TRUE(GuiTest::PressKeys(*w, "Escape"));
    EXPECT_EQ(pressed, 2);
    w->CloseWindow();
}

// A place given as layout settings and one set in code lock the same edges:
// as their container grows by 100 by 50, a control keeps its distances to
// the edges it is locked to and stretches between two opposite ones.
TEST(AppPlatform, PlacesFromBlocksAndFromCodeKeepTheirLockedEdges) {
    // Left 10, top 20, width 30 and height 40, which in the 200 by 200 page leaves 160 to the
    // right edge and 140 to the bottom.
    const Bounds at{10, 20, 30, 40};
    struct Case {
        const char* locks;
        // The expected place after the page has grown to 300 by 250. "TR" keeps 160 to the right:
        // 300 - 160 - 30 = 110. "LB" keeps 140 below: 250 - 140 - 40 = 70. "LTRB" stretches to 130
        // by 90. With no locks the control stays where "LT" would keep it.
        int left, top, width, height;
    } cases[] = {
        {"LT", 10, 20, 30, 40},   {"LB", 10, 70, 30, 40},    {"TR", 110, 20, 30, 40},
        {"LTR", 10, 20, 130, 40}, {"LTRB", 10, 20, 130, 90}, {"", 10, 20, 30, 40},
    };
    Layout::Block placed = Layout::Placement(at, "LTRB");
    // Asserted first because the checks index up to 7, the last setting of the block.
    ASSERT_EQ(placed.size(), 8u);
    EXPECT_EQ(placed[0].Name, "Left");
    EXPECT_EQ(placed[7].Name, "LockBottom");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.locks);
        auto w = std::make_shared<Window>();
        w->SetBounds(100, 100, 400, 400);
        auto page = std::make_shared<ContainerControl>();
        // The page needs its starting size before the buttons go in, since the distances to the
        // locked edges are measured against it.
        page->SetBounds(0, 0, 200, 200);
        w->AddControl(page);
        auto fromBlock = std::make_shared<PushButton>();
        // Blocks join with +, so the name and the placement reach the button as one list, applied
        // in order.
        Layout::Apply(*fromBlock,
                      Layout::Block{{"Name", Layout::Str("A")}} + Layout::Placement(at, c.locks));
        page->AddControl(fromBlock);
        // PlaceIn names the button, puts it in the page and sets its tab index in one call, where
        // the block route needs Apply and AddControl.
        auto fromCode = PlaceIn(*page, std::make_shared<PushButton>(), "B", at, c.locks, 3);
        EXPECT_EQ(fromCode->Name, "B");
        EXPECT_EQ(fromCode->TabIndex(), 3);
        // Grows the page by 100 by 50 with both buttons inside; this one change moves or stretches
        // them.
        page->SetBounds(0, 0, 300, 250);
        for (auto& b : {fromBlock, fromCode}) {
            EXPECT_EQ(b->Left(), c.left);
            EXPECT_EQ(b->Top(), c.top);
            EXPECT_EQ(b->Width(), c.width);
            EXPECT_EQ(b->Height(), c.height);
        }
        w->CloseWindow();
    }
}

TEST(AppPlatform, QuitItemToolbarAndSeams) {
    TestApplication app;
    app.Register();
    auto quit = std::make_shared<QuitMenuItem>();
    // No window is open in this test yet, so nothing can refuse and the quit completes within the
    // action.
    EXPECT_TRUE(quit->Event_Action());
    EXPECT_TRUE(app.HasQuit());

    auto w = std::make_shared<Window>();
    auto bar = std::make_shared<Toolbar>();
    w->AddControl(bar);
    std::vector<ToolItemPtr> items;
    for (int style : {0, 5, 0, 6, 0}) {
        auto t = std::make_shared<ToolButton>();
        // Named before it is pushed, so the size is the item's own index: "Item0" to "Item4".
        t->Name = "Item" + std::to_string(items.size());
        t->SetCaption(t->Name);
        t->SetStyle(style);
        bar->Append(t);
        items.push_back(t);
    }
    // Disabled so that the click on it below is refused and leaves no entry in the clicked list.
    items[2]->SetEnabled(false);
    std::vector<std::string> clicked;
    bar->Action = [&](const ToolItemPtr& t) { clicked.push_back(t->Name); };
    w->Show();
    EXPECT_TRUE(GuiTest::ClickToolItem(*bar, items[0]));
    EXPECT_FALSE(GuiTest::ClickToolItem(*bar, items[2]));
    EXPECT_TRUE(GuiTest::ClickToolItem(*bar, items[4]));
    EXPECT_EQ(clicked, (std::vector<std::string>{"Item0", "Item4"}));
    EXPECT_EQ(bar->Count(), 5u);
    // Five items have the indices 0 to 4, so 5 is the first one out of range.
    EXPECT_THROW(bar->Item(5), OutOfBoundsException);
    w->CloseWindow();

    // The script answers dialogs in turn without showing them to a user. It holds one answer,
    // which the save dialog takes; the open dialog finds none left and returns an invalid item, as
    // if cancelled.
    FileDialogs::BeginScript({FolderItem::FromPath("/tmp/x.sqlite")});
    SaveAsDialog save;
    save.Title = "Create";
    save.SuggestedFileName = "Untitled1.sqlite";
    EXPECT_EQ(save.ShowModalWithin(w.get()).Name(), "x.sqlite");
    OpenDialog open;
    EXPECT_FALSE(open.ShowModal().IsValid());
    // Both dialogs are recorded, including the one that got no answer.
    ASSERT_EQ(FileDialogs::ShownDialogs().size(), 2u);
    EXPECT_EQ(FileDialogs::ShownDialogs()[0].kind, FileDialogs::Shown::Kind::Save);
    EXPECT_EQ(FileDialogs::ShownDialogs()[0].suggestedFileName, "Untitled1.sqlite");
    EXPECT_EQ(FileDialogs::ShownDialogs()[0].parent, w.get());
    EXPECT_EQ(FileDialogs::ShownDialogs()[1].kind, FileDialogs::Shown::Kind::Open);
    // The folder chooser is recorded as one, with its title and prompt.
    FileDialogs::BeginScript({FolderItem::FromPath("/tmp")});
    SelectFolderDialog folder;
    folder.Title = "Choose a Folder";
    folder.PromptText = "The files go here.";
    EXPECT_EQ(folder.ShowModalWithin(w.get()).NativePath(), "/tmp");
    // One and not three: the new script started with an empty record.
    ASSERT_EQ(FileDialogs::ShownDialogs().size(), 1u);
    EXPECT_EQ(FileDialogs::ShownDialogs()[0].kind, FileDialogs::Shown::Kind::Folder);
    EXPECT_EQ(FileDialogs::ShownDialogs()[0].title, "Choose a Folder");
    EXPECT_EQ(FileDialogs::ShownDialogs()[0].prompt, "The files go here.");
    EXPECT_EQ(FileDialogs::ShownDialogs()[0].parent, w.get());
    FileDialogs::EndScript();

    // An open dialog's filter names registered file types.
    for (auto [name, extensions] : {std::pair{"Script x", ".sqlx"}, {"Pair x", ".px; .qx"}}) {
        auto type = std::make_shared<FileType>();
        type->Name = name;
        type->Extensions = extensions;
        FileType::Register(type);
    }
    // Names are matched without regard to case or surrounding spaces, and an unknown one is
    // skipped. Extensions are split at semicolons and given a star, so ".px; .qx" becomes "(*.px
    // *.qx)". The result keeps the order asked for.
    EXPECT_EQ(FileDialogs::NameFilters("script X; nosuch;Pair x"),
              (std::vector<std::string>{"Script x (*.sqlx)", "Pair x (*.px *.qx)"}));
    EXPECT_TRUE(FileDialogs::NameFilters("").empty());

    Screen s;
    s.Width = 1920;
    s.Height = 1080;
    Screen::SetScreensForTesting({s});
    EXPECT_EQ(Screen::At(0).Width, 1920);
    // Only one screen is set, so index 3 is past the end and still yields that screen instead of
    // throwing.
    EXPECT_EQ(Screen::At(3).Height, 1080);
    // An empty list ends the replacement; a screen with a real width must be there again, whatever
    // the machine has.
    Screen::SetScreensForTesting({});
    EXPECT_GT(Screen::At(0).Width, 0);
}

namespace {
// A window whose menu bar holds the Edit menu, with a text field, a read-only
// field, a text area and a grid whose cells open an editor; the window copies
// the grid's cells, as a window with a grid does.
struct EditMenuWindow {
    std::shared_ptr<MenuBar> bar = std::make_shared<MenuBar>();
    MenuItemPtr edit = Item("EditMenu", "&Edit");
    std::shared_ptr<Window> w = std::make_shared<Window>();
    std::shared_ptr<TextField> field = std::make_shared<TextField>();
    std::shared_ptr<TextField> readOnly = std::make_shared<TextField>();
    std::shared_ptr<TextArea> area = std::make_shared<TextArea>();
    std::shared_ptr<Listbox> grid = std::make_shared<Listbox>();
    // Counts how often Copy got past the focused control to the window, which is how the test
    // tells who handled it.
    int windowCopies = 0;

    EditMenuWindow() {
        bar->AddMenu(edit);
        // Only the first entry names std::tuple; the others take their type from it. The order
        // here is also the order in which Enabled lists the items, and an empty key string means
        // no shortcut.
        for (auto [name, text, keys] : {std::tuple{"EditUndo", "&Undo", "Ctrl+Z"},
                                        {"EditCut", "Cu&t", "Ctrl+X"},
                                        {"EditCopy", "&Copy", "Ctrl+C"},
                                        {"EditPaste", "&Paste", "Ctrl+V"},
                                        {"EditClear", "&Delete", ""},
                                        {"EditSelectAll", "Select &All", "Ctrl+A"}})
            edit->AddMenu(Item(name, text, keys));
        w->SetBounds(40, 40, 400, 300);
        for (const ControlPtr& c : std::vector<ControlPtr>{field, readOnly, area, grid})
            w->AddControl(c);
        field->SetBounds(10, 10, 200, 24);
        readOnly->SetBounds(10, 40, 200, 24);
        readOnly->SetText("fixed");
        readOnly->SetReadOnly(true);
        area->SetBounds(10, 70, 200, 60);
        grid->SetBounds(10, 140, 300, 120);
        grid->SetColumnCount(1);
        grid->AddRow("cell");
        // Captures this, so the fixture must stay where it was built and not be copied or moved.
        w->BindMenuHandler("EditCopy", [this] {
            ++windowCopies;
            return true;
        });
        w->SetMenuBar(bar);
        w->Show();
        GuiTest::ProcessEvents();
    }
    ~EditMenuWindow() { w->CloseWindow(); }

    // The Edit menu's enabled items, as the menu shows them.
    std::vector<std::string> Enabled() {
        // Opening the menu runs the enabling pass, so the result reflects the focus, selection and
        // clipboard at the moment of the call.
        std::vector<std::string> names;
        for (const GuiTest::MenuEntry& e : GuiTest::OpenMenu(*w, "EditMenu"))
            if (e.enabled)
                names.push_back(e.name);
        return names;
    }
    // Sends one key per byte, so the text must be plain ASCII; a multibyte character would be
    // split into pieces.
    void Type(Control& c, const std::string& text) {
        for (char ch : text)
            SimulatedInput::Key(c, std::string(1, ch));
    }
};
using Names = std::vector<std::string>;
} // namespace

TEST(AppPlatform, TheEditMenuActsOnTheFocusedTextField) {
    TestApplication app;
    app.Register();
    EditMenuWindow f;
    // The clipboard outlives a test, so it is emptied first; otherwise Paste could be enabled in
    // the first check.
    Clipboard::SetText("");
    f.field->SetFocus();
    // Copy is missing although the window has a handler for it: while a text field has the focus,
    // the field alone decides about these items.
    EXPECT_EQ(f.Enabled(), Names{}) << "an empty field with nothing to paste";

    f.Type(*f.field, "abc");
    // Typing makes Undo possible, but nothing is selected and the clipboard is still empty, so
    // Cut, Copy, Delete and Paste stay off.
    EXPECT_EQ(f.Enabled(), (Names{"EditUndo", "EditSelectAll"}));
    EXPECT_TRUE(GuiTest::ChooseMenuItem(*f.w, "EditMenu", "EditSelectAll"));
    EXPECT_EQ(f.Enabled(),
              (Names{"EditUndo", "EditCut", "EditCopy", "EditClear", "EditSelectAll"}));
    // The field copies its selection: the window's own Copy is not asked.
    EXPECT_TRUE(GuiTest::ChooseMenuItem(*f.w, "EditMenu", "EditCopy"));
    EXPECT_EQ(Clipboard::Text(), "abc");
    EXPECT_EQ(f.windowCopies, 0);
    EXPECT_TRUE(GuiTest::ChooseMenuItem(*f.w, "EditMenu", "EditClear"));
    EXPECT_EQ(f.field->Text(), "");
    EXPECT_TRUE(GuiTest::ChooseMenuItem(*f.w, "EditMenu", "EditPaste"));
    EXPECT_TRUE(GuiTest::ChooseMenuItem(*f.w, "EditMenu", "EditPaste"));
    // Delete left the clipboard alone, so "abc" from the earlier Copy is pasted twice.
    EXPECT_EQ(f.field->Text(), "abcabc");
    EXPECT_TRUE(GuiTest::ChooseMenuItem(*f.w, "EditMenu", "EditUndo"));
    // Each paste is an undo step of its own: one Undo takes back the second "abc" and keeps the
    // first.
    EXPECT_EQ(f.field->Text(), "abc");
    // Ctrl+Y redoes, as Ctrl+Shift+Z does; Ctrl+Z undoes through the menu.
    EXPECT_TRUE(GuiTest::PressKeys(*f.w, "Ctrl+Y"));
    EXPECT_EQ(f.field->Text(), "abcabc");
    EXPECT_TRUE(GuiTest::PressKeys(*f.w, "Ctrl+Z"));
    EXPECT_EQ(f.field->Text(), "abc");
    GuiTest::PressKeys(*f.w, "Ctrl+Shift+Z");
    EXPECT_EQ(f.field->Text(), "abcabc");
    EXPECT_TRUE(GuiTest::PressKeys(*f.w, "Ctrl+A"));
    EXPECT_TRUE(GuiTest::PressKeys(*f.w, "Ctrl+X"));
    EXPECT_EQ(f.field->Text(), "");
    EXPECT_EQ(Clipboard::Text(), "abcabc");

    // A read-only field copies and selects, and changes nothing.
    f.readOnly->SetFocus();
    // The clipboard holds "abcabc" by now, yet Paste is off because the field cannot change.
    EXPECT_EQ(f.Enabled(), (Names{"EditSelectAll"}));
    EXPECT_TRUE(GuiTest::PressKeys(*f.w, "Ctrl+A"));
    EXPECT_EQ(f.Enabled(), (Names{"EditCopy", "EditSelectAll"}));
    // Both presses count as taken although the field ignores them; the text check below is what
    // shows that nothing was pasted or cut.
    EXPECT_TRUE(GuiTest::PressKeys(*f.w, "Ctrl+V"));
    EXPECT_TRUE(GuiTest::PressKeys(*f.w, "Ctrl+X"));
    EXPECT_EQ(f.readOnly->Text(), "fixed");

    // A text area keeps its own items and gets Undo from its editor.
    f.area->SetFocus();
    f.Type(*f.area, "xy");
    EXPECT_TRUE(GuiTest::ChooseMenuItem(*f.w, "EditMenu", "EditUndo"));
    // The two typed letters form a single undo step, so one Undo empties the area.
    EXPECT_EQ(f.area->Text(), "");

    // A grid cell's editor takes the Edit menu while it is open; the grid's
    // window copies cells once it has closed.
    f.grid->EditCell(0, 0);
    ASSERT_TRUE(f.grid->IsEditing());
    // Lets the newly opened editor settle before keys are sent to the window.
    GuiTest::ProcessEvents();
    EXPECT_TRUE(GuiTest::PressKeys(*f.w, "Ctrl+A"));
    EXPECT_TRUE(GuiTest::ChooseMenuItem(*f.w, "EditMenu", "EditCut"));
    EXPECT_TRUE(GuiTest::ChooseMenuItem(*f.w, "EditMenu", "EditPaste"));
    EXPECT_TRUE(GuiTest::ChooseMenuItem(*f.w, "EditMenu", "EditPaste"));
    // Cut took "cell" out of the editor, and the two pastes put it back twice, which gives
    // "cellcell" once the editing is committed.
    EXPECT_EQ(Clipboard::Text(), "cell");
    EXPECT_EQ(f.windowCopies, 0);
    f.grid->EndEditing(true);
    EXPECT_EQ(f.grid->Cell(0, 0), "cellcell");
    // The focus has to be on the grid itself for Copy to find no text editor and go on to the
    // window's handler.
    f.grid->SetFocus();
    EXPECT_TRUE(GuiTest::ChooseMenuItem(*f.w, "EditMenu", "EditCopy"));
    EXPECT_EQ(f.windowCopies, 1);

    // In a window without menus (a dialog's) Ctrl+Y redoes as well.
    auto dialog = std::make_shared<Window>();
    auto name = std::make_shared<TextField>();
    dialog->AddControl(name);
    name->SetBounds(10, 10, 200, 24);
    dialog->Show();
    name->SetFocus();
    // Type sends its keys straight to the control given, so the fixture's helper works for a field
    // in another window too.
    f.Type(*name, "t1");
    EXPECT_TRUE(GuiTest::PressKeys(*dialog, "Ctrl+Z"));
    EXPECT_EQ(name->Text(), "");
    EXPECT_TRUE(GuiTest::PressKeys(*dialog, "Ctrl+Y"));
    EXPECT_EQ(name->Text(), "t1");
    dialog->CloseWindow();
}
