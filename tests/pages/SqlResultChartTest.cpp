// The SQL page's Chart tab over real runs: what it reads of the result grid
// (columns chosen, values left out and said so), a drawn line's pixels at
// known points, the hover's values, the choices of the bar, and the PNG
// and SVG read back.
#include "pages/SqlResultChart.h"

#include "PagesTestSupport.h"
#include "pages/SQLEditorScreen.h"
#include "pages/SqlResultTabs.h"
#include "platform/gui/Canvas.h"
#include "platform/gui/ColorScheme.h"
#include "platform/gui/MenuItem.h"
#include "platform/gui/PopupMenu.h"
#include "platform/gui/PushButton.h"
#include "platform/gui/TabPanel.h"

#include <pugixml.hpp>

#include <cmath>

using namespace PagesTest;

namespace {

struct ChartFixture {
    DatabaseControllerPtr controller = std::make_shared<DatabaseController>();
    ShownPage<SQLEditorScreen> shown{700, 520};

    explicit ChartFixture(const std::string& script) {
        SQLiteDatabasePtr seed = NewDatabase(script);
        const FolderItem file = seed->DatabaseFile;
        seed->Close();
        EXPECT_TRUE(controller->ConnectToSQLite(file));
        page().Constructor(controller);
    }
    ~ChartFixture() { controller->Close(); }
    SQLEditorScreen& page() { return *shown.page; }
    SqlResultChart& chart() { return page().Chart(); }
    void Run(const std::string& sql) {
        page().SetSQLCommand(sql);
        page().ProcessCommand("RunSQL");
        LoopWhile([this] { return page().IsRunning(); });
    }
    // Brings the Chart tab to the front and waits for its read.
    void ShowChart() {
        TabPanel& panel = page().ResultTabs().Panel();
        panel.ClickTab(1);
        EXPECT_TRUE(chart().IsFront());
        LoopWhile([this] { return chart().IsReading(); });
    }
    // A value's pixel in the canvas.
    std::pair<int, int> PixelOf(double x, double y) {
        const Chart::Scene& s = chart().Scene();
        return {int(std::lround(s.plot.x + s.xAxis.Fraction(x) * s.plot.width)),
                int(std::lround(s.plot.Bottom() - s.yAxis.Fraction(y) * s.plot.height))};
    }
};

// Whether a pixel within one of (x, y) has the colour.
bool Near(const PicturePtr& shot, int x, int y, Color c) {
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx)
            if (shot->Pixel(x + dx, y + dy) == c)
                return true;
    return false;
}

const char* const kSeries = "CREATE TABLE m (t INTEGER, v REAL, w INTEGER, label TEXT);"
                            "INSERT INTO m VALUES (0, 0, 10, 'a'), (2, 2, NULL, 'b'),"
                            " (4, 4, 30, 'c'), (6, 6, 'n/a', 'd'), (8, 8, 50, 'e'),"
                            " (10, 10, 60, 'f');";

} // namespace

TEST(SqlResultChart, ChartsTheResultGridsRowsWithoutRunningAgain) {
    ChartFixture f(kSeries);
    EXPECT_EQ(f.page().ResultTabs().Captions(), (std::vector<std::string>{"Result", "Chart"}));
    f.ShowChart();
    PicturePtr empty = f.chart().CanvasControl().Snapshot();
    EXPECT_EQ(f.chart().Data().Rows(), 0u);

    f.Run("SELECT t, v, w, label FROM m ORDER BY t");
    // A run shows its rows first; the chart reads them when it comes up.
    EXPECT_FALSE(f.chart().IsFront());
    f.controller->SQLExecute("DELETE FROM m"); // the chart never asks the file
    f.ShowChart();
    EXPECT_EQ(f.chart().XColumn(), 0);
    EXPECT_EQ(f.chart().YColumns(), (std::vector<int>{1, 2}));
    const Chart::Data& d = f.chart().Data();
    ASSERT_EQ(d.Rows(), 6u);
    EXPECT_EQ(d.series[0].name, "v");
    EXPECT_EQ(d.Points(), 10u);
    EXPECT_EQ(f.chart().Note(), "Left out: 1 NULL value and 1 value that is no number.");
    EXPECT_EQ(f.chart().YButton().Caption(), "Y: v, w");

    // The line of v = t passes its points; the plot's other pixels are white.
    PicturePtr shot = f.chart().CanvasControl().Snapshot();
    const Color blue = Chart::SeriesColor(0);
    for (double at : {1.0, 3.0, 5.0, 7.5, 9.0}) {
        const auto [x, y] = f.PixelOf(at, at);
        EXPECT_TRUE(Near(shot, x, y, blue)) << "at " << at;
    }
    const auto [ox, oy] = f.PixelOf(8, 2);
    EXPECT_EQ(shot->Pixel(ox, oy), Color(255, 255, 255));

    // The hover names the nearest point's values.
    const auto [hx, hy] = f.PixelOf(4, 4);
    f.chart().MouseMove(hx + 2, hy - 1);
    ASSERT_TRUE(f.chart().HoverShown());
    EXPECT_EQ(f.chart().HoverShown()->lines, (std::vector<std::string>{"t: 4", "v: 4"}));
    f.chart().MouseMove(2, 2);
    EXPECT_FALSE(f.chart().HoverShown());
}

