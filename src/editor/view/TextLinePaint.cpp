// Drawing, measuring and printing one  Segments are drawn one after
// another from x on one baseline; each keeps its measured width with the
// font name and whole-point size it was measured under, and the line keeps
// its total. None of these loops yields: nothing else runs while a line is
// drawn or measured.
//
// Printing works on clones of the segments and keeps its total apart
// (PrintedWidth), so printing never changes the line's segments, their
// widths, the line's total or its invisible-characters key: what the screen
// shows stays as it was. A text segment wider than the page
// is cut into pieces that fit, at least one character per piece; a tab,
// space, line end or placeholder too wide for the page is printed whole at
// the start of a row. So printing always advances and always ends.
#include "editor/view/TextLinePaint.h"
#include "editor/text/CodePoints.h"
#include "editor/text/EditorHelpers.h"
#include "editor/view/EditorDrawing.h"
#include "platform/Exceptions.h"
#include "platform/gui/Graphics.h"
#include "platform/gui/SystemColors.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>

namespace {

const char* const kPilcrow = "\xC2\xB6";        // ¶
const char* const kMiddleDot = "\xC2\xB7";      // ·
const char* const kGuillemet = "\xC2\xBB";      // »
const char* const kNullSymbol = "\xE2\x90\x80"; // ␀

// The characters [offset, offset + length) of the storage as UTF-8.
std::string StoredText(const GapBuffer* storage, int64_t offset, int64_t length, bool showNull) {
    if (!storage)
        throw NilObjectException();
    std::string out;
    if (length <= 0)
        return out;
    if (offset < 0 || offset > storage->Length())
        throw OutOfBoundsException("Tried to access the buffer at invalid index.");
    std::u32string scratch;
    int64_t count = 0;
    const char32_t* chars = storage->Chars(offset, length, scratch, count);
    if (!showNull) {
        CodePoints::Encode(chars, size_t(count), out);
        return out;
    }
    for (int64_t i = 0; i < count; ++i) {
        if (chars[i] == 1)
            out += kNullSymbol;
        else
            CodePoints::Encode(&chars[i], 1, out);
    }
    return out;
}

Color GlyphColor() {
    return EditorHelpers::DarkerColor(SystemColors::Highlight(), 50);
}

// Where a long line's segments start, every kHintStep segments, from its
// last complete paint: a later paint of the same line (same segments, length
// and font) starts its walk at the last checkpoint left of the visible band
// and stops at its right edge, instead of stepping over every segment of a
// line of 100,000 characters. Kept per line object; a hint holds the line's
// end segments, so another line cannot take over its address unnoticed.
struct PaintHint {
    TextSegmentPtr first, last;
    size_t count = 0;
    int64_t length = 0;
    std::string font;
    int64_t size = 0;
    bool invisible = false;
    std::vector<double> starts; // x of segment k * kHintStep from the text start
    std::vector<bool> seen;     // a text segment lies before that one
    double total = 0;
};
constexpr size_t kHintStep = 128;
constexpr size_t kHintMinSegments = 1024;
constexpr size_t kMaxHints = 256;
std::unordered_map<const TextLine*, PaintHint> gPaintHints;

bool FontDiffers(const TextSegment& s, const std::string& font, int64_t size) {
    // The exact comparison first: it decides nearly every call, cheaply.
    if (s.lastSize != size)
        return true;
    return s.lastFont != font && !Text::EqualsIgnoreCase(s.lastFont, font);
}

// The label text of a placeholder: its textRange read from the storage.
std::string PlaceholderLabel(const TextLine& line, const GapBuffer* storage,
                             const TextPlaceholder& p) {
    if (!p.textRange)
        throw NilObjectException();
    return StoredText(storage, line.Offset() + p.textRange->Offset(), p.textRange->Length(), false);
}

// What a segment shows: a space, the tab's spaces, `lineEnd` for the line
// end, a placeholder's padded label, else the first `length` characters of
// the segment's text.
std::string SegmentText(const TextLine& line, const GapBuffer* storage, const TextSegment& seg,
                        const std::string& lineEnd, int64_t length) {
    switch (seg.Type) {
    case TextSegment::kTypeSpace:
        return " ";
    case TextSegment::kTypeTab:
        return line.TABCHAR();
    case TextSegment::kTypeLineEnd:
        return lineEnd;
    case TextSegment::kTypePlaceholder:
        return "  " + PlaceholderLabel(line, storage, static_cast<const TextPlaceholder&>(seg)) +
               "  ";
    default:
        return StoredText(storage, line.Offset() + seg.Offset(), length, false);
    }
}

// Puts the segment's style, merged with the line's, on the graphics and
// measures `s` for it when the font, the size or the showing of invisible
// characters has changed since it was last measured.
void StyleAndMeasure(const TextLine& line, Graphics& g, TextSegment& seg, const std::string& s,
                     const std::string& font, int64_t size, bool displayInvisible) {
    g.Bold = seg.Bold || line.Bold;
    g.Underline = seg.Underline || line.Underline;
    g.Italic = seg.Italic || line.Italic;
    if (FontDiffers(seg, font, size) || line.showInvisible != displayInvisible)
        seg.Width = -1;
    if (seg.Width < 0)
        seg.Width = g.StringWidth(s);
}

// Draws a text segment of which the characters from..to (offsets in the
// text, within start..start+length) are selected: those in their colour
// made readable on the band, the others as they are. Each part is the
// whole text drawn clipped to its stretch, so the glyphs stay where a
// single draw puts them.
void DrawSelectedPart(Graphics& g, const std::string& s, double x, double y, int64_t start,
                      int64_t length, int64_t from, int64_t to, Color band,
                      const GapBuffer* storage) {
    const Color plain = g.ForeColor;
    const Color readable = EditorHelpers::ReadableOn(plain, band);
    if (from <= start && to >= start + length) {
        g.ForeColor = readable;
        g.DrawString(s, x, y);
        g.ForeColor = plain;
        return;
    }
    auto edge = [&](int64_t offset) {
        return int(
            std::lround(x + g.StringWidth(StoredText(storage, start, offset - start, true))));
    };
    // The outer stretches reach beyond the segment: a glyph's overhang
    // (italics) is drawn there too.
    const int left = edge(from), right = edge(to), height = int(std::ceil(g.Height()));
    const int outer = int(std::ceil(g.TextHeight())) + 4;
    const int begin = int(std::floor(x)) - outer,
              end = int(std::ceil(x + g.StringWidth(s))) + outer;
    const struct {
        int x0, x1;
        Color colour;
    } parts[] = {{begin, left, plain}, {left, right, readable}, {right, end, plain}};
    for (const auto& p : parts) {
        if (p.x1 <= p.x0)
            continue;
        Graphics clipped = g.Clip(p.x0, 0, p.x1 - p.x0, height);
        clipped.ForeColor = p.colour;
        clipped.DrawString(s, x - p.x0, y);
    }
}

} // namespace

