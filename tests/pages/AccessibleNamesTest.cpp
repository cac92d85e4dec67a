// The pages' controls as a screen reader names them: a captioned button or
// check box by its own caption, a field or drop-down list by the label
// linked to it, never by a neighbour's caption; a drop-down list's current
// choice is its value, not its name.
#include "PagesTestSupport.h"
#include "pages/DatabaseComparePage.h"
#include "pages/QueryPlanView.h"
#include "pages/RecordViewWindow.h"
#include "pages/SQLEditorScreen.h"
#include "pages/SqlResultChart.h"
#include "pages/SqlResultTabs.h"
#include "pages/TableDetailsScreen.h"
#include "platform/gui/TabPanel.h"
#include "testkit/AccessibleTree.h"

using namespace PagesTest;

namespace {

// One row of a names table: the control's name for FindControl, then the role and name its
// accessible node must have. The text is compared whole, so case, trailing spaces and dots count.
struct Expected {
    const char* control;
    const char* role;
    const char* name;
};

// Looks each control up under the root and reads its accessible node. A wrong role or name is
// reported and the next row still gets checked, but a control that isn't found ends the table
// there, since there is nothing to read. That ends this helper only: the calling test goes on.
void ExpectNames(Control& root, const std::vector<Expected>& table) {
    for (const Expected& e : table) {
        SCOPED_TRACE(e.control);
        ControlPtr c = root.FindControl(e.control);
        ASSERT_TRUE(c);
        const AccessibleTree::Node n = AccessibleTree::At(*c);
        EXPECT_EQ(n.role, e.role);
        EXPECT_EQ(n.name, e.name);
    }
}

// Three rows, so that the second has a neighbour on either side in the record view, and numeric
// ids for the chart query to double.
const char* const kSchema =
    "CREATE TABLE customers(id INTEGER PRIMARY KEY, name TEXT);"
    "INSERT INTO customers VALUES (1, 'Ann'), (2, 'Bo'), (3, 'Cy');"
    "CREATE INDEX customers_name ON customers(name);"
    "CREATE TRIGGER customers_log AFTER UPDATE ON customers BEGIN SELECT 1; END;";

} // namespace

TEST(AccessibleNames, TablePageAndRecordViewControlsAreNamedByWhatTheyShow) {
    DatabaseControllerPtr controller = std::make_shared<DatabaseController>();
    AutoCommitSetting autoCommit{true};
    ShownPage<TableDetailsScreen> shown(700, 450);
    SQLiteDatabasePtr seed = NewDatabase(kSchema);
    seed->Close();
    ASSERT_TRUE(controller->ConnectToSQLite(seed->DatabaseFile));
    SQLiteDatabasePtr db = controller->ConnectionForTesting();
    TableDetailsScreen& page = *shown.page;
    page.Constructor(controller);
    page.StatusText = std::make_shared<RecordingSink>();
    page.DetailsTab()->SetValue(1);
    // A schema that can't be read becomes an empty list, and the loop below then loads nothing.
    auto objects = SchemaHelpers::GetSchemaObjects(db, TextEncoding::UTF8)
                       .value_or(std::vector<DBObjectPtr>());
    // The list holds the index and the trigger as well. Their names only begin with "customers",
    // so the whole-name comparison picks the table alone.
    for (auto& o : objects)
        if (o->Name == "customers")
            page.Load(o, objects);
    // Loading goes on after Load returns; the grid needs its rows before the cursor can be put on
    // the second one.
    LoopWhile([&] { return page.IsLoading(); });

    // "Limit to " with its trailing space is the check box's own caption, while the field beside
    // it is expected without the space. "Filter on" stands twice: as the check box's caption and
    // as the name of the column list.
    ExpectNames(page, {
                          {"LimitRowsCheck", "CheckBox", "Limit to "},
                          {"RowLimitField", "EditableText", "Limit to"},
                          {"FilterCheck", "CheckBox", "Filter on"},
                          {"ColumnMenu", "ComboBox", "Filter on"},
                          {"FilterValueField", "EditableText", "containing value"},
                          {"LoadDataButton", "Button", "Load"},
                          {"EditDataButton", "Button", "Edit"},
                          {"BackButton", "Button", "Back"},
                          {"ForwardButton", "Button", "Forward"},
                          {"TableDataList", "Table", "Data"},
                          {"CreateIndexButton", "Button", "Create Index..."},
                          {"DropIndexButton", "Button", "Drop Index"},
                          {"DropTriggerButton", "Button", "Drop Trigger"},
                      });
    // The list of columns says the column chosen as its value.
    ControlPtr columns = page.FindControl("ColumnMenu");
    ASSERT_TRUE(columns);
    // Any text will do here: which column is chosen first is not what this checks.
    EXPECT_NE(AccessibleTree::At(*columns).value, "");

    // The record view of the second row: each field by its column, the
    // buttons by their captions, none by the "Row 2 of 3" beside them.
    ListboxBase& grid = *page.TableDataList();
    // Rows count from 0, so row 1 is the second of the three.
    grid.SetCursor(1, 0);
    grid.SetFocus();
    // The record view is opened from the grid by this key, so it is fetched from the data panel
    // only afterwards.
    ASSERT_TRUE(SimulatedInput::KeyCombination(grid, "Shift+Return"));
    RecordViewWindowPtr record = page.DataPanel().RecordView();
    ASSERT_TRUE(record && record->IsOpen());
    // The value fields are numbered from 0 in column order: RecordValue0 is id, RecordValue1 is
    // name.
    ExpectNames(*record, {
                             {"PreviousButton", "Button", "Previous"},
                             {"NextButton", "Button", "Next"},
                             {"SaveButton", "Button", "Save"},
                             {"RecordValue0", "EditableText", "id"},
                             {"RecordValue1", "EditableText", "name"},
                         });
    record->CloseWindow(true);
    controller->Close();
}

