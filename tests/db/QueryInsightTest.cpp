// The query plan as a tree and the index advice, on a real schema, with the
// sqlite3 shell's .expert as the oracle for the advice; the file's space
// as dbstat reports it; damaged files recovered through the shell.
#include "db/QueryInsight.h"
#include "db/DatabaseController.h"
#include "db/FileRecovery.h"
#include "db/FileSpace.h"
#include "platform/ChildProcess.h"
#include "support/DamagedPages.h"
#include "support/SpecialFiles.h"

#include "DBTestSupport.h"
#include "sql/SqlQuote.h"

#include <QProcess>
#include <QStandardPaths>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <sys/stat.h>

namespace query_insight_test {

// The one index is orders_customer, since an INTEGER PRIMARY KEY is the rowid itself and creates
// none. The tests count on this and on the two rows in items. The column "kind of" needs quoting
// wherever it is used.
const char* kShop =
    "CREATE TABLE customers(id INTEGER PRIMARY KEY, name TEXT, city TEXT, born INTEGER);"
    "CREATE TABLE orders(id INTEGER PRIMARY KEY, customer_id INTEGER, placed TEXT, total REAL);"
    "CREATE INDEX orders_customer ON orders(customer_id);"
    "CREATE TABLE products(id INTEGER PRIMARY KEY, name TEXT, price REAL, \"kind of\" TEXT);"
    "CREATE TABLE items(order_id INTEGER, product_id INTEGER, qty INTEGER);"
    "INSERT INTO customers VALUES (1, 'Ann', 'Oslo', 1980), (2, 'Bo', 'Rome', 1990);"
    "INSERT INTO orders VALUES (1, 1, '2024-01-02', 9.5), (2, 2, '2024-02-03', 3);"
    "INSERT INTO products VALUES (1, 'Pen', 1.5, 'office');"
    "INSERT INTO items VALUES (1, 1, 2), (2, 1, 1);";

// A shop file with two connections: the first creates the schema and stays open for the life of
// the object, the second is the controller the tests work with. The file member is declared first
// because the constructor body needs it for both. The extra SQL runs after the schema, so it can
// refer to the shop's tables.
struct Shop {
    FolderItem file = DBTest::NewFile();
    SQLiteDatabasePtr other;
    DatabaseController c;
    explicit Shop(const std::string& extra = "") {
        other = DBTest::NewDatabase(std::string(kShop) + extra, "", file);
        EXPECT_TRUE(c.ConnectToSQLite(file));
    }
};

// Each node as its depth, its detail and, in brackets, the table it reads,
// the index it uses and "!" for a likely cost.
std::string Render(const QueryInsight::Plan& plan) {
    std::string out;
    for (const QueryInsight::PlanNode& n : plan.nodes) {
        out += std::string(size_t(n.depth) * 2, ' ') + n.detail;
        // A node without a table still gets its brackets when it is costly: a temporary b-tree for
        // sorting ends in "[ !]", while SCAN CONSTANT ROW has no brackets.
        if (!n.table.empty() || n.Costly()) {
            out += " [" + n.table;
            if (!n.index.empty())
                out += " @" + n.index;
            if (n.Costly())
                out += " !";
            out += "]";
        }
        out += "\n";
    }
    return out;
}

// The details are SQLite's own EXPLAIN QUERY PLAN wording, so a library that phrases a step
// differently changes the expected text. The brackets hold what was worked out from it: "SCAN c"
// names the alias, yet the table must be customers, and "SCAN big" has no table because big is a
// common table expression.
TEST(QueryPlan, TreeOfTheEnginesRows) {
    struct Case {
        const char* sql;
        const char* tree;
    } cases[] = {
        {"SELECT * FROM customers WHERE city = 'Oslo'", "SCAN customers [customers !]\n"},
        {"SELECT * FROM customers WHERE id = 2",
         "SEARCH customers USING INTEGER PRIMARY KEY (rowid=?) [customers]\n"},
        {"SELECT * FROM orders WHERE customer_id = 1",
         "SEARCH orders USING INDEX orders_customer (customer_id=?) [orders @orders_customer]\n"},
        {"SELECT customer_id FROM orders ORDER BY customer_id",
         "SCAN orders USING COVERING INDEX orders_customer [orders @orders_customer !]\n"},
        {"SELECT * FROM customers ORDER BY name",
         "SCAN customers [customers !]\nUSE TEMP B-TREE FOR ORDER BY [ !]\n"},
        {"SELECT c.name, o.total FROM customers AS c JOIN orders o ON o.customer_id = c.id "
         "WHERE c.city = 'Oslo'",
         "SCAN c [customers !]\n"
         "SEARCH o USING INDEX orders_customer (customer_id=?) [orders @orders_customer]\n"},
        {"SELECT name FROM customers WHERE id IN (SELECT customer_id FROM orders WHERE total > 5)",
         "SEARCH customers USING INTEGER PRIMARY KEY (rowid=?) [customers]\n"
         "LIST SUBQUERY 1\n"
         "  SCAN orders [orders !]\n"},
        {"WITH big AS (SELECT customer_id, sum(total) s FROM orders GROUP BY customer_id) "
         "SELECT * FROM big JOIN customers ON customers.id = big.customer_id",
         "MATERIALIZE big\n"
         "  SCAN orders USING INDEX orders_customer [orders @orders_customer !]\n"
         "SCAN big\n"
         "SEARCH customers USING INTEGER PRIMARY KEY (rowid=?) [customers]\n"},
        {"SELECT name FROM customers UNION SELECT name FROM products",
         "COMPOUND QUERY\n  LEFT-MOST SUBQUERY\n    SCAN customers [customers !]\n"
         "  UNION USING TEMP B-TREE\n    SCAN products [products !]\n"},
        {"-- the caret's statement\nSELECT 1;", "SCAN CONSTANT ROW\n"},
    };
    // One shop serves all the cases, because explaining a statement changes nothing in the file.
    Shop shop;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sql);
        QueryInsight::Plan plan = QueryInsight::Explain(shop.c, c.sql);
        ASSERT_TRUE(plan.ok) << plan.error;
        EXPECT_EQ(Render(plan), c.tree);
    }
}

