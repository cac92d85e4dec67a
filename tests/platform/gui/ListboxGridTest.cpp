// The list box as a data grid: styled cells and their exact texts in the
// row store, rows put in a new order, heading clicks and the sort mark, the
// cell cursor and blocks of cells chosen with the mouse and the keys, and
// the edit key, Tab and the keys the window keeps, the contextual click's
// cell, and a column sized to its values; all through the engine's own
// mouse and key dispatch.
#include "platform/Thread.h"
#include "platform/Yield.h"
#include "platform/gui/Keys.h"
#include "platform/gui/Listbox.h"
#include "platform/gui/MenuItem.h"
#include "platform/gui/TextField.h"
#include "platform/gui/Window.h"
#include "testkit/GuiTestSupport.h"
#include "testkit/ListboxDrivers.h"
#include "testkit/SimulatedInput.h"

#include <QApplication>
#include <QEvent>
#include <QFont>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QObject>
#include <QWidget>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

struct Grid {
    std::shared_ptr<Window> window = std::make_shared<Window>();
    std::shared_ptr<Listbox> list = std::make_shared<Listbox>();
    explicit Grid(int rows = 30) {
        window->SetBounds(40, 40, 420, 300);
        window->AddControl(list);
        list->SetBounds(0, 0, 400, 280);
        list->SetColumnCount(3);
        list->SetColumnWidths("100,100,100");
        list->SetHasHeading(true);
        list->SetCellSelection(true);
        for (int r = 0; r < rows; ++r)
            list->AddRow({"a" + std::to_string(r), "b" + std::to_string(r), "c"});
        window->Show();
        list->SetFocus();
        SimulatedInput::ProcessEvents();
    }
    ~Grid() { window->CloseWindow(); }
    std::pair<int64_t, int> Cursor() const { return {list->ListIndex(), list->CursorColumn()}; }
};

using Cell = std::pair<int64_t, int>;

TEST(ListboxGrid, StyledCellsKeepStyleAndExactTextThroughRewritesAndRemovals) {
    Grid g(0);
    Listbox& l = *g.list;
    l.AddRow({"plain", "row", "x"});
    l.AddStyledRow({"NULL", "3.1416", "x'00'"},
                   {Listbox::StyleNull, Listbox::StyleReal, Listbox::StyleBlob},
                   {"NULL", "3.14159265358979", std::string("\0", 1)});
    l.AddStyledRow({"t", "2", "BLOB (0 bytes)"}, {0, Listbox::StyleInteger, Listbox::StyleBlob},
                   {"t", "2", ""});
    EXPECT_EQ(l.CellStyle(0, 0), Listbox::StylePlain);
    EXPECT_EQ(l.CellStyle(1, 0), Listbox::StyleNull);
    EXPECT_EQ(l.Cell(1, 1), "3.1416");
    EXPECT_EQ(l.CellExactView(1, 1), "3.14159265358979");
    EXPECT_EQ(l.CellExactView(1, 2), std::string("\0", 1));
    EXPECT_EQ(l.CellExactView(1, 0), "NULL");
    // A BLOB keeps its (empty) bytes, not the text it shows.
    EXPECT_EQ(l.CellExactView(2, 2), "");
    EXPECT_EQ(l.CellStyle(2, 1), Listbox::StyleInteger);
    // Writing a cell's text makes that cell plain; the others keep theirs.
    l.SetCell(1, 1, "typed");
    EXPECT_EQ(l.CellStyle(1, 1), Listbox::StylePlain);
    EXPECT_EQ(l.CellExactView(1, 1), "typed");
    EXPECT_EQ(l.CellStyle(1, 0), Listbox::StyleNull);
    EXPECT_EQ(l.CellExactView(1, 2), std::string("\0", 1));
    l.SetStyledCell(0, 2, "NULL", Listbox::StyleNull, "NULL");
    EXPECT_EQ(l.CellStyle(0, 2), Listbox::StyleNull);
    // Many rewrites compact the store; styled rows come through whole.
    for (int i = 0; i < 3000; ++i)
        l.SetCell(0, 1, std::string(1000, char('a' + i % 26)));
    EXPECT_EQ(l.CellStyle(1, 0), Listbox::StyleNull);
    EXPECT_EQ(l.CellExactView(1, 2), std::string("\0", 1));
    EXPECT_EQ(l.CellStyle(0, 2), Listbox::StyleNull);
    l.RemoveRow(0);
    EXPECT_EQ(l.CellStyle(0, 0), Listbox::StyleNull);
    EXPECT_EQ(l.CellExactView(1, 1), "2");
    // Dropping a column drops its styles.
    l.SetColumnCount(2);
    EXPECT_EQ(l.CellStyle(0, 2), Listbox::StylePlain);
    EXPECT_EQ(l.CellStyle(0, 0), Listbox::StyleNull);
}

