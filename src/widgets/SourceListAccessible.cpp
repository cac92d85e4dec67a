// The source list as assistive technology sees it: a tree of its titles,
// folders and items (dividers are left out), keyed by their elements.
#include "widgets/SourceList.h"
#include "widgets/SourceListBadge.h"
#include "widgets/SourceListFolder.h"
#include "widgets/SourceListItem.h"
#include "widgets/SourceListTitle.h"

namespace {

using Kind = SourceListElement::Kind;

// A key is the address of a row as a SourceListElement, so the cast back is valid only for a
// pointer of that base type. The const is dropped because AccessibleDo changes rows through it. It
// yields a plain pointer that keeps no row alive, and a null key gives null, which callers must
// rule out before using it.
SourceListElement* RowOf(const void* key) {
    return const_cast<SourceListElement*>(static_cast<const SourceListElement*>(key));
}

// An empty entry counts as not listed, so every row that passes can be dereferenced.
bool Listed(const SourceListElementPtr& row) {
    if (!row)
        return false;
    Kind k = row->RowKind();
    return k == Kind::Title || k == Kind::Folder || k == Kind::Item;
}

void AddListed(const SourceListRows& rows, std::vector<AccessiblePart>& out) {
    for (const SourceListElementPtr& row : rows)
        if (Listed(row))
            out.emplace_back(row);
}

// Joins the badges' texts in their stored order. Badges showing "3", "" and "new" give "3, new":
// the separator is added only once there is text before it, so a skipped badge leaves no stray
// comma.
std::string BadgeTexts(const SourceListElement& row) {
    std::string text;
    for (const SourceListBadgePtr& badge : row.Badges) {
        if (!badge)
            continue;
        std::string shown = badge->display.StringValue();
        if (shown.empty())
            continue;
        if (!text.empty())
            text += ", ";
        text += shown;
    }
    return text;
}

} // namespace

void SourceList::AccessibleDescribe(const void* key, AccessibleInfo& info) {
    // A null key stands for the list itself, here and in AccessibleChildren.
    if (!key) {
        info.role = AccessibleRole::Tree;
        info.state.focusable = AcceptFocus();
        return;
    }
    SourceListElement* row = RowOf(key);
    info.role = AccessibleRole::TreeItem;
    info.description = BadgeTexts(*row);
    bool expandable = false, expanded = false;
    switch (row->RowKind()) {
    case Kind::Title: {
        auto& title = static_cast<SourceListTitle&>(*row);
        info.name = title.text();
        expandable = title.expandable();
        expanded = title.expanded();
        break;
    }
    case Kind::Folder: {
        auto& folder = static_cast<SourceListFolder&>(*row);
        info.name = folder.text();
        expandable = true;
        expanded = folder.expanded();
        info.state.selectable = true;
        info.state.selected = folder.selected();
        break;
    }
    case Kind::Item: {
        auto& item = static_cast<SourceListItem&>(*row);
        info.name = item.text();
        info.state.selectable = true;
        info.state.selected = item.selected();
        break;
    }
    // Any other kind of row keeps its name unset and can be neither toggled nor pressed.
    default:
        break;
    }
    info.state.expandable = expandable;
    info.state.expanded = expanded;
    // These two flags must agree with AccessibleDo, which toggles only expandable titles and
    // folders and presses only folders and items.
    info.canToggle = expandable;
    info.canPress = info.state.selectable;
    // selectedRow can still point to a row that has since been deselected, so the row's own
    // selected state is tested too.
    info.state.focused = info.state.selected && HasFocus() && selectedRow.get() == row;
    const int64_t top = row->rowTop;
    info.state.offscreen = top < 0 || top >= Height() || top + RowHeight() <= 0;
    if (top >= 0)
        info.bounds = Rect{0, double(top), double(Width()), double(RowHeight())};
}

// Clears what the caller passed in, so an item or a collapsed row yields an empty list. Whatever
// changes a row's expanded state therefore changes its children as well.
void SourceList::AccessibleChildren(const void* key, std::vector<AccessiblePart>& out) {
    out.clear();
    if (!key) {
        AddListed(items, out);
        return;
    }
    SourceListElement* row = RowOf(key);
    if (row->RowKind() == Kind::Title) {
        auto& title = static_cast<SourceListTitle&>(*row);
        if (title.expanded())
            AddListed(title.Rows(), out);
    } else if (row->RowKind() == Kind::Folder) {
        auto& folder = static_cast<SourceListFolder&>(*row);
        if (folder.expanded())
            AddListed(folder.Rows(), out);
    }
}

