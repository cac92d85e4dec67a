/*
 * Drives canvases and a page panel with simulated input inside real windows and checks which
 * events come out and in what order. Most canvas tests build a CanvasInWindow, attach handlers
 * that write to a log or counter, send input and compare the result. A handler's return value
 * matters throughout: it claims a press, or consumes a key or a wheel step. Repaints queue up in
 * the event loop, so tests that count paints first process pending events and then reset their
 * counter.
 */
#include "platform/gui/Canvas.h"
#include "platform/Exceptions.h"
#include "platform/gui/Guard.h"
#include "platform/gui/PagePanel.h"
#include "platform/gui/Window.h"
#include "testkit/SimulatedInput.h"

#include <QWidget>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {
// A shown window holding one canvas, closed at the end of the test.
struct CanvasInWindow {
    std::shared_ptr<Window> window = std::make_shared<Window>();
    std::shared_ptr<Canvas> canvas = std::make_shared<Canvas>();
    std::vector<std::string> log;
    CanvasInWindow() {
        window->SetBounds(50, 50, 200, 100);
        window->AddControl(canvas);
        canvas->SetBounds(10, 10, 100, 50);
        window->Show();
        SimulatedInput::ProcessEvents();
    }
    ~CanvasInWindow() { window->CloseWindow(); }
    // MouseDown is left out on purpose of the common set: its result decides whether drag and
    // release follow, so the test supplies its own.
    void Record() {
        canvas->MouseDrag = [this](int x, int y) { Add("drag", x, y); };
        canvas->MouseUp = [this](int x, int y) { Add("up", x, y); };
        canvas->MouseMove = [this](int x, int y) { Add("move", x, y); };
        canvas->DoubleClick = [this](int x, int y) { Add("double", x, y); };
    }
    void Add(const char* what, int x, int y) {
        log.push_back(std::string(what) + " " + std::to_string(x) + "," + std::to_string(y));
    }
};
} // namespace

TEST(Canvas, OnlyAClaimedPressGetsItsDragAndRelease) {
    CanvasInWindow f;
    f.Record();
    // Captured by reference below, so that the same handler first declines a press and later
    // claims one.
    bool claim = false;
    f.canvas->MouseDown = [&](int x, int y) {
        f.Add("down", x, y);
        return claim;
    };
    SimulatedInput::MouseDown(*f.canvas, 5, 6);
    SimulatedInput::MouseDrag(*f.canvas, 7, 8);
    SimulatedInput::MouseUp(*f.canvas, 7, 8);
    claim = true;
    SimulatedInput::MouseDown(*f.canvas, 1, 2);
    SimulatedInput::MouseDrag(*f.canvas, 3, 4);
    // 120 lies past the canvas width of 100.
    SimulatedInput::MouseUp(*f.canvas, 120, 4); // outside the control: still its release
    SimulatedInput::MouseMove(*f.canvas, 9, 9);
    SimulatedInput::DoubleClickPress(*f.canvas, 2, 2);
    SimulatedInput::MouseUp(*f.canvas, 2, 2);
    // The first press logs only "down 5,6": it was declined, so its drag and release are dropped.
    // A move needs no press. The double click gives a press, then its own event, and the release
    // follows because that press was claimed.
    EXPECT_EQ(f.log, (std::vector<std::string>{"down 5,6", "down 1,2", "drag 3,4", "up 120,4",
                                               "move 9,9", "down 2,2", "double 2,2", "up 2,2"}));
    EXPECT_FALSE(f.canvas->IsContextualClick());
    SimulatedInput::MouseDown(*f.canvas, 1, 1, true);
    EXPECT_TRUE(f.canvas->IsContextualClick());
    SimulatedInput::MouseUp(*f.canvas, 1, 1);
}

