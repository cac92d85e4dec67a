#pragma once
// What the line tokenizer hands out: styled runs and placeholders, in order
// of position, through a sink. The line model's adapter turns them into its
// segment objects; tests and benchmarks collect them as plain records.
#include "platform/Variant.h"

#include <cstdint>
#include <vector>

namespace HighlightRunKind {
// The segment kinds of the editor's line model, with the same values.
constexpr int kTypeText = 0;
constexpr int kTypeSpace = 1;
constexpr int kTypeTab = 2;
constexpr int kTypeLineEnd = 3;
constexpr int kTypePlaceholder = 4;
} // namespace HighlightRunKind

struct HighlightRun {
    // Character positions from the start of the tokenised text.
    int64_t Offset = 0;
    int64_t Length = 0;
    int Type = HighlightRunKind::kTypeText;
    Color TextColor;
    // Colour 0 (black) means no background.
    Color BackColor;
    bool Bold = false;
    bool Italic = false;
    bool Underline = false;
    // Placeholders only: the label shown inside the box.
    int64_t LabelOffset = 0;
    int64_t LabelLength = 0;

    bool operator==(const HighlightRun&) const = default;
};

class LineRuns;

// What a run of the tokenizer looks like.
struct RunStyle {
    Color TextColor;
    Color BackColor;
    bool Bold = false;
    bool Italic = false;
    bool Underline = false;
    // Names these values for good (0: not named): the owner of a style takes
    // a new key whenever one of its values changes.
    uint64_t Key = 0;
};

class HighlightSink {
public:
    virtual ~HighlightSink() = default;
    // A run of any kind but kTypePlaceholder.
    virtual void AddSegment(const HighlightRun& run) = 0;
    // The same, with a number naming the run's kind and style for good
    // (runs with one key look the same; 0 names none), so that a sink can
    // keep what it makes of a style.
    virtual void AddKeyedSegment(const HighlightRun& run, uint64_t styleKey) {
        (void)styleKey;
        AddSegment(run);
    }
    // How the tokenizer hands out a run of kind `kind` (0 to 3) in `style`:
    // the font styles count for text runs only. By default the run is made
    // into its record and handed to AddKeyedSegment; a sink that keeps what
    // it makes of a style key can take the run as it stands.
    virtual void AddStyledRun(int64_t offset, int64_t length, int kind, const RunStyle& style);
    // A placeholder: belongs both to the segments and to the placeholders.
    virtual void AddPlaceholder(const HighlightRun& run) = 0;

    // The key of a run of that kind (0 to 3) in that style; 0 for none.
    static uint64_t RunKey(const RunStyle& style, int kind) {
        return style.Key == 0 ? 0 : (style.Key << 2) | uint64_t(kind);
    }
    // The packed runs this sink fills, for a sink that takes every keyed run
    // as AddStyledRun would: the tokenizer then packs such runs into them
    // itself (HighlightStyle), with no call through the sink. None for
    // other sinks.
    LineRuns* PackedRuns() const { return mPackedRuns; }

protected:
    LineRuns* mPackedRuns = nullptr;
};

// Collects the runs in order; placeholders also in a list of their own.
class HighlightRunList : public HighlightSink {
public:
    std::vector<HighlightRun> Segments;
    std::vector<HighlightRun> Placeholders;
    void AddSegment(const HighlightRun& run) override { Segments.push_back(run); }
    void AddPlaceholder(const HighlightRun& run) override {
        Segments.push_back(run);
        Placeholders.push_back(run);
    }
};