TEST(ListboxGrid, NullIsDrawnGreyAndItalicNotAsTheTextNull) {
    Grid g(0);
    g.list->AddRow({"NULL", "", ""});
    g.list->AddStyledRow({"NULL", "", ""}, {Listbox::StyleNull, 0, 0}, {"NULL", "", ""});
    SimulatedInput::ProcessEvents();
    PicturePtr pic = ListboxTest::Render(*g.list);
    auto inks = [&](int64_t row) {
        int x, y, w, h;
        g.list->CellBounds(row, 0, x, y, w, h);
        std::set<uint32_t> colours;
        for (int px = x; px < x + w; ++px)
            for (int py = y; py < y + h; ++py)
                colours.insert(pic->Pixel(px, py).RGB());
        return colours;
    };
    const std::set<uint32_t> text = inks(0), missing = inks(1);
    EXPECT_TRUE(text.count(0x000000));
    EXPECT_FALSE(missing.count(0x000000));
    EXPECT_TRUE(missing.count(Listbox::MissingValueColor().RGB()));
}

TEST(ListboxGrid, ReorderRowsMovesTextsTagsAndStylesTogether) {
    Grid g(0);
    Listbox& l = *g.list;
    for (int r = 0; r < 4; ++r) {
        l.AddStyledRow({"t" + std::to_string(r), "", ""}, {uint8_t(r == 2 ? 1 : 0), 0, 0},
                       {"e" + std::to_string(r), "", ""});
        l.SetRowTag(r, Variant(int64_t(100 + r)));
    }
    l.SetRowTag(3, Variant(std::string("object")));
    l.SetCellTag(1, 1, Variant(int64_t(7)));
    l.ReorderRows({2, 3, 1, 0});
    EXPECT_EQ(l.Cell(0, 0), "t2");
    EXPECT_EQ(l.CellStyle(0, 0), Listbox::StyleNull);
    EXPECT_EQ(l.CellExactView(0, 0), "e2");
    EXPECT_EQ(l.RowTag(0).Int64Value(), 102);
    EXPECT_EQ(l.RowTag(1).StringValue(), "object");
    EXPECT_EQ(l.CellTag(2, 1).Int64Value(), 7);
    EXPECT_EQ(l.Cell(3, 0), "t0");
    // Not a permutation: nothing moves.
    l.ReorderRows({0, 0, 1, 2});
    EXPECT_EQ(l.Cell(0, 0), "t2");
    EXPECT_FALSE(l.ReorderRowsYielding({0, 0, 1, 2}));
    EXPECT_FALSE(l.ReorderRowsYielding({0, 1, 2}));
    EXPECT_EQ(l.Cell(0, 0), "t2");
    // The yielding form moves the same things.
    EXPECT_TRUE(l.ReorderRowsYielding({3, 2, 0, 1}));
    EXPECT_EQ(l.Cell(0, 0), "t0");
    EXPECT_EQ(l.RowTag(0).Int64Value(), 100);
    EXPECT_EQ(l.CellTag(1, 1).Int64Value(), 7);
    EXPECT_EQ(l.CellStyle(2, 0), Listbox::StyleNull);
    EXPECT_EQ(l.RowTag(3).StringValue(), "object");
}

