// The grid's row store without a widget: rows of styled cells read back as
// written, rewrites and compaction keep every row's texts, tags and styles,
// the sparse tags follow their rows, and the huge-page blocks a store lets
// go are reused by the next one; values kept as values read back as their
// texts. Also the grid's model over it: columns by
// stored name and rows by key.
#include "platform/RowStore.h"
#include "platform/GridModel.h"
#include "platform/LargeAllocator.h"
#include "platform/NumberText.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace std::string_literals;

// A cell as a test writes it: text, style, exact text (when has).
struct StoreCell {
    StoreCell(std::string t, uint8_t s = 0, bool h = false, std::string e = {})
        : text(std::move(t)), style(s), has(h), exact(std::move(e)) {}
    std::string text;
    uint8_t style;
    bool has;
    std::string exact;
};

void AppendRow(RowStore& s, const std::vector<StoreCell>& row,
               RowStore::TagKind kind = RowStore::NoTag, int64_t tag = 0) {
    std::vector<StyledCell> cells(row.size());
    for (size_t i = 0; i < row.size(); ++i)
        cells[i] = {row[i].text, row[i].exact, row[i].style, row[i].has};
    s.AppendCells(cells.data(), cells.size(), 64, kind, tag);
}

// The cell's exact text as a grid reads it: its own, else its text.
std::string ExactOf(const RowStore& s, size_t r, int c) {
    std::string_view exact;
    s.Style(r, c, &exact);
    return std::string(exact.data() ? exact : s.Text(r, c));
}

void ExpectRow(const RowStore& s, size_t r, const std::vector<StoreCell>& row) {
    for (size_t c = 0; c < row.size(); ++c) {
        SCOPED_TRACE("row " + std::to_string(r) + " column " + std::to_string(c));
        EXPECT_EQ(s.Text(r, int(c)), row[c].text);
        EXPECT_EQ(s.Style(r, int(c), nullptr), row[c].style);
        EXPECT_EQ(ExactOf(s, r, int(c)), row[c].has ? row[c].exact : row[c].text);
    }
    // Past the row's cells: empty and plain.
    EXPECT_EQ(s.Text(r, int(row.size())), "");
    EXPECT_EQ(s.Style(r, int(row.size()), nullptr), 0);
}

const std::vector<std::vector<StoreCell>> kRows = {
    {},
    {{"plain"}, {""}, {"x"}},
    {{"NULL", 1}, {"42", 3}, {"0.1000", 4, true, "0.1"}, {"BLOB (2 bytes)", 2, true, "\x00\xff"s}},
    // A real shown with every digit keeps no exact text of its own; an empty
    // BLOB keeps its (empty) bytes.
    {{"1.5", 4, true, "1.5"}, {"BLOB (0 bytes)", 2, true, ""}, {"text\0with nul"s}},
    {{std::string(300, 'a')}, {std::string(70000, 'b'), 0}, {"\xc3\xa9", 0}},
};

TEST(RowStore, RowsReadBackAsWrittenWithTheirTags) {
    RowStore s;
    const int64_t tags[] = {0, -1, 1, int64_t(1) << 40, INT64_MIN};
    for (size_t i = 0; i < kRows.size(); ++i)
        AppendRow(s, kRows[i], i == 0 ? RowStore::NoTag : RowStore::IntegerTag, tags[i]);
    AppendRow(s, kRows[1], RowStore::MarkTag);
    s.Append({"a", "b", "c", "d"}, 2);
    ASSERT_EQ(s.Size(), kRows.size() + 2);
    for (size_t i = 0; i < kRows.size(); ++i)
        ExpectRow(s, i, kRows[i]);
    EXPECT_EQ(s.Kind(0), RowStore::NoTag);
    for (size_t i = 1; i < kRows.size(); ++i) {
        EXPECT_EQ(s.Kind(i), RowStore::IntegerTag);
        EXPECT_EQ(s.IntegerValue(i), tags[i]);
    }
    EXPECT_EQ(s.Kind(kRows.size()), RowStore::MarkTag);
    // Plain rows keep at most the columns they are given.
    ExpectRow(s, kRows.size() + 1, {{"a"}, {"b"}});
}

