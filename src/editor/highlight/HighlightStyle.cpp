#include "editor/highlight/HighlightStyle.h"

#include "editor/highlight/HighlightContext.h"

#include <atomic>

namespace HighlightStyle {

uint64_t NewKey() {
    static std::atomic<uint64_t> next{1};
    return next.fetch_add(1, std::memory_order_relaxed);
}

namespace {

HighlightRun MakeRun(int64_t offset, int64_t length, int type, const RunStyle& style,
                     bool withFontStyles) {
    HighlightRun run;
    run.Offset = offset;
    run.Length = length;
    run.Type = type;
    run.TextColor = style.TextColor;
    run.BackColor = style.BackColor;
    if (withFontStyles) {
        run.Bold = style.Bold;
        run.Italic = style.Italic;
        run.Underline = style.Underline;
    }
    return run;
}

bool IsLineEndChar(char32_t c) {
    return c == U'\r' || c == U'\n';
}

// The key of a run of that kind in that style (kinds 0 to 3).
uint64_t RunKey(const RunStyle& style, int type) {
    return style.Key == 0 ? 0 : (style.Key << 2) | uint64_t(type);
}

void Add(HighlightSink& sink, int64_t offset, int64_t length, int type, const RunStyle& style,
         bool withFontStyles) {
    sink.AddKeyedSegment(MakeRun(offset, length, type, style, withFontStyles), RunKey(style, type));
}

} // namespace

void EmitText(HighlightSink& sink, int64_t offset, std::u32string_view text,
              const RunStyle& style) {
    size_t body = text.size();
    while (body > 0 && IsLineEndChar(text[body - 1]))
        --body;
    if (body > 0)
        Add(sink, offset, int64_t(body), HighlightRunKind::kTypeText, style, true);
    // The line ends after the text: CR LF is one run, any other one each.
    size_t i = body;
    while (i < text.size()) {
        const size_t n = (text[i] == U'\r' && i + 1 < text.size() && text[i + 1] == U'\n') ? 2 : 1;
        Add(sink, offset + int64_t(i), int64_t(n), HighlightRunKind::kTypeLineEnd, style, false);
        i += n;
    }
}

void EmitLeaf(HighlightSink& sink, int64_t offset, std::u32string_view text,
              const RunStyle& style) {
    if (text.empty())
        return;
    int type = -1;
    if (text == U" ")
        type = HighlightRunKind::kTypeSpace;
    else if (text == U"\t")
        type = HighlightRunKind::kTypeTab;
    else if (text == U"\n" || text == U"\r" || text == U"\r\n")
        type = HighlightRunKind::kTypeLineEnd;
    if (type >= 0)
        Add(sink, offset, int64_t(text.size()), type, style, false);
    else
        EmitText(sink, offset, text, style);
}

void EmitPlaceholder(HighlightSink& sink, int64_t base, const RegExMatchView& match,
                     const HighlightContext& placeholder) {
    const int64_t length = match.SubExpressionLength(0);
    if (length <= 0)
        return;
    const int label = match.SubExpressionCount() - 1;
    HighlightRun run;
    run.Offset = base + match.SubExpressionStartB(0);
    run.Length = length;
    run.Type = HighlightRunKind::kTypePlaceholder;
    run.TextColor = placeholder.HighlightColor();
    run.BackColor = placeholder.BackgroundColor();
    run.Bold = placeholder.Bold();
    run.Italic = placeholder.Italic();
    run.Underline = placeholder.Underline();
    run.LabelOffset = base + match.SubExpressionStartB(label);
    run.LabelLength = match.SubExpressionLength(label);
    sink.AddPlaceholder(run);
}

} // namespace HighlightStyle