// The yielding reorder on a thread that switches out at every yield point,
// with the rows changed on the main thread between its steps: a change made
// meanwhile is in what it takes in (it makes the order again), and an order
// that no longer fits the rows is refused.
TEST(ListboxGrid, AReorderThatYieldsTakesInTheRowsAsTheyAreWhenItEnds) {
    struct Case {
        const char* label;
        std::function<void(Listbox&)> change;
        bool taken;
        std::vector<std::string> firstColumn;
    } cases[] = {
        {"nothing changes", [](Listbox&) {}, true, {"t3", "t2", "t1", "t0"}},
        {"a cell rewritten",
         [](Listbox& l) { l.SetCell(1, 0, "new"); },
         true,
         {"t3", "t2", "new", "t0"}},
        {"a row tagged",
         [](Listbox& l) { l.SetRowTag(0, Variant(int64_t(9))); },
         true,
         {"t3", "t2", "t1", "t0"}},
        {"a row removed", [](Listbox& l) { l.RemoveRow(0); }, false, {"t1", "t2", "t3"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        Grid g(0);
        Listbox& l = *g.list;
        for (int r = 0; r < 4; ++r)
            l.AddStyledRow({"t" + std::to_string(r), "", ""}, {0, uint8_t(r % 2), 0}, {});
        bool done = false, taken = false;
        auto thread = std::make_shared<Thread>();
        thread->RunEvent = [&] {
            taken = l.ReorderRowsYielding({3, 2, 1, 0});
            done = true;
        };
        Cooperative::SetEveryYieldDueForTesting(true);
        thread->Run();
        Cooperative::RunThreadsTurn(); // up to the first yield, inside it
        EXPECT_FALSE(done);
        c.change(l);
        for (int i = 0; i < 100 && !done; ++i)
            Cooperative::RunThreadsTurn();
        Cooperative::SetEveryYieldDueForTesting(false);
        ASSERT_TRUE(done);
        EXPECT_EQ(taken, c.taken);
        std::vector<std::string> first;
        for (int64_t r = 0; r < l.RowCount(); ++r)
            first.push_back(l.Cell(r, 0));
        EXPECT_EQ(first, c.firstColumn);
        if (c.taken) {
            EXPECT_EQ(l.CellStyle(0, 1), 1); // row 3's style came with it
            EXPECT_EQ(l.HasRowTag(3), std::string(c.label) == "a row tagged");
        }
    }
}

// Views of texts stay readable while texts are kept, through a rewrite
// that compacts the store and through removing every row.
TEST(ListboxGrid, KeptTextsOutliveRewritesAndClear) {
    Grid g(0);
    Listbox& l = *g.list;
    const std::string big(300000, 'x');
    for (int r = 0; r < 8; ++r)
        l.AddStyledRow({"t" + std::to_string(r), big, ""}, {0, 0, 0}, {"e" + std::to_string(r)});
    std::vector<std::string_view> views;
    {
        Listbox::TextsKept kept(l);
        for (int64_t r = 0; r < l.RowCount(); ++r)
            views.push_back(l.CellExactView(r, 0));
        const uint64_t before = l.ChangeCount();
        for (int i = 0; i < 8; ++i)
            l.SetCell(i, 1, "short"); // the dead copies outgrow the live ones
        l.DeleteAllRows();
        EXPECT_GT(l.ChangeCount(), before);
        for (size_t r = 0; r < views.size(); ++r)
            EXPECT_EQ(views[r], "e" + std::to_string(r));
    }
    l.AddRow(std::string("after"));
    EXPECT_EQ(l.Cell(0, 0), "after");
}

TEST(ListboxGrid, StoresLetGoAndTakenAgainHoldEachListsOwnRows) {
    // Enough text for several of the store's large blocks, which lists let
    // go to each other: a list filled after another was cleared (or
    // destroyed) must get blocks no other list still writes into.
    const auto text = [](char tag, int r) { return std::string(1000, tag) + std::to_string(r); };
    const int rows = 12000;
    auto fill = [&](Listbox& l, char tag) {
        l.SetColumnCount(2);
        for (int r = 0; r < rows; ++r)
            l.AddStyledRow({text(tag, r), "x"}, {0, Listbox::StyleReal}, {"", "1.5"});
    };
    auto check = [&](Listbox& l, char tag) {
        ASSERT_EQ(rows, l.RowCount());
        for (int r = 0; r < rows; r += 7) {
            ASSERT_EQ(text(tag, r), l.CellView(r, 0)) << r;
            ASSERT_EQ("1.5", l.CellExactView(r, 1)) << r;
        }
        EXPECT_EQ(text(tag, rows - 1), l.CellView(rows - 1, 0));
    };
    {
        Grid gone(0);
        fill(*gone.list, 'g');
    }
    Grid a(0), b(0);
    fill(*a.list, 'a');
    fill(*b.list, 'b');
    check(*a.list, 'a');
    a.list->DeleteAllRows();
    Grid c(0);
    fill(*c.list, 'c');
    fill(*a.list, 'd');
    check(*b.list, 'b');
    check(*c.list, 'c');
    check(*a.list, 'd');
}

TEST(ListboxGrid, HeadingClicksReachTheOwnerAndTheSortMarkIsTheOwners) {
    Grid g(3);
    std::vector<int> clicks;
    g.list->HeadingClick = [&](int column) { clicks.push_back(column); };
    ListboxTest::ClickHeading(*g.list, 1); // not clickable yet
    EXPECT_TRUE(clicks.empty());
    g.list->SetHeadingsClickable(true);
    ListboxTest::ClickHeading(*g.list, 1);
    ListboxTest::ClickHeading(*g.list, 2);
    EXPECT_EQ(clicks, (std::vector<int>{1, 2}));
    // The header does not turn the mark by itself.
    EXPECT_EQ(g.list->SortMarkColumn(), -1);
    g.list->HeadingClick = [&](int column) { g.list->SetSortMark(column, -1); };
    ListboxTest::ClickHeading(*g.list, 0);
    EXPECT_EQ(g.list->SortMarkColumn(), 0);
    EXPECT_EQ(g.list->SortMarkDirection(), -1);
    g.list->SetSortMark(-1, 0);
    EXPECT_EQ(g.list->SortMarkColumn(), -1);
    // The mark is drawn: the heading's pixels change with it.
    int x, y, w, h;
    g.list->HeadingBounds(2, x, y, w, h);
    ASSERT_GT(w, 0);
    auto heading = [&] {
        PicturePtr pic = ListboxTest::Render(*g.list);
        std::vector<uint32_t> px;
        for (int i = x; i < x + w; ++i)
            for (int j = y; j < y + h; ++j)
                px.push_back(pic->Pixel(i, j).RGB());
        return px;
    };
    const auto plain = heading();
    g.list->SetSortMark(2, 1);
    const auto up = heading();
    g.list->SetSortMark(2, -1);
    const auto down = heading();
    EXPECT_NE(plain, up);
    EXPECT_NE(up, down);
}

TEST(ListboxGrid, MouseSelectsCellBlocksWithShiftAndCtrl) {
    Grid g;
    Listbox& l = *g.list;
    ListboxTest::ClickCell(l, 2, 0);
    EXPECT_EQ(g.Cursor(), Cell(2, 0));
    ListboxTest::ClickCellWith(l, 4, 1, true, false);
    EXPECT_EQ(l.SelectedRows(), (std::vector<int64_t>{2, 3, 4}));
    EXPECT_EQ(l.SelectedColumns(), (std::vector<int>{0, 1}));
    EXPECT_TRUE(l.IsCellSelected(3, 1));
    EXPECT_FALSE(l.IsCellSelected(3, 2));
    ListboxTest::ClickCellWith(l, 7, 2, false, true);
    EXPECT_EQ(l.SelectedRows(), (std::vector<int64_t>{2, 3, 4, 7}));
    EXPECT_TRUE(l.IsCellSelected(7, 2));
    EXPECT_FALSE(l.IsCellSelected(7, 0));
    EXPECT_EQ(l.ListIndex(), 7);
    ListboxTest::DragCells(l, 1, 1, 3, 2);
    EXPECT_EQ(l.SelectedRows(), (std::vector<int64_t>{1, 2, 3}));
    EXPECT_EQ(l.SelectedColumns(), (std::vector<int>{1, 2}));
    // Selected cells draw in the selection colour, the others not.
    PicturePtr pic = ListboxTest::Render(l);
    auto colour = [&](int64_t r, int c) {
        int x, y, w, h;
        l.CellBounds(r, c, x, y, w, h);
        return pic->Pixel(x + w - 3, y + 2).RGB();
    };
    EXPECT_EQ(colour(2, 1), Listbox::HighlightColor().RGB());
    EXPECT_NE(colour(2, 0), Listbox::HighlightColor().RGB());
}

TEST(ListboxGrid, KeysMoveTheCellCursorAndReturnOrF2AskToEdit) {
    Grid g(60);
    Listbox& l = *g.list;
    std::vector<Cell> edits;
    l.EditKey = [&](int64_t r, int c) { edits.push_back({r, c}); };
    ListboxTest::ClickCell(l, 0, 0);
    struct Step {
        const char* keys;
        Cell cursor;
    };
    const Step steps[] = {
        {"Right", {0, 1}},     {"Down", {1, 1}},    {"Down", {2, 1}}, {"Left", {2, 0}},
        {"Up", {1, 0}},        {"End", {1, 2}},     {"Home", {1, 0}}, {"Ctrl+End", {59, 2}},
        {"Ctrl+Home", {0, 0}}, {"PgDown", {-1, 0}}, {"PgUp", {0, 0}},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.keys);
        ASSERT_TRUE(SimulatedInput::KeyCombination(l, s.keys));
        if (s.cursor.first < 0) {
            EXPECT_GT(l.ListIndex(), 5); // a page further down
            EXPECT_EQ(l.CursorColumn(), 0);
        } else {
            EXPECT_EQ(g.Cursor(), s.cursor);
        }
    }
    SimulatedInput::KeyCombination(l, "Shift+Down");
    SimulatedInput::KeyCombination(l, "Shift+Right");
    EXPECT_EQ(l.SelectedRows(), (std::vector<int64_t>{0, 1}));
    EXPECT_EQ(l.SelectedColumns(), (std::vector<int>{0, 1}));
    // Shift+Space widens the block to whole rows.
    SimulatedInput::KeyCombination(l, "Shift+Space");
    EXPECT_EQ(l.SelectedColumns(), (std::vector<int>{0, 1, 2}));
    SimulatedInput::KeyCombination(l, "Return");
    SimulatedInput::KeyCombination(l, "Down");
    SimulatedInput::KeyCombination(l, "F2");
    EXPECT_EQ(edits, (std::vector<Cell>{{1, 1}, {2, 1}}));
    EXPECT_FALSE(l.IsEditing());
}

// A text field, the grid and another field, in that order in the window.
struct FieldsAroundGrid {
    std::shared_ptr<Window> window = std::make_shared<Window>();
    std::shared_ptr<TextField> before = std::make_shared<TextField>();
    std::shared_ptr<Listbox> list = std::make_shared<Listbox>();
    std::shared_ptr<TextField> after = std::make_shared<TextField>();
    explicit FieldsAroundGrid(bool cellSelection) {
        window->SetBounds(40, 40, 420, 340);
        window->AddControl(before);
        before->SetBounds(0, 0, 100, 22);
        window->AddControl(list);
        list->SetBounds(0, 30, 400, 250);
        window->AddControl(after);
        after->SetBounds(0, 290, 100, 22);
        list->SetColumnCount(3);
        list->SetHasHeading(true);
        list->SetCellSelection(cellSelection);
        for (int r = 0; r < 5; ++r)
            list->AddRow({"a", "b", "c"});
        window->Show();
        list->SetFocus();
        SimulatedInput::ProcessEvents();
    }
    ~FieldsAroundGrid() { window->CloseWindow(); }
    Control* Focused() const { return Control::FocusedControl(); }
};

// Counts the presses of a key that reach a widget (the window's own).
struct KeyWatch : QObject {
    int key;
    Qt::KeyboardModifiers modifiers;
    int seen = 0;
    KeyWatch(QWidget* w, int k, Qt::KeyboardModifiers m) : key(k), modifiers(m) {
        w->installEventFilter(this);
    }
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::KeyPress) {
            auto* k = static_cast<QKeyEvent*>(e);
            // Shift+Tab comes as Backtab from some keyboards, as Tab from others.
            const bool tab = key == Qt::Key_Backtab && k->key() == Qt::Key_Tab;
            if ((k->key() == key || tab) && k->modifiers() == modifiers)
                ++seen;
        }
        return false;
    }
};

