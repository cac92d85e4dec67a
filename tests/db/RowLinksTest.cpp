// Foreign keys followed from a row on real files: for every key shape the
// table page's own filters (through TableRows' data query) find exactly the
// parent row SQLite's join finds, and back from the parent the child rows;
// a missing parent row, a NULL key and a BLOB key are told apart.
#include "db/RowLinks.h"
#include "DBTestSupport.h"
#include "db/TableRows.h"

#include <set>
#include <string>
#include <vector>

using namespace DBTest;

namespace {

// Builds the database file from the script through a first connection and closes that one before
// the controller opens the same file. EnforceForeignKeys is cleared before connecting, because
// these tests keep child rows that have no parent and Orphans deletes parents that are still
// referenced, which enforced keys would refuse.
DatabaseControllerPtr Open(const std::string& script) {
    SQLiteDatabasePtr seed = NewDatabase(script);
    seed->Close();
    auto controller = std::make_shared<DatabaseController>();
    controller->EnforceForeignKeys = false;
    EXPECT_TRUE(controller->ConnectToSQLite(seed->DatabaseFile));
    return controller;
}

// The values of the columns in one row of the table.
std::vector<Variant> RowValues(DatabaseController& db, const std::string& table,
                               const std::vector<std::string>& columns, const std::string& where) {
    std::string list;
    for (const std::string& c : columns)
        list += (list.empty() ? "" : ", ") + GlobalHelpers::BracketIdentifier(c);
    // The where text goes into the statement as it stands, so it must be valid SQL and should pick
    // a single row; the table and column names are bracketed.
    RecordSetPtr rs = db.SQLSelectOne("SELECT " + list + " FROM " +
                                      GlobalHelpers::BracketIdentifier(table) + " WHERE " + where);
    // The values keep the order of the columns argument, which lets the callers pass them next to
    // a link's column list. Stays empty when the query fails or no row matches.
    std::vector<Variant> values;
    for (int i = 1; rs && !rs->IsEOF() && i <= rs->FieldCount(); ++i)
        values.push_back(rs->IdxField(i).Value());
    return values;
}

// The "tag" column of the rows the target's filters load, as the page
// loads them (filter on, its value empty, on the first key column).
std::multiset<std::string> Loaded(const DatabaseControllerPtr& db, const RowLinks::Target& t) {
    TableRows rows(db, t.table, "table");
    TableRows::Selection s;
    s.filtered = true;
    // Needs at least one filter in the target: front() on an empty list is undefined.
    s.filterColumn = t.filters.front().first;
    s.columnFilters = t.filters;
    // A multiset, so a row loaded twice shows up as a difference rather than being folded into one
    // tag.
    std::multiset<std::string> tags;
    // A failed select is reported by the expectation below, but the function goes on, since an
    // ASSERT cannot be used where a value is returned. The loops test the pointer again, and the
    // caller then gets an empty set.
    auto read = rows.Select(s, 4001, 62);
    EXPECT_TRUE(read) << rows.ErrorMessage();
    // The column is looked up by name, as its position depends on what the data query selects.
    // Reading it runs the cursor to its end.
    for (int c = 0; read && c < read->ColumnCount(); ++c)
        if (read->ColumnName(c) == "tag")
            for (; !read->IsEOF(); read->MoveNext())
                tags.insert(read->Value(c).StringValue());
    return tags;
}

// The first column of every row the statement gives. A failed statement yields an empty set, just
// like one without rows, so a typing error in the SQL shows only through the comparison that uses
// the result.
std::multiset<std::string> Column(DatabaseController& db, const std::string& sql) {
    std::multiset<std::string> out;
    for (RecordSetPtr rs = db.SQLSelectOne(sql); rs && !rs->IsEOF(); rs->MoveNext())
        out.insert(rs->IdxField(1).StringValue());
    return out;
}

} // namespace

