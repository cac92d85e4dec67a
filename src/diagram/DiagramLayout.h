#pragma once
// The diagram's geometry: each box's size and rows, where the boxes stand,
// and the path of each link. Nothing here draws; the measure of a text is
// handed in, so the page, the exports and the tests share one geometry.
//
// A box is a header row (the name) over one row per shown column. A box of
// more than foldAfter columns shows its key columns (primary and foreign)
// and as many others as fit in foldAfter rows, in the table's order, then a
// last row "+ n more" for the rest: a link therefore always ends on a row
// of its own column.
//
// The layout is layered: parents to the left of the tables that refer to
// them. Per group of linked boxes it breaks cycles (reversing the links a
// depth-first walk finds going back), puts each box one layer right of its
// furthest parent (a box that refers to none as close to its children as
// it can), threads links that span layers through placeholder points,
// orders each layer by barycentre sweeps (keeping the order with the fewest
// crossings), and places each layer's boxes as close to their neighbours'
// heights as their order allows without overlapping (least squares under
// the order, by pooling adjacent violators). Groups, and the boxes linked
// to none, are then packed in rows. Boxes never overlap: a layer's boxes
// keep a gap between them, layers and groups do not share space.
//
// Boxes that have a place already keep it; the others are laid out among
// themselves and put below all of them.
//
// The work yields (Cooperative::YieldPoint) as it goes, so it can run on a
// cooperative thread of a page.
#include "diagram/DiagramSchema.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace Diagram {

struct Point {
    double x = 0, y = 0;
};

struct Rect {
    double x = 0, y = 0, width = 0, height = 0;
    double Right() const { return x + width; }
    double Bottom() const { return y + height; }
    bool Intersects(const Rect& o) const {
        return x < o.Right() && o.x < Right() && y < o.Bottom() && o.y < Bottom();
    }
};

struct Metrics {
    double headerHeight = 24;
    double rowHeight = 18;
    double padding = 8;
    // Room before a row's name for its key mark ("PK" or "FK"); a column
    // that is both shows both marks, the second markStep after the first,
    // and its box keeps markStep more room before every name.
    double markWidth = 22;
    double markStep = 14;
    double minWidth = 120;
    double maxWidth = 340;
    int foldAfter = 12;
    // The width of a text (bold: the header's); none given: 7 pixels a byte.
    std::function<double(const std::string& text, bool bold)> textWidth;
    double TextWidth(const std::string& text, bool bold) const;
};

struct BoxShape {
    double width = 0, height = 0;
    // The column each shown row holds, in order.
    std::vector<int> rows;
    // Columns left out, shown as "+ n more" in a last row; 0 for none.
    int more = 0;
    // A shown column is both a key and a foreign key: two marks.
    bool bothMarks = false;
    // The room before the rows' names.
    double MarkRoom(const Metrics& metrics) const {
        return metrics.markWidth + (bothMarks ? metrics.markStep : 0);
    }
};

std::vector<BoxShape> MeasureBoxes(const Schema& schema, const Metrics& metrics);

// The row (0 first after the header) that shows the column; -1 for the
// header itself (no column, or one not shown).
int RowOf(const BoxShape& shape, int column);

// The middle of the row's height in the box (row -1: the header).
double RowMiddle(const Metrics& metrics, int row);

struct Placement {
    // Each box's top-left corner.
    std::vector<Point> at;
    // For each link, the points its line passes between its two ends (the
    // layers it crosses); empty: straight.
    std::vector<std::vector<Point>> bends;
};

// The layout of the boxes; fixed, when it holds a place for a box, keeps it.
Placement Layout(const Schema& schema, const std::vector<BoxShape>& shapes,
                 const std::vector<std::optional<Point>>& fixed = {});

// The line of a link from its child's row to its parent's row: the first
// point on an edge of the child box, the last on an edge of the parent box
// (the sides that face each other; both right sides when the boxes share
// columns of the page, which a link of a table to itself does), short stubs
// out of each side, and the bends between.
std::vector<Point> Route(const Schema& schema, const std::vector<BoxShape>& shapes,
                         const std::vector<Point>& at, const Metrics& metrics, size_t link,
                         const std::vector<Point>& bends = {});

Rect BoxRect(const std::vector<BoxShape>& shapes, const std::vector<Point>& at, size_t box);

// The rectangle around the boxes shown (all when shown is empty).
Rect Bounds(const std::vector<BoxShape>& shapes, const std::vector<Point>& at,
            const std::vector<bool>& shown = {});

// A laid-out diagram: the schema, its boxes' shapes and places, the links'
// bends (a link whose box moved since the layout goes straight) and which
// boxes show (all when empty).
struct Scene {
    Schema schema;
    std::vector<BoxShape> shapes;
    std::vector<Point> at;
    std::vector<std::vector<Point>> bends;
    std::vector<bool> shown;
    bool Shows(size_t box) const { return shown.empty() || shown[box]; }
    // Whether a link's two boxes show.
    bool ShowsLink(size_t link) const;
    std::vector<Point> RouteOf(size_t link, const Metrics& metrics) const;
};

// The number of pairs of link lines that cross (for measuring a layout).
int64_t CountCrossings(const std::vector<std::vector<Point>>& routes);

} // namespace Diagram