TEST(QueryPlan, ExplainsWithoutRunningAndRefusesWhatIsNotOneStatement) {
    Shop shop;
    QueryInsight::Plan plan = QueryInsight::Explain(shop.c, "DELETE FROM items WHERE qty = 2");
    ASSERT_TRUE(plan.ok) << plan.error;
    EXPECT_EQ(Render(plan), "SCAN items [items !]\n");
    // The DELETE was only planned: no transaction was opened, and both rows are still there.
    EXPECT_FALSE(shop.c.HasPendingChanges());
    EXPECT_EQ(shop.c.FirstValue("SELECT count(*) FROM items")->Int64Value(), 2);

    struct Bad {
        const char* sql;
        const char* error;
    } bad[] = {
        {"SELECT nosuch FROM customers", "no such column: nosuch"},
        {"SELECT 1; DELETE FROM items", "Only one statement can be explained at a time."},
        {"  -- nothing\n", "There is no statement to explain."},
    };
    for (const Bad& b : bad) {
        SCOPED_TRACE(b.sql);
        QueryInsight::Plan p = QueryInsight::Explain(shop.c, b.sql);
        EXPECT_FALSE(p.ok);
        EXPECT_EQ(p.error, b.error);
        // Advise must refuse the same texts with the same words as Explain, so a caller can show
        // either error.
        QueryInsight::Advice a = QueryInsight::Advise(shop.c, b.sql);
        EXPECT_FALSE(a.ok);
        EXPECT_EQ(a.error, b.error);
    }
    // Still two rows, so the DELETE behind "SELECT 1;" was not run by either call.
    EXPECT_EQ(shop.c.FirstValue("SELECT count(*) FROM items")->Int64Value(), 2);
}

TEST(QueryPlan, RowCountsOfScannedTablesFromStatisticsElseCounted) {
    Shop shop;
    QueryInsight::Plan plan = QueryInsight::Explain(
        shop.c, "SELECT * FROM items JOIN products ON products.id = items.product_id");
    ASSERT_TRUE(plan.ok) << plan.error;
    // The counts are written into the plan's own nodes. items is scanned and gets its 2 rows;
    // products is searched by rowid and gets none.
    QueryInsight::RowCounts(shop.c, plan);
    ASSERT_EQ(plan.nodes.size(), 2u);
    EXPECT_EQ(plan.nodes[0].rows, 2);
    EXPECT_FALSE(plan.nodes[1].rows.has_value()); // a search is no cost
    // The last argument limits the counting. With a limit of 1 and two rows in items, the count
    // stops at 1 and atLeast marks the figure as a lower bound.
    QueryInsight::RowCounts(shop.c, plan, 1);
    EXPECT_EQ(plan.nodes[0].rows, 1);
    EXPECT_TRUE(plan.nodes[0].atLeast);

    // With statistics their figure serves, whatever the table holds.
    Shop analysed("ANALYZE; UPDATE sqlite_stat1 SET stat = '5000' WHERE tbl = 'items';");
    // The table still holds two rows while its statistics say 5000, so a result of 5000 can only
    // come from sqlite_stat1. It is taken as a full figure, not as a lower bound.
    plan = QueryInsight::Explain(analysed.c, "SELECT * FROM items");
    QueryInsight::RowCounts(analysed.c, plan);
    ASSERT_EQ(plan.nodes.size(), 1u);
    EXPECT_EQ(plan.nodes[0].rows, 5000);
    EXPECT_FALSE(plan.nodes[0].atLeast);
}

