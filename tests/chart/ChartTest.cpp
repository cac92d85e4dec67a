// A chart's values, axes, layout and SVG without a window: the values read
// from a grid's rows (kinds, dates in SQLite's three forms, what is left
// out), axis ranges and labels on a table of data sets, the per-column
// decimation against the points it stands for, and the SVG read back.
#include "chart/ChartAxis.h"
#include "chart/ChartData.h"
#include "chart/ChartScene.h"
#include "chart/ChartSvg.h"
#include "platform/GridModel.h"
#include "platform/NumberText.h"

#include <gtest/gtest.h>
#include <pugixml.hpp>

#include <cmath>
#include <optional>
#include <random>
#include <string>
#include <utility>
#include <vector>

using namespace Chart;

namespace {

// A grid of typed cells: "i:5" an integer, "r:2.5" a real, "t:x" a text,
// "b:x" a BLOB, "n" NULL.
void Fill(GridModel& grid, const std::vector<GridColumn>& columns,
          const std::vector<std::vector<std::string>>& rows) {
    // Columns go in first, then one row at a time. Within a row the first loop settles the kinds
    // and the shown strings, and the second fills in the texts.
    grid.SetColumns(columns);
    for (const auto& row : rows) {
        std::vector<StyledCell> cells;
        std::vector<std::string> shown;
        shown.reserve(row.size());
        for (const std::string& cell : row) {
            StyledCell c;
            // Two characters are the kind and the colon, so "i:5" gives "5". A cell no longer than
            // that, such as "n", has an empty value. The style numbers below stand for 0 text, 1
            // NULL, 2 BLOB, 3 integer and 4 real.
            const std::string value = cell.size() > 2 ? cell.substr(2) : std::string();
            switch (cell[0]) {
            case 'i':
                c.style = 3;
                break;
            case 'r':
                c.style = 4;
                break;
            case 'b':
                c.style = 2;
                break;
            case 'n':
                c.style = 1;
                break;
            default:
                c.style = 0;
            }
            // A real shows rounded, with its exact text kept.
            shown.push_back(c.style == 4 ? value + "0000" : value);
            cells.push_back(c);
        }
        // The texts are attached in a second pass, once shown has stopped growing, so a cell that
        // merely refers to its string is not left with moved storage. A cell "r:2.5" shows
        // "2.50000" while its exact text stays "2.5". For "r:1e20" the two differ in value, as the
        // shown text becomes "1e200000", so reading the wrong one is noticed.
        for (size_t i = 0; i < row.size(); ++i) {
            cells[i].text = shown[i];
            cells[i].exact = row[i].size() > 2 ? std::string_view(row[i]).substr(2) : "";
            // Reals and BLOBs alone are flagged as having an exact text. The exact field is filled
            // for the other kinds too, but the flag stays false there.
            cells[i].hasExact = cells[i].style == 4 || cells[i].style == 2;
        }
        grid.Rows().AppendCells(cells.data(), cells.size(), cells.size(), RowStore::NoTag, 0);
    }
}

std::vector<std::string> Labels(const Axis& axis) {
    std::vector<std::string> out;
    for (const Tick& t : axis.ticks)
        out.push_back(t.label);
    return out;
}

double Width7(const std::string& text) {
    return 7.0 * double(text.size());
}

} // namespace

