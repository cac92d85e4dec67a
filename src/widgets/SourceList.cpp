// SourceList: rows, appearance, selection and the repaint bookkeeping.
// Painting is in SourceListPainting.cpp, input in SourceListInput.cpp, the
// opening step and the scroll bar in SourceListScroller.cpp.
#include "widgets/SourceList.h"

#include "platform/Exceptions.h"
#include "platform/Text.h"
#include "platform/gui/ColorScheme.h"
#include "platform/gui/Guard.h"
#include "platform/gui/Window.h"
#include "widgets/SourceListDivider.h"
#include "widgets/SourceListFolder.h"
#include "widgets/SourceListItem.h"
#include "widgets/SourceListScroller.h"
#include "widgets/SourceListTitle.h"

#include <algorithm>

namespace {
// The first row of the kind and text among rows and the expanded rows
// under them, in display order.
SourceListElement* RowOfText(const SourceListRows& rows, bool title, const std::string& text) {
    for (const SourceListElementPtr& row : rows) {
        switch (row->RowKind()) {
        case SourceListElement::Kind::Item:
            if (!title && static_cast<SourceListItem&>(*row).text() == text)
                return row.get();
            break;
        case SourceListElement::Kind::Folder: {
            auto& folder = static_cast<SourceListFolder&>(*row);
            if (!title && folder.text() == text)
                return row.get();
            if (folder.expanded())
                if (SourceListElement* found = RowOfText(folder.Rows(), title, text))
                    return found;
            break;
        }
        case SourceListElement::Kind::Title: {
            auto& heading = static_cast<SourceListTitle&>(*row);
            if (title && heading.text() == text)
                return row.get();
            if (heading.expanded())
                if (SourceListElement* found = RowOfText(heading.Rows(), title, text))
                    return found;
            break;
        }
        default:
            break;
        }
    }
    return nullptr;
}
} // namespace

bool SourceList::PartBounds(const std::string& part, Rect& bounds) {
    const bool title = part.rfind("title ", 0) == 0;
    if (!title && part.rfind("item ", 0) != 0)
        return false;
    BringRowTopsUpToDate();
    SourceListElement* row = RowOfText(items, title, part.substr(part.find(' ') + 1));
    if (!row || row->rowTop < 0)
        return false;
    bounds = Rect{0, double(row->rowTop), double(Width()), double(mRowheight)};
    return true;
}

namespace {
// An unset colour (black) is the scheme's.
Color OrDefault(Color stored, Color scheme) {
    return stored.RGB() == 0 ? scheme : stored;
}
} // namespace

SourceList::SourceList() = default;
SourceList::~SourceList() = default;

SourceListPtr SourceList::SelfList() {
    std::shared_ptr<Object> self = weak_from_this().lock();
    if (!self)
        throw NilObjectException("The source list is not held by a shared reference");
    return std::static_pointer_cast<SourceList>(self);
}

// --- Top-level rows -----------------------------------------------------------

void SourceList::AddRow(const SourceListElementPtr& row) {
    items.push_back(row);
    Refresh(false);
}

void SourceList::InsertRow(int64_t index, const SourceListElementPtr& row) {
    items.insert(items.begin() + std::max<int64_t>(index, 0), row);
    Refresh(false);
}

SourceListItemPtr SourceList::NewItem(const std::string& text, const PicturePtr& icon,
                                      const Variant& tag) {
    auto item = std::make_shared<SourceListItem>();
    item->SetContainer(SelfList());
    item->SetText(text);
    item->SetIcon(icon);
    item->SetRowTag(tag);
    return item;
}

void SourceList::AddTitle(const SourceListTitlePtr& title) {
    AddRow(title);
}
void SourceList::AddFolder(const SourceListFolderPtr& folder) {
    AddRow(folder);
}
void SourceList::AddDivider() {
    AddRow(std::make_shared<SourceListDivider>());
}

void SourceList::AddItem(const std::string& text, const PicturePtr& icon, const Variant& tag) {
    DeferredRefresh batch(*this);
    AddRow(NewItem(Text::Titlecase(text), icon, tag));
}