TEST(QueryShape, TablesAliasesAndColumnUses) {
    // Stands in for the schema, so the shape is read from the text alone without a database. An
    // unknown name, such as the common table expression w, gets an empty list.
    auto columns = [](const std::string& table) -> std::vector<std::string> {
        if (table == "t")
            return {"a", "b", "c"};
        if (table == "u")
            return {"x", "y", "Odd Name"};
        return {};
    };
    struct Case {
        const char* sql;
        const char* tables;
        const char* uses; // E: equality, R: range, O<group>: order
    } cases[] = {
        {"SELECT * FROM t WHERE a = 1 AND 2 < b ORDER BY c DESC", "t", "E t.a R t.b O1 t.c"},
        {"SELECT * FROM t AS p, main.u q WHERE p.a = q.x AND q.y BETWEEN 1 AND 2", "t=p u=q",
         "E t.a E u.x R u.y"},
        {"SELECT * FROM t JOIN u ON u.\"Odd Name\" IS t.b WHERE c IN (1, 2) GROUP BY a, b", "t u",
         "E u.Odd Name E t.b E t.c O1 t.a O1 t.b"},
        {"SELECT * FROM t WHERE a IS NOT NULL AND b <> 3 AND length(c) = 2", "t", ""},
        {"WITH w AS (SELECT a FROM t WHERE b > 0) SELECT * FROM w JOIN u ON u.x = w.a", "t u",
         "R t.b E u.x"},
        {"SELECT * FROM (SELECT * FROM u WHERE y = 1) sub ORDER BY 1", "u", "E u.y"},
        {"UPDATE t SET b = 2 WHERE a = 1", "t", "E t.a"},
        {"SELECT * FROM t -- WHERE a = 1\nORDER BY a, b + 1", "t", "O1 t.a"},
    };
    // A comparison counts for its column on either side, so "2 < b" is a range on b. IS and IN
    // count as equality, whereas IS NOT NULL, <> and a column inside a function leave no use. The
    // SET part of an UPDATE is no condition. An order list ends at the first term that is not a
    // plain column: "a, b + 1" keeps only a.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sql);
        QueryInsight::Shape shape = QueryInsight::ReadShape(c.sql, columns);
        std::string tables, uses;
        for (const QueryInsight::TableRef& ref : shape.tables)
            tables += (tables.empty() ? "" : " ") + ref.table +
                      (ref.alias.empty() ? "" : "=" + ref.alias);
        for (const QueryInsight::ColumnUse& use : shape.uses) {
            const char* kind = use.kind == QueryInsight::ColumnUse::Kind::Equality ? "E"
                               : use.kind == QueryInsight::ColumnUse::Kind::Range  ? "R"
                                                                                   : "O";
            // Only an order use shows its group number. Terms of one GROUP BY or ORDER BY share
            // it, as in "O1 t.a O1 t.b", because an index helps only if it holds them together and
            // in sequence.
            uses += (uses.empty() ? "" : " ") + std::string(kind) +
                    (use.kind == QueryInsight::ColumnUse::Kind::Order ? std::to_string(use.group)
                                                                      : "") +
                    " " + use.table + "." + use.column;
        }
        EXPECT_EQ(tables, c.tables);
        EXPECT_EQ(uses, c.uses);
    }
}

// What the sqlite3 shell's .expert proposes for the query on the file: each
// index as its table and its columns; none for "(no new indexes)".
std::optional<std::vector<std::pair<std::string, std::vector<std::string>>>>
ExpertProposals(const FolderItem& file, const std::string& sql) {
    const QString shell = QStandardPaths::findExecutable("sqlite3");
    // No value means that the shell gave no answer, which is not the same as an empty list, where
    // it answered that no new index is needed.
    if (shell.isEmpty())
        return std::nullopt;
    QProcess p;
    p.start(shell, {QString::fromStdString(file.NativePath())});
    // The .expert command applies to the next statement only. The semicolon is added here, so the
    // query is passed without one.
    p.write((".expert\n" + sql + ";\n").c_str());
    // The end of the input makes the shell finish. Without it the wait below would run into its 60
    // second limit.
    p.closeWriteChannel();
    if (!p.waitForFinished(60000))
        return std::nullopt;
    std::vector<std::pair<std::string, std::vector<std::string>>> out;
    std::istringstream lines(p.readAllStandardOutput().toStdString());
    for (std::string line; std::getline(lines, line);) {
        // Keeps the lines that begin with CREATE INDEX and passes over the rest, such as the plan
        // and "(no new indexes)".
        if (line.rfind("CREATE INDEX ", 0) != 0)
            continue;
        // CREATE INDEX name ON table(col, col);
        const size_t on = line.find(" ON ");
        // For "CREATE INDEX x ON customers(city, born);" the table is the text between " ON " (4
        // characters) and the parenthesis, and the list is "city, born".
        const size_t open = line.find('(', on);
        const size_t close = line.rfind(')');
        std::string table = line.substr(on + 4, open - on - 4);
        std::vector<std::string> cols;
        std::istringstream list(line.substr(open + 1, close - open - 1));
        for (std::string col; std::getline(list, col, ',');) {
            // Splitting at the comma leaves a space before the second and later columns.
            col.erase(0, col.find_first_not_of(' '));
            // The shell puts quotes around a name that needs them, so 'kind of' is cut to the bare
            // name before it is compared.
            if (col.size() > 1 && col.front() == '\'')
                col = col.substr(1, col.size() - 2);
            cols.push_back(col);
        }
        out.emplace_back(table, cols);
    }
    return out;
}