void PaintTextLine(TextLine& line, const GapBuffer* storage, Graphics& g, double x, double y,
                   Color defaultColor, bool displayInvisible, int64_t selStart, int64_t selLength,
                   bool drawLeadingWhitespace, bool indentVisually,
                   std::optional<Color> selectionBand) {
    if (line.words.empty() && line.Length() > 0)
        line.ParseLine(storage, defaultColor);
    if (indentVisually)
        x += double(line.indent());
    line.Width = 0;
    const Color glyph = GlyphColor();
    bool seenText = false;
    const int64_t lineStart = line.Offset();
    const std::string font = g.TextFont;
    const int64_t size = int64_t(g.TextSize);
    const double ascent = g.TextAscent(), height = g.TextHeight();
    const double areaWidth = g.Width(), areaHeight = g.Height();
    const double origin = x;
    size_t begin = 0;
    PaintHint* hint = nullptr;
    bool recording = false;
    if (drawLeadingWhitespace && line.words.size() >= kHintMinSegments) {
        auto it = gPaintHints.find(&line);
        if (it != gPaintHints.end()) {
            PaintHint& h = it->second;
            if (h.count == line.words.size() && h.first == line.words.front() &&
                h.last == line.words.back() && h.length == line.Length() && h.size == size &&
                h.font == font && h.invisible == displayInvisible &&
                line.showInvisible == displayInvisible)
                hint = &h;
            else
                gPaintHints.erase(it);
        }
        if (hint) {
            // The last checkpoint that still lies left of the band.
            size_t k = 0;
            while (k + 1 < hint->starts.size() && x + hint->starts[k + 1] < 0)
                ++k;
            begin = k * kHintStep;
            x += hint->starts[k];
            line.Width = hint->starts[k];
            seenText = hint->seen[k];
        } else {
            if (gPaintHints.size() >= kMaxHints)
                gPaintHints.clear();
            recording = true;
        }
    }
    std::vector<double> starts;
    std::vector<bool> seen;
    for (size_t index = begin; index < line.words.size(); ++index) {
        if (recording && index % kHintStep == 0) {
            starts.push_back(x - origin);
            seen.push_back(seenText);
        }
        if (hint && x >= areaWidth) {
            // Nothing further is visible: the rest is known.
            x = origin + hint->total;
            line.Width = hint->total;
            break;
        }
        TextSegment& seg = *line.words[index];
        const int64_t start = lineStart + seg.Offset();
        g.ForeColor = glyph;
        const bool textLike =
            seg.Type == TextSegment::kTypeText || seg.Type == TextSegment::kTypePlaceholder;
        if (!textLike && !drawLeadingWhitespace && !seenText)
            continue;
        // Outside the visible band a segment measured already is only
        // stepped over, so a long line costs little more than its visible part.
        if (seg.Width >= 0 && !FontDiffers(seg, font, size) &&
            line.showInvisible == displayInvisible && (x + seg.Width < 0 || x >= areaWidth)) {
            seenText = seenText || textLike;
            x += seg.Width;
            line.Width += seg.Width;
            continue;
        }
        std::string s;
        if (!textLike) {
            if (seg.Type == TextSegment::kTypeSpace)
                s = " ";
            else if (seg.Type == TextSegment::kTypeTab)
                s = line.TABCHAR();
            else if (displayInvisible)
                s = kPilcrow;
        } else {
            seenText = true;
            g.ForeColor = line.highlighted ? seg.TextColor : defaultColor;
            if (seg.Type == TextSegment::kTypePlaceholder)
                s = "  " + PlaceholderLabel(line, storage, static_cast<TextPlaceholder&>(seg)) +
                    "  ";
            else
                s = StoredText(storage, start, seg.Length(), true);
        }
        StyleAndMeasure(line, g, seg, s, font, size, displayInvisible);
        const bool drawn = (textLike || displayInvisible) && x + seg.Width >= 0 && x < areaWidth &&
                           y >= 0 && y <= areaHeight + height;
        if (drawn) {
            if (seg.Type == TextSegment::kTypeTab)
                s = kGuillemet;
            else if (seg.Type == TextSegment::kTypeSpace)
                s = kMiddleDot;
            if (seg.Type == TextSegment::kTypePlaceholder) {
                const auto& p = static_cast<TextPlaceholder&>(seg);
                Color label = g.ForeColor;
                int64_t darken = 0;
                if (selStart <= start && start + seg.Length() <= selStart + selLength) {
                    label = EditorHelpers::InvertColor(label);
                    darken = 50;
                }
                const int left = int(x), top = int(y - ascent), w = int(seg.Width);
                const int h = int(height + 1), corner = int(height);
                const Color back = EditorHelpers::DarkerColor(p.placeholderBackgroundColor, darken);
                // The label stands out on its own background, selected or not.
                label = EditorHelpers::ReadableOn(label, back);
                g.ForeColor = back;
                g.FillRoundRect(left, top, w, h, corner, corner);
                g.ForeColor = EditorHelpers::DarkerColor(
                    EditorHelpers::DarkerColor(p.placeholderBackgroundColor, 30), darken);
                g.DrawRoundRect(left, top, w, h, corner, corner);
                g.ForeColor = label;
            }
            const int64_t from = std::max(start, selStart);
            const int64_t to = std::min(start + seg.Length(), selStart + selLength);
            if (!selectionBand || !textLike || seg.Type == TextSegment::kTypePlaceholder ||
                selLength <= 0 || from >= to)
                g.DrawString(s, x, y);
            else
                DrawSelectedPart(g, s, x, y, start, seg.Length(), from, to, *selectionBand,
                                 storage);
        }
        x += seg.Width;
        line.Width += seg.Width;
        seg.lastFont = font;
        seg.lastSize = size;
    }
    if (recording) {
        PaintHint& h = gPaintHints[&line];
        h.first = line.words.front();
        h.last = line.words.back();
        h.count = line.words.size();
        h.length = line.Length();
        h.font = font;
        h.size = size;
        h.invisible = displayInvisible;
        h.starts = std::move(starts);
        h.seen = std::move(seen);
        h.total = line.Width;
    }
    if (line.folded) {
        if (PicturePtr marker = EditorHelpers::FoldedTrailMarker())
            g.DrawPicture(marker, x + 3, (y - ascent) + (height - marker->Height()) / 2 + 1);
    }
    line.showInvisible = displayInvisible;
}

