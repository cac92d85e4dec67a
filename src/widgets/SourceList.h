#pragma once
// SourceList: the sidebar tree control. A buffered canvas that draws a
// column of rows (section titles, folders, items and dividers) and keeps one
// selected folder or item.
//
// Rows. The list holds its top-level rows in display order; titles and
// folders hold their children. Painting walks the tree depth-first through
// expanded titles and folders, stacks the rows RowHeight pixels apart from
// content y 0 (canvas y -scrollY), and records each row's rowTop; rows under
// a collapsed parent get -1. Hit-testing, the arrow keys and the scrolling of
// a newly selected row read those row tops, so they describe the last paint.
//
// Repainting. Every change of the rows or of a drawn property repaints the
// whole list at once, so the row tops are current when input arrives. Three
// exceptions keep that affordable:
// - a repaint asked for while the list paints is done once, after the paint
//   (a paint never re-enters itself: the scroll bar's value set at the end of
//   a paint must not repaint while row tops are being assigned);
// - while a DeferredRefresh is alive, or while the list is hidden and has
//   never painted, the repaints asked for are kept as one pending repaint,
//   done when the last DeferredRefresh ends or when the list is shown; when
//   something needs the row tops meanwhile (selecting a row, input), they
//   are laid out without drawing (or painted, if the list can paint);
// - a paint assigns every row its rowTop but draws only the rows that meet
//   the canvas (the others change the drawing state as their drawing would).
//
// Selection. Only folders and items can be selected. Selecting a row first
// deselects every other row of the list (DeselectAll). Each change of an
// item's selected state raises ItemSelected for it; a click or an arrow step
// raises ItemSelected or FolderSelected once more for the new row.
// selectedRow is the row last selected by a click, an arrow key, the owner or
// found selected by a paint; nothing clears it, so "is a row selected" is
// "selectedRow is a folder or item whose selected is true".
//
// Assistive technology sees the list as a tree (SourceListAccessible.cpp):
// its titles, folders and items as tree items, each named by its text, with
// its selection and, for an expandable title and a folder, whether it is
// expanded (the rows under a collapsed one are not shown, so not listed).
// A row that becomes selected is announced as selected and, while the list
// has the focus, as focused; an expansion as a change of state.
//
// The scroll bar is a SourceListScroller that the owner places inside the
// list; the list's opening step binds it, and every paint fits it to the
// content, showing it (and narrowing the list by its width) only while the
// content is taller than the list.
#include "platform/gui/Accessible.h"
#include "platform/gui/Graphics.h"
#include "platform/gui/Picture.h"
#include "widgets/BufferedCanvas.h"
#include "widgets/Polygon.h"
#include "widgets/SourceListElement.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class SourceListTitle;
class SourceListFolder;
class SourceListItem;
class SourceListDivider;
class SourceListScroller;
using SourceListTitlePtr = std::shared_ptr<SourceListTitle>;
using SourceListFolderPtr = std::shared_ptr<SourceListFolder>;
using SourceListItemPtr = std::shared_ptr<SourceListItem>;
using SourceListScrollerPtr = std::shared_ptr<SourceListScroller>;

class SourceList : public BufferedCanvas, public AccessibleProvider {
public:
    SourceList();
    ~SourceList() override;
    const char* ClassName() const override { return "SourceList"; }

    // --- Events raised to the owner (each only when handled). KeyDown, the
    // canvas's own event, is raised for every key but the four arrows.
    Event<void(const SourceListElementPtr& row)> ContextualClickOnRow;
    Event<void(const SourceListFolderPtr& folder)> FolderDoubleClicked;
    Event<void(const SourceListFolderPtr& folder)> FolderSelected;
    // Raised by the opening step once the scroll bar is bound and placed.
    Event<void()> Initialise;
    Event<void(const SourceListItemPtr& item)> ItemDoubleClicked;
    Event<void(const SourceListItemPtr& item)> ItemSelected;
    // Declared for owners; the list never raises them.
    Event<void()> MouseOverRowButton;
    Event<void()> RowButtonPressed;

