// The controls the schema dialogs use: the editable combo box, the group
// box, the list box with check-box columns, and the text field's keys and
// selection.
#include "platform/gui/CheckBoxListbox.h"
#include "platform/gui/ComboBox.h"
#include "platform/gui/GroupBox.h"
#include "platform/gui/PushButton.h"
#include "platform/gui/TextField.h"
#include "platform/gui/Window.h"
#include "testkit/GuiTestSupport.h"
#include "testkit/ListboxDrivers.h"
#include "testkit/SimulatedInput.h"

#include <QAccessible>
#include <QTableView>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A shown window whose default button counts its presses.
struct Host {
    std::shared_ptr<Window> window = std::make_shared<Window>();
    std::shared_ptr<PushButton> ok = std::make_shared<PushButton>();
    int presses = 0;
    Host() {
        window->SetBounds(50, 50, 400, 300);
        window->AddControl(ok);
        ok->SetBounds(300, 260, 80, 20);
        ok->SetDefault(true);
        // The handler holds this, so a Host must stay at one address while its button can be
        // pressed; the tests keep it as a local and never copy it.
        ok->Action = [this] { ++presses; };
    }
    // Kept apart from the constructor so that a test can add and set up its controls first.
    // Pending events are run before the test sends any input.
    void Show() {
        window->Show();
        GuiTest::ProcessEvents();
    }
    // Runs also when an ASSERT leaves the test early, so no window stays open for the next test.
    ~Host() {
        window->CloseWindow();
        GuiTest::ProcessEvents();
    }
};

TEST(DialogControls, ComboBoxIsEditableAndItsKeyDownCanTakeReturn) {
    Host h;
    auto box = std::make_shared<ComboBox>();
    h.window->AddControl(box);
    box->SetBounds(10, 10, 150, 22);
    // The properties are set by name, and the line ends in InitialValue separate the four choices.
    Layout::Apply(*box, {{"InitialValue", Layout::Str("TEXT\nINTEGER\nFLOAT\nBLOB")},
                         {"ListIndex", Layout::Int(0)}});
    EXPECT_EQ(box->ListCount(), 4);
    EXPECT_EQ(box->Text(), "TEXT");
    EXPECT_EQ(box->ListIndex(), 0);
    box->SetListIndex(3);
    EXPECT_EQ(box->Text(), "BLOB");
    // Any text can be typed; it is not completed from the choices.
    box->TypeText("INT");
    EXPECT_EQ(box->Text(), "INT");
    // Typing gives up the choice of row 3 made above, even though "INT" begins one of the rows.
    EXPECT_EQ(box->ListIndex(), -1);
    box->SetText("VARCHAR(20)");
    EXPECT_EQ(box->Text(), "VARCHAR(20)");

    std::vector<std::string> keys;
    // Captured by reference, so the one handler can be switched from taking Return to letting it
    // pass.
    bool take = true;
    box->KeyDown = [&](const std::string& key) {
        keys.push_back(key);
        return take && key == "\r";
    };
    h.Show();
    box->SetFocus();
    // Taken: the default button is not pressed, and the typed text is not
    // added as a choice. Each key reaches KeyDown once.
    SimulatedInput::Key(*box, "\r");
    GuiTest::PressKeys(*h.window, "Return");
    EXPECT_EQ(h.presses, 0);
    // One Return was sent to the box and one through the window, hence two entries; a key reported
    // twice would make three.
    EXPECT_EQ(keys, (std::vector<std::string>{"\r", "\r"}));
    EXPECT_EQ(box->ListCount(), 4);
    EXPECT_EQ(box->Text(), "VARCHAR(20)");
    // Not taken, Return goes on to the default button.
    take = false;
    keys.clear();
    GuiTest::PressKeys(*h.window, "Return");
    EXPECT_EQ(h.presses, 1);
    // The handler is still asked first and hears the key once; only its false answer lets Return
    // reach the default button.
    EXPECT_EQ(keys, (std::vector<std::string>{"\r"}));
}

