#include "editor/highlight/HighlightStyle.h"

#include "editor/highlight/HighlightContext.h"

#include <atomic>

namespace HighlightStyle {

uint64_t NewKey() {
    static std::atomic<uint64_t> next{1};
    return next.fetch_add(1, std::memory_order_relaxed);
}

namespace {

bool IsLineEndChar(char32_t c) {
    return c == U'\r' || c == U'\n';
}

} // namespace

void EmitText(HighlightSink& sink, int64_t offset, std::u32string_view text,
              const RunStyle& style) {
    size_t body = text.size();
    while (body > 0 && IsLineEndChar(text[body - 1]))
        --body;
    if (body > 0)
        sink.AddStyledRun(offset, int64_t(body), HighlightRunKind::kTypeText, style);
    // The line ends after the text: CR LF is one run, any other one each.
    size_t i = body;
    while (i < text.size()) {
        const size_t n = (text[i] == U'\r' && i + 1 < text.size() && text[i + 1] == U'\n') ? 2 : 1;
        sink.AddStyledRun(offset + int64_t(i), int64_t(n), HighlightRunKind::kTypeLineEnd, style);
        i += n;
    }
}

void EmitLeaf(HighlightSink& sink, int64_t offset, std::u32string_view text,
              const RunStyle& style) {
    const size_t n = text.size();
    if (n == 0)
        return;
    int type = -1;
    if (n == 1) {
        const char32_t c = text[0];
        if (c == U' ')
            type = HighlightRunKind::kTypeSpace;
        else if (c == U'\t')
            type = HighlightRunKind::kTypeTab;
        else if (IsLineEndChar(c))
            type = HighlightRunKind::kTypeLineEnd;
    } else if (n == 2 && text[0] == U'\r' && text[1] == U'\n') {
        type = HighlightRunKind::kTypeLineEnd;
    }
    if (type >= 0)
        sink.AddStyledRun(offset, int64_t(n), type, style);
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

void HighlightSink::AddStyledRun(int64_t offset, int64_t length, int kind, const RunStyle& style) {
    HighlightRun run;
    run.Offset = offset;
    run.Length = length;
    run.Type = kind;
    run.TextColor = style.TextColor;
    run.BackColor = style.BackColor;
    if (kind == HighlightRunKind::kTypeText) {
        run.Bold = style.Bold;
        run.Italic = style.Italic;
        run.Underline = style.Underline;
    }
    AddKeyedSegment(run, RunKey(style, kind));
}