    // --- Top-level rows. Each operation repaints.
    void AddTitle(const SourceListTitlePtr& title);
    void AddFolder(const SourceListFolderPtr& folder);
    // A new divider; it gets no list.
    void AddDivider();
    // A new top-level item, its text in title case.
    void AddItem(const std::string& text, const PicturePtr& icon, const Variant& tag);
    // Insert at index: past the end appends (through the Add operations), a
    // negative index inserts first. InsertItem keeps the text as passed
    // unless it appends.
    void InsertTitle(int64_t index, const SourceListTitlePtr& title);
    void InsertFolder(int64_t index, const SourceListFolderPtr& folder);
    void InsertItem(int64_t index, const std::string& text, const PicturePtr& icon,
                    const Variant& tag);
    // The top-level row at index (from 0), or none.
    SourceListElementPtr Item(int64_t index) const;
    int64_t ListCount() const { return int64_t(items.size()); }
    // Removes the top-level row at index with its children; out of range
    // does nothing. selectedRow, scrollY and the scroll bar are not touched.
    void RemoveRow(int64_t index);
    void RemoveAllRows();

    // --- Selection.
    // Deselects every folder and item of the tree (raising ItemSelected for
    // each item that was selected, in the tree's order), then repaints once;
    // with nothing selected it does nothing. selectedRow stays. It visits
    // the rows noted selected (SourceListElement::SelectedRows) and walks
    // the whole tree only when several of them are in it, or when a noted
    // row's place cannot be told from its parents (a parent that does not
    // hold it, a folder or item of this list that has no parent and is no
    // top-level row).
    void DeselectAll();
    // Raises ItemSelected(item) to the owner.
    void CallItemSelected(const SourceListItemPtr& item);

    // --- Appearance. A stored colour of 0 (black) means the default colour.
    Color BackgroundColor() const;
    void SetBackgroundColor(Color c) { cBackgroundColor = c; }
    Color BackgroundColorDisabled() const;
    void SetBackgroundColorDisabled(Color c) { cBackgroundColorDisabled = c; }
    Color selectionGradientStart() const;
    void SetSelectionGradientStart(Color c) { cSelectionGradientStart = c; }
    Color selectionGradientFinish() const;
    void SetSelectionGradientFinish(Color c) { cSelectionGradientFinish = c; }
    Color selectionGradientStartDisabled() const;
    void SetSelectionGradientStartDisabled(Color c) { cSelectionGradientStartDisabled = c; }
    Color selectionGradientFinishDisabled() const;
    void SetSelectionGradientFinishDisabled(Color c) { cSelectionGradientFinishDisabled = c; }
    // These repaint.
    std::string font() const { return mFont; }
    void SetFont(const std::string& name);
    int64_t textSize() const { return mTextsize; }
    void SetTextSize(int64_t size);
    int64_t indentAmount() const { return mIndentamount; }
    void SetIndentAmount(int64_t v);
    int64_t margin() const { return mMargin; }
    void SetMargin(int64_t v);
    int64_t RowHeight() const { return mRowheight; }
    void SetRowHeight(int64_t v);
    int64_t scrollY() const { return mScrolly; }
    void SetScrollY(int64_t v);
    // Stores only.
    int64_t dividerIndent() const { return pDividerIndent; }
    void SetDividerIndent(int64_t v) { pDividerIndent = v; }
    // The stored icon, or a new "?" picture RowHeight - 4 square (not kept).
    PicturePtr defaultFolderIcon() const;
    void SetDefaultFolderIcon(const PicturePtr& icon);
    PicturePtr defaultItemIcon() const;
    void SetDefaultItemIcon(const PicturePtr& icon);

    // Fits the scroll bar to the content height of the paint that calls it.
    void SetupScroller();

    // --- Repainting.
    void Refresh(bool erase = true) override;
    // Keeps repaints asked for while it lives as one, done when the last
    // one ends (when the list can paint then). For filling a list.
    class DeferredRefresh {
    public:
        explicit DeferredRefresh(SourceList& list);
        ~DeferredRefresh();
        DeferredRefresh(const DeferredRefresh&) = delete;
        DeferredRefresh& operator=(const DeferredRefresh&) = delete;