TEST(SqlResultChart, TheBarsChoicesChangeWhatIsDrawn) {
    ChartFixture f(kSeries);
    f.Run("SELECT label, w, v FROM m");
    f.ShowChart();
    EXPECT_EQ(f.chart().Data().xAxis, Chart::XAxis::Category);
    EXPECT_EQ(f.chart().YColumns(), (std::vector<int>{1, 2}));

    // Y's menu takes a column away.
    MenuItem::SetPopUpChooserForTesting([](MenuItem& menu, int, int) {
        EXPECT_EQ(menu.Count(), 3u);
        EXPECT_TRUE(menu.Item(1)->Checked);
        return menu.Item(1);
    });
    f.chart().YButton().Event_Action();
    MenuItem::SetPopUpChooserForTesting(nullptr);
    LoopWhile([&] { return f.chart().IsReading(); });
    EXPECT_EQ(f.chart().YColumns(), std::vector<int>{2});
    EXPECT_EQ(f.chart().YButton().Caption(), "Y: v");

    // Bars over the categories, a bar's hover names its slot.
    f.chart().KindMenu().SetListIndex(int(Chart::Kind::Bar));
    EXPECT_EQ(f.chart().Kind(), Chart::Kind::Bar);
    const Chart::Scene& bars = f.chart().Scene();
    EXPECT_EQ(bars.slotCount, 6u);
    const double slot = bars.plot.width / 6;
    f.chart().MouseMove(int(bars.plot.x + slot * 2.5), int(bars.plot.y + 10));
    ASSERT_TRUE(f.chart().HoverShown());
    EXPECT_EQ(f.chart().HoverShown()->lines, (std::vector<std::string>{"label: c", "v: 4"}));

    // A histogram has no X: its menus rest.
    f.chart().KindMenu().SetListIndex(int(Chart::Kind::Histogram));
    LoopWhile([&] { return f.chart().IsReading(); });
    EXPECT_FALSE(f.chart().XMenu().Enabled());
    size_t counted = 0;
    for (double n : f.chart().Scene().binCounts.at(0))
        counted += size_t(n);
    EXPECT_EQ(counted, 6u);

    // X by its row number, read again.
    f.chart().KindMenu().SetListIndex(int(Chart::Kind::Scatter));
    f.chart().XMenu().SetListIndex(0);
    LoopWhile([&] { return f.chart().IsReading(); });
    EXPECT_EQ(f.chart().Data().xName, "Row Number");
    EXPECT_EQ(f.chart().Data().x.back(), 6);
}

TEST(SqlResultChart, DatesAsSqliteStoresThemMakeATimeAxis) {
    ChartFixture f("CREATE TABLE d (day TEXT, jd REAL, n INTEGER);"
                   "INSERT INTO d VALUES ('2024-01-01', 2460310.5, 1), ('2024-01-03', "
                   "2460312.5, 4), ('2024-01-06 12:00', 2460316.0, 2), (NULL, NULL, 7);");
    f.Run("SELECT day, n FROM d");
    f.ShowChart();
    const Chart::Data& iso = f.chart().Data();
    EXPECT_EQ(iso.xAxis, Chart::XAxis::Time);
    EXPECT_EQ(iso.Rows(), 3u);
    EXPECT_EQ(f.chart().Note(), "Left out: 1 NULL value.");
    EXPECT_EQ(f.chart().Scene().xAxis.ticks.front().label, "2024-01-01");

    // Julian days, as asked.
    f.Run("SELECT jd, n FROM d");
    f.ShowChart();
    EXPECT_EQ(f.chart().Data().xAxis, Chart::XAxis::Number);
    f.chart().XAsMenu().SetListIndex(int(Chart::XAs::JulianDays));
    LoopWhile([&] { return f.chart().IsReading(); });
    EXPECT_EQ(f.chart().Data().xAxis, Chart::XAxis::Time);
    EXPECT_EQ(f.chart().Data().XLabel(2), "2024-01-06 12:00:00");
}

