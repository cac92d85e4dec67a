// The table page's edit session without its grid: which ended edits changed
// their cell, the value each writes (storage class kept, a BLOB's digits as
// bytes), and what a write compares with, for each way a cell opens.
#include "pages/TableEditSession.h"

#include <gtest/gtest.h>

namespace {

using Kind = TableRows::StoredValue::Kind;

struct NoGrid : PendingRows::Host {
    int64_t RowCount() const override { return 0; }
    bool InTable(int64_t) const override { return false; }
    PendingRows::Outcome Insert(int64_t, const std::set<int>&) override {
        return PendingRows::Outcome::Nothing;
    }
};

TableRows::StoredValue Stored(Kind kind, Variant value) {
    TableRows::StoredValue v;
    v.kind = kind;
    v.value = std::move(value);
    return v;
}

TEST(TableEditSession, AnEditChangesItsCellOnlyWhenTypedAwayFromTheOpeningText) {
    NoGrid grid;
    TableEditSession session(grid);
    // Opened on a long text: the editor shows its first part read-only.
    TableRows::StoredValue longText = Stored(Kind::Text, Variant(std::string(20, 'x')));
    longText.partial = true;
    longText.size = 1 << 20;
    const std::string opening = session.OpenStored(2, 1, longText).text;
    struct Case {
        int64_t row;
        int column;
        bool typed;
        std::string text;
        bool changed;
    };
    const Case cases[] = {
        {2, 1, true, opening, false},  // typed, then typed back
        {2, 1, false, "other", false}, // nothing typed, whatever it shows
        {2, 1, true, opening + "y", true},
        {2, 2, true, opening, true}, // another cell: typing is a change
        {3, 1, false, "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.row) + "," + std::to_string(c.column) + " " + c.text);
        EXPECT_EQ(session.Changed(c.row, c.column, c.typed, c.text), c.changed);
    }
}

TEST(TableEditSession, TheOpenedCellKeepsItsStorageClassAndComparesWhatItOpenedOn) {
    NoGrid grid;
    TableEditSession session(grid);
    const TableRows::StoredValue seven = Stored(Kind::Integer, Variant(int64_t(7)));
    session.OpenStored(0, 1, seven);
    Variant value;
    ASSERT_TRUE(session.ValueFor(0, 1, "12", value));
    EXPECT_TRUE(value.IsInteger());
    EXPECT_EQ(value.Int64Value(), 12);
    // Another cell's text goes in as text and compares nothing it opened on.
    ASSERT_TRUE(session.ValueFor(0, 2, "12", value));
    EXPECT_FALSE(value.IsInteger());
    EXPECT_EQ(session.OpenedStored(0, 2), nullptr);
    ASSERT_NE(session.OpenedStored(0, 1), nullptr);
    EXPECT_EQ(session.OpenedStored(0, 1)->value.Int64Value(), 7);

    // A cell whose write waits on a lock opens on the waiting value and
    // compares what the cell showed before it was typed into.
    PendingRows::BlockedWrite write;
    write.value = Variant(std::string("waiting"));
    write.shownKnown = true;
    write.shown = Stored(Kind::Real, Variant(1.5));
    EXPECT_EQ(session.OpenBlocked(4, 0, write).text, "waiting");
    ASSERT_NE(session.OpenedStored(4, 0), nullptr);
    EXPECT_EQ(session.OpenedStored(4, 0)->value.DoubleValue(), 1.5);
    ASSERT_TRUE(session.ValueFor(4, 0, "2.25", value));
    EXPECT_EQ(value.GetType(), Variant::Type::Double);
    // Without what it showed it compares nothing and keeps the waiting
    // value's class.
    write.shownKnown = false;
    session.OpenBlocked(4, 0, write);
    EXPECT_EQ(session.OpenedStored(4, 0), nullptr);
    ASSERT_TRUE(session.ValueFor(4, 0, "2.25", value));
    EXPECT_EQ(value.GetType(), Variant::Type::String);

    // A new row's NULL cell opens on no text and goes back to a NULL.
    session.OpenShown(5, 0, "", nullptr, true);
    EXPECT_TRUE(session.OpenedOnNull());
    EXPECT_EQ(session.OpenedStored(5, 0), nullptr);
    session.OpenShown(5, 1, "typed", nullptr, false);
    EXPECT_FALSE(session.OpenedOnNull());
    EXPECT_EQ(session.OpenedText(), "typed");
}

TEST(TableEditSession, ABlobsDigitsWriteItsBytesOnceAndBadDigitsWriteNothing) {
    NoGrid grid;
    TableEditSession session(grid);
    const TableRows::StoredValue blob =
        Stored(Kind::Blob, Variant::FromData(std::string("\x01\xAB", 2)));
    EXPECT_EQ(session.OpenHex(1, 1, blob), "01AB");
    Variant value;
    ASSERT_TRUE(session.ValueFor(1, 1, "00ff10", value));
    EXPECT_EQ(value.GetType(), Variant::Type::Data);
    EXPECT_EQ(value.DataValue(), std::string("\x00\xFF\x10", 3));
    // The digits were taken: the cell's next edit is text again.
    ASSERT_TRUE(session.ValueFor(1, 1, "00", value));
    EXPECT_NE(value.GetType(), Variant::Type::Data);

    for (const char* bad : {"0", "zz", "0 1"}) {
        SCOPED_TRACE(bad);
        session.OpenHex(1, 1, blob);
        EXPECT_FALSE(session.ValueFor(1, 1, bad, value));
    }
    // Opening another way ends the digits too.
    session.OpenHex(1, 1, blob);
    session.OpenShown(1, 1, "", nullptr, false);
    ASSERT_TRUE(session.ValueFor(1, 1, "zz", value));
}

} // namespace
