// The dialogs as a screen reader meets them: every control that takes keys
// has a name (its caption, its help tag, or what labels it).
#include "DialogTestSupport.h"
#include "dialogs/ExportDataWindow.h"
#include "dialogs/PreferencesWindow.h"
#include "dialogs/RenameTableWindow.h"
#include "dialogs/TableDesignerWindow.h"
#include "testkit/AccessibleTree.h"

#include <string>
#include <vector>

namespace {

class AccessibleDialogNames : public DialogTest {};

TEST_F(AccessibleDialogNames, EveryControlThatTakesKeysHasAName) {
    OpenDatabase({"CREATE TABLE items (id INTEGER PRIMARY KEY, name TEXT)"});
    auto check = [](const std::shared_ptr<Window>& w) {
        EXPECT_EQ(AccessibleTree::UnnamedControls(*w), std::vector<std::string>{})
            << w->ClassName();
        w->CloseWindow(true);
    };
    auto designer = Window::New<TableDesignerWindow>(mController);
    designer->SetTable(Object("items"));
    check(Shown(designer));
    auto preferences = Shown(Window::New<PreferencesWindow>());
    preferences->ShowPreferences();
    check(preferences);
    check(Shown(Window::New<RenameTableWindow>()));
    check(Shown(Window::New<ExportDataWindow>(ExportDataWindow::Kind::TablesAsCSV,
                                              std::vector<std::string>{"items"},
                                              std::vector<std::string>{})));
}

} // namespace
