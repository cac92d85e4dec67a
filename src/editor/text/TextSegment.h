#pragma once
// TextSegment: one styled run of a line (a range counted from the line's
// first character, a kind, colours, style flags and a cached pixel width).
// A segment holds no characters: whoever draws or measures it reads them
// from the editor's gap buffer at the line's offset plus the segment's.
//
// TextPlaceholder is the segment of kind 4: its own range covers the whole
// placeholder text, its textRange the label shown inside a box. Its
// containment test excludes both ends.
//
// Width < 0 means "not measured"; lastFont and lastSize are the font name
// and whole-point size the width was measured under.
#include "editor/text/DataRange.h"

#include <memory>
#include <string>

class TextSegment;
class TextPlaceholder;
using TextSegmentPtr = std::shared_ptr<TextSegment>;
using TextPlaceholderPtr = std::shared_ptr<TextPlaceholder>;

class TextSegment : public DataRange {
public:
    static constexpr int64_t kTypeText = 0;
    static constexpr int64_t kTypeSpace = 1;
    static constexpr int64_t kTypeTab = 2;
    static constexpr int64_t kTypeLineEnd = 3;
    static constexpr int64_t kTypePlaceholder = 4;

    // Every argument 0 or false; Width -1.
    TextSegment() : TextSegment(0, 0, kTypeText, Color(), Color(), false, false, false) {}
    // The range only; every other field keeps its zero value (Width 0).
    TextSegment(int64_t offset, int64_t length) : DataRange(offset, length) {}
    // HasBackgroundColor is set exactly when backgroundColor is not black.
    TextSegment(int64_t offset, int64_t length, int64_t type, Color textColor,
                Color backgroundColor, bool bold, bool italic, bool underline);
    const char* ClassName() const override { return "TextSegment"; }

    // A new segment with the same range, kind, colours, flags and width
    // cache; the ID is not copied. A line's clone is a plain segment.
    virtual TextSegmentPtr Clone() const;
    // Keeps the first n characters and returns the rest as a segment of the
    // same class; both widths become -1. n is not checked.
    virtual TextSegmentPtr SplitAtLength(int64_t n);

    Color BackgroundColor;
    bool Bold = false;
    bool HasBackgroundColor = false;
    std::string ID;
    bool Italic = false;
    std::string lastFont;
    int64_t lastSize = 0;
    Color TextColor;
    int64_t Type = kTypeText;
    bool Underline = false;
    double Width = 0;

protected:
    // Copies the fields that Clone carries into another segment.
    void CopyStyleTo(TextSegment& other) const;
};

class TextPlaceholder : public TextSegment {
public:
    // The box colour when none is given.
    static constexpr Color kDefaultBoxColor = Color(0xE9, 0xEF, 0xFA);

    // offset and length cover the whole placeholder, textOffset and
    // textLength its label (both relative to the line's start). The colour
    // given goes to the box, never to a segment background.
    TextPlaceholder(int64_t offset, int64_t length, int64_t textOffset, int64_t textLength,
                    Color textColor, Color backgroundColor, bool bold, bool italic, bool underline);
    const char* ClassName() const override { return "TextPlaceholder"; }

    // Strictly inside: Offset < x < EndOffset.
    bool InRange(int64_t x) const override;
    bool inRange(int64_t x) const { return InRange(x); }
    TextSegmentPtr Clone() const override;

    Color placeholderBackgroundColor;
    DataRangePtr textRange;
};
