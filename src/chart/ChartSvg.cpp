/*
 * Builds an SVG document as one string that grows by appending. Svg writes the header and a white
 * ground, then either the scene's message alone or the marks in two passes: first those of the
 * other roles, then a group for each series, so the series are painted over the grid and axes.
 * Write turns one mark into one element and leaves grouping and clipping to Svg.
 */
#include "chart/ChartSvg.h"

#include "platform/Hex.h"
#include "platform/SvgText.h"

namespace Chart {
namespace {

std::string Num(double v) {
    return SvgText::Number(v);
}

std::string Fill(Color c) {
    return "#" + Hex::OfNumber(c.RGB(), 6);
}

void Write(const Mark& m, std::string& s) {
    switch (m.type) {
    case Mark::Type::Line:
        // Half a pixel in, so a one-pixel line covers its pixels as drawn.
        s += "<line x1=\"" + Num(m.x + 0.5) + "\" y1=\"" + Num(m.y + 0.5) + "\" x2=\"" +
             Num(m.x2 + 0.5) + "\" y2=\"" + Num(m.y2 + 0.5) + "\" stroke=\"" + Fill(m.color) +
             "\"/>\n";
        break;
    case Mark::Type::Polyline: {
        s += "<polyline fill=\"none\" stroke=\"" + Fill(m.color) + "\" stroke-width=\"" +
             std::to_string(m.penWidth) + "\" stroke-linejoin=\"round\" points=\"";
        bool first = true;
        for (const auto& [x, y] : m.points) {
            if (!first)
                s += ' ';
            first = false;
            s += Num(x) + "," + Num(y);
        }
        s += "\"/>\n";
        break;
    }
    // No half-pixel shift here: a fill's edges lie on pixel borders, so x 10 with width 5 covers
    // pixels 10 to 14.
    case Mark::Type::Rect:
        s += "<rect x=\"" + Num(m.x) + "\" y=\"" + Num(m.y) + "\" width=\"" + Num(m.w) +
             "\" height=\"" + Num(m.h) + "\" fill=\"" + Fill(m.color) + "\"/>\n";
        break;
    // Anchor 0 writes no attribute, since SVG starts a text at x by default.
    case Mark::Type::Text:
        s += "<text x=\"" + Num(m.x) + "\" y=\"" + Num(m.y) + "\" fill=\"" + Fill(m.color) + "\"" +
             (m.anchor == 1   ? " text-anchor=\"middle\""
              : m.anchor == 2 ? " text-anchor=\"end\""
                              : "") +
             ">" + SvgText::Escape(m.text) + "</text>\n";
        break;
    }
}

} // namespace

std::string Svg(const Data& data, const Scene& scene) {
    std::string s;
    s += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    s += "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + Num(scene.width) + "\" height=\"" +
         Num(scene.height) + "\" viewBox=\"0 0 " + Num(scene.width) + " " + Num(scene.height) +
         "\" font-family=\"DejaVu Sans, sans-serif\" font-size=\"" + Num(kFontPixels) + "\">\n";
    s += "<rect width=\"100%\" height=\"100%\" fill=\"#FFFFFF\"/>\n";
    // A message replaces the chart: plot and marks are not read, and the document is closed here
    // because the return skips the closing tag at the end.
    if (!scene.message.empty()) {
        s += "<text x=\"" + Num(scene.width / 2.0) + "\" y=\"" + Num(scene.height / 2.0) +
             "\" text-anchor=\"middle\" fill=\"#333333\">" + SvgText::Escape(scene.message) +
             "</text>\n</svg>\n";
        return s;
    }
    const Rect& p = scene.plot;
    // One pixel more each way keeps marks on the far edges: with x 40 and width 200 the clip ends
    // at 241, so pixel column 240 still shows.
    s += "<defs><clipPath id=\"plot\"><rect x=\"" + Num(p.x) + "\" y=\"" + Num(p.y) +
         "\" width=\"" + Num(p.width + 1) + "\" height=\"" + Num(p.height + 1) +
         "\"/></clipPath></defs>\n";
    // Everything but the series, then each series in its group.
    s += "<g class=\"axes\">\n";
    for (const Mark& m : scene.marks)
        if (m.role != Mark::Role::Series)
            Write(m, s);
    s += "</g>\n";
    // The index ties marks to names, so data must be what the scene was laid out from. A series
    // without marks still gets its empty group.
    for (size_t i = 0; i < data.series.size(); ++i) {
        s += "<g class=\"series\" data-name=\"" + SvgText::Escape(data.series[i].name) +
             "\" clip-path=\"url(#plot)\">\n";
        for (const Mark& m : scene.marks)
            if (m.role == Mark::Role::Series && m.series == int(i))
                Write(m, s);
        s += "</g>\n";
    }
    s += "</svg>\n";
    return s;
}

} // namespace Chart
