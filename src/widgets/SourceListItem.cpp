/*
 * Stores an item's properties and lets the base class do the repainting and selecting, much as a
 * folder does, but with no children and no expanded state.
 */
#include "widgets/SourceListItem.h"

#include "widgets/SourceList.h"

void SourceListItem::SetContainer(const SourceListPtr& list) {
    StoreContainer(list, visible());
}

PicturePtr SourceListItem::icon() const {
    if (mIcon)
        return mIcon;
    return RequireContainer()->defaultItemIcon();
}

void SourceListItem::SetIcon(const PicturePtr& icon) {
    mIcon = icon;
    RepaintIfVisible(visible());
}

int64_t SourceListItem::indentLevel() const {
    return IndentUnder(parent(), 0);
}

void SourceListItem::SetParent(const SourceListElementPtr& parent) {
    mParent = parent;
    // Asked for even when the item is now hidden, because it may have been drawn at its old place.
    RequireContainer()->Refresh(false);
}

void SourceListItem::SetSelected(bool value) {
    // ChangeSelected returns none when the value is unchanged, so neither report is made then.
    if (SourceListPtr list = ChangeSelected(mSelected, value)) {
        list->AnnounceSelected(Self());
        list->CallItemSelected(std::static_pointer_cast<SourceListItem>(Self()));
    }
}

void SourceListItem::SetText(const std::string& text) {
    mText = text;
    RepaintIfVisible(visible());
}

bool SourceListItem::visible() const {
    return VisibleUnder(parent());
}