// More style patterns than a row's record can name: the rows past them
// keep their style bytes themselves.
TEST(RowStore, RowsOfManyStylePatternsKeepTheirStyles) {
    RowStore s;
    std::vector<std::vector<StoreCell>> rows;
    for (int i = 0; i < 400; ++i) {
        std::vector<StoreCell> row;
        for (int b = 0; b < 9; ++b)
            row.push_back((i >> b) & 1 ? StoreCell{"n" + std::to_string(i), 3}
                                       : StoreCell{"r", 4, true, std::to_string(i)});
        rows.push_back(row);
        AppendRow(s, row, RowStore::IntegerTag, i);
    }
    for (size_t i = 0; i < rows.size(); ++i)
        ExpectRow(s, i, rows[i]);
    // A rewrite of a cell keeps the other cells' styles, in either form.
    for (size_t i : {size_t(3), size_t(399)}) {
        s.SetText(i, 0, "edited");
        rows[i][0] = {"edited"};
        ExpectRow(s, i, rows[i]);
        EXPECT_EQ(s.IntegerValue(i), int64_t(i));
    }
}

// Rewrites leave dead copies until the store compacts itself; every row
// keeps its texts, styles and tag through it, and a view taken while a
// keeper lives stays readable (a freed chunk would be read under the
// sanitizer).
TEST(RowStore, RewritesAndCompactionKeepEveryRow) {
    RowStore s;
    const std::string big(4000, 'x');
    for (int i = 0; i < 1000; ++i)
        AppendRow(s, {{big}, {"NULL", 1}, {std::to_string(i), 3}}, RowStore::IntegerTag, i);
    s.Keep();
    const std::string_view kept = s.Text(500, 0);
    for (int round = 0; round < 5; ++round)
        for (size_t r = 0; r < s.Size(); ++r)
            s.SetText(r, 0, big + std::to_string(round));
    EXPECT_EQ(kept, big);
    s.Release();
    for (size_t r = 0; r < s.Size(); ++r) {
        ASSERT_EQ(s.Text(r, 0), big + "4");
        ASSERT_EQ(s.Style(r, 1, nullptr), 1);
        ASSERT_EQ(s.Text(r, 2), std::to_string(r));
        ASSERT_EQ(s.IntegerValue(r), int64_t(r));
    }
    // The dead copies went: of the 24 MB written, about the 4 MB of live
    // rows is held, with as many dead at most before the next compaction.
    EXPECT_LT(s.MemoryUsed(), size_t(14) << 20);
}

TEST(RowStore, TagsOfEveryKindFollowTheirRows) {
    RowStore s;
    for (int i = 0; i < 5; ++i)
        s.Append({"r" + std::to_string(i), "c"}, 2);
    s.SetTag(0, RowStore::IntegerTag, 7);
    s.SetObject(1, Variant("one"));
    s.SetTag(2, RowStore::MarkTag);
    s.SetCellTag(3, 1, Variant("cell"));
    s.SetTag(4, RowStore::IntegerTag, 1);
    // A longer integer moves the row's copy; its texts stay.
    s.SetTag(4, RowStore::IntegerTag, int64_t(1) << 50);
    EXPECT_EQ(s.Text(4, 0), "r4");

    RowStore::Order made;
    EXPECT_FALSE(s.MakeOrder({0, 1, 2, 3}, false, made));
    RowStore::Order twice;
    EXPECT_FALSE(s.MakeOrder({0, 0, 1, 2, 3}, false, twice));
    RowStore::Order reversed;
    ASSERT_TRUE(s.MakeOrder({4, 3, 2, 1, 0}, false, reversed));
    s.TakeOrder(reversed, {4, 3, 2, 1, 0});
    EXPECT_EQ(s.Text(0, 0), "r4");
    EXPECT_EQ(s.IntegerValue(0), int64_t(1) << 50);
    EXPECT_EQ(s.CellTag(1, 1).StringValue(), "cell");
    EXPECT_EQ(s.Kind(2), RowStore::MarkTag);
    ASSERT_NE(s.ObjectValue(3), nullptr);
    EXPECT_EQ(s.ObjectValue(3)->StringValue(), "one");
    EXPECT_EQ(s.IntegerValue(4), 7);

    // A removal moves the tags under it up one.
    s.Remove(1);
    EXPECT_TRUE(s.CellTag(1, 1).IsNil());
    EXPECT_EQ(s.Kind(1), RowStore::MarkTag);
    EXPECT_EQ(s.ObjectValue(2)->StringValue(), "one");
    // Retagged as none, a row keeps its texts and drops its object.
    s.SetTag(2, RowStore::NoTag);
    EXPECT_EQ(s.ObjectValue(2), nullptr);
    EXPECT_EQ(s.Text(2, 0), "r1");

    // Fewer columns: the cells and cell tags past them go, styles stay.
    AppendRow(s, {{"NULL", 1}, {"2", 3}, {"x"}});
    s.SetCellTag(s.Size() - 1, 2, Variant("gone"));
    s.Truncate(2);
    ExpectRow(s, s.Size() - 1, {{"NULL", 1}, {"2", 3}});
    EXPECT_TRUE(s.CellTag(s.Size() - 1, 2).IsNil());
    EXPECT_EQ(s.Text(0, 0), "r4");
}

