/*
 * Turns chart data and a picture size into a list of coloured marks (lines, rectangles, polylines,
 * texts) in pixels, and finds what lies under a pointer in the result. Lay settles bins or slots
 * first, then the Y axis, the plot rectangle, the X axis and last the marks, since each step
 * measures against the ones before. The Scene it returns keeps the axes, plot, slot count and
 * bins, and HoverAt works back from these to rows and values. HoverAt therefore needs the same
 * data and kind that the scene was laid from. Text is measured through the caller's TextWidth.
 */
#include "chart/ChartScene.h"

#include "platform/NumberText.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace Chart {
namespace {

constexpr Color kTextColor(51, 51, 51);
constexpr Color kGridColor(227, 230, 234);
constexpr Color kAxisColor(90, 100, 112);
// The spacing in pixels between the picture's edge, its texts and the plot; Lay builds all four
// margins from it.
constexpr double kGap = 6;
// The side of a scatter dot, which is also its cell.
constexpr int kDot = 4;
// Lines with no more points than this get a marker at each.
constexpr size_t kMarkedPoints = 60;

// The anchor says which part of the text sits at x: callers pass 0 for its left end (legend), 1
// for its centre (X labels) and 2 for its right end (Y labels, which end just before the plot).
Mark TextMark(Mark::Role role, double x, double y, std::string text, int anchor) {
    Mark m;
    m.type = Mark::Type::Text;
    m.role = role;
    m.color = kTextColor;
    m.x = x;
    m.y = y;
    m.text = std::move(text);
    m.anchor = anchor;
    return m;
}

Mark LineMark(Mark::Role role, Color c, double x1, double y1, double x2, double y2) {
    Mark m;
    m.type = Mark::Type::Line;
    m.role = role;
    m.color = c;
    m.x = x1, m.y = y1, m.x2 = x2, m.y2 = y2;
    return m;
}

Mark RectMark(Mark::Role role, int series, Color c, double x, double y, double w, double h) {
    Mark m;
    m.type = Mark::Type::Rect;
    m.role = role;
    m.series = series;
    m.color = c;
    m.x = x, m.y = y, m.w = w, m.h = h;
    return m;
}

// The text cut with "…" to fit the width.
std::string Fitted(const std::string& text, double width, const TextWidth& textWidth) {
    if (textWidth(text) <= width)
        return text;
    // Starting from at most 80 bytes bounds the number of measurements for a very long text. The
    // cut may fall inside a UTF-8 character; the loop below drops at least one byte and then any
    // partial character before it measures.
    std::string cut = text.substr(0, std::min<size_t>(text.size(), 80));
    while (!cut.empty()) {
        do
            cut.pop_back();
        while (!cut.empty() && (static_cast<unsigned char>(cut.back()) & 0xC0) == 0x80);
        // A lead byte left without its continuation goes too.
        while (!cut.empty() && (static_cast<unsigned char>(cut.back()) & 0xC0) == 0xC0)
            cut.pop_back();
        if (textWidth(cut + "\u2026") <= width)
            return cut + "\u2026";
    }
    // Reached when even the ellipsis alone is too wide.
    return std::string();
}

// Starts inverted, so the first value added becomes both ends. A NaN fails both comparisons and
// leaves the range as it was.
struct Range {
    double lo = std::numeric_limits<double>::infinity();
    double hi = -std::numeric_limits<double>::infinity();
    void Add(double v) {
        if (v < lo)
            lo = v;
        if (v > hi)
            hi = v;
    }
    bool Empty() const { return lo > hi; }
};

// The centre of a text of the width at x, moved to keep it in the picture.
double Inside(double x, double textWidth, int width) {
    // The inner max keeps the upper bound from falling below the lower one, which std::clamp
    // requires, when the text is wider than the picture. In a picture 400 wide, a text of 60
    // centred at 390 moves to 370.
    return std::clamp(x, textWidth / 2, std::max(textWidth / 2, width - textWidth / 2));
}

// A stack's next edge; a stack past the largest doubles ends at them.
double Stacked(double side, double v) {
    // Without the clamp, adding two huge values would give infinity, and the axis and pixel
    // positions computed from it would no longer be finite.
    return std::clamp(side + v, -std::numeric_limits<double>::max(),
                      std::numeric_limits<double>::max());
}

bool IsBars(Kind kind) {
    return kind == Kind::Bar || kind == Kind::StackedBar;
}

// Histogram bins over every series' values.
void Bin(const Data& data, Scene& scene) {
    // One range over all series gives them common bins, so their counts can be compared side by
    // side. Lay calls this after checking that there is at least one number, so the range is not
    // empty here.
    Range values;
    size_t n = 0;
    for (const Series& s : data.series)
        for (double v : s.y)
            if (!std::isnan(v))
                values.Add(v), ++n;
    // About the square root of the number of values: 100 values ask for 10 bins, 1600 or more for
    // 40. The axis is asked for one tick more than that, as n bins have n + 1 edges.
    const int wanted = std::clamp(int(std::ceil(std::sqrt(double(n)))), 1, 40);
    const Axis nice = NumberAxis(values.lo, values.hi, wanted + 1);
    scene.binStart = nice.min;
    scene.binEnd = nice.max;
    // The tick spacing is the bin width, so bin edges fall on round values; with a single tick
    // there is no spacing to take, and 1 stands in.
    scene.binWidth = nice.ticks.size() > 1 ? nice.ticks[1].value - nice.ticks[0].value : 1;
    // Each end is divided before subtracting, so a span wider than the largest double does not
    // overflow. The 1e-9 absorbs rounding: 0 to 10 in steps of 2 stays 5 bins even if the division
    // gives a hair more than 5.
    const size_t bins = size_t(std::clamp(
        std::ceil(nice.max / scene.binWidth - nice.min / scene.binWidth - 1e-9), 1.0, 1000.0));
    scene.binCounts.assign(data.series.size(), std::vector<double>(bins, 0));
    for (size_t s = 0; s < data.series.size(); ++s)
        for (double v : data.series[s].y) {
            if (std::isnan(v))
                continue;
            // Divided before subtracting, as for the bin count. A value right on the top edge
            // would land one past the end, so the min below puts it in the last bin: with 5 bins
            // of width 2 from 0, the value 10 gives 5 and is counted in bin 4.
            const double at = std::floor(v / scene.binWidth - scene.binStart / scene.binWidth);
            scene.binCounts[s][std::min(bins - 1, size_t(std::max(0.0, at)))] += 1;
        }
    scene.xAxis = nice;
}

// The Y values' range for the kind.
Range YRange(const Data& data, Kind kind, const Scene& scene) {
    Range r;
    // Reads the counts that Bin left in the scene, so Bin must have run. Zero is added because the
    // bars stand on it.
    if (kind == Kind::Histogram) {
        r.Add(0);
        for (const auto& counts : scene.binCounts)
            for (double c : counts)
                r.Add(c);
        return r;
    }
    if (kind == Kind::StackedBar) {
        r.Add(0);
        for (size_t i = 0; i < data.Rows(); ++i) {
            // Positive and negative values stack away from zero separately, so a row of 3, -2 and
            // 4 reaches 7 upwards and -2 downwards. AddBars stacks by the same rule; the two must
            // agree, or bars would leave the axis.
            double up = 0, down = 0;
            for (const Series& s : data.series) {
                const double v = s.y[i];
                if (!std::isnan(v)) {
                    double& side = v > 0 ? up : down;
                    side = Stacked(side, v);
                }
            }
            r.Add(up);
            r.Add(down);
        }
        return r;
    }
    // Bars grow from zero, so it must be in the range; lines and scatters take just the span of
    // their values.
    if (kind == Kind::Bar)
        r.Add(0);
    for (const Series& s : data.series)
        for (double v : s.y)
            if (!std::isnan(v))
                r.Add(v);
    return r;
}

// A single row above the plot, starting at its left edge. Each entry is a 10 pixel swatch, the
// name 14 pixels in, and 16 pixels before the next; names are cut at 160 pixels.
void AddLegend(const Data& data, Scene& scene, const TextWidth& textWidth) {
    double x = scene.plot.x;
    const double base = kGap + kFontPixels;
    for (size_t s = 0; s < data.series.size(); ++s) {
        const std::string name = Fitted(data.series[s].name, 160, textWidth);
        // Stops at the first entry that would pass the right margin, leaving out the rest of the
        // series; the first series is listed even when it does not fit.
        if (x + 14 + textWidth(name) > scene.width - kGap && s > 0)
            break;
        Mark swatch = RectMark(Mark::Role::Legend, int(s), SeriesColor(s), x, base - 10, 10, 10);
        scene.marks.push_back(swatch);
        Mark label = TextMark(Mark::Role::Legend, x + 14, base, name, 0);
        label.series = int(s);
        scene.marks.push_back(label);
        x += 14 + textWidth(name) + 16;
    }
}

void AddLine(const Data& data, size_t s, Linear toX, Linear toY, Scene& scene) {
    const Series& series = data.series[s];
    Mark line;
    line.type = Mark::Type::Polyline;
    line.role = Mark::Role::Series;
    line.series = int(s);
    line.color = SeriesColor(s);
    line.penWidth = 2;
    // Rows left out are skipped, not treated as breaks, so the line runs straight across a NaN
    // from one neighbour to the next.
    line.points = Decimate(data.x, series.y, toX, toY);
    size_t points = 0;
    // Counts the values themselves, not the decimated points, to decide on markers. Each marker is
    // 5 pixels square, and starting it 2 pixels before the rounded point centres it there.
    for (double v : series.y)
        points += std::isnan(v) ? 0 : 1;
    if (points <= kMarkedPoints)
        for (size_t i = 0; i < data.Rows(); ++i)
            if (!std::isnan(series.y[i]))
                scene.marks.push_back(RectMark(Mark::Role::Series, int(s), line.color,
                                               std::round(toX(data.x[i])) - 2,
                                               std::round(toY(series.y[i])) - 2, 5, 5));
    // A lone point makes no line; its marker is what shows it.
    if (line.points.size() > 1)
        scene.marks.push_back(std::move(line));
}

// Dots snap to a grid of kDot cells with at most one mark per cell, so the number of marks depends
// on the plot's size and not on the rows. A plot of 400 by 200 has 101 by 51 cells, hence at most
// 5151 dots for a series. The grid is made anew for each series, so one series does not hide
// another's dots from the list.
void AddScatter(const Data& data, size_t s, Linear toX, Linear toY, Scene& scene) {
    const Series& series = data.series[s];
    const Rect& plot = scene.plot;
    const int columns = std::max(1, int(plot.width) / kDot + 1);
    const int rows = std::max(1, int(plot.height) / kDot + 1);
    std::vector<uint8_t> taken(size_t(columns) * size_t(rows), 0);
    const Color color = SeriesColor(s);
    for (size_t i = 0; i < data.Rows(); ++i) {
        const double v = series.y[i];
        if (std::isnan(v))
            continue;
        // A point 10 pixels into the plot falls in cell 2, and its dot is drawn at 8. The clamp
        // keeps the index within the grid for points on or past the plot's edges.
        const int cx = std::clamp(int((toX(data.x[i]) - plot.x) / kDot), 0, columns - 1);
        const int cy = std::clamp(int((toY(v) - plot.y) / kDot), 0, rows - 1);
        uint8_t& cell = taken[size_t(cy) * size_t(columns) + size_t(cx)];
        if (cell)
            continue;
        cell = 1;
        scene.marks.push_back(RectMark(Mark::Role::Series, int(s), color, plot.x + cx * kDot,
                                       plot.y + cy * kDot, kDot, kDot));
    }
}

// A bar from the baseline to v's pixel (either way), at least a pixel high.
void AddBar(Scene& scene, size_t s, double x, double w, double base, double end) {
    const double top = std::min(base, end), bottom = std::max(base, end);
    scene.marks.push_back(RectMark(Mark::Role::Series, int(s), SeriesColor(s), x, top, w,
                                   std::max(1.0, bottom - top)));
}

// Works in two ways. Where slots are wide enough, each row gets its own bars; otherwise rows
// sharing a pixel column are merged into one-pixel bars, so the marks stay bounded by the plot's
// width.
void AddBars(const Data& data, Kind kind, Linear toY, Scene& scene) {
    const Rect& plot = scene.plot;
    const size_t slots = scene.slotCount, count = data.series.size();
    const double slotWidth = plot.width / double(slots);
    const bool stacked = kind == Kind::StackedBar;
    const double base = toY(0);
    // Each series' bar ends in a row: its value, or its stack's edges.
    std::vector<double> ends(count), starts(count);
    // Fills starts and ends, in values, for row i. Grouped bars start at 0 and end at their value;
    // stacked ones start where the last one on their side ended. A stacked row of 3, -2, 4 gives
    // starts 0, 0, 3 and ends 3, -2, 7.
    const auto rowEnds = [&](size_t i) {
        double up = 0, down = 0;
        for (size_t s = 0; s < count; ++s) {
            const double v = data.series[s].y[i];
            starts[s] = 0;
            ends[s] = v;
            // A left-out value keeps its NaN in ends, by which the loops below skip it, and does
            // not move the stack.
            if (!stacked || std::isnan(v))
                continue;
            double& side = v > 0 ? up : down;
            starts[s] = side;
            side = Stacked(side, v);
            ends[s] = side;
        }
    };
    const double barsPerSlot = stacked ? 1 : double(count);
    // Asks for two pixels per bar: three series side by side need slots of at least 6 pixels,
    // while a stack counts as one bar.
    if (slotWidth >= 2 * barsPerSlot) {
        // Leaves a fifth of the slot as a gap between rows, unless the slot is under 6 pixels.
        // With a slot of 10 and two grouped series, the bars are 4 wide and begin 1 pixel into the
        // slot.
        const double inner = slotWidth >= 6 ? slotWidth * 0.8 : slotWidth;
        const double barWidth = inner / barsPerSlot;
        for (size_t i = 0; i < slots; ++i) {
            rowEnds(i);
            const double left = plot.x + i * slotWidth + (slotWidth - inner) / 2;
            for (size_t s = 0; s < count; ++s) {
                if (std::isnan(ends[s]))
                    continue;
                const double x = stacked ? left : left + double(s) * barWidth;
                AddBar(scene, s, std::round(x), std::max(1.0, std::round(barWidth)), toY(starts[s]),
                       toY(ends[s]));
            }
        }
        return;
    }
    // More slots than pixels: per pixel column, each series' bar from the
    // baseline to the column's highest and lowest ends.
    const int columns = std::max(1, int(std::ceil(plot.width)));
    // Starting at 0, the baseline, means a series with nothing above or below zero in a column
    // draws no bar on that side.
    std::vector<double> hi(size_t(columns) * count, 0), lo(size_t(columns) * count, 0);
    for (size_t i = 0; i < slots; ++i) {
        rowEnds(i);
        // With 1000 slots on 500 pixels a slot is half a pixel wide, and rows 6 and 7 both go to
        // column 3. The min guards the last column against rounding.
        const int c = std::min(columns - 1, int(double(i) * slotWidth));
        for (size_t s = 0; s < count; ++s) {
            if (std::isnan(ends[s]))
                continue;
            double& h = hi[size_t(c) * count + s];
            double& l = lo[size_t(c) * count + s];
            h = std::max(h, ends[s]);
            l = std::min(l, ends[s]);
        }
    }
    for (int c = 0; c < columns; ++c)
        // The taller stacks first, so each lower one shows over it.
        for (size_t k = 0; k < count; ++k) {
            // Stacked ends are cumulative and these bars all start at the baseline, so they
            // overlap. With ends 3 and 7, the bar to 7 goes first and the one to 3 then covers its
            // lower part, leaving the second series visible from 3 to 7.
            const size_t s = stacked ? count - 1 - k : k;
            const double h = hi[size_t(c) * count + s], l = lo[size_t(c) * count + s];
            if (h > 0)
                AddBar(scene, s, plot.x + c, 1, base, toY(h));
            if (l < 0)
                AddBar(scene, s, plot.x + c, 1, base, toY(l));
        }
}

// Divides each bin's width evenly among the series. The bins' edges pass through the same X
// mapping as the ticks, so bars line up with the axis.
void AddHistogram(const Data& data, Linear toX, Linear toY, Scene& scene) {
    const size_t count = data.series.size();
    const double base = toY(0);
    for (size_t b = 0; b < scene.binCounts.front().size(); ++b) {
        const double left = toX(scene.BinEdge(b));
        const double right = toX(scene.BinEdge(b + 1));
        const double width = (right - left) / double(count);
        for (size_t s = 0; s < count; ++s) {
            // Bars are a pixel narrower than their share, and the first starts a pixel in, to keep
            // neighbouring bins apart. In a bin of 40 pixels with two series, both bars are 19
            // wide, starting at 1 and 20.
            const double n = scene.binCounts[s][b];
            if (n > 0)
                AddBar(scene, s, std::round(left + double(s) * width) + (s == 0 ? 1 : 0),
                       std::max(1.0, std::round(width) - 1), base, toY(n));
        }
    }
}

// The slot under a pixel position, or -1 outside the plot or when the scene has no slots. With 4
// slots over 200 pixels, 80 pixels in gives 1.6, hence slot 1; the min catches rounding at the
// right edge.
int Slot(const Scene& scene, double x) {
    if (scene.slotCount == 0 || x < scene.plot.x || x >= scene.plot.Right())
        return -1;
    return std::min(int(scene.slotCount) - 1,
                    int((x - scene.plot.x) / (scene.plot.width / double(scene.slotCount))));
}

} // namespace

