/*
 * Builds a live list for a test, drives it and records what it reports. The constructor sets the
 * test hooks, lays out the controls and connects the log before showing the window; the test then
 * acts through the list or the simulated input, and reads the events with TakeLog or the picture
 * with Paint. Clock, double-click interval and active state are set through static calls, not per
 * window, so the destructor resets them after closing the window.
 */
#pragma once
// A shown window holding a source list (and, unless asked otherwise, its
// scroll bar inside it, as the main window lays them out), with a
// controlled tick clock, a fixed double-click interval of 500 ms, the list
// counted as active, and a log of the events the list raises to its owner.
#include "platform/gui/Canvas.h"
#include "platform/gui/Ticks.h"
#include "platform/gui/Window.h"
#include "testkit/SimulatedInput.h"
#include "widgets/SourceList.h"
#include "widgets/SourceListDivider.h"
#include "widgets/SourceListFolder.h"
#include "widgets/SourceListItem.h"
#include "widgets/SourceListScroller.h"
#include "widgets/SourceListTitle.h"

#include <memory>
#include <string>
#include <vector>

namespace SourceListTest {

// Each cast relies on RowKind() naming the row's real class. A null row gives "none", so a log
// entry can be built for a click that hit no row.
inline std::string RowName(const SourceListElementPtr& row) {
    if (!row)
        return "none";
    switch (row->RowKind()) {
    case SourceListElement::Kind::Title:
        return static_cast<SourceListTitle&>(*row).text();
    case SourceListElement::Kind::Folder:
        return static_cast<SourceListFolder&>(*row).text();
    case SourceListElement::Kind::Item:
        return static_cast<SourceListItem&>(*row).text();
    case SourceListElement::Kind::Divider:
        return "divider";
    default:
        return "element";
    }
}

struct Options {
    bool withBar = true;
    int width = 200;
    int height = 460;
    int64_t rowHeight = 20;
};

// The handlers and the clock capture this, so a fixture must stay where it was made; those of a
// copy would still write to the original.
struct ListInWindow {
    std::shared_ptr<Window> window = std::make_shared<Window>();
    SourceListPtr list = std::make_shared<SourceList>();
    std::shared_ptr<SourceListScroller> bar;
    std::vector<std::string> log;
    // The clock reads this at every call, so a test moves time on by changing it.
    int64_t now = 1000;

    explicit ListInWindow(Options o = Options()) {
        Ticks::SetClockForTesting([this] { return now; });
        Ticks::SetDoubleClickMillisecondsForTesting(500);
        Canvas::SetActiveForTesting(1);
        window->SetBounds(50, 50, o.width + 60, o.height + 40);
        window->AddControl(list);
        list->SetBounds(10, 10, o.width, o.height);
        list->SetRowHeight(o.rowHeight);
        if (o.withBar) {
            bar = std::make_shared<SourceListScroller>();
            list->AddControl(bar);
            // Only the width of 16 lasts: on opening, the bar becomes a sibling of the list, moved
            // to its right edge and fitted to its height.
            bar->SetBounds(0, 0, 16, 100);
        }
        // Must come before Show, which raises Initialise and Open; connected later, the log would
        // miss them.
        Record();
        window->Show();
        SimulatedInput::ProcessEvents();
    }
    ~ListInWindow() {
        window->CloseWindow();
        // Pending events are handled while the clock hook still has a living object to read.
        SimulatedInput::ProcessEvents();
        Ticks::SetClockForTesting(nullptr);
        Ticks::SetDoubleClickMillisecondsForTesting(-1);
        Canvas::SetActiveForTesting(-1);
    }

    void Record() {
        list->ItemSelected = [this](const SourceListItemPtr& item) {
            log.push_back("ItemSelected " + item->text() + (item->selected() ? " on" : " off"));
        };
        list->FolderSelected = [this](const SourceListFolderPtr& f) {
            log.push_back("FolderSelected " + f->text());
        };
        list->ItemDoubleClicked = [this](const SourceListItemPtr& item) {
            log.push_back("ItemDoubleClicked " + item->text());
        };
        list->FolderDoubleClicked = [this](const SourceListFolderPtr& f) {
            log.push_back("FolderDoubleClicked " + f->text());
        };
        list->ContextualClickOnRow = [this](const SourceListElementPtr& row) {
            log.push_back("ContextualClickOnRow " + RowName(row));
        };
        list->Initialise = [this] { log.push_back("Initialise"); };
        list->Open = [this] { log.push_back("Open"); };
    }
    std::vector<std::string> TakeLog() { return std::exchange(log, {}); }

    // An expandable, expanded title holding items of these names.
    SourceListTitlePtr AddTitle(const std::string& text, const std::vector<std::string>& names,
                                bool expanded = true, bool expandable = true) {
        auto title = std::make_shared<SourceListTitle>(list, text, expandable);
        // Has no effect if expandable is false; such a title counts as expanded anyway.
        title->SetExpanded(expanded);
        for (const auto& n : names)
            title->AddItem(n, nullptr, Variant());
        list->AddTitle(title);
        return title;
    }
    static SourceListItemPtr ItemOf(const SourceListTitlePtr& title, int64_t i) {
        // The cast is unchecked, so the child at i must be an item, not a folder.
        return std::static_pointer_cast<SourceListItem>(title->Child(i));
    }
    // The middle of a row's band, in the list's pixels.
    int MidY(const SourceListElementPtr& row) const {
        // rowTop already allows for scrolling: a top of 40 with rows of 20 gives 50. The row must
        // have been laid out first.
        return int(row->rowTop + list->RowHeight() / 2);
    }
    void Click(const SourceListElementPtr& row, int x = 100) {
        SimulatedInput::Click(*list, x, MidY(row));
    }
    bool Key(char code) { return SimulatedInput::Key(*list, std::string(1, code)); }
    PicturePtr Paint() {
        list->Refresh(true);
        return list->BufferPicture();
    }
};

} // namespace SourceListTest
