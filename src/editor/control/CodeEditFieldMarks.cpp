// Bookmarks, line icons and highlighted character ranges: the document's
// LineMarkers store them; the control repaints the lines they mark. The
// drawing is the paint pass's (bands) and the gutter's (pictures).
#include "editor/control/CodeEditField.h"
#include "platform/Yield.h"

void CodeEditField::AddBookmark(int64_t line) {
    mDocument->Markers().AddBookmark(line);
    InvalidateLine(line);
    Redraw(false);
}

void CodeEditField::ClearBookmark(int64_t line) {
    if (!mDocument->Markers().ClearBookmark(line))
        return;
    InvalidateLine(line);
    Redraw(false);
}

void CodeEditField::ClearBookmarks() {
    mDocument->Markers().ClearBookmarks();
    InvalidateAllLines();
    Redraw(false);
}

void CodeEditField::SetLineIcon(int64_t line, const PicturePtr& picture) {
    if (!LineMarkers::SetIcon(*lines(), line, picture))
        return;
    InvalidateLine(line);
    Redraw(false);
}

void CodeEditField::ClearLineIcons() {
    LineMarkers::ClearIcons(*lines());
    InvalidateAllLines();
    Redraw(false);
}

void CodeEditField::HighlightCharacterRange(int64_t offset, int64_t length, Color colour,
                                            bool rounded) {
    const CharSelectionPtr held = mDocument->Markers().HighlightRange(
        *lines(), TextLength(), offset, length, colour, rounded);
    if (!held)
        return;
    for (int64_t i = held->StartLine; i <= held->EndLine; ++i) {
        InvalidateLine(i);
        Cooperative::YieldPoint();
    }
    Redraw(false);
}

void CodeEditField::ClearHighlightedCharacterRanges() {
    if (!mDocument->Markers().ClearRanges())
        return;
    InvalidateAllLines();
    Redraw(false);
}
