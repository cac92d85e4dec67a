#pragma once
// SourceListFolder: an expandable row holding child rows (items and further
// folders), with a disclosure triangle. It can stand under a title, under
// another folder or at the top level of the list.
//
// Its properties are live: changing the text, icon, expanded state, parent
// or list repaints the whole list at once (only while the folder is visible,
// for text, icon and expanded). Selecting it deselects every other row of
// the list and scrolls it into view. Make folders with std::make_shared.
#include "widgets/Polygon.h"
#include "widgets/SourceListElement.h"
#include "widgets/SourceListRowHolder.h"

#include <memory>
#include <string>

class SourceListFolder;
using SourceListFolderPtr = std::shared_ptr<SourceListFolder>;

class SourceListFolder : public SourceListElement, public SourceListRowHolder {
public:
    // Sets the list through the container setter (repainting it; none
    // raises NilObjectException before anything else is stored), then keeps
    // the text in title case, the icon and the tag. It starts collapsed.
    SourceListFolder(const SourceListPtr& list, const std::string& text, const PicturePtr& icon,
                     const Variant& tag);
    const char* ClassName() const override { return "SourceListFolder"; }
    Kind RowKind() const override { return Kind::Folder; }

    // Appends a child folder (its parent becomes this folder); none raises
    // NilObjectException and changes nothing.
    virtual void AddFolder(const SourceListFolderPtr& folder);
    // Appends a new child item, its text in title case.
    virtual void AddItem(const std::string& text, const PicturePtr& icon, const Variant& tag);

    // Stores the list; when the row is visible repaints the old list and the
    // new one. Child rows keep their own lists.
    virtual void SetContainer(const SourceListPtr& list);
    virtual bool expanded() const { return mExpanded; }
    virtual void SetExpanded(bool value);
    // The folder's own icon, else the list's default folder icon.
    virtual PicturePtr icon() const;
    virtual void SetIcon(const PicturePtr& icon);
    // 1 at the top level, 1 under a title, the parent folder's level + 1.
    virtual int64_t indentLevel() const;
    virtual SourceListElementPtr parent() const { return mParent.lock(); }
    // Stores, then repaints the list always.
    virtual void SetParent(const SourceListElementPtr& parent);
    virtual Variant rowTag() const { return mRowtag; }
    virtual void SetRowTag(const Variant& tag) { mRowtag = tag; }
    virtual bool selected() const { return mSelected; }
    virtual void SetSelected(bool value);
    virtual std::string text() const { return mText; }
    // Stores the text unchanged (no title case).
    virtual void SetText(const std::string& text);
    // Whether the row takes part in the drawn tree (every ancestor expanded).
    virtual bool visible() const;

    // The triangle as last drawn; hit-testing reads it.
    std::shared_ptr<Polygon> DisclosureArrow;

private:
    bool mExpanded = false;
    PicturePtr mIcon;
    std::weak_ptr<SourceListElement> mParent;
    Variant mRowtag;
    bool mSelected = false;
    std::string mText;
};
