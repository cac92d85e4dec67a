#pragma once
// How the tokenizer turns a piece of text into runs.
//
// A leaf context's text that is exactly a space, a tab or a line end (LF,
// CR, CR LF) becomes a run of that kind with no font styles; any other text
// one text run. Text runs never swallow a line end: line-end characters at
// the end of a run's text are cut off into line-end runs of their own, so the
// line model can always drop the run of the carriage return it appends.
#include "editor/highlight/HighlightRun.h"
#include "platform/Regex.h"

#include <cstdint>
#include <string_view>

class HighlightContext;

namespace HighlightStyle {
// The runs a piece of text becomes, as add(offset, length, kind): a text
// run of the text before its line-end characters, then a line-end run for
// each of those (CR LF is one).
template <typename Add> void SplitText(int64_t offset, std::u32string_view text, Add&& add) {
    size_t body = text.size();
    while (body > 0 && (text[body - 1] == U'\r' || text[body - 1] == U'\n'))
        --body;
    if (body > 0)
        add(offset, int64_t(body), HighlightRunKind::kTypeText);
    size_t i = body;
    while (i < text.size()) {
        const size_t n = (text[i] == U'\r' && i + 1 < text.size() && text[i + 1] == U'\n') ? 2 : 1;
        add(offset + int64_t(i), int64_t(n), HighlightRunKind::kTypeLineEnd);
        i += n;
    }
}
// The same for a leaf context's text: a lone space, tab or line end is a
// run of that kind.
template <typename Add> void SplitLeaf(int64_t offset, std::u32string_view text, Add&& add) {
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
        else if (c == U'\r' || c == U'\n')
            type = HighlightRunKind::kTypeLineEnd;
    } else if (n == 2 && text[0] == U'\r' && text[1] == U'\n') {
        type = HighlightRunKind::kTypeLineEnd;
    }
    if (type >= 0)
        add(offset, int64_t(n), type);
    else
        SplitText(offset, text, add);
}

// The packed style indices of one keyed style for the run kinds 0 to 3,
// taken anew when the style's key changes; for a tokenizer that packs its
// runs itself into a sink's PackedRuns.
class PackedKinds {
public:
    const uint32_t* For(const RunStyle& style) {
        if (mKey != style.Key) [[unlikely]]
            Take(style);
        return mIndex;
    }
    // Whether the indices are those of the style with that key.
    bool Holds(uint64_t key) const { return mKey == key; }
    const uint32_t* Index() const { return mIndex; }
    void Take(const RunStyle& style);

private:
    uint64_t mKey = 0;
    uint32_t mIndex[4] = {0, 0, 0, 0};
};

// A key never handed out before (safe from any thread).
uint64_t NewKey();
// The index (SegmentStyles) of runs of a kind (0 to 3) in a style whose key
// is not 0, as RunsSink makes it: the font styles count for text runs only.
// Kept for good in a small table of the thread's (a key never names other
// values).
uint32_t PackedStyle(const RunStyle& style, int kind);
// The emitters pack a keyed run straight into the sink's PackedRuns when it
// has them, and hand any other run to AddStyledRun.
void EmitText(HighlightSink& sink, int64_t offset, std::u32string_view text, const RunStyle& style);
void EmitLeaf(HighlightSink& sink, int64_t offset, std::u32string_view text, const RunStyle& style);
// A placeholder for a match of the placeholder context: the whole match, its
// label the last group the match reports; positions are in the searched
// text, placed at base + position.
void EmitPlaceholder(HighlightSink& sink, int64_t base, const RegExMatchView& match,
                     const HighlightContext& placeholder);
// The same from the match's and the label's places.
void EmitPlaceholderAt(HighlightSink& sink, int64_t base, int64_t start, int64_t length,
                       int64_t labelStart, int64_t labelLength,
                       const HighlightContext& placeholder);
} // namespace HighlightStyle