TEST(IndexAdvice, AgreesWithTheShellsExpertAndThePlanUsesWhatItProposes) {
    const char* queries[] = {
        // proposals
        "SELECT * FROM customers WHERE city = 'Oslo'",
        "SELECT * FROM customers WHERE city = 'Oslo' AND born > 1985",
        "SELECT * FROM customers WHERE born BETWEEN 1980 AND 1990",
        "SELECT * FROM items WHERE order_id = 1 AND product_id = 2",
        "SELECT * FROM products ORDER BY name",
        "SELECT * FROM products WHERE \"kind of\" = 'office' ORDER BY price",
        "SELECT c.name FROM customers c JOIN orders o ON o.customer_id = c.id "
        "WHERE o.placed > '2024-01-01'",
        "SELECT name FROM customers WHERE id IN (SELECT customer_id FROM orders WHERE total > 5)",
        "SELECT p.name, sum(i.qty) FROM items i JOIN products p ON p.id = i.product_id "
        "WHERE i.order_id = 7 GROUP BY p.name",
        // none
        "SELECT * FROM customers WHERE id = 1",
        "SELECT * FROM orders WHERE customer_id = 2",
        "SELECT count(*) FROM items",
        "SELECT * FROM customers WHERE name LIKE '%a%'",
        "SELECT 1",
    };
    Shop shop;
    for (const char* sql : queries) {
        SCOPED_TRACE(sql);
        // The shell reads the same file the controller has open. Nothing may be pending there, or
        // the two would judge different schemas; the rollback at the end of each proposal sees to
        // that.
        auto expert = ExpertProposals(shop.file, sql);
        if (!expert)
            GTEST_SKIP() << "the sqlite3 shell is not installed";
        QueryInsight::Advice advice = QueryInsight::Advise(shop.c, sql);
        ASSERT_TRUE(advice.ok) << advice.error;
        // The two must agree on whether an index is needed at all. Beyond that, further proposals
        // are allowed here as long as the shell's own are among them.
        EXPECT_EQ(advice.indexes.empty(), expert->empty());
        // Each index .expert proposes is proposed here too, on its table
        // with the same columns (the order of equality columns may differ).
        for (auto& [table, cols] : *expert) {
            // A multiset ignores the order of the columns but still counts repeated ones.
            std::multiset<std::string> want(cols.begin(), cols.end());
            bool found = false;
            for (const QueryInsight::IndexProposal& p : advice.indexes)
                found = found ||
                        (p.table == table &&
                         std::multiset<std::string>(p.columns.begin(), p.columns.end()) == want);
            // Collected only for the failure message.
            std::string ours;
            for (const QueryInsight::IndexProposal& p : advice.indexes)
                ours += p.statement + "; ";
            EXPECT_TRUE(found) << table << "(" << cols.front() << ", ...) not among: " << ours;
        }
        // The plan on the file uses each proposal once it is made, and the
        // file is left as it was.
        for (const QueryInsight::IndexProposal& p : advice.indexes) {
            // The index is really created, inside a transaction, so that the planner can choose it
            // by the name the proposal gave it.
            ASSERT_TRUE(shop.c.SQLExecuteOne(p.statement)) << shop.c.ErrorMessage();
            QueryInsight::Plan plan = QueryInsight::Explain(shop.c, sql);
            bool used = false;
            for (const QueryInsight::PlanNode& n : plan.nodes)
                used = used || n.index == p.name;
            EXPECT_TRUE(used) << p.statement;
            // The plans kept in the advice must differ too: a proposal that leaves the plan
            // unchanged would be of no use.
            EXPECT_NE(PlanText(advice.after), PlanText(advice.before));
            // Takes the index away again, so the next proposal is tried on its own and the next
            // query meets the original schema.
            shop.c.Rollback();
        }
    }
    // Only orders_customer is left, so no trial index outlived its rollback.
    EXPECT_EQ(
        shop.c.FirstValue("SELECT count(*) FROM sqlite_schema WHERE type = 'index'")->Int64Value(),
        1);
}

TEST(IndexAdvice, TriesTheSchemaWithItsStatisticsButNoRows) {
    // The statistics say the city is nearly unique: an index on it serves.
    Shop shop("ANALYZE;"
              "INSERT INTO sqlite_stat1 VALUES ('customers', 'customers_city_idx', '100000 1');");
    // This takes the name that the statistics row mentions. That row claims 100000 rows with one
    // per city, although customers holds just two.
    shop.c.SQLExecuteOne("CREATE INDEX customers_city_idx ON customers(city)");
    // With nothing pending before the advice, the check for pending changes at the end can only
    // catch what Advise itself left behind.
    shop.c.Commit();
    QueryInsight::Advice advice =
        QueryInsight::Advise(shop.c, "SELECT * FROM customers WHERE city = 'Oslo' AND born = 3");
    ASSERT_TRUE(advice.ok) << advice.error;
    // The candidate's name is free in the schema.
    for (const QueryInsight::IndexProposal& p : advice.indexes)
        EXPECT_NE(p.name, "customers_city_idx");
    // Nothing of the file changed.
    EXPECT_EQ(shop.c.FirstValue("SELECT count(*) FROM customers")->Int64Value(), 2);
    EXPECT_FALSE(shop.c.HasPendingChanges());
}

