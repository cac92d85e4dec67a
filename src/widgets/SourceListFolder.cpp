/*
 * Stores a folder's properties and leaves repainting, selection and adding children to the base
 * class, passing it the folder's own fields. Setters write the field first and repaint afterwards,
 * so visible() is judged by the new state. Changes of the expanded and selected state are also
 * announced to the list, after the repaint has been asked for.
 */
#include "widgets/SourceListFolder.h"

#include "platform/Exceptions.h"
#include "platform/Text.h"
#include "widgets/SourceList.h"
#include "widgets/SourceListItem.h"

SourceListFolder::SourceListFolder(const SourceListPtr& list, const std::string& text,
                                   const PicturePtr& icon, const Variant& tag)
    : DisclosureArrow(std::make_shared<Polygon>()) {
    // No parent is set yet, so visible() is true and a list is required. The fields below are
    // written directly, since their setters would ask for a repaint each.
    SourceListFolder::SetContainer(list);
    mText = Text::Titlecase(text);
    mIcon = icon;
    mRowtag = tag;
}

void SourceListFolder::AddFolder(const SourceListFolderPtr& folder) {
    AppendFolder(items, folder);
}

void SourceListFolder::AddItem(const std::string& text, const PicturePtr& icon,
                               const Variant& tag) {
    AppendNewItem(items, Text::Titlecase(text), icon, tag);
}

void SourceListFolder::SetContainer(const SourceListPtr& list) {
    StoreContainer(list, visible());
}

void SourceListFolder::SetExpanded(bool value) {
    // Compared before the field is overwritten. Setting the same value still repaints but
    // announces nothing.
    const bool changed = value != mExpanded;
    mExpanded = value;
    RepaintIfVisible(visible());
    if (changed)
        if (SourceListPtr list = container())
            list->AnnounceExpanded(Self());
}

PicturePtr SourceListFolder::icon() const {
    if (mIcon)
        return mIcon;
    return RequireContainer()->defaultFolderIcon();
}

void SourceListFolder::SetIcon(const PicturePtr& icon) {
    mIcon = icon;
    RepaintIfVisible(visible());
}

int64_t SourceListFolder::indentLevel() const {
    return IndentUnder(parent(), 1);
}

void SourceListFolder::SetParent(const SourceListElementPtr& parent) {
    mParent = parent;
    // Does not depend on visible(), which by now describes only the new place: a folder moved
    // under a collapsed parent must still vanish from the old one.
    RequireContainer()->Refresh(false);
}

void SourceListFolder::SetSelected(bool value) {
    if (SourceListPtr list = ChangeSelected(mSelected, value))
        list->AnnounceSelected(Self());
}

void SourceListFolder::SetText(const std::string& text) {
    mText = text;
    RepaintIfVisible(visible());
}

bool SourceListFolder::visible() const {
    return VisibleUnder(parent());
}
