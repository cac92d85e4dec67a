// The rename dialog: what it gives back for each way of closing it.
#include "dialogs/RenameTableWindow.h"
#include "DialogTestSupport.h"

namespace {

// Closes the rename dialog in each way the switch knows and compares its open state, Cancelled and
// TableName() with the expected results. Each case starts from a fresh window, sets the name, may
// type over it and then closes. A second test resizes the window and checks the places of its
// controls.
class RenameTableWindowTest : public DialogTest {};

TEST_F(RenameTableWindowTest, ResultsForEachWayOfClosing) {
    enum How { Button, Return, Escape, CancelButton, CloseBoxPress };
    struct Case {
        const char* label;
        const char* typed; // nullptr: the field is left as it is
        How how;
        bool cancelled;
        std::string name;
    } cases[] = {
        {"unchanged", nullptr, Button, false, "Albums"},
        {"typed, Rename", "Records", Button, false, "Records"},
        {"typed, Return", "Records", Return, false, "Records"},
        {"blanks kept", "  Old Records ", Button, false, "  Old Records "},
        {"emptied", "", Button, false, ""},
        {"Escape", "Records", Escape, true, "Albums"},
        {"Cancel", "Records", CancelButton, true, "Albums"},
        // The close box confirms nothing: it counts as Cancel.
        {"close box", "Records", CloseBoxPress, true, "Albums"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        auto w = Shown(Window::New<RenameTableWindow>());
        EXPECT_EQ(w->TableName(), "");
        w->SetTableName("Albums");
        EXPECT_EQ(w->OKCancelControl1()->LeftButton()->Caption(), "Rename");
        EXPECT_EQ(w->NameField()->Text(), "Albums");
        // The whole name is selected, so typing replaces it.
        EXPECT_EQ(w->NameField()->SelStart(), 0);
        EXPECT_EQ(w->NameField()->SelLength(), 6);
        if (c.typed)
            w->NameField()->TypeText(c.typed);
        // Return and Escape are sent to this field, and the unchanged case types nothing, so every
        // case puts the focus here first.
        w->NameField()->SetFocus();
        switch (c.how) {
        case Button:
            GuiTest::Click(*w->OKCancelControl1()->LeftButton());
            break;
        case Return:
            SimulatedInput::Key(*w->NameField(), "\r");
            break;
        case Escape:
            SimulatedInput::Key(*w->NameField(), "\x1b");
            break;
        case CancelButton:
            GuiTest::Click(*w->OKCancelControl1()->RightButton());
            break;
        case CloseBoxPress:
            CloseBox(*w);
            break;
        }
        EXPECT_FALSE(w->IsOpen());
        // "Records" typed and then cancelled gives back "Albums", the same name as the unchanged
        // case, so a caller can tell the two apart by Cancelled alone.
        EXPECT_EQ(w->Cancelled, c.cancelled);
        // An emptied field comes back as "" with Cancelled false, so a caller has to expect an
        // empty name from a confirmed dialog.
        EXPECT_EQ(w->TableName(), c.name);
    }
}

TEST_F(RenameTableWindowTest, OnlyTheNameFieldWidensWithTheWindow) {
    auto w = Shown(Window::New<RenameTableWindow>());
    w->SetBounds(w->Left(), w->Top(), 625, 121);
    GuiTest::ProcessEvents();
    EXPECT_EQ(w->NameField()->Width(), 388);
    EXPECT_EQ(w->StaticText1()->Left(), 20);
    EXPECT_EQ(w->OKCancelControl1()->Left(), 413);
    EXPECT_EQ(w->OKCancelControl1()->Top(), 67);
}

} // namespace
