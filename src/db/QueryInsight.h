#pragma once
// Why a statement is slow, and which index would help: the engine's query
// plan as a tree, and index advice tried on a copy of the schema.
//
// Shape: the tables a statement reads (with their aliases) and the columns
// its WHERE, JOIN ... ON, ORDER BY and GROUP BY use, read with the SQL
// library's tokenizer. A column compared with =, ==, IS or IN is an
// equality use, one compared with <, >, <=, >= or BETWEEN a range use (a
// join use when the other side is another table's column); the plain
// columns of an ORDER BY or GROUP BY, in order, an order use.
//
// Plan: EXPLAIN QUERY PLAN of one statement (it never runs the statement),
// its rows as a tree in the engine's order, each node with the table (an
// alias resolved to its table) and index it names. A SCAN of a table and a
// USE TEMP B-TREE are marked as the likely cost; RowCounts gives the
// scanned tables' row counts (sqlite_stat1's when the file has it, else
// counted up to a limit).
//
// Advice: the candidate indexes of each table (its equality columns, then
// one range column or its order columns; with and without the columns it is
// joined by, and none that an index of the table already leads with) are
// made in an in-memory database
// that holds the file's tables, indexes, views and sqlite_stat1 but no rows;
// the statement's plan there tells which of them the engine would use, and
// only those are proposed, as CREATE INDEX statements with every name
// quoted, beside the plan before and after. Nothing of the file changes.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

class DatabaseController;

namespace QueryInsight {

struct TableRef {
    std::string table;
    std::string alias; // empty when the table is named by itself
};

struct ColumnUse {
    enum class Kind { Equality, Range, Order };
    Kind kind;
    std::string table;
    std::string column;
    // For an order use: which ORDER BY or GROUP BY it belongs to (its
    // columns share the number, in order).
    int group = 0;
    // For a comparison: the other side is a column of another table (a
    // join), which an index serves only when this table is read inside.
    bool join = false;
};

struct Shape {
    std::vector<TableRef> tables;
    std::vector<std::string> cteNames;
    std::vector<ColumnUse> uses;
};

// The columns of a table of the schema; empty for a name that is none.
using ColumnsOf = std::function<std::vector<std::string>(const std::string& table)>;
Shape ReadShape(std::string_view statement, const ColumnsOf& columnsOf);

struct PlanNode {
    int id = 0;
    int parent = 0;
    int depth = 0; // 0 for a node at the top
    std::string detail;
    std::string table; // the schema table it reads, if any
    std::string index; // the index it uses, if any
    bool fullScan = false;
    bool tempBTree = false;
    // The table's row count, once RowCounts set it; atLeast when counting
    // stopped at the limit.
    std::optional<int64_t> rows;
    bool atLeast = false;
    bool Costly() const { return fullScan || tempBTree; }
};

struct Plan {
    bool ok = false;
    std::string error;
    std::vector<PlanNode> nodes;
};

// The tree of EXPLAIN QUERY PLAN's rows (id, parent, detail), tables named
// by the shape's aliases resolved.
std::vector<PlanNode> BuildTree(const std::vector<std::tuple<int, int, std::string>>& rows,
                                const Shape& shape, const ColumnsOf& columnsOf);
// What a costly node costs, in the user's words: "Full scan of 3,000 rows",
// "Full scan of at least 1,000,000 rows", "Full scan", "Temporary B-tree for
// ORDER BY"; empty for a node that is no likely cost.
std::string CostText(const PlanNode& node);
// The plan as indented lines, two blanks a level.
std::string PlanText(const Plan& plan);

// The plan of the statement on the controller's connection. The statement
// must be one statement; nothing of it runs.
Plan Explain(DatabaseController& db, const std::string& statement);
// Sets the row counts of the plan's scanned tables: sqlite_stat1's first
// figure when the file has one for the table, else a count of at most
// limit rows. Meant for a thread: each count yields.
void RowCounts(DatabaseController& db, Plan& plan, int64_t limit = 1'000'000);

struct IndexProposal {
    std::string name;
    std::string table;
    std::vector<std::string> columns;
    std::string statement; // CREATE INDEX ...
};

struct Advice {
    bool ok = false;
    std::string error;
    std::vector<IndexProposal> indexes; // none: no index would change the plan
    Plan before;
    Plan after;
};

Advice Advise(DatabaseController& db, const std::string& statement);

} // namespace QueryInsight