TEST(DialogControls, TextFieldKeyDownAndSelection) {
    Host h;
    auto field = std::make_shared<TextField>();
    h.window->AddControl(field);
    field->SetBounds(10, 40, 150, 22);
    field->SetText("Albums");
    field->SetSelStart(0);
    field->SetSelLength(6);
    EXPECT_EQ(field->SelStart(), 0);
    EXPECT_EQ(field->SelLength(), 6);
    // The start is set before the length. From 2, three characters of "Albums" are "bum", the same
    // part that is replaced further down.
    field->SetSelStart(2);
    field->SetSelLength(3);
    EXPECT_EQ(field->SelStart(), 2);
    EXPECT_EQ(field->SelLength(), 3);

    h.Show();
    field->SetFocus();
    SimulatedInput::Key(*field, "\r"); // unhandled: the default button
    EXPECT_EQ(h.presses, 1);
    std::string seen;
    field->KeyDown = [&](const std::string& key) {
        seen += key;
        return key == "x" || key == "\r";
    };
    GuiTest::PressKeys(*h.window, "Return");
    // Selects "bum" again so that each key's effect shows in the text. The taken x leaves "Albums"
    // with its selection, then y turns it into "Al" + "y" + "s".
    field->SetSelStart(2);
    field->SetSelLength(3);
    SimulatedInput::Key(*field, "x");
    SimulatedInput::Key(*field, "y");
    // Still the one press from before the handler was set: the Return it took added none.
    EXPECT_EQ(h.presses, 1);
    EXPECT_EQ(seen, "\rxy");
    EXPECT_EQ(field->Text(), "Alys"); // y replaced the selection, x was taken
}

TEST(DialogControls, GroupBoxHoldsControlsThatFollowItsSize) {
    Host h;
    auto group = std::make_shared<GroupBox>();
    h.window->AddControl(group);
    group->SetBounds(20, 100, 300, 90);
    group->SetCaption("Add Column");
    group->LockRight = group->LockBottom = true;
    auto field = std::make_shared<TextField>();
    group->AddControl(field);
    field->SetBounds(11, 57, 100, 22);
    auto right = std::make_shared<TextField>();
    group->AddControl(right);
    right->SetBounds(150, 57, 100, 22);
    right->LockRight = true;
    h.Show();
    EXPECT_EQ(group->Caption(), "Add Column");
    EXPECT_EQ(field->Parent(), group.get());
    // The window grows by 100 across. The group, locked to the right, goes from 300 to 400, and
    // passes the 100 on to the locked field, from 100 to 200; the unlocked field keeps its place.
    h.window->SetBounds(50, 50, 500, 340);
    GuiTest::ProcessEvents();
    EXPECT_EQ(group->Width(), 400);
    EXPECT_EQ(field->Left(), 11);
    EXPECT_EQ(right->Width(), 200);
    EXPECT_TRUE(field->Visible());
}

TEST(DialogControls, CheckBoxColumnsToggleDrawAndMoveWithTheirRows) {
    Host h;
    auto list = std::make_shared<CheckBoxListbox>();
    h.window->AddControl(list);
    list->SetBounds(10, 10, 360, 200);
    list->SetColumnCount(3);
    list->SetHasHeading(true);
    list->SetColumnType(1, CheckBoxListbox::TypeCheckbox);
    for (const char* name : {"a", "b", "c"})
        list->AddRow(name);
    // Ticked before CellAction is set, so the log below holds clicks only. This is row "c", whose
    // tick is followed when the first row goes.
    list->SetCellCheck(2, 1, true);
    std::vector<std::pair<int64_t, int>> actions;
    list->CellAction = [&](int64_t row, int column) { actions.emplace_back(row, column); };
    h.Show();

    ListboxTest::ClickCell(*list, 0, 1);
    EXPECT_TRUE(list->CellCheck(0, 1));
    // The click on the tick also selects its row.
    EXPECT_EQ(list->ListIndex(), 0);
    ListboxTest::ClickCell(*list, 0, 1);
    EXPECT_FALSE(list->CellCheck(0, 1));
    // A plain column is not a check box.
    ListboxTest::ClickCell(*list, 1, 0);
    EXPECT_FALSE(list->CellCheck(1, 0));
    // The two clicks on the check box column are reported, the tick and the untick alike; the
    // click on the plain column is not.
    EXPECT_EQ(actions, (std::vector<std::pair<int64_t, int>>{{0, 1}, {0, 1}}));

    // The state goes with its row.
    list->RemoveRow(0);
    // With "a" gone, "b" is row 0 and still clear, while "c" has moved from row 2 to row 1 and
    // brought its tick along.
    EXPECT_FALSE(list->CellCheck(0, 1));
    EXPECT_TRUE(list->CellCheck(1, 1));

    // A ticked box draws dark pixels inside it; a clear one has none, and
    // neither shows its stored text.
    list->SetListIndex(-1);
    PicturePtr shot = ListboxTest::Render(*list);
    // Counts the pixels with red below 80 in a strip ten wide, from x + 5 to x + 14, over the full
    // height of the row. Red alone will do, as a black or dark grey mark is low in all three
    // colours.
    auto darkIn = [&](int64_t row) {
        int x, y, w, hgt;
        list->CellBounds(row, 1, x, y, w, hgt);
        int dark = 0;
        for (int px = x + 5; px < x + 15; ++px)
            for (int py = y; py < y + hgt; ++py)
                if (shot->Pixel(px, py).Red < 80)
                    ++dark;
        return dark;
    };
    EXPECT_GT(darkIn(1), 4);
    // Zero here also shows that the outline of an empty box does not count as dark, so the pixels
    // found in the other row come from its tick.
    EXPECT_EQ(darkIn(0), 0);
}

