#pragma once
// SourceListElement: the base of every row of a source list (titles,
// dividers, folders and items derive from it).
//
// Ownership: the list owns its top-level rows and a title or folder owns its
// children; a row's link to its list (mContainer) and to its parent are weak
// back references. Rows are always held by shared references (make them
// with std::make_shared), because titles and folders hand themselves to
// their children as parent.
//
// rowTop is the canvas y of the row's top edge at the list's last paint:
// -1 for a row that paint left out (under a collapsed title or folder), 0 for
// a row no paint has reached yet, and for a divider the bottom edge of its
// band. Only painting writes it; hit-testing, the arrow keys and the scrolling
// of a newly selected row read it.
//
// Selected rows. Every folder or item that becomes selected notes itself in
// one small list of weak references, shared by all lists, and takes itself
// out when deselected, so that a list's DeselectAll visits the few selected
// rows instead of its whole tree (SourceList::DeselectAll says when it
// walks the tree all the same).
#include "platform/Variant.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class SourceList;
class SourceListBadge;
class SourceListElement;
class SourceListFolder;
class SourceListItem;
class Picture;
using SourceListBadgePtr = std::shared_ptr<SourceListBadge>;
using SourceListElementPtr = std::shared_ptr<SourceListElement>;
using SourceListRows = std::vector<SourceListElementPtr>;
using SourceListPtr = std::shared_ptr<SourceList>;

class SourceListElement : public Object {
public:
    // The row classes that painting and hit-testing tell apart. A subclass of
    // a row class keeps its base's kind; a plain element is skipped.
    enum class Kind { Element, Title, Divider, Folder, Item };

    SourceListElement();
    ~SourceListElement() override;
    SourceListElement(const SourceListElement&) = delete;
    SourceListElement& operator=(const SourceListElement&) = delete;
    const char* ClassName() const override { return "SourceListElement"; }
    virtual Kind RowKind() const { return Kind::Element; }

    // Appends a badge; a badge of the same name is not looked for. Nothing
    // is repainted: the badge shows from the list's next paint on.
    virtual void AddBadge(const std::string& name, Color badgeColor, const Variant& display);
    // Removes the first badge of that name (ignoring case), if any.
    virtual void RemoveBadge(const std::string& name);
    // Stores display in the first badge of that name (ignoring case) and
    // repaints the row's list; NilObjectException when the row has no list.
    virtual void UpdateBadge(const std::string& name, const Variant& display);

    // The list that shows the row, or none.
    SourceListPtr container() const { return mContainer.lock(); }

    // The folders and items that may be selected now, in the order they were
    // selected (expired or deselected entries are dropped as they are met).
    static std::vector<std::weak_ptr<SourceListElement>>& SelectedRows();
    // True once a row that no shared reference held was selected: it could
    // not be noted, so the lists walk their trees from then on.
    static bool UnnotedSelection();

    std::vector<SourceListBadgePtr> Badges;
    // Width the row's badges took at its right end at its last paint.
    int64_t extrasWidths = 0;
    int64_t rowTop = 0;

protected:
    // The row's list; NilObjectException when it has none.
    SourceListPtr RequireContainer() const;
    // This row as a shared reference; NilObjectException when nothing holds
    // it by one.
    SourceListElementPtr Self();

    // Behaviour that folders and items share.
    // Stores list; while the row is visible repaints the old and the new list.
    void StoreContainer(const SourceListPtr& list, bool visible);
    // Repaints the row's list when visible is true.
    void RepaintIfVisible(bool visible);
    // The selected setter up to its repaint: deselects the rest of the list,
    // stores value, scrolls a newly selected row into view and repaints.
    // Returns the list when the value changed, none when it was already so.
    SourceListPtr ChangeSelected(bool& stored, bool value);
    // The AddFolder and AddItem of titles and folders: the child gets this
    // row as parent and is appended to items, then the list repaints.
    void AppendFolder(SourceListRows& items, const std::shared_ptr<SourceListFolder>& folder);
    std::shared_ptr<SourceListItem> AppendNewItem(SourceListRows& items, const std::string& text,
                                                  const std::shared_ptr<Picture>& icon,
                                                  const Variant& tag);
    // Whether a row whose parent is parent takes part in the drawn tree.
    static bool VisibleUnder(const SourceListElementPtr& parent);
    // The indent level of a row under parent (withoutParent when none).
    static int64_t IndentUnder(const SourceListElementPtr& parent, int64_t withoutParent);

    std::weak_ptr<SourceList> mContainer;

private:
    // Keeps SelectedRows up to date with a change of the row's state.
    void NoteSelected(bool selected);
};
