// The pending-row state of the table page without its grid: a host that
// keeps which rows are in the table and answers insertions as a case says.
#include "pages/PendingRows.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace {

using Outcome = PendingRows::Outcome;

struct FakeGrid : PendingRows::Host {
    // Per grid row: whether it is in the table.
    std::vector<bool> rows;
    // The answers to the next insertions, in order; Inserted once they run out.
    std::vector<Outcome> answers;
    std::vector<std::string> log;

    int64_t RowCount() const override { return int64_t(rows.size()); }
    bool InTable(int64_t row) const override { return rows[size_t(row)]; }
    Outcome Insert(int64_t row, const std::set<int>& typed) override {
        std::string entry = "insert " + std::to_string(row);
        for (int c : typed)
            entry += " " + std::to_string(c);
        Outcome answer = Outcome::Inserted;
        if (!answers.empty()) {
            answer = answers.front();
            answers.erase(answers.begin());
        }
        if (answer == Outcome::Failed)
            entry += " failed";
        else if (answer == Outcome::Refused)
            entry += " refused";
        log.push_back(entry);
        if (answer == Outcome::Inserted)
            rows[size_t(row)] = true;
        return answer;
    }
    void Inserted(int64_t row) override { log.push_back("inserted " + std::to_string(row)); }
};

// Runs the steps, one a word group apart:
//   add             a row not in the table is appended to the grid
//   type R C        the edit of cell (R, C) of a new row ends changed
//   open R C        it ends unchanged
//   select R        the selection moves to row R
//   remove R        the new row R leaves the grid
//   fail | refuse   the next insertion fails or is refused
//   finish          the page closes (FinishAll); logs "saved" or "kept"
//   load            the rows load anew
std::vector<std::string> RunSteps(const std::string& steps, PendingRows& pending, FakeGrid& grid) {
    std::istringstream in(steps);
    std::string word;
    while (in >> word) {
        int64_t r = 0;
        int c = 0;
        if (word == "add") {
            grid.rows.push_back(false);
        } else if (word == "type" && in >> r >> c) {
            pending.CellEdited(r, c, true);
        } else if (word == "open" && in >> r >> c) {
            pending.CellEdited(r, c, false);
        } else if (word == "select" && in >> r) {
            pending.SelectionChanged(r);
        } else if (word == "remove" && in >> r) {
            grid.rows.erase(grid.rows.begin() + r);
            pending.RowRemoved(r);
        } else if (word == "fail") {
            grid.answers.push_back(Outcome::Failed);
        } else if (word == "refuse") {
            grid.answers.push_back(Outcome::Refused);
        } else if (word == "finish") {
            grid.log.push_back(pending.FinishAll() ? "saved" : "kept");
        } else if (word == "load") {
            grid.rows.assign(2, true);
            pending.Clear();
        } else {
            ADD_FAILURE() << "unknown step " << word;
        }
    }
    return grid.log;
}