TEST(Canvas, WheelStepsAndKeysUseTheProgramsUnits) {
    CanvasInWindow f;
    std::vector<int> wheel;
    bool consume = false;
    f.canvas->MouseWheel = [&](int, int, int dx, int dy) {
        wheel.push_back(dx);
        wheel.push_back(dy);
        return consume;
    };
    // The result of Wheel is the handler's own answer, here false because consume is not yet set.
    EXPECT_FALSE(SimulatedInput::Wheel(*f.canvas, 5, 5, 0, 2));
    consume = true;
    EXPECT_TRUE(SimulatedInput::Wheel(*f.canvas, 5, 5, -1, -3));
    // Each step adds dx and then dy, so the first call gives 0, 2 and the second -1, -3.
    EXPECT_EQ(wheel, (std::vector<int>{0, 2, -1, -3}));

    std::vector<std::string> keys;
    f.canvas->KeyDown = [&](const std::string& k) {
        keys.push_back(k);
        return k != "x";
    };
    struct {
        std::string key;
        bool consumed;
    } cases[] = {{std::string(1, Keys::Left), true},
                 {std::string(1, Keys::Right), true},
                 {std::string(1, Keys::Up), true},
                 {std::string(1, Keys::Down), true},
                 {std::string(1, Keys::Return), true},
                 {"a", true},
                 {"x", false}};
    // Prints the character code on failure, because the arrow and return keys have no visible
    // character.
    for (auto& c : cases)
        EXPECT_EQ(SimulatedInput::Key(*f.canvas, c.key), c.consumed) << int(c.key[0]);
    ASSERT_EQ(keys.size(), 7u);
    // The keys were recorded in the order of the cases, so index 0 is the left arrow, code 28, and
    // index 3 the down arrow, code 31.
    EXPECT_EQ(keys[0], std::string(1, char(28)));
    EXPECT_EQ(keys[3], std::string(1, char(31)));
    EXPECT_EQ(keys[5], "a");
    // The last argument holds Shift down. The keyboard state follows the latest key event, so the
    // next press without it clears the state.
    SimulatedInput::Key(*f.canvas, "b", true);
    EXPECT_TRUE(Keyboard::ShiftKey());
    SimulatedInput::Key(*f.canvas, "b");
    EXPECT_FALSE(Keyboard::ShiftKey());
}

TEST(Canvas, ImmediateRepaintIsSynchronousAndNeverReentersItsPaint) {
    CanvasInWindow f;
    int paints = 0;
    bool askAgain = false;
    f.canvas->Paint = [&](Graphics& g, const std::vector<Rect>&) {
        ++paints;
        EXPECT_TRUE(f.canvas->IsPainting());
        EXPECT_EQ(g.Width(), 100);
        if (askAgain) {
            // Cleared before asking, so that the deferred paint does not ask for another one in
            // turn.
            askAgain = false;
            f.canvas->RepaintNow(); // deferred until this paint is over
            EXPECT_EQ(paints, 1);
        }
    };
    // Works off the paints still pending from showing the window, which would otherwise be added
    // to the count.
    SimulatedInput::ProcessEvents();
    paints = 0;
    f.canvas->RepaintNow();
    EXPECT_EQ(paints, 1);
    paints = 0;
    askAgain = true;
    f.canvas->RepaintNow();
    // Still 1 after the outer call has returned: the repaint asked for inside the paint waits for
    // the event loop, which brings the second one.
    EXPECT_EQ(paints, 1);
    SimulatedInput::ProcessEvents();
    EXPECT_EQ(paints, 2);
}

TEST(Canvas, ExceptionsInHandlersReachTheUnhandledHandler) {
    CanvasInWindow f;
    std::vector<std::string> seen;
    Guard::SetUnhandledExceptionHandler([&](std::exception_ptr e) {
        try {
            std::rethrow_exception(e);
        } catch (const RuntimeException& ex) {
            seen.push_back(ex.Message);
        }
    });
    // The return type is spelled out because a body that only throws would be deduced as void,
    // which does not fit a handler returning bool.
    f.canvas->MouseDown = [](int, int) -> bool { throw NilObjectException("in press"); };
    f.canvas->Paint = [](Graphics&, const std::vector<Rect>&) {
        throw OutOfBoundsException("in paint");
    };
    SimulatedInput::MouseDown(*f.canvas, 1, 1);
    SimulatedInput::MouseUp(*f.canvas, 1, 1);
    f.canvas->RepaintNow();
    // The handler is shared by the whole program and refers to the local list, so it must be
    // removed before the test ends.
    Guard::SetUnhandledExceptionHandler(nullptr);
    // At least two, since the window system may ask for further paints, each of which throws
    // again.
    ASSERT_GE(seen.size(), 2u);
    EXPECT_EQ(seen[0], "in press");
    EXPECT_EQ(seen[1], "in paint");
    // The painting flag has to be cleared even when Paint throws, or the canvas would look as if
    // it were still painting.
    EXPECT_FALSE(f.canvas->IsPainting());
}