// Cells given as values: a NULL, integers and reals kept as themselves
// among text cells, read back as their texts and values through rewrites of
// the other cells, a longer tag, truncation, compaction and rows of their
// own style bytes.
TEST(RowStore, HeldValuesKeepTheirTextsThroughRewrites) {
    using Held = StyledCell::Held;
    auto held = [](Held h, int64_t i, double d) {
        StyledCell c;
        c.held = h;
        c.integer = i;
        c.real = d;
        return c;
    };
    RowStore s;
    // Rows past the 254 patterns keep their style bytes themselves.
    for (int i = 0; i < 300; ++i) {
        std::vector<StyledCell> cells;
        for (int b = 0; b < 8; ++b)
            cells.push_back((i >> b) & 1 ? held(Held::Integer, -i, 0) : StyledCell{"t", {}, 0});
        cells.push_back(held(Held::Real, 0, i + 0.25));
        cells.push_back(held(Held::Null, 0, 0));
        cells.push_back({"BLOB (2 bytes)", "", RowStore::kBlobStyle, true});
        s.AppendCells(cells.data(), cells.size(), 64, RowStore::IntegerTag, i);
    }
    auto expectRow = [&](size_t r, const std::string& first) {
        SCOPED_TRACE("row " + std::to_string(r));
        const int i = int(r);
        for (int b = 0; b < 8; ++b) {
            const bool number = (i >> b) & 1;
            EXPECT_EQ(s.Text(r, b), b == 0 ? first : number ? std::to_string(-i) : "t");
            const bool written = b == 0 && first == "edited";
            EXPECT_EQ(s.Style(r, b, nullptr), written || !number ? 0 : 3);
        }
        std::string_view exact;
        EXPECT_EQ(s.Style(r, 8, &exact), 4);
        EXPECT_EQ(exact, NumberText::Format(i + 0.25));
        EXPECT_EQ(s.Text(r, 8), NumberText::Format(i + 0.25));
        RowStore::Value v;
        s.Read(r, 8, v);
        EXPECT_EQ(v.held, Held::Real);
        EXPECT_EQ(v.real, i + 0.25);
        EXPECT_EQ(s.Text(r, 9), "NULL");
        EXPECT_EQ(s.Style(r, 9, nullptr), 1);
        exact = {};
        EXPECT_EQ(s.Style(r, 10, &exact), RowStore::kBlobStyle);
        EXPECT_EQ(exact, "");
        s.Read(r, 10, v);
        EXPECT_EQ(v.text, "BLOB (2 bytes)");
        EXPECT_EQ(v.exact, "");
    };
    for (size_t r = 0; r < s.Size(); ++r)
        expectRow(r, r & 1 ? std::to_string(-int(r)) : "t");
    // Its own tag is no cell: a longer one moves the row as it is.
    s.SetTag(7, RowStore::IntegerTag, int64_t(1) << 50);
    for (size_t r = 0; r < s.Size(); ++r)
        s.SetText(r, 0, "edited");
    for (size_t r = 0; r < s.Size(); ++r)
        expectRow(r, "edited");
    EXPECT_EQ(s.IntegerValue(7), int64_t(1) << 50);
    // A held value kept while its neighbour goes.
    s.Truncate(9);
    EXPECT_EQ(s.Text(5, 8), "5.25");
    EXPECT_EQ(s.Text(5, 9), "");
    // A held cell written as text becomes a text.
    s.SetStyled(3, 8, "x", 0, nullptr);
    RowStore::Value v;
    s.Read(3, 8, v);
    EXPECT_EQ(v.held, Held::Text);
    EXPECT_EQ(v.text, "x");
    EXPECT_EQ(s.Text(3, 1), "-3");

    // An integer that is its row's tag (a rowid column) and reals that a
    // float holds or does not: a new tag of any kind leaves the cell's value.
    RowStore t;
    const std::vector<StyledCell> row = {held(Held::Integer, 42, 0), held(Held::Real, 0, 0.1),
                                         held(Held::Real, 0, 2.5), StyledCell{"x", {}, 0}};
    for (int i = 0; i < 4; ++i)
        t.AppendCells(row.data(), row.size(), 64, RowStore::IntegerTag, 42);
    t.SetTag(0, RowStore::IntegerTag, 7);
    t.SetTag(1, RowStore::IntegerTag, int64_t(1) << 40);
    t.SetTag(2, RowStore::MarkTag);
    t.SetObject(3, Variant("object"));
    for (size_t r = 0; r < t.Size(); ++r) {
        SCOPED_TRACE("row " + std::to_string(r));
        t.Read(r, 0, v);
        EXPECT_EQ(v.held, Held::Integer);
        EXPECT_EQ(v.integer, 42);
        EXPECT_EQ(t.Text(r, 1), "0.1");
        EXPECT_EQ(t.Text(r, 2), "2.5");
        EXPECT_EQ(t.Text(r, 3), "x");
    }
    EXPECT_EQ(t.IntegerValue(0), 7);
    EXPECT_EQ(t.IntegerValue(1), int64_t(1) << 40);
}

