// The diagram's model, layout and SVG over real database files: on a table
// of schemas, no two boxes overlap and every link's line ends on its two
// columns; places that are kept stay; the SVG parses and has one group per
// box.
#include "db/DatabaseController.h"
#include "diagram/DiagramLayout.h"
#include "diagram/DiagramSvg.h"
#include "support/TestDatabase.h"
#include "testkit/ForeignKeySchema.h"

#include <gtest/gtest.h>
#include <pugixml.hpp>

#include <cmath>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

namespace {

using namespace Diagram;

// Runs SQL scripts into real database files, reads them back as a schema and checks what the
// layout and the SVG make of it. Open gives the connection and its schema, LaidOut turns a schema
// into a scene with shapes, places and bends, and ExpectSound or Svg then works on that scene.
// Boxes, columns and links refer to each other by index, so shapes and places fit only the schema
// they were made from. Opened destroys its members in reverse order, so the connection goes before
// the file object.
struct Opened {
    std::shared_ptr<SQLiteDatabase> file;
    DatabaseController db;
    Schema schema;
};

// Problems are reported with EXPECT, so the caller gets a non-null result even then, with an empty
// schema if reading failed; the checks that follow run on that.
std::unique_ptr<Opened> Open(const std::string& script) {
    auto o = std::make_unique<Opened>();
    o->file = TestSupport::NewDatabase(script);
    // The script's own connection is closed before the controller opens the same file, so the
    // schema is read through the controller's connection.
    const FolderItem path = o->file->DatabaseFile;
    o->file->Close();
    EXPECT_TRUE(o->db.ConnectToSQLite(path));
    auto objects = o->db.SchemaObjects();
    EXPECT_TRUE(objects.has_value());
    auto schema = ReadSchema(o->db, objects ? *objects : std::vector<DBObjectPtr>{});
    EXPECT_TRUE(schema.has_value());
    if (schema)
        o->schema = std::move(*schema);
    return o;
}

// The row band of a column in a placed box: [top, bottom) of its row, or
// of the header when the column is not shown.
std::pair<double, double> Band(const Scene& s, const Metrics& m, int box, int column) {
    // Two cases give a negative row and so the header band: a link without columns, passed in as
    // -1, and a column that RowOf does not find among the shown rows.
    const int row = column < 0 ? -1 : RowOf(s.shapes[size_t(box)], column);
    // Row 2, for example, starts at the box's y plus the header height plus two row heights, and
    // its band is one row height tall.
    const double top = s.at[size_t(box)].y + (row < 0 ? 0 : m.headerHeight + m.rowHeight * row);
    return {top, top + (row < 0 ? m.headerHeight : m.rowHeight)};
}

// On an edge of the box (its left or right side), within the column's row.
::testing::AssertionResult EndsOn(const Scene& s, const Metrics& m, Point p, int box,
                                  const std::vector<int>& columns) {
    const Rect r = BoxRect(s.shapes, s.at, size_t(box));
    // A composite key is held to its first column: for child columns {2, 3} the line has to end on
    // the row of column 2.
    const auto [top, bottom] = Band(s, m, box, columns.empty() ? -1 : columns.front());
    // The side is compared with a tolerance because x comes out of floating-point sums. The band
    // is half-open, so a point on the border of two rows belongs to the lower one.
    const bool onSide = std::abs(p.x - r.x) < 0.01 || std::abs(p.x - r.Right()) < 0.01;
    if (onSide && p.y >= top && p.y < bottom)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "(" << p.x << ", " << p.y << ") is not on " << s.schema.boxes[size_t(box)].name
           << " between " << top << " and " << bottom << " at x " << r.x << " or " << r.Right();
}

// An ASSERT in here returns from this function only; the calling test goes on, which lets a loop
// over cases reach the next one.
void ExpectSound(const Scene& s, const Metrics& m) {
    ASSERT_EQ(s.at.size(), s.schema.boxes.size());
    // Starting b after a takes each pair once, 124,750 pairs for 500 boxes. ASSERT stops at the
    // first overlap, so a broken layout does not flood the log.
    for (size_t a = 0; a < s.at.size(); ++a)
        for (size_t b = a + 1; b < s.at.size(); ++b)
            ASSERT_FALSE(BoxRect(s.shapes, s.at, a).Intersects(BoxRect(s.shapes, s.at, b)))
                << s.schema.boxes[a].name << " overlaps " << s.schema.boxes[b].name;
    for (size_t l = 0; l < s.schema.links.size(); ++l) {
        const Link& link = s.schema.links[l];
        const std::vector<Point> route = s.RouteOf(l, m);
        // The two ends are checked separately, so a route needs two points at least. It runs from
        // the child to the parent: front belongs to the key's own columns, back to the columns it
        // refers to.
        ASSERT_GE(route.size(), 2u);
        EXPECT_TRUE(EndsOn(s, m, route.front(), link.child, link.childColumns)) << "link " << l;
        EXPECT_TRUE(EndsOn(s, m, route.back(), link.parent, link.parentColumns)) << "link " << l;
    }
}

// The shapes have to be measured first, since Layout places boxes by their sizes. No fixed places
// are given, so the layout is free to put every box where it likes. The schema is copied into the
// scene, which leaves the caller's one untouched.
Scene LaidOut(const Schema& schema, const Metrics& m) {
    Scene s;
    s.schema = schema;
    s.shapes = MeasureBoxes(schema, m);
    Placement p = Layout(s.schema, s.shapes);
    s.at = std::move(p.at);
    s.bends = std::move(p.bends);
    return s;
}

// The expected counts take in views and what they read. The "views" case has two tables and two
// views, so 4 boxes, and one key plus two reads for each view, so 5 links. A composite key is one
// link, however many columns it has.
struct SchemaCase {
    const char* name;
    std::string script;
    size_t boxes;
    size_t links;
};

// Other tests pick the composite keys as entry 4 and the views as entry 5, so an entry put in
// before them would change what those tests run on.
std::vector<SchemaCase> Cases() {
    return {
        {"none", "", 0, 0},
        {"one table", "CREATE TABLE t (id INTEGER PRIMARY KEY, name TEXT);", 1, 0},
        {"self-reference",
         "CREATE TABLE staff (id INTEGER PRIMARY KEY, name TEXT, boss INTEGER REFERENCES "
         "staff(id));",
         1, 1},
        {"cycle of three",
         "CREATE TABLE a (id INTEGER PRIMARY KEY, c_id INTEGER REFERENCES c(id));"
         "CREATE TABLE b (id INTEGER PRIMARY KEY, a_id INTEGER REFERENCES a(id));"
         "CREATE TABLE c (id INTEGER PRIMARY KEY, b_id INTEGER REFERENCES b(id));",
         3, 3},
        {"composite keys",
         "CREATE TABLE parent (x INTEGER, y TEXT, note TEXT, PRIMARY KEY (x, y));"
         "CREATE TABLE child (id INTEGER PRIMARY KEY, note TEXT, px INTEGER, py TEXT, "
         "FOREIGN KEY (px, py) REFERENCES parent);"
         "CREATE TABLE other (id INTEGER PRIMARY KEY, px INTEGER, py TEXT, "
         "FOREIGN KEY (py, px) REFERENCES parent (y, x));",
         3, 2},
        {"views",
         "CREATE TABLE customers (id INTEGER PRIMARY KEY, name TEXT);"
         "CREATE TABLE orders (id INTEGER PRIMARY KEY, customer INTEGER REFERENCES "
         "customers(id), total REAL);"
         "CREATE VIEW big AS SELECT c.name, o.total FROM customers c JOIN orders o ON "
         "o.customer = c.id WHERE o.total > 100;"
         "CREATE VIEW names AS SELECT name FROM big, \"customers\";",
         4, 5},
        {"500 tables with 800 keys", TestSupport::ForeignKeySchemaScript(500, 800), 500, 800},
    };
}

// The empty script counts as a case too: there the sizes are both 0 and the loops of ExpectSound
// have nothing to visit.
TEST(DiagramLayout, BoxesNeverOverlapAndLinesEndOnTheirColumns) {
    Metrics m;
    for (const SchemaCase& c : Cases()) {
        SCOPED_TRACE(c.name);
        auto o = Open(c.script);
        EXPECT_EQ(o->schema.boxes.size(), c.boxes);
        EXPECT_EQ(o->schema.links.size(), c.links);
        ExpectSound(LaidOut(o->schema, m), m);
    }
}

TEST(DiagramSchema, KeysAndViewsBecomeLinksBetweenTheirColumns) {
    // The two scripts can share one database because their table and view names differ.
    auto o = Open(Cases()[4].script + Cases()[5].script +
                  "CREATE TABLE orphan (id INTEGER PRIMARY KEY, gone INTEGER REFERENCES nowhere);"
                  "CREATE VIRTUAL TABLE notes USING fts5(body);");
    const Schema& s = o->schema;
    // The virtual table shows, its shadow tables do not; a key whose parent
    // is missing has no link.
    EXPECT_GE(s.Find("notes"), 0);
    // FTS5 creates notes_data itself to store the index of notes. A negative result of Find means
    // that there is no such box.
    EXPECT_LT(s.Find("notes_data"), 0);
    EXPECT_LT(s.Find("sqlite_sequence"), 0);
    const int parent = s.Find("parent"), child = s.Find("child"), other = s.Find("other");
    std::vector<const Link*> toParent;
    // The pointers stay good because the schema is not changed after this loop. The links keep the
    // schema's order, and the checks below count on child's key coming before other's.
    for (const Link& l : s.links) {
        EXPECT_NE(l.child, s.Find("orphan"));
        if (l.parent == parent)
            toParent.push_back(&l);
    }
    // ASSERT, as the next lines index both entries.
    ASSERT_EQ(toParent.size(), 2u);
    // A key naming no parent columns refers to the primary key, in its order.
    EXPECT_EQ(toParent[0]->child, child);
    // The columns of child are id 0, note 1, px 2 and py 3, so its key (px, py) is {2, 3}.
    EXPECT_EQ(toParent[0]->childColumns, (std::vector<int>{2, 3}));
    EXPECT_EQ(toParent[0]->parentColumns, (std::vector<int>{0, 1}));
    EXPECT_EQ(toParent[1]->child, other);
    // Here the key is written against the table's order: py is column 2 and px column 1 of other,
    // y is column 1 and x column 0 of parent. Both lists keep the order of the key, so entry i of
    // one still pairs with entry i of the other.
    EXPECT_EQ(toParent[1]->childColumns, (std::vector<int>{2, 1}));
    EXPECT_EQ(toParent[1]->parentColumns, (std::vector<int>{1, 0}));
    const Box& c = s.boxes[size_t(child)];
    EXPECT_TRUE(c.columns[0].primaryKey);
    // Both columns of a composite key carry the mark, not just the first.
    EXPECT_TRUE(c.columns[2].foreignKey && c.columns[3].foreignKey);
    EXPECT_FALSE(c.columns[1].foreignKey);
    EXPECT_EQ(c.columns[2].type, "INTEGER");
    // The views read what their FROM lists name, a view too.
    std::vector<std::string> reads;
    for (const Link& l : s.links)
        if (l.viewRead)
            reads.push_back(s.boxes[size_t(l.child)].name + ">" + s.boxes[size_t(l.parent)].name);
    // The key from orders to customers is not among these, since viewRead is false for keys. The
    // quoted "customers" in the second view has to match the table without its quotes.
    EXPECT_EQ(reads, (std::vector<std::string>{"big>customers", "big>orders", "names>big",
                                               "names>customers"}));
    // Find ignores case: the view was created as big.
    EXPECT_TRUE(s.boxes[size_t(s.Find("BIG"))].isView);
}

// The cases fix these rules: a schema prefix and aliases are dropped, and brackets and quotes are
// taken off. Names come in the order of the text, so e in the first subquery precedes a. Table
// functions such as json_each and names inside comments do not count. Names that differ only in
// case are given once, in their first spelling, so A and a give "A". A name defined by WITH is
// listed like a table.
TEST(DiagramSchema, ViewSourcesAreTheNamesOfItsFromLists) {
    const std::vector<std::pair<std::string, std::vector<std::string>>> cases = {
        {"CREATE VIEW v AS SELECT * FROM a", {"a"}},
        {"CREATE VIEW v(x) AS SELECT a.x FROM main.a AS q, [b c] LEFT JOIN \"d\" USING (x)",
         {"a", "b c", "d"}},
        {"CREATE VIEW v AS SELECT (SELECT max(y) FROM e WHERE e.k = a.k) FROM a, b WHERE x IN "
         "(SELECT z FROM f)",
         {"e", "a", "b", "f"}},
        {"CREATE VIEW v AS SELECT value FROM json_each('[1]'), g -- FROM h\n", {"g"}},
        {"CREATE VIEW v AS SELECT 1 AS one UNION SELECT x FROM A UNION SELECT y FROM a", {"A"}},
        {"CREATE VIEW v AS WITH w AS (SELECT * FROM k) SELECT * FROM w ORDER BY 1", {"k", "w"}},
    };
    for (const auto& [sql, expected] : cases)
        EXPECT_EQ(ViewSources(sql), expected) << sql;
}

TEST(DiagramLayout, ParentsStandLeftOfTheirChildrenWithoutCrossings) {
    // A tree of keys: the layered layout draws it with no crossing.
    auto o = Open("CREATE TABLE r (id INTEGER PRIMARY KEY);"
                  "CREATE TABLE a (id INTEGER PRIMARY KEY, r INTEGER REFERENCES r);"
                  "CREATE TABLE b (id INTEGER PRIMARY KEY, r INTEGER REFERENCES r);"
                  "CREATE TABLE a1 (id INTEGER PRIMARY KEY, a INTEGER REFERENCES a);"
                  "CREATE TABLE b1 (id INTEGER PRIMARY KEY, b INTEGER REFERENCES b);"
                  "CREATE TABLE a2 (id INTEGER PRIMARY KEY, a INTEGER REFERENCES a);"
                  "CREATE TABLE b2 (id INTEGER PRIMARY KEY, b INTEGER REFERENCES b,"
                  " r INTEGER REFERENCES r);");
    Metrics m;
    const Scene s = LaidOut(o->schema, m);
    ExpectSound(s, m);
    std::vector<std::vector<Point>> routes;
    for (size_t l = 0; l < s.schema.links.size(); ++l) {
        const Link& link = s.schema.links[l];
        // The child's left edge may touch the parent's right edge but not pass to its left. Since
        // b2 refers to both b and r, its link to r has to get past the column where b stands.
        EXPECT_GE(s.at[size_t(link.child)].x,
                  s.at[size_t(link.parent)].x + s.shapes[size_t(link.parent)].width);
        routes.push_back(s.RouteOf(l, m));
    }
    // Crossings arise between links, so all the routes are collected first and counted together.
    // Several of them end on the id row of r, and meeting there must not count.
    EXPECT_EQ(CountCrossings(routes), 0);
}

TEST(DiagramLayout, LongColumnListsFoldButKeepTheirKeys) {
    std::string columns;
    // Column c25 is the one key far down the list, well below the point where the box folds.
    for (int i = 0; i < 30; ++i)
        columns += ", c" + std::to_string(i) + (i == 25 ? " INTEGER REFERENCES p" : " TEXT");
    auto o = Open("CREATE TABLE p (id INTEGER PRIMARY KEY);"
                  "CREATE TABLE wide (id INTEGER PRIMARY KEY" +
                  columns + ");");
    Metrics m;
    const Scene s = LaidOut(o->schema, m);
    const BoxShape& wide = s.shapes[size_t(s.schema.Find("wide"))];
    // id, c0 .. c8 and the key c25 in 11 rows, then "+ 20 more".
    ASSERT_EQ(wide.rows.size(), 11u);
    // The rows hold column indexes. As id is column 0, c25 has index 26. Of the 31 columns 11 are
    // shown, which leaves 20.
    EXPECT_EQ(wide.rows.back(), 26);
    EXPECT_EQ(wide.more, 20);
    // Twelve row heights: the 11 shown columns and the line that tells how many more there are.
    EXPECT_EQ(wide.height, m.headerHeight + 12 * m.rowHeight + 4);
    // The link of c25 has to end on that column's own row, the last one shown, and not on the
    // header as it would for a folded column.
    ExpectSound(s, m);
}

TEST(DiagramLayout, KeptPlacesStayAndNewBoxesGoWhereNoneIs) {
    const std::string before = TestSupport::ForeignKeySchemaScript(40, 60);
    auto o = Open(before);
    Metrics m;
    const Scene first = LaidOut(o->schema, m);
    // Three tables more, two linked to the kept ones and to each other.
    auto grown = Open(before + "CREATE TABLE n1 (id INTEGER PRIMARY KEY, t INTEGER REFERENCES t3);"
                               "CREATE TABLE n2 (id INTEGER PRIMARY KEY, n INTEGER REFERENCES n1);"
                               "CREATE TABLE n3 (id INTEGER PRIMARY KEY);");
    Scene s;
    s.schema = grown->schema;
    s.shapes = MeasureBoxes(s.schema, m);
    // One entry for each box of the grown schema; an empty entry leaves the place to Layout. The
    // new tables n1, n2 and n3 stay empty. Boxes are matched by name, because an index in the old
    // schema need not mean the same table in the grown one.
    std::vector<std::optional<Point>> fixed(s.schema.boxes.size());
    for (size_t b = 0; b < first.schema.boxes.size(); ++b)
        fixed[size_t(s.schema.Find(first.schema.boxes[b].name))] = first.at[b];
    Placement p = Layout(s.schema, s.shapes, fixed);
    s.at = p.at;
    s.bends = p.bends;
    for (size_t b = 0; b < first.schema.boxes.size(); ++b) {
        const Point kept = s.at[size_t(s.schema.Find(first.schema.boxes[b].name))];
        // Exact equality on purpose: a kept place has to come back as it was given, not recomputed
        // to something close.
        EXPECT_EQ(kept.x, first.at[b].x);
        EXPECT_EQ(kept.y, first.at[b].y);
    }
    // This covers the new boxes against the kept ones as well, and the links between them.
    ExpectSound(s, m);
}

TEST(DiagramSvg, ParsesWithOneGroupPerShownBox) {
    // In SQL the doubled quote stands for one, so the table is called a<b>&"c. These are
    // characters that XML needs escaped; reading the name back from the parsed document shows that
    // it survived.
    auto o = Open(Cases()[5].script + "CREATE TABLE \"a<b>&\"\"c\" (id INTEGER PRIMARY KEY, "
                                      "x INTEGER REFERENCES customers);");
    Metrics m;
    Scene s = LaidOut(o->schema, m);
    // LaidOut sets no flags for hiding, so they are made here, one for each box, before one of
    // them is cleared.
    s.shown.assign(s.schema.boxes.size(), true);
    s.shown[size_t(s.schema.Find("names"))] = false;
    const std::string svg = Svg(s, m);
    pugi::xml_document doc;
    ASSERT_TRUE(doc.load_string(svg.c_str())) << svg;
    std::vector<std::string> groups;
    for (pugi::xml_node g : doc.child("svg").children("g")) {
        // A group without a class gives an empty string here and is skipped, as is the group of
        // the links.
        const std::string cls = g.attribute("class").value();
        if (cls == "table" || cls == "view")
            groups.push_back(cls + ":" + g.attribute("data-name").value());
    }
    // Sorted so that the test does not depend on the order in which the boxes are drawn.
    std::sort(groups.begin(), groups.end());
    EXPECT_EQ(groups, (std::vector<std::string>{"table:a<b>&\"c", "table:customers", "table:orders",
                                                "view:big"}));
    // The links between shown boxes: one key of orders, one of the new
    // table, the view's two reads; those of the hidden view are left out.
    const pugi::xml_node links = doc.child("svg").find_child_by_attribute("g", "class", "links");
    size_t lines = 0, dashed = 0;
    for (pugi::xml_node line : links.children("polyline")) {
        ++lines;
        // A missing attribute is an empty handle, so this adds 1 only for a line that has a dash
        // pattern. Just the two view reads should have one.
        dashed += !line.attribute("stroke-dasharray").empty();
    }
    EXPECT_EQ(lines, 4u);
    EXPECT_EQ(dashed, 2u);
    // Numbers with a full stop, whatever the locale.
    const std::string width = doc.child("svg").attribute("width").value();
    EXPECT_FALSE(width.empty());
    // A decimal comma would be caught here: in "812,5" the search would stop at position 3.
    EXPECT_EQ(width.find_first_not_of("0123456789."), std::string::npos) << width;
}

// A column that is both the key and a foreign key (a one-to-one table)
// shows both marks, its box wide enough for them and its names after them;
// a box of single marks keeps the room of one.
TEST(DiagramSvg, AKeyThatIsAlsoAForeignKeyShowsBothMarks) {
    auto o = Open("CREATE TABLE customers (id INTEGER PRIMARY KEY, name TEXT);"
                  "CREATE TABLE profiles (customer INTEGER PRIMARY KEY REFERENCES customers(id), "
                  "bio TEXT);");
    Metrics m;
    const Scene s = LaidOut(o->schema, m);
    pugi::xml_document doc;
    const std::string svg = Svg(s, m);
    ASSERT_TRUE(doc.load_string(svg.c_str())) << svg;
    // The first entry spells out std::tuple because the element type is deduced from it; the
    // second can then be a plain brace list.
    for (auto [table, marks, column] :
         {std::tuple{"customers", "PK", "id"}, {"profiles", "PK FK", "customer"}}) {
        SCOPED_TRACE(table);
        const pugi::xml_node g = doc.child("svg").find_child_by_attribute("g", "data-name", table);
        ASSERT_TRUE(g);
        // Text positions are those of the whole drawing, so the box's left edge is subtracted
        // before the comparison below.
        const double left = g.child("rect").attribute("x").as_double();
        std::string shown;
        double nameX = -1;
        for (pugi::xml_node t : g.children("text")) {
            const std::string text = t.text().get();
            // Marks are told from names by their text alone and joined in document order, so "PK
            // FK" also checks that PK comes first.
            if (text == "PK" || text == "FK")
                shown += (shown.empty() ? "" : " ") + text;
            if (text == column)
                nameX = t.attribute("x").as_double();
        }
        EXPECT_EQ(shown, marks);
        const bool both = std::string(marks).size() > 2;
        EXPECT_EQ(s.shapes[size_t(s.schema.Find(table))].bothMarks, both);
        // In customers the name starts after the padding and the room of one mark; in profiles it
        // starts one markStep further right.
        EXPECT_NEAR(nameX - left, m.padding + m.markWidth + (both ? m.markStep : 0), 0.01);
    }
}

} // namespace