void SourceList::InsertTitle(int64_t index, const SourceListTitlePtr& title) {
    if (index > ListCount() - 1)
        AddTitle(title);
    else
        InsertRow(index, title);
}

void SourceList::InsertFolder(int64_t index, const SourceListFolderPtr& folder) {
    if (index > ListCount() - 1)
        AddFolder(folder);
    else
        InsertRow(index, folder);
}

void SourceList::InsertItem(int64_t index, const std::string& text, const PicturePtr& icon,
                            const Variant& tag) {
    DeferredRefresh batch(*this);
    if (index > ListCount() - 1)
        AddItem(text, icon, tag);
    else
        InsertRow(index, NewItem(text, icon, tag));
}

SourceListElementPtr SourceList::Item(int64_t index) const {
    if (index < 0 || index >= ListCount())
        return nullptr;
    return items[size_t(index)];
}

void SourceList::RemoveRow(int64_t index) {
    if (index < 0 || index >= ListCount())
        return;
    items.erase(items.begin() + index);
    Refresh(false);
}

void SourceList::RemoveAllRows() {
    items.clear();
    Refresh(false);
}

// --- Selection ----------------------------------------------------------------

namespace {
// The folder's or item's parent; none for other rows.
SourceListElementPtr ParentOf(const SourceListElement& row) {
    switch (row.RowKind()) {
    case SourceListElement::Kind::Folder:
        return static_cast<const SourceListFolder&>(row).parent();
    case SourceListElement::Kind::Item:
        return static_cast<const SourceListItem&>(row).parent();
    default:
        return nullptr;
    }
}

const SourceListRows* RowsOf(const SourceListElement& row) {
    switch (row.RowKind()) {
    case SourceListElement::Kind::Title:
        return &static_cast<const SourceListTitle&>(row).Rows();
    case SourceListElement::Kind::Folder:
        return &static_cast<const SourceListFolder&>(row).Rows();
    default:
        return nullptr;
    }
}

bool Holds(const SourceListRows& rows, const SourceListElement* row) {
    return std::any_of(rows.begin(), rows.end(),
                       [row](const SourceListElementPtr& r) { return r.get() == row; });
}

bool IsSelected(const SourceListElement& row) {
    switch (row.RowKind()) {
    case SourceListElement::Kind::Folder:
        return static_cast<const SourceListFolder&>(row).selected();
    case SourceListElement::Kind::Item:
        return static_cast<const SourceListItem&>(row).selected();
    default:
        return false;
    }
}
} // namespace

SourceList::Membership SourceList::TreeMembership(const SourceListElement& row) const {
    for (const SourceListElement* at = &row;;) {
        if (Holds(items, at))
            return Membership::In;
        SourceListElementPtr parent = ParentOf(*at);
        if (!parent) {
            // A title not among the top-level rows is out of the tree; a
            // folder or item of this list without a parent may have been
            // put among a title's or folder's rows directly.
            if (at->RowKind() != SourceListElement::Kind::Title && at->container().get() == this)
                return Membership::Unknown;
            return Membership::Out;
        }
        const SourceListRows* rows = RowsOf(*parent);
        if (!rows || !Holds(*rows, at))
            return Membership::Unknown;
        at = parent.get();
    }
}

bool SourceList::SelectedRowsOfTree(SourceListRows& found) const {
    if (SourceListElement::UnnotedSelection())
        return false;
    auto& noted = SourceListElement::SelectedRows();
    noted.erase(std::remove_if(noted.begin(), noted.end(),
                               [](const std::weak_ptr<SourceListElement>& r) {
                                   SourceListElementPtr row = r.lock();
                                   return !row || !IsSelected(*row);
                               }),
                noted.end());
    for (const std::weak_ptr<SourceListElement>& r : noted) {
        SourceListElementPtr row = r.lock();
        switch (TreeMembership(*row)) {
        case Membership::In:
            found.push_back(row);
            break;
        case Membership::Out:
            break;
        case Membership::Unknown:
            return false;
        }
    }
    return true;
}

