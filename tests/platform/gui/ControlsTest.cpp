// The small standard controls: check box, text field, text area, pop-up
// menu, tab panel, the clipboard and the text output stream.
#include "platform/Exceptions.h"
#include "platform/TextOutputStream.h"
#include "platform/gui/CheckBox.h"
#include "platform/gui/Clipboard.h"
#include "platform/gui/PopupMenu.h"
#include "platform/gui/TabPanel.h"
#include "platform/gui/TextArea.h"
#include "platform/gui/TextField.h"
#include "platform/gui/Window.h"
#include "testkit/GuiTestSupport.h"
#include "testkit/TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/stat.h>

namespace {

// Drives the small controls and the file output stream through their public calls, then checks the
// state, event counts and bytes on disk that result. The control tests count events in lambdas
// over local counters, so an expected total also shows which calls must stay silent. Where a
// window is needed, the control tree is built first, then shown, acted on and closed. The stream
// tests work in a new temporary folder and read files back in binary through one helper, so tabs
// and line ends are compared byte for byte.
std::string ReadFile(const FolderItem& f) {
    std::ifstream in(f.Path(), std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

TEST(Controls, CheckBoxRaisesActionOnlyForTheUsersToggle) {
    auto w = std::make_shared<Window>();
    auto box = std::make_shared<CheckBox>();
    w->AddControl(box);
    box->SetBounds(10, 10, 100, 20);
    box->SetCaption("Limit to ");
    int actions = 0;
    box->Action = [&] { ++actions; };
    w->Show();
    // Ticked by code, which must raise no Action. The click that follows therefore clears the box,
    // so Value is false after a single user toggle.
    box->SetValue(true);
    EXPECT_EQ(actions, 0);
    GuiTest::Click(*box);
    EXPECT_FALSE(box->Value());
    EXPECT_EQ(actions, 1);
    EXPECT_EQ(box->Caption(), "Limit to ");
    w->CloseWindow();
}

TEST(Controls, TextFieldTextAreaAndPopupMenu) {
    TextField field;
    int changes = 0;
    field.TextChanged = [&] { ++changes; };
    field.SetText("50");
    field.TypeText("O'Brien");
    EXPECT_EQ(field.Text(), "O'Brien");
    // One change for SetText and one for TypeText: the seven typed characters count as a single
    // change, and they replace the "50" instead of joining it.
    EXPECT_EQ(changes, 2);

    TextArea area;
    // Read-only is set before the text, which shows that it holds back the user's edits but not
    // the program's own SetText.
    area.SetReadOnly(true);
    area.SetText("CREATE TABLE t(a);\nCREATE INDEX i ON t(a);");
    EXPECT_TRUE(area.HandleMenuAction("EditSelectAll"));
    EXPECT_EQ(area.SelText(), area.Text());
    EXPECT_TRUE(area.HandleMenuAction("EditCopy"));
    EXPECT_EQ(Clipboard::Text(), area.Text());
    // The whole text is still selected here, so if either command edited the area the text would
    // come out empty.
    area.HandleMenuAction("EditClear");
    area.HandleMenuAction("EditCut");
    EXPECT_EQ(area.Text(), "CREATE TABLE t(a);\nCREATE INDEX i ON t(a);");

    PopupMenu menu;
    int menuChanges = 0;
    menu.Change = [&] { ++menuChanges; };
    menu.AddRow("id");
    menu.AddRow("name");
    EXPECT_EQ(menu.ListIndex(), -1); // adding items chooses none
    EXPECT_EQ(menu.Text(), "");
    menu.SetListIndex(1);
    EXPECT_EQ(menu.Text(), "name");
    // With two rows the valid indexes are 0 and 1. An index beyond them clears the choice; it is
    // neither clamped to the last row nor ignored.
    menu.SetListIndex(7);
    EXPECT_EQ(menu.ListIndex(), -1);
    menu.SetListIndex(0);
    menu.DeleteAllRows();
    EXPECT_EQ(menu.ListCount(), 0);
    // The total matches one event each for SetListIndex(1), the out-of-range 7, SetListIndex(0)
    // and DeleteAllRows; the two AddRow calls add none.
    EXPECT_EQ(menuChanges, 4);
}

TEST(Controls, TabPanelShowsOnePageAndItsControlsUseThePanelsCoordinates) {
    auto w = std::make_shared<Window>();
    w->SetBounds(20, 20, 400, 300);
    auto tabs = std::make_shared<TabPanel>();
    w->AddControl(tabs);
    tabs->SetBounds(0, 0, 400, 300);
    tabs->AppendPanel("Columns");
    tabs->AppendPanel("Data");
    auto field = std::make_shared<TextField>();
    field->SetBounds(20, 40, 50, 20);
    tabs->AddToPanel(field, 1);
    int changes = 0;
    tabs->Change = [&] { ++changes; };
    w->Show();
    EXPECT_EQ(tabs->Value(), 0);
    EXPECT_FALSE(tabs->Page(1)->Visible());
    tabs->ClickTab(1);
    EXPECT_EQ(tabs->Value(), 1);
    EXPECT_TRUE(tabs->Page(1)->Visible());
    EXPECT_EQ(changes, 1);
    // The field keeps the 40 it was given, with no tab bar height taken off. The next check ties
    // in with this: the bar must be lower than 40, or it would cover the field.
    EXPECT_EQ(field->Top(), 40);
    EXPECT_LT(tabs->TabHeight(), 40);
    EXPECT_EQ(tabs->Caption(1), "Data");
    w->CloseWindow();
}

TEST(Controls, ChildrenFollowAContainerResizedBeforeItShows) {
    // A page is built at its design size, then given the panel's size while
    // its window is not shown yet; its controls and tab bar must follow.
    auto w = std::make_shared<Window>();
    w->SetBounds(20, 20, 700, 500);
    auto page = std::make_shared<ContainerControl>();
    page->SetBounds(0, 0, 300, 200);
    auto tabs = std::make_shared<TabPanel>();
    page->AddControl(tabs);
    tabs->SetBounds(0, 0, 300, 200); // before it has tabs
    tabs->LockRight = tabs->LockBottom = true;
    tabs->AppendPanel("Columns");
    auto field = std::make_shared<TextField>();
    field->SetBounds(10, 40, 280, 20);
    field->LockRight = true;
    tabs->AddToPanel(field, 0);
    w->AddControl(page);
    // The page grows by 300 across and 250 down. The locked tab panel takes up both, and the field
    // keeps its right margin of 10: 300 - 10 - 280 before, 600 - 10 - 580 after.
    page->SetBounds(0, 0, 600, 450);
    EXPECT_EQ(tabs->Width(), 600);
    EXPECT_EQ(tabs->Height(), 450);
    EXPECT_EQ(field->Width(), 580);
    w->Show();
    // Asked again because showing the window must not apply the growth a second time, which would
    // make the field 880 wide.
    EXPECT_EQ(field->Width(), 580);
    EXPECT_GT(tabs->TabHeight(), 10);
    w->CloseWindow();
}

TEST(Controls, TextOutputStreamReplacesAFileWholeOrNotAtAll) {
    FolderItem dir = TestSupport::NewTempFolder("stream");
    FolderItem f = dir.Child("data.txt");
    { std::ofstream(f.Path()) << "old content that is longer"; }
    auto out = TextOutputStream::Create(f);
    out->WriteLine("a\tb");
    out->WriteLine("");
    EXPECT_EQ(ReadFile(f), "old content that is longer"); // untouched until Close
    out->Close();
    // The new text is 5 bytes and the old one 26, so writing over the old file without cutting it
    // would leave a tail here. The empty WriteLine accounts for the second line end.
    EXPECT_EQ(ReadFile(f), "a\tb\n\n");
    // Released without Close: the old file stays, no temporary is left.
    {
        auto dropped = TextOutputStream::Create(f);
        dropped->WriteLine("half");
    }
    EXPECT_EQ(ReadFile(f), "a\tb\n\n");
    size_t files = 0;
    for (auto& e : std::filesystem::directory_iterator(dir.Path()))
        files += e.is_regular_file();
    EXPECT_EQ(files, 1u);
    // Create itself must throw, both for a folder that does not exist and for a path that is a
    // folder, so the caller learns of it before writing a line.
    EXPECT_THROW(TextOutputStream::Create(dir.Child("missing").Child("x.txt")), IOException);
    EXPECT_THROW(TextOutputStream::Create(dir), IOException);
}

// Exports and saved scripts keep what the user set on the file: its mode,
// and a link stays a link whose target gets the new text.
TEST(Controls, TextOutputStreamKeepsTheModeAndWritesThroughALink) {
    FolderItem dir = TestSupport::NewTempFolder("stream");
    const std::filesystem::path target = dir.Path() / "target.txt";
    const std::filesystem::path link = dir.Path() / "link.txt";
    { std::ofstream(target) << "old"; }
    // New files commonly get a wider mode such as 0644, so a replacement that did not carry the
    // mode over would show in the check below.
    ASSERT_EQ(chmod(target.c_str(), 0600), 0);
    // The link holds a relative name, which counts from the link's own folder and not from the
    // working directory; the stream has to resolve it that way to reach the target.
    std::filesystem::create_symlink("target.txt", link);

    auto out = TextOutputStream::Create(FolderItem(link));
    out->WriteLine(std::string(3 << 20, 'x')); // more than one buffer's worth
    out->WriteLine("end");
    out->Close();

    EXPECT_TRUE(std::filesystem::is_symlink(link));
    EXPECT_EQ(ReadFile(FolderItem(target)), std::string(3 << 20, 'x') + "\nend\n");
    struct stat st;
    ASSERT_EQ(stat(target.c_str(), &st), 0);
    // The mask drops the file type bits from st_mode and keeps the permissions with the set-id and
    // sticky bits.
    EXPECT_EQ(st.st_mode & 07777, 0600u);
    size_t entries = 0;
    // The iterator leaves out "." and "..", so the target and the link make two.
    for (auto& e : std::filesystem::directory_iterator(dir.Path()))
        entries += !e.path().empty();
    EXPECT_EQ(entries, 2u); // no temporary file left beside the target
}

} // namespace
