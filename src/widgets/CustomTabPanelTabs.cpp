/*
 * Runs a strip of overlapping tabs: it lays them out, paints them, selects and removes them by
 * mouse and keeps an attached panel of pages in step. tabs holds them by index, while drawOrder
 * holds the same tabs from back to front, its last one being the selected tab. A change to the
 * lists or to a tab's length goes through sizeChanged, which shares out the free length, and on to
 * fixLocations, which sets places and indices. Painting then decides which tabs are visible and
 * notes hiddenIndex, which the next sizeChanged and the menu of hidden tabs read.
 */
#include "widgets/CustomTabPanelTabs.h"

#include "platform/Text.h"
#include "platform/gui/ColorScheme.h"
#include "platform/gui/MenuItem.h"
#include "platform/gui/Ticks.h"
#include "widgets/TabSkins.h"

#include <algorithm>
#include <cmath>

namespace {
bool Horizontal(int64_t facing) {
    return facing == 0 || facing == 1;
}
// Neighbouring tabs lie over each other by the width of the right end outline, so each step along
// the strip is a tab's length less this.
int64_t Overlap() {
    return TabSkins::rightTabOutline()->Width();
}
} // namespace

// ---- Model ------------------------------------------------------------------

namespace {
std::unique_ptr<LittleMiscButton> NewMoreTabsButton() {
    auto button = std::make_unique<LittleMiscButton>(
        TabSkins::moreTabsData(), TabSkins::moreTabsMask(), TabSkins::moreTabsMaskOver(),
        TabSkins::moreTabsMaskClicked());
    button->helpText = "More Tabs";
    return button;
}
} // namespace

void CustomTabPanelTabs::CheckSkinPictures() {
    TabSkins::CheckAll();
}

// Names are matched without regard to case. A name not known here goes on to Canvas, whose answer
// is then returned.
bool CustomTabPanelTabs::ApplySetting(const std::string& name, const Layout::Value& v) {
    auto is = [&](const char* n) { return Text::EqualsIgnoreCase(name, n); };
    if (is("Facing"))
        SetFacing(Layout::AsInt(v));
    else if (is("value"))
        SetValue(Layout::AsInt(v));
    else
        return Canvas::ApplySetting(name, v);
    return true;
}

// Only the strip's thickness follows the new facing. Tabs already in the strip keep the facing
// they were made with, so it has to be set before tabs are added.
void CustomTabPanelTabs::SetFacing(int64_t v) {
    if (v == tabFacing)
        return;
    tabFacing = v;
    fitSize();
}

// The selection is not stored on its own: it is the tab drawn last. The answer is that tab's index
// field, which after a removal is right only once fixLocations has numbered the tabs again.
int64_t CustomTabPanelTabs::value() const {
    if (drawOrder.empty())
        return -1;
    return drawOrder.back()->index();
}

// Values outside the range wrap round: with three tabs, 3 selects tab 0 and -1 selects tab 2. In
// an empty strip no target passes the enabled test, so only the repaint is left.
void CustomTabPanelTabs::SetValue(int64_t v) {
    int64_t last = tabCount() - 1;
    int64_t target;
    bool act;
    if (v >= 0 && v <= last) {
        target = v;
        act = v != value();
    } else if (v > last) {
        target = 0;
        act = true;
    } else {
        target = last;
        act = !(v == -1 && tabs.empty());
    }
    if (!act)
        return;
    if (enabled(target)) {
        // The tab has to be in front before fixLocations runs, because KeepSelectedInView takes
        // the selected tab from drawOrder.
        moveTabToFront(target);
        fixLocations();
        doTabChange(target);
    }
    Repaint();
}

void CustomTabPanelTabs::appendTab(const std::string& caption) {
    appendTab(caption, nullptr, false, "");
}

void CustomTabPanelTabs::appendTab(const std::string& caption, bool closeBox) {
    appendTab(caption, nullptr, closeBox, "");
}

void CustomTabPanelTabs::appendTab(const std::string& caption, const PicturePtr& icon) {
    appendTab(caption, icon, false, "");
}

