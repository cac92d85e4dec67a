// Point list: layout, index rules, single-point edits, rotation, copy.
#include "widgets/PolygonTestSupport.h"

#include "platform/Exceptions.h"

#include <gtest/gtest.h>

#include <limits>

using namespace PolygonTest;

namespace {

// Reaches the protected rotation and counts the calls that operations make
// through the overridable AddPoint.
class ProbePolygon : public Polygon {
public:
    using Polygon::IteratePoints;
    // Filling a probe through AddPoint also raises this count, so a test must reset it before the
    // call it wants to measure.
    int addCalls = 0;
    void AddPoint(int64_t x, int64_t y) override {
        ++addCalls;
        // Forwarding to the base keeps the point list correct, so the count can be read without
        // changing the result under test.
        Polygon::AddPoint(x, y);
    }
};

// FlipRange's steps taken literally, one exchange per step, as a reference.
Pts NaiveFlipRange(const Pts& pts, int64_t start, int64_t n) {
    // The polygon serves just to walk indices with wrapping; the exchanges happen in the separate
    // list, so FlipRange never checks itself.
    Polygon ref = Make(pts);
    Pts out = pts;
    if (n < 2)
        return out;
    // The far end lies n steps away, so a run spans n + 1 places. For six points, start 5 and n 3,
    // the ends are 5 and 2; the loop makes 3 / 2 + 1 = 2 exchanges, 5 with 2 and then 6 with 1,
    // giving 6, 5, 3, 4, 2, 1.
    int64_t b = ref.StepPointsAway(start, n), c = start;
    for (int64_t s = 0; s < n / 2 + 1; ++s) {
        std::swap(out[size_t(c - 1)], out[size_t(b - 1)]);
        c = ref.NextPointAfter(c);
        b = ref.PointBefore(b);
    }
    return out;
}

} // namespace

TEST(PolygonPoints, NewPolygonIsEmpty) {
    Polygon p;
    EXPECT_EQ(p.NumberOfPoints(), 0);
    // Element 0 is a reserved slot that holds no coordinate. Point k lives at elements 2k - 1 and
    // 2k, so an empty polygon still has one element.
    EXPECT_EQ(p.Points, std::vector<int64_t>{0});
    for (const auto& row : p.Line)
        for (double v : row)
            EXPECT_EQ(v, 0.0);
}

TEST(PolygonPoints, AddPointUsesFillLayout) {
    Polygon p;
    p.AddPoint(1, 2);
    p.AddPoint(3, 4);
    p.AddPoint(5, 6);
    EXPECT_EQ(p.Points, (std::vector<int64_t>{0, 1, 2, 3, 4, 5, 6}));
    EXPECT_EQ(p.NumberOfPoints(), 3);

    // Clearing must bring back the reserved slot, not an empty vector, or the next AddPoint would
    // not line up with the 1-based layout.
    p.ClearPoints();
    EXPECT_EQ(p.Points, std::vector<int64_t>{0});
    p.AddPoint(7, 8);
    EXPECT_EQ(p.NumberOfPoints(), 1);
    EXPECT_EQ(p.Points, (std::vector<int64_t>{0, 7, 8}));
}

// The count is half the highest index, rounded toward zero: index 3 gives 1 and ignores the
// unpaired coordinate. A vector without even the reserved slot has highest index -1, which also
// halves to 0.
TEST(PolygonPoints, NumberOfPointsTruncatesOddUpperBound) {
    Polygon p;
    p.Points = {0, 1, 2, 3};
    EXPECT_EQ(p.NumberOfPoints(), 1);
    p.Points.clear();
    EXPECT_EQ(p.NumberOfPoints(), 0);
}