Color SeriesColor(size_t i) {
    static constexpr Color kColors[] = {
        Color(51, 102, 204), Color(232, 119, 46), Color(46, 158, 91),  Color(200, 65, 59),
        Color(123, 91, 181), Color(140, 109, 70), Color(212, 98, 166), Color(111, 123, 133)};
    // The colours repeat after eight series, so the ninth looks like the first.
    return kColors[i % (sizeof kColors / sizeof kColors[0])];
}

// Thins a line to at most four points for each run of rows falling in one pixel column: first,
// lowest, highest and last. Peaks and dips survive however many rows share the column, and the
// joins to neighbouring columns stay where they were. Rows are taken in order and not sorted, so
// an X that goes back starts a new run.
std::vector<std::pair<double, double>>
Decimate(const std::vector<double>& xs, const std::vector<double>& ys, Linear toX, Linear toY) {
    std::vector<std::pair<double, double>> out;
    const size_t n = std::min(xs.size(), ys.size());
    // The run of points in the current pixel column.
    bool open = false;
    double column = 0;
    std::pair<double, double> first, low, high, last;
    size_t lowAt = 0, highAt = 0;
    const auto close = [&] {
        if (!open)
            return;
        // Drops a point equal to the one before it; a run of a single point, where all four are
        // the same, comes out once.
        const auto put = [&](const std::pair<double, double>& p) {
            if (out.empty() || out.back() != p)
                out.push_back(p);
        };
        put(first);
        // The extremes go out in the order of their rows, so the line rises or falls within the
        // column as the data does.
        if (lowAt <= highAt)
            put(low), put(high);
        else
            put(high), put(low);
        put(last);
    };
    for (size_t i = 0; i < n; ++i) {
        if (std::isnan(ys[i]))
            continue;
        const std::pair<double, double> p{toX(xs[i]), toY(ys[i])};
        const double c = std::floor(p.first);
        // The first point, or a new pixel column, ends the previous run and starts one in which
        // this point plays all four parts.
        if (!open || c != column) {
            close();
            open = true;
            column = c;
            first = low = high = last = p;
            lowAt = highAt = i;
            continue;
        }
        // Pixels grow downwards: the lowest value has the largest y.
        if (p.second > low.second)
            low = p, lowAt = i;
        if (p.second < high.second)
            high = p, highAt = i;
        last = p;
    }
    // The last run has no following column to end it.
    close();
    return out;
}