TEST(ListboxGrid, TabWalksTheRowAndLeavesAtItsEndsForTheNextControl) {
    FieldsAroundGrid f(true);
    Listbox& l = *f.list;
    ListboxTest::ClickCell(l, 1, 0);
    const std::pair<const char*, Cell> walk[] = {{"Tab", {1, 1}}, {"Tab", {1, 2}}};
    for (const auto& [key, cell] : walk) {
        ASSERT_TRUE(SimulatedInput::KeyCombination(l, key));
        EXPECT_EQ(f.Focused(), &l);
        EXPECT_EQ(std::make_pair(l.ListIndex(), l.CursorColumn()), cell);
        EXPECT_EQ(l.SelectedColumns(), std::vector<int>{cell.second});
    }
    // At the row's last cell Tab goes on to the next control.
    SimulatedInput::KeyCombination(l, "Tab");
    ASSERT_TRUE(GuiTest::WaitUntil([&] { return f.Focused() == f.after.get(); }));
    // Back in the grid, Shift+Tab walks back and leaves at the first cell.
    l.SetFocus();
    ASSERT_TRUE(GuiTest::WaitUntil([&] { return f.Focused() == &l; }));
    for (int column : {1, 0}) {
        SimulatedInput::KeyCombination(l, "Shift+Tab");
        EXPECT_EQ(f.Focused(), &l);
        EXPECT_EQ(l.CursorColumn(), column);
    }
    SimulatedInput::KeyCombination(l, "Shift+Tab");
    ASSERT_TRUE(GuiTest::WaitUntil([&] { return f.Focused() == f.before.get(); }));
    EXPECT_EQ(l.ListIndex(), 1);

    // A list without a cell cursor is left at once.
    FieldsAroundGrid rows(false);
    rows.list->SetListIndex(2);
    SimulatedInput::KeyCombination(*rows.list, "Tab");
    ASSERT_TRUE(GuiTest::WaitUntil([&] { return rows.Focused() == rows.after.get(); }));
    EXPECT_EQ(rows.list->ListIndex(), 2);
}