// The new point takes index i and pushes the later ones back. Any larger index appends, while 0
// quietly does nothing, even on an empty polygon.
TEST(PolygonPoints, InsertPoint) {
    const Pts sq = Square();
    struct Case {
        Pts before;
        int64_t i;
        Pts after;
    } cases[] = {
        {sq, 0, sq},
        {sq, 1, {{7, 9}, {0, 0}, {10, 0}, {10, 10}, {0, 10}}},
        {sq, 3, {{0, 0}, {10, 0}, {7, 9}, {10, 10}, {0, 10}}},
        {sq, 4, {{0, 0}, {10, 0}, {10, 10}, {7, 9}, {0, 10}}},
        {sq, 5, {{0, 0}, {10, 0}, {10, 10}, {0, 10}, {7, 9}}},
        {sq, 9, {{0, 0}, {10, 0}, {10, 10}, {0, 10}, {7, 9}}},
        {{}, 1, {{7, 9}}},
        {{}, 0, {}},
    };
    for (const auto& c : cases) {
        Polygon p = Make(c.before);
        p.InsertPoint(c.i, 7, 9);
        EXPECT_EQ(PointsOf(p), c.after) << "i = " << c.i;
    }
}

// A subclass that overrides AddPoint sees appends made by InsertPoint, but not insertions in front
// of an existing point.
TEST(PolygonPoints, InsertPointPastEndGoesThroughAddPoint) {
    ProbePolygon p;
    p.AddPoint(1, 1);
    p.addCalls = 0;
    p.InsertPoint(6, 2, 2);
    EXPECT_EQ(p.addCalls, 1);
    p.InsertPoint(1, 3, 3);
    EXPECT_EQ(p.addCalls, 1);
}

// Unlike InsertPoint, index 0 acts here and removes the first point. An index past the end, such
// as 7 of 4, removes the last.
TEST(PolygonPoints, RemovePoint) {
    const Pts sq = Square();
    struct Case {
        int64_t i;
        Pts after;
    } cases[] = {
        {1, {{10, 0}, {10, 10}, {0, 10}}}, {3, {{0, 0}, {10, 0}, {0, 10}}},
        {4, {{0, 0}, {10, 0}, {10, 10}}},  {7, {{0, 0}, {10, 0}, {10, 10}}},
        {0, {{10, 0}, {10, 10}, {0, 10}}},
    };
    for (const auto& c : cases) {
        Polygon p = Make(sq);
        p.RemovePoint(c.i);
        EXPECT_EQ(PointsOf(p), c.after) << "i = " << c.i;
    }
    Polygon one = Make({{4, 4}});
    one.RemovePoint(0);
    EXPECT_EQ(one.Points, std::vector<int64_t>{0});
}

// Negative indices raise where 0 and too-large ones are tolerated. On an empty polygon even those
// raise for RemovePoint, as there is nothing to fall back on. The list must be intact after each
// throw.
TEST(PolygonPoints, NegativeOrEmptyIndicesRaiseAndChangeNothing) {
    Polygon p = Make(Square());
    EXPECT_THROW(p.InsertPoint(-1, 5, 5), OutOfBoundsException);
    EXPECT_THROW(p.RemovePoint(-1), OutOfBoundsException);
    EXPECT_EQ(PointsOf(p), Square());

    Polygon empty;
    EXPECT_THROW(empty.RemovePoint(0), OutOfBoundsException);
    EXPECT_THROW(empty.RemovePoint(1), OutOfBoundsException);
    EXPECT_THROW(empty.IterateBackward(), OutOfBoundsException);
    EXPECT_THROW(empty.IterateForward(), OutOfBoundsException);
    EXPECT_THROW(empty.FlipRange(1, 2), OutOfBoundsException);
    EXPECT_EQ(empty.Points, std::vector<int64_t>{0});
}

// Valid indices wrap at the ends. An index outside 1 to 4, on either side, gets the first point as
// its next and the last as its previous. The extreme values require the range check to come before
// adding or subtracting 1, which would overflow.
TEST(PolygonPoints, NeighbourIndices) {
    Polygon p = Make(Numbered(4));
    const int64_t big = std::numeric_limits<int64_t>::max();
    const int64_t small = std::numeric_limits<int64_t>::min();
    struct Case {
        int64_t i, next, before;
    } cases[] = {
        {1, 2, 4}, {2, 3, 1}, {4, 1, 3},   {0, 1, 4},     {-7, 1, 4},
        {5, 1, 4}, {6, 1, 4}, {big, 1, 4}, {small, 1, 4},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(p.NextPointAfter(c.i), c.next) << "i = " << c.i;
        EXPECT_EQ(p.PointBefore(c.i), c.before) << "i = " << c.i;
    }
    Polygon empty;
    // With no points these answers are not usable indices: the next is still 1 and the previous is
    // the count, 0. Callers have to check for emptiness themselves.
    EXPECT_EQ(empty.NextPointAfter(0), 1);
    EXPECT_EQ(empty.NextPointAfter(3), 1);
    EXPECT_EQ(empty.PointBefore(1), 0);
    EXPECT_EQ(empty.PointBefore(0), 0);
}