    private:
        SourceList& mList;
    };
    // For making rows before they are added to the list: the repaints asked
    // for while it lives are dropped, since none of them changes what the
    // list shows (a repaint pending before it stays pending). Nothing that
    // changes the shown rows may happen while one lives.
    class RowsOffTheList {
    public:
        explicit RowsOffTheList(SourceList& list);
        ~RowsOffTheList();
        RowsOffTheList(const RowsOffTheList&) = delete;
        RowsOffTheList& operator=(const RowsOffTheList&) = delete;

    private:
        SourceList& mList;
        bool mWasPending;
    };
    // Does a pending repaint now, so that the row tops describe the rows as
    // they are. Does nothing when none is pending or the list cannot paint.
    void BringRowTopsUpToDate();

    // --- Public state.
    bool ScaleIcon = false;
    SourceListScrollerPtr Scroller;
    SourceListElementPtr selectedRow;
    // Set while ClearSelections runs: the rows' selected setters skip their
    // own repaint then.
    bool refreshing = false;
    // Badge painting reads the stored value directly (0 = black there).
    Color cSelectionGradientStart;

    // Layout settings: RowHeight, ScaleIcon, refreshing and
    // cSelectionGradientStart (a colour, or an integer RGB value).
    bool ApplySetting(const std::string& name, const Layout::Value& value) override;

    // --- Handlers of the canvas's events.
    bool Event_MouseDown(int x, int y) override;
    void Event_MouseDrag(int x, int y) override;
    void Event_MouseMove(int x, int y) override;
    void Event_MouseUp(int x, int y) override;
    bool Event_MouseWheel(int x, int y, int deltaX, int deltaY) override;
    bool Event_KeyDown(const std::string& key) override;
    // --- Assistive technology: the rows, keyed by their elements.
    AccessibleProvider* Accessibility() override { return this; }
    void AccessibleDescribe(const void* key, AccessibleInfo& info) override;
    void AccessibleChildren(const void* key, std::vector<AccessiblePart>& out) override;
    AccessiblePart AccessibleParent(const void* key) override;
    AccessiblePart AccessibleFocus() override;
    bool AccessibleDo(const void* key, AccessibleAction action) override;
    // Announces a folder's or item's new selected state, a title's or
    // folder's expansion (the rows' setters call them).
    void AnnounceSelected(const SourceListElementPtr& row);
    void AnnounceExpanded(const SourceListElementPtr& row);

    // Taken by the list, which serves no menu item.
    void Event_EnableMenuItems() override {}

    // The opening step, at whose very end the inherited Open is raised to
    // the owner; the list's drawing, which the owner does not see.
    void Event_Open() final;
    void Event_Paint(Graphics& g, const std::vector<Rect>& areas) final;
    // "item TEXT" (an item or folder) and "title TEXT": the row of that
    // text that shows under expanded rows, the first in display order.
    bool PartBounds(const std::string& part, Rect& bounds) override;

private:
    friend class SourceListScroller;
    friend class DeferredRefresh;
    friend class RowsOffTheList;

    void AddRow(const SourceListElementPtr& row);
    void InsertRow(int64_t index, const SourceListElementPtr& row);
    SourceListItemPtr NewItem(const std::string& text, const PicturePtr& icon, const Variant& tag);
    SourceListPtr SelfList();
    PicturePtr MakeDefaultIcon() const;
    void ClearSelections(const SourceListRows& rows);
    // Whether a row is in this list's tree, found through its parents.
    enum class Membership { In, Out, Unknown };
    Membership TreeMembership(const SourceListElement& row) const;
    // The noted selected rows that are in the tree, in the order they were
    // selected; false when that cannot be told without walking the tree.
    bool SelectedRowsOfTree(SourceListRows& found) const;
    bool IsShown() const;
    // Whether a refresh now paints: the list is buffered, and shown or
    // holding a picture that would otherwise go stale.
    bool CanPaintNow() const;
    void RefreshNow();
    // Assigns the row tops (and the rest of a paint's layout) without
    // drawing, for a list that has nothing to show yet.
    void LayOutRows();
    void EndDeferral();

