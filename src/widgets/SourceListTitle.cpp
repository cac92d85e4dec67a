/*
 * Keeps a title's text, expansion state and child rows, and asks the owning list to repaint when
 * the text, container or expansion state is set. Each setter stores its value before
 * RequireContainer, so a title without a list keeps the new value even though the call raises.
 */
#include "widgets/SourceListTitle.h"

#include "platform/Exceptions.h"
#include "widgets/SourceList.h"
#include "widgets/SourceListFolder.h"
#include "widgets/SourceListItem.h"

SourceListTitle::SourceListTitle(const SourceListPtr& list, const std::string& text,
                                 bool expandable)
    : mExpandable(expandable), mText(text) {
    mContainer = list;
    RequireContainer()->Refresh(false);
}

SourceListTitle::SourceListTitle(const SourceListPtr&, const FolderItem&) {}

void SourceListTitle::AddFolder(const SourceListFolderPtr& folder) {
    AppendFolder(items, folder);
}

SourceListItemPtr SourceListTitle::AddItem(const std::string& text, const PicturePtr& icon,
                                           const Variant& tag) {
    return AppendNewItem(items, text, icon, tag);
}

void SourceListTitle::SetContainer(const SourceListPtr& list) {
    mContainer = list;
    RequireContainer()->Refresh(false);
}

bool SourceListTitle::expanded() const {
    return expandable() ? mExpanded : true;
}

void SourceListTitle::SetExpanded(bool value) {
    if (!expandable())
        return;
    // Compared before the store: setting the same value again still repaints, but AnnounceExpanded
    // runs only on a real change.
    const bool changed = value != mExpanded;
    mExpanded = value;
    SourceListPtr list = RequireContainer();
    list->Refresh(false);
    if (changed)
        list->AnnounceExpanded(Self());
}

void SourceListTitle::SetText(const std::string& text) {
    mText = text;
    RequireContainer()->Refresh(true);
}
