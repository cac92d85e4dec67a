// Drag and drop between canvases through the engine's drag events, the
// system beep and the modifier keys of simulated mouse events.
#include "platform/gui/Beep.h"
#include "platform/gui/Canvas.h"
#include "platform/gui/DragItem.h"
#include "platform/gui/Window.h"
#include "testkit/SimulatedInput.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {
// A shown window with two canvases side by side, each logging its drag
// events; closed at the end.
struct TwoCanvases {
    std::shared_ptr<Window> window = std::make_shared<Window>();
    std::shared_ptr<Canvas> left = std::make_shared<Canvas>();
    std::shared_ptr<Canvas> right = std::make_shared<Canvas>();
    std::vector<std::string> log;
    // The answer of both canvases' DragEnter; true turns the drag away.
    bool refuseEnter = false;
    // Makes DragOver refuse for x below 75, half of a canvas's width of 150, so one canvas has a
    // refusing and an accepting part.
    bool refuseOverLeftHalf = false;

    TwoCanvases() {
        window->SetBounds(50, 50, 300, 100);
        window->AddControl(left);
        window->AddControl(right);
        left->SetBounds(0, 0, 150, 100);
        right->SetBounds(150, 0, 150, 100);
        for (auto* c : {left.get(), right.get()}) {
            const std::string name = c == left.get() ? "L " : "R ";
            // The name is copied into the handlers because it ends with each turn of the loop.
            // They also hold this, so the struct must not be moved while its window lives.
            c->DragEnter = [this, name](DragItem& item, int action) {
                log.push_back(name + "enter " + item.Text() + " " + std::to_string(action));
                return refuseEnter;
            };
            c->DragOver = [this, name](int x, int y, DragItem&, int) {
                log.push_back(name + "over " + std::to_string(x) + "," + std::to_string(y));
                return refuseOverLeftHalf && x < 75;
            };
            c->DragExit = [this, name](DragItem&, int) { log.push_back(name + "exit"); };
            c->DropObject = [this, name](DragItem& item, int) {
                log.push_back(name + "drop " + item.Text() + " at " +
                              std::to_string(item.DropLeft) + "," + std::to_string(item.DropTop));
            };
        }
        window->Show();
        SimulatedInput::ProcessEvents();
    }
    ~TwoCanvases() {
        // The script belongs to DragItem as a whole and not to this window. Left set, it would
        // outlast the test whose locals it refers to.
        DragItem::SetDragScriptForTesting(nullptr);
        window->CloseWindow();
    }
};
} // namespace

TEST(DragDrop, OnlyACanvasThatAcceptsTheDataGetsTheDragEvents) {
    TwoCanvases f;
    f.right->AcceptTextDrop();
    DragItem outside; // text from another program
    outside.SetText("hello\nworld");

    EXPECT_FALSE(SimulatedInput::DragTo(*f.left, 10, 10, outside)) << "left takes no drops";
    EXPECT_TRUE(SimulatedInput::DragTo(*f.right, 20, 30, outside));
    EXPECT_TRUE(SimulatedInput::DragTo(*f.right, 25, 35, outside));
    SimulatedInput::DragAway();
    EXPECT_TRUE(SimulatedInput::DropAt(*f.right, 40, 50, outside));
    // The second move on the same canvas gives "over" without a new "enter". Leaving gives "exit",
    // so the drop has to enter again, and a drop is not followed by an "exit". The left canvas
    // logs nothing.
    EXPECT_EQ(f.log, (std::vector<std::string>{"R enter hello\nworld 1", "R over 20,30",
                                               "R over 25,35", "R exit", "R enter hello\nworld 1",
                                               "R over 40,50", "R drop hello\nworld at 40,50"}));

    // Raw data of a type the canvas does not take, then of one it does.
    f.log.clear();
    DragItem raw;
    raw.SetRawData("objectID", std::string("\x01\x02", 2));
    EXPECT_FALSE(SimulatedInput::DropAt(*f.right, 5, 5, raw));
    // The canvas already takes text, but that does not open it to other types: without a matching
    // type it does not even get DragEnter.
    EXPECT_TRUE(f.log.empty());
    f.right->AcceptRawDataDrop("objectID");
    EXPECT_TRUE(SimulatedInput::DropAt(*f.right, 5, 5, raw));
    // The item has no text, so the log lines have nothing between "enter " and the action, nor
    // between "drop " and "at".
    EXPECT_EQ(f.log, (std::vector<std::string>{"R enter  1", "R over 5,5", "R drop  at 5,5"}));
    EXPECT_EQ(raw.RawData("objectID"), std::string("\x01\x02", 2));
    EXPECT_FALSE(raw.TextAvailable());
}