// Each case is checked against SQLite's own join: the target built from the child row's key values
// must load the same tags as the join and count the same number of rows.
TEST(RowLinks, FollowsEveryKeyShapeToTheRowsTheJoinFinds) {
    struct Case {
        const char* name;
        const char* schema; // tables p (parent, with tag) and c (child)
        const char* join;   // ON condition of c to p
        const char* childRow;
        // The columns the link must name, also where the schema's REFERENCES clause gives just the
        // table and they come from its primary key.
        std::vector<std::string> parentColumns;
    };
    // The rows beside the wanted one are near misses. The text '7' must find the integer 7 and not
    // 70, while the text '007' must not be taken for '7'. The sum 0.1 + 0.2 is stored as
    // 0.30000000000000004, so it must lead to 'odd'; a filter written with fewer digits would find
    // 'even' at 0.3. In the composite case (1, 'y') shares one half of its key with each of the
    // other two parents.
    const Case cases[] = {
        {"integer",
         "CREATE TABLE p(id INTEGER PRIMARY KEY, tag TEXT);"
         "CREATE TABLE c(pid INTEGER REFERENCES p(id));"
         "INSERT INTO p VALUES (1, 'one'), (42, 'answer');"
         "INSERT INTO c VALUES (42);",
         "c.pid = p.id",
         "c.rowid = 1",
         {"id"}},
        {"integer key held as text",
         "CREATE TABLE p(id INTEGER PRIMARY KEY, tag TEXT);"
         "CREATE TABLE c(pid TEXT REFERENCES p(id));"
         "INSERT INTO p VALUES (7, 'seven'), (70, 'seventy');"
         "INSERT INTO c VALUES ('7');",
         "c.pid = p.id",
         "c.rowid = 1",
         {"id"}},
        {"text",
         "CREATE TABLE p(code TEXT PRIMARY KEY, tag TEXT);"
         "CREATE TABLE c(pc TEXT REFERENCES p(code));"
         "INSERT INTO p VALUES ('007', 'bond'), ('7', 'plain'), ('O''Brien', 'quote'),"
         " ('a b ', 'blanks');"
         "INSERT INTO c VALUES ('007'), ('O''Brien'), ('a b ');",
         "c.pc = p.code",
         "c.rowid IN (1, 2, 3)",
         {"code"}},
        {"real",
         "CREATE TABLE p(r REAL PRIMARY KEY, tag TEXT);"
         "CREATE TABLE c(pr REAL REFERENCES p(r));"
         "INSERT INTO p VALUES (0.1, 'tenth'), (0.30000000000000004, 'odd'), (0.3, 'even');"
         "INSERT INTO c VALUES (0.1 + 0.2);",
         "c.pr = p.r",
         "c.rowid = 1",
         {"r"}},
        {"composite",
         "CREATE TABLE p(a INTEGER, b TEXT, tag TEXT, PRIMARY KEY (a, b));"
         "CREATE TABLE c(x INTEGER, y TEXT, FOREIGN KEY (x, y) REFERENCES p(a, b));"
         "INSERT INTO p VALUES (1, 'x', 'ax'), (1, 'y', 'ay'), (2, 'x', 'bx');"
         "INSERT INTO c VALUES (1, 'y');",
         "c.x = p.a AND c.y = p.b",
         "c.rowid = 1",
         {"a", "b"}},
        {"WITHOUT ROWID parent, key named by its table only",
         "CREATE TABLE P(k TEXT PRIMARY KEY, tag TEXT) WITHOUT ROWID;"
         "CREATE TABLE c(pk TEXT REFERENCES p);"
         "INSERT INTO P VALUES ('k1', 'first'), ('k2', 'second');"
         "INSERT INTO c VALUES ('k2');",
         "c.pk = p.k",
         "c.rowid = 1",
         {"k"}},
        {"missing parent row",
         "CREATE TABLE p(id INTEGER PRIMARY KEY, tag TEXT);"
         "CREATE TABLE c(pid INTEGER REFERENCES p(id));"
         "INSERT INTO p VALUES (1, 'one');"
         "INSERT INTO c VALUES (42);",
         "c.pid = p.id",
         "c.rowid = 1",
         {"id"}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        DatabaseControllerPtr db = Open(k.schema);
        const std::vector<RowLinks::Link> keys = RowLinks::KeysOf(*db, "c");
        // An ASSERT, because keys[0] is read next.
        ASSERT_EQ(keys.size(), 1u);
        const RowLinks::Link& link = keys[0];
        EXPECT_EQ(link.parentColumns, k.parentColumns);
        // Case is ignored since one schema creates P and refers to it as p.
        EXPECT_TRUE(Text::EqualsIgnoreCase(link.parent, "p"));
        // Asks with the last child column, so that for the composite key y is tried, not just the
        // leading x.
        EXPECT_EQ(RowLinks::KeysWithColumn(keys, link.childColumns.back()).size(), 1u);
        // Every child row of the case, one jump each.
        for (RecordSetPtr rs =
                 db->SQLSelectOne(std::string("SELECT rowid FROM c WHERE ") + k.childRow);
             rs && !rs->IsEOF(); rs->MoveNext()) {
            const std::string rowid = rs->IdxField(1).StringValue();
            SCOPED_TRACE("child row " + rowid);
            std::string why;
            // The values are read in the order of link.childColumns, which is how they are matched
            // to the parent's columns.
            const auto target = RowLinks::ParentTarget(
                link, RowValues(*db, "c", link.childColumns, "rowid = " + rowid), why);
            // A target is expected even for the child row whose parent is missing; that the row is
            // absent shows in the count of 0, not here.
            ASSERT_TRUE(target) << why;
            EXPECT_EQ(target->table, link.parent);
            const auto joined = Column(*db, std::string("SELECT p.tag FROM c JOIN p ON ") + k.join +
                                                " WHERE c.rowid = " + rowid);
            EXPECT_EQ(Loaded(db, *target), joined);
            EXPECT_EQ(RowLinks::Count(*db, *target), int64_t(joined.size()));
            // Reached in the missing parent case, where the child holds 42 and p has just the row
            // 1; the text expected below is fixed to those values.
            if (joined.empty()) {
                EXPECT_EQ(RowLinks::MissingRowText(*target), "no row in p with id = 42");
            }
        }
    }
}

TEST(RowLinks, FindsTheChildRowsOfAParentRow) {
    // The schema spells the parent once as Customers and once without naming its column. The table
    // other refers to orders, so it must not turn up among the keys to customers.
    DatabaseControllerPtr db =
        Open("CREATE TABLE customers(id INTEGER PRIMARY KEY, name TEXT);"
             "CREATE TABLE orders(id INTEGER PRIMARY KEY, customer INTEGER REFERENCES "
             "Customers(id), tag TEXT);"
             "CREATE TABLE notes(about INTEGER, tag TEXT, FOREIGN KEY (about) REFERENCES "
             "customers);"
             "CREATE TABLE other(x REFERENCES orders(id));"
             "INSERT INTO customers VALUES (1, 'Ann'), (2, 'Bob');"
             "INSERT INTO orders VALUES (10, 1, 'o10'), (11, 2, 'o11'), (12, 1, 'o12');"
             "INSERT INTO notes VALUES (1, 'n1'), (NULL, 'n-null');");
    const std::vector<RowLinks::Link> keys = RowLinks::KeysReferencing(*db, "customers");
    ASSERT_EQ(keys.size(), 2u);
    // The expected order puts notes before orders although orders is created first. Both links
    // carry the parent as customers and its key column as id, whatever the REFERENCES clause
    // wrote.
    EXPECT_EQ(keys[0], (RowLinks::Link{"notes", {"about"}, "customers", {"id"}, {}}));
    EXPECT_EQ(keys[1], (RowLinks::Link{"orders", {"customer"}, "customers", {"id"}, {}}));
    std::string why;
    // One value per parent column of the link, here Ann's id 1.
    const std::vector<Variant> ann = {Variant(int64_t(1))};
    const auto orders = RowLinks::ChildTarget(keys[1], ann, why);
    ASSERT_TRUE(orders) << why;
    EXPECT_EQ(Loaded(db, *orders), (std::multiset<std::string>{"o10", "o12"}));
    EXPECT_EQ(RowLinks::Count(*db, *orders), 2);
    const auto notes = RowLinks::ChildTarget(keys[0], ann, why);
    ASSERT_TRUE(notes);
    // The note with a NULL key belongs to no customer, so of the two notes one is counted.
    EXPECT_EQ(RowLinks::Count(*db, *notes), 1);
    EXPECT_EQ(RowLinks::Describe(keys[1].child, keys[1].childColumns), "orders (customer)");
}

TEST(RowLinks, NullAndBlobKeysAreNotFollowed) {
    // The link is made by hand: these checks look at the key values and need no database.
    const RowLinks::Link link{"c", {"a", "b"}, "p", {"x", "y"}, {}};
    std::string why;
    // One NULL part is enough: a composite key with a NULL in it references nothing, even though
    // its other part is 1.
    EXPECT_FALSE(RowLinks::ParentTarget(link, {Variant(int64_t(1)), Variant()}, why));
    EXPECT_EQ(why, "the key is NULL: it references no row");
    EXPECT_FALSE(RowLinks::ParentTarget(link, {Variant::FromData("\x01"), Variant("a")}, why));
    EXPECT_EQ(why, "a BLOB key cannot be followed");
    // With no parent columns there is nothing to match the value against, so no target comes back.
    // The reason text is not checked.
    EXPECT_FALSE(RowLinks::ParentTarget({"c", {"a"}, "p", {}, {}}, {Variant("a")}, why));
    // The filters as the page shows them: the value with its storage class.
    struct Filter {
        Variant value;
        const char* expression;
    };
    // Numbers stand bare and text is quoted, which keeps the text '42' apart from the number 42. A
    // quote inside the text is doubled, the empty text still gives a complete comparison, and in
    // '=x' the quotes keep the value's own equals sign from being read as an operator.
    const Filter filters[] = {{Variant(int64_t(-5)), "=-5"}, {Variant(0.5), "=0.5"},
                              {Variant("42"), "='42'"},      {Variant("it's"), "='it''s'"},
                              {Variant(""), "=''"},          {Variant("=x"), "='=x'"}};
    for (const Filter& f : filters)
        EXPECT_EQ(RowLinks::FilterFor(f.value), f.expression);
}

namespace {

// The tags of the child rows SQLite's own foreign key check finds without
// a parent row once the parent row of the tag is gone (leaving out those
// that had none before).
std::multiset<std::string> Orphans(DatabaseController& db, const std::string& parentTag) {
    const char* const check = "SELECT c.tag FROM pragma_foreign_key_check('c') AS f JOIN c ON "
                              "c.rowid = f.rowid";
    const std::multiset<std::string> before = Column(db, check);
    // The delete is only a trial. ROLLBACK TO brings the parent row back but leaves the savepoint
    // open, and RELEASE then ends it; without that the next call would start inside the leftover
    // transaction.
    db.SQLExecute("SAVEPOINT probe");
    db.SQLExecute("DELETE FROM p WHERE tag = '" + parentTag + "'");
    std::multiset<std::string> after = Column(db, check);
    db.SQLExecute("ROLLBACK TO probe");
    db.SQLExecute("RELEASE probe");
    // Erases every copy of the tag, so child tags have to be unique within a case. In the NOCASE
    // case 'aBc ' has a trailing blank and no parent from the start, so c3 is dropped here and
    // deleting 'abc' leaves c1 and c2.
    for (const std::string& tag : before)
        after.erase(tag);
    return after;
}

} // namespace

// The yardstick is the foreign key check and not a join, because c.code = p.code would compare
// under the left column's collation, the child's. With a BINARY parent and a NOCASE child such a
// join pairs 'Abc' with both 'abc' and 'ABC', while the key itself matches neither.
TEST(RowLinks, KeysCompareUnderTheParentColumnsCollationAsSQLiteDoes) {
    struct Case {
        const char* name;
        const char* schema; // p (parent) and c (child), both with a tag of each row
    };
    // Each case has a child row without a parent besides its matching ones. Under RTRIM 'a  '
    // belongs to 'a' but 'A' does not; in the composite key (1, 'Q') belongs to (1, 'q') and not
    // to (2, 'q'), and (1, 'r') to none.
    const Case cases[] = {
        {"NOCASE parent, BINARY child",
         "CREATE TABLE p(code TEXT COLLATE NOCASE PRIMARY KEY, tag TEXT);"
         "CREATE TABLE c(id INTEGER PRIMARY KEY, code TEXT REFERENCES p, tag TEXT);"
         "INSERT INTO p VALUES ('abc', 'p-abc'), ('x', 'p-x');"
         "INSERT INTO c VALUES (1, 'ABC', 'c1'), (2, 'abc', 'c2'), (3, 'aBc ', 'c3'),"
         " (4, 'X', 'c4');"},
        {"BINARY parent WITHOUT ROWID, NOCASE child",
         "CREATE TABLE p(code TEXT PRIMARY KEY, tag TEXT) WITHOUT ROWID;"
         "CREATE TABLE c(code TEXT COLLATE NOCASE REFERENCES p(code), tag TEXT);"
         "INSERT INTO p VALUES ('abc', 'p-abc'), ('ABC', 'p-ABC');"
         "INSERT INTO c VALUES ('ABC', 'c1'), ('abc', 'c2'), ('Abc', 'c3');"},
        {"RTRIM parent",
         "CREATE TABLE p(code TEXT COLLATE RTRIM UNIQUE, tag TEXT);"
         "CREATE TABLE c(code TEXT REFERENCES p(code), tag TEXT);"
         "INSERT INTO p VALUES ('a', 'p-a'), ('b', 'p-b');"
         "INSERT INTO c VALUES ('a  ', 'c1'), ('a', 'c2'), ('A', 'c3'), ('b ', 'c4');"},
        {"composite, one column NOCASE",
         "CREATE TABLE p(n INTEGER, code TEXT COLLATE NOCASE, tag TEXT, PRIMARY KEY (n, code));"
         "CREATE TABLE c(n INTEGER, code TEXT, tag TEXT, FOREIGN KEY (n, code) REFERENCES p);"
         "INSERT INTO p VALUES (1, 'q', 'p-1q'), (2, 'q', 'p-2q');"
         "INSERT INTO c VALUES (1, 'Q', 'c1'), (2, 'q', 'c2'), (1, 'r', 'c3');"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        DatabaseControllerPtr db = Open(k.schema);
        const std::vector<RowLinks::Link> keys = RowLinks::KeysReferencing(*db, "p");
        ASSERT_EQ(keys.size(), 1u);
        const RowLinks::Link& link = keys[0];
        const std::multiset<std::string> parents = Column(*db, "SELECT tag FROM p");
        const std::multiset<std::string> children = Column(*db, "SELECT tag FROM c");
        // Rows Referencing This: the count and the rows the page loads are
        // the child rows SQLite links to the parent row.
        for (const std::string& parent : parents) {
            SCOPED_TRACE(parent);
            std::string why;
            const auto target = RowLinks::ChildTarget(
                link, RowValues(*db, "p", link.parentColumns, "tag = '" + parent + "'"), why);
            ASSERT_TRUE(target) << why;
            // Orphans restores the parent row before it returns, so the count and the load that
            // follow see the full table.
            const std::multiset<std::string> linked = Orphans(*db, parent);
            EXPECT_EQ(RowLinks::Count(*db, *target), int64_t(linked.size()));
            EXPECT_EQ(Loaded(db, *target), linked);
        }
        // Go to Referenced Row: the parent row whose removal leaves the child
        // row without one.
        for (const std::string& child : children) {
            SCOPED_TRACE(child);
            std::multiset<std::string> linked;
            // Finds the parent by trial: each parent is removed in turn, and the one whose removal
            // orphans this child is its parent. A child that had none before is left out by
            // Orphans each time, so its set stays empty.
            for (const std::string& parent : parents)
                if (Orphans(*db, parent).count(child))
                    linked.insert(parent);
            std::string why;
            const auto target = RowLinks::ParentTarget(
                link, RowValues(*db, "c", link.childColumns, "tag = '" + child + "'"), why);
            // A child without a parent still gets a target here, which must then count 0 and load
            // nothing.
            ASSERT_TRUE(target) << why;
            EXPECT_EQ(RowLinks::Count(*db, *target), int64_t(linked.size()));
            EXPECT_EQ(Loaded(db, *target), linked);
        }
    }
}
