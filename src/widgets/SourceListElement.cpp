/*
 * Does the work that folder and item rows share: they hand in their own selected flag, child rows
 * or visibility, and this code updates them and asks the list to repaint. A selection runs through
 * ChangeSelected, which deselects the other rows, stores the flag, records the row in
 * SelectedRows, scrolls, and returns the list so that the caller can announce the change. A new
 * child gets its links before it joins the child rows. Visibility and indent are found by asking
 * the parent, which asks its own parent in turn.
 */
#include "widgets/SourceListElement.h"

#include "platform/Exceptions.h"
#include "platform/Text.h"
#include "widgets/SourceList.h"
#include "widgets/SourceListBadge.h"
#include "widgets/SourceListFolder.h"
#include "widgets/SourceListItem.h"
#include "widgets/SourceListScroller.h"
#include "widgets/SourceListTitle.h"

#include <algorithm>
#include <optional>

namespace {
// Goes from false to true at most once and is not set back, because one row missing from
// SelectedRows leaves that list incomplete for good.
bool gUnnotedSelection = false;
} // namespace

SourceListElement::SourceListElement() = default;
SourceListElement::~SourceListElement() = default;

std::vector<std::weak_ptr<SourceListElement>>& SourceListElement::SelectedRows() {
    // Callers share this one vector. NoteSelected erases from it and appends to it, so iterators
    // into it do not survive a change of a row's selected state.
    static std::vector<std::weak_ptr<SourceListElement>> rows;
    return rows;
}

bool SourceListElement::UnnotedSelection() {
    return gUnnotedSelection;
}

void SourceListElement::NoteSelected(bool selected) {
    auto& rows = SelectedRows();
    // The row's own entry, and any whose row has gone.
    rows.erase(std::remove_if(rows.begin(), rows.end(),
                              [this](const std::weak_ptr<SourceListElement>& r) {
                                  SourceListElementPtr row = r.lock();
                                  return !row || row.get() == this;
                              }),
               rows.end());
    if (!selected)
        return;
    // weak_from_this gives an empty reference when no shared_ptr owns the row, where
    // shared_from_this would throw; the selection then still goes through.
    std::shared_ptr<Object> self = weak_from_this().lock();
    if (self)
        rows.push_back(std::static_pointer_cast<SourceListElement>(self));
    else
        gUnnotedSelection = true;
}

void SourceListElement::AddBadge(const std::string& name, Color badgeColor,
                                 const Variant& display) {
    Badges.push_back(std::make_shared<SourceListBadge>(name, badgeColor, display));
}

void SourceListElement::RemoveBadge(const std::string& name) {
    for (auto it = Badges.begin(); it != Badges.end(); ++it)
        if (Text::EqualsIgnoreCase((*it)->name, name)) {
            // The erase invalidates the iterator, so the loop has to end here.
            Badges.erase(it);
            return;
        }
}

void SourceListElement::UpdateBadge(const std::string& name, const Variant& display) {
    for (auto& badge : Badges)
        if (Text::EqualsIgnoreCase(badge->name, name)) {
            badge->display = display;
            // Runs after the value is stored, so a row without a list keeps the new display
            // although this throws. An unknown name ends quietly, list or no list.
            RequireContainer()->Refresh(false);
            return;
        }
}

SourceListPtr SourceListElement::RequireContainer() const {
    SourceListPtr list = mContainer.lock();
    if (!list)
        throw NilObjectException("The source list row has no list");
    return list;
}

SourceListElementPtr SourceListElement::Self() {
    std::shared_ptr<Object> self = weak_from_this().lock();
    if (!self)
        throw NilObjectException("The source list row is not held by a shared reference");
    return std::static_pointer_cast<SourceListElement>(self);
}

void SourceListElement::StoreContainer(const SourceListPtr& list, bool visible) {
    // Taken before mContainer is overwritten, which holds the row's only link to the old list. A
    // visible row given no list throws below, after the link is cleared and the old list
    // repainted; a hidden row accepts none.
    SourceListPtr old = mContainer.lock();
    mContainer = list;
    if (visible && old)
        old->Refresh(false);
    if (visible) {
        if (!list)
            throw NilObjectException("The source list row has no list");
        list->Refresh(false);
    }
}

