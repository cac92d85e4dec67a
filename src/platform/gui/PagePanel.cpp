/*
 * Stacks containers of equal size and shows the one whose index equals the value. Append and
 * Remove keep the control tree and mPages in step, and like SetValue they call ShowValue, which
 * sets the visibility of every page afresh.
 */
#include "platform/gui/PagePanel.h"

#include "platform/Text.h"
#include "platform/gui/ContentWidget.h"

PagePanel::PagePanel() : Control(new ContentWidget(this)) {}

void PagePanel::Append() {
    auto page = std::make_shared<ContainerControl>();
    page->LockLeft = page->LockTop = page->LockRight = page->LockBottom = true;
    AddControl(page);
    page->SetBounds(0, 0, Width(), Height());
    mPages.push_back(page);
    ShowValue();
}

void PagePanel::Remove(int index) {
    if (index < 0 || index >= PanelCount())
        return;
    // This pointer keeps the page alive between leaving the list and leaving the control tree.
    auto page = mPages[size_t(index)];
    mPages.erase(mPages.begin() + index);
    RemoveControl(page);
    // With value 2, removing page 0 makes the value 1, which is still the same page. Removing the
    // shown page leaves the value alone, so the page after it shows, if there is one. Change is
    // not raised in either case.
    if (index < mValue)
        --mValue;
    ShowValue();
}

// An index without a page is accepted and hides all pages. The pages are switched before Change is
// raised, so a handler already sees the new one; setting the same value again raises nothing.
void PagePanel::SetValue(int index) {
    if (index == mValue)
        return;
    mValue = index;
    ShowValue();
    Event_Change();
}

std::shared_ptr<ContainerControl> PagePanel::Page(int index) const {
    if (index < 0 || index >= PanelCount())
        return nullptr;
    return mPages[size_t(index)];
}

void PagePanel::EmbedInPage(const ControlPtr& control, int index, int left, int top, int width,
                            int height) {
    auto page = Page(index);
    if (!page || !control)
        return;
    page->AddControl(control);
    control->SetBounds(left, top, width, height);
}

void PagePanel::SetBounds(int left, int top, int width, int height) {
    Control::SetBounds(left, top, width, height);
    // Before the panel is shown its widget may not report resizes yet.
    for (auto& p : mPages)
        if (p->Width() != Width() || p->Height() != Height())
            p->SetBounds(0, 0, Width(), Height());
}

bool PagePanel::ApplySetting(const std::string& name, const Layout::Value& value) {
    if (!Text::EqualsIgnoreCase(name, "Value"))
        return Control::ApplySetting(name, value);
    SetValue(int(Layout::AsInt(value)));
    return true;
}

void PagePanel::ShowValue() {
    for (int i = 0; i < PanelCount(); ++i)
        mPages[size_t(i)]->SetVisible(i == mValue);
}
