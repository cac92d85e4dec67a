/*
 * Bookmarks live in a dictionary whose key and value are both the line index, icons are read and
 * written through the line objects of the LineManager passed in, and highlighted ranges go to a
 * selection manager. The dictionary and the manager are made by BookmarkTable and Ranges on first
 * use, so code that goes through those two needs no null check.
 */
#include "editor/text/LineMarkers.h"

#include "platform/Yield.h"

#include <algorithm>

const DictionaryPtr& LineMarkers::BookmarkTable() {
    if (!mBookmarks)
        mBookmarks = Dictionary::Create();
    return mBookmarks;
}

void LineMarkers::AddBookmark(int64_t line) {
    BookmarkTable()->SetValue(Variant(line), Variant(line));
}

bool LineMarkers::ClearBookmark(int64_t line) {
    const DictionaryPtr& table = BookmarkTable();
    if (!table->HasKey(Variant(line)))
        return false;
    table->Remove(Variant(line));
    return true;
}

void LineMarkers::ClearBookmarks() {
    BookmarkTable()->Clear();
}

bool LineMarkers::HasBookmark(int64_t line) {
    return BookmarkTable()->HasKey(Variant(line));
}

std::vector<int64_t> LineMarkers::Bookmarks() {
    std::vector<int64_t> out;
    for (const Variant& key : BookmarkTable()->Keys()) {
        out.push_back(key.Int64Value());
        Cooperative::YieldPoint();
    }
    // The ascending order promised to callers is made here, whatever order the dictionary gives
    // its keys in.
    std::sort(out.begin(), out.end());
    return out;
}

PicturePtr LineMarkers::Icon(LineManager& table, int64_t line) {
    TextLinePtr l = table.getLine(line);
    return l ? l->icon() : nullptr;
}

bool LineMarkers::SetIcon(LineManager& table, int64_t line, const PicturePtr& picture) {
    TextLinePtr l = table.getLine(line);
    if (!l)
        return false;
    l->setIcon(picture);
    return true;
}

void LineMarkers::ClearIcons(LineManager& table) {
    // Count is read again on each pass, so the loop still ends at the table's end if its size
    // changes during a yield.
    for (int64_t i = 0; i < table.Count(); ++i) {
        if (TextLinePtr l = table.getLine(i))
            if (l->icon())
                l->setIcon(nullptr);
        Cooperative::YieldPoint();
    }
}

CharSelectionPtr LineMarkers::HighlightRange(LineManager& table, int64_t textLength, int64_t offset,
                                             int64_t length, Color colour, bool rounded) {
    // A range that starts before the text or runs backwards marks nothing.
    if (offset < 0 || offset >= textLength || length <= 0)
        return nullptr;
    // With a text of 10, offset 8 and length 5 become length 2. The check above leaves at least
    // one character.
    if (offset + length >= textLength)
        length = textLength - offset;
    auto range =
        std::make_shared<CharSelection>(offset, length, table.getLineNumberForOffset(offset, 0),
                                        table.getLineNumberForOffset(offset + length, 0), colour);
    range->Rounded = rounded;
    range->LosesFocus = false;
    return Ranges()->AddSelection(range);
}

bool LineMarkers::ClearRanges() {
    // Looks at the member rather than calling Ranges, so that clearing does not create a manager.
    if (!mRanges || mRanges->SelectionCount() == 0)
        return false;
    mRanges->Clear();
    return true;
}

const std::shared_ptr<CharSelectionManager>& LineMarkers::Ranges() {
    if (!mRanges)
        mRanges = std::make_shared<CharSelectionManager>();
    return mRanges;
}