// Steps are reduced by the point count: from 2, 12 steps among five points act as 2 and reach 4. A
// start outside the list gives 1 whatever n is. The smallest int64_t cannot be negated, so
// negative steps need reducing without flipping the sign first.
TEST(PolygonPoints, StepPointsAway) {
    Polygon p = Make(Numbered(5));
    const int64_t big = std::numeric_limits<int64_t>::max();
    const int64_t small = std::numeric_limits<int64_t>::min();
    struct Case {
        int64_t i, n, result;
    } cases[] = {
        {5, 1, 1}, {1, -1, 5}, {2, 12, 4}, {3, -8, 5}, {0, 2, 1},   {0, 3, 1},
        {6, 0, 1}, {3, 5, 3},  {4, 0, 4},  {2, 3, 5},  {2, big, 4}, {2, small, 4},
    };
    for (const auto& c : cases)
        EXPECT_EQ(p.StepPointsAway(c.i, c.n), c.result) << c.i << ", " << c.n;
    EXPECT_EQ(Polygon().StepPointsAway(1, 1), 1);
}

// An index outside the list makes the swap do nothing, with no exception, in contrast to
// FlipRange.
TEST(PolygonPoints, SwapPoints) {
    const Pts four = Numbered(4);
    struct Case {
        Pts before;
        int64_t a, b;
        Pts after;
    } cases[] = {
        {four, 1, 3, Pick(four, {3, 2, 1, 4})},
        {four, 4, 2, Pick(four, {1, 4, 3, 2})},
        {four, 2, 2, four},
        {four, 0, 2, four},
        {four, 1, 5, four},
        {{{1, 1}}, 1, 1, {{1, 1}}},
    };
    for (const auto& c : cases) {
        Polygon p = Make(c.before);
        p.SwapPoints(c.a, c.b);
        EXPECT_EQ(PointsOf(p), c.after) << c.a << ", " << c.b;
    }
}

// Here n counts steps, not points: start 1 with n 2 exchanges points 1 and 3 around 2. Runs that
// wrap past their own start keep exchanging, so n 4 on four points begins by swapping point 1 with
// itself and then swaps 2 with 4. An n below 2 changes nothing.
TEST(PolygonPoints, FlipRange) {
    const Pts four = Numbered(4), six = Numbered(6);
    struct Case {
        Pts before;
        int64_t start, n;
        Pts after;
    } cases[] = {
        {four, 1, 0, four},
        {four, 2, 1, four},
        {four, 1, 2, Pick(four, {3, 2, 1, 4})},
        {four, 2, 2, Pick(four, {1, 4, 3, 2})},
        {six, 5, 3, Pick(six, {6, 5, 3, 4, 2, 1})},
        {four, 1, 4, Pick(four, {1, 4, 3, 2})},
        {four, 1, 5, Pick(four, {1, 2, 4, 3})},
    };
    for (const auto& c : cases) {
        Polygon p = Make(c.before);
        p.FlipRange(c.start, c.n);
        EXPECT_EQ(PointsOf(p), c.after) << c.start << ", " << c.n;
    }
}

