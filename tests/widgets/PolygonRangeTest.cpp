// Range edits: runs of equal points inserted after an anchor, runs removed
// cyclically, and another polygon's points copied in.
#include "widgets/PolygonTestSupport.h"

#include <gtest/gtest.h>

using namespace PolygonTest;

namespace {

const Pt Q{7, 9};

// The second argument is the number of points left in front of the run, so it matches a 1-based
// anchor directly. It must not exceed the list's size, or the iterator would run past the end.
Pts With(Pts pts, size_t after, int copies) {
    pts.insert(pts.begin() + long(after), size_t(copies), Q);
    return pts;
}

} // namespace

// The run goes in behind the anchor point. Zero and negative anchors act as 1, and anchors past
// the end do not follow a plain modulo: of four points, 6 and 7 both land behind point 4, and 8
// behind point 1. A count of zero or less changes nothing, and an empty polygon ignores the
// anchor.
TEST(PolygonRange, InsertRange) {
    const Pts sq = Numbered(4);
    struct Case {
        Pts before;
        int64_t index, count;
        Pts after;
    } cases[] = {
        {sq, 2, 2, With(sq, 2, 2)},
        {sq, 2, 4, With(sq, 2, 4)},
        {sq, 2, 5, With(sq, 2, 5)}, // five or more take the one-pass path
        {sq, 2, 9, With(sq, 2, 9)},
        {sq, 4, 1, With(sq, 4, 1)},
        {sq, 6, 3, With(sq, 4, 3)},
        {sq, 7, 3, With(sq, 4, 3)},
        {sq, 8, 3, With(sq, 1, 3)},
        {sq, 1, 2, With(sq, 1, 2)},
        {sq, 0, 2, With(sq, 1, 2)},
        {sq, -3, 6, With(sq, 1, 6)},
        {sq, 3, 0, sq},
        {sq, 3, -2, sq},
        {{}, 5, 3, {Q, Q, Q}},
        {{}, 0, 7, Pts(7, Q)},
    };
    for (const auto& c : cases) {
        Polygon p = Make(c.before);
        p.InsertRange(c.index, c.count, Q[0], Q[1]);
        EXPECT_EQ(PointsOf(p), c.after) << c.index << ", " << c.count;
        // NumberOfPoints rounds down and would hide a stray trailing element, so the raw size is
        // checked too: two coordinates per point plus the reserved slot.
        EXPECT_EQ(p.Points.size(), 2 * c.after.size() + 1);
    }
}

// Removal starts behind the anchor and wraps: index 5 with count 4 on six points takes out 6, 1, 2
// and 3 and leaves 4, 5. Survivors keep their order. Anchors 0 and 7 act as 1 here, and a count of
// at least the number of points removes the anchor as well.
TEST(PolygonRange, RemoveRange) {
    const Pts six = Numbered(6), ten = Numbered(10), twelve = Numbered(12);
    struct Case {
        Pts before;
        int64_t index, count;
        Pts after;
    } cases[] = {
        {six, 2, 3, Pick(six, {1, 2, 6})},
        {six, 6, 2, Pick(six, {3, 4, 5, 6})},
        {six, 0, 2, Pick(six, {1, 4, 5, 6})},
        {six, 1, 2, Pick(six, {1, 4, 5, 6})},
        {six, 7, 2, Pick(six, {1, 4, 5, 6})},
        {six, 5, 4, Pick(six, {4, 5})},
        {six, 3, 0, six},
        {six, 3, -1, six},
        {ten, 8, 5, Pick(ten, {4, 5, 6, 7, 8})},
        {twelve, 7, 5, Pick(twelve, {1, 2, 3, 4, 5, 6, 7})},
        {twelve, 2, 6, Pick(twelve, {1, 2, 9, 10, 11, 12})},
        {Numbered(5), 3, 9, {}},
        {Numbered(5), 3, 5, {}},
        {{}, 1, 3, {}},
    };
    for (const auto& c : cases) {
        Polygon p = Make(c.before);
        p.RemoveRange(c.index, c.count);
        EXPECT_EQ(PointsOf(p), c.after) << c.index << ", " << c.count;
        EXPECT_EQ(p.Points.size(), 2 * c.after.size() + 1);
    }
}

