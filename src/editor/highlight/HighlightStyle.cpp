/*
 * Hands out the tokenizer's text, leaf and placeholder runs to a sink. Text is split by kind, and
 * each piece takes one of two ways: a keyed style going to a sink with packed runs becomes a style
 * index and is appended directly, while other pieces go through the sink's virtual AddStyledRun.
 * Style indices are remembered per thread under a key made of style and kind, so a style's values
 * must not change while it keeps its key. Placeholders bypass both ways and reach the sink as full
 * records.
 */
#include "editor/highlight/HighlightStyle.h"

#include "editor/highlight/HighlightContext.h"
#include "editor/text/LineRuns.h"

#include <atomic>

namespace HighlightStyle {

// Counting starts at 1 because 0 means a style has no key. Relaxed order is enough: only the
// number's uniqueness matters, and no other data is published through it.
uint64_t NewKey() {
    static std::atomic<uint64_t> next{1};
    return next.fetch_add(1, std::memory_order_relaxed);
}

namespace {

struct Slot {
    uint64_t key = 0;
    uint32_t index = 0;
};
thread_local Slot tSlots[64];

Slot& SlotOf(uint64_t key) {
    // The shift keeps the top 6 bits of the product, so the result is 0 to 63 and fits the 64
    // slots.
    return tSlots[(key * 0x9E3779B97F4A7C15ull) >> 58];
}

// Overwrites whatever key held the slot; a displaced style is interned again at its next use.
[[gnu::noinline]] uint32_t NewPackedStyle(const RunStyle& style, int kind) {
    Slot& slot = SlotOf(HighlightSink::RunKey(style, kind));
    const bool font = kind == HighlightRunKind::kTypeText;
    slot.index = SegmentStyles::Intern(SegmentStyle{kind, style.TextColor, style.BackColor,
                                                    font && style.Bold, font && style.Italic,
                                                    font && style.Underline});
    slot.key = HighlightSink::RunKey(style, kind);
    return slot.index;
}

inline uint32_t FindPackedStyle(const RunStyle& style, int kind) {
    const Slot& slot = SlotOf(HighlightSink::RunKey(style, kind));
    // An unused slot has key 0, so a style without a key would match it and get index 0; callers
    // must pass a keyed style.
    if (slot.key == HighlightSink::RunKey(style, kind)) [[likely]]
        return slot.index;
    return NewPackedStyle(style, kind);
}

// Every run of the tokenizer passes here: inlined into the emitters below.
[[gnu::always_inline]] inline void PutRun(HighlightSink& sink, int64_t offset, int64_t length,
                                          int kind, const RunStyle& style) {
    LineRuns* runs = sink.PackedRuns();
    if (runs && style.Key != 0) [[likely]]
        runs->AddStyled(offset, length, FindPackedStyle(style, kind));
    else
        sink.AddStyledRun(offset, length, kind, style);
}

} // namespace

uint32_t PackedStyle(const RunStyle& style, int kind) {
    return FindPackedStyle(style, kind);
}

void PackedKinds::Take(const RunStyle& style) {
    for (int kind = 0; kind < 4; ++kind)
        mIndex[kind] = FindPackedStyle(style, kind);
    mKey = style.Key;
}

void EmitText(HighlightSink& sink, int64_t offset, std::u32string_view text,
              const RunStyle& style) {
    SplitText(offset, text,
              [&](int64_t at, int64_t length, int kind) { PutRun(sink, at, length, kind, style); });
}

void EmitLeaf(HighlightSink& sink, int64_t offset, std::u32string_view text,
              const RunStyle& style) {
    SplitLeaf(offset, text,
              [&](int64_t at, int64_t length, int kind) { PutRun(sink, at, length, kind, style); });
}

void EmitPlaceholder(HighlightSink& sink, int64_t base, const RegExMatchView& match,
                     const HighlightContext& placeholder) {
    // The count includes the whole match as number 0: with a count of 3 the label is group 2, with
    // 1 it is the whole match.
    const int label = match.SubExpressionCount() - 1;
    EmitPlaceholderAt(sink, base, match.SubExpressionStartB(0), match.SubExpressionLength(0),
                      match.SubExpressionStartB(label), match.SubExpressionLength(label),
                      placeholder);
}

void EmitPlaceholderAt(HighlightSink& sink, int64_t base, int64_t start, int64_t length,
                       int64_t labelStart, int64_t labelLength,
                       const HighlightContext& placeholder) {
    if (length <= 0)
        return;
    HighlightRun run;
    run.Offset = base + start;
    run.Length = length;
    run.Type = HighlightRunKind::kTypePlaceholder;
    run.TextColor = placeholder.HighlightColor();
    run.BackColor = placeholder.BackgroundColor();
    run.Bold = placeholder.Bold();
    run.Italic = placeholder.Italic();
    run.Underline = placeholder.Underline();
    run.LabelOffset = base + labelStart;
    run.LabelLength = labelLength;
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
    // For style key 5 and kind 2 the run key is 5 * 4 + 2 = 22.
    AddKeyedSegment(run, RunKey(style, kind));
}