void SourceList::DeselectAll() {
    // Usually no row or one is selected: only those are visited. The whole
    // tree is walked when that cannot be told for sure, and when several
    // are selected, so that their events come in the tree's order.
    SourceListRows selected;
    const bool known = SelectedRowsOfTree(selected);
    if (known && selected.empty())
        return;
    // The rows' own repaints during the walk and the final one come as one.
    DeferredRefresh batch(*this);
    if (!known || selected.size() > 1) {
        ClearSelections(items);
    } else {
        refreshing = true;
        struct Clear {
            bool& flag;
            ~Clear() { flag = false; }
        } clear{refreshing};
        const SourceListElementPtr& row = selected.front();
        if (row->RowKind() == SourceListElement::Kind::Folder)
            static_cast<SourceListFolder&>(*row).SetSelected(false);
        else
            static_cast<SourceListItem&>(*row).SetSelected(false);
    }
    Refresh(true);
}

void SourceList::ClearSelections(const SourceListRows& rows) {
    refreshing = true;
    // The flag is cleared however the walk ends: an error in the owner's
    // ItemSelected handler must not leave the rows' repaints switched off.
    struct Clear {
        bool& flag;
        ~Clear() { flag = false; }
    } clear{refreshing};
    // By index, holding each row: the owner's handler may change the rows.
    for (size_t i = 0; i < rows.size(); ++i) {
        SourceListElementPtr row = rows[i];
        switch (row->RowKind()) {
        case SourceListElement::Kind::Title:
            ClearSelections(static_cast<SourceListTitle&>(*row).Rows());
            break;
        case SourceListElement::Kind::Folder: {
            auto& folder = static_cast<SourceListFolder&>(*row);
            folder.SetSelected(false);
            ClearSelections(folder.Rows());
            break;
        }
        case SourceListElement::Kind::Item:
            static_cast<SourceListItem&>(*row).SetSelected(false);
            break;
        default:
            break;
        }
    }
}

void SourceList::CallItemSelected(const SourceListItemPtr& item) {
    ItemSelected.Raise(item);
}

// --- Appearance ---------------------------------------------------------------

Color SourceList::BackgroundColor() const {
    return OrDefault(cBackgroundColor, ColorScheme::Current().listBack);
}
Color SourceList::BackgroundColorDisabled() const {
    return OrDefault(cBackgroundColorDisabled, ColorScheme::Current().listBackInactive);
}
Color SourceList::selectionGradientStart() const {
    return OrDefault(cSelectionGradientStart, ColorScheme::Current().listSelectionTop);
}
Color SourceList::selectionGradientFinish() const {
    return OrDefault(cSelectionGradientFinish, ColorScheme::Current().listSelectionBottom);
}
Color SourceList::selectionGradientStartDisabled() const {
    return OrDefault(cSelectionGradientStartDisabled,
                     ColorScheme::Current().listSelectionTopInactive);
}
Color SourceList::selectionGradientFinishDisabled() const {
    return OrDefault(cSelectionGradientFinishDisabled,
                     ColorScheme::Current().listSelectionBottomInactive);
}

void SourceList::SetFont(const std::string& name) {
    mFont = name;
    Refresh(false);
}
void SourceList::SetTextSize(int64_t size) {
    mTextsize = size;
    Refresh(false);
}
void SourceList::SetIndentAmount(int64_t v) {
    mIndentamount = v;
    Refresh(false);
}
void SourceList::SetMargin(int64_t v) {
    mMargin = v;
    Refresh(false);
}
void SourceList::SetRowHeight(int64_t v) {
    mRowheight = v;
    Refresh(false);
}
void SourceList::SetScrollY(int64_t v) {
    mScrolly = v;
    Refresh(false);
}

PicturePtr SourceList::defaultFolderIcon() const {
    return mDefaultfoldericon ? mDefaultfoldericon : MakeDefaultIcon();
}
void SourceList::SetDefaultFolderIcon(const PicturePtr& icon) {
    mDefaultfoldericon = icon;
    Refresh(false);
}
PicturePtr SourceList::defaultItemIcon() const {
    return mDefaultitemicon ? mDefaultitemicon : MakeDefaultIcon();
}
void SourceList::SetDefaultItemIcon(const PicturePtr& icon) {
    mDefaultitemicon = icon;
    Refresh(false);
}

