/*
 * Builds, copies and splits the styled runs of a line. SplitAtLength makes its tail through the
 * virtual Clone, so splitting a placeholder gives another placeholder. The plain clone takes its
 * style from CopyStyleTo, while a placeholder's clone goes through its own constructor and then
 * sets the fields that constructor does not take.
 */
#include "editor/text/TextSegment.h"

#include "platform/Exceptions.h"

TextSegment::TextSegment(int64_t offset, int64_t length, int64_t type, Color textColor,
                         Color backgroundColor, bool bold, bool italic, bool underline)
    : DataRange(offset, length), BackgroundColor(backgroundColor), Bold(bold),
      HasBackgroundColor(backgroundColor.RGB() != 0), Italic(italic), TextColor(textColor),
      Type(type), Underline(underline), Width(-1) {}

void TextSegment::CopyStyleTo(TextSegment& other) const {
    other.BackgroundColor = BackgroundColor;
    other.Bold = Bold;
    other.HasBackgroundColor = HasBackgroundColor;
    other.Italic = Italic;
    other.lastFont = lastFont;
    other.lastSize = lastSize;
    other.TextColor = TextColor;
    other.Type = Type;
    other.Underline = Underline;
    other.Width = Width;
}

TextSegmentPtr TextSegment::Clone() const {
    auto copy = std::make_shared<TextSegment>();
    CopyStyleTo(*copy);
    copy->SetOffset(Offset());
    copy->SetLength(Length());
    return copy;
}

// With offset 4, length 10 and n = 3, the tail gets offset 7 and length 7 while this segment keeps
// offset 4 and length 3. The tail is sized before SetLength(n) because it needs the old length.
TextSegmentPtr TextSegment::SplitAtLength(int64_t n) {
    TextSegmentPtr tail = Clone();
    tail->SetOffset(tail->Offset() + n);
    tail->SetLength(Length() - n);
    // Clone copied the width of the uncut run, which describes neither half.
    tail->Width = -1;
    SetLength(n);
    Width = -1;
    return tail;
}

TextPlaceholder::TextPlaceholder(int64_t offset, int64_t length, int64_t textOffset,
                                 int64_t textLength, Color textColor, Color backgroundColor,
                                 bool bold, bool italic, bool underline)
    : TextSegment(offset, length, kTypePlaceholder, textColor, Color(), bold, italic, underline),
      placeholderBackgroundColor(backgroundColor.RGB() == 0 ? kDefaultBoxColor : backgroundColor),
      textRange(std::make_shared<DataRange>(textOffset, textLength)) {}

bool TextPlaceholder::InRange(int64_t x) const {
    return Offset() < x && x < EndOffset();
}

// The constructor makes a new textRange, so the copy's label range can change without moving the
// source's.
TextSegmentPtr TextPlaceholder::Clone() const {
    if (!textRange)
        throw NilObjectException();
    auto copy = std::make_shared<TextPlaceholder>(Offset(), Length(), textRange->Offset(),
                                                  textRange->Length(), TextColor, BackgroundColor,
                                                  Bold, Italic, Underline);
    copy->lastFont = lastFont;
    copy->lastSize = lastSize;
    copy->Type = Type;
    copy->Width = Width;
    // The constructor derived a box colour from BackgroundColor, so the source's real box colour
    // has to be put back here.
    copy->placeholderBackgroundColor = placeholderBackgroundColor;
    return copy;
}
