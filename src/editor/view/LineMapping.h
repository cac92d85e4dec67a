#pragma once
// LineMapping: characters to pixels and back within one line, for the
// editor's view. x counts from the start of the line's text (textLeft), the
// line's visual indent included; widths come from the line geometry cache,
// measured on the graphics given (the editor's metrics picture).
#include "editor/view/LineGeometry.h"

#include <cstdint>

class LineMapping {
public:
    // What mapping depends on besides the line and the graphics.
    struct Setting {
        LineGeometry::Setting measure;
        bool indentVisually = false;
    };

    // The x of the absolute offset in the line.
    double XForOffset(const TextLinePtr& line, const GapBuffer& storage, Graphics& g,
                      const Setting& setting, int64_t offset);
    // The absolute offset in the line at x: the boundary nearest to x, never
    // past the line's text. Over a placeholder: its middle, or with
    // nearerEnd (a drag) the end nearer to x.
    int64_t OffsetForX(const TextLinePtr& line, const GapBuffer& storage, Graphics& g,
                       const Setting& setting, int x, bool nearerEnd);

    LineGeometry& Geometry() { return mGeometry; }

private:
    LineGeometry mGeometry;
};
