#pragma once
// PagePanel: a control holding pages of controls, of which one shows at a
// time. Each page is a container that fills the panel and follows its size.
// Value is the index of the page shown; a Value with no page shows none.
#include "platform/gui/Control.h"

#include <vector>

class PagePanel : public Control {
public:
    PagePanel();
    const char* ClassName() const override { return "PagePanel"; }

    int PanelCount() const { return int(mPages.size()); }
    // Appends an empty page; it shows when Value names it.
    void Append();
    // Removes page index and the controls on it; an index outside the pages
    // does nothing. The shown page keeps showing where it still exists.
    void Remove(int index);
    int Value() const { return mValue; }
    void SetValue(int index);
    // The container of page index, or none.
    std::shared_ptr<ContainerControl> Page(int index) const;
    // Puts a control on page index at the given bounds; an index outside the
    // pages does nothing.
    void EmbedInPage(const ControlPtr& control, int index, int left, int top, int width,
                     int height);

    // Raised when Value changes.
    Event<void()> Change;
    virtual void Event_Change() { Change.Raise(); }

    void SetBounds(int left, int top, int width, int height) override;
    // Layout settings: Value (the page shown).
    bool ApplySetting(const std::string& name, const Layout::Value& value) override;

private:
    void ShowValue();
    std::vector<std::shared_ptr<ContainerControl>> mPages;
    int mValue = 0;
};
