// What assistive technology sees of a grid: a table of its rows and
// columns, each heading by its name, each cell by the value it shows, a
// missing value said as "NULL" whatever its cell shows, and the grid named
// by its help tag.
#include "platform/gui/Listbox.h"
#include "platform/gui/Window.h"
#include "testkit/AccessibleTree.h"
#include "testkit/SimulatedInput.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(AccessibleGrid, CellsSayTheirValuesAndHeadingsTheirNames) {
    auto window = std::make_shared<Window>();
    auto grid = std::make_shared<Listbox>();
    window->SetBounds(40, 40, 420, 300);
    window->AddControl(grid);
    grid->SetBounds(0, 0, 400, 280);
    grid->SetColumnCount(3);
    grid->SetHasHeading(true);
    grid->SetHeading(0, "id");
    grid->SetHeading(1, "name");
    grid->SetHeading(2, "tab\there");
    grid->SetHelpTag("Rows of users");
    // The styles as the grids load values: a NULL shows "NULL", and one
    // written with no text of its own still says "NULL".
    grid->AddStyledRow({"1", "NULL", "x'0A'"},
                       {Listbox::StyleInteger, Listbox::StyleNull, Listbox::StyleBlob},
                       {"", "", "0A"});
    grid->AddStyledRow({"2", "", "NULL"}, {Listbox::StyleInteger, Listbox::StyleNull, 0},
                       {"", "", ""});
    window->Show();
    SimulatedInput::ProcessEvents();

    EXPECT_EQ(AccessibleTree::At(*grid).name, "Rows of users");
    EXPECT_EQ(AccessibleTree::TableRows(*grid), 2);
    EXPECT_EQ(AccessibleTree::TableColumns(*grid), 3);
    struct Case {
        int row, column;
        std::string name;
    };
    const std::vector<Case> cells = {
        {0, 0, "1"},    {0, 1, "NULL"}, {0, 2, "x'0A'"},
        {1, 0, "2"},    {1, 1, "NULL"}, // a NULL with no text shown
        {1, 2, "NULL"},                 // the text "NULL" is a text
    };
    for (const Case& c : cells) {
        auto cell = AccessibleTree::Cell(*grid, c.row, c.column);
        EXPECT_EQ(cell.role, "Cell") << c.row << "," << c.column;
        EXPECT_EQ(cell.name, c.name) << c.row << "," << c.column;
    }
    EXPECT_EQ(AccessibleTree::ColumnHeading(*grid, 0), "id");
    EXPECT_EQ(AccessibleTree::ColumnHeading(*grid, 1), "name");
    // A name from the file is said as it is shown, with its escape.
    EXPECT_EQ(AccessibleTree::ColumnHeading(*grid, 2), "tab\\there");
    // A cell written by hand loses its NULL style and says its text.
    grid->SetCell(1, 1, "Ann");
    EXPECT_EQ(AccessibleTree::Cell(*grid, 1, 1).name, "Ann");
    window->CloseWindow();
    SimulatedInput::ProcessEvents();
}

} // namespace