void SourceListElement::RepaintIfVisible(bool visible) {
    if (visible)
        RequireContainer()->Refresh(false);
}

SourceListPtr SourceListElement::ChangeSelected(bool& stored, bool value) {
    if (value == stored)
        return nullptr;
    SourceListPtr held = mContainer.lock();
    // The deselection, the scrolling and the row's own change repaint once,
    // before the caller reports the change.
    std::optional<SourceList::DeferredRefresh> batch;
    if (held) {
        batch.emplace(*held);
        if (value && held->Scroller)
            held->BringRowTopsUpToDate();
        // Must come before stored is set: this row still counts as unselected here, so deselecting
        // the list cannot undo the new selection.
        if (value)
            held->DeselectAll();
    }
    stored = value;
    NoteSelected(value);
    SourceListPtr list = RequireContainer();
    if (value && list->Scroller) {
        // The geometry of the last paint, read once: the first scroll step
        // must not move what the second one reads.
        int64_t top = rowTop;
        // With a top of 190, rows 20 high and a canvas of 200, bottom is 210 and the scroller
        // moves on by 10. With a top of -15 it moves back by 15.
        int64_t bottom = top + list->RowHeight();
        int64_t height = list->Height();
        if (height < bottom)
            list->Scroller->SetValue(list->Scroller->Value() + bottom - height);
        if (top < 0)
            list->Scroller->SetValue(list->Scroller->Value() + top);
    }
    if (!list->refreshing)
        list->Refresh(false);
    return list;
}

bool SourceListElement::VisibleUnder(const SourceListElementPtr& parent) {
    if (!parent)
        return true;
    switch (parent->RowKind()) {
    case Kind::Title:
        return static_cast<SourceListTitle&>(*parent).expanded();
    case Kind::Folder: {
        auto& folder = static_cast<SourceListFolder&>(*parent);
        // An expanded folder is not enough, as one further up may be collapsed; visible() repeats
        // the question for each ancestor. A row without a parent counts as visible.
        return folder.expanded() && folder.visible();
    }
    default:
        return false;
    }
}

int64_t SourceListElement::IndentUnder(const SourceListElementPtr& parent, int64_t withoutParent) {
    if (!parent)
        return withoutParent;
    switch (parent->RowKind()) {
    case Kind::Title:
        return 1;
    case Kind::Folder:
        // Climbs one ancestor per call: a folder under a title has level 1, a folder inside it 2,
        // and an item in that one 3.
        return static_cast<SourceListFolder&>(*parent).indentLevel() + 1;
    default:
        return 0;
    }
}

void SourceListElement::AppendFolder(SourceListRows& items, const SourceListFolderPtr& folder) {
    if (!folder)
        throw NilObjectException("No folder to add");
    // The child's repaints and this one come as one.
    std::optional<SourceList::DeferredRefresh> batch, folderBatch;
    SourceListPtr list = mContainer.lock(), folderList = folder->container();
    if (list)
        batch.emplace(*list);
    if (folderList && folderList != list)
        folderBatch.emplace(*folderList);
    // SetParent throws when the folder has no list of its own, and as it runs before push_back,
    // items then stays unchanged.
    folder->SetParent(Self());
    items.push_back(folder);
    RequireContainer()->Refresh(false);
}

SourceListItemPtr SourceListElement::AppendNewItem(SourceListRows& items, const std::string& text,
                                                   const PicturePtr& icon, const Variant& tag) {
    // The new item's setters and the final refresh repaint once.
    SourceListPtr list = mContainer.lock();
    std::optional<SourceList::DeferredRefresh> batch;
    if (list)
        batch.emplace(*list);
    auto item = std::make_shared<SourceListItem>();
    // The list goes first because SetParent needs it. The item has no parent yet and so counts as
    // visible, which makes this call throw when the row has no list, before anything is appended.
    item->SetContainer(mContainer.lock());
    item->SetParent(Self());
    item->SetText(text);
    item->SetIcon(icon);
    item->SetRowTag(tag);
    items.push_back(item);
    RequireContainer()->Refresh(false);
    return item;
}