double TextLineWidth(TextLine& line, const GapBuffer* storage, Graphics& g, bool lineEndAsSpace,
                     int64_t charCount) {
    if (charCount == 0)
        return 0;
    const std::string font = g.TextFont;
    const int64_t size = int64_t(g.TextSize);
    if (charCount < 0) {
        charCount = line.Length();
        if (FontDiffers(line, font, size))
            line.Width = 0;
        if (line.TotalWidth() > 0)
            return double(line.TotalWidth());
    }
    line.lastFont = font;
    line.lastSize = size;
    if (line.words.empty()) {
        line.ParseLine(storage, Color());
        if (line.words.empty())
            return g.StringWidth(StoredText(storage, line.Offset(), line.Length(), false));
    }
    float sum = 0;
    for (const TextSegmentPtr& segment : line.words) {
        TextSegment& seg = *segment;
        int64_t n = seg.Length();
        if (seg.Type != TextSegment::kTypeSpace && seg.Type != TextSegment::kTypeTab &&
            seg.Type != TextSegment::kTypeLineEnd && seg.Type != TextSegment::kTypePlaceholder &&
            charCount < seg.Offset() + seg.Length())
            n = charCount - seg.Offset();
        const std::string s = SegmentText(line, storage, seg, lineEndAsSpace ? " " : "", n);
        if (FontDiffers(seg, font, size))
            seg.Width = -1;
        if (seg.Width < 0 || n < seg.Length()) {
            g.Bold = seg.Bold;
            g.Italic = seg.Italic;
            g.Underline = seg.Underline;
            sum += float(g.StringWidth(s));
        } else {
            sum += float(seg.Width);
        }
        seg.lastFont = font;
        seg.lastSize = size;
        if (seg.Offset() + seg.Length() >= charCount)
            break;
    }
    return double(sum);
}

