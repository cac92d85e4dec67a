// The schema diagram's tab in a main window: opened from the Database menu,
// its box chosen selects the object in the list and a double click opens
// its page; the tab and the boxes' places come back when the file opens
// again; File > Export > Diagram... writes the file chosen.
#include "MainWindowFixture.h"

#include "settingsdb/DiagramPlaces.h"

#include <pugixml.hpp>

namespace {

DiagramScreen* WaitForDiagram(MainWindow& w) {
    DiagramScreen* page = w.DiagramPage();
    for (int i = 0; i < 20000000 && page && page->IsLoading(); ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents);
    GuiTest::ProcessEvents();
    return page;
}

std::pair<int, int> HeaderOf(DiagramScreen& page, const std::string& name) {
    const auto r = page.BoxOnCanvas(name);
    EXPECT_TRUE(r) << name;
    return r ? std::pair<int, int>{int(r->x + 8), int(r->y + 6)} : std::pair<int, int>{0, 0};
}

} // namespace

TEST_F(MainWindowTest, SchemaDiagramTabTiesItsBoxesToTheListAndThePages) {
    const FolderItem file =
        MakeDatabase("diagram.db", {"CREATE TABLE Artists (Id INTEGER PRIMARY KEY, Name TEXT)",
                                    "CREATE TABLE Albums (Id INTEGER PRIMARY KEY, Artist INTEGER "
                                    "REFERENCES Artists(Id), Title TEXT)",
                                    "CREATE VIEW Titles AS SELECT Title FROM Albums"});
    auto w = Opened(file);
    MenuBar::EnableMenuItems(*w->MenuBar(), w.get());
    EXPECT_FALSE(w->FileExportDiagram()->Enabled);
    ASSERT_TRUE(GuiTest::ChooseMenuItem(*w, "DatabaseMenu", "DatabaseSchemaDiagram"));
    DiagramScreen* page = WaitForDiagram(*w);
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(CurrentCaption(*w), "Schema Diagram");
    EXPECT_EQ(w->Tabs()->type(w->Tabs()->value()), "Diagram");
    ASSERT_EQ(page->Message(), "");
    EXPECT_EQ(page->Scene().schema.links.size(), 2u);
    // Chosen again, the menu brings the one tab forward.
    w->Tabs()->SetValue(0);
    ASSERT_TRUE(GuiTest::ChooseMenuItem(*w, "DatabaseMenu", "DatabaseSchemaDiagram"));
    EXPECT_EQ(w->Tabs()->tabCount(), 2);
    EXPECT_EQ(CurrentCaption(*w), "Schema Diagram");

    // A click selects the box's object in the list, the tab stays.
    Canvas& canvas = page->DiagramCanvasControl();
    auto [x, y] = HeaderOf(*page, "Albums");
    SimulatedInput::Click(canvas, x, y);
    GuiTest::ProcessEvents();
    EXPECT_TRUE(ItemNamed(*w, "Albums")->selected());
    EXPECT_EQ(w->CurrentObject()->Name, "Albums");
    EXPECT_EQ(CurrentCaption(*w), "Schema Diagram");
    // A row chosen in the list selects its box.
    ClickRow(*w, ItemNamed(*w, "Artists"));
    EXPECT_EQ(page->SelectedBox(), "Artists");
    EXPECT_EQ(CurrentCaption(*w), "Schema Diagram");

    // File > Export > Diagram... writes the file the dialog chose.
    MenuBar::EnableMenuItems(*w->MenuBar(), w.get());
    EXPECT_TRUE(w->FileExportDiagram()->Enabled);
    const FolderItem svg = mData.Child("out.svg");
    FileDialogs::BeginScript({svg});
    ASSERT_TRUE(GuiTest::ChooseMenuItem(*w, "FileMenu", "FileExportDiagram"));
    FileDialogs::EndScript();
    pugi::xml_document doc;
    ASSERT_TRUE(doc.load_file(svg.NativePath().c_str()));
    EXPECT_TRUE(doc.child("svg").find_child_by_attribute("g", "data-name", "Titles"));

    // A box moved keeps its place in the settings database.
    std::tie(x, y) = HeaderOf(*page, "Artists");
    SimulatedInput::MouseDown(canvas, x, y);
    SimulatedInput::MouseDrag(canvas, x + 30, y + 200);
    SimulatedInput::MouseUp(canvas, x + 30, y + 200);
    const Diagram::Point moved = page->Scene().at[size_t(page->Scene().schema.Find("Artists"))];
    bool kept = false;
    for (const auto& p : DiagramPlaces::Load(file.NativePath()))
        kept = kept || (p.Table == "Artists" && p.X == moved.x && p.Y == moved.y);
    EXPECT_TRUE(kept);

    // With a change pending, Ctrl+- and Ctrl++ zoom the diagram: they
    // neither roll back nor commit.
    Connection(*w)->SQLExecute("INSERT INTO Artists (Name) VALUES ('x')");
    ASSERT_GT(w->PendingChangeCount(), 0);
    canvas.SetFocus();
    GuiTest::WaitUntil([&] { return canvas.HasFocus(); });
    const double zoom = page->Zoom();
    EXPECT_TRUE(GuiTest::PressKeys(*w, "Ctrl+-"));
    EXPECT_LT(page->Zoom(), zoom);
    EXPECT_TRUE(GuiTest::PressKeys(*w, "Ctrl++"));
    EXPECT_NEAR(page->Zoom(), zoom, 1e-9);
    EXPECT_GT(w->PendingChangeCount(), 0);
    page->ZoomBy(3, 0, 0);
    EXPECT_TRUE(GuiTest::PressKeys(*w, "Ctrl+0"));
    EXPECT_LE(page->Zoom(), 1);
    // Elsewhere they are Commit's and Rollback's again.
    w->Tabs()->SetValue(0);
    EXPECT_TRUE(GuiTest::PressKeys(*w, "Ctrl+-"));
    EXPECT_EQ(w->PendingChangeCount(), 0);
    w->Tabs()->SetValue(1);

    // A double click opens the box's page.
    std::tie(x, y) = HeaderOf(*page, "Titles");
    SimulatedInput::DoubleClickPress(canvas, x, y);
    GuiTest::ProcessEvents();
    EXPECT_EQ(CurrentCaption(*w), "Titles");
    EXPECT_EQ(w->Tabs()->type(w->Tabs()->value()), "View");

    // Closed and opened again: the tab comes back, the boxes where they were.
    w->Tabs()->SetValue(1);
    w->CloseWindow();
    GuiTest::ProcessEvents();
    auto again = Opened(file);
    GuiTest::WaitUntil([&] { return !again->IsOpening(); });
    DiagramScreen* back = WaitForDiagram(*again);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(CurrentCaption(*again), "Schema Diagram");
    const Diagram::Point restored = back->Scene().at[size_t(back->Scene().schema.Find("Artists"))];
    EXPECT_EQ(restored.x, moved.x);
    EXPECT_EQ(restored.y, moved.y);
}
