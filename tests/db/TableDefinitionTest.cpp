// The reader of CREATE TABLE statements takes a word for a keyword only as
// the engine does.
#include "db/TableDefinition.h"

#include "DBTestSupport.h"

#include <gtest/gtest.h>

// "A\u017f" (a long s) folds to "as" under Unicode case folding, but the
// engine reads it as a word of the type name, not as the AS of a generated
// column; the same for a Kelvin sign in "CHEC\u212a".
TEST(TableDefinition, WordsThatOnlyUnicodeFoldsToAKeywordAreWords) {
    struct Case {
        std::string sql, type;
    } cases[] = {
        {"CREATE TABLE t (x INT A\xc5\xbf (1))", "INT A\xc5\xbf (1)"},
        {"CREATE TABLE t (x INT CHEC\xe2\x84\xaa (1))", "INT CHEC\xe2\x84\xaa (1)"},
    };
    for (const Case& c : cases) {
        std::string error;
        auto def = TableDefinition::Parse(c.sql, error);
        ASSERT_TRUE(def) << c.sql << ": " << error;
        ASSERT_EQ(def->Columns.size(), 1u) << c.sql;
        EXPECT_EQ(def->Columns[0].Generated, "") << c.sql;
        EXPECT_TRUE(def->Columns[0].Checks.empty()) << c.sql;
        EXPECT_EQ(def->Columns[0].Type, c.type) << c.sql;

        // The engine agrees: the table reads back whole.
        const FolderItem file = DBTest::NewFile();
        SQLiteDatabasePtr db = DBTest::NewDatabase(c.sql, "", file);
        EXPECT_TRUE(TableDefinition::Read(*db, "t", error)) << c.sql << ": " << error;
    }
}
