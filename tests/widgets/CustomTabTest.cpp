/*
 * Checks the tabs of a tab strip, their small close button and the skin pictures they are drawn
 * with, by lengths, return values and single pixels. Facing 0 measures a tab's length as its
 * width, facing 2 as its height. A change of length or caption builds new pictures, so comparing
 * picture pointers tells a rebuild from a call that did nothing. Pointer input goes in the order
 * move, press, drag, release, because a click on the close box needs the move first. The colour
 * scheme is shared state, so the test that changes it puts it back.
 */
#include "widgets/CustomTab.h"
#include "WidgetTestSupport.h"
#include "platform/Exceptions.h"
#include "platform/gui/ColorScheme.h"
#include "widgets/LittleMiscButton.h"
#include "widgets/TabSkins.h"

#include <gtest/gtest.h>

// The skins drawn by tools/draw_widget_pictures.py: thickness 25, ends and
// overlap 12, close box 14 x 14.
namespace {
constexpr int T = 25, END = 12, BOX = 14;

PicturePtr SolidPicture(int w, int h, Color c) {
    auto p = std::make_shared<Picture>(w, h);
    p->GetGraphics().ForeColor = c;
    p->GetGraphics().FillRect(0, 0, w, h);
    return p;
}
} // namespace

TEST(TabSkins, TheShippedPicturesHaveTheSizesTheLayoutExpects) {
    EXPECT_NO_THROW(TabSkins::CheckAll());
    // The background takes 25 rows and leaves 5 for the separator; the strips painted further down
    // are 30 high and hold both.
    EXPECT_EQ(TabSkins::tabBackground()->Height() + TabSkins::tabSeparator()->Height(), 30);
    EXPECT_EQ(TabSkins::tabBackground()->Height(), T);
    EXPECT_EQ(TabSkins::leftTabOutline()->Width(), END);
    EXPECT_EQ(TabSkins::rightTabOutline()->Width(), END);
    EXPECT_EQ(TabSkins::closeBoxData()->Width(), BOX);
    // This mask lies the other way round from the outlines above: 25 wide and 12 high.
    EXPECT_EQ(TabSkins::leftTabMaskE()->Width(), T);
    EXPECT_EQ(TabSkins::leftTabMaskE()->Height(), END);
}

TEST(CustomTab, NaturalLengthAddsOutlinesIconCloseBoxCaptionAndSeven) {
    int64_t text = CustomTab::measureText("Database", 11, "System");
    EXPECT_GT(text, 40);
    EXPECT_EQ(CustomTab::measureText("", 11, "System"), 0);
    // With an empty caption the two ends and the seven give 24 + 7 = 31. A close box counts twice
    // its own width and makes it 59; an icon makes it 47.
    struct Case {
        const char* caption;
        bool icon, close;
        int64_t expect;
    } cases[] = {
        {"", false, false, 2 * END + 7},
        {"", false, true, 2 * END + 2 * BOX + 7},
        {"", true, false, 2 * END + 16 + 7},
        {"Database", true, true, 2 * END + 16 + 2 * BOX + text + 7},
    };
    for (auto& c : cases) {
        // The icon passed in is 8 x 8, yet 16 is expected for it: the length reserves a fixed icon
        // width, whatever the picture's size.
        CustomTab tab(c.caption, c.icon ? SolidPicture(8, 8, Color(255, 0, 0)) : nullptr, c.close,
                      0, "");
        EXPECT_EQ(tab.NaturalLength(), c.expect) << c.caption << c.icon << c.close;
        EXPECT_EQ(tab.width(), c.expect) << "built at its natural length";
        EXPECT_EQ(tab.height(), T);
    }
}