TEST(PendingRows, ARowIsInsertedWithItsTypedColumnsWhenTheUserLeavesIt) {
    struct Case {
        const char* label;
        const char* steps;
        std::vector<std::string> log;
        int64_t pending;
        bool typed;
    } cases[] = {
        {"leaving a typed row inserts it",
         "add type 2 0 type 2 1 select 2 select 0",
         {"insert 2 0 1", "inserted 2"},
         -1,
         false},
        {"only the changed cells are named",
         "add type 2 1 open 2 0 select 1",
         {"insert 2 1", "inserted 2"},
         -1,
         false},
        {"selecting the pending row itself does not leave it",
         "add type 2 0 select 2",
         {},
         2,
         true},
        {"a row left without typing goes in with its defaults",
         "add open 2 0 select 0",
         {"insert 2", "inserted 2"},
         -1,
         false},
        {"a refused insertion keeps the row pending for the next leave",
         "add type 2 0 refuse select 0 select 1",
         {"insert 2 0 refused", "insert 2 0", "inserted 2"},
         -1,
         false},
        {"a failed one keeps what was typed but not the pending row",
         "add type 2 0 fail select 0 select 1",
         {"insert 2 0 failed"},
         -1,
         true},
        {"an edit makes a failed row pending again",
         "add type 2 0 fail select 0 type 2 1 select 1",
         {"insert 2 0 failed", "insert 2 0 1", "inserted 2"},
         -1,
         false},
        {"a change that leaves the selection where it was is no leave",
         "select 0 add type 2 0 select 0",
         {},
         2,
         true},
        {"a row already in the table is not inserted again", "type 1 0 select 0", {}, -1, true},
        {"a load forgets everything", "add type 2 0 load select 1", {}, -1, false},
        {"removing the pending row forgets it", "add type 2 0 remove 2 select 0", {}, -1, false},
        {"rows under a removed one move up",
         "add add type 3 1 remove 2 select 0",
         {"insert 2 1", "inserted 2"},
         -1,
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        FakeGrid grid;
        grid.rows = {true, true};
        PendingRows pending(grid);
        EXPECT_EQ(RunSteps(c.steps, pending, grid), c.log);
        EXPECT_EQ(pending.Pending(), c.pending);
        EXPECT_EQ(pending.HasTyped(), c.typed);
    }
}

TEST(PendingRows, ClosingInsertsEveryTypedRowAndSaysWhetherAllWentIn) {
    struct Case {
        const char* label;
        const char* steps;
        std::vector<std::string> log;
    } cases[] = {
        {"nothing typed", "add finish", {"saved"}},
        {"two typed rows, in order",
         "add add type 3 1 type 2 0 finish",
         {"insert 2 0", "inserted 2", "insert 3 1", "inserted 3", "saved"}},
        {"also a row whose insertion failed before",
         "add type 2 0 fail select 0 finish",
         {"insert 2 0 failed", "insert 2 0", "inserted 2", "saved"}},
        {"one that fails again is kept, the others go in",
         "add add type 2 0 type 3 0 fail finish",
         {"insert 2 0 failed", "insert 3 0", "inserted 3", "kept"}},
        {"refused while a run holds the connection",
         "add type 2 0 refuse finish",
         {"insert 2 0 refused", "kept"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        FakeGrid grid;
        grid.rows = {true, true};
        PendingRows pending(grid);
        EXPECT_EQ(RunSteps(c.steps, pending, grid), c.log);
        EXPECT_EQ(pending.Pending(), -1);
    }
}

} // namespace

// A write another program's lock refused is kept by table, rowid and
// column: a later write of the same cell replaces its value but keeps what
// the cell showed first (the value the file must still hold); a load
// (Clear) keeps it; a key edit moves it with its row.
TEST(PendingRows, ABlockedWriteKeepsWhatItsCellShowedFirstAndOutlivesALoad) {
    FakeGrid grid;
    PendingRows pending(grid);
    auto write = [](const std::string& table, int64_t rowid, const char* value, const char* shown) {
        PendingRows::BlockedWrite w;
        w.table = table;
        w.rowid = rowid;
        w.column = "name";
        w.value = Variant(std::string(value));
        w.shownKnown = true;
        w.shown.kind = TableRows::StoredValue::Kind::Text;
        w.shown.value = Variant(std::string(shown));
        return w;
    };
    pending.Block(write("t", 1, "first", "stored"));
    pending.Block(write("t", 1, "second", "first"));
    pending.Block(write("u", 1, "other table", "u's"));
    ASSERT_EQ(pending.BlockedWrites().size(), 2u);
    const PendingRows::BlockedWrite* t1 = pending.Blocked("t", 1, "name");
    ASSERT_TRUE(t1);
    EXPECT_EQ(t1->value.StringValue(), "second");
    EXPECT_EQ(t1->shown.value.StringValue(), "stored");
    pending.Clear();
    pending.RowIDChanged("t", 1, 7);
    EXPECT_FALSE(pending.Blocked("t", 1, "name"));
    ASSERT_TRUE(pending.Blocked("t", 7, "name"));
    EXPECT_EQ(pending.Blocked("u", 1, "name")->value.StringValue(), "other table");
    pending.Unblock("t", 7, "name");
    EXPECT_EQ(pending.BlockedWrites().size(), 1u);
    pending.ForgetBlocked();
    EXPECT_TRUE(pending.BlockedWrites().empty());
}