TEST(ListboxGrid, TheWindowsTabKeysGoThroughTheGridAndItsOpenCell) {
    FieldsAroundGrid f(true);
    Listbox& l = *f.list;
    ListboxTest::ClickCell(l, 1, 1);
    QWidget* top = l.NativeWidget()->window();
    struct Key {
        const char* keys;
        int key;
        Qt::KeyboardModifiers modifiers;
    } keys[] = {
        {"Ctrl+Tab", Qt::Key_Tab, Qt::ControlModifier},
        {"Ctrl+Shift+Tab", Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier},
        {"Ctrl+PgDown", Qt::Key_PageDown, Qt::ControlModifier},
        {"Ctrl+PgUp", Qt::Key_PageUp, Qt::ControlModifier},
    };
    std::vector<Cell> cellTabs;
    l.CellKeyDown = [&](int64_t r, int c, const std::string& key) {
        if (key == std::string(1, Keys::Tab))
            cellTabs.push_back({r, c});
        return false;
    };
    for (const Key& k : keys) {
        SCOPED_TRACE(k.keys);
        KeyWatch watch(top, k.key, k.modifiers);
        // On the cell cursor: the grid takes none of them.
        SimulatedInput::KeyCombination(l, k.keys);
        EXPECT_EQ(watch.seen, 1);
        EXPECT_EQ(f.Focused(), &l);
        EXPECT_EQ(std::make_pair(l.ListIndex(), l.CursorColumn()), Cell(1, 1));
        // In an open cell: the editor stays where it is, open.
        l.EditCell(1, 1);
        ASSERT_TRUE(l.IsEditing());
        QWidget* editor = l.NativeCellEditor();
        ASSERT_NE(editor, nullptr);
        QKeyEvent press(QEvent::KeyPress, k.key, k.modifiers);
        QApplication::sendEvent(editor, &press);
        EXPECT_EQ(watch.seen, 2);
        EXPECT_TRUE(l.IsEditing());
        EXPECT_EQ(l.EditingColumn(), 1);
        l.EndEditing(false);
    }
    EXPECT_TRUE(cellTabs.empty());
}

