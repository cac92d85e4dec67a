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
    // A placeholder: belongs both to the segments and to the placeholders.
    virtual void AddPlaceholder(const HighlightRun& run) = 0;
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
