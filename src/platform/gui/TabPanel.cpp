/*
 * Keeps a Qt tab bar in step with the pages of PagePanel, where Value says which page is shown. A
 * click on a tab travels from the bar's signal to SetValue under Guard; in the other direction
 * Event_Change moves the bar to Value. Wherever code here brings the bar into line its signals are
 * blocked, so that it does not call SetValue in turn.
 */
#include "platform/gui/TabPanel.h"

#include "platform/Text.h"
#include "platform/gui/Guard.h"
#include "platform/gui/QtSupport.h"

#include <QTabBar>
#include <QWidget>

// The bar is a child of the panel's widget, which deletes it.
TabPanel::TabPanel() : mBar(new QTabBar(NativeWidget())) {
    mBar->setDrawBase(true);
    mBar->setExpanding(false);
    QObject::connect(mBar, &QTabBar::currentChanged, mBar,
                     [this](int index) { Guard::RunGuarded([&] { SetValue(index); }); });
}

void TabPanel::AppendPanel(const std::string& caption) {
    Append();
    // Qt makes the first tab added current and would signal that.
    mBar->blockSignals(true);
    mBar->addTab(QtSupport::ToQ(caption));
    mBar->setCurrentIndex(Value());
    mBar->blockSignals(false);
    mBar->setGeometry(0, 0, std::max(0, Width()), TabHeight());
    mBar->raise();
}

void TabPanel::RemovePanel(int index) {
    if (index < 0 || index >= PanelCount())
        return;
    // Taken before Remove, which may alter Value.
    const int shown = Value();
    Remove(index);
    // When the shown page itself goes, the one before it is chosen: removing shown page 2 leads to
    // page 1. Page 0 has none before it.
    if (shown == index && shown > 0)
        SetValue(shown - 1);
    // The tab follows its page; Qt picks another current tab by itself, so the bar is set to Value
    // again in silence.
    mBar->blockSignals(true);
    mBar->removeTab(index);
    mBar->setCurrentIndex(Value());
    mBar->blockSignals(false);
}

int TabPanel::TabCount() const {
    return mBar->count();
}

std::string TabPanel::Caption(int index) const {
    return QtSupport::FromQ(mBar->tabText(index));
}

void TabPanel::AddToPanel(const ControlPtr& control, int index) {
    auto page = Page(index);
    if (!page || !control)
        return;
    // The bounds are noted before the control joins the page and set again after, so the same
    // numbers hold there.
    int l = control->Left(), t = control->Top(), w = control->Width(), h = control->Height();
    page->AddControl(control);
    control->SetBounds(l, t, w, h);
    // Pages fill the whole panel, so the bar must be kept on top to stay visible and clickable.
    mBar->raise();
}

int TabPanel::TabHeight() const {
    return mBar->sizeHint().height();
}

bool TabPanel::ApplySetting(const std::string& name, const Layout::Value& value) {
    if (Text::EqualsIgnoreCase(name, "Panels")) {
        for (const std::string& caption : Text::Split(Layout::AsString(value), "\t"))
            AppendPanel(caption);
        return true;
    }
    return PagePanel::ApplySetting(name, value);
}

void TabPanel::SetBounds(int left, int top, int width, int height) {
    PagePanel::SetBounds(left, top, width, height);
    // The bar's height comes from its size hint, not from the panel's height.
    mBar->setGeometry(0, 0, std::max(0, width), TabHeight());
    mBar->raise();
}

void TabPanel::Event_Change() {
    mBar->blockSignals(true);
    mBar->setCurrentIndex(Value());
    mBar->blockSignals(false);
    mBar->raise();
    // Called last, so that handlers find the bar already on the new tab.
    PagePanel::Event_Change();
}

// Signals stay on, so this takes the path of a user's click; the tab already current does nothing.
void TabPanel::ClickTab(int index) {
    if (index >= 0 && index < mBar->count())
        mBar->setCurrentIndex(index);
}