// ---- space

TEST(FileSpace, SizesMakeUpTheFileAndMatchDbstat) {
    FolderItem file = DBTest::NewFile();
    // The dropped table held 300 blobs of 3000 bytes, whose pages stay in the file as free pages.
    // Closing the connection completes the file before its length is compared.
    DBTest::NewDatabase(
        "CREATE TABLE notes(id INTEGER PRIMARY KEY, body TEXT);"
        "CREATE INDEX notes_body ON notes(body);"
        "CREATE TABLE tags(name TEXT PRIMARY KEY, n INTEGER) WITHOUT ROWID;"
        "CREATE TABLE gone(x);"
        "WITH RECURSIVE r(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM r WHERE i < 3000) "
        "INSERT INTO notes(body) SELECT printf('%0200d', i) FROM r;"
        "WITH RECURSIVE r(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM r WHERE i < 2000) "
        "INSERT INTO tags SELECT printf('tag%060d', i), i FROM r;"
        "INSERT INTO gone SELECT zeroblob(3000) FROM notes LIMIT 300;"
        "DROP TABLE gone;",
        "", file)
        ->Close();
    DatabaseController c;
    ASSERT_TRUE(c.ConnectToSQLite(file));
    std::vector<int64_t> seen;
    // The callback receives the pages done and the total, and returning true lets the read go on.
    FileSpace::Report r = FileSpace::Read(c, [&](int64_t done, int64_t total) {
        seen.push_back(done);
        EXPECT_LE(done, total);
        return true;
    });
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
    // The last report must reach the full page count, not stop just short of it.
    EXPECT_EQ(seen.back(), r.pageCount);

    int64_t pages = 0, bytes = 0;
    for (const FileSpace::Object& o : r.objects) {
        pages += o.pages;
        bytes += o.bytes;
        // Each object is measured again by its name straight from dbstat, so a page booked to the
        // wrong object shows up even when the totals agree.
        RecordSetPtr direct = c.SQLSelectBound(
            "SELECT count(*), sum(pgsize) FROM dbstat WHERE name = ?", {Variant(o.name)});
        EXPECT_EQ(o.pages, direct->IdxField(1).Int64Value()) << o.name;
        EXPECT_EQ(o.bytes, direct->IdxField(2).Int64Value()) << o.name;
    }
    // With 4096 byte pages this is 900000 / 4096 = 219, halved to 109. The dropped table must have
    // left more free pages than that; the half leaves room for differences in page layout.
    EXPECT_GT(r.freePages, 300 * 3000 / r.pageSize / 2);
    // Each page belongs to exactly one of three groups: an object, the free list or other pages.
    // The sum fails if one is missed or counted twice.
    EXPECT_EQ(pages + r.freePages + r.otherPages, r.pageCount);
    EXPECT_EQ(r.otherPages, 0);
    // With no other pages in this file, what a VACUUM would give back is exactly the part not held
    // by objects.
    EXPECT_EQ(bytes + r.VacuumEstimate(), file.Length());
    EXPECT_EQ(r.FileBytes(), file.Length());
    // Sorted by size; the rows of a table and the entries of an index.
    for (size_t i = 1; i < r.objects.size(); ++i)
        EXPECT_GE(r.objects[i - 1].bytes, r.objects[i].bytes);
    std::map<std::string, int64_t> rows;
    double share = 0;
    for (const FileSpace::Object& o : r.objects) {
        rows[o.name] = o.rows;
        share += o.share;
    }
    EXPECT_EQ(rows["notes"], 3000);
    EXPECT_EQ(rows["notes_body"], 3000);
    EXPECT_EQ(rows["tags"], 2000);
    // The entries are notes, notes_body and tags. The dropped table is gone, and a WITHOUT ROWID
    // table keeps its primary key in itself, without a separate index entry.
    EXPECT_EQ(rows["sqlite_schema"], 3);
    // The shares are fractions of the whole file, so together with the free part they make 1. The
    // tolerance covers floating point rounding.
    EXPECT_NEAR(share + double(r.VacuumEstimate()) / double(r.FileBytes()), 1.0, 1e-9);

    // A stopped read reports nothing.
    FileSpace::Report stopped = FileSpace::Read(c, [](int64_t done, int64_t) { return done == 0; });
    // The callback agrees only while nothing is done yet, so the read is stopped at its first real
    // progress.
    EXPECT_FALSE(stopped.ok);
    EXPECT_EQ(stopped.error, "Stopped");
}

TEST(FileSpace, SizeTexts) {
    // The units step by 1024, not 1000: 1000 is still given in bytes, and 1536 is 1.5 times 1024.
    // A whole number such as 300 MB has no decimals.
    EXPECT_EQ(FileSpace::SizeText(1), "1 byte");
    EXPECT_EQ(FileSpace::SizeText(1000), "1000 bytes");
    EXPECT_EQ(FileSpace::SizeText(1536), "1.5 KB");
    EXPECT_EQ(FileSpace::SizeText(int64_t(300) << 20), "300 MB");
}