TEST(AccessibleNames, ChartAndPlanControlsAreNamedByWhatTheyShowNotByTheirChoice) {
    DatabaseControllerPtr controller = std::make_shared<DatabaseController>();
    ShownPage<SQLEditorScreen> shown(700, 520);
    SQLiteDatabasePtr seed = NewDatabase(kSchema);
    const FolderItem file = seed->DatabaseFile;
    seed->Close();
    ASSERT_TRUE(controller->ConnectToSQLite(file));
    SQLEditorScreen& page = *shown.page;
    page.Constructor(controller);
    // Gives two numeric columns, with the pairs 1 and 2, 2 and 4, 3 and 6.
    page.SetSQLCommand("SELECT id, id * 2 AS twice FROM customers");
    page.ProcessCommand("RunSQL");
    LoopWhile([&] { return page.IsRunning(); });
    page.ResultTabs().Panel().ClickTab(1);
    ASSERT_TRUE(page.Chart().IsFront());
    // The chart reads its data separately from the run, so the end of the run is not enough to
    // wait for.
    LoopWhile([&] { return page.Chart().IsReading(); });

    // ChartY is expected as a button, unlike the three drop-down lists. The export caption ends in
    // a single ellipsis character, where "Create Index..." has three dots.
    ExpectNames(page, {
                          {"ChartKind", "ComboBox", "Chart kind"},
                          {"ChartX", "ComboBox", "X column"},
                          {"ChartXAs", "ComboBox", "Read X as"},
                          {"ChartY", "Button", "Y columns"},
                          {"ChartExport", "Button", "Export\u2026"},
                      });
    ControlPtr kind = page.FindControl("ChartKind");
    ASSERT_TRUE(kind);
    // The same control was named "Chart kind" in the table above; its choice, "Line", must appear
    // only as the value.
    EXPECT_EQ(AccessibleTree::At(*kind).value, "Line");

    // The plan's lists, by their headings, not by the statement above them.
    page.ProcessCommand("ExplainQueryPlan");
    // No wait comes before this: the plan view has to exist as soon as the command returns.
    ASSERT_TRUE(page.QueryPlan());
    // The search starts at the plan view, not the page, so only controls inside it can match.
    ExpectNames(*page.QueryPlan(),
                {
                    {"PlanList", "Table", "Query plan"},
                    {"AdviceList", "Table", "Indexes that would change the plan"},
                    {"AfterList", "Table", "Plan with the proposed indexes"},
                    {"CreateIndexButton", "Button", "Create Index..."},
                });
    controller->Close();
}

// The controller is never connected to a database here, so the names have to be right without one.
TEST(AccessibleNames, TheComparePagesListsAreNamedNotByItsStatusLine) {
    DatabaseControllerPtr controller = std::make_shared<DatabaseController>();
    auto window = std::make_shared<Window>();
    window->SetBounds(30, 30, 600, 400);
    // This page takes its controller when it is made, not through a later Constructor call, and is
    // put into a window built by hand.
    auto page = std::make_shared<DatabaseComparePage>(controller);
    window->AddControl(page);
    page->SetBounds(0, 0, 600, 400);
    window->Show();
    SimulatedInput::ProcessEvents();
    ExpectNames(*page, {
                           {"DifferenceList", "Table", "Differences"},
                           {"DetailList", "Table", "Difference details"},
                           {"CancelButton", "Button", "Cancel"},
                       });
    window->CloseWindow();
}
