/*
 * Checks that the places of tables in a diagram are stored per database file, replaced as a whole
 * by a save, and kept across a reconnect.
 */
#include "settingsdb/DiagramPlaces.h"
#include "SettingsDbFixture.h"

namespace {

class DiagramPlacesTest : public SettingsDbTest {};

// Cuts the coordinates to whole numbers, so 10.5 shows as 10 and 0.1 as 0; the exact values are
// compared separately.
std::string Text(const std::vector<DiagramPlaces::Entry>& places) {
    std::string out;
    for (const auto& p : places)
        out += p.Table + "@" + std::to_string(int(p.X)) + "," + std::to_string(int(p.Y)) +
               (p.Hidden ? " hidden" : "") + ";";
    return out;
}

TEST_F(DiagramPlacesTest, PlacesAreKeptPerFileAndReplacedWhole) {
    // Nothing to save to, nothing to read.
    EXPECT_FALSE(DiagramPlaces::Save("/a.db", {{"t", 1, 2, false}}));
    EXPECT_TRUE(DiagramPlaces::Load("/a.db").empty());
    ConnectSettings();
    EXPECT_TRUE(DiagramPlaces::Load("/a.db").empty());
    // Quotes, a backslash, a line break, a negative and a large number have to come back unchanged
    // and in the order saved.
    ASSERT_TRUE(DiagramPlaces::Save(
        "/a.db", {{"t", 10.5, 20, false}, {"it's", -3, 4, true}, {"q\"\\\n", 0.1, 1e7, false}}));
    ASSERT_TRUE(DiagramPlaces::Save("/b.db", {{"t", 7, 8, false}}));
    const auto a = DiagramPlaces::Load("/a.db");
    EXPECT_EQ(Text(a), "t@10,20;it's@-3,4 hidden;q\"\\\n@0,10000000;");
    ASSERT_EQ(a.size(), 3u);
    EXPECT_EQ(a[0].X, 10.5);
    EXPECT_EQ(a[2].X, 0.1);
    // A save replaces the file's places, the other file's stay.
    ASSERT_TRUE(DiagramPlaces::Save("/a.db", {{"u", 1, 1, false}}));
    EXPECT_EQ(Text(DiagramPlaces::Load("/a.db")), "u@1,1;");
    EXPECT_EQ(Text(DiagramPlaces::Load("/b.db")), "t@7,8;");
    // Reconnected, they are still there: committed.
    Vantor::DBConnection::Default.reset();
    ConnectSettings();
    EXPECT_EQ(Text(DiagramPlaces::Load("/b.db")), "t@7,8;");
}

} // namespace
