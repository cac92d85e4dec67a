// The colour scheme chosen in the Preferences window reaches every control
// the program draws itself in every open window at once: each control is
// painted (offscreen) and its pixels read back against the scheme's
// palette. Following the desktop, a change of the desktop's palette while
// the program runs does the same.
#include "MainWindowFixture.h"

#include "dialogs/PreferencesWindow.h"
#include "editor/control/CodeEditField.h"
#include "pages/DiagramScreen.h"
#include "pages/SQLEditorScreen.h"
#include "pages/TableDetailsScreen.h"
#include "platform/gui/ColorScheme.h"

#include <QApplication>
#include <QImage>
#include <QPalette>
#include <QWidget>

namespace {

using Palette = ColorScheme::Palette;

// The grab renders the widget into an image without reading the screen. A control with no native
// widget gives a null image, for which W and H are 0.
QImage Shot(Control& control) {
    QWidget* widget = control.NativeWidget();
    return widget ? widget->grab().toImage() : QImage();
}

// The image's size and pixels in layout pixels (a grab at a scale factor
// holds more).
int W(const QImage& image) {
    return int(image.deviceIndependentSize().width());
}
int H(const QImage& image) {
    return int(image.deviceIndependentSize().height());
}
// Reads the middle of a layout pixel: x = 3 lands on device column 3 at scale 1 and on int(3.5 *
// 2) = 7 at scale 2. The mask drops alpha so that the result compares with a palette colour's
// RGB().
uint32_t At(const QImage& image, int x, int y) {
    const double scale = image.devicePixelRatio();
    return image.pixel(int((x + 0.5) * scale), int((y + 0.5) * scale)) & 0xFFFFFF;
}

// The pixels of the colour, or (with a tolerance) near it: the cores of
// anti-aliased glyphs.
int Count(const QImage& image, Color colour, int tolerance = 0) {
    int n = 0;
    // This walks device pixels, not layout pixels, so a scale factor of 2 gives about four times
    // the count. Callers therefore test only for a minimum.
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c(image.pixel(x, y));
            // The comparison adds 1 or 0. The tolerance holds for each channel by itself: with 12,
            // a red of 100 accepts 88 to 112, and one channel outside its range rejects the pixel.
            n += std::abs(c.red() - colour.Red) <= tolerance &&
                 std::abs(c.green() - colour.Green) <= tolerance &&
                 std::abs(c.blue() - colour.Blue) <= tolerance;
        }
    return n;
}

double MeanLightness(const QImage& image) {
    double sum = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            sum += QColor(image.pixel(x, y)).lightnessF();
    // The divisor is at least 1, so an empty image gives 0 instead of a division by zero.
    return sum / std::max(1, image.width() * image.height());
}

class ColorSchemeTest : public MainWindowTest {
protected:
    void SetUp() override {
        MainWindowTest::SetUp();
        // The tests cast tab pages to SQLEditorScreen and TableDetailsScreen, so the fixture must
        // make the real pages.
        mPages->RealSQLEditorPages = true;
        mPages->RealTableDetailsScreens = true;
        PreferencesModule::AppPrefs->Load("Orvane");
    }
    void TearDown() override {
        Window::SetModalHandlerForTesting(nullptr);
        // The choice is static state that outlives a window. A test that ends in Dark would
        // otherwise hand it to the next one, which expects to start by following the desktop.
        ColorScheme::SetChoice(ColorScheme::Choice::FollowDesktop);
        MainWindowTest::TearDown();
    }

    // Chooses the scheme in Edit > Preferences... and presses OK.
    void Choose(Window& w, const std::string& scheme) {
        bool shown = false;
        // The handler has to be in place before the menu item is chosen, because it does the
        // user's part while the window is modal. An ASSERT inside it leaves only the lambda, not
        // Choose or the test.
        Window::SetModalHandlerForTesting([&](Window& modal) {
            auto* prefs = dynamic_cast<PreferencesWindow*>(&modal);
            ASSERT_TRUE(prefs);
            shown = true;
            modal.Show();
            PopupMenu& menu = *prefs->ColorSchemeMenu();
            for (int i = 0; i < menu.ListCount(); ++i)
                if (menu.List(i) == scheme)
                    menu.SetListIndex(i);
            // If no entry matched, the index was never set, and this stops before OK is pressed.
            ASSERT_EQ(menu.Text(), scheme);
            GuiTest::Click(*prefs->OKButton());
        });
        EXPECT_TRUE(GuiTest::ChooseMenuItem(w, "EditMenu", "EditPreferences"));
        EXPECT_TRUE(shown);
        // The handler refers to locals of this call, so it must not outlast it.
        Window::SetModalHandlerForTesting(nullptr);
        GuiTest::ProcessEvents();
    }