TEST(LargeMemory, BlocksLetGoAreReusedUpToThePool) {
    const size_t size = 3 * LargeMemory::kHugePage;
    void* first = LargeMemory::Allocate(size);
    const size_t pooled = LargeMemory::PooledBytes();
    LargeMemory::Free(first, size);
    EXPECT_EQ(LargeMemory::PooledBytes(), pooled + size);
    // The same rounded size gets the block back; a smaller one does not.
    void* again = LargeMemory::Allocate(size - 100);
    EXPECT_EQ(again, first);
    void* other = LargeMemory::Allocate(LargeMemory::kHugePage);
    EXPECT_NE(other, first);
    LargeMemory::Free(other, LargeMemory::kHugePage);
    LargeMemory::Free(again, size - 100);
    // Never more than the pool's bytes wait.
    std::vector<void*> blocks;
    for (int i = 0; i < 80; ++i)
        blocks.push_back(LargeMemory::Allocate(LargeMemory::kHugePage));
    for (void* p : blocks)
        LargeMemory::Free(p, LargeMemory::kHugePage);
    EXPECT_LE(LargeMemory::PooledBytes(), LargeMemory::kPoolBytes);
}

TEST(GridModel, ColumnsByStoredNameAndRowsByKey) {
    GridModel m;
    // Two columns may show the same heading; their stored names tell them
    // apart, and a name is matched exactly.
    m.SetColumns({{"a", 0, "INTEGER"}, {"A", 1, ""}, {"a b", 2, "TEXT"}});
    EXPECT_EQ(m.ColumnNamed("A"), 1);
    EXPECT_EQ(m.ColumnNamed("a b"), 2);
    EXPECT_EQ(m.ColumnNamed("b"), -1);
    EXPECT_EQ(m.Column(0)->declaredType, "INTEGER");
    EXPECT_EQ(m.Column(3), nullptr);
    m.TruncateColumns(1);
    EXPECT_EQ(m.ColumnName(1), "");

    RowStore& rows = m.Rows();
    for (int i = 0; i < 3; ++i)
        AppendRow(rows, {{"NULL", 1}, {"x"}}, RowStore::IntegerTag, 10 + i);
    AppendRow(rows, {{"typed"}});
    m.SetKey(3, RowKey::NewPending());
    // Integer tags are no keys until the grid is keyed by rowid (the SQL
    // page's tags are places).
    EXPECT_EQ(m.Key(0), RowKey());
    EXPECT_EQ(m.RowOf(11), -1);
    m.SetKeyedByRowID(true);
    EXPECT_EQ(m.Key(1), RowKey::Of(11));
    EXPECT_EQ(m.RowOf(12), 2);
    EXPECT_TRUE(m.Key(3).IsPending());
    EXPECT_FALSE(m.Key(4).IsPending());
    m.SetKey(3, RowKey::Of(-5));
    EXPECT_EQ(m.RowOf(-5), 3);
    EXPECT_EQ(m.Kind(0, 0), GridModel::ValueKind::Null);
    EXPECT_EQ(m.Kind(0, 1), GridModel::ValueKind::Text);
}

} // namespace
