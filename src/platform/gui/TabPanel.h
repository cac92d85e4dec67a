#pragma once
// TabPanel: a page panel with a row of tabs along its top, one per page.
// Pages fill the whole panel, and controls placed on a page use the panel's
// coordinates, so they keep clear of the tabs by their own top position.
// Clicking a tab shows its page (Value, 0-based) and raises Change.
#include "platform/gui/PagePanel.h"

#include <string>
#include <vector>

class QTabBar;

class TabPanel : public PagePanel {
public:
    TabPanel();
    const char* ClassName() const override { return "TabPanel"; }

    // Appends a page with its tab caption.
    void AppendPanel(const std::string& caption);
    // Removes a page with its tab and the controls on it (an index outside
    // the pages does nothing); the page shown keeps showing where it still
    // exists, else the one before it.
    void RemovePanel(int index);
    int TabCount() const;
    std::string Caption(int index) const;
    // Puts a control on a page (0-based) at its own bounds.
    void AddToPanel(const ControlPtr& control, int index);
    // The height of the row of tabs.
    int TabHeight() const;

    // Panels: captions separated by tabs; Value; others go to PagePanel.
    bool ApplySetting(const std::string& name, const Layout::Value& value) override;
    void SetBounds(int left, int top, int width, int height) override;
    void Event_Change() override;

    // Clicks the tab of a page (tests).
    void ClickTab(int index);

private:
    QTabBar* mBar;
};