TEST(Canvas, SnapshotPaintsThroughThePaintEvent) {
    auto c = std::make_shared<Canvas>();
    c->SetBounds(0, 0, 8, 4);
    c->Paint = [](Graphics& g, const std::vector<Rect>&) {
        g.ForeColor = Color(0, 0, 255);
        g.DrawLine(0, 3, 7, 3);
    };
    // The canvas was never put in a window, so its Paint event draws straight into the picture.
    PicturePtr pic = c->Snapshot();
    ASSERT_TRUE(pic);
    EXPECT_EQ(pic->Width(), 8);
    EXPECT_EQ(pic->Pixel(0, 3), Color(0, 0, 255));
    // Both ends of the line are drawn: x runs from 0 to 7 in a picture 8 wide. Row 2, which Paint
    // left alone, keeps the window's fill color.
    EXPECT_EQ(pic->Pixel(7, 3), Color(0, 0, 255));
    EXPECT_EQ(pic->Pixel(7, 2), Graphics::WindowFillColor());
}

TEST(PagePanel, ShowsOnePageAtATimeAndKeepsPagesInOrder) {
    auto w = std::make_shared<Window>();
    w->SetBounds(0, 0, 300, 200);
    auto panel = std::make_shared<PagePanel>();
    w->AddControl(panel);
    panel->SetBounds(0, 0, 300, 200);
    int changes = 0;
    panel->Change = [&] { ++changes; };
    for (int i = 0; i < 3; ++i)
        panel->Append();
    ASSERT_EQ(panel->PanelCount(), 3);
    auto label = std::make_shared<Canvas>();
    panel->EmbedInPage(label, 2, 5, 5, 20, 20);
    EXPECT_EQ(label->Parent(), panel->Page(2).get());
    EXPECT_TRUE(panel->Page(0)->Visible());
    EXPECT_FALSE(panel->Page(1)->Visible());
    panel->SetValue(2);
    // Exactly one change: appending pages and embedding a control raised none.
    EXPECT_EQ(changes, 1);
    EXPECT_TRUE(panel->Page(2)->Visible());
    EXPECT_FALSE(panel->Page(0)->Visible());
    auto third = panel->Page(2);
    panel->Remove(0); // the shown page moves down with the index
    // The shown page was 2 and becomes 1 when page 0 goes, so the same page stays visible under a
    // new index.
    EXPECT_EQ(panel->Value(), 1);
    EXPECT_EQ(panel->Page(1), third);
    EXPECT_TRUE(third->Visible());
    // An index out of range is ignored here, and Page answers one with null.
    panel->Remove(7);
    EXPECT_EQ(panel->PanelCount(), 2);
    EXPECT_EQ(panel->Page(5), nullptr);
    w->Show();
    w->SetBounds(0, 0, 400, 250);
    SimulatedInput::ProcessEvents();
    EXPECT_EQ(third->Width(), panel->Width());
    w->CloseWindow();
}

TEST(Canvas, RepaintsWhenItsWindowGainsOrLosesTheActivation) {
    // Canvases draw an inactive window's look (the tab strip's veil), so
    // each change of the activation must repaint them, whatever the palette.
    CanvasInWindow first, second;
    std::vector<bool> seen;
    first.canvas->Paint = [&](Graphics&, const std::vector<Rect>&) {
        seen.push_back(first.canvas->Active());
    };
    auto activate = [](Window& w) {
        // Activation takes effect through the event loop, so the events must be processed before
        // the state is read.
        w.NativeWidget()->activateWindow();
        SimulatedInput::ProcessEvents();
    };
    activate(*first.window);
    ASSERT_TRUE(first.window->NativeWidget()->isActiveWindow());
    // Drops the paints from showing and activating, so that the list holds only what the next
    // change causes.
    seen.clear();
    activate(*second.window);
    ASSERT_FALSE(first.window->NativeWidget()->isActiveWindow());
    // One paint and no more, made when the canvas already counts as inactive.
    EXPECT_EQ(seen, std::vector<bool>{false});
    seen.clear();
    activate(*first.window);
    EXPECT_EQ(seen, std::vector<bool>{true});
}
