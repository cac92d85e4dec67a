// The names the Edit menu and the status bar give the history's entries,
// built from each entry's kind, description and counts.
#include "db/ChangeCaption.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

ChangeEntry Entry(ChangeKind kind, std::string what, std::vector<ChangeTableCount> tables) {
    ChangeEntry e;
    e.kind = kind;
    e.what = std::move(what);
    e.tables = std::move(tables);
    return e;
}

} // namespace

TEST(ChangeCaption, NamesWhatTheEntryDidInOneShortLine) {
    const std::string longName(80, 'n');
    struct Case {
        ChangeEntry entry;
        std::string caption;
        const char* undone;
    };
    Case cases[] = {
        {Entry(ChangeKind::CellEdit, "Edit cell customers.city", {{"customers", 0, 1, 0}}),
         "Edit cell customers.city", "Undone: Edit cell customers.city (1 row)"},
        // Deleted rows are counted in the table they were deleted from, not
        // in those a cascade changed as well.
        {Entry(ChangeKind::DeleteRows, "Delete Rows from orders",
               {{"items", 0, 0, 30000}, {"orders", 0, 0, 10000}}),
         "Delete 10,000 rows of orders", "Undone: Delete 10,000 rows of orders (40,000 rows)"},
        {Entry(ChangeKind::DeleteRows, "Delete Rows from orders", {{"orders", 0, 0, 1}}),
         "Delete 1 row of orders", "Undone: Delete 1 row of orders (1 row)"},
        // A run of SQL by the tables it changed, never by its text.
        {Entry(ChangeKind::SqlRun, "UPDATE orders\nSET qty = 2", {{"orders", 0, 1234, 0}}),
         "Run SQL on orders", "Undone: Run SQL on orders (1,234 rows)"},
        {Entry(ChangeKind::SqlRun, "DELETE FROM a; DELETE FROM b",
               {{"a", 0, 0, 2}, {"b", 0, 0, 3}}),
         "Run SQL on a and b", "Undone: Run SQL on a and b (5 rows)"},
        {Entry(ChangeKind::SqlRun, "x", {{"a", 1, 0, 0}, {"b", 1, 0, 0}, {"c", 1, 0, 0}}),
         "Run SQL on 3 tables", "Undone: Run SQL on 3 tables (3 rows)"},
        {Entry(ChangeKind::Import, "Import sales.csv", {{"sales", 2500, 0, 0}}), "Import sales.csv",
         "Undone: Import sales.csv (2,500 rows)"},
        // A long description is cut, a multi-line one keeps its first line.
        {Entry(ChangeKind::Paste, "Paste into " + longName, {{longName, 0, 2, 0}}),
         "Paste into " + std::string(49, 'n') + "\u2026", nullptr},
        {Entry(ChangeKind::Revert, "Revert: first line\nsecond", {{"t", 0, 1, 0}}),
         "Revert: first line", nullptr},
        {Entry(ChangeKind::Other, "", {{"t", 0, 1, 0}}), "Change", nullptr},
    };
    // Counts group their digits by "," under every locale the suite runs in.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.caption);
        EXPECT_EQ(ChangeCaption(c.entry), c.caption);
        if (c.undone) {
            EXPECT_EQ(ChangeDoneText("Undone", c.entry, 0), c.undone);
        }
    }
    // Rows an apply skipped, being in conflict, are told apart.
    EXPECT_EQ(ChangeDoneText("Redone", cases[1].entry, 10),
              "Redone: Delete 10,000 rows of orders (39,990 rows; 10 left as they were)");
}
