// Foreign keys followed from one table page (or a SQL editor's result) to
// another table page, and Back and Forward through the places left behind.
#include "mainwindow/MainWindow.h"

#include "app/Resources.h"
#include "platform/Text.h"
#include "platform/VisibleText.h"

namespace {

// The places kept each way; the oldest go first.
constexpr size_t kMostPlaces = 100;

} // namespace

std::optional<MainWindow::LinkPlace> MainWindow::CurrentPlace() const {
    if (TableTabCalls* page = SelectedTableDetailsScreen()) {
        if (std::optional<TableView> view = page->CurrentView())
            return LinkPlace{*view, ""};
        return std::nullopt;
    }
    if (SelectedSQLEditor()) {
        auto tabs = Tabs();
        return LinkPlace{{}, tabs->caption(tabs->value())};
    }
    return std::nullopt;
}

bool MainWindow::ShowPlace(const LinkPlace& place) {
    if (place.tab.empty())
        return ShowTableView(place.view);
    auto tabs = Tabs();
    for (int64_t i = 1; i < tabs->tabCount(); ++i)
        if (tabs->caption(i) == place.tab && dynamic_cast<SQLEditorPage*>(tabs->Screen(i).get())) {
            tabs->SetValue(i);
            return true;
        }
    UpdateStatus("\"" + place.tab + "\" is no longer open");
    return false;
}

void MainWindow::FollowLink(const TableView& target) {
    TableTabCalls* from = SelectedTableDetailsScreen();
    const std::optional<LinkPlace> here = CurrentPlace();
    // What was typed on the page left goes in first, as leaving its row
    // would put it in; when it cannot, the page stays.
    if (from && !from->FinishTypedInput())
        return;
    if (!ShowTableView(target))
        return;
    if (here) {
        mBackViews.push_back(*here);
        if (mBackViews.size() > kMostPlaces)
            mBackViews.erase(mBackViews.begin());
    }
    mForwardViews.clear();
    ShowWalkState();
}

void MainWindow::WalkLinks(int step) {
    std::vector<LinkPlace>& from = step < 0 ? mBackViews : mForwardViews;
    std::vector<LinkPlace>& to = step < 0 ? mForwardViews : mBackViews;
    const std::optional<LinkPlace> here = CurrentPlace();
    while (!from.empty()) {
        const LinkPlace place = from.back();
        from.pop_back();
        if (ShowPlace(place)) {
            if (here)
                to.push_back(*here);
            break;
        }
        // A place whose table or tab is gone is dropped; one the page
        // refused (what was typed there could not be saved) stays.
        bool gone = true;
        if (place.tab.empty())
            for (const DBObjectPtr& o : *mDBObjects)
                if (Text::EqualsIgnoreCase(o->Name, place.view.table))
                    gone = false;
        if (!gone) {
            from.push_back(place);
            break;
        }
    }
    ShowWalkState();
}

bool MainWindow::_TablesBack_Action() {
    WalkLinks(-1);
    return true;
}

bool MainWindow::_TablesForward_Action() {
    WalkLinks(1);
    return true;
}

bool MainWindow::ShowTableView(const TableView& view) {
    // The schema's object of the name: spelt exactly so, else in any case.
    DBObjectPtr object;
    for (const DBObjectPtr& o : *mDBObjects) {
        if (!Text::EqualsIgnoreCase(o->Type, "table") && !Text::EqualsIgnoreCase(o->Type, "view"))
            continue;
        if (o->Name == view.table) {
            object = o;
            break;
        }
        if (!object && Text::EqualsIgnoreCase(o->Name, view.table))
            object = o;
    }
    if (!object) {
        UpdateStatus("\"" + VisibleText::Of(view.table) + "\" is no longer in the database");
        return false;
    }
    const bool isView = Text::EqualsIgnoreCase(object->Type, "view");
    auto tabs = Tabs();
    int64_t at = -1;
    for (int64_t i = 1; i < tabs->tabCount() && at < 0; ++i)
        if (Text::EqualsIgnoreCase(tabs->type(i), isView ? "View" : "Table") &&
            Text::EqualsIgnoreCase(tabs->caption(i), object->Name))
            at = i;
    if (at >= 0) {
        tabs->SetValue(at);
    } else {
        // The new tab's page loads the object it is made for.
        mCurrentObject = object;
        tabs->appendTab(object->Name, Resources::table(), true, isView ? "View" : "Table");
        at = tabs->tabCount() - 1;
    }
    auto* page = dynamic_cast<TableTabCalls*>(tabs->Screen(at).get());
    return page && page->ShowView(view);
}

void MainWindow::ShowWalkState() {
    if (TableTabCalls* page = SelectedTableDetailsScreen())
        page->ShowWalkState(!mBackViews.empty(), !mForwardViews.empty());
}

void MainWindow::EnableWalkItems() {
    // Only while a table page is in front: elsewhere (a SQL editor) the
    // keys stay the focused control's.
    const bool table = SelectedTableDetailsScreen() != nullptr;
    if (MenuItemPtr back = TablesBack())
        back->Enabled = table && !mBackViews.empty();
    if (MenuItemPtr forward = TablesForward())
        forward->Enabled = table && !mForwardViews.empty();
}