void CustomTabPanelTabs::appendTab(const std::string& caption, const PicturePtr& icon,
                                   bool closeBox, const std::string& type) {
    appendTab(std::make_shared<CustomTab>(caption, icon, closeBox, tabFacing, type));
}

void CustomTabPanelTabs::appendTab(const CustomTabPtr& tab) {
    // The place across the strip is set only here and lasts: facings 1 and 2 start behind the
    // separator, facings 0 and 3 at 0. The place along the strip is provisional, as sizeChanged
    // below lays out the whole row anew.
    switch (tabFacing) {
    case 0:
        tab->SetX(nextLoc);
        tab->SetY(0);
        break;
    case 1:
        tab->SetX(nextLoc);
        tab->SetY(TabSkins::tabSeparatorS()->Height());
        break;
    case 2:
        tab->SetX(TabSkins::tabSeparatorW()->Width());
        tab->SetY(nextLoc);
        break;
    case 3:
        tab->SetX(0);
        tab->SetY(nextLoc);
        break;
    default:
        break;
    }
    tabs.push_back(tab);
    // Being last in drawOrder makes the new tab the selected one.
    drawOrder.push_back(tab);
    tab->SetIndex(tabCount() - 1);
    sizeChanged();
    Repaint();
    if (panel) {
        auto attached = panel; // the handler may detach it
        attached->Append();
        PanelPageAdded.Raise(attached, value());
    }
    // Comes after the panel's Append, so that the page exists when doTabChange asks the panel to
    // show it.
    doTabChange(value());
}

// A null is ignored and keeps the present panel; detachPanel is the way to let go of it.
void CustomTabPanelTabs::attachPanel(const std::shared_ptr<PagePanel>& p) {
    if (p)
        panel = p;
}

void CustomTabPanelTabs::detachPanel() {
    panel.reset();
}

// The accessors by index share one rule: for an index that Valid refuses, getters return an empty
// text, False or null, and setters do nothing.
std::string CustomTabPanelTabs::caption(int64_t index) const {
    return Valid(index) ? tabs[size_t(index)]->caption() : std::string();
}

void CustomTabPanelTabs::SetCaption(int64_t index, const std::string& text) {
    if (!Valid(index))
        return;
    tabs[size_t(index)]->SetCaption(text);
    // The tab may have been rebuilt at its natural length, so the row has to be fitted to the
    // strip again.
    sizeChanged();
    Repaint();
}

bool CustomTabPanelTabs::closeBox(int64_t index) const {
    return Valid(index) && tabs[size_t(index)]->closeBox();
}

void CustomTabPanelTabs::SetCloseBox(int64_t index, bool flag) {
    if (!Valid(index))
        return;
    tabs[size_t(index)]->SetCloseBox(flag);
    sizeChanged();
    Repaint();
}

bool CustomTabPanelTabs::enabled(int64_t index) const {
    return Valid(index) && tabs[size_t(index)]->enabled;
}

void CustomTabPanelTabs::SetEnabled(int64_t index, bool flag) {
    if (!Valid(index))
        return;
    tabs[size_t(index)]->enabled = flag;
    Repaint();
}

PicturePtr CustomTabPanelTabs::icon(int64_t index) const {
    return Valid(index) ? tabs[size_t(index)]->icon() : nullptr;
}

void CustomTabPanelTabs::SetIcon(int64_t index, const PicturePtr& picture) {
    if (!Valid(index))
        return;
    tabs[size_t(index)]->SetIcon(picture);
    sizeChanged();
    Repaint();
}

ControlPtr CustomTabPanelTabs::Screen(int64_t index) const {
    return Valid(index) ? tabs[size_t(index)]->Screen : nullptr;
}

void CustomTabPanelTabs::SetScreen(int64_t index, const ControlPtr& page) {
    if (Valid(index))
        tabs[size_t(index)]->Screen = page;
}

std::string CustomTabPanelTabs::type(int64_t index) const {
    return Valid(index) ? tabs[size_t(index)]->type : std::string();
}

