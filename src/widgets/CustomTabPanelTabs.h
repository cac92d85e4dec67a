#pragma once
// CustomTabPanelTabs: the tab strip. It shows one owner-drawn tab per open
// page and keeps an attached page panel showing the page of the selected tab
// (page i belongs to tab i).
//
// Model: `tabs` holds the tabs in index order; `drawOrder` the same tabs in
// paint order, the selected tab last, so that it is also the order in which
// tabs were last appended or selected. `value` is the selected tab's index,
// -1 with no tabs. After every layout each tab's index is its place in
// `tabs`. Indexed reads outside the tabs give the empty value; such writes
// do nothing.
//
// Facing says on which side of the page panel the strip lies: 0 above, 1
// below, 2 right, 3 left; 0 and 1 lay the tabs along x, 2 and 3 along y.
// Neighbouring tabs overlap by the width of the right end outline.
//
// Layout and paint: the layout shares the free length over the tabs (each
// kept between 80 pixels and its natural length) and places them, the
// selected tab always in view (after the first tabs that leave room for
// it); every painting decides which tabs fit, hides the others behind the
// more-tabs button, and notices a changed size through its back buffer.
// The strip repaints at once after each of its own changes.
//
// Removal: the tabs behind a closed tab slide into place in seven frames
// paced by the tick clock, drawn with the immediate repaint.
//
// Assistive technology sees the strip as a list of page tabs
// (CustomTabPanelTabsAccessible.cpp), each named by its caption, the
// selected one selected, a hidden one off screen, each close box a button
// inside its tab, and the more-tabs button; a change of tab is announced.
//
// Events, raised synchronously from inside the operation that causes them:
// CancelRemoveTab, Open, PanelPageAdded, TabChanged, TabRemoved.
#include "platform/gui/Canvas.h"
#include "platform/gui/PagePanel.h"
#include "widgets/CustomTab.h"
#include "widgets/LittleMiscButton.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CustomTabPanelTabs : public Canvas, public AccessibleProvider {
public:
    CustomTabPanelTabs() = default;
    const char* ClassName() const override { return "CustomTabPanelTabs"; }

    int64_t Facing() const { return tabFacing; }
    // A new facing refits the strip's thickness; tabs already in the strip
    // keep the facing they were built with.
    void SetFacing(int64_t value);
    int64_t value() const;
    // Past the end selects tab 0 and below 0 the last tab, carried out in
    // full even when that tab is selected; an in-range index that is the
    // current one does nothing; a disabled target changes nothing but the
    // strip repaints.
    void SetValue(int64_t v);

    void appendTab(const std::string& caption);
    void appendTab(const std::string& caption, bool closeBox);
    void appendTab(const std::string& caption, const PicturePtr& icon);
    void appendTab(const std::string& caption, const PicturePtr& icon, bool closeBox,
                   const std::string& type);
    void attachPanel(const std::shared_ptr<PagePanel>& panel);
    void detachPanel();
    std::string caption(int64_t index) const;
    void SetCaption(int64_t index, const std::string& text);
    bool closeBox(int64_t index) const;
    void SetCloseBox(int64_t index, bool flag);
    bool enabled(int64_t index) const;
    using Control::SetEnabled;
    void SetEnabled(int64_t index, bool flag);
    PicturePtr icon(int64_t index) const;
    void SetIcon(int64_t index, const PicturePtr& picture);
    ControlPtr Screen(int64_t index) const;
    void SetScreen(int64_t index, const ControlPtr& page);
    std::string type(int64_t index) const;
    void SetType(int64_t index, const std::string& text);
    int64_t tabCount() const { return int64_t(tabs.size()); }
    // Empties the strip: no event, no layout; the panel keeps its pages.
    void clear();
    // Closes the tab at index (after asking CancelRemoveTab) with a slide.
    void removeTab(int64_t index);
    // Repaints the whole strip at once, before returning.
    void Repaint();

    // Raises a RuntimeException naming the first skin picture that cannot
    // be loaded; the strip runs it when it opens.
    static void CheckSkinPictures();

    Event<bool(int64_t index)> CancelRemoveTab;
    Event<void(const std::shared_ptr<PagePanel>& panel, int64_t index)> PanelPageAdded;
    Event<void(int64_t index)> TabChanged;
    Event<void(int64_t index)> TabRemoved;

    // Layout settings: Facing and value.
    bool ApplySetting(const std::string& name, const Layout::Value& value) override;

    // Its own setup, then the inherited Open; its drawing.
    void Event_Open() final;
    void Event_Paint(Graphics& g, const std::vector<Rect>& areas) final;
    // "tab CAPTION": where the shown tab of that caption lies.
    bool PartBounds(const std::string& part, Rect& bounds) override;
    bool Event_MouseDown(int x, int y) override;
    void Event_MouseDrag(int x, int y) override;
    void Event_MouseUp(int x, int y) override;
    void Event_MouseMove(int x, int y) override;
    void Event_MouseExit() override;
    bool Event_MouseWheel(int x, int y, int deltaX, int deltaY) override;

    // Assistive technology: the tabs, keyed by their records, their close
    // boxes and the more-tabs button, keyed by their buttons.
    AccessibleProvider* Accessibility() override { return this; }
    void AccessibleDescribe(const void* key, AccessibleInfo& info) override;
    void AccessibleChildren(const void* key, std::vector<AccessiblePart>& out) override;
    AccessiblePart AccessibleParent(const void* key) override;
    bool AccessibleDo(const void* key, AccessibleAction action) override;

    // Read-only views for tests and the gallery.
    const std::vector<CustomTabPtr>& Tabs() const { return tabs; }
    const std::vector<CustomTabPtr>& DrawOrder() const { return drawOrder; }
    int64_t HiddenIndex() const { return hiddenIndex; }
    int64_t NextLoc() const { return nextLoc; }
    const LittleMiscButton* MoreTabsButton() const { return scrollRightIcn.get(); }

