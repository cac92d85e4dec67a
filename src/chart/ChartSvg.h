#pragma once
// A chart's scene as an SVG document of our own: one element per mark
// (line, polyline, rect, text), each series' marks in a group of class
// "series" with the series' name in data-name, the plot's marks clipped to
// the plot, the texts in the chart's font.
#include "chart/ChartScene.h"

#include <string>

namespace Chart {

std::string Svg(const Data& data, const Scene& scene);

} // namespace Chart
