#pragma once
// Chart::Scene: a chart laid out at a size, as a list of marks (lines,
// polylines, rectangles, texts) in pixels from its top-left corner, which
// the page draws through its graphics context and ChartSvg writes as SVG,
// so both show the same.
//
// The plot stands inside the axes' labels, the legend above it (a swatch
// and the name of each series, in its colour), X's name below. Each axis
// gets as many ticks as its labels leave room for: Y by the text's height,
// X by the widest label; category labels are thinned to every n-th and cut
// to a width.
//
// Many points cost what the plot's width costs, not what the rows do
// (Decimate): a line keeps, of the points that fall in one pixel column in
// a row, the first, the lowest, the highest and the last, which draws the
// same pixels; a scatter draws one dot per cell of dots; bars narrower than
// a pixel column are drawn one column wide, to the column's extremes.
//
// Line and scatter plot the kept rows in their order (X as numbers, times,
// or categories in row order); bars give each kept row a slot, grouped or
// stacked (positive values up, negative down); a histogram counts each
// series' values in bins of a nice width, side by side.
#include "chart/ChartAxis.h"
#include "chart/ChartData.h"
#include "platform/Variant.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace Chart {

struct Mark {
    enum class Type : uint8_t { Line, Polyline, Rect, Text };
    enum class Role : uint8_t { Frame, Grid, Axis, Label, Legend, Series };
    Type type = Type::Line;
    Role role = Role::Frame;
    // For series marks, the series.
    int series = -1;
    Color color;
    // Line: (x, y) to (x2, y2). Rect: (x, y, w, h). Text: x by the anchor,
    // y its baseline.
    double x = 0, y = 0, x2 = 0, y2 = 0, w = 0, h = 0;
    int penWidth = 1;
    std::vector<std::pair<double, double>> points;
    std::string text;
    // Text: 0 starts at x, 1 is centred on x, 2 ends at x.
    int anchor = 0;
    bool bold = false;
};

struct Rect {
    double x = 0, y = 0, width = 0, height = 0;
    double Right() const { return x + width; }
    double Bottom() const { return y + height; }
};

struct Scene {
    int width = 0, height = 0;
    Rect plot;
    Axis xAxis, yAxis;
    // Bars: the slots' count; a histogram: its bins' start and width.
    size_t slotCount = 0;
    // (its last bin ends at binEnd, before a whole width where that would
    // pass the largest double).
    double binStart = 0, binWidth = 0, binEnd = 0;
    // Where bin b starts (b = the bins' count: where the last one ends).
    double BinEdge(size_t b) const { return std::min(binEnd, binStart + double(b) * binWidth); }
    std::vector<std::vector<double>> binCounts;
    std::vector<Mark> marks;
    // Instead of a chart (nothing to draw): what to say.
    std::string message;
};

// The width of a text in the chart's font (kFontPoints points, so
// kFontPixels pixels high in SVG).
using TextWidth = std::function<double(const std::string&)>;
constexpr double kFontPoints = 9;
constexpr double kFontPixels = 12;
constexpr double kLineHeight = 16;

// The colour of series i.
Color SeriesColor(size_t i);

Scene Lay(const Data& data, Kind kind, int width, int height, const TextWidth& textWidth);

// A value's pixel along one direction: offset + scale * value.
struct Linear {
    double offset = 0, scale = 1;
    double operator()(double v) const { return offset + scale * v; }
};
// A line through the points (xs[i], ys[i]) in pixels, each pixel column's
// run of points cut to its first, lowest, highest and last (a NaN Y left
// out, which breaks no line).
std::vector<std::pair<double, double>>
Decimate(const std::vector<double>& xs, const std::vector<double>& ys, Linear toX, Linear toY);

// What the pointer at (x, y) is over: the nearest point (line, scatter,
// within a few pixels), the slot (bars) or the bin (histogram), as lines
// of text, and the place to mark.
struct Hover {
    double x = 0, y = 0;
    std::vector<std::string> lines;
};
std::optional<Hover> HoverAt(const Data& data, Kind kind, const Scene& scene, double x, double y);

} // namespace Chart
