// The multi-column list box: its row store, tags, selection, widths, the
// events a click, a key in an open cell and a paint raise, and editing.
#include "platform/gui/Listbox.h"
#include "platform/Yield.h"
#include "platform/gui/Canvas.h"
#include "platform/gui/Window.h"
#include "testkit/ListboxDrivers.h"
#include "testkit/SimulatedInput.h"

#include <QAbstractItemModel>
#include <QTableView>

#include <gtest/gtest.h>

#include <limits>

namespace {

struct ShownList {
    std::shared_ptr<Window> window = std::make_shared<Window>();
    std::shared_ptr<Listbox> list = std::make_shared<Listbox>();
    explicit ShownList(int columns = 3) {
        window->SetBounds(40, 40, 420, 300);
        window->AddControl(list);
        list->SetBounds(0, 0, 400, 280);
        list->SetColumnCount(columns);
        list->SetHasHeading(true);
        window->Show();
        SimulatedInput::ProcessEvents();
    }
    ~ShownList() { window->CloseWindow(); }
    void Fill(int rows) {
        for (int r = 0; r < rows; ++r)
            list->AddRow({"r" + std::to_string(r), "b" + std::to_string(r), ""});
        SimulatedInput::ProcessEvents();
    }
};

TEST(Listbox, RowStoreKeepsTextsTagsAndFollowsRemoval) {
    ShownList s;
    Listbox& l = *s.list;
    l.AddRow({"a", "b", "c", "ignored: no such column"});
    l.AddRow("only first");
    l.AddRow(std::vector<std::string>{});
    EXPECT_EQ(l.RowCount(), 3);
    EXPECT_EQ(l.LastIndex(), 2);
    EXPECT_EQ(l.RowTexts(0), (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_EQ(l.Cell(1, 0), "only first");
    EXPECT_EQ(l.Cell(1, 2), "");
    EXPECT_EQ(l.Cell(9, 0), "");
    // Rewriting cells, also with texts long enough to need multi-byte lengths.
    std::string longText(300, 'x');
    l.SetCell(1, 2, longText);
    l.SetCell(1, 0, "first");
    EXPECT_EQ(l.RowTexts(1), (std::vector<std::string>{"first", "", longText}));
    l.SetCell(7, 0, "out of range");
    // Tags: none, integers (beyond 32 bits), objects; cell tags by cell.
    EXPECT_FALSE(l.HasRowTag(0));
    EXPECT_TRUE(l.RowTag(0).IsNil());
    l.SetRowTag(0, Variant(5000000000LL));
    auto obj = std::make_shared<Object>();
    l.SetRowTag(2, Variant(obj));
    l.SetCellTag(2, 1, Variant("cell"));
    EXPECT_EQ(l.RowTag(0).Int64Value(), 5000000000LL);
    EXPECT_EQ(l.RowTag(2).ObjectValue(), obj);
    // Removing a row moves the later rows' texts and tags up with them.
    l.RemoveRow(1);
    EXPECT_EQ(l.RowCount(), 2);
    EXPECT_EQ(l.RowTag(1).ObjectValue(), obj);
    EXPECT_EQ(l.CellTag(1, 1).StringValue(), "cell");
    EXPECT_TRUE(l.CellTag(0, 1).IsNil());
    EXPECT_EQ(l.LastIndex(), 1);
    // Fewer columns drop the texts beyond them; more show empty cells.
    l.SetColumnCount(1);
    l.SetColumnCount(2);
    EXPECT_EQ(l.RowTexts(0), (std::vector<std::string>{"a", ""}));
    l.DeleteAllRows();
    EXPECT_EQ(l.RowCount(), 0);
    EXPECT_EQ(l.LastIndex(), -1);
}

// The store keeps its rows in blocks (the first of them smaller than the
// rest) and its texts in chunks: rows on both sides of each block's end, and
// after a removal that moves every later row across them, keep their texts
// and tags.
TEST(Listbox, RowsAcrossTheStoresBlocksKeepTextsAndTags) {
    Listbox l;
    l.SetColumnCount(2);
    const int64_t kRows = 140000; // past the first blocks of records, tag kinds and texts
    for (int64_t r = 0; r < kRows; ++r) {
        l.AddRow({"row " + std::to_string(r), std::string(size_t(r % 40), 'x')});
        if (r % 3 == 0)
            l.SetRowTag(r, Variant(static_cast<long long>(r * 7)));
    }
    auto check = [&](int64_t row, int64_t original) {
        SCOPED_TRACE(row);
        EXPECT_EQ(l.Cell(row, 0), "row " + std::to_string(original));
        EXPECT_EQ(l.CellView(row, 1), std::string(size_t(original % 40), 'x'));
        EXPECT_EQ(l.HasRowTag(row), original % 3 == 0);
        if (original % 3 == 0) {
            EXPECT_EQ(l.RowTag(row).Int64Value(), original * 7);
        }
    };
    const int64_t samples[] = {0, 4095, 4096, 4097, 65535, 65536, 65537, 131071, 131072, kRows - 1};
    for (int64_t r : samples)
        check(r, r);
    l.RemoveRow(5);
    EXPECT_EQ(l.RowCount(), kRows - 1);
    check(4, 4);
    for (int64_t r : samples)
        if (r >= 5 && r < kRows - 1)
            check(r, r + 1);
    l.SetCell(kRows - 2, 0, "rewritten");
    EXPECT_EQ(l.Cell(kRows - 2, 0), "rewritten");
    l.DeleteAllRows();
    l.AddRow(std::vector<std::string>{"again", "y"});
    EXPECT_EQ(l.RowTexts(0), (std::vector<std::string>{"again", "y"}));
    EXPECT_FALSE(l.HasRowTag(0));
}

// Styled rows with tags of each kind, past the first block of records: each
// row keeps its texts (of every short length, and the exact texts kept
// apart), its styles and its tag through a new order, a removal and tags
// set afterwards; a row without styles stays plain.
TEST(Listbox, StyledRowsKeepTheirStylesAndTagsOfEveryKindThroughReorderAndRemoval) {
    Listbox l;
    l.SetColumnCount(3);
    const int64_t kRows = 9000; // past the first 4,096 records
    auto text = [](int64_t r) { return std::string(size_t(r % 34), char('a' + r % 26)); };
    auto exact = [](int64_t r) { return "exact " + std::to_string(r); };
    for (int64_t r = 0; r < kRows; ++r) {
        const std::string t = text(r), e = exact(r), n = std::to_string(r);
        Listbox::StyledCell cells[3];
        cells[0].text = n;
        cells[0].style = Listbox::StyleInteger;
        cells[1].text = t;
        cells[2].text = "3.5";
        cells[2].exact = e;
        cells[2].hasExact = true;
        cells[2].style = Listbox::StyleReal;
        switch (r % 4) {
        case 0:
            l.AddStyledCells(cells, 3, r * 3);
            break;
        case 1:
            l.AddStyledCells(cells, 3);
            l.SetRowTag(r, Variant("object " + std::to_string(r)));
            break;
        case 2:
            l.AddStyledCells(cells, 3);
            break;
        default:
            l.AddRow({n, t, "3.5"});
        }
    }
    auto check = [&](int64_t row, int64_t original) {
        SCOPED_TRACE(testing::Message() << "row " << row << " holds " << original);
        const bool plain = original % 4 == 3;
        EXPECT_EQ(l.Cell(row, 0), std::to_string(original));
        EXPECT_EQ(l.CellView(row, 1), text(original));
        EXPECT_EQ(l.CellView(row, 2), "3.5");
        EXPECT_EQ(l.CellStyle(row, 0), plain ? Listbox::StylePlain : Listbox::StyleInteger);
        EXPECT_EQ(l.CellStyle(row, 1), Listbox::StylePlain);
        EXPECT_EQ(l.CellStyle(row, 2), plain ? Listbox::StylePlain : Listbox::StyleReal);
        EXPECT_EQ(l.CellExactView(row, 2), plain ? std::string("3.5") : exact(original));
        EXPECT_EQ(l.CellExactView(row, 1), text(original));
        switch (original % 4) {
        case 0:
            EXPECT_EQ(l.RowTag(row).Int64Value(), original * 3);
            break;
        case 1:
            EXPECT_EQ(l.RowTag(row).StringValue(), "object " + std::to_string(original));
            break;
        default:
            EXPECT_FALSE(l.HasRowTag(row));
        }
    };
    for (int64_t r = 0; r < kRows; r += 97)
        check(r, r);
    std::vector<int64_t> order(static_cast<size_t>(kRows));
    for (int64_t i = 0; i < kRows; ++i)
        order[size_t(i)] = kRows - 1 - i;
    l.ReorderRows(order);
    for (int64_t r = 0; r < kRows; r += 89)
        check(r, kRows - 1 - r);
    l.RemoveRow(0);
    for (int64_t r = 0; r < kRows - 1; r += 83)
        check(r, kRows - 2 - r);
    // Tags set later change a row's tag, nothing else: of every kind to
    // every other, an integer to one as long and to a longer one; the texts
    // read before stay readable while kept.
    struct Retag {
        int64_t row;
        Variant tag;
    };
    const int64_t big = std::numeric_limits<int64_t>::min();
    // Row r holds row kRows - 2 - r: rows 2, 6, 10 and 14 have integer tags,
    // 1 and 5 objects, the others none (3 and 7 are plain).
    const std::vector<Retag> retags = {
        {0, Variant(static_cast<long long>(-5))},  // none to an integer
        {1, Variant()},                            // an object to none
        {3, Variant("now an object")},             // none to an object
        {5, Variant(static_cast<long long>(7))},   // an object to an integer
        {2, Variant(static_cast<long long>(big))}, // an integer to a longer one
        {6, Variant()},                            // an integer to none
        {10, Variant(static_cast<long long>(-1))}, // an integer to a shorter one
    };
    ASSERT_EQ(l.RowTag(2).Int64Value(), (kRows - 4) * 3);
    Listbox::TextsKept kept(l);
    const std::string_view before = l.CellView(2, 1);
    for (const Retag& t : retags) {
        SCOPED_TRACE(t.row);
        const int64_t original = kRows - 2 - t.row;
        l.SetRowTag(t.row, t.tag);
        EXPECT_EQ(l.HasRowTag(t.row), !t.tag.IsNil());
        if (t.tag.IsInteger()) {
            EXPECT_EQ(l.RowTag(t.row).Int64Value(), t.tag.Int64Value());
        } else if (!t.tag.IsNil()) {
            EXPECT_EQ(l.RowTag(t.row).StringValue(), t.tag.StringValue());
        }
        EXPECT_EQ(l.Cell(t.row, 0), std::to_string(original));
        EXPECT_EQ(l.CellView(t.row, 1), text(original));
        EXPECT_EQ(l.CellExactView(t.row, 2), original % 4 == 3 ? "3.5" : exact(original));
    }
    EXPECT_EQ(before, text(kRows - 4));
    l.SetRowTag(2, Variant(static_cast<long long>(big + 1))); // written over in place
    EXPECT_EQ(l.RowTag(2).Int64Value(), big + 1);
    EXPECT_EQ(l.CellStyle(2, 0), Listbox::StyleInteger);
    check(7, kRows - 9);
    check(14, kRows - 16);
}

// Rows of many mixes of styles (more than rows share as patterns): each
// cell keeps its style and its exact text, also once a cell is rewritten
// and after the list is emptied and filled again.
TEST(Listbox, RowsOfEveryMixOfStylesKeepEachCellsStyleAndExactText) {
    Listbox l;
    const int kColumns = 6;
    l.SetColumnCount(kColumns);
    const uint8_t kinds[] = {Listbox::StylePlain, Listbox::StyleNull, Listbox::StyleInteger,
                             Listbox::StyleReal};
    // Row r's cell c: a style from the row's digits in base 8, the odd
    // digits with an exact text of their own.
    auto digit = [](int64_t r, int c) { return int((r >> (3 * c)) & 7); };
    auto textOf = [](int64_t r, int c) { return std::to_string(r) + ":" + std::to_string(c); };
    auto exactOf = [](int64_t r, int c) { return "exact " + std::to_string(r * 10 + c); };
    const int64_t kRows = 1200;
    auto fill = [&] {
        for (int64_t r = 0; r < kRows; ++r) {
            std::vector<std::string> texts, exact;
            std::vector<Listbox::StyledCell> cells(kColumns);
            for (int c = 0; c < kColumns; ++c) {
                texts.push_back(textOf(r, c));
                exact.push_back(exactOf(r, c));
            }
            for (int c = 0; c < kColumns; ++c) {
                cells[size_t(c)].text = texts[size_t(c)];
                cells[size_t(c)].style = kinds[digit(r, c) / 2];
                cells[size_t(c)].hasExact = digit(r, c) % 2 == 1;
                if (cells[size_t(c)].hasExact)
                    cells[size_t(c)].exact = exact[size_t(c)];
            }
            l.AddStyledCells(cells.data(), cells.size(), r);
        }
    };
    auto check = [&] {
        for (int64_t r = 0; r < kRows; ++r)
            for (int c = 0; c < kColumns; ++c) {
                SCOPED_TRACE(testing::Message() << "row " << r << " column " << c);
                ASSERT_EQ(l.CellView(r, c), textOf(r, c));
                ASSERT_EQ(l.CellStyle(r, c), kinds[digit(r, c) / 2]);
                ASSERT_EQ(l.CellExactView(r, c),
                          digit(r, c) % 2 == 1 ? exactOf(r, c) : textOf(r, c));
            }
    };
    fill();
    check();
    EXPECT_EQ(l.RowTag(kRows - 1).Int64Value(), kRows - 1);
    // A cell written anew takes its new style; the row's others keep theirs.
    l.SetStyledCell(9, 0, "blob", Listbox::StyleBlob, "bytes");
    EXPECT_EQ(l.CellStyle(9, 0), Listbox::StyleBlob);
    EXPECT_EQ(l.CellExactView(9, 0), "bytes");
    for (int c = 1; c < kColumns; ++c) {
        EXPECT_EQ(l.CellStyle(9, c), kinds[digit(9, c) / 2]);
        EXPECT_EQ(l.CellExactView(9, c), digit(9, c) % 2 == 1 ? exactOf(9, c) : textOf(9, c));
    }
    l.SetCell(9, 0, textOf(9, 0));
    EXPECT_EQ(l.CellStyle(9, 0), Listbox::StylePlain);
    l.DeleteAllRows();
    fill();
    check();
}

// Rows that arrive, a yield to the event loop after each as a load does,
// once the view shows a full screen wait for their batch: a paint does not
// announce them, which would lay the view out again and paint it once more
// at the next turn, for as long as rows come.
TEST(Listbox, RowsArrivingBelowAFullViewDoNotRepaintItEveryTurn) {
    ShownList s(1);
    int paints = 0;
    s.list->CellBackgroundPaint = [&](Graphics&, int64_t row, int) {
        if (row == 0)
            ++paints;
        return false;
    };
    Cooperative::SetEveryYieldDueForTesting(true);
    for (int r = 0; r < 400; ++r) {
        s.list->AddRow("row " + std::to_string(r));
        Cooperative::YieldPoint();
    }
    Cooperative::SetEveryYieldDueForTesting(false);
    // The first screen fills row by row; then only the batches that fall
    // due repaint it.
    EXPECT_GT(paints, 0);
    EXPECT_LT(paints, 60);
    // Whatever asks the view about the rows gets them all.
    int x, y, w, h;
    s.list->CellBounds(399, 0, x, y, w, h);
    EXPECT_GT(h, 0);
}

TEST(Listbox, ManyRewritesCompactTheStore) {
    ShownList s(2);
    for (int r = 0; r < 100; ++r)
        s.list->AddRow({std::string(100, 'a'), "x"});
    size_t before = s.list->MemoryUsed();
    for (int round = 0; round < 300; ++round)
        for (int r = 0; r < 100; ++r)
            s.list->SetCell(r, 1, std::to_string(round));
    EXPECT_EQ(s.list->Cell(42, 1), "299");
    EXPECT_EQ(s.list->Cell(42, 0), std::string(100, 'a'));
    EXPECT_LT(s.list->MemoryUsed(), before + (size_t(4) << 20));
}

TEST(Listbox, SelectionRaisesChangeForCodeClicksAndRemovals) {
    ShownList s;
    s.Fill(5);
    int changes = 0;
    s.list->Change = [&] { ++changes; };
    s.list->SetListIndex(2);
    s.list->SetListIndex(2);
    EXPECT_EQ(s.list->ListIndex(), 2);
    EXPECT_EQ(changes, 1);
    ListboxTest::ClickCell(*s.list, 4, 1);
    EXPECT_EQ(s.list->ListIndex(), 4);
    EXPECT_EQ(changes, 2);
    s.list->RemoveRow(1); // the selected row moves up, no change
    EXPECT_EQ(s.list->ListIndex(), 3);
    EXPECT_EQ(changes, 2);
    s.list->RemoveRow(3); // the selected row goes
    EXPECT_EQ(s.list->ListIndex(), -1);
    EXPECT_EQ(changes, 3);
    s.list->SetListIndex(0);
    s.list->DeleteAllRows();
    EXPECT_EQ(s.list->ListIndex(), -1);
    EXPECT_EQ(changes, 5);
    s.list->SetListIndex(0); // no rows: nothing to select
    EXPECT_EQ(changes, 5);
}

TEST(Listbox, CellClickReportsTheCellAndCanKeepTheRowUnselected) {
    ShownList s;
    s.Fill(3);
    std::vector<std::string> seen;
    bool consume = true;
    s.list->CellClick = [&](int64_t r, int c, int x, int y) {
        seen.push_back(std::to_string(r) + "," + std::to_string(c) + "@" + std::to_string(x) + "," +
                       std::to_string(y));
        return consume;
    };
    ListboxTest::ClickCell(*s.list, 1, 2, 5, 4);
    EXPECT_EQ(s.list->ListIndex(), -1);
    consume = false;
    ListboxTest::ClickCell(*s.list, 2, 0, 1, 2);
    EXPECT_EQ(s.list->ListIndex(), 2);
    EXPECT_EQ(seen, (std::vector<std::string>{"1,2@5,4", "2,0@1,2"}));
    int doubles = 0;
    s.list->DoubleClick = [&] { ++doubles; };
    ListboxTest::DoubleClickCell(*s.list, 0, 0);
    EXPECT_EQ(doubles, 1);
    EXPECT_EQ(seen.size(), 4u); // both presses of the double click
}

TEST(Listbox, ContextualClickBuildsAndDispatchesTheMenu) {
    ShownList s;
    s.Fill(2);
    MenuItemPtr chosen;
    s.list->ConstructContextualMenu = [&](const MenuItemPtr& base, int, int) {
        base->Append(MenuItem::Create("Edit"));
        base->Append(MenuItem::Create("Other"));
        return true;
    };
    s.list->ContextualMenuAction = [&](const MenuItemPtr& item) {
        chosen = item;
        return true;
    };
    MenuItem::SetPopUpChooserForTesting([](MenuItem& m, int, int) { return m.Item(1); });
    ListboxTest::ClickCell(*s.list, 1, 0, 3, 3, true);
    MenuItem::SetPopUpChooserForTesting(nullptr);
    ASSERT_TRUE(chosen);
    EXPECT_EQ(chosen->Text, "Other");
    EXPECT_EQ(s.list->ListIndex(), -1);
}

TEST(Listbox, WidthTextsShareTheWidth) {
    ShownList s(4);
    int avail = s.list->ColumnPixelWidth(0) * 4; // equal shares at first
    ASSERT_GT(avail, 300);
    s.list->SetColumnWidths("100, 25%,,2*");
    EXPECT_EQ(s.list->ColumnWidths(), "100,25%,,2*");
    int pct = s.list->ColumnPixelWidth(1);
    EXPECT_EQ(s.list->ColumnPixelWidth(0), 100);
    EXPECT_NEAR(pct, avail / 4, 2);
    int rest = avail - 100 - pct;
    EXPECT_NEAR(s.list->ColumnPixelWidth(2), rest / 3, 2);
    EXPECT_NEAR(s.list->ColumnPixelWidth(3), 2 * rest / 3, 2);
    s.list->SetColumnWidth(2, "40");
    EXPECT_EQ(s.list->ColumnPixelWidth(2), 40);
    EXPECT_EQ(s.list->ColumnWidth(2), "40");
}

TEST(Listbox, PaintEventsDrawOverTheSelectionAndTheirTextIsTheirs) {
    ShownList s(2);
    s.Fill(3);
    s.list->SetColumnWidths("100,100");
    s.list->SetListIndex(1);
    std::vector<int64_t> backgroundRows;
    s.list->CellBackgroundPaint = [&](Graphics& g, int64_t row, int column) {
        backgroundRows.push_back(row);
        if (row == 0 && column == 1) {
            g.ForeColor = Color::FromRGB(0x00FF00);
            g.FillRect(0, 0, int(g.Width()), int(g.Height()));
        }
        return true;
    };
    s.list->CellTextPaint = [&](Graphics& g, int64_t row, int column, int, int) {
        if (row != 2 || column != 0)
            return false;
        g.ForeColor = Color::FromRGB(0xFF0000);
        g.FillRect(0, 0, 5, 5);
        return true;
    };
    PicturePtr pic = ListboxTest::Render(*s.list);
    int x, y, w, h;
    s.list->CellBounds(0, 1, x, y, w, h);
    ASSERT_GT(w, 0);
    EXPECT_EQ(pic->Pixel(x + w / 2, y + h / 2).RGB(), 0x00FF00u);
    EXPECT_EQ(pic->Pixel(x + w - 2, y + 1).RGB(), 0x00FF00u); // the whole cell, clipped to it
    EXPECT_NE(pic->Pixel(x - 2, y + h / 2).RGB(), 0x00FF00u);
    s.list->CellBounds(1, 0, x, y, w, h);
    EXPECT_EQ(pic->Pixel(x + w - 3, y + h / 2), Listbox::HighlightColor());
    s.list->CellBounds(2, 0, x, y, w, h);
    EXPECT_EQ(pic->Pixel(x + 1, y + 1).RGB(), 0xFF0000u);
    EXPECT_EQ(std::count(backgroundRows.begin(), backgroundRows.end(), 2), 2);
}

TEST(Listbox, EditingEndsWithCellActionAndKeysGoToTheOwnerFirst) {
    ShownList s;
    s.Fill(3);
    std::vector<std::string> log;
    s.list->CellAction = [&](int64_t r, int c) {
        log.push_back("action " + std::to_string(r) + "," + std::to_string(c) + " " +
                      s.list->Cell(r, c));
    };
    bool moveOnTab = true;
    s.list->CellKeyDown = [&](int64_t r, int c, const std::string& key) {
        if (key == "x")
            return true; // consumed: never reaches the text
        if (key[0] == Keys::Tab && moveOnTab)
            s.list->EditCell(r, c + 1);
        return false;
    };
    s.list->EditCell(0, 0);
    ASSERT_TRUE(s.list->IsEditing());
    EXPECT_EQ(ListboxTest::EditorText(*s.list), "r0");
    ListboxTest::TypeText(*s.list, "axb");
    EXPECT_EQ(ListboxTest::EditorText(*s.list), "ab");
    // Tab: the owner opened the next cell, which stays open.
    ListboxTest::PressKey(*s.list, std::string(1, Keys::Tab));
    EXPECT_EQ(s.list->EditingRow(), 0);
    EXPECT_EQ(s.list->EditingColumn(), 1);
    EXPECT_EQ(s.list->Cell(0, 0), "ab");
    // Escape drops the typed text and raises nothing.
    ListboxTest::TypeText(*s.list, "zzz");
    ListboxTest::PressKey(*s.list, std::string(1, Keys::Escape));
    EXPECT_FALSE(s.list->IsEditing());
    EXPECT_EQ(s.list->Cell(0, 1), "b0");
    // Tab left to the list ends the edit, keeping the text, without moving.
    moveOnTab = false;
    s.list->EditCell(2, 2);
    ListboxTest::TypeText(*s.list, "new");
    ListboxTest::PressKey(*s.list, std::string(1, Keys::Tab));
    EXPECT_FALSE(s.list->IsEditing());
    // Opening another cell ends the open one first.
    s.list->EditCell(1, 0);
    ListboxTest::TypeText(*s.list, "q");
    s.list->EditCell(1, 1);
    ListboxTest::PressKey(*s.list, std::string(1, Keys::Return));
    EXPECT_EQ(log, (std::vector<std::string>{"action 0,0 ab", "action 2,2 new", "action 1,0 q",
                                             "action 1,1 b1"}));
    s.list->EditCell(5, 0); // no such row: ignored
    EXPECT_FALSE(s.list->IsEditing());
}

TEST(Listbox, RowsAddedInABurstReachTheView) {
    ShownList s(1);
    for (int r = 0; r < 5000; ++r)
        s.list->AddRow("row " + std::to_string(r));
    s.list->SetScrollPosition(4990);
    SimulatedInput::ProcessEvents();
    EXPECT_GT(s.list->ScrollPosition(), 4000);
    int x, y, w, h;
    s.list->CellBounds(4995, 0, x, y, w, h);
    EXPECT_GT(h, 0);
    ListboxTest::ClickCell(*s.list, 4995, 0);
    EXPECT_EQ(s.list->ListIndex(), 4995);
}

} // namespace

TEST(Listbox, HeadingsShowHiddenCharactersAsEscapesAndKeepTheName) {
    ShownList s;
    Listbox& l = *s.list;
    l.SetHeading(0, "rtl\u202Egnp.exe");
    l.SetHeading(1, "line\nbreak");
    l.SetHeading(2, "Plain");
    auto* view = qobject_cast<QTableView*>(l.NativeWidget());
    ASSERT_TRUE(view);
    auto shown = [&](int c) {
        return view->model()
            ->headerData(c, Qt::Horizontal, Qt::DisplayRole)
            .toString()
            .toStdString();
    };
    EXPECT_EQ(shown(0), "rtl\\u202Egnp.exe");
    EXPECT_EQ(shown(1), "line\\nbreak");
    EXPECT_EQ(shown(2), "Plain");
    // The program reads the column's name back as it is.
    EXPECT_EQ(l.Heading(0), "rtl\u202Egnp.exe");
}