TEST(CustomTab, AGivenLengthStaysBetweenEightyAndTheNaturalLength) {
    CustomTab wide("A caption long enough to pass two hundred pixels", false, 0);
    int64_t natural = wide.NaturalLength();
    ASSERT_GT(natural, 200);
    CustomTab narrow("", false, 0); // natural 31
    // The floor of 80 wins over the natural length: with a natural 31, a request for 120 comes to
    // 80 and so does one for 40. The floor belongs to the setter, since a newly built tab may be
    // shorter, as the empty one at 31 is.
    struct Case {
        CustomTab* tab;
        int64_t size, expect;
    } cases[] = {{&wide, 50, 80},
                 {&wide, 150, 150},
                 {&wide, natural + 300, natural},
                 {&narrow, 120, 80},
                 {&narrow, 40, 80}};
    for (auto& c : cases) {
        c.tab->SetWidth(c.size);
        EXPECT_EQ(c.tab->width(), c.expect) << c.size;
    }
    // A request that comes to the same length keeps the very same pictures.
    wide.SetWidth(80);
    // A request for 50 comes to 80 again, so these three pointers must survive it. A request for
    // 81 is one pixel more and must give a new picture.
    PicturePtr pic = wide.TabPicture(), data = wide.TabData(), overlay = wide.HitOverlay();
    wide.SetWidth(50);
    EXPECT_EQ(wide.TabPicture(), pic);
    EXPECT_EQ(wide.TabData(), data);
    EXPECT_EQ(wide.HitOverlay(), overlay);
    wide.SetWidth(81);
    EXPECT_NE(wide.TabPicture(), pic);
    // Vertical facings measure the length as the height.
    CustomTab east("Tables", true, 2);
    EXPECT_EQ(east.width(), T);
    EXPECT_EQ(east.height(), east.NaturalLength());
    // Ends, close box and the seven make 24 + 28 + 7 = 59, so 90 stays below the natural length as
    // long as the caption measures more than 31.
    east.SetHeight(90);
    EXPECT_EQ(east.height(), 90);
}

TEST(CustomTab, CaptionAndIconRulesOfTheSetters) {
    CustomTab tab("Table", false, 0);
    PicturePtr pic = tab.TabPicture();
    tab.SetCaption("TABLE"); // same text in another case: nothing at all
    EXPECT_EQ(tab.caption(), "Table");
    EXPECT_EQ(tab.TabPicture(), pic);
    tab.SetCaption("Tabla"); // same length, other text: rebuilt
    EXPECT_EQ(tab.caption(), "Tabla");
    EXPECT_NE(tab.TabPicture(), pic);

    PicturePtr small = SolidPicture(16, 16, Color(0, 255, 0));
    tab.SetIcon(small);
    EXPECT_EQ(tab.icon(), small);
    PicturePtr odd = SolidPicture(17, 10, Color(0, 0, 255));
    // A picture that is not 16 x 16 is drawn into a new one of that size, so the getter returns
    // another pointer. Here row 0 is left uncovered, while row 8 has the blue.
    tab.SetIcon(odd);
    ASSERT_NE(tab.icon(), odd);
    EXPECT_EQ(tab.icon()->Width(), 16);
    EXPECT_EQ(tab.icon()->Height(), 16);
    EXPECT_EQ(tab.icon()->Opacity(8, 0), 0) << "uncovered rows are transparent";
    EXPECT_EQ(tab.icon()->Pixel(8, 8), Color(0, 0, 255));

    tab.SetCloseBox(true);
    ASSERT_TRUE(tab.CloseBoxButton());
    // To the right of the box's left edge lie its own 14 pixels and the end's 12. Down, (25 - 14)
    // / 2 is 5 in integers, and the added 1 makes 6.
    EXPECT_EQ(tab.CloseBoxButton()->x, tab.width() - END - BOX);
    EXPECT_EQ(tab.CloseBoxButton()->y, (T - BOX) / 2 + 1);
    tab.SetCloseBox(false);
    EXPECT_FALSE(tab.closeBox());
}

TEST(CustomTab, CloseBoxPlacesForTheVerticalFacings) {
    CustomTab east("Tables", true, 2), west("Tables", true, 3);
    EXPECT_EQ(east.CloseBoxButton()->x, (T - BOX) / 2);
    EXPECT_EQ(east.CloseBoxButton()->y, east.height() - END - BOX);
    // The two facings differ both ways: this box sits at 6 across and 12 from the top, the other
    // at 5 across and at the bottom, before the end's 12.
    EXPECT_EQ(west.CloseBoxButton()->x, (T - BOX) / 2 + 1);
    EXPECT_EQ(west.CloseBoxButton()->y, END);
    // Tabs of one facing group share their outline pictures.
    EXPECT_EQ(CustomTab::leftOutline(0), CustomTab::leftOutline(2));
    EXPECT_NE(CustomTab::leftOutline(0), CustomTab::leftOutline(1));
    // A number that is no facing gives null and does not throw, so a caller with an unchecked
    // number must test the result.
    EXPECT_EQ(CustomTab::rightOutline(5), nullptr);
}