TEST(DialogControls, SpaceTogglesTheSelectedRowsTickWhichAScreenReaderHearsAsItsState) {
    Host h;
    auto list = std::make_shared<CheckBoxListbox>();
    h.window->AddControl(list);
    list->SetBounds(10, 10, 360, 200);
    list->SetColumnCount(3);
    list->SetColumnType(1, CheckBoxListbox::TypeCheckbox);
    for (const char* name : {"a", "b"})
        list->AddRow(name);
    // Row 0 starts ticked so that a Space acting on the wrong row, or on every row, would be
    // noticed.
    list->SetCellCheck(0, 1, true);
    std::vector<std::pair<int64_t, int>> actions;
    list->CellAction = [&](int64_t row, int column) { actions.emplace_back(row, column); };
    h.Show();
    list->SetFocus();
    list->SetListIndex(1);

    EXPECT_TRUE(SimulatedInput::Key(*list, " "));
    EXPECT_TRUE(list->CellCheck(1, 1));
    EXPECT_TRUE(SimulatedInput::Key(*list, " "));
    EXPECT_FALSE(list->CellCheck(1, 1));
    // Both actions name column 1 although no cell was clicked: Space finds the check box column
    // from the selected row alone.
    EXPECT_EQ(actions, (std::vector<std::pair<int64_t, int>>{{1, 1}, {1, 1}}));
    EXPECT_TRUE(list->CellCheck(0, 1)) << "only the selected row's tick moves";

    // The native widget may be the table view itself or a widget that holds it, so both are tried
    // before the accessible table is asked for.
    auto* view = qobject_cast<QTableView*>(list->NativeWidget());
    if (!view)
        view = list->NativeWidget()->findChild<QTableView*>();
    ASSERT_TRUE(view);
    QAccessibleInterface* table = QAccessible::queryAccessibleInterface(view);
    ASSERT_TRUE(table && table->tableInterface());
    for (int64_t row : {0, 1}) {
        SCOPED_TRACE(row);
        QAccessibleInterface* tick = table->tableInterface()->cellAt(int(row), 1);
        ASSERT_TRUE(tick);
        EXPECT_TRUE(tick->state().checkable);
        // Row 0 is ticked and row 1 is clear again after its two toggles, so the loop compares
        // both states.
        EXPECT_EQ(bool(tick->state().checked), list->CellCheck(row, 1));
        EXPECT_EQ(tick->text(QAccessible::Name), QString()) << "not its stored text";
        QAccessibleInterface* plain = table->tableInterface()->cellAt(int(row), 0);
        ASSERT_TRUE(plain);
        EXPECT_FALSE(plain->state().checkable);
        EXPECT_EQ(plain->text(QAccessible::Name).toStdString(), row == 0 ? "a" : "b");
    }
}

} // namespace
