/*
 * Drives the action bar with simulated presses, drags, moves and keys and compares what it
 * reports, how wide it becomes and which pixels it paints. The fixture sets the button flags and
 * handlers first and opens the bar afterwards, because opening is when the flags turn into width
 * limits. Each handler appends a word to one shared log, so a test reads both which events came
 * and in what order. Nearly all positions rest on one layout: fixed buttons first, in the order
 * add, remove, action, then custom buttons, each 30 pixels wide and with no gap left for an absent
 * one.
 */
#include "widgets/ActionBar.h"
#include "WidgetTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {
// A picture of one colour, so that a test can tell from a single pixel whether the picture was
// drawn, scaled or masked.
PicturePtr Solid(int w, int h, Color c) {
    auto p = std::make_shared<Picture>(w, h);
    p->GetGraphics().ForeColor = c;
    p->GetGraphics().FillRect(0, 0, w, h);
    return p;
}

// A shown bar whose events are written to a log.
struct Bar : Shown<ActionBar> {
    std::vector<std::string> log;
    // The handlers capture this, so a Bar has to stay where it was built. A custom button logs its
    // own identifier, which lets a test tell it from the fixed buttons' words.
    explicit Bar(bool add, bool remove, bool action, bool grip = false) {
        control->hasAddButton = add;
        control->hasRemovebutton = remove;
        control->hasActionMenu = action;
        control->hasResizeThumb = grip;
        control->AddButtonPressed = [this] { log.push_back("add"); };
        control->RemoveButtonPressed = [this] { log.push_back("remove"); };
        control->ActionButtonAction = [this] { log.push_back("action"); };
        control->CustomButtonPressed = [this](const std::string& id) { log.push_back(id); };
        control->Resized = [this](int64_t d) { log.push_back("resized " + std::to_string(d)); };
    }
    ActionBar& b() { return *control; }
    // A press and release at one point with no drag between. Tests that need to know whether the
    // bar claimed the press call Event_MouseDown themselves, as this drops the answer.
    void Click(int x, int y) {
        SimulatedInput::MouseDown(b(), x, y);
        SimulatedInput::MouseUp(b(), x, y);
    }
};
} // namespace

// Three fixed and three custom buttons take 6 * 30 = 180 pixels and give a minimum of 210. With no
// button or two, the minimum is 120, so the 100 from the layout is raised in each case. A width or
// maximum below the minimum is lifted to it: width 150 and maximum 0 both become 210. Larger
// values such as 204 and 600 are kept.
TEST(ActionBar, OpenSettlesHeightAndWidthLimits) {
    struct Case {
        bool add, remove, action;
        int customInOpen;
        int width;
        int64_t layoutMax;
        int64_t expectMin, expectWidth, expectMax;
    } cases[] = {
        {false, false, false, 0, 100, 0, 120, 120, 120},
        {true, false, true, 0, 204, 600, 120, 204, 600}, // the main window's bar
        {true, true, true, 3, 150, 0, 210, 210, 210},    // buttons added in Open count
    };
    for (auto& c : cases) {
        Bar f(c.add, c.remove, c.action);
        f.b().minimumWidth = 100;
        f.b().maximumWidth = c.layoutMax;
        // This handler runs inside f.Open below, before the limits are settled, which is why its
        // buttons count towards the minimum. It captures by reference, which holds because f and c
        // outlive that call.
        f.b().Open = [&] {
            for (int i = 0; i < c.customInOpen; ++i)
                f.b().AddButton(std::make_shared<ActionBarButton>("b", nullptr, nullptr, ""));
        };
        f.Open(0, 50, c.width, 30);
        // The bar was opened 30 high, yet its height is fixed at 22.
        EXPECT_EQ(f.b().Height(), 22);
        EXPECT_EQ(f.b().minimumWidth, c.expectMin);
        EXPECT_EQ(f.b().Width(), c.expectWidth);
        EXPECT_EQ(f.b().maximumWidth, c.expectMax);
        // A button added after Open shows at once but changes no width.
        f.b().AddButton(std::make_shared<ActionBarButton>("late", nullptr, nullptr, ""));
        EXPECT_EQ(f.b().minimumWidth, c.expectMin);
        EXPECT_EQ(f.b().Width(), c.expectWidth);
    }
}