// The other polygon's points go behind the anchor, forward or reversed. Into an empty polygon they
// start at the second place and wrap, so o1, o2, o3 is stored as o3, o1, o2: the same closed
// outline with a different first point.
TEST(PolygonRange, InsertPolygon) {
    const Pts sq = Numbered(4);
    const Pts tri{{-1, -1}, {-2, -2}, {-3, -3}};
    const Pt o1 = tri[0], o2 = tri[1], o3 = tri[2];
    const Pt p1 = sq[0], p2 = sq[1], p3 = sq[2], p4 = sq[3];
    struct Case {
        Pts into;
        Pts other;
        int64_t index;
        bool reversed;
        Pts after;
    } cases[] = {
        {sq, tri, 2, false, {p1, p2, o1, o2, o3, p3, p4}},
        {sq, tri, 2, true, {p1, p2, o3, o2, o1, p3, p4}},
        {sq, tri, 4, false, {p1, p2, p3, p4, o1, o2, o3}},
        {sq, tri, 5, false, {p1, o1, o2, o3, p2, p3, p4}},
        {sq, tri, 0, true, {p1, o3, o2, o1, p2, p3, p4}},
        {{}, tri, 1, false, {o3, o1, o2}},
        {{}, tri, 1, true, {o1, o3, o2}},
        {{}, {o2}, 4, false, {o2}},
        {sq, {}, 2, false, sq},
    };
    for (const auto& c : cases) {
        Polygon p = Make(c.into);
        const Polygon other = Make(c.other);
        p.InsertPolygon(&other, c.index, c.reversed);
        EXPECT_EQ(PointsOf(p), c.after) << c.index << (c.reversed ? " reversed" : "");
        EXPECT_EQ(PointsOf(other), c.other);
    }
    Polygon p = Make(sq);
    // A null polygon is ignored here, whereas MergeWith and ReturnJointEdgeWith raise
    // NilObjectException for it.
    p.InsertPolygon(nullptr, 2, false);
    EXPECT_EQ(PointsOf(p), sq);
}

TEST(PolygonRange, InsertPolygonIntoItselfCopiesItsFormerPoints) {
    const Pts sq = Numbered(4);
    const Pt p1 = sq[0], p2 = sq[1], p3 = sq[2], p4 = sq[3];
    Polygon p = Make(sq);
    // Source and target are the same list, so its points must be read before room is made. Reading
    // while writing would pick up shifted or already overwritten entries instead of p1 to p4.
    p.InsertPolygon(&p, 2, false);
    EXPECT_EQ(PointsOf(p), (Pts{p1, p2, p1, p2, p3, p4, p3, p4}));

    Polygon q = Make(sq);
    q.InsertPolygon(&q, 1, true);
    EXPECT_EQ(PointsOf(q), (Pts{p1, p4, p3, p2, p1, p2, p3, p4}));
}

// Room for the whole polygon is opened by one overridable InsertRange call, not one per point. An
// override must forward to the base, as this one does, or the points would have no places to go.
TEST(PolygonRange, InsertPolygonGoesThroughInsertRange) {
    struct Counting : Polygon {
        int ranges = 0;
        void InsertRange(int64_t index, int64_t count, int64_t x, int64_t y) override {
            ++ranges;
            Polygon::InsertRange(index, count, x, y);
        }
    } p;
    Fill(p, Numbered(2));
    const Polygon other = Make(Numbered(3));
    p.InsertPolygon(&other, 1, false);
    EXPECT_EQ(p.ranges, 1);
    EXPECT_EQ(p.NumberOfPoints(), 5);
}