// ---- recovery

std::string Bytes(const FolderItem& f) {
    std::string out;
    EXPECT_TRUE(Files::ReadAll(f, out));
    return out;
}

// What the shell itself gets from the file: its .recover's rows, or where
// its library lacks what .recover needs, its .dump's, written into a new
// file by a second shell.
FolderItem ShellRecovery(const std::string& shell, const FolderItem& damaged) {
    FolderItem out = damaged.Parent().Child("oracle.db");
    // The second command is tried only if .recover ends with an error. The output of .dump is used
    // whatever its exit code, since a damaged file can make it fail after it has written useful
    // rows.
    for (const char* command : {".recover", ".dump"}) {
        // Removes what an earlier call left behind, so the rows come from this damaged file alone.
        out.Delete();
        ChildProcess reader, writer;
        // The empty init file keeps the user's own shell settings from altering the output, and
        // -readonly keeps the shell from changing the file.
        EXPECT_TRUE(reader.Start(
            shell, {"-init", "/dev/null", "-readonly", damaged.NativePath(), command}));
        reader.CloseInput();
        std::string sql;
        // The output has to be read while the shell runs: a full pipe would block it and it would
        // never end. The read after the loop fetches what was still in the pipe at the end.
        while (reader.IsRunning())
            sql += reader.ReadOutput(50);
        sql += reader.ReadOutput(0);
        if (reader.ExitCode() != 0 && std::string(command) == ".recover")
            continue;
        // A dump that met errors ends in a ROLLBACK, which would throw away the rows it did get.
        // The 26 characters of that text become a COMMIT.
        for (size_t at; (at = sql.find("ROLLBACK; -- due to errors")) != std::string::npos;)
            sql.replace(at, 26, "COMMIT;");
        EXPECT_TRUE(writer.Start(shell, {"-init", "/dev/null", "-batch", out.NativePath()}));
        writer.Write(sql, 10000);
        // One call may not take the whole script, so the rest is pushed on until nothing is
        // pending. Closing the input earlier would cut the script short.
        while (writer.InputPending())
            writer.Write({}, 100);
        writer.CloseInput();
        writer.WaitForEnd(60000);
        break;
    }
    return out;
}

// A file of three tables (one WITHOUT ROWID), an index and a view.
FolderItem Recoverable() {
    // The name is fixed because the tests expect names derived from it, such as
    // "shop-recovered.db". Table a gets 2000 rows, enough to fill many pages, so that losing one
    // page costs only some of them; b gets 99 and c gets 49.
    FolderItem file = DBTest::NewFile("shop.db");
    DBTest::NewDatabase(
        "CREATE TABLE a(id INTEGER PRIMARY KEY, t TEXT);"
        "CREATE TABLE b(x, y);"
        "CREATE TABLE c(k TEXT PRIMARY KEY, v) WITHOUT ROWID;"
        "CREATE INDEX b_y ON b(y);"
        "CREATE VIEW av AS SELECT * FROM a;"
        "WITH RECURSIVE r(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM r WHERE i < 2000) "
        "INSERT INTO a SELECT i, printf('row %050d', i) FROM r;"
        "INSERT INTO b SELECT id, t FROM a WHERE id < 100;"
        "INSERT INTO c SELECT 'k' || id, id FROM a WHERE id < 50;",
        "", file)
        ->Close();
    return file;
}

// Counts over a separate read-only connection, so looking at a file does not change it. A file
// that cannot be opened or a failing query gives -1, which no real count can equal. The table name
// goes into the SQL as it is, so the caller must quote a name that needs it.
int64_t Rows(const FolderItem& file, const std::string& table) {
    DatabaseController c;
    if (!c.ConnectReadOnly(file))
        return -1;
    std::optional<Variant> n = c.FirstValue("SELECT count(*) FROM " + table);
    return n ? n->Int64Value() : -1;
}