TEST(CustomTab, HitCountsBothEdgesOnlyForVisibleEnabledTabs) {
    CustomTab tab("Hit", false, 0);
    tab.SetX(100);
    tab.SetY(3);
    int64_t right = 100 + tab.width(), bottom = 3 + T;
    struct Case {
        int64_t x, y;
        bool hit;
    } cases[] = {{100, 3, true},
                 {right, bottom, true},
                 {right + 1, 10, false},
                 {99, 10, false},
                 {150, bottom + 1, false}};
    for (auto& c : cases) {
        EXPECT_EQ(tab.mouseDown(c.x, c.y), c.hit) << c.x << "," << c.y;
        // The release ends the press; without it the next case would begin with the tab still held
        // down.
        tab.mouseUp(c.x, c.y);
    }
    tab.visible = false;
    EXPECT_FALSE(tab.mouseDown(120, 10));
    // Made visible again so that the next refusal can come from the enabled flag alone.
    tab.visible = true;
    tab.enabled = false;
    EXPECT_FALSE(tab.mouseDown(120, 10));
}

TEST(CustomTab, PressAndCloseBoxProtocol) {
    CustomTab tab("Closing", true, 0);
    const LittleMiscButton& box = *tab.CloseBoxButton();
    // The box's position counts from the tab's own corner. The tab is not moved in this test, so
    // the same numbers serve as pointer positions.
    int64_t bx = box.x + 3, by = box.y + 3;

    // Over the box, press, release: a click on the close box.
    EXPECT_TRUE(tab.mouseMove(bx, by));
    // The move before this press is needed: it marks the pointer as over the box, and the release
    // goes by that mark when it reports a click.
    EXPECT_TRUE(tab.mouseDown(bx, by));
    EXPECT_TRUE(tab.isClosing());
    EXPECT_TRUE(tab.mouseUp(bx, by));
    EXPECT_FALSE(tab.isClosing());

    // Pressed on the box, dragged off, released: nothing.
    tab.mouseMove(bx, by);
    tab.mouseDown(bx, by);
    EXPECT_TRUE(tab.mouseDrag(5, 5)) << "leaving the box changes its look";
    EXPECT_FALSE(tab.mouseDrag(6, 5));
    // This tells where the press began, not where the pointer is now, so it holds through the drag
    // until the release.
    EXPECT_TRUE(tab.isClosing());
    EXPECT_FALSE(tab.mouseUp(6, 5));
    EXPECT_FALSE(tab.isClosing());

    // The body: no pressed look until the first drag; release inside or out.
    tab.mouseMove(5, 5);
    EXPECT_TRUE(tab.mouseDown(5, 5));
    EXPECT_FALSE(tab.IsPressedLook());
    EXPECT_TRUE(tab.mouseDrag(6, 6));
    EXPECT_TRUE(tab.IsPressedLook());
    // A drag reports whether the look changed. The tab already looks pressed, so moving on inside
    // it gives false.
    EXPECT_FALSE(tab.mouseDrag(7, 6));
    EXPECT_TRUE(tab.mouseUp(7, 6));
    EXPECT_FALSE(tab.IsPressedLook());
    tab.mouseDown(5, 5);
    tab.mouseDrag(500, 6);
    EXPECT_FALSE(tab.mouseUp(500, 6));

    // A disabled tab still takes a press on its close box.
    tab.enabled = false;
    EXPECT_TRUE(tab.mouseDown(bx, by));
    EXPECT_FALSE(tab.mouseDrag(bx, by));
    // While the tab is disabled, a drag or a move over the box reports no change, although the
    // press was taken.
    EXPECT_FALSE(tab.mouseMove(bx, by));
}

