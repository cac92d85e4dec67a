#pragma once
// LineMarkers: what marks a document's lines besides their text.
//   - Bookmarks sit on line indexes, which stay whatever edits do.
//   - A line's gutter icon is kept on the line object, so it moves with
//     its line and comes back with it on undo.
//   - Highlighted ranges are coloured bands behind characters: a range is
//     cut at the text's end, merged with overlapping ranges of its colour,
//     and keeps its colour without the focus.
// The store says which lines changed; repainting them is the view's.
#include "editor/text/CharSelection.h"
#include "editor/text/LineManager.h"
#include "platform/Dictionary.h"

#include <cstdint>
#include <memory>
#include <vector>

class LineMarkers {
public:
    // ---- Bookmarks.
    void AddBookmark(int64_t line);
    // False when the line had none.
    bool ClearBookmark(int64_t line);
    void ClearBookmarks();
    bool HasBookmark(int64_t line);
    // The bookmarked lines, ascending.
    std::vector<int64_t> Bookmarks();
    // Line index to line index, made on first use (the painter reads it).
    const DictionaryPtr& BookmarkTable();

    // ---- Line icons (none for a line that does not exist).
    static PicturePtr Icon(LineManager& table, int64_t line);
    // False for a line that does not exist.
    static bool SetIcon(LineManager& table, int64_t line, const PicturePtr& picture);
    static void ClearIcons(LineManager& table);

    // ---- Highlighted ranges.
    // The range as held (grown by the ranges it swallowed); none for a range
    // that starts outside the text or is empty.
    CharSelectionPtr HighlightRange(LineManager& table, int64_t textLength, int64_t offset,
                                    int64_t length, Color colour, bool rounded);
    // False when there was none.
    bool ClearRanges();
    const std::shared_ptr<CharSelectionManager>& Ranges();
    // The ranges if any were ever made (none otherwise).
    CharSelectionManager* MadeRanges() const { return mRanges.get(); }
    const DictionaryPtr& MadeBookmarkTable() const { return mBookmarks; }

private:
    DictionaryPtr mBookmarks;
    std::shared_ptr<CharSelectionManager> mRanges;
};