// The key must not be null. An empty result means the row sits directly in the list, which is the
// case for titles and for folders or items without a parent.
AccessiblePart SourceList::AccessibleParent(const void* key) {
    SourceListElement* row = RowOf(key);
    SourceListElementPtr parent;
    if (row->RowKind() == Kind::Folder)
        parent = static_cast<SourceListFolder&>(*row).parent();
    else if (row->RowKind() == Kind::Item)
        parent = static_cast<SourceListItem&>(*row).parent();
    return parent ? AccessiblePart(parent) : AccessiblePart();
}

// Reports the selected row whether or not the list has the keyboard focus, and nothing once
// selectedRow has been deselected.
AccessiblePart SourceList::AccessibleFocus() {
    const SourceListElementPtr& row = selectedRow;
    if (!row)
        return {};
    if (row->RowKind() == Kind::Folder && static_cast<SourceListFolder&>(*row).selected())
        return AccessiblePart(row);
    if (row->RowKind() == Kind::Item && static_cast<SourceListItem&>(*row).selected())
        return AccessiblePart(row);
    return {};
}

bool SourceList::AccessibleDo(const void* key, AccessibleAction action) {
    if (!key)
        return false;
    SourceListElement* row = RowOf(key);
    if (action == AccessibleAction::Toggle) {
        if (row->RowKind() == Kind::Title) {
            auto& title = static_cast<SourceListTitle&>(*row);
            if (!title.expandable())
                return false;
            title.SetExpanded(!title.expanded());
            return true;
        }
        if (row->RowKind() == Kind::Folder) {
            auto& folder = static_cast<SourceListFolder&>(*row);
            folder.SetExpanded(!folder.expanded());
            return true;
        }
        return false;
    }
    // Every action other than Toggle ends up here and is treated as a press, which selects the
    // row.
    if (row->RowKind() != Kind::Folder && row->RowKind() != Kind::Item)
        return false;
    // The row's shared reference: the one its parent or the list holds.
    AccessiblePart parent = AccessibleParent(key);
    // SelectRow needs a shared pointer and the key is only an address, so the row is looked up
    // among its siblings. A row its parent does not hold is not found, and the action is refused.
    const SourceListRows* siblings = &items;
    if (parent.key) {
        SourceListElement* up = RowOf(parent.key);
        if (up->RowKind() == Kind::Title)
            siblings = &static_cast<SourceListTitle&>(*up).Rows();
        else if (up->RowKind() == Kind::Folder)
            siblings = &static_cast<SourceListFolder&>(*up).Rows();
    }
    for (const SourceListElementPtr& r : *siblings)
        if (r.get() == row) {
            // Selecting raises events to the owner, whose handlers may change these rows, so the
            // loop must not continue afterwards.
            SelectRow(r);
            return true;
        }
    return false;
}

// Serves selecting and deselecting alike: both report a change of state, but only a row that is
// now selected is also reported as selection and focus. The row's state must therefore be updated
// before the call.
void SourceList::AnnounceSelected(const SourceListElementPtr& row) {
    if (!AccessibilityActive() || !row)
        return;
    NotifyAccessible(AccessibleChange::State, AccessiblePart(row));
    bool selected = false;
    if (row->RowKind() == Kind::Folder)
        selected = static_cast<SourceListFolder&>(*row).selected();
    else if (row->RowKind() == Kind::Item)
        selected = static_cast<SourceListItem&>(*row).selected();
    if (!selected)
        return;
    NotifyAccessible(AccessibleChange::Selection, AccessiblePart(row));
    NotifyAccessible(AccessibleChange::Focus, AccessiblePart(row));
}

void SourceList::AnnounceExpanded(const SourceListElementPtr& row) {
    if (!AccessibilityActive() || !row)
        return;
    NotifyAccessible(AccessibleChange::State, AccessiblePart(row));
    // AccessibleChildren lists rows only under an expanded parent, so expanding or collapsing also
    // changes the children.
    NotifyAccessible(AccessibleChange::Children, AccessiblePart(row));
}