void CustomTabPanelTabs::SetType(int64_t index, const std::string& text) {
    if (Valid(index))
        tabs[size_t(index)]->type = text;
}

// Unlike removeTab, this asks no permission, raises no TabRemoved and leaves the panel's pages
// alone.
void CustomTabPanelTabs::clear() {
    tabs.clear();
    drawOrder.clear();
    // Without this a release after the clearing would still act on a tab that is no longer in the
    // strip.
    currentActionTab.reset();
    // No tab is hidden any more: nothing may point past the last tab.
    hiddenIndex = -1;
    if (scrollRightIcn)
        scrollRightIcn->visible = false;
    Repaint();
}

// Falls back to 0 when no tab has the index, so callers check Valid first; otherwise they would
// take out the rearmost tab.
size_t CustomTabPanelTabs::drawIndex(int64_t index) const {
    for (size_t i = 0; i < drawOrder.size(); ++i)
        if (drawOrder[i]->index() == index)
            return i;
    return 0;
}

void CustomTabPanelTabs::moveTabToFront(int64_t index) {
    if (tabs.empty() || !Valid(index))
        return;
    // Taken out before it is added at the end, so that drawOrder keeps one entry for each tab.
    drawOrder.erase(drawOrder.begin() + std::ptrdiff_t(drawIndex(index)));
    drawOrder.push_back(tabs[size_t(index)]);
}

// The panel changes its page before TabChanged is raised, so a handler already finds the new page
// showing.
void CustomTabPanelTabs::doTabChange(int64_t index) {
    if (panel)
        panel->SetValue(int(index));
    AnnounceSelectedTab();
    TabChanged.Raise(index);
}

// Runs after the tab has left both lists; index is the place it had. sizeChanged has to come
// before value() is read, as it numbers the remaining tabs anew. After the last tab is gone the
// panel is given -1.
void CustomTabPanelTabs::doTabRemove(int64_t index) {
    if (panel)
        panel->Remove(int(index));
    sizeChanged();
    if (panel)
        panel->SetValue(int(value()));
    NotifyAccessible(AccessibleChange::Children);
    AnnounceSelectedTab();
    TabRemoved.Raise(index);
}

// ---- Layout -----------------------------------------------------------------

void CustomTabPanelTabs::Event_Open() {
    CheckSkinPictures();
    mDoubleBuffer = true;
    EraseBackground = false;
    fitSize();
    // Until this point there is no button, which is why the layout and mouse code test for it.
    scrollRightIcn = NewMoreTabsButton();
    moreTabsDark = ColorScheme::IsDark();
    lastWidth = Width();
    lastHeight = Height();
    // Raised last, so that a handler can add tabs to a strip that already has its thickness and
    // its button.
    Open.Raise();
}

// This and the next three methods let the layout work along one axis: x and width for facings 0
// and 1, y and height otherwise.
int64_t CustomTabPanelTabs::Position(const CustomTab& tab, int64_t facing) {
    return Horizontal(facing) ? tab.x() : tab.y();
}

int64_t CustomTabPanelTabs::Length(const CustomTab& tab, int64_t facing) {
    return Horizontal(facing) ? tab.width() : tab.height();
}

void CustomTabPanelTabs::SetPosition(CustomTab& tab, int64_t facing, int64_t v) {
    if (Horizontal(facing))
        tab.SetX(v);
    else
        tab.SetY(v);
}

void CustomTabPanelTabs::SetLength(CustomTab& tab, int64_t facing, int64_t v) {
    if (Horizontal(facing))
        tab.SetWidth(v);
    else
        tab.SetHeight(v);
}

int64_t CustomTabPanelTabs::StripLength() const {
    return Horizontal(tabFacing) ? Width() : Height();
}

// Sets only the size across the strip; the length stays as the owner gave it. A background 24 high
// and a separator of 5 give 29.
void CustomTabPanelTabs::fitSize() {
    if (tabFacing < 0 || tabFacing > 3)
        return;
    int thickness = TabSkins::tabBackground()->Height() + TabSkins::tabSeparator()->Height();
    if (Horizontal(tabFacing))
        SetHeight(thickness);
    else
        SetWidth(thickness);
}

