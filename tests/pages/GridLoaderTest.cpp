// The one loader of the pages' grids, over a source of rows made in memory.
#include "pages/GridLoader.h"
#include "PagesTestSupport.h"
#include "db/TableRows.h"

#include <string>
#include <vector>

using namespace PagesTest;

namespace {

struct MemoryRows : GridLoader::Source {
    std::vector<std::string> names;
    std::vector<std::vector<Variant>> rows;
    size_t at = 0;

    int ColumnCount() const override { return int(names.size()); }
    std::string ColumnName(int column) const override { return names[size_t(column)]; }
    bool IsEOF() const override { return at >= rows.size(); }
    Variant Value(int column) override { return rows[at][size_t(column)]; }
    void MoveNext() override { ++at; }
    Variant RowTag() override { return Variant(static_cast<long long>(100 + at)); }
};

MemoryRows Rows(int count) {
    MemoryRows m;
    m.names = {"id", "name"};
    for (int i = 0; i < count; ++i)
        m.rows.push_back({Variant(static_cast<long long>(i)), Variant("n" + std::to_string(i))});
    return m;
}

TEST(GridLoader, LoadsHeadingsRowsAndTagsAsTheSettingsSay) {
    struct Case {
        const char* label;
        bool replaceRows, resetColumnWidths, tagRows;
        int64_t rowCount;
        std::string widths;
    } cases[] = {
        {"appends, keeps a width given, tags", false, false, true, 4, "40,100"},
        {"replaces the rows, every width 100, no tags", true, true, false, 3, "100,100"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        auto owned = std::make_shared<ListboxBase>();
        ListboxBase& grid = *owned;
        grid.SetColumnCount(2);
        grid.SetColumnWidth(0, "40");
        grid.AddRow(std::vector<std::string>{"old", "row"});
        MemoryRows rows = Rows(3);
        GridLoader::Settings settings;
        settings.replaceRows = c.replaceRows;
        settings.resetColumnWidths = c.resetColumnWidths;
        settings.tagRows = c.tagRows;
        EXPECT_TRUE(GridLoader::Load(grid, rows, settings));
        EXPECT_EQ(grid.RowCount(), c.rowCount);
        EXPECT_EQ(grid.ColumnWidths(), c.widths);
        EXPECT_EQ(grid.Heading(0), "id");
        EXPECT_EQ(grid.Heading(1), "name");
        const int64_t first = c.rowCount - 3;
        EXPECT_EQ(grid.Cell(first + 2, 0), "2");
        EXPECT_EQ(grid.Cell(first + 2, 1), "n2");
        EXPECT_EQ(grid.HasRowTag(first), c.tagRows);
        if (c.tagRows) {
            EXPECT_EQ(grid.RowTag(first + 1).Int64Value(), 101);
        }
    }
}

TEST(GridLoader, StopEndsTheLoadBeforeARowAndProgressComesEvery1024Rows) {
    auto owned = std::make_shared<ListboxBase>();
    ListboxBase& grid = *owned;
    MemoryRows rows = Rows(3000);
    std::vector<int64_t> asked, told;
    GridLoader::Settings settings;
    settings.Stop = [&](int64_t count) {
        asked.push_back(count);
        return count == 2500;
    };
    settings.Progress = [&](int64_t count) { told.push_back(count); };
    EXPECT_FALSE(GridLoader::Load(grid, rows, settings));
    EXPECT_EQ(grid.RowCount(), 2500);
    EXPECT_EQ(asked.size(), 2501u);
    EXPECT_EQ(told, (std::vector<int64_t>{1024, 2048}));
    // The rows that went in are whole.
    EXPECT_EQ(grid.Cell(2499, 1), "n2499");
}

// A table's rows through the loader, as the table page loads them: each row
// goes in with its rowid as its tag, so no yield point ever sees a row of
// the grid without one, and the load yields at least once per row and after
// each value read apart from its row (a long value's first part, once the
// load has met a value too long to load whole). The generic source's
// integer tags come in with their rows too.
TEST(GridLoader, EveryYieldSeesEachRowTaggedAndValuesReadApartEachYield) {
    SQLiteDatabasePtr seed =
        NewDatabase("CREATE TABLE t(k TEXT, v);"
                    "INSERT INTO t VALUES ('a', 1), ('b', 2), ('c', zeroblob(100000)),"
                    " ('d', 4), ('e', randomblob(70000)), ('f', 'six');");
    seed->Close();
    auto controller = std::make_shared<DatabaseController>();
    ASSERT_TRUE(controller->ConnectToSQLite(seed->DatabaseFile));
    TableRows table(controller, "t", "table");

    static ListboxBase* watched = nullptr;
    static int yields = 0, untagged = 0;
    auto owned = std::make_shared<ListboxBase>();
    watched = owned.get();
    yields = untagged = 0;
    Cooperative::gYieldHook = [] {
        ++yields;
        for (int64_t r = 0; r < watched->RowCount(); ++r)
            untagged += watched->HasRowTag(r) ? 0 : 1;
    };
    GridLoader::Settings settings;
    settings.tagRows = true;
    settings.yieldEachCell = true;
    auto rows = table.Select({}, ListboxBase::DisplayTextLimit + 1, 62);
    ASSERT_TRUE(rows) << table.ErrorMessage();
    EXPECT_TRUE(GridLoader::Load(*owned, *rows, settings));
    const int tableYields = yields;

    MemoryRows memory = Rows(5);
    auto second = std::make_shared<ListboxBase>();
    watched = second.get();
    yields = 0;
    EXPECT_TRUE(GridLoader::Load(*second, memory, settings));
    Cooperative::gYieldHook = nullptr;
    watched = nullptr;

    EXPECT_EQ(untagged, 0);
    ASSERT_EQ(owned->RowCount(), 6);
    for (int64_t r = 0; r < 6; ++r)
        EXPECT_EQ(owned->RowTag(r).Int64Value(), r + 1);
    EXPECT_EQ(owned->Cell(5, 1), "six");
    EXPECT_TRUE(owned->IsCut(2, 1));
    // Rows c to f read v apart: four reads of their own.
    EXPECT_GE(tableYields, 6 + 4);
    EXPECT_GE(yields, 5);
    EXPECT_EQ(second->RowTag(4).Int64Value(), 104);
}

} // namespace