    // The window's controls as they are painted now, in the palette's
    // colours.
    void ExpectPainted(MainWindow& w, const Palette& p) {
        const QImage list = Shot(*w.DBSourceList());
        const uint32_t listCorner = At(list, W(list) - 8, H(list) - 8);
        // Either list background passes, so the check does not depend on which of the two windows
        // is active.
        EXPECT_TRUE(listCorner == p.listBack.RGB() || listCorner == p.listBackInactive.RGB())
            << std::hex << listCorner;

        const QImage bar = Shot(*w.DBActionBar());
        EXPECT_EQ(At(bar, W(bar) - 24, H(bar) - 20), p.barTop.RGB());
        EXPECT_EQ(At(bar, W(bar) - 24, H(bar) - 3), p.barBottom.RGB());
        EXPECT_EQ(At(bar, 15, H(bar) - 12), p.barGlyph.RGB()) << "the plus sign";

        const QImage status = Shot(*w.MainStatus());
        EXPECT_EQ(At(status, W(status) / 2, 0), p.statusRules[0].RGB());
        EXPECT_EQ(At(status, W(status) / 2, 2), p.statusRules[2].RGB());

        // The tab strip's skins: light faces, or dark ones.
        const double tabs = MeanLightness(Shot(*w.Tabs()));
        // Lightness runs from 0 to 1. The gap between 0.35 and 0.6 fits neither scheme, so a
        // half-changed strip fails both ways.
        if (p.dark)
            EXPECT_LT(tabs, 0.35);
        else
            EXPECT_GT(tabs, 0.6);
    }

    // Reads the file on disk instead of asking the module, which shows that the choice was written
    // out and not just held in memory.
    static std::string PrefsFileText() {
        std::string text;
        Files::ReadAll(PreferencesModule::Prefs::PreferencesFile(), text);
        return text;
    }

    // Gives the first SQL editor among the tabs, or null when there is none; callers use the
    // result unchecked, so the test asserts it once first.
    static std::shared_ptr<SQLEditorScreen> Editor(MainWindow& w) {
        for (int64_t i = 0; i < w.Tabs()->tabCount(); ++i)
            if (auto page = std::dynamic_pointer_cast<SQLEditorScreen>(w.Tabs()->Screen(i)))
                return page;
        return nullptr;
    }

    static void ExpectEditor(CodeEditField& field, const Palette& p) {
        // Token colours are there to count only once highlighting has finished. On a timeout the
        // ASSERT leaves this helper, and the calling test goes on.
        ASSERT_TRUE(GuiTest::WaitUntil([&] { return !field.HighLighterTaskBusy(); }));
        GuiTest::ProcessEvents();
        const QImage shot = Shot(field);
        EXPECT_EQ(At(shot, W(shot) - 12, H(shot) - 12), p.editorBack.RGB());
        EXPECT_EQ(At(shot, 3, H(shot) - 12), p.gutterBack.RGB());
        for (const Color colour : {p.keyword, p.string, p.comment, p.number})
            EXPECT_GT(Count(shot, colour, 12), 3) << std::hex << colour.RGB();
    }
};

TEST_F(ColorSchemeTest, EveryCustomDrawnControlTakesTheChosenSchemeInEveryWindow) {
    auto first = Opened(MusicDatabase("a.db"));
    auto second = Opened(MusicDatabase("b.db"));
    for (MainWindow* w : {first.get(), second.get()}) {
        w->AddSQLEditorTab();
        GuiTest::ProcessEvents();
        ASSERT_TRUE(Editor(*w));
        // The text holds one token of each colour ExpectEditor counts: a keyword, a string, a
        // number and a comment. It is short, so the lower corners stay bare for the background
        // samples.
        Editor(*w)->SQLField()->SetText("SELECT 'some text', 4242 FROM t -- a comment\n\n\n");
    }
    const Palette& light = ColorScheme::Light();
    const Palette& dark = ColorScheme::Dark();
    ExpectPainted(*first, light);
    ExpectEditor(*Editor(*first)->SQLField(), light);

    Choose(*first, "Dark");
    EXPECT_EQ(PreferencesModule::ColorSchemeName(), "Dark");
    EXPECT_NE(PrefsFileText().find("ColorScheme"), std::string::npos);
    for (MainWindow* w : {first.get(), second.get()}) {
        SCOPED_TRACE(w->Title());
        ExpectPainted(*w, dark);
        ExpectEditor(*Editor(*w)->SQLField(), dark);
        // The standard controls follow too.
        EXPECT_EQ(QApplication::palette().color(QPalette::Base).rgb() & 0xFFFFFF,
                  dark.gridBack.RGB());
    }

    // The second change comes from the other window, so the choice is shown to work from either.
    Choose(*second, "Light");
    ExpectPainted(*second, light);
    ExpectEditor(*Editor(*second)->SQLField(), light);
}