// Walks the tabs in index order. With an overlap of 20, tabs of 100 and 120 land at 0 and 80, and
// nextLoc ends at 180, where a further tab would start.
void CustomTabPanelTabs::fixLocations() {
    if (tabFacing < 0 || tabFacing > 3)
        return;
    int64_t overlap = tabs.empty() ? 0 : Overlap();
    nextLoc = 0;
    for (size_t i = 0; i < tabs.size(); ++i) {
        CustomTab& tab = *tabs[i];
        SetPosition(tab, tabFacing, nextLoc);
        tab.SetIndex(int64_t(i));
        nextLoc += Length(tab, tabFacing) - overlap;
    }
    KeepSelectedInView(overlap);
}

// Acts only when the selected tab runs past the end of the strip. It then moves back to follow as
// many of the tabs before it as leave room for it, and the rest of those are put out of sight.
// Tabs after it need no move, since they follow from its old end.
void CustomTabPanelTabs::KeepSelectedInView(int64_t overlap) {
    const int64_t selected = value();
    if (!Valid(selected))
        return;
    CustomTab& chosen = *tabs[size_t(selected)];
    const int64_t strip = StripLength();
    const int64_t length = Length(chosen, tabFacing);
    if (Position(chosen, tabFacing) + length <= strip)
        return;
    // Clear of the more-tabs button, which the hidden tabs bring.
    const int64_t room =
        strip - (Horizontal(tabFacing) ? 17 : (scrollRightIcn ? scrollRightIcn->height() : 14) + 2);
    // For example, a strip of 300 has a room of 283. With four tabs of 100, an overlap of 20 and
    // tab 3 selected, tabs 0 and 1 stay, as 160 + 100 fits; tab 2 would need 340 and is moved to
    // 300, and tab 3 goes to 160.
    int64_t at = 0;
    bool fits = true;
    for (int64_t i = 0; i < selected; ++i) {
        CustomTab& tab = *tabs[size_t(i)];
        const int64_t end = Position(tab, tabFacing) + Length(tab, tabFacing) - overlap;
        fits = fits && end + length <= room;
        if (fits)
            at = end;
        else
            SetPosition(tab, tabFacing, strip); // past the end: hidden
    }
    SetPosition(chosen, tabFacing, at);
}

// Spreads the free length, or the shortage, evenly. In a strip of 400, two tabs of 100 at 0 and 80
// with an overlap of 20 leave 200, so each is asked to grow by 100; the tab's own build keeps the
// result between its minimum and its natural length. Which tabs are hidden is taken from the last
// paint.
void CustomTabPanelTabs::sizeChanged() {
    int64_t last = tabCount() - 1;
    if (scrollRightIcn && scrollRightIcn->visible)
        last = std::min(hiddenIndex - 1, last); // never past the last tab
    if (last >= 0) {
        const CustomTab& end = *tabs[size_t(last)];
        int64_t freeLength =
            StripLength() - Length(end, tabFacing) - Position(end, tabFacing) - Overlap();
        // A selected tab among the hidden ones is shown after them (its
        // index may be stale here, in the middle of a removal).
        const auto front =
            drawOrder.empty() ? tabs.end() : std::find(tabs.begin(), tabs.end(), drawOrder.back());
        if (front != tabs.end() && front - tabs.begin() > last)
            freeLength -= Length(**front, tabFacing) - Overlap();
        int64_t share = int64_t(std::round(double(freeLength) / double(tabCount())));
        if (share != 0)
            for (int64_t i = 0; i <= last; ++i) {
                CustomTab& tab = *tabs[size_t(i)];
                SetLength(tab, tabFacing, Length(tab, tabFacing) + share);
            }
    }
    // Needed even when no length changed, because this call also renumbers the tabs and sets their
    // places.
    fixLocations();
}

