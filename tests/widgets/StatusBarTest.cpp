/*
 * These tests open a StatusBar in a window, or paint one into a picture with Snapshot, and check
 * its bounds, pixels and events. Layout checks read the control's bounds directly. Drawing checks
 * go through InkColumns, which finds where the text landed, and compare that with a width measured
 * by the same graphics. Repaint checks count Paint events, so the counters are set back to zero
 * after each step that paints for another reason.
 */
#include "widgets/StatusBar.h"
#include "WidgetTestSupport.h"
#include "platform/gui/Canvas.h"

#include <gtest/gtest.h>

namespace {
// The leftmost and rightmost columns with dark (text) pixels, or (-1, -1).
std::pair<int, int> InkColumns(const PicturePtr& p, int fromRow) {
    // Columns are scanned from left to right, so the first dark one fixes lo and the last one seen
    // stays in hi. Dark pixels in columns 5 and 9 alone give {5, 9}.
    int lo = -1, hi = -1;
    // Blue is not tested. A pixel of (0, 200, 0) fails on green, so the owner's mark drawn from
    // Paint in a later test does not count as text.
    for (int x = 0; x < p->Width(); ++x)
        for (int y = fromRow; y < p->Height(); ++y)
            if (p->Pixel(x, y).Red < 100 && p->Pixel(x, y).Green < 100) {
                if (lo < 0)
                    lo = x;
                hi = x;
            }
    return {lo, hi};
}
} // namespace

TEST(StatusBar, DocksAtTheFootOfItsWindowWhenItOpens) {
    struct Case {
        // Open asks for bounds of 60, 10, 120, 35. Docking replaces left, top and height, and the
        // width of 120 survives only without MatchWindowWidth.
        bool matchWidth;
        int expectWidth;
    } cases[] = {{true, 400}, {false, 120}};
    for (auto& c : cases) {
        Shown<StatusBar> f(400, 200);
        int opened = 0;
        f.control->Open = [&] {
            ++opened;
            EXPECT_EQ(f.control->Top(), 180); // docked before Open is raised
        };
        f.control->MatchWindowWidth = c.matchWidth;
        f.control->LockTop = false;
        f.Open(60, 10, 120, 35);
        EXPECT_EQ(opened, 1);
        EXPECT_EQ(f.control->Left(), 0);
        EXPECT_EQ(f.control->Height(), 20);
        EXPECT_EQ(f.control->Width(), c.expectWidth);
        EXPECT_TRUE(f.control->LockLeft && f.control->LockRight && f.control->LockBottom);
        // The window grows by 100 by 60. The bar stays at the foot, 260 - 20 = 240, and the locks
        // on both sides stretch it by 100 even when it did not match the window's width: 120
        // becomes 220.
        f.window->SetBounds(40, 40, 500, 260);
        SimulatedInput::ProcessEvents();
        EXPECT_EQ(f.control->Top(), 240) << c.matchWidth;
        EXPECT_EQ(f.control->Width(), c.expectWidth + 100) << c.matchWidth;
    }
}

TEST(StatusBar, DrawsThreeTopLinesAndItsTextByAlignment) {
    struct Case {
        // 0, 1 and 2 place the text left, centred and right. 7 is outside that range and must draw
        // no text at all, which InkColumns reports as -1.
        int64_t alignment;
        bool matchWidth;
    } cases[] = {{0, true}, {1, true}, {2, false}, {7, true}};
    for (auto& c : cases) {
        auto bar = std::make_shared<StatusBar>();
        bar->SetBounds(0, 0, 300, 20);
        bar->Alignment = c.alignment;
        bar->MatchWindowWidth = c.matchWidth;
        bar->SetText("Command completed successfully");
        int painted = 0;
        bar->Paint = [&](Graphics& g, const std::vector<Rect>&) {
            ++painted;
            g.ForeColor = Color(0, 200, 0); // an owner drawing over the bar
            g.FillRect(150, 10, 1, 1);
        };
        PicturePtr p = bar->Snapshot();
        EXPECT_EQ(painted, 1);
        // Column 299 is left out here because its look depends on MatchWindowWidth; it has its own
        // check below.
        for (int x : {0, 150, 298}) {
            EXPECT_EQ(RGBAt(p, x, 0), 0x969696u);
            EXPECT_EQ(RGBAt(p, x, 1), 0xBEBEBEu);
            EXPECT_EQ(RGBAt(p, x, 2), 0xE6E6E6u);
        }
        EXPECT_EQ(RGBAt(p, 299, 12) == 0xE6E6E6u, !c.matchWidth);
        // The owner's pixel must survive, so Paint has to be raised after the bar has drawn its
        // own background.
        EXPECT_EQ(RGBAt(p, 150, 10), 0x00C800u);

        Graphics measure = p->GetGraphics();
        int w = int(measure.StringWidth("Command completed successfully"));
        auto [lo, hi] = InkColumns(p, 3);
        switch (c.alignment) {
        case 0:
            EXPECT_GE(lo, 5);
            EXPECT_LE(lo, 7);
            break;
        case 1:
            // The few pixels of tolerance are for glyphs whose ink does not fill the measured
            // width.
            EXPECT_NEAR((lo + hi) / 2.0, 150, 3);
            break;
        case 2:
            EXPECT_LE(hi, 300 - 5);
            EXPECT_GE(hi, 300 - 5 - 3);
            EXPECT_NEAR(lo, 300 - 5 - w, 3);
            break;
        default:
            EXPECT_EQ(lo, -1);
        }
    }
}