TEST(FileRecovery, DamagedFilesRecoveredIntoANewFileThatHoldsWhatTheShellGets) {
    const std::string shell = FileRecovery::FindShell();
    if (shell.empty())
        GTEST_SKIP() << "the sqlite3 shell is not installed";
    struct Case {
        const char* damage;
        std::function<void(const FolderItem&)> apply;
        int64_t aAtLeast; // rows of a that must come back
    } cases[] = {
        {"a zeroed page in a table's b-tree",
         [](const FolderItem& f) {
             std::fstream io(f.NativePath(), std::ios::in | std::ios::out | std::ios::binary);
             // Byte 36864 is the start of the tenth page when pages are 4096 bytes long.
             io.seekp(4096 * 9);
             io.write(std::string(4096, '\0').data(), 4096);
         },
         1800},
        {"a truncated file",
         [](const FolderItem& f) {
             // Keeps the first 60 percent of the file, so the pages behind that point are lost for
             // good.
             std::filesystem::resize_file(f.NativePath(), uint64_t(f.Length() * 6 / 10));
         },
         800},
        {"a damaged header",
         [](const FolderItem& f) {
             std::fstream io(f.NativePath(), std::ios::in | std::ios::out | std::ios::binary);
             // Only the 16 bytes that identify the format are overwritten. The pages themselves
             // are intact, hence all 2000 rows are expected back.
             io.write("garbage garbage!", 16);
         },
         2000},
        {"garbage over the root page",
         [](const FolderItem& f) { TestSupport::WriteGarbageOverTablePage(f, "b"); }, 2000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.damage);
        FolderItem damaged = Recoverable();
        c.apply(damaged);
        // Taken after the damage, so the later comparison shows that the recovery leaves its
        // source byte for byte as it found it.
        const std::string before = Bytes(damaged);
        const FolderItem output = FileRecovery::NewFileBeside(damaged);
        EXPECT_EQ(output.Name(), "shop-recovered.db");
        std::vector<int64_t> progress;
        FileRecovery::Result r = FileRecovery::Recover(damaged, output, shell, [&](int64_t n) {
            progress.push_back(n);
            return true;
        });
        ASSERT_TRUE(r.ok) << r.message;
        EXPECT_EQ(Bytes(damaged), before);
        EXPECT_FALSE(progress.empty());
        EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end()));
        EXPECT_EQ(r.integrity, "ok");
        // The lower bound allows for the rows the damage destroyed, and the upper one catches rows
        // that were recovered twice.
        EXPECT_GE(Rows(output, "a"), c.aAtLeast);
        EXPECT_LE(Rows(output, "a"), 2000);
        int64_t counted = 0;
        for (auto& [table, rows] : r.tables) {
            // The reported number of each table is counted again in the new file, so the report
            // cannot claim rows that were not written.
            EXPECT_EQ(rows, Rows(output, Sql::Quote(table))) << table;
            counted += rows;
        }
        EXPECT_EQ(counted, r.rows);
        EXPECT_NE(FileRecovery::ReportText(r).find("into \"shop-recovered.db\""),
                  std::string::npos);

        // Every row the shell gets from the (mended) file is in the new one.
        FolderItem mended = damaged.Parent().Child("mended.db");
        std::string bytes = before;
        // The shell would reject a file without its proper header, so the header is put back for
        // every case. The length is given because the sixteenth byte is a zero, which a plain C
        // string would drop.
        bytes.replace(0, 16, std::string("SQLite format 3\0", 16));
        // The temporary stream closes at the end of the statement, so the file is complete before
        // the shell opens it.
        std::ofstream(mended.NativePath(), std::ios::binary) << bytes;
        FolderItem oracle = ShellRecovery(shell, mended);
        DatabaseController check;
        ASSERT_TRUE(check.ConnectToSQLite(output));
        ASSERT_TRUE(check.SQLExecuteBound("ATTACH ? AS oracle", {Variant(oracle.NativePath())}));
        for (const char* table : {"a", "b", "c"}) {
            // EXCEPT leaves the rows that the shell found and the recovery did not. Extra rows in
            // the recovered file are allowed. Duplicates collapse, so this compares distinct rows,
            // not how often each occurs.
            std::optional<Variant> missing =
                check.FirstValue(std::string("SELECT count(*) FROM (SELECT * FROM oracle.") +
                                 table + " EXCEPT SELECT * FROM main." + table + ")");
            // No value means that the query itself failed, for instance because a table is missing
            // on one side, and must not pass for zero missing rows.
            ASSERT_TRUE(missing.has_value()) << table << ": " << check.ErrorMessage();
            EXPECT_EQ(missing->Int64Value(), 0) << table;
        }
        // The second recovery goes beside the first.
        EXPECT_EQ(FileRecovery::NewFileBeside(damaged).Name(), "shop-recovered-2.db");
    }
}

TEST(FileRecovery, RefusesClearlyAndLeavesNoFileBehind) {
    FolderItem damaged = Recoverable();
    const FolderItem output = FileRecovery::NewFileBeside(damaged);
    FileRecovery::Result none = FileRecovery::Recover(damaged, output, "");
    EXPECT_FALSE(none.ok);
    EXPECT_EQ(none.message, FileRecovery::kNoShellMessage);
    FileRecovery::Result missing = FileRecovery::Recover(
        damaged, output, damaged.Parent().Child("no-such-shell").NativePath());
    EXPECT_FALSE(missing.ok);
    EXPECT_NE(missing.message.find("could not be started"), std::string::npos) << missing.message;
    // Covers both refusals above: neither the empty shell path nor the one that cannot be started
    // may leave an output file.
    EXPECT_FALSE(output.Exists());
    const std::string shell = FileRecovery::FindShell();
    // The refusals above need no shell and have been checked by now, so the test ends here instead
    // of being marked as skipped.
    if (shell.empty())
        return;
    // Stopped while it works: no new file.
    FileRecovery::Result stopped =
        FileRecovery::Recover(damaged, output, shell, [](int64_t n) { return n < 100000; });
    EXPECT_FALSE(stopped.ok);
    EXPECT_EQ(stopped.message, "Stopped");
    EXPECT_FALSE(output.Exists());
    // Nothing readable at all.
    FolderItem junk = damaged.Parent().Child("junk.db");
    // Two pages' worth of one repeated letter, with neither a header nor a readable table.
    std::ofstream(junk.NativePath(), std::ios::binary) << std::string(8192, 'x');
    FileRecovery::Result unreadable =
        FileRecovery::Recover(junk, FileRecovery::NewFileBeside(junk), shell);
    EXPECT_FALSE(unreadable.ok);
    EXPECT_EQ(unreadable.message, "Nothing could be read from the file.");
    EXPECT_EQ(FileRecovery::NewFileBeside(junk).Name(), "junk-recovered.db");
    EXPECT_TRUE(FileRecovery::IsDamage(11));
    EXPECT_TRUE(FileRecovery::IsDamage(26));
    EXPECT_FALSE(FileRecovery::IsDamage(5));
}