// The order of the steps matters: bins before the Y range, Y labels before the plot's left edge,
// and the plot's width before the X ticks. When there is nothing to draw, the scene carries just
// its size and a message, and HoverAt finds nothing in it.
Scene Lay(const Data& data, Kind kind, int width, int height, const TextWidth& textWidth) {
    Scene scene;
    scene.width = width;
    scene.height = height;
    if (data.series.empty()) {
        scene.message = "Choose one or more columns for Y.";
        return scene;
    }
    if (data.Points() == 0) {
        scene.message = "There are no numbers to chart.";
        return scene;
    }
    // Bars take equal slots, one per row, even when X holds numbers or times, so their spacing
    // does not show the distance between X values. Lines and scatters use slots for categories
    // alone.
    const bool categories =
        IsBars(kind) || (kind != Kind::Histogram && data.xAxis == XAxis::Category);
    if (kind == Kind::Histogram)
        Bin(data, scene);
    if (categories)
        scene.slotCount = data.Rows();

    // A histogram's X axis runs over the values of the Y columns, so the X column's name would not
    // fit it.
    const std::string xName = kind == Kind::Histogram ? std::string("Value") : data.xName;
    const double top = kGap + kLineHeight + kGap;
    const double bottom = kGap + kLineHeight + (xName.empty() ? 0 : kLineHeight) + kGap;
    // The floor of 10 pixels, here and for the width, keeps later divisions by the plot's size
    // above zero in a tiny picture.
    const double plotHeight = std::max(10.0, height - top - bottom);
    const Range y = YRange(data, kind, scene);
    // Asks for about one tick per 2.5 text lines. The last argument is true for bars and
    // histograms, whose range includes zero.
    scene.yAxis = NumberAxis(y.lo, y.hi, std::max(2, int(plotHeight / (2.5 * kLineHeight))),
                             kind != Kind::Line && kind != Kind::Scatter);
    // The widest Y label sets the left margin, which is why the Y axis is made before the plot's
    // rectangle.
    double labelWidth = 0;
    for (const Tick& t : scene.yAxis.ticks)
        labelWidth = std::max(labelWidth, textWidth(t.label));
    scene.plot = {kGap + labelWidth + kGap, top,
                  std::max(10.0, width - (kGap + labelWidth + kGap) - 3 * kGap), plotHeight};
    const Rect& plot = scene.plot;

    // X's ticks: as many as the widest label leaves room for.
    if (!categories) {
        Range x;
        if (kind == Kind::Histogram) {
            x.Add(scene.binStart);
            x.Add(scene.BinEdge(scene.binCounts.front().size()));
        }
        for (size_t i = 0; i < data.Rows() && kind != Kind::Histogram; ++i)
            x.Add(data.x[i]);
        // A histogram uses a number axis even if the data's X is a time, as its bins are over Y
        // values.
        const auto make = [&](int ticks) {
            return data.xAxis == XAxis::Time && kind != Kind::Histogram
                       ? TimeAxis(x.lo, x.hi, ticks)
                       : NumberAxis(x.lo, x.hi, ticks);
        };
        // The labels' width depends on the ticks chosen, so this starts from one per 70 pixels and
        // asks for fewer until they fit, for at most four rounds. On 560 pixels it asks for 8; if
        // the widest label is 88, it needs 100 with its gaps, so 5 fit and the next round asks for
        // 5.
        int ticks = std::max(2, int(plot.width / 70));
        for (int round = 0; round < 4; ++round) {
            scene.xAxis = make(ticks);
            double widest = 0;
            for (const Tick& t : scene.xAxis.ticks)
                widest = std::max(widest, textWidth(t.label));
            const int fit = std::max(2, int(plot.width / (widest + 2 * kGap)));
            if (int(scene.xAxis.ticks.size()) <= fit)
                break;
            ticks = std::min(ticks - 1, fit);
        }
    }
    // Pixels per unit from the axes' half spans, which stay finite near the
    // largest doubles.
    const auto along = [](const Axis& axis, double start, double length) {
        // An axis from -1e308 to 1e308 has a span that overflows, but its halves do not. For Y the
        // length is negative, as pixels grow downwards: an axis of 0 to 10 over 200 pixels with
        // its bottom at 250 has a scale of -20, so 4 lies at 170.
        const double scale = length / 2 / (axis.max / 2 - axis.min / 2);
        return Linear{start - scale * axis.min, scale};
    };
    const Linear toY = along(scene.yAxis, plot.Bottom(), -plot.height);
    Linear toX;
    if (categories) {
        const double slot = plot.width / double(std::max<size_t>(1, scene.slotCount));
        // Maps a row's index to the middle of its slot. Line and scatter points of categories come
        // out there too, since their x is the row's place.
        toX = {plot.x + slot / 2, slot};
    } else {
        toX = along(scene.xAxis, plot.x, plot.width);
    }

    // Grid, axes, labels.
    for (const Tick& t : scene.yAxis.ticks) {
        const double py = std::round(toY(t.value));
        scene.marks.push_back(LineMark(Mark::Role::Grid, kGridColor, plot.x, py, plot.Right(), py));
        scene.marks.push_back(TextMark(Mark::Role::Label, plot.x - kGap, py + 4, t.label, 2));
    }
    const double labelBase = plot.Bottom() + kGap + kFontPixels;
    if (categories) {
        // Measures the first 2000 rows at most, to bound the cost; a longer label further on is
        // cut to its room by Fitted.
        double widest = 0;
        for (size_t i = 0; i < std::min<size_t>(scene.slotCount, 2000); ++i)
            widest = std::max(widest, textWidth(data.XLabel(i)));
        const double slot = plot.width / double(scene.slotCount);
        const double room = std::min(widest, 120.0) + 2 * kGap;
        // Labels every so many slots to avoid overlap. With slots of 20 pixels and a widest label
        // of 50, the room is 62, so every fourth row is labelled and each label may take 74
        // pixels. Labels wider than 120 do not widen the spacing; they are cut.
        const size_t every = std::max<size_t>(1, size_t(std::ceil(room / slot)));
        for (size_t i = 0; i < scene.slotCount; i += every) {
            const double px = std::round(toX(double(i)));
            scene.marks.push_back(
                LineMark(Mark::Role::Axis, kAxisColor, px, plot.Bottom(), px, plot.Bottom() + 3));
            std::string label =
                Fitted(data.XLabel(i), std::max(slot * double(every) - kGap, 8.0), textWidth);
            // Near the picture's edges the label shifts inwards, while its tick stays at the
            // slot's middle.
            const double cx = Inside(px, textWidth(label), width);
            scene.marks.push_back(TextMark(Mark::Role::Label, cx, labelBase, std::move(label), 1));
        }
    } else {
        for (const Tick& t : scene.xAxis.ticks) {
            const double px = std::round(toX(t.value));
            scene.marks.push_back(
                LineMark(Mark::Role::Axis, kAxisColor, px, plot.Bottom(), px, plot.Bottom() + 3));
            scene.marks.push_back(TextMark(Mark::Role::Label, Inside(px, textWidth(t.label), width),
                                           labelBase, t.label, 1));
        }
    }
    if (!xName.empty())
        scene.marks.push_back(TextMark(Mark::Role::Label, plot.x + plot.width / 2,
                                       labelBase + kLineHeight,
                                       Fitted(xName, plot.width, textWidth), 1));
    AddLegend(data, scene, textWidth);

    // The series, clipped to the plot by the drawing.
    for (size_t s = 0; s < data.series.size(); ++s) {
        if (kind == Kind::Line)
            AddLine(data, s, toX, toY, scene);
        else if (kind == Kind::Scatter)
            AddScatter(data, s, toX, toY, scene);
    }
    // Called once for all series, unlike lines and scatters, because the bars of a row share its
    // slot or its stack.
    if (IsBars(kind))
        AddBars(data, kind, toY, scene);
    if (kind == Kind::Histogram)
        AddHistogram(data, toX, toY, scene);
    // The axes over the series' ends.
    scene.marks.push_back(
        LineMark(Mark::Role::Axis, kAxisColor, plot.x, plot.y, plot.x, plot.Bottom()));
    scene.marks.push_back(
        LineMark(Mark::Role::Axis, kAxisColor, plot.x, plot.Bottom(), plot.Right(), plot.Bottom()));
    return scene;
}