// With all three fixed buttons, add answers up to x = 29, remove from 31 to 59, action from 61 and
// the custom button from 91. The separator columns 30, 60 and 120 belong to no button. The add
// button has no left limit, so -5 still hits it, and a press above the bar hits nothing.
TEST(ActionBar, PressesHitButtonsByTheirStrictColumns) {
    Bar f(true, true, true);
    f.Open(0, 0, 200, 22);
    f.b().AddButton(std::make_shared<ActionBarButton>("First", nullptr, nullptr, ""));
    struct Case {
        int x, y;
        bool claimed;
        const char* event; // after a release in place
    } cases[] = {
        {-5, 10, true, "add"},  {0, 10, true, "add"},     {29, 10, true, "add"},
        {30, 10, false, ""},    {31, 10, true, "remove"}, {59, 10, true, "remove"},
        {60, 10, false, ""},    {61, 10, true, "action"}, {91, 10, true, "First"},
        {120, 10, false, ""},   {150, 10, false, ""},     {15, -2, false, ""},
        {15, 400, true, "add"}, // below the bar still counts
    };
    for (auto& c : cases) {
        f.log.clear();
        // Called directly for its return value: false means that the bar did not take the press.
        // Such a press gets no release here.
        EXPECT_EQ(f.b().Event_MouseDown(c.x, c.y), c.claimed) << c.x << "," << c.y;
        if (c.claimed)
            f.b().Event_MouseUp(c.x, c.y);
        std::string got = f.log.empty() ? "" : f.log.back();
        EXPECT_EQ(got, c.event) << c.x << "," << c.y;
    }
}

// The release point is judged by the same columns as the press. Add has no left limit, so a
// release at -40 counts, and remove has no lower one, so a release at y = 90 counts. Leaving the
// button during the drag does no harm if the pointer is back on it at the end. Action differs: it
// reports on the press, so the later path does not matter.
TEST(ActionBar, AClickCountsOnlyWhenReleasedOverTheButtonItBeganOn) {
    Bar f(true, true, true);
    f.Open(0, 0, 200, 22);
    f.b().AddButton(std::make_shared<ActionBarButton>("Custom", nullptr, nullptr, ""));
    struct Case {
        const char* what;
        std::vector<std::pair<int, int>> path; // press, drags..., release point
        std::vector<std::string> events;
    } cases[] = {
        {"add, dragged off and released elsewhere", {{10, 10}, {100, 10}, {100, 10}}, {}},
        {"add, dragged off and back", {{10, 10}, {100, 10}, {12, 5}, {12, 5}}, {"add"}},
        {"remove dragged over add", {{40, 10}, {10, 10}, {10, 10}}, {}},
        {"add released left of the bar", {{10, 10}, {-40, 10}, {-40, 10}}, {"add"}},
        {"remove released below the bar", {{40, 10}, {45, 90}, {45, 90}}, {"remove"}},
        {"custom dragged off", {{100, 10}, {10, 10}, {10, 10}}, {}},
        {"custom", {{100, 10}, {101, 12}, {101, 12}}, {"Custom"}},
        {"action reports its press only", {{70, 10}, {150, 10}, {150, 10}}, {"action"}},
    };
    for (auto& c : cases) {
        f.log.clear();
        SimulatedInput::MouseDown(f.b(), c.path.front().first, c.path.front().second);
        // The first point was the press and the last is the release, so only the points between
        // them are drags. A path of three points gives one drag.
        for (size_t i = 1; i + 1 < c.path.size(); ++i)
            SimulatedInput::MouseDrag(f.b(), c.path[i].first, c.path[i].second);
        SimulatedInput::MouseUp(f.b(), c.path.back().first, c.path.back().second);
        EXPECT_EQ(f.log, c.events) << c.what;
    }
}

// The gear's press shows a menu, whose window takes the release: the next
// click, on any button, still counts (it once only ended the gear's press).
TEST(ActionBar, AClickAfterAPressWhoseReleaseWentElsewhereCounts) {
    Bar f(true, true, true);
    f.Open(0, 0, 200, 22);
    for (int round = 0; round < 3; ++round) {
        f.log.clear();
        SimulatedInput::MouseDown(f.b(), 70, 10);
        f.Click(40, 10);
        SimulatedInput::MouseDown(f.b(), 70, 10);
        f.Click(70, 10);
        // The first action comes from the press left without a release, remove from the full
        // click, the second action from the next lone press and the last from the click at 70. The
        // rounds repeat this on one bar, so a press state left over from one round would show in
        // the next.
        EXPECT_EQ(f.log, (std::vector<std::string>{"action", "remove", "action", "action"}))
            << "round " << round;
    }
}