    // Hit-testing and input.
    SourceListElementPtr getRowFromY(const SourceListRows& rows, int64_t y) const;
    bool DisclosureClick();
    bool DoubleClicked(const SourceListElementPtr& row);
    int64_t doubleClickTime() const;
    void SelectNextRow();
    void SelectPriorRow();
    void SelectRowAt(int64_t y);
    // Selects a folder or item as a click does, reporting it to the owner.
    void SelectRow(const SourceListElementPtr& target);

    // Painting.
    void gDrawBackground(Graphics& g);
    void gDrawBorder(Graphics& g);
    void gDrawRows(Graphics& g, const SourceListRows& rows);
    void gDrawTitle(Graphics& g, SourceListTitle& title);
    void gDrawDivider(Graphics& g, SourceListDivider& divider);
    void gDrawFolder(Graphics& g, const SourceListElementPtr& row);
    // keepRowTop true leaves the item's rowTop as it is.
    void gDrawItem(Graphics& g, const SourceListElementPtr& row, bool keepRowTop);
    void subDrawSelection(Graphics& g);
    void gradient(Graphics& g, int64_t x1, int64_t y, int64_t x2, int64_t n, Color c0, Color c1,
                  Color ce);
    std::shared_ptr<Polygon> subDrawDisclosureArrow(Graphics& g, int64_t x, bool expanded);
    void subDrawIcon(Graphics& g, int64_t indent, const PicturePtr& icon);
    void setupForText(Graphics& g);
    void subDrawText(Graphics& g, int64_t indent, const std::string& text, bool selected,
                     int64_t extrasWidth);
    // What subDrawText does to the drawing state, for a row not drawn.
    void skipText(Graphics& g, SourceListElement& row, const std::string& text, bool selected,
                  int64_t extrasWidth);
    // A folder or item not drawn: its layout only. The state its drawing
    // would leave is applied when the next row is drawn.
    void SkipRow(Graphics& g, SourceListElement& row, bool selected);
    void ApplySkippedRow(Graphics& g);
    // The width a row's text may take.
    int64_t TextLimit(const Graphics& g, int64_t indent, int64_t extrasWidth) const;
    void subDrawRowExtras(Graphics& g, SourceListElement& element, bool selected);
    void removeRowTopEntries(const SourceListRows& rows);
    // Whether the row starting at the running y meets the canvas; rows that
    // do not are laid out but not drawn.
    bool RowMeetsCanvas() const;

    SourceListRows items;
    int64_t mRowheight = 0;
    int64_t mScrolly = 0;
    std::string mFont = "System";
    int64_t mTextsize = 0;
    int64_t mIndentamount = 10;
    int64_t mMargin = 10;
    int64_t pDividerIndent = 0;
    PicturePtr mDefaultfoldericon, mDefaultitemicon;
    Color cBackgroundColor, cBackgroundColorDisabled, cSelectionGradientFinish,
        cSelectionGradientFinishDisabled, cSelectionGradientStartDisabled;
    int64_t dRowTop = 0;
    int64_t mouseDownX = 0, mouseDownY = 0, FirstClickTime = 0;
    SourceListElementPtr mouseDownOnRow;
    bool windowsEventOrderBugOverride = false;

    // Repaint bookkeeping.
    bool mPainting = false;
    // Whether the row being painted is drawn (it meets the canvas).
    bool mDrawRow = true;
    // Read once per paint: the control's active state, the height of the
    // context and the list's width.
    bool mActive = true;
    double mPaintHeight = 0;
    int64_t mListWidth = 0;
    // The last folder or item that a paint skipped, with what its drawing
    // would have read; none once a later row has set the state itself.
    struct SkippedRow {
        SourceListElement* row = nullptr;
        bool selected = false;
        int64_t extrasWidth = 0;
    } mSkipped;
    // A repaint was asked for and not done yet: the row tops may be stale.
    bool mRefreshPending = false;
    bool mLayoutOnly = false;
    int mDeferDepth = 0;
    bool mOpened = false;
    std::vector<std::weak_ptr<SourceListScroller>> mScrollersAwaitingOpen;
};