TEST(DragDrop, ARefusedDragIsNotDroppedWhereItWasRefused) {
    TwoCanvases f;
    f.right->AcceptTextDrop();
    DragItem item;
    item.SetText("x");
    f.refuseEnter = true;
    EXPECT_FALSE(SimulatedInput::DropAt(*f.right, 100, 10, item));
    // A refusal on entering ends it there: no "over", no "drop", and no "exit" either.
    EXPECT_EQ(f.log, (std::vector<std::string>{"R enter x 1"}));

    f.log.clear();
    f.refuseEnter = false;
    f.refuseOverLeftHalf = true;
    EXPECT_FALSE(SimulatedInput::DropAt(*f.right, 10, 10, item));
    EXPECT_TRUE(SimulatedInput::DropAt(*f.right, 100, 10, item));
    // At x = 10 the drag is refused in DragOver and ends with "exit"; at x = 100 it starts afresh
    // with "enter" and goes through to the drop.
    EXPECT_EQ(f.log,
              (std::vector<std::string>{"R enter x 1", "R over 10,10", "R exit", "R enter x 1",
                                        "R over 100,10", "R drop x at 100,10"}));
}

TEST(DragDrop, ADragStartedByAPressEndsThePressAndReachesTheTarget) {
    TwoCanvases f;
    f.right->AcceptTextDrop();
    int ups = 0, action = -1;
    DragItem* dropped = nullptr;
    f.left->MouseDown = [](int, int) { return true; };
    f.left->MouseUp = [&](int, int) { ++ups; };
    f.left->MouseDrag = [&](int x, int y) {
        DragItem item(*f.left, x, y, 30, 12);
        item.SetText("dragged");
        // Drag returns only when the whole drag is over, so the target has had its drop by then
        // and the result is the final action.
        action = item.Drag();
        EXPECT_EQ(item.Text(), "dragged") << "the item stays readable after its drag";
        EXPECT_EQ(DragItem::Current(), nullptr);
    };
    // Takes the place of the logging handler. Only the address is kept: the item is a local of
    // MouseDrag, so afterwards the pointer may be compared with null but not read.
    f.right->DropObject = [&](DragItem& item, int) { dropped = &item; };
    // Plays the user's part while Drag runs: it moves and drops the item, and what it returns
    // becomes the result of Drag. The item is the current one only for that time.
    DragItem::SetDragScriptForTesting([&](DragItem& item) {
        EXPECT_EQ(DragItem::Current(), &item);
        EXPECT_TRUE(SimulatedInput::DragTo(*f.right, 10, 10, item));
        return SimulatedInput::DropAt(*f.right, 12, 14, item) ? DragItem::kActionCopy
                                                              : DragItem::kActionDefault;
    });

    SimulatedInput::MouseDown(*f.left, 5, 5);
    SimulatedInput::MouseDrag(*f.left, 20, 5);
    EXPECT_EQ(action, DragItem::kActionCopy);
    ASSERT_NE(dropped, nullptr);
    SimulatedInput::MouseUp(*f.left, 20, 5);
    EXPECT_EQ(ups, 0) << "the drag took the press's release";

    // Without a script the engine's own drag runs (and on the headless
    // platform ends at once, taken by nobody).
    DragItem::SetDragScriptForTesting(nullptr);
    SimulatedInput::MouseDown(*f.left, 5, 5);
    SimulatedInput::MouseDrag(*f.left, 20, 5);
    // The action was kActionCopy from the first drag, so this value can only come from the second
    // one.
    EXPECT_EQ(action, DragItem::kActionDefault);
    // A new press is a press again, with its release.
    f.left->MouseDrag = nullptr;
    // With MouseDrag cleared the press starts no drag, and its release is delivered: ups goes from
    // 0 to 1.
    SimulatedInput::Click(*f.left, 5, 5);
    EXPECT_EQ(ups, 1);
}

TEST(PlatformInput, HeldModifiersReachTheMouseEventsAndTheKeyboardState) {
    TwoCanvases f;
    std::vector<bool> shift;
    f.left->MouseDown = [&](int, int) {
        // Read inside the handler, since the keyboard state has to agree with the modifiers at the
        // moment of the press.
        shift.push_back(Keyboard::ShiftKey());
        return true;
    };
    {
        // Shift is held as long as this object lives. The block ends it before the second click,
        // which must then see no Shift.
        SimulatedInput::HeldModifiers held(true);
        SimulatedInput::Click(*f.left, 5, 5);
    }
    SimulatedInput::Click(*f.left, 5, 5);
    EXPECT_EQ(shift, (std::vector<bool>{true, false}));

    // The count belongs to the whole process, so the test compares with its value from before and
    // does not expect a fixed number.
    const int64_t before = SystemSound::BeepCount();
    SystemSound::Beep();
    EXPECT_EQ(SystemSound::BeepCount(), before + 1);
}
