// The source list's opening step, its scroll bar's opening step and the
// fitting of the bar to the content at the end of every paint.
#include "widgets/SourceListScroller.h"

#include "platform/gui/Window.h"
#include "widgets/SourceList.h"

SourceListScroller::SourceListScroller() : ScrollBar(true) {}

void SourceListScroller::Event_Open() {
    auto* list = dynamic_cast<SourceList*>(Parent());
    if (!list)
        return;
    // A bar that opens before its list only queues itself, as a weak pointer, and
    // SourceList::Event_Open runs the step later. Once mOpened is set, a bar runs the step
    // straight away.
    if (!list->mOpened) {
        list->mScrollersAwaitingOpen.push_back(
            std::static_pointer_cast<SourceListScroller>(shared_from_this()));
        return;
    }
    RunOpeningStep(*list);
}

void SourceListScroller::RunOpeningStep(SourceList& list) {
    SetVisible(false);
    // The target has to be stored because the bar leaves its container on the next line, after
    // which Parent() no longer leads to the list.
    mTarget = std::static_pointer_cast<SourceList>(list.shared_from_this());
    DetachFromParent();
    if (list.Scroller)
        list.SetupScroller();
    LockTop = list.LockTop;
    LockBottom = list.LockBottom;
}

// Before the opening step mTarget is empty, so value changes go nowhere.
void SourceListScroller::Event_ValueChanged() {
    if (SourceListPtr list = mTarget.lock())
        list->SetScrollY(Value());
}

namespace {
// The first scroll bar, in the window's order of controls (depth first),
// whose container is list.
SourceListScrollerPtr FindScroller(const Control& root, const Control* list) {
    for (const ControlPtr& c : root.Controls()) {
        if (auto bar = std::dynamic_pointer_cast<SourceListScroller>(c); bar && c->Parent() == list)
            return bar;
        if (SourceListScrollerPtr found = FindScroller(*c, list))
            return found;
    }
    return nullptr;
}
} // namespace

void SourceList::Event_Open() {
    mOpened = true;
    // The search starts from the topmost ancestor and so covers the whole control tree;
    // FindScroller then accepts only a bar whose direct container is this list.
    const Control* root = this;
    while (root->Parent())
        root = root->Parent();
    if (SourceListScrollerPtr bar = FindScroller(*root, this))
        Scroller = bar;
    if (Scroller)
        Scroller->SetBounds(Left() + Width() - 1, Top() + 1, Scroller->Width(), Height() - 2);
    Initialise.Raise();
    SetAcceptFocus(true);
    // Tested after Initialise, so a height set by its handler stays and only a height still at 0
    // becomes 22.
    if (mRowheight == 0)
        SetRowHeight(22);
    Open.Raise();
    // The queue is moved out before the walk, so it is not changed while being iterated. Bars that
    // have been destroyed or put in another container since queueing are skipped.
    auto waiting = std::move(mScrollersAwaitingOpen);
    mScrollersAwaitingOpen.clear();
    for (auto& weak : waiting)
        if (SourceListScrollerPtr bar = weak.lock(); bar && bar->Parent() == this)
            bar->RunOpeningStep(*this);
}

// Relies on dRowTop holding the y below the last row, so a paint calls it before resetting that
// field. With height 100, row height 22 and content 220, a page is 4 whole rows, or 88, and the
// maximum is 220 - 100 = 120.
void SourceList::SetupScroller() {
    if (!Scroller)
        return;
    SourceListScroller& bar = *Scroller;
    int64_t height = Height();
    int64_t rowHeight = mRowheight;
    int64_t content = dRowTop;
    int64_t rows = rowHeight == 0 ? 0 : height / rowHeight;
    bar.SetLineStep(rowHeight);
    bar.SetPageStep(rows * rowHeight);
    if (content <= height) {
        bar.SetMinimum(0);
        bar.SetValue(0);
        bar.SetMaximum(0);
        // The flag records that the list gave up the bar's width, so the width is taken once and
        // returned once however many paints follow. It changes before SetWidth, so a nested call
        // would already see the new state.
        if (bar.Visible() && windowsEventOrderBugOverride) {
            windowsEventOrderBugOverride = false;
            SetWidth(Width() + bar.Width());
        }
        bar.SetVisible(false);
    } else {
        bar.SetMinimum(0);
        bar.SetMaximum(content - height);
        if (!bar.Visible() && !windowsEventOrderBugOverride) {
            windowsEventOrderBugOverride = true;
            SetWidth(Width() - bar.Width());
        }
        // Read after any narrowing, so the bar lands against the list's new right edge.
        bar.SetLeft(Left() + Width());
        bar.SetVisible(true);
    }
}
