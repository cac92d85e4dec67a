// The key and mouse controllers on their own: what a key means, how typed
// keys group for undo, and the mouse gestures, without a control.
#include "editor/control/EditorKeyController.h"
#include "editor/control/EditorMouseController.h"
#include "platform/Ticks.h"
#include "platform/gui/Keys.h"

#include <gtest/gtest.h>

namespace {
// A clock the test sets, given back to the real one at the end.
struct TestClock {
    int64_t now = 1000;
    TestClock() {
        Ticks::SetClockForTesting([this] { return now; });
    }
    ~TestClock() { Ticks::SetClockForTesting(nullptr); }
};

std::string K(char code) {
    return std::string(1, code);
}
} // namespace

TEST(EditorKeyController, ClassifiesKeys) {
    using C = EditorKeyController::Command;
    const struct {
        std::string key;
        bool ctrl, alt, tabIsText;
        C want;
    } cases[] = {
        {K(Keys::Backspace), false, false, true, C::DeleteBackward},
        {K(Keys::Delete), true, false, true, C::DeleteForward}, // modifiers do not matter
        {K(Keys::Left), false, true, true, C::CaretLeft},
        {K(Keys::Right), false, false, true, C::CaretRight},
        {K(Keys::Up), true, false, true, C::CaretUp},
        {K(Keys::Down), false, false, true, C::CaretDown},
        {K(Keys::PageUp), false, false, true, C::PageUp},
        {K(Keys::PageDown), false, false, true, C::PageDown},
        {K(Keys::Home), false, false, true, C::Home},
        {K(Keys::End), true, false, true, C::End},
        {"s", true, false, true, C::Shortcut},
        {"S", true, true, true, C::Type}, // Ctrl+Alt is no shortcut (AltGr)
        {"a", false, false, true, C::Type},
        {"\xC3\xA9", false, false, true, C::Type},
        {K(Keys::Return), false, false, false, C::Type},
        {K(Keys::Enter), false, false, false, C::Type},
        {K(Keys::Tab), false, false, true, C::Type},
        {K(Keys::Tab), false, false, false, C::Ignored},
        {K(Keys::Escape), false, false, true, C::Ignored},
        {K(Keys::F1), false, false, true, C::Ignored},
        {"", false, false, true, C::Ignored},
    };
    for (const auto& c : cases)
        EXPECT_EQ(EditorKeyController::Classify(c.key, c.ctrl, c.alt, c.tabIsText), c.want)
            << int(c.key.empty() ? 0 : c.key[0]) << " ctrl " << c.ctrl << " alt " << c.alt;
}

TEST(EditorKeyController, TypedKeysGroupUntilTheRunChangesOrLasts) {
    TestClock clock;
    TextDocumentPtr d = TextDocument::Create();
    EditorKeyController keys(*d);
    keys.StartTyping();
    const int64_t first = d->CurrentEventID;
    EXPECT_EQ(first, 1000);
    clock.now += 10;
    keys.StartTyping(); // the same run
    EXPECT_EQ(d->CurrentEventID, first);
    clock.now += 1;
    keys.StartDeleting(); // deleting starts a run of its own
    EXPECT_EQ(d->CurrentEventID, 1011);
    EXPECT_FALSE(keys.Typing());
    clock.now += EditorKeyController::kGroupTicks + 1;
    keys.StartDeleting(); // a run that lasted too long ends
    EXPECT_EQ(d->CurrentEventID, clock.now);
    keys.EndRun(); // a caret move or a history step
    EXPECT_EQ(d->CurrentEventID, 0);
    clock.now += 1;
    keys.StartDeleting();
    EXPECT_EQ(d->CurrentEventID, clock.now);
}

TEST(EditorMouseController, TellsDragsAndClickSeries) {
    EditorMouseController m;
    m.Pressed(100, 50);
    EXPECT_FALSE(m.IsDrag(103, 53));
    EXPECT_TRUE(m.IsDrag(104, 50));
    EXPECT_TRUE(m.IsDrag(100, 46));

    const int64_t interval = 30;
    // The first release is no double click; one soon after, near it, is;
    // a third one, soon and near, is a triple click.
    EXPECT_FALSE(m.TripleClick(10, 10, 100, interval));
    EXPECT_FALSE(m.DoubleClick(10, 10, 100, interval));
    EXPECT_FALSE(m.TripleClick(12, 12, 110, interval));
    EXPECT_TRUE(m.DoubleClick(12, 12, 110, interval));
    EXPECT_TRUE(m.TripleClick(14, 14, 120, interval));
    // After a triple click the series starts over.
    EXPECT_FALSE(m.TripleClick(14, 14, 121, interval));

    // Too far away, or too late, is no double click.
    EXPECT_FALSE(m.DoubleClick(100, 100, 200, interval));
    EXPECT_FALSE(m.DoubleClick(105, 100, 201, interval));
    EXPECT_FALSE(m.DoubleClick(105, 100, 300, interval));
    // A release that was no click of the series ends it.
    EXPECT_TRUE(m.DoubleClick(105, 100, 301, interval));
    m.EndClickSeries();
    EXPECT_FALSE(m.TripleClick(105, 100, 302, interval));

    // Scroll steps of a drag beyond the edges come at most every few ticks.
    EXPECT_TRUE(m.ScrollStepDue(100));
    EXPECT_FALSE(m.ScrollStepDue(100 + EditorMouseController::kScrollStepTicks));
    EXPECT_TRUE(m.ScrollStepDue(101 + EditorMouseController::kScrollStepTicks));
}