TEST(SqlResultChart, RowsStillLoadingAreChartedOnceTheRunEnds) {
    ChartFixture f(kSeries);
    const int rows = 200000;
    f.page().SetSQLCommand("WITH RECURSIVE s(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM s "
                           "WHERE i < " +
                           std::to_string(rows) + ") SELECT i, i % 100 FROM s");
    f.page().ProcessCommand("RunSQL");
    ListboxBase& grid = *f.page().ResultList();
    LoopWhile([&] { return f.page().IsRunning() && grid.RowCount() == 0; });
    f.page().ResultTabs().Panel().ClickTab(1);
    if (f.page().IsRunning()) {
        // It paints its wait and reads nothing yet.
        f.chart().CanvasControl().Snapshot();
        EXPECT_EQ(f.chart().Data().Rows(), 0u);
    }
    LoopWhile([&] { return f.page().IsRunning(); });
    LoopWhile([&] { return f.chart().Data().Rows() != size_t(rows); });
    EXPECT_EQ(f.chart().Data().Points(), size_t(rows));
    EXPECT_EQ(f.chart().Note(), "");
}

TEST(SqlResultChart, ExportsReadBackAsPngAndSvg) {
    ChartFixture f(kSeries);
    const FolderItem folder = TestSupport::NewTempFolder("chart");
    EXPECT_EQ(f.chart().Export(folder.Child("none.png")), "There is no chart to export.");
    f.Run("SELECT t, v, w FROM m");
    f.ShowChart();
    const FolderItem png = folder.Child("m.png"), svg = folder.Child("m.SVG");
    ASSERT_EQ(f.chart().Export(png), "");
    ASSERT_EQ(f.chart().Export(svg), "");
    PicturePtr read = Picture::Open(png);
    ASSERT_TRUE(read);
    const Canvas& canvas = f.chart().CanvasControl();
    ASSERT_EQ(read->Width(), canvas.Width());
    ASSERT_EQ(read->Height(), canvas.Height());
    const auto [x, y] = f.PixelOf(5, 5);
    EXPECT_TRUE(Near(read, x, y, Chart::SeriesColor(0)));

    pugi::xml_document doc;
    ASSERT_TRUE(doc.load_file(svg.NativePath().c_str()));
    std::vector<std::string> series;
    for (pugi::xml_node g : doc.child("svg").children("g"))
        if (std::string(g.attribute("class").value()) == "series")
            series.push_back(g.attribute("data-name").value());
    EXPECT_EQ(series, (std::vector<std::string>{"v", "w"}));
    EXPECT_NE(f.chart().Export(folder.Child("missing").Child("x.png")), "");
}

// In the dark scheme the chart is drawn on the scheme's background with its
// labels in the scheme's text colour, the series in their own colours; a
// picture for export stays light.
TEST(SqlResultChart, TheDarkSchemeColoursTheChartButNotItsPicture) {
    ChartFixture f(kSeries);
    f.Run("SELECT t, v FROM m ORDER BY t");
    f.ShowChart();
    ColorScheme::SetChoice(ColorScheme::Choice::Dark);
    const ColorScheme::Palette& dark = ColorScheme::Dark();
    PicturePtr shot = f.chart().CanvasControl().Snapshot();
    const auto [ox, oy] = f.PixelOf(8, 2);
    EXPECT_EQ(shot->Pixel(ox, oy), dark.chartBack);
    EXPECT_EQ(shot->Pixel(1, 1), dark.chartBack);
    int text = 0;
    for (int y = 0; y < shot->Height(); ++y)
        for (int x = 0; x < int(f.chart().Scene().plot.x); ++x)
            text += shot->Pixel(x, y) == dark.chartText;
    EXPECT_GT(text, 3) << "the value labels left of the plot";
    const auto [x, y] = f.PixelOf(5, 5);
    EXPECT_TRUE(Near(shot, x, y, Chart::SeriesColor(0)));
    PicturePtr picture = f.chart().ChartPicture(400, 300);
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->Pixel(1, 1), ColorScheme::Light().chartBack);
    ColorScheme::SetChoice(ColorScheme::Choice::FollowDesktop);
}