// A tab that ends exactly at the edge still fits: 200 + 100 in a strip of 300. One that
// KeepSelectedInView moved to the strip's end does not.
bool CustomTabPanelTabs::tabFits(const CustomTab& tab) const {
    if (Horizontal(tabFacing))
        return Width() >= tab.x() + tab.width();
    if (tabFacing == 2 || tabFacing == 3)
        return Height() >= tab.y() + tab.height();
    return false;
}

void CustomTabPanelTabs::doContextualMissingTabs() {
    auto root = MenuItem::Create();
    int64_t selected = value();
    // hiddenIndex is -1 after clear, hence the lower bound. The list runs from the first hidden
    // tab to the last tab, so it can include the selected one although that is in view; it is the
    // one checked.
    for (int64_t i = std::max<int64_t>(hiddenIndex, 0); i < tabCount(); ++i) {
        auto item = MenuItem::Create(caption(i), Variant(int64_t(i)));
        item->Checked = i == selected;
        root->Append(item);
    }
    // The menu's corner at the strip's right edge, level with the button.
    int x = 0, y = 0;
    LocalToScreen(Width(), scrollRightIcn ? int(scrollRightIcn->y) : 0, x, y);
    // Each item carries its tab's index in Tag. No choice changes nothing; a chosen tab is brought
    // into view by SetValue, through fixLocations.
    MenuItemPtr chosen = root->PopUp(x, y);
    if (chosen)
        SetValue(chosen->Tag.Int64Value());
}

// ---- Painting ---------------------------------------------------------------

void CustomTabPanelTabs::Repaint() {
    RepaintNow();
}

// A change of size is noticed here, at the next paint, and the row is laid out again before it is
// drawn. With double buffering the buffer's own size is the one remembered; without it, lastWidth
// and lastHeight are.
void CustomTabPanelTabs::CheckBackBuffer() {
    if (mDoubleBuffer) {
        if (!mBackBuffer || Width() != mBackBuffer->Width() || Height() != mBackBuffer->Height()) {
            mBackBuffer = std::make_shared<Picture>(Width(), Height());
            sizeChanged();
        }
    } else if (Width() != lastWidth || Height() != lastHeight) {
        lastWidth = Width();
        lastHeight = Height();
        sizeChanged();
    }
}

void CustomTabPanelTabs::Event_Paint(Graphics& g, const std::vector<Rect>&) {
    CheckBackBuffer();
    if (!mDoubleBuffer) {
        Repaint(g);
        return;
    }
    Graphics& bg = mBackBuffer->GetGraphics();
    // The buffer still holds the last frame, and tabs may have moved or gone since, so it is
    // filled before drawing.
    bg.ForeColor = Graphics::WindowFillColor();
    bg.FillRect(0, 0, Width(), Height());
    bg.ForeColor = ColorScheme::Current().tabText;
    Repaint(bg);
    g.DrawPicture(mBackBuffer, 0, 0, Width(), Height(), 0, 0, mBackBuffer->Width(),
                  mBackBuffer->Height());
}

