#include "platform/Exceptions.h"
#include "platform/gui/Application.h"
#include "platform/gui/Bounds.h"
#include "platform/gui/Guard.h"
#include "platform/gui/MenuItem.h"
#include "platform/gui/MessageBox.h"
#include "platform/gui/Screen.h"
#include "platform/gui/Toolbar.h"
#include "platform/gui/Window.h"
#include "testkit/GuiTestSupport.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QMessageBox>
#include <QRect>
#include <QTimer>
#include <QWidget>

TEST(GuiBase, ChildrenFollowTheirEdgeLocks) {
    auto w = std::make_shared<Window>();
    w->SetBounds(10, 10, 400, 300);
    auto fixed = std::make_shared<ContainerControl>();
    auto stretch = std::make_shared<ContainerControl>();
    auto bottomRight = std::make_shared<ContainerControl>();
    w->AddControl(fixed);
    w->AddControl(stretch);
    w->AddControl(bottomRight);
    fixed->SetBounds(5, 5, 50, 50);
    stretch->SetBounds(0, 0, 400, 100);
    stretch->LockRight = true;
    bottomRight->SetBounds(350, 250, 40, 40);
    bottomRight->LockLeft = bottomRight->LockTop = false;
    bottomRight->LockRight = bottomRight->LockBottom = true;
    w->Show();
    w->SetBounds(10, 10, 500, 350);
    EXPECT_EQ(fixed->Left(), 5);
    EXPECT_EQ(fixed->Width(), 50);
    EXPECT_EQ(stretch->Width(), 500);
    EXPECT_EQ(bottomRight->Left(), 450);
    EXPECT_EQ(bottomRight->Top(), 300);
    EXPECT_EQ(w->Width(), 500);
    EXPECT_EQ(bottomRight->TrueWindow(), w.get());
    w->CloseWindow();
}

// A window sized while hidden (as a window restores its stored size before
// it shows) hears of its content's size only when it shows, and then with
// no old size; its controls, placed at its design size, are laid out to
// the size it shows at, and follow every later resize from there. Also
// with a menu bar and a toolbar, which change the content area's size as
// the window is first laid out.
TEST(GuiBase, AWindowSizedWhileHiddenLaysItsControlsOutToThatSize) {
    Screen screen;
    screen.Width = screen.AvailableWidth = 1600;
    screen.Height = screen.AvailableHeight = 1000;
    Screen::SetScreensForTesting({screen});
    for (bool withBars : {false, true}) {
        SCOPED_TRACE(withBars ? "with a menu bar and a toolbar" : "bare");
        auto w = std::make_shared<Window>();
        if (withBars) {
            MenuItemPtr bar = MenuItem::Create();
            bar->Append(MenuItem::Create("File"));
            w->SetMenuBar(bar);
        }
        w->SetBounds(10, 10, 400, 300);
        if (withBars) {
            auto toolbar = std::make_shared<Toolbar>();
            w->AddControl(toolbar);
            toolbar->Append(std::make_shared<ToolButton>());
        }
        auto fill = std::make_shared<ContainerControl>();
        auto bottom = std::make_shared<ContainerControl>();
        w->AddControl(fill);
        w->AddControl(bottom);
        SetPlace(*fill, {10, 0, 390, 280}, "LTRB");
        SetPlace(*bottom, {0, 280, 400, 20}, "LRB");
        w->SetBounds(20, 30, 1400, 786);
        w->Show();
        GuiTest::ProcessEvents();
        ASSERT_EQ(w->Width(), 1400);
        ASSERT_EQ(w->Height(), 786);
        auto edges = [](const Control& c) {
            return std::to_string(c.Left()) + "," + std::to_string(c.Top()) + " to " +
                   std::to_string(c.Left() + c.Width()) + "," +
                   std::to_string(c.Top() + c.Height());
        };
        EXPECT_EQ(edges(*fill), "10,0 to 1400,766");
        EXPECT_EQ(edges(*bottom), "0,766 to 1400,786");
        w->SetBounds(20, 30, 900, 600);
        GuiTest::ProcessEvents();
        EXPECT_EQ(edges(*fill), "10,0 to 900,580");
        EXPECT_EQ(edges(*bottom), "0,580 to 900,600");
        w->CloseWindow();
    }
    Screen::SetScreensForTesting({});
}

