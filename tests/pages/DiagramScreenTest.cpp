// The diagram page over a real file in a shown window: it loads on its
// thread, boxes move and keep their places, the view zooms, pans and fits,
// boxes hide and show their neighbourhood, and the exports read back.
#include "PagesTestSupport.h"

#include "db/DatabaseController.h"
#include "pages/DiagramScreen.h"
#include "platform/gui/MenuItem.h"
#include "platform/gui/ScrollBar.h"
#include "testkit/ForeignKeySchema.h"

#include <pugixml.hpp>

using namespace PagesTest;

namespace {

const char* kShop = "CREATE TABLE customers (id INTEGER PRIMARY KEY, name TEXT);"
                    "CREATE TABLE orders (id INTEGER PRIMARY KEY, customer INTEGER REFERENCES "
                    "customers(id), total REAL);"
                    "CREATE TABLE items (id INTEGER PRIMARY KEY, order_id INTEGER REFERENCES "
                    "orders(id), product INTEGER REFERENCES products(id));"
                    "CREATE TABLE products (id INTEGER PRIMARY KEY, title TEXT);"
                    "CREATE TABLE notes (id INTEGER PRIMARY KEY, body TEXT);"
                    "CREATE VIEW big_orders AS SELECT * FROM orders WHERE total > 100;";

// A page in a window over a file made from the script, its places kept in
// memory as the settings database would keep them.
// What the page's callbacks record, shared with them: the page may outlive
// the fixture (its window lets it go a turn later) and write its places then.
struct Recorded {
    std::vector<DiagramScreen::Place> places;
    int saves = 0;
    std::vector<std::string> opened, selected;
};

struct DiagramPage {
    DatabaseControllerPtr db = std::make_shared<DatabaseController>();
    ShownPage<DiagramScreen> shown{700, 500};
    DiagramScreen& page = *shown.page;
    std::shared_ptr<Recorded> recorded = std::make_shared<Recorded>();
    std::vector<DiagramScreen::Place>& places = recorded->places;
    int& saves = recorded->saves;
    std::vector<std::string>& opened = recorded->opened;
    std::vector<std::string>& selected = recorded->selected;