private:
    void appendTab(const CustomTabPtr& tab);
    void doTabChange(int64_t index);
    // Announces the selected tab as selected.
    void AnnounceSelectedTab();
    // The tab whose record or close box is key, or none.
    CustomTabPtr TabOfKey(const void* key, bool& closeBox) const;
    void doTabRemove(int64_t index);
    size_t drawIndex(int64_t index) const;
    void moveTabToFront(int64_t index);
    bool Valid(int64_t index) const { return index >= 0 && index < tabCount(); }

    // Layout.
    void fitSize();
    void fixLocations();
    // The selected tab, when it would end past the strip, takes the place
    // after the last tab before it that leaves room for it and the more-tabs
    // button; the tabs from there to it go past the end, hidden with the
    // ones after it.
    void KeepSelectedInView(int64_t overlap);
    void sizeChanged();
    bool tabFits(const CustomTab& tab) const;
    void doContextualMissingTabs();
    int64_t StripLength() const;
    static int64_t Position(const CustomTab& tab, int64_t facing);
    static int64_t Length(const CustomTab& tab, int64_t facing);
    static void SetPosition(CustomTab& tab, int64_t facing, int64_t value);
    static void SetLength(CustomTab& tab, int64_t facing, int64_t value);

    // Painting.
    void Repaint(Graphics& g);
    void CheckBackBuffer();

    // Removal.
    void animateTabs(int64_t start, int64_t target);

    CustomTabPtr currentActionTab;
    std::vector<CustomTabPtr> drawOrder;
    int64_t hiddenIndex = 0;
    int64_t lastHeight = 0;
    int64_t lastWidth = 0;
    PicturePtr mBackBuffer;
    bool mDoubleBuffer = false;
    int64_t nextLoc = 0;
    std::shared_ptr<PagePanel> panel;
    std::unique_ptr<LittleMiscButton> scrollRightIcn;
    // The scheme the more-tabs button was made in.
    bool moreTabsDark = false;
    int64_t tabFacing = 0;
    std::vector<CustomTabPtr> tabs;
};
