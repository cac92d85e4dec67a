// Bookmarks, line icons and highlighted character ranges: the document's
// LineMarkers store them; the lines they mark are repainted. The drawing is
// the paint pass's (bands) and the gutter's (pictures).
#include "editor/control/CodeEditField.h"
#include "platform/Yield.h"

// Invalidates just the marked line; the Redraw after it shows the change.
void EditorEditing::AddBookmark(int64_t line) {
    mDoc.Markers().AddBookmark(line);
    mEditor.InvalidateLine(line);
    mEditor.Redraw(false);
}

void EditorEditing::ClearBookmark(int64_t line) {
    // When the markers report no change, nothing is repainted.
    if (!mDoc.Markers().ClearBookmark(line))
        return;
    mEditor.InvalidateLine(line);
    mEditor.Redraw(false);
}

void EditorEditing::ClearBookmarks() {
    mDoc.Markers().ClearBookmarks();
    // The cleared lines aren't reported back, so the whole text is invalidated.
    mEditor.InvalidateAllLines();
    mEditor.Redraw(false);
}

void EditorEditing::SetLineIcon(int64_t line, const PicturePtr& picture) {
    // Icons are kept with the line table, not in the document's Markers() object, so the table is
    // passed in.
    if (!LineMarkers::SetIcon(*mEditor.lines(), line, picture))
        return;
    mEditor.InvalidateLine(line);
    mEditor.Redraw(false);
}

void EditorEditing::ClearLineIcons() {
    LineMarkers::ClearIcons(*mEditor.lines());
    mEditor.InvalidateAllLines();
    mEditor.Redraw(false);
}

void EditorEditing::HighlightCharacterRange(int64_t offset, int64_t length, Color colour,
                                            bool rounded) {
    // The text length goes along with the requested range, and the result is the range actually
    // held, or null if there is none.
    const CharSelectionPtr held = mDoc.Markers().HighlightRange(
        *mEditor.lines(), mEditor.TextLength(), offset, length, colour, rounded);
    if (!held)
        return;
    // Repaints by the held range's lines, both ends included: StartLine 3 and EndLine 5 invalidate
    // three lines. The single Redraw follows the loop.
    for (int64_t i = held->StartLine; i <= held->EndLine; ++i) {
        mEditor.InvalidateLine(i);
        Cooperative::YieldPoint();
    }
    mEditor.Redraw(false);
}

void EditorEditing::ClearHighlightedCharacterRanges() {
    // Without a reported change the full repaint is skipped.
    if (!mDoc.Markers().ClearRanges())
        return;
    mEditor.InvalidateAllLines();
    mEditor.Redraw(false);
}
