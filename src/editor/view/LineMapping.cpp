/*
 * Converts between absolute offsets and x by adding or removing the line's offset and visual
 * indent around LineGeometry's line-local answers. OffsetForX finds the segment under x, then
 * chooses a spot in a placeholder or searches for a boundary from that segment's start on.
 */
#include "editor/view/LineMapping.h"

#include "platform/Exceptions.h"

#include <algorithm>
#include <cmath>

double LineMapping::XForOffset(const TextLinePtr& line, const GapBuffer& storage, Graphics& g,
                               const Setting& setting, int64_t offset) {
    if (!line)
        throw NilObjectException();
    // An offset before the line makes a negative local, which XAt answers with the whole width.
    const double w = mGeometry.XAt(line, storage, g, setting.measure, offset - line->Offset());
    return double(float(w + double(line->VisualIndent(setting.indentVisually))));
}

int64_t LineMapping::OffsetForX(const TextLinePtr& line, const GapBuffer& storage, Graphics& g,
                                const Setting& setting, int x, bool nearerEnd) {
    if (!line)
        throw NilObjectException();
    const LineGeometry::Setting& measure = setting.measure;
    LineGeometry& geometry = mGeometry;
    const double u = double(std::max<int64_t>(0, x - line->VisualIndent(setting.indentVisually)));
    // This stands when no boundary reaches u, as for an x right of the text.
    int64_t s = line->Length();
    const int64_t k = geometry.SegmentAt(line, storage, g, measure, u);
    const TextSegmentPtr seg = k >= 0 ? line->words[size_t(k)] : nullptr;
    const int64_t start = seg ? seg->Offset() : 0;
    if (seg && seg->Type == TextSegment::kTypePlaceholder) {
        if (nearerEnd) {
            const double left = std::trunc(geometry.XAt(line, storage, g, measure, start));
            const double width = geometry.XAt(line, storage, g, measure, start + seg->Length()) -
                                 geometry.XAt(line, storage, g, measure, start);
            s = u >= left + width / 2 ? start + seg->Length() : start;
        } else {
            s = start + seg->Length() / 2;
        }
    } else {
        const int64_t i = geometry.FirstBoundaryReaching(line, storage, g, measure, start, u);
        if (i >= 0) {
            const double v = std::trunc(geometry.XAt(line, storage, g, measure, i));
            const std::string c =
                line->CharToDisplayAt(&storage, std::max<int64_t>(i - 1, 0), measure.showInvisible);
            // The geometry calls may have left another segment's style on g.
            if (seg) {
                g.Bold = seg->Bold;
                g.Italic = seg->Italic;
                g.Underline = seg->Underline;
            }
            const double cw = std::trunc(g.StringWidth(c));
            // With v 50 and cw 8, u 45 steps back to i - 1 and u 46 keeps i.
            s = v - cw / 2 > u ? std::max<int64_t>(i - 1, 0) : i;
        }
    }
    // Keeps the result before the line's delimiter: length 12 with a delimiter of 1 allows at most
    // 11.
    return std::min(s, line->Length() - line->delimiterLength) + line->Offset();
}
