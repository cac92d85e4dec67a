// The tab strip as assistive technology sees it: its tabs as page tabs,
// each close box a button inside its tab, then the more-tabs button.
#include "widgets/CustomTabPanelTabs.h"

namespace {

// A close box keeps its place relative to its tab, so the tab's corner is added as origin: a tab
// at x 100 with its box at x 6 gives 106. The more-tabs button already lies in the strip's frame
// and passes 0, 0.
Rect ButtonBounds(const LittleMiscButton& b, int64_t originX, int64_t originY) {
    return Rect{double(originX + b.x), double(originY + b.y), double(b.width()),
                double(b.height())};
}

} // namespace

// The key is only compared as an address, never read through, so a key that matches no tab or
// close box just gives none. closeBox tells the two kinds of match apart.
CustomTabPtr CustomTabPanelTabs::TabOfKey(const void* key, bool& closeBox) const {
    closeBox = false;
    for (const CustomTabPtr& tab : tabs) {
        if (tab.get() == key)
            return tab;
        if (tab->CloseBoxButton() && tab->CloseBoxButton() == key) {
            closeBox = true;
            return tab;
        }
    }
    return nullptr;
}

void CustomTabPanelTabs::AccessibleDescribe(const void* key, AccessibleInfo& info) {
    if (!key) {
        info.role = AccessibleRole::PageTabList;
        return;
    }
    // Tested before the tabs because TabOfKey knows only tabs and their close boxes.
    if (scrollRightIcn && key == scrollRightIcn.get()) {
        info.role = AccessibleRole::ButtonMenu;
        info.name = scrollRightIcn->helpText;
        info.canPress = true;
        info.state.offscreen = !scrollRightIcn->visible;
        if (scrollRightIcn->visible)
            info.bounds = ButtonBounds(*scrollRightIcn, 0, 0);
        return;
    }
    bool closeBox = false;
    CustomTabPtr tab = TabOfKey(key, closeBox);
    if (!tab)
        return;
    const bool hidden = !tab->visible;
    // Set before the close box branch, so a close box is off screen or disabled together with its
    // tab.
    info.state.offscreen = hidden;
    info.state.disabled = !tab->enabled;
    if (closeBox) {
        const LittleMiscButton& button = *tab->CloseBoxButton();
        info.role = AccessibleRole::Button;
        info.name = button.helpText;
        info.canPress = true;
        if (!hidden)
            info.bounds = ButtonBounds(button, tab->x(), tab->y());
        return;
    }
    info.role = AccessibleRole::PageTab;
    info.name = tab->caption();
    info.state.selectable = true;
    info.state.selected = tab->index() == value();
    info.canPress = true;
    // The size comes from the tab's picture; without one the bounds stay as the caller passed
    // them.
    if (!hidden && tab->TabPicture())
        info.bounds = Rect{double(tab->x()), double(tab->y()), double(tab->TabPicture()->Width()),
                           double(tab->TabPicture()->Height())};
}

void CustomTabPanelTabs::AccessibleChildren(const void* key, std::vector<AccessiblePart>& out) {
    out.clear();
    if (!key) {
        for (const CustomTabPtr& tab : tabs)
            out.emplace_back(tab);
        if (scrollRightIcn)
            out.emplace_back(static_cast<const void*>(scrollRightIcn.get()));
        return;
    }
    bool closeBox = false;
    CustomTabPtr tab = TabOfKey(key, closeBox);
    // This shared pointer points at the button but shares ownership of the tab, and its address is
    // the key TabOfKey later matches.
    if (tab && !closeBox && tab->CloseBoxButton())
        out.emplace_back(std::shared_ptr<const LittleMiscButton>(tab, tab->CloseBoxButton()));
}

AccessiblePart CustomTabPanelTabs::AccessibleParent(const void* key) {
    bool closeBox = false;
    CustomTabPtr tab = TabOfKey(key, closeBox);
    // Only a close box has a tab as parent; a tab, the more-tabs button and an unknown key all
    // give the empty part.
    return tab && closeBox ? AccessiblePart(tab) : AccessiblePart();
}

bool CustomTabPanelTabs::AccessibleDo(const void* key, AccessibleAction action) {
    if (action != AccessibleAction::Press || !key)
        return false;
    if (scrollRightIcn && key == scrollRightIcn.get()) {
        doContextualMissingTabs();
        return true;
    }
    bool closeBox = false;
    CustomTabPtr tab = TabOfKey(key, closeBox);
    // A disabled tab refuses the press for its close box too.
    if (!tab || !tab->enabled)
        return false;
    if (closeBox)
        removeTab(tab->index());
    else
        SetValue(tab->index());
    // True means the press was passed on, not that something changed: pressing the selected tab
    // leaves SetValue nothing to do.
    return true;
}

void CustomTabPanelTabs::AnnounceSelectedTab() {
    if (!AccessibilityActive())
        return;
    const int64_t index = value();
    // With no tabs value() is -1, which must not index `tabs`.
    if (!Valid(index))
        return;
    const AccessiblePart part(tabs[size_t(index)]);
    NotifyAccessible(AccessibleChange::Selection, part);
    NotifyAccessible(AccessibleChange::State, part);
}
