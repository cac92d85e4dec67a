// The pop-up window kind: shown over a document window it takes neither
// the activation nor a place in the window list, so the menus and the
// shortcuts keep serving the window under it; quitting closes it.
#include "platform/gui/Application.h"
#include "platform/gui/Canvas.h"
#include "platform/gui/MenuBar.h"
#include "platform/gui/Window.h"
#include "support/EditMenu.h"
#include "testkit/GuiTestSupport.h"
#include "testkit/SimulatedInput.h"

#include <QApplication>
#include <QWidget>

#include <gtest/gtest.h>

TEST(PopupWindow, StaysOutOfTheWindowListAndLeavesMenusToTheWindowUnderIt) {
    auto bar = std::make_shared<MenuBar>();
    bar->AddMenu(MakeEditMenuWithSelectAll());

    auto doc = std::make_shared<Window>();
    auto field = std::make_shared<Canvas>();
    field->SetAcceptFocus(true);
    doc->AddControl(field);
    field->SetBounds(0, 0, 300, 200);
    doc->SetMenuBar(bar);
    doc->SetBounds(50, 50, 300, 200);
    int selectAll = 0, enabling = 0;
    std::vector<std::string> keys;
    field->BindMenuHandler("EditSelectAll", [&] { return ++selectAll > 0; });
    doc->EnableMenuItems = [&] { ++enabling; };
    field->KeyDown = [&](const std::string& k) {
        keys.push_back(k);
        return true;
    };
    doc->Show();
    field->SetFocus();
    GuiTest::ProcessEvents();

    auto popup = std::make_shared<Window>(Window::Kind::Popup);
    auto list = std::make_shared<Canvas>();
    popup->AddControl(list);
    list->SetBounds(0, 0, 120, 80);
    int clicks = 0;
    list->MouseDown = [&](int, int) { return ++clicks > 0; };
    popup->SetBounds(120, 140, 120, 80);
    popup->Show();
    GuiTest::ProcessEvents();

    EXPECT_TRUE(popup->IsVisible());
    EXPECT_TRUE(popup->IsOpen());
    EXPECT_EQ(Window::WindowList(), std::vector<Window*>{doc.get()});
    EXPECT_EQ(Window::FrontWindow(), doc.get());
    EXPECT_EQ(Window::PopupList(), std::vector<Window*>{popup.get()});
    EXPECT_TRUE(popup->NativeWidget()->windowFlags() & Qt::FramelessWindowHint);
    EXPECT_NE(QApplication::activeWindow(), popup->NativeWidget());
    EXPECT_TRUE(doc->NativeWidget()->isActiveWindow());
    EXPECT_TRUE(field->HasFocus()) << "the focus stays in the window under the pop-up";

    // Shortcuts and keys still reach the document window and its field;
    // the pop-up takes clicks.
    EXPECT_TRUE(GuiTest::PressKeys(*doc, "Ctrl+A"));
    EXPECT_EQ(selectAll, 1);
    EXPECT_TRUE(GuiTest::OpenMenu(*doc, "EditMenu").at(0).enabled);
    EXPECT_GT(enabling, 0);
    EXPECT_TRUE(SimulatedInput::Key(*field, "s"));
    EXPECT_EQ(keys, std::vector<std::string>{"s"});
    SimulatedInput::Click(*list, 10, 10);
    EXPECT_EQ(clicks, 1);
    EXPECT_TRUE(popup->IsVisible()) << "keys and clicks leave it shown";
    EXPECT_TRUE(doc->NativeWidget()->isActiveWindow());

    // Closing takes it off the pop-up list; the document window is untouched.
    EXPECT_TRUE(popup->CloseWindow());
    EXPECT_TRUE(Window::PopupList().empty());
    EXPECT_EQ(Window::FrontWindow(), doc.get());
    doc->CloseWindow();
    GuiTest::ProcessEvents();
}

TEST(PopupWindow, QuittingClosesPopupsAndWindowsNeverShown) {
    Application app;
    app.Register();
    std::vector<std::string> closed;
    std::weak_ptr<Window> weakBuilt;
    {
        auto popup = std::make_shared<Window>(Window::Kind::Popup);
        popup->Close = [&] { closed.push_back("popup"); };
        popup->SetBounds(10, 10, 50, 50);
        popup->Show();
        // Built and opened, never shown, held only by what it registered.
        auto built = Window::New<Window>();
        built->Close = [&] { closed.push_back("built"); };
        weakBuilt = built;
        auto unopened = std::make_shared<Window>(); // never opened: nothing to close
        unopened->Close = [&] { closed.push_back("unopened"); };
        static std::shared_ptr<Window> registry;
        registry = built;
        built->Close = [&] {
            closed.push_back("built");
            registry.reset();
        };
    }
    EXPECT_TRUE(app.Quit());
    GuiTest::ProcessEvents();
    EXPECT_EQ(closed, (std::vector<std::string>{"popup", "built"}));
    EXPECT_TRUE(weakBuilt.expired());
    EXPECT_TRUE(Window::PopupList().empty());
}