PicturePtr SourceList::MakeDefaultIcon() const {
    // A row height of 4 or less leaves no pixels; the picture keeps 1 x 1.
    int side = int(std::max<int64_t>(mRowheight - 4, 1));
    auto picture = std::make_shared<Picture>(side, side);
    Graphics& g = picture->GetGraphics();
    g.DrawRect(0, 0, side, side);
    g.TextFont = mFont;
    g.TextSize = double(mTextsize);
    g.Bold = true;
    g.DrawString("?", side / 2.0 - 3, side / 2.0 + 4, 0, false);
    return picture;
}

bool SourceList::ApplySetting(const std::string& name, const Layout::Value& value) {
    auto is = [&](const char* n) { return Text::EqualsIgnoreCase(name, n); };
    if (is("RowHeight"))
        SetRowHeight(Layout::AsInt(value));
    else if (is("ScaleIcon"))
        ScaleIcon = Layout::AsBool(value);
    else if (is("refreshing"))
        refreshing = Layout::AsBool(value);
    else if (is("cSelectionGradientStart"))
        cSelectionGradientStart = std::holds_alternative<Color>(value)
                                      ? Layout::AsColor(value)
                                      : Color::FromRGB(uint32_t(Layout::AsInt(value)));
    else
        return BufferedCanvas::ApplySetting(name, value);
    return true;
}

// --- Repainting ---------------------------------------------------------------

bool SourceList::IsShown() const {
    for (const Control* c = this; c; c = c->Parent())
        if (!c->Visible())
            return false;
    Window* window = TrueWindow();
    return window && window->IsVisible();
}

bool SourceList::CanPaintNow() const {
    return mOpened && (IsShown() || BufferPicture());
}

void SourceList::Refresh(bool erase) {
    if (mPainting) {
        // A layout pass owns no buffer: its requests are done after it by
        // LayOutRows. During a real paint the base keeps the request and
        // does it once after the paint.
        if (mLayoutOnly)
            mRefreshPending = true;
        else
            BufferedCanvas::Refresh(erase);
        return;
    }
    mRefreshPending = true;
    if (!mOpened) {
        // Not buffered yet: the base asks the platform for a later paint.
        BufferedCanvas::Refresh(erase);
        return;
    }
    // Hidden with no picture made yet: the first platform paint when the
    // list shows draws it all, so nothing is painted now. A list that has a
    // picture is painted at once, shown or not, so that it is never stale.
    if (mDeferDepth > 0 || !CanPaintNow())
        return;
    RefreshNow();
}

void SourceList::RefreshNow() {
    mRefreshPending = false;
    // Without erasing the base would paint a second time to the same
    // result; one paint and the platform's copy show the same.
    BufferedCanvas::Refresh(true);
}

void SourceList::BringRowTopsUpToDate() {
    if (!mRefreshPending || mPainting)
        return;
    if (CanPaintNow())
        RefreshNow();
    else
        LayOutRows();
}

void SourceList::LayOutRows() {
    // A scroll offset moved by the fitting of the bar asks for one more.
    for (int round = 0; round < 2 && mRefreshPending; ++round) {
        mLayoutOnly = true;
        struct End {
            bool& flag;
            ~End() { flag = false; }
        } end{mLayoutOnly};
        Graphics nowhere;
        Event_Paint(nowhere, {});
    }
}

SourceList::DeferredRefresh::DeferredRefresh(SourceList& list) : mList(list) {
    ++mList.mDeferDepth;
}

SourceList::DeferredRefresh::~DeferredRefresh() {
    if (--mList.mDeferDepth == 0)
        mList.EndDeferral();
}

SourceList::RowsOffTheList::RowsOffTheList(SourceList& list)
    : mList(list), mWasPending(list.mRefreshPending) {
    ++mList.mDeferDepth;
}

SourceList::RowsOffTheList::~RowsOffTheList() {
    mList.mRefreshPending = mWasPending;
    if (--mList.mDeferDepth == 0)
        mList.EndDeferral();
}

void SourceList::EndDeferral() {
    if (mRefreshPending && !mPainting && CanPaintNow())
        Guard::RunGuarded([this] { RefreshNow(); });
}
