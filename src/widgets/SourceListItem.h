#pragma once
// SourceListItem: a leaf row carrying a value of its owner's (rowTag). It is
// made empty and configured by whoever makes it: a title's or folder's
// AddItem, or the list's AddItem and InsertItem.
//
// Every change of its selected state, on or off, is reported through the
// list's ItemSelected event. Make items with std::make_shared.
#include "platform/gui/Picture.h"
#include "widgets/SourceListElement.h"

#include <memory>
#include <string>

class SourceListItem;
using SourceListItemPtr = std::shared_ptr<SourceListItem>;

class SourceListItem : public SourceListElement {
public:
    const char* ClassName() const override { return "SourceListItem"; }
    Kind RowKind() const override { return Kind::Item; }

    // Stores the list; when the row is visible repaints the old list and the
    // new one.
    virtual void SetContainer(const SourceListPtr& list);
    // The item's own icon, else the list's default item icon.
    virtual PicturePtr icon() const;
    virtual void SetIcon(const PicturePtr& icon);
    // 0 at the top level, 1 under a title, the parent folder's level + 1.
    virtual int64_t indentLevel() const;
    virtual SourceListElementPtr parent() const { return mParent.lock(); }
    // Stores, then repaints the list always.
    virtual void SetParent(const SourceListElementPtr& parent);
    virtual Variant rowTag() const { return mRowtag; }
    virtual void SetRowTag(const Variant& tag) { mRowtag = tag; }
    virtual bool selected() const { return mSelected; }
    // As the folder's, then raises the list's ItemSelected for this item,
    // for a deselection as well as a selection.
    virtual void SetSelected(bool value);
    virtual std::string text() const { return mText; }
    virtual void SetText(const std::string& text);
    virtual bool visible() const;

private:
    PicturePtr mIcon;
    std::weak_ptr<SourceListElement> mParent;
    Variant mRowtag;
    bool mSelected = false;
    std::string mText;
};
