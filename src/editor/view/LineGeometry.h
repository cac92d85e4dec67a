#pragma once
// LineGeometry: where the character boundaries of an editor's lines fall,
// for turning pixels into characters and back without measuring text per
// query.
//
// For each line asked about it keeps the x at which every segment starts
// (from the segments' measured widths, measuring only those the painter has
// not measured yet) and, for a text segment that a query cuts inside, the
// caret positions of that segment. A boundary's x is then one binary search
// away, so mapping on a 100,000-character line costs about what it costs on
// a short one.
//
// An entry stays valid until its line changes: another length, other
// segment objects (the highlighter makes new ones), another font, size, tab
// width or way of showing invisible characters. The entry holds its line
// and the line's end segments, so their addresses cannot be reused for
// other objects while it is kept. The cache keeps a bounded number of
// lines and starts afresh when it is full.
//
// Widths follow the line's own measuring (TextLineWidth): a tab is the line's
// tab string, a line end " " with invisible characters shown and nothing
// otherwise, a placeholder is measured whole with two spaces on each side
// of its label, and a boundary inside a non-text segment lies at that
// segment's end. Main thread only.
#include "editor/text/GapBuffer.h"
#include "editor/text/TextLine.h"
#include "platform/gui/Graphics.h"

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

class LineGeometry {
public:
    // What the measures depend on besides the line.
    struct Setting {
        bool showInvisible = false;
        int64_t tabWidth = 0;
    };

    // The x of boundary local (0 .. the line's Length) from the start of the
    // line's text (its visual indent not included), measured on g in g's
    // font and size. A negative local, or one past the line's Length, gives
    // the whole line's width.
    double XAt(const TextLinePtr& line, const GapBuffer& storage, Graphics& g,
               const Setting& setting, int64_t local);
    // The whole line's width.
    double Width(const TextLinePtr& line, const GapBuffer& storage, Graphics& g,
                 const Setting& setting);
    // The index of the segment under x: the first whose span (both ends
    // included) holds x, the last when x lies beyond all; -1 without segments.
    int64_t SegmentAt(const TextLinePtr& line, const GapBuffer& storage, Graphics& g,
                      const Setting& setting, double x);
    // The first boundary from `from` on whose x, fraction dropped, is at
    // least u; -1 when no boundary reaches u.
    int64_t FirstBoundaryReaching(const TextLinePtr& line, const GapBuffer& storage, Graphics& g,
                                  const Setting& setting, int64_t from, double u);
    void Clear() { mEntries.clear(); }
    size_t CachedLines() const { return mEntries.size(); }

private:
    struct Entry {
        TextLinePtr line;
        int64_t length = 0;
        TextSegmentPtr first, last;
        size_t segments = 0;
        std::string font;
        double size = 0;
        Setting setting;
        std::vector<int64_t> offsets; // each segment's offset in the line
        std::vector<double> starts;   // each segment's x; one more: the line's width
        std::vector<bool> textLike;   // text segments may be cut inside
        std::unordered_map<size_t, std::vector<double>> carets;
    };
    Entry& EntryFor(const TextLinePtr& line, const GapBuffer& storage, Graphics& g,
                    const Setting& setting);
    double Boundary(Entry& e, const GapBuffer& storage, Graphics& g, int64_t local);

    std::unordered_map<const TextLine*, Entry> mEntries;
};