    explicit DiagramPage(const std::string& script) {
        SQLiteDatabasePtr made = NewDatabase(script);
        made->Close();
        EXPECT_TRUE(db->ConnectToSQLite(made->DatabaseFile));
        page.Constructor(db);
        auto r = recorded;
        page.LoadPlaces = [r] { return r->places; };
        page.SavePlaces = [r](const std::vector<DiagramScreen::Place>& p) {
            r->places = p;
            ++r->saves;
        };
        page.BoxOpened = [r](const std::string& n, bool) { r->opened.push_back(n); };
        page.BoxSelected = [r](const std::string& n, bool) { r->selected.push_back(n); };
    }
    void Load() {
        page.Load(*db->SchemaObjects());
        LoopWhile([&] { return page.IsLoading(); });
        ASSERT_EQ(page.Message(), "");
    }
    Canvas& canvas() { return page.DiagramCanvasControl(); }
    Diagram::Rect Box(const std::string& name) {
        auto r = page.BoxOnCanvas(name);
        EXPECT_TRUE(r.has_value()) << name;
        return r.value_or(Diagram::Rect{});
    }
    // A point inside the box's header.
    std::pair<int, int> Header(const std::string& name) {
        const Diagram::Rect r = Box(name);
        return {int(r.x + 10), int(r.y + 6)};
    }
    const DiagramScreen::Place* PlaceOf(const std::string& name) const {
        for (const auto& p : places)
            if (p.table == name)
                return &p;
        return nullptr;
    }
    // A point of the canvas on no box (the middle of the view when it can).
    std::pair<int, int> Background() {
        for (int y = canvas().Height() / 2; y < canvas().Height() - 40; y += 7)
            for (int x = canvas().Width() / 2; x < canvas().Width() - 40; x += 7) {
                bool free = true;
                for (const auto& b : page.Scene().schema.boxes)
                    if (auto r = page.BoxOnCanvas(b.name))
                        free = free && !(x >= r->x - 2 && x < r->Right() + 2 && y >= r->y - 2 &&
                                         y < r->Bottom() + 2);
                if (free)
                    return {x, y};
            }
        ADD_FAILURE() << "no free point";
        return {0, 0};
    }
    void Choose(const std::string& name, const std::string& item) {
        bool found = false;
        MenuItem::SetPopUpChooserForTesting([&](MenuItem& m, int, int) -> MenuItemPtr {
            for (size_t i = 0; i < m.Count(); ++i)
                if (m.Item(i)->Text == item && m.Item(i)->Enabled) {
                    found = true;
                    return m.Item(i);
                }
            return nullptr;
        });
        const auto [x, y] = name.empty() ? Background() : Header(name);
        SimulatedInput::MouseDown(canvas(), x, y, true);
        SimulatedInput::MouseUp(canvas(), x, y);
        SimulatedInput::ProcessEvents();
        MenuItem::SetPopUpChooserForTesting(nullptr);
        EXPECT_TRUE(found) << item;
    }
};

TEST(DiagramScreen, LoadsDrawsAndKeepsEveryBoxsPlace) {
    DiagramPage d(kShop);
    d.Load();
    EXPECT_EQ(d.page.Scene().schema.boxes.size(), 6u);
    // The new places are not written yet: the opening does not wait for it.
    EXPECT_EQ(d.saves, 0);
    // The table's header is drawn in its colour, the view's in another.
    PicturePtr shot = d.canvas().Snapshot();
    const auto [tx, ty] = d.Header("customers");
    const auto [vx, vy] = d.Header("big_orders");
    EXPECT_EQ(shot->Pixel(tx + 60, ty + 8), Color(74, 111, 165));
    EXPECT_EQ(shot->Pixel(vx + 60, vy + 8), Color(122, 90, 165));

    // A box dragged moves by as much, and its place is kept.
    const Diagram::Rect before = d.Box("notes");
    const auto [nx, ny] = d.Header("notes");
    SimulatedInput::MouseDown(d.canvas(), nx, ny);
    SimulatedInput::MouseDrag(d.canvas(), nx + 40, ny + 30);
    SimulatedInput::MouseDrag(d.canvas(), nx + 100, ny + 50);
    SimulatedInput::MouseUp(d.canvas(), nx + 100, ny + 50);
    const Diagram::Rect after = d.Box("notes");
    EXPECT_NEAR(after.x - before.x, 100, 1);
    EXPECT_NEAR(after.y - before.y, 50, 1);
    // A move writes every box's place.
    ASSERT_EQ(d.places.size(), 6u);
    const DiagramScreen::Place kept = *d.PlaceOf("notes");
    EXPECT_EQ(d.selected.back(), "notes");

    // Loaded again with a table more: the kept boxes stay where they were.
    d.db->SQLExecute("CREATE TABLE extra (id INTEGER PRIMARY KEY, c INTEGER REFERENCES "
                     "customers)");
    d.db->Commit();
    std::vector<DiagramScreen::Place> old = d.places;
    d.Load();
    const Diagram::Scene& s = d.page.Scene();
    EXPECT_EQ(s.schema.boxes.size(), 7u);
    for (const auto& p : old) {
        const int b = s.schema.Find(p.table);
        ASSERT_GE(b, 0) << p.table;
        EXPECT_EQ(s.at[size_t(b)].x, p.x) << p.table;
        EXPECT_EQ(s.at[size_t(b)].y, p.y) << p.table;
    }
    EXPECT_EQ(s.at[size_t(s.schema.Find("notes"))].x, kept.x);
    // The new box's place is written before the next load starts from them.
    EXPECT_FALSE(d.PlaceOf("extra"));
    const Diagram::Point extra = s.at[size_t(s.schema.Find("extra"))];
    d.Load();
    ASSERT_TRUE(d.PlaceOf("extra"));
    EXPECT_EQ(d.PlaceOf("extra")->x, extra.x);
    EXPECT_EQ(d.PlaceOf("extra")->y, extra.y);

    // A double click opens the box's table.
    const auto [ox, oy] = d.Header("orders");
    SimulatedInput::DoubleClickPress(d.canvas(), ox, oy);
    SimulatedInput::ProcessEvents();
    EXPECT_EQ(d.opened, std::vector<std::string>{"orders"});
}

TEST(DiagramScreen, PlacesNotWrittenYetAreWrittenWhenThePageGoes) {
    std::shared_ptr<Recorded> recorded;
    std::weak_ptr<DiagramScreen> gone;
    {
        DiagramPage d(kShop);
        d.Load();
        EXPECT_EQ(d.saves, 0);
        recorded = d.recorded;
        gone = d.shown.page;
    }
    SimulatedInput::ProcessEvents();
    EXPECT_TRUE(gone.expired());
    EXPECT_EQ(recorded->places.size(), 6u);
}

TEST(DiagramScreen, ZoomsPansAndFits) {
    DiagramPage d(TestSupport::ForeignKeySchemaScript(60, 90));
    d.Load();
    const Diagram::Rect box = d.Box("t0");
    // Ctrl+wheel zooms about the pointer: the point under it stays.
    const int px = int(box.x + 5), py = int(box.y + 5);
    {
        SimulatedInput::HeldModifiers ctrl(false, true);
        EXPECT_TRUE(SimulatedInput::Wheel(d.canvas(), px, py, 0, -2));
    }
    EXPECT_NEAR(d.page.Zoom(), 1.15 * 1.15, 1e-9);
    const Diagram::Rect zoomed = d.Box("t0");
    EXPECT_NEAR(zoomed.width, box.width * d.page.Zoom(), 0.01);
    EXPECT_NEAR(px - zoomed.x, (px - box.x) * d.page.Zoom(), 1.5);
    // The keys zoom about the middle; 0 fits the whole diagram in view.
    d.canvas().SetFocus();
    SimulatedInput::Key(d.canvas(), "-");
    EXPECT_NEAR(d.page.Zoom(), 1.15 * 1.15 / 1.25, 1e-9);
    SimulatedInput::Key(d.canvas(), "0");
    ASSERT_LT(d.page.Zoom(), 1);
    for (const auto& b : d.page.Scene().schema.boxes) {
        const Diagram::Rect r = d.Box(b.name);
        EXPECT_GE(r.x, 0);
        EXPECT_GE(r.y, 0);
        EXPECT_LE(r.Right(), d.canvas().Width() + 0.5);
        EXPECT_LE(r.Bottom(), d.canvas().Height() + 0.5);
    }
    // Back at full size, a drag on the background pans.
    d.page.ZoomBy(1 / d.page.Zoom(), 0, 0);
    ASSERT_EQ(d.page.Zoom(), 1);
    ScrollBar& hbar = d.page.HorizontalBar();
    ScrollBar& vbar = d.page.VerticalBar();
    ASSERT_GT(hbar.Maximum(), 100);
    ASSERT_GT(vbar.Maximum(), 100);
    hbar.SetValue(hbar.Maximum() / 2);
    vbar.SetValue(vbar.Maximum() / 2);
    const int64_t h = hbar.Value(), v = vbar.Value();
    const auto [bx, by] = d.Background();
    SimulatedInput::MouseDown(d.canvas(), bx, by);
    SimulatedInput::MouseDrag(d.canvas(), bx - 20, by - 10);
    SimulatedInput::MouseDrag(d.canvas(), bx - 40, by - 20);
    SimulatedInput::MouseUp(d.canvas(), bx - 40, by - 20);
    EXPECT_EQ(hbar.Value(), h + 40);
    EXPECT_EQ(vbar.Value(), v + 20);
    // The wheel scrolls without Ctrl.
    SimulatedInput::Wheel(d.canvas(), bx, by, 0, 1);
    EXPECT_GT(vbar.Value(), v + 20);
    EXPECT_EQ(d.page.Zoom(), 1);
}

TEST(DiagramScreen, HidesBoxesAndShowsANeighbourhoodAlone) {
    DiagramPage d(kShop);
    d.Load();
    d.Choose("notes", "Hide from Diagram");
    EXPECT_FALSE(d.page.BoxOnCanvas("notes"));
    ASSERT_TRUE(d.PlaceOf("notes"));
    EXPECT_TRUE(d.PlaceOf("notes")->hidden);
    // Hidden, it stays hidden when the page loads again.
    d.Load();
    EXPECT_FALSE(d.page.BoxOnCanvas("notes"));

    // orders: its parent, its child and the view that reads it.
    const int saves = d.saves;
    d.Choose("orders", "Show Neighbourhood");
    ASSERT_TRUE(d.page.ShowsNeighbourhood());
    std::vector<std::string> shown;
    for (const auto& b : d.page.Scene().schema.boxes)
        shown.push_back(b.name);
    std::sort(shown.begin(), shown.end());
    EXPECT_EQ(shown, (std::vector<std::string>{"big_orders", "customers", "items", "orders"}));
    EXPECT_EQ(d.saves, saves) << "a neighbourhood's layout is not kept";
    d.Choose("", "Show All Tables");
    EXPECT_FALSE(d.page.ShowsNeighbourhood());
    EXPECT_TRUE(d.page.BoxOnCanvas("notes"));
    EXPECT_FALSE(d.PlaceOf("notes")->hidden);
}

TEST(DiagramScreen, ExportsReadBackAsPngAndSvg) {
    DiagramPage d(kShop);
    d.Load();
    d.page.HideBox("notes");
    const FolderItem folder = TestSupport::NewTempFolder("diagram");
    const FolderItem png = folder.Child("shop.png"), svg = folder.Child("shop.SVG");
    ASSERT_EQ(d.page.Export(png), "");
    ASSERT_EQ(d.page.Export(svg), "");
    PicturePtr read = Picture::Open(png);
    ASSERT_TRUE(read);
    const PicturePtr drawn = d.page.DiagramPicture();
    EXPECT_EQ(read->Width(), drawn->Width());
    EXPECT_EQ(read->Height(), drawn->Height());
    // Its top-left box's header shows the header colour.
    bool header = false;
    for (int y = 0; y < read->Height() && !header; y += 2)
        for (int x = 0; x < read->Width() && !header; x += 2)
            header = read->Pixel(x, y) == Color(74, 111, 165);
    EXPECT_TRUE(header);
    pugi::xml_document doc;
    ASSERT_TRUE(doc.load_file(svg.NativePath().c_str()));
    size_t groups = 0;
    for (pugi::xml_node g : doc.child("svg").children("g"))
        groups += std::string(g.attribute("class").value()) != "links";
    EXPECT_EQ(groups, 5u);
    // A file that cannot be written is said so.
    EXPECT_NE(d.page.Export(folder.Child("missing").Child("x.png")), "");
}

TEST(DiagramScreen, WaitsForAHeldConnectionAndCanBeCancelled) {
    DiagramPage d(kShop);
    {
        DatabaseController::HoldingPtr run = d.db->Hold("a SQL run");
        d.page.Load(*d.db->SchemaObjects());
        SimulatedInput::ProcessEvents();
        EXPECT_TRUE(d.page.IsLoading());
        EXPECT_TRUE(d.page.Scene().schema.boxes.empty());
    }
    LoopWhile([&] { return d.page.IsLoading(); });
    EXPECT_EQ(d.page.Scene().schema.boxes.size(), 6u);
    // A load cancelled lets the connection go and says so.
    d.page.Load(*d.db->SchemaObjects());
    ASSERT_TRUE(d.page.IsLoading());
    d.page.CancelLoad();
    EXPECT_FALSE(d.page.IsLoading());
    EXPECT_FALSE(d.db->IsHeld());
    EXPECT_EQ(d.page.Message(), "The diagram was not drawn: its load was cancelled.");
}

} // namespace