TEST(CustomTab, PaintTintsUnselectedTabsAndSeparatesTheSelectedOne) {
    CustomTab tab("Paint", false, 0);
    tab.SetX(10);
    auto strip = std::make_shared<Picture>(200, 30);
    Graphics& g = strip->GetGraphics();
    // The tab's middle column as the strip counts it; taking off the 10 of SetX gives the column
    // in the tab's own picture. Row 23 still lies on the face, whose rows run from 0 to 24.
    int mx = 10 + int(tab.width()) / 2;
    tab.paint(g, true);
    Color selected = strip->Pixel(mx, 23);
    EXPECT_EQ(selected, tab.TabData()->Pixel(mx - 10, 23));
    // The top-most separator covers the strip's bottom rows beside the tab.
    EXPECT_EQ(RGBAt(strip, 11, 29), 0xEEEEEEu);
    EXPECT_EQ(RGBAt(strip, 10 + int(tab.width()) - 2, 27), 0xEEEEEEu);
    EXPECT_EQ(RGBAt(strip, 10 + int(tab.width()) - 1, 29), 0xFFFFFFu);

    auto other = std::make_shared<Picture>(200, 30);
    tab.paint(other->GetGraphics(), false);
    Color tinted = other->Pixel(mx, 23);
    EXPECT_LT(tinted.Red, selected.Red - 40);
    EXPECT_EQ(RGBAt(other, 11, 29), 0xFFFFFFu) << "no separator for an unselected tab";
    EXPECT_EQ(RGBAt(tab.HitOverlay(), 3, 3), 0u) << "the film is black again after paint";

    tab.enabled = false;
    auto disabled = std::make_shared<Picture>(200, 30);
    tab.paint(disabled->GetGraphics(), false);
    // Compared with the tinted enabled tab, not with the selected one: a disabled tab must come
    // out clearly brighter than that.
    EXPECT_GT(disabled->Pixel(mx, 23).Red, tinted.Red + 15);
    tab.visible = false;
    auto hidden = std::make_shared<Picture>(200, 30);
    // Even when painted as the selected tab, a hidden one must leave the strip blank.
    tab.paint(hidden->GetGraphics(), true);
    EXPECT_EQ(RGBAt(hidden, mx, 23), 0xFFFFFFu);
}

TEST(LittleMiscButton, PressMoveAndReleaseStates) {
    LittleMiscButton b(TabSkins::closeBoxData(), TabSkins::closeBoxMask(),
                       TabSkins::closeBoxMaskOver(), TabSkins::closeBoxMaskClicked());
    b.x = 10;
    b.y = 5;
    // For a button at 10, 5 with sides of 14 the far corner 24, 19 still counts, while column 25
    // is off it.
    EXPECT_TRUE(b.mouseDown(10 + BOX, 5 + BOX)) << "both edges count";
    EXPECT_FALSE(b.mouseDown(11 + BOX, 5));
    EXPECT_TRUE(b.mouseDown(12, 6));
    EXPECT_TRUE(b.isClicked());
    EXPECT_FALSE(b.isToggled()) << "pressed without a move before";
    // The answer tells whether the toggled flag changed, not where the pointer is. The clicked
    // flag is cleared by this move all the same, though the answer is false.
    EXPECT_FALSE(b.mouseMove(0, 0)) << "toggle was already off";
    EXPECT_FALSE(b.isClicked()) << "off the button the press ends";
    EXPECT_TRUE(b.mouseMove(12, 6));
    EXPECT_FALSE(b.isClicked()) << "only press or drag set it";
    // The release goes by the toggled flag and not by its own coordinates. It also clears the
    // flag, which is why a second release gives false.
    EXPECT_TRUE(b.mouseUp(-1, -1)) << "the pointer was over it: a click";
    EXPECT_FALSE(b.isToggled());
    EXPECT_FALSE(b.mouseUp(-1, -1));

    auto pic = std::make_shared<Picture>(40, 30);
    Graphics& g = pic->GetGraphics();
    g.ForeColor = Color(1, 2, 3);
    // The two numbers shift the drawing: a button at 10, 5 lands at 12, 6, so its middle is at 19,
    // 13. The caller's ForeColor must be the same afterwards.
    b.paint(g, 2, 1);
    EXPECT_EQ(g.ForeColor, Color(1, 2, 3));
    EXPECT_NE(RGBAt(pic, 12 + BOX / 2, 6 + BOX / 2), 0xFFFFFFu);
    b.visible = false;
    EXPECT_FALSE(b.mouseDown(12, 6));
    EXPECT_FALSE(b.mouseMove(12, 6));
    auto none = std::make_shared<Picture>(40, 30);
    b.paint(none->GetGraphics(), 0, 0);
    EXPECT_EQ(RGBAt(none, 10 + BOX / 2, 5 + BOX / 2), 0xFFFFFFu);
    EXPECT_THROW(LittleMiscButton(nullptr, nullptr, nullptr, nullptr), NilObjectException);
}

