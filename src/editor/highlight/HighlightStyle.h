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

#include <string_view>

class HighlightContext;

namespace HighlightStyle {
// A key never handed out before (safe from any thread).
uint64_t NewKey();
void EmitText(HighlightSink& sink, int64_t offset, std::u32string_view text, const RunStyle& style);
void EmitLeaf(HighlightSink& sink, int64_t offset, std::u32string_view text, const RunStyle& style);
// A placeholder for a match of the placeholder context: the whole match, its
// label the last group the match reports; positions are in the searched
// text, placed at base + position.
void EmitPlaceholder(HighlightSink& sink, int64_t base, const RegExMatchView& match,
                     const HighlightContext& placeholder);
} // namespace HighlightStyle