// Zoomed in, the boxes' titles are drawn at a size at which they fit their
// boxes: a zoomed font's whole pixels would otherwise make some a little
// wider than the zoom makes the box, and cut them.
TEST(DiagramScreen, ZoomedInTheBoxesTitlesFitThem) {
    DiagramPage d(std::string(kShop) +
                  "CREATE TABLE customer_addresses_archive (id INTEGER PRIMARY KEY);"
                  "CREATE TABLE wwwwwwwwwwwwwwww (id INTEGER PRIMARY KEY);");
    d.Load();
    const Diagram::Scene& scene = d.page.Scene();
    const Diagram::Metrics metrics;
    Graphics g;
    g.TextFont = "System";
    g.Bold = true;
    int cutAtTheZoomedSize = 0;
    for (int step = 20; step <= 80; ++step) {
        const double zoom = step / 20.0;
        for (size_t b = 0; b < scene.schema.boxes.size(); ++b) {
            const std::string& name = scene.schema.boxes[b].name;
            SCOPED_TRACE(name + " at " + std::to_string(zoom));
            const double room =
                std::lround(scene.shapes[b].width * zoom) - 2 * metrics.padding * zoom;
            g.TextSize = 9 * zoom;
            cutAtTheZoomedSize += g.StringWidth(name) > room;
            const double size = DiagramScreen::FittedTextSize(g, name, 9 * zoom, room);
            EXPECT_LE(g.StringWidth(name), room);
            EXPECT_GE(size, 9 * zoom * 0.8);
            EXPECT_LE(size, 9 * zoom);
        }
    }
    // The fault this guards against shows on these boxes.
    EXPECT_GT(cutAtTheZoomedSize, 0);
}