TEST(GuiBase, WindowListAndCloseProtocol) {
    std::vector<std::string> events;
    auto a = std::make_shared<Window>();
    auto b = std::make_shared<Window>();
    a->Open = [&] { events.push_back("a.Open"); };
    b->CancelClose = [&](bool quitting) {
        events.push_back(quitting ? "b.CancelClose(quit)" : "b.CancelClose");
        return events.size() < 3; // refuse the first time
    };
    b->Close = [&] { events.push_back("b.Close"); };
    a->Show();
    b->Show();
    ASSERT_EQ(Window::WindowCount(), 2u);
    EXPECT_EQ(Window::FrontWindow(), b.get());
    EXPECT_FALSE(b->CloseWindow());
    EXPECT_TRUE(b->CloseWindow(true));
    EXPECT_EQ(Window::WindowList(), std::vector<Window*>{a.get()});
    a->CloseWindow();
    EXPECT_EQ(events, (std::vector<std::string>{"a.Open", "b.CancelClose", "b.CancelClose(quit)",
                                                "b.Close"}));
}

TEST(GuiBase, MenuTreeCloneAndScriptedPopUp) {
    auto root = MenuItem::Create();
    auto file = MenuItem::Create("&File");
    file->Name = "FileMenu";
    auto open = MenuItem::Create("Open...");
    open->Name = "FileOpen";
    int fired = 0;
    open->Action = [&] { return ++fired > 0; };
    root->AddMenu(file);
    file->AddMenu(open);
    EXPECT_EQ(root->FindItem("fileopen"), open);
    EXPECT_EQ(root->Child("FileOpen"), nullptr);
    auto copy = file->Clone();
    MenuItem::SetPopUpChooserForTesting([](MenuItem& m, int, int) { return m.Item(0); });
    EXPECT_EQ(copy->PopUp(10, 10)->Name, "FileOpen");
    EXPECT_EQ(fired, 1); // the copy's action reaches the original's handler
    MenuItem::SetPopUpChooserForTesting(nullptr);
    EXPECT_THROW(file->Item(3), OutOfBoundsException);
}

TEST(GuiBase, GuardAndMessageSeam) {
    std::string seen;
    Guard::SetUnhandledExceptionHandler([&](std::exception_ptr e) {
        try {
            std::rethrow_exception(e);
        } catch (const RuntimeException& ex) {
            seen = ex.Message;
        }
    });
    EXPECT_FALSE(Guard::RunGuarded([] { throw NilObjectException("boom"); }));
    EXPECT_EQ(seen, "boom");
    Guard::SetUnhandledExceptionHandler(nullptr);

    MessageBox::BeginScript({MessageBox::Button::No});
    EXPECT_EQ(MessageBox::Ask("Drop?", "", {MessageBox::Button::Yes, MessageBox::Button::No}),
              MessageBox::Button::No);
    MessageBox::Show("Done");
    ASSERT_EQ(MessageBox::ShownMessages().size(), 2u);
    EXPECT_EQ(MessageBox::ShownMessages()[1].message, "Done");
    MessageBox::EndScript();
}