TEST_F(ColorSchemeTest, TheGridAndTheDiagramFollowTheScheme) {
    const FolderItem file = MakeDatabase(
        "grid.db", {"CREATE TABLE t (id INTEGER PRIMARY KEY, name TEXT)",
                    "INSERT INTO t VALUES (1, NULL), (2, 'two'), (3, NULL), (4, 'four')"});
    auto w = Opened(file);
    w->SelectTableOrView("t", false);
    w->ShowTableDetails(false);
    auto* page = dynamic_cast<TableDetailsScreen*>(w->Tabs()->Screen(w->Tabs()->value()).get());
    ASSERT_TRUE(page);
    ASSERT_TRUE(GuiTest::WaitUntil([&] { return !page->IsLoading(); }));
    page->DetailsTab()->SetValue(1);
    GuiTest::ProcessEvents();
    ListboxBase& grid = *page->TableDataList();
    ASSERT_EQ(grid.RowCount(), 4);

    // Dark goes first because the window starts light, so both rounds make a real change.
    for (const char* scheme : {"Dark", "Light"}) {
        SCOPED_TRACE(scheme);
        Choose(*w, scheme);
        const Palette& p = ColorScheme::Current();
        // Guards the checks below: they compare with Current(), which would also match if the
        // choice had not taken effect.
        EXPECT_EQ(p.dark, std::string(scheme) == "Dark");
        GuiTest::ProcessEvents();
        const QImage shot = Shot(grid);
        EXPECT_EQ(At(shot, W(shot) - 30, H(shot) - 30), p.gridBack.RGB())
            << "the empty area under the rows";
        EXPECT_GT(Count(shot, p.nullText), 3) << "the NULLs";
        EXPECT_GT(Count(shot, p.gridText), 3) << "the values";
    }

    ASSERT_TRUE(GuiTest::ChooseMenuItem(*w, "DatabaseMenu", "DatabaseSchemaDiagram"));
    DiagramScreen* diagram = w->DiagramPage();
    ASSERT_TRUE(diagram);
    ASSERT_TRUE(GuiTest::WaitUntil([&] { return !diagram->IsLoading(); }));
    for (const char* scheme : {"Dark", "Light"}) {
        SCOPED_TRACE(scheme);
        Choose(*w, scheme);
        const Palette& p = ColorScheme::Current();
        const QImage shot = Shot(diagram->DiagramCanvasControl());
        EXPECT_EQ(At(shot, 4, 4), p.diagramBack.RGB());
        EXPECT_GT(Count(shot, p.diagramTableHeading), 50) << "the table's heading";
    }
    // A picture of the diagram is light whatever the scheme.
    Choose(*w, "Dark");
    // Taken while Dark is in force, since under Light a picture that followed the scheme would
    // pass as well.
    PicturePtr picture = diagram->DiagramPicture();
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->Pixel(1, 1).RGB(), ColorScheme::Light().diagramBack.RGB());
}

// Following the desktop (the default), a change of its palette while the
// program runs reaches the windows.
TEST_F(ColorSchemeTest, FollowingTheDesktopTakesItsChangeWhileRunning) {
    auto w = Opened(MusicDatabase());
    ASSERT_EQ(ColorScheme::CurrentChoice(), ColorScheme::Choice::FollowDesktop);
    ExpectPainted(*w, ColorScheme::Light());
    // A copy of the present palette with just the window background and its text swapped to dark
    // and light; that is enough for the scheme to count as dark.
    QPalette night = QApplication::palette();
    night.setColor(QPalette::Window, QColor(0x20, 0x20, 0x20));
    night.setColor(QPalette::WindowText, QColor(0xF0, 0xF0, 0xF0));
    QApplication::setPalette(night);
    GuiTest::ProcessEvents();
    EXPECT_TRUE(ColorScheme::IsDark());
    ExpectPainted(*w, ColorScheme::Dark());
    // A default-constructed palette lifts the override, which tests the way back and keeps the
    // night colours out of later tests.
    QApplication::setPalette(QPalette());
    GuiTest::ProcessEvents();
    ExpectPainted(*w, ColorScheme::Light());
}

} // namespace
