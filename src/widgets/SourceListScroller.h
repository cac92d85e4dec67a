#pragma once
// SourceListScroller: the vertical scroll bar that drives a source list. The
// owner places it inside the list (the list is its container); the list's
// opening step binds it as the list's Scroller and places it along the
// list's right edge, and the bar's own opening step then hides it, takes the
// list as its target and moves out to stand beside the list. From then on
// every paint of the list fits the bar to the content, and every change of
// the bar's value becomes the list's scrollY.
//
// The platform opens a container's controls before the container itself;
// the bar's opening step therefore waits for its list's and runs right after
// it, as the binding needs.
#include "platform/gui/ScrollBar.h"
#include "widgets/SourceListElement.h"

#include <memory>

class SourceListScroller : public ScrollBar {
public:
    SourceListScroller();
    const char* ClassName() const override { return "SourceListScroller"; }

    // The list this bar drives, or none before the bar's opening step.
    SourceListPtr target() const { return mTarget.lock(); }

    void Event_Open() override;
    void Event_ValueChanged() override;

private:
    friend class SourceList;
    void RunOpeningStep(SourceList& list);

    std::weak_ptr<SourceList> mTarget;
};