// Every message box is titled with the program's name (the engine's name
// for the process is "orvane") and shows the icon of its kind: a reported
// error shows the error icon (it showed the information icon). The seam
// records the kind and title; a box shown for real has them.
TEST(GuiBase, AMessageBoxShowsTheIconOfItsKindUnderTheProgramsName) {
    Application app;
    app.Name = "Orvane";
    app.Register();
    using MessageBox::Kind;
    MessageBox::BeginScript();
    MessageBox::Show("Done.");
    MessageBox::ShowError("The file could not be read.");
    MessageBox::Ask("The file is locked.", "", {MessageBox::Button::OK}, Kind::Caution);
    MessageBox::AskAction("Drop the table?", "Drop");
    const std::vector<MessageBox::Shown> shown = MessageBox::ShownMessages();
    MessageBox::EndScript();
    ASSERT_EQ(shown.size(), 4u);
    const Kind kinds[] = {Kind::Note, Kind::Stop, Kind::Caution, Kind::Question};
    for (size_t i = 0; i < shown.size(); ++i) {
        EXPECT_EQ(shown[i].kind, kinds[i]) << shown[i].message;
        EXPECT_EQ(shown[i].title, "Orvane") << shown[i].message;
    }

    struct Seen {
        QMessageBox::Icon icon = QMessageBox::NoIcon;
        std::string title;
    };
    // A test before may have quit an application object outside the event
    // loop, which leaves every later loop ending at once until the
    // engine's main loop has run: it runs for a turn.
    QTimer::singleShot(0, [] { QCoreApplication::exit(0); });
    QCoreApplication::exec();
    auto showForReal = [](const std::function<void()>& show) {
        Seen seen;
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                seen = {box->icon(), box->windowTitle().toStdString()};
                box->reject();
            }
        });
        poll.start(5);
        show();
        return seen;
    };
    Seen error = showForReal([] { MessageBox::ShowError("The file could not be read."); });
    EXPECT_EQ(error.icon, QMessageBox::Critical);
    EXPECT_EQ(error.title, "Orvane");
    Seen note = showForReal([] { MessageBox::Show("Done."); });
    EXPECT_EQ(note.icon, QMessageBox::Information);
    EXPECT_EQ(note.title, "Orvane");
    Seen question = showForReal([] { MessageBox::AskAction("Drop the table?", "Drop"); });
    EXPECT_EQ(question.icon, QMessageBox::Question);
    EXPECT_EQ(question.title, "Orvane");
}

// A window opens wholly inside the available area of the screen that holds
// the window in front (its parent), or of the first screen: its frame is
// moved, and shrunk when it is larger than the area.
TEST(GuiBase, AWindowOpensWhollyOnTheScreenOfItsParent) {
    Screen first;
    first.Width = 1000;
    first.Height = 800;
    first.AvailableTop = 30;
    first.AvailableWidth = 1000;
    first.AvailableHeight = 770;
    Screen second = first;
    second.Left = second.AvailableLeft = 1000;
    second.AvailableTop = 0;
    second.AvailableHeight = 760;
    Screen::SetScreensForTesting({first, second});
    auto frameOf = [](Window& w) {
        QRect f = w.NativeWidget()->frameGeometry();
        return std::vector<int>{f.x(), f.y(), f.width(), f.height()};
    };

    auto within = [](const std::vector<int>& f, const Screen& s) {
        return QRect(s.AvailableLeft, s.AvailableTop, s.AvailableWidth, s.AvailableHeight)
            .contains(QRect(f[0], f[1], f[2], f[3]));
    };

    // Above the screen's top, as a window placed by its content area was.
    auto lone = std::make_shared<Window>();
    int loneResized = 0;
    lone->Resized = [&] { ++loneResized; };
    lone->SetBounds(-40, -25, 300, 200);
    lone->Show();
    EXPECT_EQ(loneResized, 0) << "moved, not resized";
    std::vector<int> f = frameOf(*lone);
    EXPECT_TRUE(within(f, first));
    EXPECT_EQ(f[0], 0);
    EXPECT_EQ(f[1], 30);
    EXPECT_EQ(lone->Width(), 300);
    lone->CloseWindow();

    // The parent on the second screen: the window opens there, shrunk to
    // the area's height, at its right edge.
    auto parent = std::make_shared<Window>();
    parent->SetBounds(1200, 100, 400, 300);
    parent->Show();
    auto child = std::make_shared<Window>();
    // Shrunk as it opens, the window lays itself out for the size it has.
    int childHeightLaidOut = 0;
    child->Resized = [&] { childHeightLaidOut = child->Height(); };
    child->SetBounds(1900, 500, 300, 900);
    child->Show();
    EXPECT_EQ(childHeightLaidOut, child->Height());
    EXPECT_LT(child->Height(), 900);
    f = frameOf(*child);
    EXPECT_TRUE(within(f, second));
    EXPECT_EQ(f[0] + f[2], 2000);
    EXPECT_EQ(f[1], 0);
    EXPECT_EQ(f[3], 760);
    EXPECT_EQ(child->Width(), 300);
    // A window already wholly on the screen stays where it was put.
    auto inside = std::make_shared<Window>();
    inside->SetBounds(1100, 50, 200, 100);
    inside->Show();
    EXPECT_EQ(inside->Left(), 1100);
    EXPECT_EQ(inside->Top(), 50);
    for (auto& w : {inside, child, parent})
        w->CloseWindow();
    Screen::SetScreensForTesting({});
}
