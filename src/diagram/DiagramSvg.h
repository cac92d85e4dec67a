#pragma once
// The diagram as an SVG document, written by us: a few elements (groups,
// rectangles, lines, text) need no drawing library. Each shown box is one
// group (class "table" or "view", its name in data-name) holding its frame,
// header and rows; each link between shown boxes is a polyline ending in an
// arrowhead on the parent, dashed for a view's read. The geometry is the
// page's (DiagramLayout), moved so that the drawing starts at the margin.
#include "diagram/DiagramLayout.h"

#include <string>

namespace Diagram {

std::string Svg(const Scene& scene, const Metrics& metrics);

} // namespace Diagram
