// SourceList input: hit-testing from the row tops of the last paint, the
// disclosure toggle, double clicks, the selection by click and arrow keys,
// and the wheel.
//
// A press runs MouseDown; its MouseDrag and MouseUp follow only when it
// returned True (a first click or a double click), never after a contextual
// click or a triangle toggle. A release selects the row under it only when
// that is the row the press found.
#include "platform/gui/Ticks.h"
#include "widgets/SourceList.h"
#include "widgets/SourceListFolder.h"
#include "widgets/SourceListItem.h"
#include "widgets/SourceListScroller.h"
#include "widgets/SourceListTitle.h"

namespace {
// The lower edge is excluded, so adjoining rows cannot both match: with a top of 40 and a height
// of 20, y from 40 to 59 hits and 60 belongs to the next row.
bool InBand(const SourceListElement& row, int64_t y, int64_t rowHeight) {
    return y >= row.rowTop && y < row.rowTop + rowHeight;
}
} // namespace

// Searches depth first, testing a row before its children, and returns none when y meets no row.
// Dividers and plain elements are passed over, so they cannot be clicked or selected.
SourceListElementPtr SourceList::getRowFromY(const SourceListRows& rows, int64_t y) const {
    for (const SourceListElementPtr& row : rows) {
        switch (row->RowKind()) {
        case SourceListElement::Kind::Item:
            if (InBand(*row, y, mRowheight))
                return row;
            break;
        case SourceListElement::Kind::Folder: {
            if (InBand(*row, y, mRowheight))
                return row;
            auto& folder = static_cast<SourceListFolder&>(*row);
            // This test also keeps hidden children out of the search. Their rowTop is -1, so with
            // a row height of 20 they would wrongly match y from 0 to 18.
            if (folder.expanded())
                if (SourceListElementPtr hit = getRowFromY(folder.Rows(), y))
                    return hit;
            break;
        }
        case SourceListElement::Kind::Title: {
            if (InBand(*row, y, mRowheight))
                return row;
            auto& title = static_cast<SourceListTitle&>(*row);
            if (title.expanded())
                if (SourceListElementPtr hit = getRowFromY(title.Rows(), y))
                    return hit;
            break;
        }
        default:
            break;
        }
    }
    return nullptr;
}

// Tests the stored press point, not the pointer's present position, so Event_MouseDown must set
// mouseDownX and mouseDownY first. Returns true only when it toggled a row; a press beside the
// triangle gives false and goes on as an ordinary click.
bool SourceList::DisclosureClick() {
    SourceListElementPtr row = getRowFromY(items, mouseDownY);
    if (!row)
        return false;
    if (row->RowKind() == SourceListElement::Kind::Folder) {
        auto& folder = static_cast<SourceListFolder&>(*row);
        if (!folder.DisclosureArrow || !folder.DisclosureArrow->IsWithin(mouseDownX, mouseDownY))
            return false;
        folder.SetExpanded(!folder.expanded());
        return true;
    }
    if (row->RowKind() == SourceListElement::Kind::Title) {
        auto& title = static_cast<SourceListTitle&>(*row);
        if (!title.DisclosureArrow || !title.DisclosureArrow->IsWithin(mouseDownX, mouseDownY))
            return false;
        title.SetExpanded(!title.expanded());
        return true;
    }
    return false;
}

int64_t SourceList::doubleClickTime() const {
    return Ticks::DoubleClickMilliseconds();
}

bool SourceList::DoubleClicked(const SourceListElementPtr& row) {
    // Converts milliseconds to ticks of a sixtieth of a second, rounding down: 500 becomes 30, and
    // 490 becomes 29. The second press must come in fewer ticks than that.
    int64_t interval = int64_t(double(doubleClickTime()) / 1000 * 60);
    // Two presses on empty space compare equal as well, both rows being none; Event_MouseDown then
    // raises no event for them.
    if (row != mouseDownOnRow || Ticks::Now() - FirstClickTime >= interval)
        return false;
    // Clears the time so that a third quick press starts a new pair instead of making a second
    // double click.
    FirstClickTime = 0;
    return true;
}

bool SourceList::Event_MouseDown(int x, int y) {
    // Hit-testing reads rowTop, so the tops must be current before a row is looked up.
    BringRowTopsUpToDate();
    SetFocus();
    mouseDownX = x;
    mouseDownY = y;
    if (IsContextualClick()) {
        if (ContextualClickOnRow.IsHandled())
            ContextualClickOnRow.Raise(getRowFromY(items, y));
        return false;
    }
    // Comes before the click is recorded: a toggle leaves FirstClickTime and mouseDownOnRow alone,
    // so it is neither the first nor the second press of a double click.
    if (DisclosureClick())
        return false;
    SourceListElementPtr row = getRowFromY(items, y);
    if (DoubleClicked(row)) {
        // DoubleClicked has just found this row equal to the one under the pointer. On a title
        // neither event is raised, but the press is still taken.
        if (mouseDownOnRow && mouseDownOnRow->RowKind() == SourceListElement::Kind::Item)
            ItemDoubleClicked.Raise(std::static_pointer_cast<SourceListItem>(mouseDownOnRow));
        else if (mouseDownOnRow && mouseDownOnRow->RowKind() == SourceListElement::Kind::Folder)
            FolderDoubleClicked.Raise(std::static_pointer_cast<SourceListFolder>(mouseDownOnRow));
        return true;
    }
    FirstClickTime = Ticks::Now();
    mouseDownOnRow = row;
    return true;
}

