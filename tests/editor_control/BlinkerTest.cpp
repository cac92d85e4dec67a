#include "EditorFixture.h"
#include "PaintFixture.h"

#include "editor/view/CaretBlinker.h"
#include "platform/Ticks.h"

namespace {
struct VirtualTime {
    VirtualTime() { Ticks::SetVirtualTimeForTesting(true); }
    ~VirtualTime() { Ticks::SetVirtualTimeForTesting(false); }
};
} // namespace

TEST(EditorBlinker, OnWithFocusAndNoSelectionOffWhenReadOnly) {
    VirtualTime time;
    OpenEditor e;
    e->SetText("hello");
    ASSERT_TRUE(e->caretBlinker());
    EXPECT_EQ(e->caretBlinker()->Mode(), Timer::kModeOff); // no focus after Open
    e->Event_GotFocus();
    EXPECT_EQ(e->caretBlinker()->Mode(), Timer::kModeMultiple);
    EXPECT_TRUE(e->CaretState());
    e->SetSelLength(2); // a selection: no blinking
    EXPECT_EQ(e->caretBlinker()->Mode(), Timer::kModeOff);
    e->SetSelLength(0);
    EXPECT_EQ(e->caretBlinker()->Mode(), Timer::kModeMultiple);
    e->SetReadOnly(true);
    EXPECT_EQ(e->caretBlinker()->Mode(), Timer::kModeOff);
    EXPECT_FALSE(e->CaretState());
    e->enableBlinker(true); // refused while read-only
    EXPECT_EQ(e->caretBlinker()->Mode(), Timer::kModeOff);
    e->SetReadOnly(false); // editable with the focus: blinking again
    EXPECT_EQ(e->caretBlinker()->Mode(), Timer::kModeMultiple);
    e->Event_LostFocus();
    EXPECT_EQ(e->caretBlinker()->Mode(), Timer::kModeOff);
    e->SetReadOnly(true);
    e->SetReadOnly(false); // without the focus it stays off
    EXPECT_EQ(e->caretBlinker()->Mode(), Timer::kModeOff);
}

TEST(EditorBlinker, BlinksAskForCaretRepaintsAndNeverFireIntoAClosedEditor) {
    VirtualTime time;
    OpenEditor e;
    e->SetText("hello");
    e->Event_GotFocus();
    e->View().SetCaretRepaintAsked(false);
    Ticks::AdvanceVirtualTime(499);
    EXPECT_FALSE(e->View().CaretRepaintAsked());
    Ticks::AdvanceVirtualTime(2);
    EXPECT_TRUE(e->View().CaretRepaintAsked());
    std::shared_ptr<CaretBlinker> blinker = e->caretBlinker();
    e->Event_Close();
    EXPECT_FALSE(e->caretBlinker());
    EXPECT_EQ(blinker->Mode(), Timer::kModeOff);
    e->View().SetCaretRepaintAsked(false);
    blinker->Event_Action(); // even a stray firing changes nothing
    EXPECT_FALSE(e->View().CaretRepaintAsked());
}

// Only the blinker's firings hide and show the caret: a repaint for any other
// reason keeps it as it is, and a key shows it solid for a whole period.
TEST(EditorBlinker, OnlyTheTimerBlinksAndAKeyShowsTheCaretForAWholePeriod) {
    VirtualTime time;
    MonoEditor e(200, 4);
    e->SetCaretColor(Color::FromRGB(0xFF0000));
    e->SetText("abc\ndef");
    e->Event_GotFocus();
    e->SetCaretPos(5);
    const int h = e.LineHeight();
    auto caretPixels = [&] { return CountColour(e->Snapshot(), 0xFF0000, 0, 0, 200, 4 * h); };
    for (int pass = 0; pass < 3; ++pass)
        EXPECT_GT(caretPixels(), 0) << "repaint " << pass << " hid the caret";
    Ticks::AdvanceVirtualTime(501);
    EXPECT_EQ(caretPixels(), 0) << "the firing hides it";
    EXPECT_EQ(caretPixels(), 0) << "and a repaint keeps it hidden";
    e->Event_KeyDown(std::string(1, Keys::Right));
    EXPECT_GT(caretPixels(), 0) << "a key shows it";
    Ticks::AdvanceVirtualTime(499);
    EXPECT_GT(caretPixels(), 0) << "for a whole period from the key";
    Ticks::AdvanceVirtualTime(2);
    EXPECT_EQ(caretPixels(), 0);
    // Read-only: no blinking and no caret, however often it is painted.
    e->SetReadOnly(true);
    EXPECT_EQ(caretPixels(), 0);
    EXPECT_EQ(caretPixels(), 0);
}