// The pending text sits at the right end whatever the alignment; a long
// text stops short of it instead of running under it.
TEST(StatusBar, DrawsThePendingTextAtTheRightAndTheTextShortOfIt) {
    auto bar = std::make_shared<StatusBar>();
    bar->SetBounds(0, 0, 300, 20);
    bar->SetPendingText("2 pending changes");
    PicturePtr alone = bar->Snapshot();
    Graphics measure = alone->GetGraphics();
    const int w = int(measure.StringWidth("2 pending changes"));
    auto [lo, hi] = InkColumns(alone, 3);
    EXPECT_NEAR(lo, 300 - 5 - w, 3);
    EXPECT_LE(hi, 300 - 5);
    // 200 wide letters are far longer than the 300 pixel bar, so this text would run under the
    // pending one if it were not cut. With w = 100 the clear gap checked below is columns 186 to
    // 193.
    bar->SetText(std::string(200, 'W'));
    PicturePtr both = bar->Snapshot();
    // Between the two texts a gap stays clear.
    for (int x = 300 - 5 - w - 9; x < 300 - 5 - w - 1; ++x)
        for (int y = 3; y < 20; ++y)
            EXPECT_NE(RGBAt(both, x, y) & 0xFF, 0u) << x << "," << y;
    auto [lo2, hi2] = InkColumns(both, 3);
    EXPECT_GE(lo2, 5);
    EXPECT_LE(lo2, 7);
    EXPECT_EQ(hi2, hi);
    bar->SetPendingText("");
    EXPECT_EQ(bar->PendingText(), "");
    auto [lo3, hi3] = InkColumns(bar->Snapshot(), 3);
    EXPECT_GT(hi3, 300 - 5 - w - 9); // the text runs on to the edge again
    (void)lo3;
}

TEST(StatusBar, ATextEqualIgnoringCaseChangesNothingAndOnlyTheBarRepaints) {
    Shown<StatusBar> f(400, 200);
    auto neighbour = std::make_shared<Canvas>();
    int barPaints = 0, neighbourPaints = 0;
    f.control->Paint = [&](Graphics&, const std::vector<Rect>&) { ++barPaints; };
    neighbour->Paint = [&](Graphics&, const std::vector<Rect>&) { ++neighbourPaints; };
    f.window->AddControl(neighbour);
    neighbour->SetBounds(0, 0, 400, 100);
    f.Open(0, 0, 100, 20);
    // Opening the window paints both controls, and those paints must not count.
    barPaints = neighbourPaints = 0;

    f.control->SetText("Command completed successfully");
    SimulatedInput::ProcessEvents();
    EXPECT_EQ(barPaints, 1);
    PicturePtr before = f.control->Snapshot();
    // Snapshot raises Paint as well, so the counter is cleared again before the texts that differ
    // only in case.
    barPaints = 0;
    for (const char* same : {"COMMAND COMPLETED SUCCESSFULLY", "command completed successfully",
                             "Command completed successfully"}) {
        f.control->SetText(same);
        SimulatedInput::ProcessEvents();
    }
    EXPECT_EQ(barPaints, 0);
    PicturePtr after = f.control->Snapshot();
    for (int x = 0; x < 300; ++x)
        for (int y = 3; y < 20; ++y)
            ASSERT_EQ(before->Pixel(x, y), after->Pixel(x, y)) << "the old text stays";
    barPaints = 0;
    f.control->SetText("1: SQL logic error");
    SimulatedInput::ProcessEvents();
    EXPECT_EQ(barPaints, 1);
    // The neighbour covers rows 0 to 99 and the bar starts at 180, so no repaint of the bar needs
    // to touch it.
    EXPECT_EQ(neighbourPaints, 0);
}

TEST(StatusBar, AReleaseAfterAPressRaisesClickedEvenOutside) {
    Shown<StatusBar> f;
    f.Open(0, 0, 100, 20);
    int clicks = 0;
    f.control->Clicked = [&] { ++clicks; };
    SimulatedInput::MouseDown(*f.control, 10, 10);
    SimulatedInput::MouseDrag(*f.control, 10, -50);
    SimulatedInput::MouseUp(*f.control, 10, -50);
    EXPECT_EQ(clicks, 1);
}

TEST(StatusBar, TakesItsSettingsFromLayoutData) {
    using namespace Layout;
    StatusBar bar;
    Apply(bar, {{"Alignment", Int(2)},
                {"DefaultHeight", Int(24)},
                {"DefaultLeft", Int(3)},
                {"MatchWindowWidth", Bool(false)},
                {"Transparent", Bool(true)}});
    EXPECT_EQ(bar.Alignment, 2);
    EXPECT_EQ(bar.DefaultHeight, 24);
    EXPECT_EQ(bar.DefaultLeft, 3);
    EXPECT_FALSE(bar.MatchWindowWidth);
    EXPECT_TRUE(bar.Transparent);
}