void SourceList::Event_MouseDrag(int x, int y) {
    // Only a repaint since the press can have put a triangle under the
    // press point; rows cannot be dragged.
    if (x == mouseDownX && y != mouseDownY)
        DisclosureClick();
}

void SourceList::Event_MouseMove(int, int) {}

void SourceList::Event_MouseUp(int, int y) {
    BringRowTopsUpToDate();
    SourceListElementPtr row = getRowFromY(items, y);
    // A press on one row released on another, or on no row, selects nothing.
    if (!row || row != mouseDownOnRow)
        return;
    if (row->RowKind() == SourceListElement::Kind::Item) {
        auto item = std::static_pointer_cast<SourceListItem>(row);
        item->SetSelected(true);
        selectedRow = item;
        // Raised for an item that was already selected too, in which case SetSelected returns
        // without reporting anything.
        ItemSelected.Raise(item);
    } else if (row->RowKind() == SourceListElement::Kind::Folder) {
        auto folder = std::static_pointer_cast<SourceListFolder>(row);
        folder->SetSelected(true);
        selectedRow = folder;
        FolderSelected.Raise(folder);
    } else {
        return;
    }
    if (Scroller)
        Scroller->Refresh(true);
}

bool SourceList::Event_MouseWheel(int, int, int, int deltaY) {
    // One unit of deltaY moves the list by one row: 3 with rows 20 high adds 60 to the scroll
    // value, and a negative delta goes back.
    if (Scroller)
        Scroller->SetValue(Scroller->Value() + int64_t(deltaY) * mRowheight);
    return false;
}

void SourceList::SelectRowAt(int64_t y) {
    SelectRow(getRowFromY(items, y));
}

// None and rows of other kinds, such as titles, leave the selection as it is. An arrow key that
// finds no folder or item therefore changes nothing.
void SourceList::SelectRow(const SourceListElementPtr& target) {
    if (!target)
        return;
    if (target->RowKind() == SourceListElement::Kind::Folder) {
        auto folder = std::static_pointer_cast<SourceListFolder>(target);
        selectedRow = folder;
        folder->SetSelected(true);
        FolderSelected.Raise(folder);
    } else if (target->RowKind() == SourceListElement::Kind::Item) {
        auto item = std::static_pointer_cast<SourceListItem>(target);
        selectedRow = item;
        item->SetSelected(true);
        ItemSelected.Raise(item);
    }
}

namespace {
bool IsFolderOrItem(const SourceListElementPtr& row) {
    return row && (row->RowKind() == SourceListElement::Kind::Folder ||
                   row->RowKind() == SourceListElement::Kind::Item);
}
} // namespace

void SourceList::SelectNextRow() {
    if (!IsFolderOrItem(selectedRow))
        return;
    double r = double(mRowheight);
    // Aims at the middle of the next row's band: from a top of 40 with rows 20 high, y is 70,
    // within 60 to 79.
    SelectRowAt(int64_t(double(selectedRow->rowTop) + r + r / 2));
}

void SourceList::SelectPriorRow() {
    if (!IsFolderOrItem(selectedRow))
        return;
    // Half a row above the top edge: from 40 with rows 20 high, y is 30, the middle of 20 to 39.
    // From a top of 0 it is -10, which can still find a row scrolled off above.
    SelectRowAt(int64_t(double(selectedRow->rowTop) - double(mRowheight) / 2));
}

bool SourceList::Event_KeyDown(const std::string& key) {
    BringRowTopsUpToDate();
    // A key string that is not exactly one byte long becomes 0 and is passed on to KeyDown.
    char c = key.size() == 1 ? key[0] : 0;
    switch (c) {
    case Keys::Up:
        SelectPriorRow();
        return true;
    case Keys::Down:
        SelectNextRow();
        return true;
    case Keys::Left:
    case Keys::Right:
        if (selectedRow && selectedRow->RowKind() == SourceListElement::Kind::Folder) {
            auto& folder = static_cast<SourceListFolder&>(*selectedRow);
            bool expand = c == Keys::Right;
            // SetExpanded repaints even when nothing changes, so an unneeded call is skipped. Left
            // and Right return true whatever row is selected, and KeyDown is not raised for them.
            if (folder.expanded() != expand)
                folder.SetExpanded(expand);
        }
        return true;
    default:
        return KeyDown.Raise(key);
    }
}