void CustomTabPanelTabs::Repaint(Graphics& g) {
    int W = Width(), H = Height();
    int gW = int(g.Width()), gH = int(g.Height());
    if (scrollRightIcn && moreTabsDark != ColorScheme::IsDark()) {
        // The button's picture follows the scheme; its place is set below.
        moreTabsDark = ColorScheme::IsDark();
        const bool shown = scrollRightIcn->visible;
        scrollRightIcn = NewMoreTabsButton();
        scrollRightIcn->visible = shown;
    }
    g.ForeColor = ColorScheme::Current().tabRule;
    // The separator is stretched along the whole strip and closed by a short line at each end. It
    // comes before the tabs so that the selected one can cover its part of it.
    switch (tabFacing) {
    case 0: {
        PicturePtr p = TabSkins::tabSeparator();
        int h = p->Height();
        g.DrawPicture(p, 0, gH - h, W, h, 0, 0, p->Width(), h);
        g.DrawLine(0, gH, 0, gH - h);
        g.DrawLine(W - 1, gH, W - 1, gH - h);
        break;
    }
    case 1: {
        PicturePtr p = TabSkins::tabSeparatorS();
        int h = p->Height();
        g.DrawPicture(p, 0, 0, W, h, 0, 0, p->Width(), h);
        g.DrawLine(0, 0, 0, h - 1);
        g.DrawLine(W - 1, 0, W - 1, h - 1);
        break;
    }
    case 2: {
        PicturePtr p = TabSkins::tabSeparatorE();
        int w = p->Width();
        g.DrawPicture(p, 0, 0, w, H, 0, 0, w, p->Height());
        g.DrawLine(0, 0, w - 1, 0);
        g.DrawLine(0, H - 1, w - 1, H - 1);
        break;
    }
    case 3: {
        PicturePtr p = TabSkins::tabSeparatorW();
        int w = p->Width();
        g.DrawPicture(p, gW - w, 0, w, H, 0, 0, w, p->Height());
        g.DrawLine(gW, 0, gW - w, 0);
        g.DrawLine(gW, H - 1, gW - w, H - 1);
        break;
    }
    default:
        break;
    }
    if (tabs.empty())
        return;

    // Starts at the last index and means a hidden tab only if one is found below; the button's
    // visible flag tells the two cases apart. drawOrder does not run by index, so the lowest has
    // to be searched for.
    hiddenIndex = int64_t(drawOrder.size()) - 1;
    bool hidden = false;
    for (size_t i = 0; i < drawOrder.size(); ++i) {
        CustomTab& tab = *drawOrder[i];
        bool fits = tabFits(tab);
        // Set before painting, because a tab that is not visible skips its drawing, and the mouse
        // methods read the same flag later.
        tab.visible = fits;
        if (!fits) {
            hiddenIndex = std::min(hiddenIndex, tab.index());
            hidden = true;
        }
        tab.paint(g, i + 1 == drawOrder.size());
    }

    if (scrollRightIcn) {
        LittleMiscButton& button = *scrollRightIcn;
        button.visible = hidden;
        int64_t bh = button.height();
        // The 17 here, and the button's height plus 2 for the vertical facings, are the same
        // amounts that KeepSelectedInView leaves free. They have to change together, or the
        // selected tab would run under the button.
        button.x = gW - 17;
        switch (tabFacing) {
        case 0:
            button.y = 2;
            break;
        case 1:
        case 2:
            button.y = gH - bh - 2;
            break;
        case 3:
            // Facing 3 has its separator along the right edge, so the button moves left by that
            // width and one pixel more.
            button.x = gW - 17 - TabSkins::tabSeparatorW()->Width() - 1;
            button.y = gH - bh - 2;
            break;
        default:
            break;
        }
        button.paint(g, 0, 0);
    }

    // A strip that is inactive or disabled gets a partly transparent film in the face colour,
    // drawn last so that it dims tabs and button alike.
    if (!Active() || !Enabled()) {
        auto veil = std::make_shared<Picture>(W, H);
        Graphics& mg = veil->Mask(true)->GetGraphics();
        mg.ForeColor = Color::FromRGB(0x888888);
        mg.FillRect(0, 0, W, H);
        Graphics& vg = veil->GetGraphics();
        vg.ForeColor = ColorScheme::Current().tabFace;
        vg.FillRect(0, 0, W, H);
        g.DrawPicture(veil, 0, 0);
    }
}

// ---- Mouse and removal ------------------------------------------------------

bool CustomTabPanelTabs::Event_MouseDown(int x, int y) {
    if (!Enabled())
        return false;
    currentActionTab.reset();
    // The button is painted over the tabs, so it is asked before them.
    if (scrollRightIcn && scrollRightIcn->mouseDown(x, y)) {
        Repaint();
        doContextualMissingTabs();
        return true;
    }
    // From front to back, so that where tabs overlap the upper one gets the press. The search
    // stops there, and the tabs behind it do not see the press.
    for (size_t i = drawOrder.size(); i-- > 0;)
        if (drawOrder[i]->mouseDown(x, y)) {
            currentActionTab = drawOrder[i];
            break;
        }
    Repaint();
    return bool(currentActionTab);
}