TEST(CustomTab, ACaptionFitsItsNaturalLengthWithoutACloseBox) {
    // The caption's width is fractional; the natural length must not round it
    // down, or the caption is cut to "Databa..." on its own tab. The tab with
    // a close box has room to spare, so its caption area is the reference.
    for (const char* caption : {"Database", "Album", "PlaylistTrack", "Invoice Line"}) {
        PicturePtr icon = SolidPicture(16, 16, Color(0, 0, 255));
        CustomTab bare(caption, icon, false, 0, "");
        CustomTab boxed(caption, icon, true, 0, "");
        // The caption starts after the end (12), the icon (16) and a gap (3), so it stops at 31
        // plus the text. The bare tab is 24 + 16 + 7 = 47 plus the text long, which leaves 16
        // pixels.
        int64_t captionEnd = END + 16 + 3 + CustomTab::measureText(caption, 11, "System");
        ASSERT_LE(captionEnd, bare.width());
        // Columns from captionEnd on are left out, because further right the bare tab runs into
        // its end while the longer one goes on to its close box.
        for (int x = 0; x < captionEnd; ++x)
            for (int y = 0; y < T; ++y)
                ASSERT_EQ(bare.TabData()->Pixel(x, y), boxed.TabData()->Pixel(x, y))
                    << caption << " at " << x << "," << y;
    }
}

// A caption that is a name from the file is measured and drawn with its
// escapes, in their colour; the caption itself stays the name.
TEST(CustomTab, CaptionsShowHiddenCharactersAsEscapes) {
    auto escapeColoured = [](const PicturePtr& pic) {
        int n = 0;
        for (int y = 0; y < pic->Height(); ++y)
            for (int x = 0; x < pic->Width(); ++x) {
                Color c = pic->Pixel(x, y);
                // Red and blue must both stand well above green. A pixel of 200, 60, 150 counts,
                // since 200 > 140 and 150 > 100; black, white and greys have equal channels and do
                // not.
                if (c.Red > c.Green + 80 && c.Blue > c.Green + 40)
                    ++n;
            }
        return n;
    };
    CustomTab spoof("rtl\u202Egnp.exe", false, 0);
    // The doubled backslash makes this the six typed characters of an escape, where the tab above
    // holds one hidden character. Both must come out equally long, but the typed one gets no
    // colour, so the two can be told apart.
    CustomTab escaped("rtl\\u202Egnp.exe", false, 0);
    CustomTab plain("rtlgnp.exe", false, 0);
    EXPECT_EQ(spoof.caption(), "rtl\u202Egnp.exe");
    EXPECT_EQ(spoof.NaturalLength(), escaped.NaturalLength());
    EXPECT_GT(spoof.NaturalLength(), plain.NaturalLength());
    EXPECT_GT(escapeColoured(spoof.TabData()), 5);
    EXPECT_EQ(escapeColoured(escaped.TabData()), 0);
    EXPECT_EQ(escapeColoured(plain.TabData()), 0);
}

// A tab that the strip gave less than its natural length keeps that length
// when a change of the colour scheme has it draw its face anew: at its
// natural length it would run under the tab beside it, which cuts its
// caption.
TEST(CustomTab, ASchemeChangeKeepsTheLengthTheStripGaveTheTab) {
    // A failed ASSERT returns from the test at once. The destructor puts the shared scheme back on
    // that way out too, so that later tests start from Light.
    struct Restore {
        ~Restore() { ColorScheme::SetChoice(ColorScheme::Choice::Light); }
    } restore;
    // Starting from Light makes both steps of the loop below, to Dark and back, real changes.
    ColorScheme::SetChoice(ColorScheme::Choice::Light);
    for (int facing : {0, 2}) {
        SCOPED_TRACE(facing);
        CustomTab tab("A caption long enough to pass two hundred pixels", true, facing);
        const auto length = [&] { return facing == 0 ? tab.width() : tab.height(); };
        // The natural length has to exceed 150, or the setter would cut the request and the test
        // would not have a shortened tab.
        ASSERT_GT(tab.NaturalLength(), 200);
        if (facing == 0)
            tab.SetWidth(150);
        else
            tab.SetHeight(150);
        auto strip = std::make_shared<Picture>(400, 400);
        tab.paint(strip->GetGraphics(), false);
        ASSERT_EQ(length(), 150);
        for (ColorScheme::Choice scheme : {ColorScheme::Choice::Dark, ColorScheme::Choice::Light}) {
            // Holding this pointer keeps the old picture alive, so a new one cannot be given the
            // same address and pass for it.
            const PicturePtr before = tab.TabData();
            ColorScheme::SetChoice(scheme);
            tab.paint(strip->GetGraphics(), true);
            EXPECT_NE(tab.TabData(), before) << "the face is drawn anew";
            EXPECT_EQ(length(), 150);
            EXPECT_TRUE(tab.closeBox());
        }
    }
}