TEST(ActionBar, TheGripResizesWithinTheLimitsAndReportsEachStep) {
    Bar f(true, false, true, true);
    f.b().maximumWidth = 260;
    f.Open(0, 0, 204, 22);
    // The refusal at 109 further down depends on this lower limit, so the test stops here if it
    // differs.
    ASSERT_EQ(f.b().minimumWidth, 120);
    auto& b = f.b();
    SimulatedInput::MouseMove(b, 195, 10); // over the grip
    SimulatedInput::MouseDown(b, 195, 10);
    SimulatedInput::MouseDrag(b, 205, 10); // 214
    SimulatedInput::MouseDrag(b, 205, 3);  // no horizontal movement: nothing
    // A refused step also leaves the reference point alone. The next drag to 250 is therefore
    // measured from 205, not 300: 214 + 45 = 259, which fits under 260.
    SimulatedInput::MouseDrag(b, 300, 10); // 309 > 260: refused, width stays 214
    EXPECT_EQ(b.Width(), 214);
    SimulatedInput::MouseDrag(b, 250, 10); // measured from 205: 259
    SimulatedInput::MouseDrag(b, 100, 10); // 109 < 120: refused
    SimulatedInput::MouseDrag(b, 150, 10); // from 250: 159
    SimulatedInput::MouseUp(b, 150, 10);
    EXPECT_EQ(b.Width(), 159);
    EXPECT_EQ(f.log, (std::vector<std::string>{"resized 10", "resized 45", "resized -100"}));
    // Refused steps and drags without horizontal movement report nothing, so a listener that adds
    // up the reports follows the width exactly: 204 + 10 + 45 - 100 = 159.
    int64_t sum = 10 + 45 - 100;
    EXPECT_EQ(sum, 159 - 204);

    // Off the grip again, a press there is a plain press on nothing.
    f.log.clear();
    // The grip moves with the right edge. At a width of 159, x = 120 lies left of it and past the
    // two buttons, which end at 60.
    SimulatedInput::MouseMove(b, 120, 10);
    EXPECT_FALSE(b.Event_MouseDown(120, 10));
    // The top row is not part of the grip.
    SimulatedInput::MouseMove(b, 155, 0);
    EXPECT_FALSE(b.Event_MouseDown(155, 0));
}

TEST(ActionBar, CustomButtonsShowTooltipsAndAreRemovedByIdentifier) {
    Bar f(false, true, false);
    f.Open(0, 0, 300, 22);
    auto& b = f.b();
    for (const char* id : {"Alpha", "beta", "BETA", "Gamma"})
        b.AddButton(std::make_shared<ActionBarButton>(id, nullptr, nullptr, std::string(id) + "!"));
    // Buttons stand at 30, 60, 90, 120 after the remove button.
    SimulatedInput::MouseMove(b, 45, 10);
    EXPECT_EQ(b.HelpTag(), "Alpha!");
    SimulatedInput::MouseMove(b, 130, 10);
    EXPECT_EQ(b.HelpTag(), "Gamma!");
    SimulatedInput::MouseMove(b, 200, 10);
    EXPECT_EQ(b.HelpTag(), "");
    // Identifiers are compared without regard to case and every match goes, so this one call
    // removes both beta and BETA. An identifier that matches nothing leaves the buttons as they
    // are.
    b.RemoveButton("Beta");
    EXPECT_EQ(b.CustomButtonCount(), 2u);
    b.RemoveButton("nothing");
    EXPECT_EQ(b.CustomButtonCount(), 2u);
    f.Click(75, 10); // Gamma moved to 60 .. 90
    EXPECT_EQ(f.log, (std::vector<std::string>{"Gamma"}));
    f.log.clear();
    EXPECT_FALSE(SimulatedInput::Key(b, "a")); // keys pass on
}

TEST(ActionBar, TextIsRepaintedEvenWhenUnchanged) {
    Bar f(true, false, false);
    f.Open(0, 0, 200, 22);
    f.b().SetText("12 rows");
    // Holding the first picture keeps it alive, so the new buffer cannot reuse its address and the
    // comparison of pointers below is reliable.
    PicturePtr first = f.b().BufferPicture();
    f.b().SetText("12 rows");
    EXPECT_NE(f.b().BufferPicture(), first);
    EXPECT_EQ(f.b().text(), "12 rows");
}