TEST(FileRecovery, OnlyARegularFileIsCopiedAndOnlyWhenTheTemporaryFolderHasRoom) {
    const std::string shell = FileRecovery::FindShell();
    if (shell.empty())
        GTEST_SKIP() << "the sqlite3 shell is not installed";
    // The progress stops a copy that would go on past 64 MB: no case here
    // copies a byte.
    int64_t copied = 0;
    // Notes the last figure reported, so that zero afterwards means no progress was made. The
    // limit of 64 << 20 is 67108864 bytes and ends the copy of an endless source, which would
    // otherwise hang the test.
    auto capped = [&copied](int64_t n) {
        copied = n;
        return n < (int64_t(64) << 20);
    };
    const FolderItem folder = TestSupport::NewTempFolder("special");
    for (const TestSupport::SpecialFile& special :
         TestSupport::MakeSpecialFiles(folder, "shop.db")) {
        SCOPED_TRACE(special.kind);
        // Reset for each case, so a figure from the previous one cannot hide or fake a copy.
        copied = 0;
        const FolderItem output = FileRecovery::NewFileBeside(special.file);
        FileRecovery::Result r = FileRecovery::Recover(special.file, output, shell, capped);
        EXPECT_FALSE(r.ok);
        EXPECT_EQ(r.message, "\"" + special.file.Name() +
                                 "\" is not a regular file (it is a folder, a device or a pipe), "
                                 "so it cannot be recovered.");
        EXPECT_EQ(copied, 0);
        EXPECT_FALSE(output.Exists());
    }

    // A write-ahead log that is a pipe: nothing is copied, the file itself
    // neither.
    const FolderItem damaged = Recoverable();
    // SQLite names the log by adding "-wal" to the database's name. The database itself is a
    // regular file here, so the refusal must come from looking at its companion as well.
    ASSERT_EQ(mkfifo((damaged.NativePath() + "-wal").c_str(), 0600), 0);
    copied = 0;
    FileRecovery::Result wal =
        FileRecovery::Recover(damaged, FileRecovery::NewFileBeside(damaged), shell, capped);
    EXPECT_FALSE(wal.ok);
    EXPECT_NE(wal.message.find("\"shop.db-wal\" is not a regular file"), std::string::npos)
        << wal.message;
    EXPECT_EQ(copied, 0);
    std::filesystem::remove(damaged.NativePath() + "-wal");

    // A (sparse) file larger than the temporary folder's free space.
    std::error_code ec;
    const std::filesystem::space_info space =
        std::filesystem::space(std::filesystem::temp_directory_path(), ec);
    ASSERT_FALSE(ec) << ec.message();
    const FolderItem huge = folder.Child("huge.db");
    std::ofstream(huge.NativePath(), std::ios::binary) << std::string("SQLite format 3\0", 16);
    // Resizing sets the length without filling the file, so on a file system with sparse files it
    // takes hardly any space. It ends 1 GB above what the temporary folder has free. Where such a
    // length is not possible, the case is skipped.
    std::filesystem::resize_file(huge.Path(), space.available + (uintmax_t(1) << 30), ec);
    if (ec)
        GTEST_SKIP() << "no file that large can be made here: " << ec.message();
    copied = 0;
    FileRecovery::Result full =
        FileRecovery::Recover(huge, FileRecovery::NewFileBeside(huge), shell, capped);
    EXPECT_FALSE(full.ok);
    // A match at position 0 means that the message starts with this text; the folder's name in
    // between depends on the machine and is not compared.
    EXPECT_EQ(full.message.rfind("The temporary folder \"", 0), 0u) << full.message;
    EXPECT_NE(full.message.find(" free, and the copy of the file for the recovery needs "),
              std::string::npos)
        << full.message;
    // The space is checked before the first byte is copied, so the temporary folder is not filled
    // up only to fail at the end.
    EXPECT_EQ(copied, 0);
    EXPECT_EQ(FileRecovery::NewFileBeside(huge).Name(), "huge-recovered.db");
}

} // namespace query_insight_test