// NumberAxis picks a round step for about the wanted number of ticks and moves both ends outwards
// to multiples of it: 3 to 97 with six ticks gets step 20 and runs from 0 to 100. With the zero
// flag the range is stretched to include 0, so 40 to 90 also starts there. A single value is
// widened to both sides, and the reversed infinities, which a search for minimum and maximum
// leaves when it met no value, give 0 to 1.
TEST(ChartAxis, RangesAndLabelsFitTheValues) {
    using L = std::vector<std::string>;
    struct Case {
        const char* name;
        double lo, hi;
        int ticks;
        bool zero;
        double min, max;
        L labels;
    } cases[] = {
        {"plain", 3, 97, 6, false, 0, 100, {"0", "20", "40", "60", "80", "100"}},
        {"negative", -17, -2, 5, false, -20, 0, {"-20", "-15", "-10", "-5", "0"}},
        {"across zero", -0.3, 0.25, 6, false, -0.4, 0.4, {"-0.4", "-0.2", "0", "0.2", "0.4"}},
        {"tiny",
         1.2e-9,
         2.9e-9,
         5,
         false,
         1e-9,
         3e-9,
         {"1e-9", "1.5e-9", "2e-9", "2.5e-9", "3e-9"}},
        {"huge", 1.1e15, 4.2e15, 5, false, 1e15, 5e15, {"1e15", "2e15", "3e15", "4e15", "5e15"}},
        {"bars from zero", 40, 90, 6, true, 0, 100, {"0", "20", "40", "60", "80", "100"}},
        {"one point", 5, 5, 5, false, 4.5, 5.5, {"4.5", "5.0", "5.5"}},
        {"one zero", 0, 0, 3, false, -1, 1, {"-1", "0", "1"}},
        {"all NULL", INFINITY, -INFINITY, 6, false, 0, 1, {"0", "0.2", "0.4", "0.6", "0.8", "1.0"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Axis a = NumberAxis(c.lo, c.hi, c.ticks, c.zero);
        EXPECT_DOUBLE_EQ(a.min, c.min);
        EXPECT_DOUBLE_EQ(a.max, c.max);
        EXPECT_EQ(Labels(a), c.labels);
        // The wanted count is not a strict limit: one tick more is accepted, and a wish below two
        // counts as two.
        EXPECT_LE(int(a.ticks.size()), std::max(c.ticks, 2) + 1);
    }
}

TEST(ChartAxis, ExtremeValuesGiveAFiniteAxis) {
    // These pairs break plain arithmetic. The width from -1.7e308 to 1.7e308 overflows to
    // infinity, half of 5e-324 rounds to 0, and near 1e15 neighbouring doubles are 0.125 apart, so
    // a smaller step added to a tick would not move it.
    const double pairs[][2] = {{-1.7e308, 1.7e308}, {0, 5e-324},       {5e-324, 5e-324},
                               {1.7e308, 1.7e308},  {-1e-300, 1e-300}, {1e15, 1e15 + 1}};
    for (const auto& p : pairs) {
        SCOPED_TRACE(std::to_string(p[0]) + " " + std::to_string(p[1]));
        for (bool zero : {false, true}) {
            const Axis a = NumberAxis(p[0], p[1], 6, zero);
            EXPECT_TRUE(std::isfinite(a.min) && std::isfinite(a.max));
            EXPECT_LT(a.min, a.max);
            EXPECT_GE(a.ticks.size(), 2u);
            EXPECT_LE(a.ticks.size(), 7u);
        }
        // The same numbers taken as seconds lie partly far outside the calendar. Here a time axis
        // may have no ticks and equal ends, but not more than one tick above the six wanted, and
        // its ends must not be reversed or NaN.
        const Axis t = TimeAxis(p[0], p[1], 6);
        EXPECT_LE(t.ticks.size(), 7u);
        EXPECT_LE(t.min, t.max);
    }
}

TEST(ChartAxis, TimeTicksStepByTheCalendar) {
    using L = std::vector<std::string>;
    double from = 0, to = 0;
    // Turns a date into Unix seconds. A text that cannot be read fails the test at once but still
    // returns 0, so the remaining cases run.
    const auto at = [](const char* iso) {
        double t = 0;
        EXPECT_TRUE(ReadIsoTime(iso, t)) << iso;
        return t;
    };
    // Ticks fall on round calendar moments inside the range. From 09:10 to 11:00 with five wanted
    // the step is 30 minutes, so the first tick is 09:30, because 09:00 lies before the start.
    // Labels carry just what the step needs: the year for decades, no day for months, and month
    // and day with the time once the range crosses midnight.
    struct Case {
        const char* from;
        const char* to;
        int ticks;
        L labels;
    } cases[] = {
        {"2024-01-01",
         "2024-01-05",
         5,
         {"2024-01-01", "2024-01-02", "2024-01-03", "2024-01-04", "2024-01-05"}},
        {"2024-03-05 09:10", "2024-03-05 11:00", 5, {"09:30", "10:00", "10:30", "11:00"}},
        {"2024-03-05 22:00", "2024-03-06 02:00", 3, {"03-05 22:00", "03-06 00:00", "03-06 02:00"}},
        {"2023-11-15", "2024-04-20", 7, {"2023-12", "2024-01", "2024-02", "2024-03", "2024-04"}},
        {"1990-06-01", "2024-01-01", 5, {"2000", "2010", "2020"}},
        {"2024-01-01 00:00:10",
         "2024-01-01 00:00:40",
         4,
         {"00:00:10", "00:00:20", "00:00:30", "00:00:40"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.from);
        from = at(c.from), to = at(c.to);
        const Axis a = TimeAxis(from, to, c.ticks);
        EXPECT_EQ(Labels(a), c.labels);
        // Unlike a number axis, a time axis keeps the exact ends of its data, so the first and
        // last tick need not sit on them.
        EXPECT_DOUBLE_EQ(a.min, from);
        EXPECT_DOUBLE_EQ(a.max, to);
    }
    // One moment: a day either side.
    const Axis one = TimeAxis(at("2024-02-29"), at("2024-02-29"), 3);
    EXPECT_EQ(Labels(one), (L{"2024-02-28", "2024-02-29", "2024-03-01"}));
}

TEST(ChartData, ReadsDatesInSqlitesForms) {
    // The expected values are seconds in UTC. An offset is subtracted: 16:30+02:00 is 14:30 UTC
    // and so equals the second case. A time without a date belongs to 2000-01-01, as in SQLite,
    // which makes "12:00" 946684800 plus 43200.
    struct Case {
        const char* text;
        bool ok;
        double unix;
    } cases[] = {
        {"1970-01-01", true, 0},
        {"2024-03-05 14:30:00", true, 1709649000},
        {"2024-03-05T14:30:00.250Z", true, 1709649000.25},
        {"2024-03-05 16:30+02:00", true, 1709649000},
        {"  2000-01-01 ", true, 946684800},
        {"12:00", true, 946684800 + 43200},
        {"2024-13-01", false, 0},
        {"2024-03-05 14", false, 0},
        {"March 5", false, 0},
        {"20240305", false, 0},
    };
    for (const Case& c : cases) {
        double t = -1;
        EXPECT_EQ(ReadIsoTime(c.text, t), c.ok) << c.text;
        if (c.ok) {
            EXPECT_DOUBLE_EQ(t, c.unix) << c.text;
        }
    }
    // Julian days begin at noon, so midnight has the fraction .5, and 2440587.5 is the Unix epoch.
    // The next value is 19787 days later, and 19787 times 86400 gives 1709596800.
    EXPECT_DOUBLE_EQ(UnixFromJulianDay(2440587.5), 0);
    EXPECT_DOUBLE_EQ(UnixFromJulianDay(2460374.5), 1709596800); // 2024-03-05
    // The time is written when the moment is not midnight, and milliseconds when there is a
    // fraction. Negative seconds count back from 1970.
    EXPECT_EQ(TimeText(1709649000.25), "2024-03-05 14:30:00.250");
    EXPECT_EQ(TimeText(1709596800), "2024-03-05");
    EXPECT_EQ(TimeText(-86400), "1969-12-31");
}

TEST(ChartData, ReadsTheGridsRowsAndCountsWhatIsLeftOut) {
    GridModel grid;
    // The third entry of a column is its declared type, which takes part in choosing how X is
    // read. The rows mix kinds on purpose: a number in a text with spaces, a NULL in two columns
    // of one row, words, and a BLOB.
    Fill(grid, {{"d", 0, "DATE"}, {"jd", 1, "DATETIME"}, {"v", 2, ""}, {"name", 3, ""}},
         {{"i:1709596800", "r:2460374.5", "i:10", "t:a"},
          {"i:1709683200", "r:2460375.5", "t: 12.5 ", "t:b"},
          {"n", "r:2460376.5", "n", "t:c"},
          {"i:1709856000", "t:soon", "t:many", "n"},
          {"i:1709942400", "r:2460378.5", "b:\x01", "t:e"}});
    // Integers in a DATE column are taken as Unix seconds, and the NULL among them does not
    // prevent that.
    EXPECT_EQ(ResolveXAs(grid, 0), XAs::UnixSeconds);
    EXPECT_EQ(ResolveXAs(grid, 1), XAs::Categories); // "soon" is no date
    EXPECT_EQ(ResolveXAs(grid, 2), XAs::Categories);
    EXPECT_EQ(ResolveXAs(grid, 3), XAs::Categories);
    // Some unreadable cells do not disqualify a column: "v" counts as numeric although it also
    // holds "many" and a BLOB. The names, which contain no number, do not.
    EXPECT_EQ(NumericColumns(grid), (std::vector<int>{0, 1, 2}));

    Data d;
    ASSERT_TRUE(Read(grid, {0, {2}, XAs::Automatic, false}, d, false));
    EXPECT_EQ(d.xAxis, XAxis::Time);
    EXPECT_EQ(d.xName, "d");
    ASSERT_EQ(d.Rows(), 4u); // the NULL date's row goes
    EXPECT_EQ(d.XLabel(1), "2024-03-06");
    EXPECT_DOUBLE_EQ(d.series[0].y[0], 10);
    EXPECT_DOUBLE_EQ(d.series[0].y[1], 12.5);
    // A Y value that cannot be read keeps its row and becomes NaN, so the series stays as long as
    // X. These two are "many" and the BLOB, moved up by one place because the third grid row is
    // gone.
    EXPECT_TRUE(std::isnan(d.series[0].y[2]));
    EXPECT_TRUE(std::isnan(d.series[0].y[3]));
    EXPECT_EQ(d.Points(), 2u);
    // The dropped row has a NULL in both the date and "v", yet it counts once: its Y is not
    // examined after its X has failed.
    EXPECT_EQ(d.nullValues, 1u);
    EXPECT_EQ(d.unreadValues, 2u);
    EXPECT_EQ(d.Note(), "Left out: 1 NULL value and 2 values that are no number or date.");

    // Julian days read as asked; the text among them is left out.
    ASSERT_TRUE(Read(grid, {1, {0}, XAs::JulianDays, false}, d, false));
    // The same d is read into again, so Read must start from empty rows and counts. The row with
    // "soon" goes, leaving four, and the NULL is now the Y value of the third row, which stays.
    ASSERT_EQ(d.Rows(), 4u);
    EXPECT_EQ(d.XLabel(0), "2024-03-05");
    EXPECT_EQ(d.XLabel(3), "2024-03-09");
    EXPECT_EQ(d.Note(), "Left out: 1 NULL value and 1 value that is no number or date.");
    // Unix seconds past SQLite's years are no date.
    GridModel far;
    Fill(far, {{"t", 0, "TIMESTAMP"}, {"v", 1, ""}},
         {{"i:0", "i:1"}, {"r:1e20", "i:2"}, {"i:-99999999999", "i:3"}});
    ASSERT_TRUE(Read(far, {0, {1}, XAs::UnixSeconds, false}, d, false));
    EXPECT_EQ(d.Rows(), 1u);
    // 1e20 is far past the year 9999, and -99999999999 seconds is about 3169 years before 1970,
    // hence before the year 0. Their Y values go with them and are not counted.
    EXPECT_EQ(d.unreadValues, 2u);

    // Categories keep every row's text; a histogram reads no X.
    ASSERT_TRUE(Read(grid, {3, {2}, XAs::Automatic, false}, d, false));
    EXPECT_EQ(d.labels, (std::vector<std::string>{"a", "b", "c", "e"}));
    ASSERT_TRUE(Read(grid, {-1, {2}, XAs::Automatic, true}, d, false));
    // Without an X no row can be dropped, so all five remain, including the one whose name is
    // NULL. The note then speaks of numbers alone, since no dates were read.
    EXPECT_EQ(d.Rows(), 5u);
    EXPECT_EQ(d.Note(), "Left out: 1 NULL value and 2 values that are no number.");
}

TEST(ChartScene, DecimationKeepsEachColumnsExtremes) {
    std::mt19937 random(7);
    std::normal_distribution<double> noise(0, 1);
    const size_t n = 200000;
    std::vector<double> xs(n), ys(n);
    for (size_t i = 0; i < n; ++i) {
        xs[i] = double(i);
        ys[i] = std::sin(double(i) / 5000) * 10 + noise(random);
    }
    ys[12345] = NAN;
    ys[54321] = 100; // a spike
    // A Linear is an offset and a factor: a value v is drawn at 250 - 10v, so higher values have
    // smaller pixels. The 200000 points share 400 pixel columns, 500 in each.
    const Linear toX{0, 400.0 / double(n)}, toY{250, -10};
    const auto points = Decimate(xs, ys, toX, toY);
    // At most four points may remain per column, here 1604 in all. The 401st column is spare room
    // for a point at the right edge.
    EXPECT_LE(points.size(), 4u * 401);
    // Per pixel column, the lowest and highest pixel of the points kept are
    // those of every point.
    std::vector<double> lo(401, 1e300), hi(401, -1e300), klo = lo, khi = hi;
    for (size_t i = 0; i < n; ++i) {
        if (std::isnan(ys[i]))
            continue;
        const size_t c = size_t(std::floor(toX(xs[i])));
        lo[c] = std::min(lo[c], toY(ys[i]));
        hi[c] = std::max(hi[c], toY(ys[i]));
    }
    for (const auto& [x, y] : points) {
        const size_t c = size_t(std::floor(x));
        klo[c] = std::min(klo[c], y);
        khi[c] = std::max(khi[c], y);
    }
    // The comparison is exact, so Decimate has to hand on real points, not averages. The spike at
    // 54321 lies in column 108 at pixel -750 and must survive there. A column that lost its points
    // would keep its starting value of 1e300 and fail.
    EXPECT_EQ(klo, lo);
    EXPECT_EQ(khi, hi);
    // A few points stay as they are.
    const auto few = Decimate({0, 1, 2}, {1, NAN, 3}, {0, 100}, {0, 1});
    EXPECT_EQ(few, (std::vector<std::pair<double, double>>{{0, 1}, {200, 3}}));
}

TEST(ChartScene, LabelsFitAndNothingLeavesThePicture) {
    GridModel grid;
    std::vector<std::vector<std::string>> rows;
    for (int i = 0; i < 300; ++i)
        rows.push_back({"t:category number " + std::to_string(i), "i:" + std::to_string(i * i),
                        "r:" + std::to_string(-i) + ".5"});
    Fill(grid, {{"c", 0, ""}, {"sq", 1, ""}, {"neg", 2, ""}}, rows);
    for (Kind kind : {Kind::Line, Kind::Bar, Kind::StackedBar, Kind::Scatter, Kind::Histogram}) {
        for (int width : {260, 640, 1200}) {
            SCOPED_TRACE(std::to_string(int(kind)) + " at " + std::to_string(width));
            Data d;
            ASSERT_TRUE(Read(grid, {0, {1, 2}, XAs::Automatic, kind == Kind::Histogram}, d, false));
            const Scene s = Lay(d, kind, width, 300, Width7);
            ASSERT_TRUE(s.message.empty());
            // Starts far to the left so that the first label passes. The overlap check relies on
            // X's labels coming in order from left to right among the marks.
            double lastRight = -1e9;
            for (const Mark& m : s.marks) {
                if (m.type == Mark::Type::Text) {
                    const double w = Width7(m.text);
                    // Anchor 0 puts the text's start at x, 1 its middle, and otherwise its end. A
                    // text 70 wide at x 100 thus begins at 100, 65 or 30.
                    const double left = m.anchor == 0 ? m.x : m.anchor == 1 ? m.x - w / 2 : m.x - w;
                    EXPECT_GE(left, -0.5) << m.text;
                    EXPECT_LE(left + w, width + 0.5) << m.text;
                    // X's labels, left to right, do not overlap.
                    if (m.role == Mark::Role::Label && m.y > s.plot.Bottom() &&
                        m.y < s.plot.Bottom() + kLineHeight + 2) {
                        EXPECT_GT(left, lastRight) << m.text;
                        lastRight = left + w;
                    }
                }
                if (m.role == Mark::Role::Series && m.type == Mark::Type::Rect) {
                    EXPECT_GE(m.y, s.plot.y - 3);
                    EXPECT_LE(m.y + m.h, s.plot.Bottom() + 3);
                }
            }
        }
    }
    Data none;
    ASSERT_TRUE(Read(grid, {0, {}, XAs::Automatic, false}, none, false));
    // Reading without Y columns succeeds; it is Lay that answers with a message in place of a
    // picture.
    EXPECT_EQ(Lay(none, Kind::Line, 400, 300, Width7).message, "Choose one or more columns for Y.");
}

TEST(ChartSvg, ParsesWithAGroupPerSeriesAndTheLinesPoints) {
    GridModel grid;
    Fill(grid, {{"x", 0, ""}, {"a & b", 1, ""}, {"c", 2, ""}},
         {{"i:0", "i:0", "n"}, {"i:10", "i:10", "i:3"}, {"i:20", "i:5", "i:4"}});
    Data d;
    ASSERT_TRUE(Read(grid, {0, {1, 2}, XAs::Automatic, false}, d, false));
    const Scene s = Lay(d, Kind::Line, 500, 300, Width7);
    pugi::xml_document doc;
    ASSERT_TRUE(doc.load_string(Svg(d, s).c_str()));
    const pugi::xml_node svg = doc.child("svg");
    EXPECT_STREQ(svg.attribute("width").value(), "500");
    std::vector<std::string> names;
    for (pugi::xml_node g : svg.children("g"))
        if (std::string(g.attribute("class").value()) == "series")
            names.push_back(g.attribute("data-name").value());
    // The ampersand must survive writing and parsing unchanged, and the groups must keep the order
    // in which the columns were chosen.
    EXPECT_EQ(names, (std::vector<std::string>{"a & b", "c"}));
    const pugi::xml_node line =
        svg.find_child_by_attribute("g", "data-name", "a & b").child("polyline");
    ASSERT_TRUE(line);
    // Three points, the first at the plot's bottom left corner.
    const std::string points = line.attribute("points").value();
    // A point is written as "x,y", so the commas count the points.
    EXPECT_EQ(std::count(points.begin(), points.end(), ','), 3);
    const std::string corner =
        std::to_string(int(s.plot.x)) + "," + std::to_string(int(s.plot.Bottom()));
    // The first point is (0, 0), the low end of both axes. Searching backwards from position 0 can
    // match just the beginning of the string, so this tests for a prefix.
    EXPECT_EQ(points.rfind(corner, 0), 0u) << points;
    // The legend names both; the axes' labels are there.
    std::vector<std::string> texts;
    for (pugi::xpath_node t : doc.select_nodes("//text"))
        texts.push_back(t.node().child_value());
    EXPECT_NE(std::find(texts.begin(), texts.end(), "a & b"), texts.end());
    // 20 is the largest X value, while the Y values reach no further than 10.
    EXPECT_NE(std::find(texts.begin(), texts.end(), "20"), texts.end());
}

// The hover tells a value with the digits a double holds for sure: the
// noise of a sum's binary fraction is rounded away, a value's own digits
// stay.
TEST(ChartScene, TheHoverRoundsAwayTheNoiseOfBinaryFractions) {
    // A double holds 15 significant digits for sure. The sum 0.1 + 0.2 is stored as
    // 0.30000000000000004 and shows as 0.3 at that precision, while 123456.789012345 has exactly
    // 15 digits and keeps them all.
    for (auto [v, text] : {std::pair<double, const char*>{80559.95999999995, "80559.96"},
                           {0.1 + 0.2, "0.3"},
                           {-2.5, "-2.5"},
                           {123456.789012345, "123456.789012345"},
                           {1e-20, "1e-20"},
                           {0, "0"}})
        EXPECT_EQ(ValueText(v), text);
    Data d;
    d.xName = "day";
    d.x = {1.1 + 2.2, 5};
    d.series = {{"sales", {80559.95999999995, 12.5}}};
    for (Kind kind : {Kind::Line, Kind::Scatter, Kind::Bar}) {
        SCOPED_TRACE(int(kind));
        const Scene s = Lay(d, kind, 400, 300, Width7);
        ASSERT_TRUE(s.message.empty());
        // The pointer over the first row's point (a bar: its slot).
        const double x = kind == Kind::Bar ? s.plot.x + s.plot.width / 4
                                           : s.plot.x + s.xAxis.Fraction(d.x[0]) * s.plot.width;
        // Fraction is 0 at the axis's low end and 1 at its high end, and pixels grow downwards, so
        // the height is taken off the bottom. For bars, two rows make two slots, and the middle of
        // the first is a quarter of the way across.
        const double y = s.plot.Bottom() - s.yAxis.Fraction(d.series[0].y[0]) * s.plot.height;
        const std::optional<Hover> h = HoverAt(d, kind, s, x, y);
        ASSERT_TRUE(h);
        EXPECT_EQ(h->lines, (std::vector<std::string>{"day: 3.3", "sales: 80559.96"}));
    }
}

// Values near the largest doubles get an axis that spans them, with labels,
// and each point is drawn inside the plot, a higher value above a lower one.
TEST(ChartScene, ValuesNearTheLargestDoublesAreDrawnWhereTheyBelong) {
    const double top = 1.7976931348623157e308;
    const std::vector<std::vector<double>> sets = {
        {-1.7e308, 0, 1.7e308}, {1e308, 1.5e308, top}, {-top, -1e308, -9e307}, {-top, top}};
    for (const std::vector<double>& ys : sets)
        for (Kind kind :
             {Kind::Line, Kind::Scatter, Kind::Bar, Kind::StackedBar, Kind::Histogram}) {
            SCOPED_TRACE(NumberText::Format(ys.front()) + " " + std::to_string(int(kind)));
            Data d;
            d.xName = "x";
            for (size_t i = 0; i < ys.size(); ++i)
                d.x.push_back(i % 2 ? -ys[i] : ys[i]);
            // X is Y with its sign flipped in odd rows. The second set thus gets X values from
            // -1.5e308 up to the largest double, a width that overflows, and the last set has the
            // lowest double twice, a single X that cannot be widened downwards.
            d.series = {{"y", ys}};
            const Scene s = Lay(d, kind, 500, 300, Width7);
            ASSERT_TRUE(s.message.empty());
            for (const Axis* axis : {&s.yAxis, &s.xAxis}) {
                // Bars stand in slots, one per row, so their X axis has no range of numbers to
                // check.
                if ((kind == Kind::Bar || kind == Kind::StackedBar) && axis == &s.xAxis)
                    continue;
                ASSERT_GE(axis->ticks.size(), 2u);
                for (const Tick& t : axis->ticks) {
                    EXPECT_FALSE(t.label.empty());
                    EXPECT_TRUE(std::isfinite(t.value));
                    EXPECT_GE(t.value, axis->min);
                    EXPECT_LE(t.value, axis->max);
                }
            }
            std::vector<std::pair<double, double>> drawn;
            for (const Mark& m : s.marks) {
                if (m.role != Mark::Role::Series)
                    continue;
                if (m.type == Mark::Type::Polyline)
                    drawn.insert(drawn.end(), m.points.begin(), m.points.end());
                // A bar's two ends; a dot's middle.
                if (m.type == Mark::Type::Rect && kind != Kind::Scatter)
                    drawn.push_back({m.x + m.w / 2, m.y}), drawn.push_back({m.x, m.y + m.h});
                if (m.type == Mark::Type::Rect && kind == Kind::Scatter)
                    drawn.push_back({m.x + m.w / 2, m.y + m.h / 2});
            }
            ASSERT_FALSE(drawn.empty());
            for (const auto& [px, py] : drawn) {
                // Both comparisons are false for NaN, so a coordinate lost to overflow fails here
                // as well as one outside the plot. Three pixels of slack are allowed.
                EXPECT_TRUE(px >= s.plot.x - 3 && px <= s.plot.Right() + 3) << px;
                EXPECT_TRUE(py >= s.plot.y - 3 && py <= s.plot.Bottom() + 3) << py;
            }
            if (kind == Kind::Line) {
                const auto pixel = [&](double v) {
                    return s.plot.Bottom() - s.yAxis.Fraction(v) * s.plot.height;
                };
                // The sets are in ascending order, so pixels must strictly fall. Were the axis's
                // width to overflow to infinity, fractions would collapse to 0 or NaN, and equal
                // or NaN pixels fail this comparison.
                for (size_t i = 1; i < ys.size(); ++i)
                    EXPECT_LT(pixel(ys[i]), pixel(ys[i - 1]));
            }
        }
}