std::optional<Hover> HoverAt(const Data& data, Kind kind, const Scene& scene, double x, double y) {
    // Allows 4 pixels around the plot, so points drawn on its edge can still be reached.
    if (!scene.message.empty() || x < scene.plot.x - 4 || x > scene.plot.Right() + 4 ||
        y < scene.plot.y - 4 || y > scene.plot.Bottom() + 4)
        return std::nullopt;
    const Rect& plot = scene.plot;
    const Axis& ya = scene.yAxis;
    // Has to match the Y mapping Lay used, or the pointer would be compared with places where
    // nothing was drawn.
    const auto toY = [&](double v) { return plot.Bottom() - ya.Fraction(v) * plot.height; };
    const std::string xName = data.xName.empty() ? std::string("X") : data.xName;
    Hover hover;
    if (kind == Kind::Histogram) {
        // Goes back from the pixel to a value and then to its bin by Bin's own formula. In the
        // tolerance around the plot this can fall outside the bins; the negative case is tested
        // before the conversion to size_t, where it would be lost.
        const double v = scene.xAxis.At((x - plot.x) / plot.width);
        const double at = std::floor(v / scene.binWidth - scene.binStart / scene.binWidth);
        if (at < 0 || size_t(at) >= scene.binCounts.front().size())
            return std::nullopt;
        const size_t b = size_t(at);
        hover.lines.push_back(NumberLabel(scene.BinEdge(b), scene.binWidth) + " to " +
                              NumberLabel(scene.BinEdge(b + 1), scene.binWidth));
        for (size_t s = 0; s < data.series.size(); ++s)
            hover.lines.push_back(data.series[s].name + ": " +
                                  NumberText::Format(int64_t(scene.binCounts[s][b])));
        hover.x = x;
        hover.y = y;
        return hover;
    }
    // A bar chart answers for the whole slot at any height and lists all series, including those
    // left out of that row, so tiny or missing bars can be read as well.
    if (scene.slotCount > 0 && IsBars(kind)) {
        const int slot = Slot(scene, x);
        if (slot < 0)
            return std::nullopt;
        hover.lines.push_back(xName + ": " + data.XLabel(size_t(slot)));
        for (const Series& s : data.series)
            hover.lines.push_back(s.name + ": " +
                                  (std::isnan(s.y[size_t(slot)]) ? std::string("left out")
                                                                 : ValueText(s.y[size_t(slot)])));
        // Centred on the slot, while y follows the pointer.
        hover.x = plot.x + (slot + 0.5) * plot.width / double(scene.slotCount);
        hover.y = y;
        return hover;
    }
    // The nearest point within a few pixels.
    const auto toX = [&](size_t i) {
        if (scene.slotCount > 0)
            return plot.x + (double(i) + 0.5) * plot.width / double(scene.slotCount);
        return plot.x + scene.xAxis.Fraction(data.x[i]) * plot.width;
    };
    // Distances stay squared, so the limit is 8 pixels: a point 3 across and 4 down is at 25 and
    // within the 64. On a tie the earlier series and row win, as a later one must be strictly
    // nearer.
    double best = 8.0 * 8.0;
    size_t bestRow = 0, bestSeries = 0;
    bool found = false;
    for (size_t s = 0; s < data.series.size(); ++s)
        for (size_t i = 0; i < data.Rows(); ++i) {
            const double v = data.series[s].y[i];
            if (std::isnan(v))
                continue;
            const double dx = toX(i) - x, dy = toY(v) - y;
            const double d = dx * dx + dy * dy;
            if (d < best)
                best = d, bestRow = i, bestSeries = s, found = true;
        }
    if (!found)
        return std::nullopt;
    const Series& s = data.series[bestSeries];
    hover.lines.push_back(xName + ": " + data.XLabel(bestRow));
    hover.lines.push_back(s.name + ": " + ValueText(s.y[bestRow]));
    hover.x = toX(bestRow);
    hover.y = toY(s.y[bestRow]);
    return hover;
}

} // namespace Chart