TEST(ListboxGrid, AContextualClickOutsideTheBlockPutsTheCursorOnItsCell) {
    Grid g;
    Listbox& l = *g.list;
    std::vector<Cell> shown;
    l.ConstructContextualMenu = [&](const MenuItemPtr& base, int, int) {
        shown.push_back({l.ListIndex(), l.CursorColumn()});
        base->Append(MenuItem::Create("Item"));
        return true;
    };
    MenuItem::SetPopUpChooserForTesting([](MenuItem&, int, int) { return MenuItemPtr(); });
    ListboxTest::ClickCell(l, 2, 0);
    ListboxTest::ClickCellWith(l, 4, 1, true, false);
    // Inside the block: the block stays.
    ListboxTest::ClickCell(l, 3, 1, 3, 3, true);
    EXPECT_EQ(l.SelectedRows(), (std::vector<int64_t>{2, 3, 4}));
    EXPECT_EQ(l.SelectedColumns(), (std::vector<int>{0, 1}));
    // Outside it: the cell alone, and an edit open elsewhere ends (kept).
    l.EditCell(0, 0);
    ListboxTest::TypeText(l, "typed");
    ListboxTest::ClickCell(l, 6, 2, 3, 3, true);
    MenuItem::SetPopUpChooserForTesting(nullptr);
    EXPECT_FALSE(l.IsEditing());
    EXPECT_EQ(l.Cell(0, 0), "typed");
    EXPECT_EQ(l.SelectedRows(), std::vector<int64_t>{6});
    EXPECT_EQ(l.SelectedColumns(), std::vector<int>{2});
    EXPECT_EQ(shown, (std::vector<Cell>{{4, 1}, {6, 2}}));
}

