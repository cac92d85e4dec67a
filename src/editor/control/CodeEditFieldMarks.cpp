// Bookmarks on line indexes, an icon per line and highlighted character
// ranges: what each stores and which lines it marks for repainting. The
// drawing is the paint pass's (bands) and the gutter's (pictures).
#include "editor/control/CodeEditField.h"
#include "platform/Yield.h"

#include <algorithm>

void CodeEditField::AddBookmark(int64_t line) {
    BookmarkTable()->SetValue(Variant(line), Variant(line));
    InvalidateLine(line);
    Redraw(false);
}

void CodeEditField::ClearBookmark(int64_t line) {
    DictionaryPtr table = BookmarkTable();
    if (!table->HasKey(Variant(line)))
        return;
    table->Remove(Variant(line));
    InvalidateLine(line);
    Redraw(false);
}

void CodeEditField::ClearBookmarks() {
    BookmarkTable()->Clear();
    InvalidateAllLines();
    Redraw(false);
}

bool CodeEditField::LineHasBookmark(int64_t line) {
    return BookmarkTable()->HasKey(Variant(line));
}

std::vector<int64_t> CodeEditField::BookmarkList() {
    std::vector<int64_t> out;
    for (const Variant& key : BookmarkTable()->Keys()) {
        out.push_back(key.Int64Value());
        Cooperative::YieldPoint();
    }
    std::sort(out.begin(), out.end());
    return out;
}

PicturePtr CodeEditField::LineIcon(int64_t line) {
    TextLinePtr l = lines()->getLine(line);
    return l ? l->icon() : nullptr;
}

void CodeEditField::SetLineIcon(int64_t line, const PicturePtr& picture) {
    TextLinePtr l = lines()->getLine(line);
    if (!l)
        return;
    l->setIcon(picture);
    InvalidateLine(line);
    Redraw(false);
}

void CodeEditField::ClearLineIcons() {
    LineManagerPtr table = lines();
    for (int64_t i = 0; i < table->Count(); ++i) {
        if (TextLinePtr l = table->getLine(i))
            if (l->icon())
                l->setIcon(nullptr);
        Cooperative::YieldPoint();
    }
    InvalidateAllLines();
    Redraw(false);
}

void CodeEditField::HighlightCharacterRange(int64_t offset, int64_t length, Color colour,
                                            bool rounded) {
    const int64_t textLength = TextLength();
    // A range that starts before the text or runs backwards marks nothing.
    if (offset < 0 || offset >= textLength || length <= 0)
        return;
    if (offset + length >= textLength)
        length = textLength - offset;
    LineManagerPtr table = lines();
    auto range =
        std::make_shared<CharSelection>(offset, length, table->getLineNumberForOffset(offset, 0),
                                        table->getLineNumberForOffset(offset + length, 0), colour);
    range->Rounded = rounded;
    range->LosesFocus = false;
    CharSelectionPtr held = HighlightedRanges()->AddSelection(range);
    if (!held)
        return;
    for (int64_t i = held->StartLine; i <= held->EndLine; ++i) {
        InvalidateLine(i);
        Cooperative::YieldPoint();
    }
    Redraw(false);
}

void CodeEditField::ClearHighlightedCharacterRanges() {
    if (HighlightedRanges()->SelectionCount() == 0)
        return;
    HighlightedRanges()->Clear();
    InvalidateAllLines();
    Redraw(false);
}
