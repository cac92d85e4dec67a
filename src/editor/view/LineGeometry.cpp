/*
 * Builds, for each line, a table of running segment x positions and answers pixel and character
 * queries from it by binary search. Each query first goes through EntryFor, which parses a line
 * that has no segments yet, then reuses the cached entry if its keys still match or measures
 * afresh. Caret positions inside a text segment join the entry only when a query lands there.
 * Measuring leaves the last segment's bold, italic and underline on the caller's graphics.
 */
#include "editor/view/LineGeometry.h"

#include "platform/Text.h"

#include <algorithm>
#include <cmath>

namespace {
constexpr size_t kMaxCachedLines = 512;

bool FontDiffers(const TextSegment& s, const std::string& font, double size) {
    if (s.lastSize != int64_t(size))
        return true;
    return s.lastFont != font && !Text::EqualsIgnoreCase(s.lastFont, font);
}

// What the segment shows when measured (as the line's own TextWidth does).
std::string MeasuredText(const TextLine& line, const TextSegment& seg, const GapBuffer& storage,
                         bool showInvisible) {
    switch (seg.Type) {
    case TextSegment::kTypeSpace:
        return " ";
    case TextSegment::kTypeTab:
        return line.TABCHAR();
    case TextSegment::kTypeLineEnd:
        return showInvisible ? " " : "";
    case TextSegment::kTypePlaceholder: {
        const auto& p = static_cast<const TextPlaceholder&>(seg);
        std::string label;
        // The range counts from the line's start; without one, or with an empty one, only the four
        // padding spaces are measured.
        if (p.textRange && p.textRange->Length() > 0)
            label = storage.getText(line.Offset() + p.textRange->Offset(), p.textRange->Length());
        return "  " + label + "  ";
    }
    default:
        return storage.getText(line.Offset() + seg.Offset(), seg.Length());
    }
}

void TakeStyle(Graphics& g, const TextSegment& seg) {
    g.Bold = seg.Bold;
    g.Italic = seg.Italic;
    g.Underline = seg.Underline;
}
} // namespace

// The returned reference lasts until its entry is erased, so a caller must not keep it across
// another EntryFor or a Clear.
LineGeometry::Entry& LineGeometry::EntryFor(const TextLinePtr& line, const GapBuffer& storage,
                                            Graphics& g, const Setting& setting) {
    TextLine& l = *line;
    if (l.words.empty() && l.Length() > 0)
        l.ParseLine(&storage, Color());
    auto it = mEntries.find(&l);
    if (it != mEntries.end()) {
        Entry& e = it->second;
        // Only the end segments are compared by identity, which keeps a hit cheap however many
        // segments the line has.
        const bool same =
            e.line == line && e.length == l.Length() && e.segments == l.words.size() &&
            (l.words.empty() || (e.first == l.words.front() && e.last == l.words.back())) &&
            e.size == g.TextSize && e.setting.showInvisible == setting.showInvisible &&
            e.setting.tabWidth == setting.tabWidth && e.font == g.TextFont;
        if (same)
            return e;
        mEntries.erase(it);
    }
    if (mEntries.size() >= kMaxCachedLines)
        mEntries.clear();
    Entry& e = mEntries[&l];
    e.line = line;
    e.length = l.Length();
    e.segments = l.words.size();
    if (!l.words.empty()) {
        e.first = l.words.front();
        e.last = l.words.back();
    }
    e.font = g.TextFont;
    e.size = g.TextSize;
    e.setting = setting;
    e.offsets.reserve(e.segments);
    e.starts.reserve(e.segments + 1);
    e.textLike.reserve(e.segments);
    // Summed in single precision, as the line's own measuring sums.
    float x = 0;
    for (const TextSegmentPtr& segment : l.words) {
        const TextSegment& seg = *segment;
        e.offsets.push_back(seg.Offset());
        e.starts.push_back(double(x));
        e.textLike.push_back(seg.Type == TextSegment::kTypeText);
        double w = seg.Width;
        // A negative width means not measured yet. The fresh width stays in this entry and is not
        // written back to the segment, so the painter's own bookkeeping is unchanged.
        if (w < 0 || FontDiffers(seg, e.font, e.size)) {
            TakeStyle(g, seg);
            w = g.StringWidth(MeasuredText(l, seg, storage, setting.showInvisible));
        }
        x += float(w);
    }
    e.starts.push_back(double(x));
    if (l.words.empty() && l.Length() > 0) {
        // A line that gives no segments is measured as one piece.
        e.starts.back() = g.StringWidth(storage.getText(l.Offset(), l.Length()));
    }
    return e;
}

