// The one loader of the pages' grids, over a source of rows made in memory.
#include "pages/GridLoader.h"
#include "PagesTestSupport.h"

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

} // namespace
