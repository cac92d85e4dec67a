// One Open and one Paint per control: a widget that handles them raises the
// inherited events, so a handler attached through a base-class reference
// fires as one attached through the widget itself.
#include "WidgetTestSupport.h"
#include "widgets/ActionBar.h"
#include "widgets/BufferedCanvas.h"
#include "widgets/CustomTabPanelTabs.h"
#include "widgets/SourceList.h"
#include "widgets/StatusBar.h"

#include <gtest/gtest.h>

namespace {
// Attaches Open and Paint through the Canvas and Control bases.
template <class C> void AttachThroughBases(C& c, int& opens, int& paints) {
    Control& asControl = c;
    Canvas& asCanvas = c;
    asControl.Open = [&opens] { ++opens; };
    asCanvas.Paint = [&paints](Graphics&, const std::vector<Rect>&) { ++paints; };
}

// Opens a shown C of the size with Open attached through the Control base:
// the handler fires once.
template <class C> void ExpectOpenThroughControl(const char* name, int width, int height) {
    SCOPED_TRACE(name);
    Shown<C> f;
    int opens = 0;
    Control& asControl = *f.control;
    asControl.Open = [&opens] { ++opens; };
    f.Open(0, 0, width, height);
    EXPECT_EQ(opens, 1);
}
} // namespace

TEST(EventConvention, HandlersAttachedThroughABaseFire) {
    {
        Shown<BufferedCanvas> f;
        int opens = 0, paints = 0;
        AttachThroughBases(*f.control, opens, paints);
        f.Open(0, 0, 50, 20);
        EXPECT_EQ(opens, 1);
        EXPECT_TRUE(f.control->RequiresBuffering()) << "buffered before Open is raised";
        int before = paints;
        f.control->Refresh(true);
        EXPECT_EQ(paints, before + 1) << "the buffer's paint is the one Paint";
    }
    {
        Shown<StatusBar> f;
        int opens = 0, paints = 0;
        AttachThroughBases(*f.control, opens, paints);
        f.Open(0, 0, 100, 20);
        f.control->Snapshot();
        EXPECT_EQ(opens, 1);
        EXPECT_GE(paints, 1) << "the bar draws, then raises Paint";
    }
    ExpectOpenThroughControl<ActionBar>("ActionBar", 100, 22);
    ExpectOpenThroughControl<SourceList>("SourceList", 150, 100);
    ExpectOpenThroughControl<CustomTabPanelTabs>("CustomTabPanelTabs", 200, 24);
}

TEST(EventConvention, PaintBringsTheAreaToRepaint) {
    Shown<Canvas> f;
    std::vector<Rect> seen;
    f.control->Paint = [&](Graphics&, const std::vector<Rect>& areas) { seen = areas; };
    f.Open(0, 0, 100, 60);
    f.control->RepaintRectNow(10, 20, 30, 5);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].Left, 10);
    EXPECT_EQ(seen[0].Top, 20);
    EXPECT_EQ(seen[0].Width, 30);
    EXPECT_EQ(seen[0].Height, 5);
    EXPECT_TRUE(seen[0].Intersects(Rect{0, 24, 100, 10}));
    EXPECT_FALSE(seen[0].Intersects(Rect{0, 25, 100, 10}));

    // A scheduled repaint of a caret's band brings only that band.
    seen.clear();
    f.control->RefreshRect(40, 30, 2, 15);
    SimulatedInput::ProcessEvents();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].Left, 40);
    EXPECT_EQ(seen[0].Top, 30);
    EXPECT_EQ(seen[0].Width, 2);
    EXPECT_EQ(seen[0].Height, 15);
}