int64_t PrinterPaintTextLine(TextLine& line, const GapBuffer* storage, Graphics& g, double x,
                             double y, int64_t wrapWidth, Color defaultColor, bool displayInvisible,
                             bool wrap, bool indentVisually) {
    if (line.words.empty() && line.Length() > 0)
        line.ParseLine(storage, defaultColor);
    std::vector<TextSegmentPtr> list;
    list.reserve(line.words.size());
    for (const TextSegmentPtr& w : line.words)
        list.push_back(w->Clone());
    // Set for a piece that cannot be cut any further.
    std::vector<bool> whole(list.size(), false);
    line.PrintedWidth = 0;
    const double left = std::trunc(x);
    int64_t rows = 1;
    const double shift = indentVisually ? double(line.indent()) : 0;
    const Color glyph = GlyphColor();
    const int64_t lineStart = line.Offset();
    const std::string font = g.TextFont;
    const int64_t size = int64_t(g.TextSize);
    const double ascent = g.TextAscent(), height = g.TextHeight();
    for (size_t i = 0; i < list.size();) {
        TextSegment& seg = *list[i];
        const int64_t start = lineStart + seg.Offset();
        g.ForeColor = glyph;
        const bool textLike =
            seg.Type == TextSegment::kTypeText || seg.Type == TextSegment::kTypePlaceholder;
        std::string s =
            SegmentText(line, storage, seg, displayInvisible ? kPilcrow : "", seg.Length());
        if (textLike)
            g.ForeColor = line.highlighted ? seg.TextColor : defaultColor;
        StyleAndMeasure(line, g, seg, s, font, size, displayInvisible);

        if (x + seg.Width > left + double(wrapWidth)) {
            if (seg.Width > double(wrapWidth) && !whole[i]) {
                if (seg.Type == TextSegment::kTypeText && seg.Length() > 1) {
                    // The first count whose prefix reaches the page width.
                    int64_t lo = 1, hi = seg.Length() + 1;
                    while (lo < hi) {
                        const int64_t mid = (lo + hi) / 2;
                        if (g.StringWidth(StoredText(storage, start, mid, false)) >=
                            double(wrapWidth))
                            hi = mid;
                        else
                            lo = mid + 1;
                    }
                    const int64_t keep = std::max<int64_t>(lo - 1, 1);
                    if (keep < seg.Length()) {
                        TextSegmentPtr rest = seg.SplitAtLength(keep);
                        if (wrap) {
                            list.insert(list.begin() + std::ptrdiff_t(i + 1), rest);
                            whole.insert(whole.begin() + std::ptrdiff_t(i + 1), false);
                        }
                        continue;
                    }
                }
                whole[i] = true;
            }
            if (!wrap)
                return rows;
            if (x > left) {
                ++rows;
                x = left;
                y += height;
            }
        }
        if (seg.HasBackgroundColor && seg.Type != TextSegment::kTypeLineEnd) {
            const Color keep = g.ForeColor;
            g.ForeColor = seg.BackgroundColor;
            g.FillRect(int(std::ceil(x) + shift), int(y - ascent), int(std::ceil(seg.Width)),
                       int(height + 1));
            g.ForeColor = keep;
        }
        const bool printed = (textLike || displayInvisible) && x + seg.Width >= 0 &&
                             x < g.Width() && y >= 0 && y <= g.Height() + height;
        if (printed) {
            if (seg.Type == TextSegment::kTypeTab)
                s = kGuillemet;
            else if (seg.Type == TextSegment::kTypeSpace)
                s = kMiddleDot;
            if (seg.Type == TextSegment::kTypePlaceholder) {
                const auto& p = static_cast<TextPlaceholder&>(seg);
                const Color label = g.ForeColor;
                const int bx = int(x + shift), top = int(y - ascent), w = int(seg.Width);
                const int h = int(height + 1), corner = int(height);
                g.ForeColor = p.placeholderBackgroundColor;
                g.FillRoundRect(bx, top, w, h, corner, corner);
                g.ForeColor = EditorHelpers::DarkerColor(p.placeholderBackgroundColor, 30);
                g.DrawRoundRect(bx, top, w, h, corner, corner);
                g.ForeColor = label;
            }
            g.DrawString(s, std::trunc(x) + shift, y);
        }
        x += seg.Width;
        line.PrintedWidth += seg.Width;
        seg.lastFont = font;
        seg.lastSize = size;
        ++i;
    }
    return rows;
}