TEST(ActionBar, PaintsTheBandButtonsGlyphsAndGripAtTheirPixels) {
    Bar f(true, true, true, true);
    f.Open(0, 0, 150, 22);
    auto& b = f.b();
    b.AddButton(
        std::make_shared<ActionBarButton>("c", Solid(24, 24, Color(255, 0, 0)), nullptr, ""));
    PicturePtr p = b.Snapshot();
    // Glyph rows are counted from the bottom edge: the plus runs from H - 16 = 6 to H - 7 = 15,
    // with its light shadow one row lower at 16. The red picture of 24 by 24 fills 100 to 111
    // across and 5 to 16 down, so it was shrunk to 12 by 12.
    const int H = 22, W = 150;
    struct Px {
        int x, y;
        uint32_t rgb;
        const char* what;
    } normal[] = {
        {0, 0, 0xA5A4A5, "outline"},
        {W - 1, 10, 0xA5A4A5, "outline"},
        {140, 5, 0xFBFBFB, "upper band"},
        {140, 15, 0xE6E5E5, "lower band"},
        {30, 10, 0xA5A4A5, "add separator"},
        {29, 10, 0xF2F3F2, "light line"},
        {31, 10, 0xF2F3F2, "light line"},
        {15, H - 16, 0x222222, "plus"},
        {16, H - 7, 0x222222, "plus"},
        {11, H - 12, 0x222222, "plus"},
        {20, H - 11, 0x222222, "plus"},
        {15, H - 6, 0xF2F3F2, "plus shadow"},
        {12, H - 10, 0xF2F3F2, "plus shadow"},
        {41, H - 12, 0x222222, "minus"},
        {50, H - 10, 0xF2F3F2, "minus shadow"},
        {68, H - 12, 0x3F3E3F, "gear c"},
        {72, H - 12, 0xEEEEEE, "gear hub"},
        {69, H - 15, 0x828284, "gear f"},
        {69, H - 13, 0xB6B6B6, "gear body"},
        {82, H - 12, 0x828284, "arrow"},
        {84, H - 12, 0x323131, "arrow"},
        {84, H - 10, 0x828284, "arrow tip"},
        {100, 5, 0xFF0000, "custom icon"},
        {111, 16, 0xFF0000, "custom icon"},
        {W - 12, H - 16, 0x222222, "grip"},
        {W - 6, H - 7, 0x222222, "grip"},
        {W - 11, H - 6, 0xF2F3F2, "grip"},
    };
    for (auto& px : normal)
        EXPECT_EQ(RGBAt(p, px.x, px.y), px.rgb) << px.what << " at " << px.x << "," << px.y;

    // Pressed looks: the remove button while the press is over it, the action
    // button from its press until the release wherever the pointer goes.
    SimulatedInput::MouseDown(b, 40, 10);
    p = b.Snapshot();
    // A pressed button darkens both band halves and frames itself on its two separator columns, 30
    // and 60. The minus keeps its colour but loses its shadow, so row H - 10 shows the pressed
    // lower band instead.
    Px pressedRemove[] = {{35, 5, 0x969696, "pressed upper"}, {35, 15, 0x888888, "pressed lower"},
                          {30, 5, 0x707070, "left frame"},    {60, 5, 0x707070, "right frame"},
                          {59, 5, 0x999999, "inner line"},    {41, H - 12, 0x222222, "minus"},
                          {41, H - 10, 0x888888, "no shadow"}};
    for (auto& px : pressedRemove)
        EXPECT_EQ(RGBAt(p, px.x, px.y), px.rgb) << px.what;
    // The press is still held here; only the look follows the pointer. Remove turns normal as soon
    // as the pointer leaves it, unlike the action button below.
    SimulatedInput::MouseDrag(b, 140, 10);
    EXPECT_EQ(RGBAt(b.Snapshot(), 35, 5), 0xFBFBFBu) << "dragged off: normal look";
    SimulatedInput::MouseUp(b, 140, 10);

    SimulatedInput::MouseDown(b, 70, 10);
    SimulatedInput::MouseDrag(b, 140, 10);
    p = b.Snapshot();
    EXPECT_EQ(RGBAt(p, 65, 5), 0x969696u);
    // The gear has a pressed shade for each of its parts, for example 0xB6B6B6 to 0x808080 in the
    // body, while its arrow is painted the same in both states.
    EXPECT_EQ(RGBAt(p, 69, H - 13), 0x808080u) << "pressed gear body";
    EXPECT_EQ(RGBAt(p, 72, H - 12), 0x888888u) << "pressed hub";
    EXPECT_EQ(RGBAt(p, 69, H - 15), 0x606060u) << "pressed gear corner";
    EXPECT_EQ(RGBAt(p, 82, H - 12), 0x828284u) << "the arrow stays";
    SimulatedInput::MouseUp(b, 140, 10);
    EXPECT_EQ(RGBAt(b.Snapshot(), 65, 5), 0xFBFBFBu);
}

