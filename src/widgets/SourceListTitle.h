#pragma once
// SourceListTitle: a section header at the top level of a source list. It
// holds child rows and, when expandable, shows a disclosure triangle. A
// title that is not expandable always reports itself expanded, so its
// children are always drawn. It has no parent, no selection and no indent.
//
// Make titles with std::make_shared: AddItem and AddFolder hand the title to
// its children as their parent.
#include "platform/FolderItem.h"
#include "widgets/Polygon.h"
#include "widgets/SourceListElement.h"
#include "widgets/SourceListRowHolder.h"

#include <memory>
#include <string>

class SourceListFolder;
class SourceListItem;
using SourceListFolderPtr = std::shared_ptr<SourceListFolder>;
using SourceListItemPtr = std::shared_ptr<SourceListItem>;

class SourceListTitle : public SourceListElement, public SourceListRowHolder {
public:
    // A title showing text, in list (which is repainted at once; none raises
    // NilObjectException after the fields are stored). It starts collapsed.
    SourceListTitle(const SourceListPtr& list, const std::string& text, bool expandable);
    // Does nothing: the title has no list, empty text and is not expandable.
    SourceListTitle(const SourceListPtr& list, const FolderItem& file);
    const char* ClassName() const override { return "SourceListTitle"; }
    Kind RowKind() const override { return Kind::Title; }

    // Appends a child folder (its parent becomes this title); none raises
    // NilObjectException and changes nothing.
    virtual void AddFolder(const SourceListFolderPtr& folder);
    // Appends a new child item with the text unchanged and returns it.
    virtual SourceListItemPtr AddItem(const std::string& text, const PicturePtr& icon,
                                      const Variant& tag);

    // Stores the list, then repaints it (none raises NilObjectException).
    // The children keep their own lists.
    virtual void SetContainer(const SourceListPtr& list);
    virtual bool expandable() const { return mExpandable; }
    // Stores only: the triangle shows or hides from the next repaint on.
    virtual void SetExpandable(bool value) { mExpandable = value; }
    virtual bool expanded() const;
    // Only on an expandable title: stores and repaints.
    virtual void SetExpanded(bool value);
    virtual std::string text() const { return mText; }
    // Stores the text unchanged (painting shows it in upper case), then
    // repaints with erasing.
    virtual void SetText(const std::string& text);

    // The triangle of the last paint that drew the title as expandable;
    // none until then.
    std::shared_ptr<Polygon> DisclosureArrow;

private:
    bool mExpandable = false;
    bool mExpanded = false;
    std::string mText;
};
using SourceListTitlePtr = std::shared_ptr<SourceListTitle>;
