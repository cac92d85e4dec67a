/*
 * Builds the SVG text by appending in painting order: background, link lines, then boxes, so that
 * a box covers a line passing behind it. Places, routes and row heights come from the scene and
 * the metrics; the function adds one shift to them and turns them into elements. Box b has its
 * shape in scene.shapes[b] and its place in scene.at[b], so these lists must run in step with the
 * schema's boxes, hidden ones included.
 */
#include "diagram/DiagramSvg.h"

#include "platform/SvgText.h"

#include <tuple>

namespace Diagram {
namespace {

constexpr double kMargin = 20;

std::string Num(double v) {
    return SvgText::Number(v);
}

std::string Esc(const std::string& text) {
    return SvgText::Escape(text);
}

} // namespace

std::string Svg(const Scene& scene, const Metrics& metrics) {
    const Rect around = Bounds(scene.shapes, scene.at, scene.shown);
    // The scene may start anywhere: with around.x at -30, dx is 50 and the leftmost edge lands at
    // 20. The page size adds the margin twice, once for each side, so a scene 300 wide gives a
    // page of 340.
    const double dx = kMargin - around.x, dy = kMargin - around.y;
    std::string s;
    s += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    s += "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + Num(around.width + 2 * kMargin) +
         "\" height=\"" + Num(around.height + 2 * kMargin) + "\" viewBox=\"0 0 " +
         Num(around.width + 2 * kMargin) + " " + Num(around.height + 2 * kMargin) +
         "\" font-family=\"DejaVu Sans, sans-serif\" font-size=\"12\">\n";
    // refX 10 is the arrow's tip, so the tip rather than its base sits on a line's last point. The
    // route must therefore end at the parent.
    s += "<defs><marker id=\"arrow\" viewBox=\"0 0 10 10\" refX=\"10\" refY=\"5\" "
         "markerWidth=\"8\" markerHeight=\"8\" orient=\"auto\"><path d=\"M0,0 L10,5 L0,10 z\" "
         "fill=\"#5a6b7d\"/></marker></defs>\n";
    s += "<rect width=\"100%\" height=\"100%\" fill=\"#ffffff\"/>\n";
    // Without fill "none" a bent polyline would have its inside painted black.
    s += "<g class=\"links\" fill=\"none\" stroke=\"#5a6b7d\" stroke-width=\"1.2\">\n";
    for (size_t l = 0; l < scene.schema.links.size(); ++l) {
        if (!scene.ShowsLink(l))
            continue;
        s += "<polyline points=\"";
        bool first = true;
        for (const Point& p : scene.RouteOf(l, metrics)) {
            if (!first)
                s += ' ';
            first = false;
            s += Num(p.x + dx) + "," + Num(p.y + dy);
        }
        s += "\" marker-end=\"url(#arrow)\"";
        if (scene.schema.links[l].viewRead)
            s += " stroke-dasharray=\"5,4\"";
        s += "/>\n";
    }
    s += "</g>\n";
    for (size_t b = 0; b < scene.schema.boxes.size(); ++b) {
        if (!scene.Shows(b))
            continue;
        const Box& box = scene.schema.boxes[b];
        const BoxShape& shape = scene.shapes[b];
        const double x = scene.at[b].x + dx, y = scene.at[b].y + dy;
        const std::string right = Num(x + shape.width - metrics.padding);
        s += std::string("<g class=\"") + (box.isView ? "view" : "table") + "\" data-name=\"" +
             Esc(box.name) + "\">\n";
        s += "<rect x=\"" + Num(x) + "\" y=\"" + Num(y) + "\" width=\"" + Num(shape.width) +
             "\" height=\"" + Num(shape.height) + "\" fill=\"#ffffff\" stroke=\"#7f8c9a\"/>\n";
        s += "<rect x=\"" + Num(x) + "\" y=\"" + Num(y) + "\" width=\"" + Num(shape.width) +
             "\" height=\"" + Num(metrics.headerHeight) + "\" fill=\"" +
             (box.isView ? "#7a5aa5" : "#4a6fa5") + "\"/>\n";
        // Row -1 stands for the header. A text's y is its baseline, hence the 4 below the row's
        // middle.
        s += "<text x=\"" + Num(x + metrics.padding) + "\" y=\"" +
             Num(y + RowMiddle(metrics, -1) + 4) + "\" fill=\"#ffffff\" font-weight=\"bold\">" +
             Esc(box.name) + "</text>\n";
        for (size_t r = 0; r < shape.rows.size(); ++r) {
            // r is the row's place in the box, shape.rows[r] the column it shows; the two need not
            // be equal.
            const Column& c = box.columns[size_t(shape.rows[r])];
            const std::string base = Num(y + RowMiddle(metrics, int(r)) + 4);
            // A key that is also a foreign key shows both marks.
            double markX = x + metrics.padding;
            for (const auto& [on, mark, colour] :
                 {std::tuple{c.primaryKey, "PK", "#b8860b"}, {c.foreignKey, "FK", "#2e7d32"}}) {
                if (!on)
                    continue;
                s += "<text x=\"" + Num(markX) + "\" y=\"" + base + "\" font-size=\"9\" fill=\"" +
                     colour + "\">" + mark + "</text>\n";
                // Moves on only after a mark was written, so a column with FK alone has it in the
                // first place, where PK would stand.
                markX += metrics.markStep;
            }
            // The room for marks is asked of the whole shape, not the row, so the names line up
            // whether or not a row has marks.
            s += "<text x=\"" + Num(x + metrics.padding + shape.MarkRoom(metrics)) + "\" y=\"" +
                 base + "\">" + Esc(c.name) + "</text>\n";
            if (!c.type.empty())
                s += "<text x=\"" + right + "\" y=\"" + base +
                     "\" text-anchor=\"end\" fill=\"#808080\">" + Esc(c.type) + "</text>\n";
        }
        // The count takes the row after the last listed one: with 5 rows (0 to 4) it stands in row
        // 5.
        if (shape.more)
            s += "<text x=\"" + Num(x + metrics.padding + shape.MarkRoom(metrics)) + "\" y=\"" +
                 Num(y + RowMiddle(metrics, int(shape.rows.size())) + 4) +
                 "\" fill=\"#808080\" font-style=\"italic\">+ " + std::to_string(shape.more) +
                 " more</text>\n";
        s += "</g>\n";
    }
    s += "</svg>\n";
    return s;
}

} // namespace Diagram