TEST(ActionBar, TextStartsTenPixelsAfterTheLastButton) {
    struct Case {
        int buttons;
        int start;
    } cases[] = {{0, 10}, {2, 70}};
    for (auto& c : cases) {
        Bar f(false, false, false);
        f.Open(0, 0, 300, 22);
        for (int i = 0; i < c.buttons; ++i)
            f.b().AddButton(std::make_shared<ActionBarButton>("x", nullptr, nullptr, ""));
        f.b().SetText("Tables");
        PicturePtr p = f.b().Snapshot();
        int first = -1;
        // Columns are searched from the left for the first dark pixel. The rows leave out the
        // outline, and the limit on x skips the buttons: with two of them the search begins at 62.
        // The inner break ends only the row loop; the outer one stops because first is no longer
        // negative.
        for (int x = 0; x < 300 && first < 0; ++x)
            for (int y = 2; y < 20; ++y)
                if (p->Pixel(x, y).Red < 90 && x > c.buttons * 30 + 1) {
                    first = x;
                    break;
                }
        // The two pixels of play allow for the blank edge or soft first column of a letter. If no
        // text was painted, first is still -1 and this check fails.
        EXPECT_GE(first, c.start) << c.buttons;
        EXPECT_LE(first, c.start + 2) << c.buttons;
    }
}

TEST(ActionBarButton, ComposesATwelvePixelIconOnEveryCall) {
    ActionBarButton none("n", nullptr, Solid(12, 12, Color(0, 0, 0)), "tip");
    // A mask alone makes no icon: without a picture the result is null.
    EXPECT_EQ(none.icon(), nullptr);
    EXPECT_EQ(none.tooltip(), "tip");
    none.SetTooltip("other");
    EXPECT_EQ(none.tooltip(), "other");

    // 24 x 24, left half red: shrunk to half size.
    auto big = Solid(24, 24, Color(0, 0, 255));
    big->GetGraphics().ForeColor = Color(255, 0, 0);
    big->GetGraphics().FillRect(0, 0, 12, 24);
    // 6 x 12 mask, left column white (transparent): stretched to double width.
    auto mask = Solid(6, 12, Color(0, 0, 0));
    mask->GetGraphics().ForeColor = Color(255, 255, 255);
    mask->GetGraphics().FillRect(0, 0, 1, 12);
    ActionBarButton b("b", big, mask, "");
    PicturePtr icon = b.icon();
    ASSERT_TRUE(icon);
    EXPECT_EQ(icon->Width(), 12);
    EXPECT_EQ(icon->Height(), 12);
    // Halving the picture puts the border between red and blue at 12 / 2 = 6, so column 5 is red
    // and column 6 blue, with no blending between them.
    EXPECT_EQ(RGBAt(icon, 5, 5), 0xFF0000u);
    EXPECT_EQ(RGBAt(icon, 6, 5), 0x0000FFu);
    // Doubling the mask spreads its white column 0 over columns 0 and 1, which become transparent;
    // column 2 is the first opaque one.
    EXPECT_EQ(icon->Opacity(1, 3), 0);
    EXPECT_EQ(icon->Opacity(2, 3), 255);
    // The earlier icon is still held, so a different pointer proves that a new picture was made.
    EXPECT_NE(b.icon(), icon);
}

TEST(ActionBar, TakesItsSettingsFromLayoutData) {
    using namespace Layout;
    // This bar is never opened, so the values stay as the layout gives them: the minimum remains
    // 100 and is not raised to 120.
    ActionBar bar;
    Apply(bar, {{"hasAddButton", Bool(true)},
                {"hasActionMenu", Bool(true)},
                {"hasResizeThumb", Bool(true)},
                {"hasRemovebutton", Bool(false)},
                {"minimumWidth", Int(100)},
                {"maximumWidth", Int(600)},
                {"text", Str("")},
                {"DoubleBuffer", Bool(false)},
                {"AllowFocus", Bool(false)},
                {"Width", Int(204)}});
    EXPECT_TRUE(bar.hasAddButton && bar.hasActionMenu && bar.hasResizeThumb);
    EXPECT_FALSE(bar.hasRemovebutton);
    EXPECT_EQ(bar.minimumWidth, 100);
    EXPECT_EQ(bar.maximumWidth, 600);
    EXPECT_EQ(bar.Width(), 204);
    EXPECT_FALSE(bar.AcceptFocus());
}
