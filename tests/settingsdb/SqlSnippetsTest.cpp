/*
 * Checks that named SQL snippets can be added, renamed, changed and deleted, and that they keep
 * their order and IDs across a reconnect.
 */
#include "settingsdb/SqlSnippets.h"
#include "SettingsDbFixture.h"

namespace {

class SqlSnippetsTest : public SettingsDbTest {};

// A snippet text that itself ends in a semicolon shows up with two.
std::string Text(const std::vector<SqlSnippets::Snippet>& snippets) {
    std::string out;
    for (const auto& s : snippets)
        out += s.Name + "=" + s.Text + ";";
    return out;
}

TEST_F(SqlSnippetsTest, SnippetsAreAddedChangedDeletedAndSurviveReopening) {
    // Nothing to keep them in.
    EXPECT_EQ(SqlSnippets::Add("a", "SELECT 1"), 0);
    EXPECT_TRUE(SqlSnippets::List().empty());
    ConnectSettings();
    EXPECT_TRUE(SqlSnippets::List().empty());
    EXPECT_FALSE(SqlSnippets::Rename(1, "x")); // no table yet
    const int64_t a = SqlSnippets::Add("count", "SELECT count(*) FROM t;");
    // Add has to succeed although the text holds quotes, a comment and ?1, which is a parameter in
    // SQL. Only the name is compared later, as SetText replaces this text.
    const int64_t b = SqlSnippets::Add("it's \"odd\"", "-- line\nSELECT '?' || ?1;\n");
    // An empty name and text are accepted and still get an ID of their own.
    const int64_t c = SqlSnippets::Add("", "");
    ASSERT_GT(a, 0);
    ASSERT_GT(b, a);
    ASSERT_GT(c, b);
    EXPECT_TRUE(SqlSnippets::Rename(a, "count rows"));
    EXPECT_TRUE(SqlSnippets::SetText(b, "SELECT 2;"));
    EXPECT_TRUE(SqlSnippets::Delete(c));
    // The row is gone, so a second delete and a later SetText find nothing to change and return
    // false.
    EXPECT_FALSE(SqlSnippets::Delete(c));
    EXPECT_FALSE(SqlSnippets::SetText(c, "gone"));
    EXPECT_EQ(Text(SqlSnippets::List()),
              "count rows=SELECT count(*) FROM t;;it's \"odd\"=SELECT 2;;");

    // Reconnected (as the next start, from any database's window): the
    // changes were committed.
    Vantor::DBConnection::Default.reset();
    ConnectSettings();
    const auto kept = SqlSnippets::List();
    EXPECT_EQ(Text(kept), "count rows=SELECT count(*) FROM t;;it's \"odd\"=SELECT 2;;");
    ASSERT_EQ(kept.size(), 2u);
    EXPECT_EQ(kept[0].ID, a);
    EXPECT_EQ(kept[1].ID, b);
}

} // namespace
