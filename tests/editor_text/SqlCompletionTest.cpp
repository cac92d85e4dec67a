// Completion from the schema's words: columns after a table or an alias
// and a dot, tables after FROM and its kin, ranked words elsewhere, quoted
// names completed quoted.
#include "editor/text/SqlCompletion.h"

#include <gtest/gtest.h>

namespace {

using Strings = std::vector<std::string>;

SqlCompletion Shop() {
    SqlCompletion c;
    c.SetKeywords({"SELECT", "FROM", "WHERE", "JOIN", "ORDER", "OR", "ON", "SET", "CASE"});
    c.SetTables({
        {"Customers", false, {"CustomerId", "Name", "City"}},
        {"Orders", false, {"OrderId", "CustomerId", "select", "Total"}},
        {"Order Details", false, {"OrderId", "Unit Price", "Quantity"}},
        {"OrderTotals", true, {"CustomerId", "Sum"}},
    });
    return c;
}

// The candidates for the word that ends at the "|" of text.
Strings At(const SqlCompletion& c, const std::string& text) {
    const size_t caret = text.find('|');
    const std::string sql = text.substr(0, caret) + text.substr(caret + 1);
    size_t start = caret;
    while (start > 0 && (std::isalnum(static_cast<unsigned char>(sql[start - 1])) ||
                         sql[start - 1] == '_' || sql[start - 1] == '.'))
        --start;
    return c.Candidates(sql, start, sql.substr(start, caret - start));
}

} // namespace

TEST(SqlCompletion, CandidatesFollowWhereTheWordStands) {
    const SqlCompletion c = Shop();
    struct Case {
        std::string text;
        Strings candidates;
    } cases[] = {
        // A table and a dot: its columns in table order, quoted as needed.
        {"SELECT Orders.| FROM Orders", {"OrderId", "CustomerId", "\"select\"", "Total"}},
        {"SELECT orders.c|", {"CustomerId"}},
        // An alias from FROM or JOIN, defined before or after the word.
        {"SELECT o.t| FROM Orders o", {"Total"}},
        {"SELECT c.Name, d.| FROM Customers AS c JOIN [Order Details] d ON 1",
         {"OrderId", "\"Unit Price\"", "Quantity"}},
        {"SELECT x.| FROM Customers c, OrderTotals x", {"CustomerId", "Sum"}},
        {"UPDATE Customers AS k SET k.ci|", {"City"}},
        {"SELECT \"Order Details\".qu|", {"Quantity"}},
        {"SELECT nosuch.| FROM Orders", {}},
        // After FROM, JOIN, INTO, UPDATE: tables and views only.
        {"SELECT * FROM ord|", {"\"Order Details\"", "Orders", "OrderTotals"}},
        {"SELECT * FROM Customers c JOIN Or|", {"\"Order Details\"", "Orders", "OrderTotals"}},
        {"INSERT INTO cu|", {"Customers"}},
        // Inside a quote already: the name and its closing quote.
        {"SELECT * FROM \"Ord|", {"Order Details\"", "Orders\"", "OrderTotals\""}},
        {"SELECT * FROM [ord|", {"Order Details]", "Orders]", "OrderTotals]"}},
        // In an expression the statement's columns come first, then
        // functions, keywords, tables, other columns.
        {"SELECT * FROM Orders WHERE c|",
         {"CustomerId", "char", "coalesce", "count", "CASE", "Customers", "City"}},
        {"SELECT su| FROM OrderTotals", {"Sum", "substr", "sum"}},
        // At the start, keywords first.
        {"o|", {"ON", "OR", "ORDER", "\"Order Details\"", "Orders", "OrderTotals", "OrderId"}},
    };
    for (const Case& k : cases)
        EXPECT_EQ(At(c, k.text), k.candidates) << k.text;
}

TEST(SqlCompletion, NamesAreQuotedWhenTheyMustBe) {
    const SqlCompletion c = Shop();
    EXPECT_EQ(c.Quoted("Name"), "Name");
    EXPECT_EQ(c.Quoted("select"), "\"select\"");
    EXPECT_EQ(c.Quoted("Unit Price"), "\"Unit Price\"");
    EXPECT_EQ(c.Quoted("say \"hi\""), "\"say \"\"hi\"\"\"");
    EXPECT_EQ(c.Quoted("2nd"), "\"2nd\"");
}

// Tables added one at a time, as a schema read in slices adds them, complete
// as the same tables set at once: found by name and alias without regard to
// case, the first of two names that fold alike winning, in the order added.
TEST(SqlCompletion, TablesAddedOneByOneCompleteAsTablesSetAtOnce) {
    const SqlCompletion set = Shop();
    SqlCompletion added;
    added.SetKeywords({"SELECT", "FROM", "WHERE", "JOIN", "ORDER", "OR", "ON", "SET", "CASE"});
    added.Reserve(5);
    for (const SqlCompletion::Table& t : set.Tables())
        added.AddTable(t);
    // Folds as "orders" does: the earlier table keeps the name.
    added.AddTable({"ORDERS", false, {"Other"}});
    ASSERT_EQ(added.Tables().size(), 5u);
    for (const std::string text :
         {"SELECT Orders.| FROM Orders", "SELECT o.t| FROM Orders o", "SELECT ORDERS.o|",
          "SELECT x.| FROM Customers c, OrderTotals x", "SELECT \"Order Details\".qu|",
          "SELECT * FROM Orders WHERE c|", "SELECT su| FROM OrderTotals"})
        EXPECT_EQ(At(added, text), At(set, text)) << text;
    EXPECT_EQ(At(added, "SELECT * FROM ord|"),
              (Strings{"\"Order Details\"", "ORDERS", "Orders", "OrderTotals"}));
    EXPECT_EQ(At(added, "SELECT ORDERS.|"),
              (Strings{"OrderId", "CustomerId", "\"select\"", "Total"}));
}
