// Foreign keys followed from one table page to another, and Back and
// Forward through the views left behind.
#include "mainwindow/MainWindow.h"

#include "app/Resources.h"
#include "platform/Text.h"
#include "platform/VisibleText.h"

namespace {

// The views kept each way; the oldest go first.
constexpr size_t kMostViews = 100;

} // namespace

void MainWindow::FollowLink(const TableView& target) {
    TableTabCalls* from = SelectedTableDetailsScreen();
    const std::optional<TableView> here = from ? from->CurrentView() : std::nullopt;
    // What was typed on the page left goes in first, as leaving its row
    // would put it in; when it cannot, the page stays.
    if (from && !from->FinishTypedInput())
        return;
    if (!ShowTableView(target))
        return;
    if (here) {
        mBackViews.push_back(*here);
        if (mBackViews.size() > kMostViews)
            mBackViews.erase(mBackViews.begin());
    }
    mForwardViews.clear();
    ShowWalkState();
}

void MainWindow::WalkLinks(int step) {
    std::vector<TableView>& from = step < 0 ? mBackViews : mForwardViews;
    std::vector<TableView>& to = step < 0 ? mForwardViews : mBackViews;
    TableTabCalls* page = SelectedTableDetailsScreen();
    const std::optional<TableView> here = page ? page->CurrentView() : std::nullopt;
    while (!from.empty()) {
        const TableView view = from.back();
        from.pop_back();
        if (ShowTableView(view)) {
            if (here)
                to.push_back(*here);
            break;
        }
        // A view whose table is gone is dropped; one the page refused (what
        // was typed there could not be saved) stays to be walked to later.
        bool gone = true;
        for (const DBObjectPtr& o : *mDBObjects)
            if (Text::EqualsIgnoreCase(o->Name, view.table))
                gone = false;
        if (!gone) {
            from.push_back(view);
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