void CustomTabPanelTabs::Event_MouseDrag(int x, int y) {
    if (currentActionTab && currentActionTab->mouseDrag(x, y))
        Repaint();
}

void CustomTabPanelTabs::Event_MouseMove(int x, int y) {
    bool changed = false;
    // The call stands before the || so that it runs for each tab, even after one has reported a
    // change; a tab the pointer has just left must hear of the move too.
    for (auto& tab : tabs)
        changed = tab->mouseMove(x, y) || changed;
    if (!changed && scrollRightIcn)
        changed = scrollRightIcn->mouseMove(x, y);
    if (changed)
        Repaint();
}

void CustomTabPanelTabs::Event_MouseExit() {
    if (scrollRightIcn && scrollRightIcn->mouseMove(-1, -1))
        Repaint();
}

void CustomTabPanelTabs::Event_MouseUp(int x, int y) {
    if (!currentActionTab) {
        if (scrollRightIcn)
            scrollRightIcn->mouseUp(x, y);
        Repaint();
        return;
    }
    // A copy of its own keeps the tab alive if a handler run from here clears the strip.
    CustomTabPtr tab = currentActionTab;
    // Read before mouseUp, which resets it. Both True removes the tab; mouseUp alone selects it.
    bool closing = tab->isClosing();
    bool up = tab->mouseUp(x, y);
    if (closing && up)
        removeTab(tab->index());
    else if (up)
        SetValue(tab->index());
    Repaint();
}

bool CustomTabPanelTabs::Event_MouseWheel(int, int, int, int) {
    return false;
}

void CustomTabPanelTabs::removeTab(int64_t index) {
    if (CancelRemoveTab.Raise(index))
        return;
    // Tested after the event, since its handler may itself have changed the tabs.
    if (!Valid(index))
        return;
    // Looked up before the erasures, while the index fields still agree with the places in tabs.
    size_t drawPlace = drawIndex(index);
    tabs.erase(tabs.begin() + std::ptrdiff_t(index));
    // If the selected tab goes, the one that lay directly under it becomes last in drawOrder and
    // so the selected one.
    drawOrder.erase(drawOrder.begin() + std::ptrdiff_t(drawPlace));
    int64_t target = 0;
    if (index > 0) {
        const CustomTab& before = *tabs[size_t(index - 1)];
        target = Position(before, tabFacing) + Length(before, tabFacing) - Overlap();
    }
    animateTabs(index, target);
    doTabRemove(index);
}

// Slides the tabs from start on towards target in seven equal steps. The step is cut to whole
// pixels: from 170 to 100 it is 10 and exact, from 180 it is 11 and ends at 103. The layout in
// doTabRemove then sets the final places.
void CustomTabPanelTabs::animateTabs(int64_t start, int64_t target) {
    if (start > tabCount() - 1) {
        Repaint();
        return;
    }
    int64_t step = int64_t((Position(*tabs[size_t(start)], tabFacing) - target) / 7.0);
    int64_t lastTick = 0;
    for (int frame = 0; frame < 7; ++frame) {
        for (size_t i = size_t(start); i < tabs.size(); ++i)
            SetPosition(*tabs[i], tabFacing, Position(*tabs[i], tabFacing) - step);
        // Holds each frame until the tick count has moved on since the last one; otherwise a fast
        // machine would run through the slide unseen.
        while (Ticks::Now() < lastTick + 1)
            Ticks::WaitOneTick();
        lastTick = Ticks::Now();
        Repaint();
    }
}

// Finds a tab by its caption, so "tab Code" asks for the tab captioned "Code", letter case
// included. The first visible match wins. With False, bounds is left as it was.
bool CustomTabPanelTabs::PartBounds(const std::string& part, Rect& bounds) {
    if (part.rfind("tab ", 0) != 0)
        return false;
    const std::string caption = part.substr(4);
    for (const CustomTabPtr& tab : tabs)
        if (tab && tab->visible && tab->caption() == caption) {
            bounds = Rect{double(tab->x()), double(tab->y()), double(tab->width()),
                          double(tab->height())};
            return true;
        }
    return false;
}