// With offsets 0, 5, 6, starts 0, 40, 44, 80 and length 10, local 7 falls in segment 2, one
// character in, and gives 44 plus that segment's caret 1, at most 80.
double LineGeometry::Boundary(Entry& e, const GapBuffer& storage, Graphics& g, int64_t local) {
    if (local <= 0)
        return 0;
    if (e.offsets.empty() || local >= e.length)
        return e.starts.back();
    // The segment holding the character at local.
    const auto at = std::upper_bound(e.offsets.begin(), e.offsets.end(), local);
    const size_t k = size_t(at - e.offsets.begin()) - 1;
    const int64_t inside = local - e.offsets[k];
    if (inside == 0)
        return e.starts[k];
    const double end = e.starts[k + 1];
    if (!e.textLike[k])
        return end;
    auto found = e.carets.find(k);
    if (found == e.carets.end()) {
        const TextSegment& seg = *e.line->words[k];
        TakeStyle(g, seg);
        found =
            e.carets.emplace(k, g.CaretPositions(MeasuredText(*e.line, seg, storage, false))).first;
    }
    const std::vector<double>& carets = found->second;
    const size_t i = std::min(size_t(inside), carets.size() - 1);
    // The cap stops a boundary from passing the next segment's start; the search in
    // FirstBoundaryReaching needs x not to fall as local grows.
    return std::min(e.starts[k] + carets[i], end);
}

double LineGeometry::XAt(const TextLinePtr& line, const GapBuffer& storage, Graphics& g,
                         const Setting& setting, int64_t local) {
    Entry& e = EntryFor(line, storage, g, setting);
    if (local < 0)
        return e.starts.back();
    return Boundary(e, storage, g, local);
}

double LineGeometry::Width(const TextLinePtr& line, const GapBuffer& storage, Graphics& g,
                           const Setting& setting) {
    return EntryFor(line, storage, g, setting).starts.back();
}

// With starts 0, 40, 44, 80, an x of 40 gives segment 0 and 41 gives segment 1, so a shared edge
// belongs to the left one.
int64_t LineGeometry::SegmentAt(const TextLinePtr& line, const GapBuffer& storage, Graphics& g,
                                const Setting& setting, double x) {
    Entry& e = EntryFor(line, storage, g, setting);
    if (e.offsets.empty())
        return -1;
    // Segment k spans starts[k] .. starts[k + 1]; the first whose end reaches x.
    const auto end = std::lower_bound(e.starts.begin() + 1, e.starts.end(), x);
    if (end == e.starts.end())
        return int64_t(e.offsets.size()) - 1;
    return int64_t(end - e.starts.begin()) - 1;
}

int64_t LineGeometry::FirstBoundaryReaching(const TextLinePtr& line, const GapBuffer& storage,
                                            Graphics& g, const Setting& setting, int64_t from,
                                            double u) {
    Entry& e = EntryFor(line, storage, g, setting);
    // One past the last boundary stands for none found; a from beyond the length skips the loop
    // and gives -1 as well.
    int64_t lo = std::max<int64_t>(0, from), hi = e.length + 1;
    // Boundary x grows with the index: the first index that reaches u.
    while (lo < hi) {
        const int64_t mid = lo + (hi - lo) / 2;
        if (std::trunc(Boundary(e, storage, g, mid)) >= u)
            hi = mid;
        else
            lo = mid + 1;
    }
    return lo > e.length ? -1 : lo;
}
