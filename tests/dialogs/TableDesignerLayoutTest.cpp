// The table designer's layout through its real widgets, at the size it
// opens with and at the size a 1400 x 900 screen at scale 2 leaves it (700 x
// 450 in layout pixels); the suite runs once more under QT_SCALE_FACTOR=2
// on such a screen (tests/CMakeLists.txt). The window's closing buttons
// come last in the tab order and sit at the bottom right, the column
// commands sit with the column list, and no control is cut: each lies
// inside its container, none covers another, and every caption fits.
#include "DialogTestSupport.h"
#include "dialogs/ColumnEditorWindow.h"
#include "dialogs/ExportDataWindow.h"
#include "dialogs/ImportCSVWindow.h"
#include "dialogs/PreferencesWindow.h"
#include "dialogs/RenameTableWindow.h"
#include "dialogs/ReportWindow.h"
#include "dialogs/TableDesignerWindow.h"
#include "dialogs/ViewEditorWindow.h"
#include "pages/CreateIndexWindow.h"
#include "platform/gui/BevelButton.h"
#include "platform/gui/CheckBox.h"
#include "platform/gui/Label.h"
#include "platform/gui/PushButton.h"
#include "platform/gui/Screen.h"

#include <cstdlib>

namespace {

struct Box {
    int left, top, right, bottom;
};

// The control's place in its window's content area.
Box InWindow(const Control& c) {
    Box b{c.Left(), c.Top(), c.Left() + c.Width(), c.Top() + c.Height()};
    for (const Control* p = c.Parent(); p && p->Parent(); p = p->Parent()) {
        b.left += p->Left();
        b.right += p->Left();
        b.top += p->Top();
        b.bottom += p->Top();
    }
    return b;
}

bool Overlap(const Control& a, const Control& b) {
    return a.Left() < b.Left() + b.Width() && b.Left() < a.Left() + a.Width() &&
           a.Top() < b.Top() + b.Height() && b.Top() < a.Top() + a.Height();
}

// Every control inside the container, recursively, as it is shown: within
// the container, clear of its siblings (the list and the bar under it meet
// by design), its caption whole.
void ExpectNothingCut(const Control& container, int width, int height, int& captions) {
    std::vector<const Control*> shown;
    for (const ControlPtr& c : container.Controls())
        if (c->Visible())
            shown.push_back(c.get());
    for (const Control* c : shown) {
        SCOPED_TRACE(c->Name);
        EXPECT_GE(c->Left(), 0);
        EXPECT_GE(c->Top(), 0);
        EXPECT_LE(c->Left() + c->Width(), width);
        EXPECT_LE(c->Top() + c->Height(), height);
        for (const Control* other : shown) {
            bool listAndBar = (c->Name == "ColumnList" && other->Name == "TableActionBar") ||
                              (c->Name == "TableActionBar" && other->Name == "ColumnList");
            // The view editor's label box reaches under its name field; its
            // text ("View Name:") ends well before the field.
            bool labelAndField = (c->Name == "Label1" && other->Name == "ViewNameField") ||
                                 (c->Name == "ViewNameField" && other->Name == "Label1");
            if (other != c && !listAndBar && !labelAndField) {
                EXPECT_FALSE(Overlap(*c, *other)) << "covers " << other->Name;
            }
        }
        auto* self = const_cast<Control*>(c);
        if (dynamic_cast<PushButton*>(self) || dynamic_cast<BevelButton*>(self) ||
            dynamic_cast<CheckBox*>(self)) {
            GuiTest::CaptionFit fit = GuiTest::CaptionFitOf(*self);
            if (fit.text > 0) {
                ++captions;
                EXPECT_LE(fit.text, fit.room) << "the caption is wider than its place";
            }
        }
        ExpectNothingCut(*c, c->Width(), c->Height(), captions);
    }
}

class TableDesignerLayout : public DialogTest {};

TEST_F(TableDesignerLayout, ClosingButtonsLastAndNothingCut) {
    OpenDatabase({"CREATE TABLE items (id INTEGER PRIMARY KEY, name TEXT, qty INTEGER)"});
    const char* scale = std::getenv("QT_SCALE_FACTOR");
    const bool scaled = scale && std::string(scale) == "2";
    for (bool small : {false, true}) {
        SCOPED_TRACE(small ? "700 x 450" : "as it opens");
        auto w = Window::New<TableDesignerWindow>(mController);
        w->SetTable(Object("items"));
        Shown(w);
        if (scaled) {
            // The screen is 700 x 450 in layout pixels: the window was
            // fitted into it.
            EXPECT_LE(w->Width(), 700);
            EXPECT_LE(w->Height(), 450);
        }
        if (small) {
            w->SetBounds(w->Left(), w->Top(), 700, 450);
            GuiTest::WaitUntil([&] { return w->Width() == 700 && w->Height() == 450; });
        }
        const int width = w->Width(), height = w->Height();
        int captions = 0;
        ExpectNothingCut(*w, width, height, captions);
        EXPECT_EQ(captions, 11) << "the buttons and check boxes with a caption";

        // The pair of closing buttons ends the tab order (inside the pair
        // the cancel button comes first, as in every dialog's pair).
        auto alter = w->OKCancelControl1()->LeftButton();
        auto cancel = w->OKCancelControl1()->RightButton();
        EXPECT_EQ(alter->Caption(), "Alter");
        EXPECT_EQ(cancel->Caption(), "Cancel");
        std::vector<Control*> order = GuiTest::TabOrder(*w);
        ASSERT_GE(order.size(), 2u);
        EXPECT_EQ(order[order.size() - 2], cancel.get()) << order[order.size() - 2]->Name;
        EXPECT_EQ(order.back(), alter.get()) << order.back()->Name;

        // They sit at the bottom right: no control reaches lower or further
        // right, Alter left of Cancel on one line.
        Box a = InWindow(*alter), c = InWindow(*cancel);
        EXPECT_EQ(a.top, c.top);
        EXPECT_LT(a.right, c.left);
        EXPECT_GE(c.right, width - 30);
        EXPECT_GE(c.bottom, height - 30);
        std::function<void(const Control&)> notBelow = [&](const Control& parent) {
            for (const ControlPtr& child : parent.Controls()) {
                if (child.get() == w->OKCancelControl1().get() || !child->Visible())
                    continue;
                Box b = InWindow(*child);
                EXPECT_LE(b.bottom, c.bottom) << child->Name << " reaches below Cancel";
                EXPECT_LE(b.right, c.right) << child->Name << " reaches right of Cancel";
                notBelow(*child);
            }
        };
        notBelow(*w);

        // The column commands sit between the list (with its bar) and the
        // Add Column group, and come right after the list in the tab order.
        Box bar = InWindow(*w->TableActionBar()), group = InWindow(*w->GroupBox1());
        std::vector<Control*> commands = {w->EditColumnButton().get(),  w->DropColumnButton().get(),
                                          w->MoveUpButton().get(),      w->MoveDownButton().get(),
                                          w->WithoutRowidCheck().get(), w->StrictCheck().get(),
                                          w->SQLButton().get()};
        for (Control* command : commands) {
            Box b = InWindow(*command);
            EXPECT_GE(b.top, bar.bottom) << command->Name;
            EXPECT_LE(b.bottom, group.top) << command->Name;
        }
        auto list = std::find(order.begin(), order.end(), w->ColumnList().get());
        ASSERT_NE(list, order.end());
        std::vector<Control*> after;
        for (auto it = list + 1; it != order.end() && after.size() < commands.size(); ++it)
            if (*it != w->TableActionBar().get())
                after.push_back(*it);
        EXPECT_EQ(after, commands);
        w->CloseWindow(true);
    }
}

// The column editor the designer opens: the same rules.
TEST_F(TableDesignerLayout, ColumnEditorNothingCut) {
    ColumnDef c;
    c.Name = "total";
    c.Type = "REAL";
    c.Generated = "price * qty";
    auto w = Shown(Window::New<ColumnEditorWindow>(c));
    int captions = 0;
    ExpectNothingCut(*w, w->Width(), w->Height(), captions);
    EXPECT_EQ(captions, 7) << "the buttons and check boxes with a caption";
    std::vector<Control*> order = GuiTest::TabOrder(*w);
    ASSERT_GE(order.size(), 2u);
    EXPECT_EQ(order[order.size() - 2], w->OKCancelControl1()->RightButton().get());
    EXPECT_EQ(order.back(), w->OKCancelControl1()->LeftButton().get());
    Box cancel = InWindow(*w->OKCancelControl1()->RightButton());
    for (const ControlPtr& child : w->Controls())
        if (child != w->OKCancelControl1()) {
            EXPECT_LE(InWindow(*child).bottom, cancel.top) << child->Name;
        }
    w->CloseWindow(true);
}

class PreferencesLayout : public DialogTest {};

// The Preferences window: nothing cut or covered, no label cut, at scale 1
// and (in the second run of the suite) at scale 2.
TEST_F(PreferencesLayout, NothingCut) {
    auto w = Shown(Window::New<PreferencesWindow>());
    w->ShowPreferences();
    int captions = 0;
    ExpectNothingCut(*w, w->Width(), w->Height(), captions);
    EXPECT_EQ(captions, 9) << "the two buttons and seven check boxes";
    for (const ControlPtr& c : w->Controls())
        if (auto* label = dynamic_cast<Label*>(c.get())) {
            EXPECT_EQ(GuiTest::TextCutOff(*label), 0) << label->Name;
        }
    std::vector<Control*> order = GuiTest::TabOrder(*w);
    ASSERT_GE(order.size(), 2u);
    EXPECT_EQ(order.back(), w->OKButton().get());
    w->CloseWindow(true);
}

// Every dialog as it opens, at scale 1 and (in the suite's other runs) at
// scales 2 and 1.5 on a 1400 x 900 screen: it lies in the screen's
// available area, shrunk where it was taller or wider, and nothing in it
// is cut or covered.
class WindowsFit : public DialogTest {};

TEST_F(WindowsFit, EveryDialogFitsItsScreenAndNothingIsCut) {
    OpenDatabase({"CREATE TABLE items (id INTEGER PRIMARY KEY, name TEXT, qty INTEGER)",
                  "CREATE VIEW names AS SELECT name FROM items"});
    const FolderItem csv = mFolder.Child("rows.csv");
    ASSERT_TRUE(Files::WriteAtomically(csv, "id,name\n1,one\n2,two\n"));
    const struct {
        const char* name;
        std::function<std::shared_ptr<Window>()> make;
    } windows[] = {
        {"Preferences",
         [] {
             auto w = Window::New<PreferencesWindow>();
             w->ShowPreferences();
             return w;
         }},
        {"Rename", [] { return Window::New<RenameTableWindow>(); }},
        {"Column editor", [] { return Window::New<ColumnEditorWindow>(ColumnDef{}); }},
        {"View editor",
         [this] {
             return Window::New<ViewEditorWindow>(mController,
                                                  "CREATE VIEW names AS SELECT name FROM items");
         }},
        {"Export",
         [] {
             return Window::New<ExportDataWindow>(ExportDataWindow::Kind::TablesAsCSV,
                                                  std::vector<std::string>{"items"},
                                                  std::vector<std::string>{"items"});
         }},
        {"Import",
         [&] { return Window::New<ImportCSVWindow>(csv, std::vector<std::string>{"items"}); }},
        {"Report", [] { return Window::New<ReportWindow>(); }},
        {"Create index",
         [] {
             return Window::New<CreateIndexWindow>("items",
                                                   std::vector<std::string>{"id", "name", "qty"});
         }},
    };
    const Screen screen = Screen::At(0);
    for (const auto& entry : windows) {
        SCOPED_TRACE(entry.name);
        std::shared_ptr<Window> w = Shown(entry.make());
        GuiTest::WaitUntil([&] { return w->IsVisible(); });
        EXPECT_GE(w->Left(), screen.AvailableLeft);
        EXPECT_GE(w->Top(), screen.AvailableTop);
        EXPECT_LE(w->Left() + w->Width(), screen.AvailableLeft + screen.AvailableWidth);
        EXPECT_LE(w->Top() + w->Height(), screen.AvailableTop + screen.AvailableHeight);
        int captions = 0;
        ExpectNothingCut(*w, w->Width(), w->Height(), captions);
        for (const ControlPtr& c : w->Controls())
            if (auto* label = dynamic_cast<Label*>(c.get())) {
                EXPECT_EQ(GuiTest::TextCutOff(*label), 0) << label->Name << " " << label->Text();
            }
        w->CloseWindow(true);
    }
}

} // namespace