TEST(PolygonPoints, FlipRangeMatchesStepByStepWalkForLongRuns) {
    for (int count = 1; count <= 7; ++count) {
        const Pts pts = Numbered(count);
        for (int64_t start = 1; start <= count; ++start) {
            // The walk repeats every 2 * count steps, so this bound covers two whole periods and a
            // few lengths beyond them.
            for (int64_t n = 0; n <= 4 * count + 3; ++n) {
                Polygon p = Make(pts);
                p.FlipRange(start, n);
                EXPECT_EQ(PointsOf(p), NaiveFlipRange(pts, start, n))
                    << count << " points, " << start << ", " << n;
            }
        }
    }
    // A huge run finishes at once and ends as the equivalent short run:
    // the walk repeats every 2 * count places of n.
    const Pts five = Numbered(5);
    const int64_t huge = 1000000000000000003;
    Polygon p = Make(five);
    p.FlipRange(2, huge);
    // For five points the period is 10, so the huge run reduces to 3. The extra 10 gives the
    // reference 13 steps and would keep any remainder clear of the shortcut for n below 2.
    EXPECT_EQ(PointsOf(p), NaiveFlipRange(five, 2, huge % 10 + 10));
}

TEST(PolygonPoints, FlipRangeOutsideRaisesBeforeChanging) {
    for (int64_t start : {0, 5, -1}) {
        Polygon p = Make(Numbered(4));
        EXPECT_THROW(p.FlipRange(start, 2), OutOfBoundsException) << start;
        EXPECT_EQ(PointsOf(p), Numbered(4));
    }
    Polygon p = Make(Numbered(4));
    // Start 0 raises in the loop above but not here, so the length has to be tested before the
    // start index.
    p.FlipRange(0, 1); // n < 2 reads nothing
    EXPECT_EQ(PointsOf(p), Numbered(4));
}

// Both calls move the last point to the front, the same result as IteratePoints(1). Turning the
// other way takes a negative n in IteratePoints.
TEST(PolygonPoints, IterateRotatesByOnePlace) {
    const Pts abcd = Numbered(4);
    Polygon back = Make(abcd), forward = Make(abcd);
    back.IterateBackward();
    forward.IterateForward();
    EXPECT_EQ(PointsOf(back), Pick(abcd, {4, 1, 2, 3}));
    EXPECT_EQ(PointsOf(forward), Pick(abcd, {4, 1, 2, 3}));

    Polygon one = Make({{3, 3}});
    one.IterateBackward();
    EXPECT_EQ(PointsOf(one), (Pts{{3, 3}}));
}

// A positive n moves that many points from the end to the front, and a negative n moves them from
// the front to the end, after reduction by the count: 7 on four points acts as 3, and -6 as -2.
TEST(PolygonPoints, IteratePoints) {
    const Pts abcd = Numbered(4);
    struct Case {
        int64_t n;
        Pts after;
    } cases[] = {
        {-1, Pick(abcd, {2, 3, 4, 1})}, {1, Pick(abcd, {4, 1, 2, 3})}, {4, abcd}, {0, abcd},
        {-6, Pick(abcd, {3, 4, 1, 2})}, {7, Pick(abcd, {2, 3, 4, 1})},
    };
    for (const auto& c : cases) {
        ProbePolygon p;
        Fill(p, abcd);
        p.IteratePoints(c.n);
        EXPECT_EQ(PointsOf(p), c.after) << "n = " << c.n;
    }
    ProbePolygon one;
    one.AddPoint(1, 2);
    one.IteratePoints(3);
    EXPECT_EQ(PointsOf(one), (Pts{{1, 2}}));
}

TEST(PolygonPoints, CopyIsIndependentAndPlain) {
    ProbePolygon p;
    Fill(p, Square());
    p.Points[0] = 42; // element 0 is not a coordinate and is not copied
    p.Line[1][2] = 3.5;
    std::shared_ptr<Polygon> copy = p.Copy();
    ASSERT_TRUE(copy);
    // Copying through a subclass yields a plain Polygon, so overrides and subclass fields are
    // lost. The Line values start at zero as well; just the coordinates carry over.
    EXPECT_EQ(dynamic_cast<ProbePolygon*>(copy.get()), nullptr);
    EXPECT_EQ(PointsOf(*copy), Square());
    EXPECT_EQ(copy->Points[0], 0);
    EXPECT_EQ(copy->Line[1][2], 0.0);
    // Growing the copy and overwriting one of its coordinates test that the two polygons share no
    // storage.
    copy->AddPoint(99, 99);
    copy->Points[1] = -5;
    EXPECT_EQ(PointsOf(p), Square());
}