TEST(ListboxGrid, ADoubleClickOnAHeadingsEdgeSizesTheColumnToItsWidestValueInView) {
    Grid g(0);
    Listbox& l = *g.list;
    l.SetColumnsResizable(true);
    l.SetColumnWidths("40,40,40");
    const std::string wide = "a value wide enough to be cut short at forty pixels";
    l.AddRow({"x", wide, "y"});
    l.AddStyledRow({"NULL", "NULL", "NULL"},
                   {Listbox::StyleNull, Listbox::StyleNull, Listbox::StyleNull},
                   {"NULL", "NULL", "NULL"});
    for (int r = 0; r < 200; ++r)
        l.AddRow({"x", "short", "y"});
    // Far below the view: not what the column is sized to.
    l.SetCell(199, 1, wide + wide);
    SimulatedInput::ProcessEvents();
    QFont font = l.NativeWidget()->font();
    const int wideWidth = QFontMetrics(font).horizontalAdvance(QString::fromStdString(wide));
    ListboxTest::DoubleClickHeadingEdge(l, 1);
    EXPECT_GE(l.ColumnPixelWidth(1), wideWidth + 8);
    EXPECT_LE(l.ColumnPixelWidth(1), wideWidth + 12);
    EXPECT_EQ(l.ColumnWidth(1), std::to_string(l.ColumnPixelWidth(1)));
    // A column of NULL and short values: the italic NULL drawn whole.
    font.setItalic(true);
    const int nullWidth = QFontMetrics(font).horizontalAdvance("NULL");
    ListboxTest::DoubleClickHeadingEdge(l, 0);
    EXPECT_GE(l.ColumnPixelWidth(0), nullWidth + 8);
    EXPECT_EQ(l.ColumnPixelWidth(2), 40);
}

} // namespace
