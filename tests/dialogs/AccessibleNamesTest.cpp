// The dialogs as a screen reader meets them: every control that takes keys
// has a name (its caption, its help tag, or what labels it).
#include "DialogTestSupport.h"
#include "dialogs/ExportDataWindow.h"
#include "dialogs/ImportCSVWindow.h"
#include "dialogs/PreferencesWindow.h"
#include "dialogs/RenameTableWindow.h"
#include "dialogs/TableDesignerWindow.h"
#include "dialogs/ViewEditorWindow.h"
#include "testkit/AccessibleTree.h"

#include <fstream>
#include <string>
#include <vector>

namespace {

// Opens the dialogs and reads them through the accessibility tree, once to find controls without a
// name and once to compare the roles and names of the preferences controls with a table.
// DialogTest supplies the folder, the connected database and the list of windows, and its TearDown
// closes what a failed check leaves open. Each window is shown before its tree is read.
class AccessibleDialogNames : public DialogTest {};

TEST_F(AccessibleDialogNames, EveryControlThatTakesKeysHasAName) {
    OpenDatabase({"CREATE TABLE items (id INTEGER PRIMARY KEY, name TEXT)"});
    // Comparing with an empty list, not a count, makes a failure print the controls concerned. The
    // window is closed afterwards, before the next dialog is made.
    auto check = [](const std::shared_ptr<Window>& w) {
        EXPECT_EQ(AccessibleTree::UnnamedControls(*w), std::vector<std::string>{})
            << w->ClassName();
        w->CloseWindow(true);
    };
    auto designer = Window::New<TableDesignerWindow>(mController);
    // The table is set before the window is shown, so the designer is checked with the columns of
    // items in it; the preferences are filled after showing.
    designer->SetTable(Object("items"));
    check(Shown(designer));
    auto preferences = Shown(Window::New<PreferencesWindow>());
    preferences->ShowPreferences();
    check(preferences);
    check(Shown(Window::New<RenameTableWindow>()));
    check(Shown(Window::New<ExportDataWindow>(ExportDataWindow::Kind::TablesAsCSV,
                                              std::vector<std::string>{"items"},
                                              std::vector<std::string>{})));
    const FolderItem csv = mFolder.Child("items.csv");
    // The stream is a temporary, destroyed at the end of this statement, so the file is written
    // and closed before the import dialog reads it.
    std::ofstream(csv.NativePath(), std::ios::binary) << "id,name\n1,a\n";
    check(Shown(Window::New<ImportCSVWindow>(csv, std::vector<std::string>{"items"})));
    check(Shown(Window::New<ViewEditorWindow>(mController, "SELECT 1")));
}

TEST_F(AccessibleDialogNames, PreferencesControlsAreNamedByWhatTheyShowOrTheLabelLinkedToThem) {
    auto preferences = Shown(Window::New<PreferencesWindow>());
    preferences->ShowPreferences();
    struct Expected {
        const char* control;
        const char* role;
        const char* name;
    };
    // A check box and a button are expected to be named by their own caption, a field or menu by
    // the label that belongs to it.
    for (const Expected& e : {
             Expected{"AutoCommitCheck", "CheckBox", "Commit each change at once (AutoCommit)"},
             Expected{"ForeignKeysCheck", "CheckBox", "Enforce foreign keys"},
             Expected{"RowLimitField", "EditableText", "Rows a new table page shows"},
             Expected{"ColorSchemeMenu", "ComboBox", "Colour scheme"},
             Expected{"UpdatesCheck", "CheckBox", "Check for updates at start-up"},
             Expected{"FontMenu", "ComboBox", "Font"},
             Expected{"FontSizeField", "EditableText", "Font size (points)"},
             Expected{"TabWidthField", "EditableText", "Tab width (columns)"},
             Expected{"SpacesForTabCheck", "CheckBox", "Tab types spaces"},
             Expected{"KeywordCaseMenu", "ComboBox", "Keywords in formatted SQL"},
             Expected{"CancelButton", "Button", "Cancel"},
             Expected{"OKButton", "Button", "OK"},
         }) {
        SCOPED_TRACE(e.control);
        ControlPtr c = preferences->FindControl(e.control);
        // ASSERT, as the control is dereferenced next; a renamed control ends the test here, with
        // its name in the trace.
        ASSERT_TRUE(c);
        const AccessibleTree::Node n = AccessibleTree::At(*c);
        EXPECT_EQ(n.role, e.role);
        EXPECT_EQ(n.name, e.name);
    }
    // A drop-down list's choice is its value.
    EXPECT_EQ(
        AccessibleTree::At(*preferences->FindControl("KeywordCaseMenu")).value,
        std::static_pointer_cast<ComboBox>(preferences->FindControl("KeywordCaseMenu"))->Text());
    preferences->CloseWindow(true);
}

} // namespace
