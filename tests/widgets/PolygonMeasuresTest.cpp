// Measures and containment: edges, centre, area, orientation, slopes,
// angles, distances and the even-odd point test.
#include "widgets/PolygonTestSupport.h"

#include "platform/Exceptions.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

using namespace PolygonTest;

namespace {

// Takes the list by value, so the reversal works on a copy and the caller's outline keeps its
// order.
Pts Reversed(Pts pts) {
    std::reverse(pts.begin(), pts.end());
    return pts;
}

} // namespace

// With no points the measures fall back to zero instead of raising, and ClosestPointTo answers 0,
// which is no valid index because points count from 1.
TEST(PolygonMeasures, EmptyAndSinglePoint) {
    Polygon empty;
    EXPECT_EQ(empty.LeftEdge(), 0);
    EXPECT_EQ(empty.RightEdge(), 0);
    EXPECT_EQ(empty.TopEdge(), 0);
    EXPECT_EQ(empty.BottomEdge(), 0);
    EXPECT_EQ(empty.XCenter(), 0);
    EXPECT_EQ(empty.YCenter(), 0);
    EXPECT_EQ(empty.Area(), 0.0);
    EXPECT_FALSE(empty.Clockwise());
    EXPECT_FALSE(empty.IsWithin(0, 0));
    EXPECT_EQ(empty.ClosestPointTo(0, 0), 0);

    Polygon one = Make({{5, 5}});
    // The lone point is about 7 million away, far past the 1000000 limit that
    // DistanceAndClosestPoint pins for longer outlines, yet it is still returned.
    EXPECT_EQ(one.ClosestPointTo(5000000, -5000000), 1);
    EXPECT_EQ(one.Area(), 0.0);
    EXPECT_FALSE(one.IsWithin(5, 5));
    EXPECT_EQ(one.HypoAscent(1), 0.0);
}

// The centre is the midpoint of the bounding box, not the mean of the points: in the last row y
// runs from -1 to 9, giving 4, while the mean of 7, 9 and -1 is 5. Halves drop toward zero, so -3
// and 0 give -1, where rounding down would give -2.
TEST(PolygonMeasures, EdgesAndCentreTruncateTowardZero) {
    struct Case {
        Pts pts;
        int64_t left, right, top, bottom, xc, yc;
    } cases[] = {
        {Square(), 0, 10, 0, 10, 5, 5},
        {{{-3, 1}, {0, 2}}, -3, 0, 1, 2, -1, 1},
        {{{1, -3}, {2, 0}}, 1, 2, -3, 0, 1, -1},
        {{{4, 7}, {-2, 9}, {6, -1}}, -2, 6, -1, 9, 2, 4},
    };
    for (const auto& c : cases) {
        Polygon p = Make(c.pts);
        EXPECT_EQ(p.LeftEdge(), c.left);
        EXPECT_EQ(p.RightEdge(), c.right);
        EXPECT_EQ(p.TopEdge(), c.top);
        EXPECT_EQ(p.BottomEdge(), c.bottom);
        EXPECT_EQ(p.XCenter(), c.xc);
        EXPECT_EQ(p.YCenter(), c.yc);
    }
}

TEST(PolygonMeasures, AreaAndOrientation) {
    struct Case {
        Pts pts;
        double area;
        bool clockwise;
    } cases[] = {
        {Square(), 100.0, true},
        {Reversed(Square()), -100.0, false},
        {{{0, 0}, {4, 0}, {0, 3}}, 6.0, true},
        {{{0, 0}, {4, 0}}, 0.0, false},
        // A zero-length edge makes a turning angle 0/0: the sum is not a number.
        {{{0, 0}, {10, 0}, {10, 0}, {10, 10}, {0, 10}}, 100.0, false},
        // Edges (1, 5) then (2, 10) run straight on, and the cosine's quotient
        // rounds a hair above 1.
        {{{0, 0}, {1, 5}, {3, 15}, {-10, 15}}, 97.5, false},
    };
    for (const auto& c : cases) {
        Polygon p = Make(c.pts);
        // Area carries a sign, yet Clockwise cannot be derived from it: the last two rows have
        // positive areas and still report false, because a turning angle that is not a number
        // makes the final comparison fail.
        EXPECT_EQ(p.Area(), c.area);
        EXPECT_EQ(p.Clockwise(), c.clockwise);
    }
}

// Ascent(i) is the slope from point i to the next one. A vertical step has no finite slope, so its
// height is multiplied by 100000 with the sign kept: 3 to 7 gives 400000. Two equal points give 0.
TEST(PolygonMeasures, Ascent) {
    struct Case {
        Pts pts;
        int64_t i;
        double slope;
    } cases[] = {
        {{{2, 3}, {2, 7}}, 1, 400000.0},    {{{2, 7}, {2, 3}}, 1, -400000.0},
        {{{2, 3}, {2, 3}}, 1, 0.0},         {{{0, 0}, {4, -2}}, 1, -0.5},
        {{{0, 0}, {4, -2}}, 2, -0.5}, // wraps to point 1
        {{{0, 0}, {4, 8}, {9, 9}}, 3, 1.0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Make(c.pts).Ascent(c.i), c.slope);
    Polygon p = Make(Square());
    // Ascent rejects indices outside 1 to 4 here, whereas HypoAscent below accepts them.
    EXPECT_THROW(p.Ascent(0), OutOfBoundsException);
    EXPECT_THROW(p.Ascent(5), OutOfBoundsException);
}

TEST(PolygonMeasures, HypoAscentSkipsThePointItself) {
    Polygon p = Make({{0, 0}, {100, 100}, {4, 2}, {2, 6}});
    EXPECT_EQ(p.HypoAscent(2), 0.5);         // (0,0) -> (4,2)
    EXPECT_EQ(p.HypoAscent(1), 94.0 / 98.0); // (2,6) -> (100,100), wrapped
    EXPECT_EQ(p.HypoAscent(4), 0.5);         // (4,2) -> (0,0), wrapped
    // Neither 0 nor 9 is a point, but the neighbour lookup still answers with point 4 before and
    // point 1 after, so the slope is that of (2,6) to (0,0), 6 / 2 = 3.
    EXPECT_EQ(p.HypoAscent(0), 3.0);         // point 4 -> point 1
    EXPECT_EQ(p.HypoAscent(9), 3.0);
    Polygon vertical = Make({{5, 0}, {9, 9}, {5, 3}});
    // The neighbours (5,0) and (5,3) share an x, so the vertical rule from Ascent applies: 3 *
    // 100000.
    EXPECT_EQ(vertical.HypoAscent(2), 300000.0);
}

// Angles are in degrees around the bounding box centre, here (5,5). Negative values belong to
// points with a smaller y than the centre, so (5,0) is at -90.
TEST(PolygonMeasures, AngleFromCenter) {
    Polygon diamond = Make({{5, 0}, {10, 5}, {5, 10}, {0, 5}});
    EXPECT_DOUBLE_EQ(diamond.AngleFromCenter(1), -90.0);
    EXPECT_DOUBLE_EQ(diamond.AngleFromCenter(2), 0.0);
    EXPECT_DOUBLE_EQ(diamond.AngleFromCenter(3), 90.0);
    EXPECT_DOUBLE_EQ(diamond.AngleFromCenter(4), 180.0);
    Polygon tri = Make({{0, 0}, {10, 10}, {5, 5}});
    EXPECT_DOUBLE_EQ(tri.AngleFromCenter(1), -135.0);
    // Point 3 sits exactly on the centre (5,5) and has no direction. Replacing the calculation
    // with a bare std::atan2 would return 0 here and break this expectation.
    EXPECT_TRUE(std::isnan(tri.AngleFromCenter(3)));
    EXPECT_THROW(tri.AngleFromCenter(0), OutOfBoundsException);
    EXPECT_THROW(tri.AngleFromCenter(4), OutOfBoundsException);
}

TEST(PolygonMeasures, DistanceAndClosestPoint) {
    Polygon p = Make({{0, 0}, {3, 4}, {6, 0}});
    EXPECT_EQ(p.DistanceToPoint(1, 3, 4), 5.0);
    EXPECT_EQ(p.DistanceToPoint(2, 3, 4), 0.0);
    // An index past the end gives 0.0 instead of raising, the same value as for a point that is
    // hit exactly. Zero and negative indices do raise.
    EXPECT_EQ(p.DistanceToPoint(4, 100, 100), 0.0);
    EXPECT_THROW(p.DistanceToPoint(0, 1, 1), OutOfBoundsException);
    EXPECT_THROW(p.DistanceToPoint(-2, 1, 1), OutOfBoundsException);

    EXPECT_EQ(p.ClosestPointTo(5, 1), 3);
    EXPECT_EQ(p.ClosestPointTo(3, 0), 1); // tie between 1 and 3 keeps 1
    // Point 2 at (3,4) is 999986 away, just inside the limit. The search accepts strictly smaller
    // distances, which is also why the first of two equal candidates wins and why a distance of
    // exactly 1000000 finds nothing.
    EXPECT_EQ(p.ClosestPointTo(3, 999990), 2);
    EXPECT_EQ(p.ClosestPointTo(0, 1000010), 0); // nothing nearer than 1000000
    EXPECT_EQ(p.ClosestPointTo(-2000000, 0), 0);
    EXPECT_EQ(Make({{0, 0}, {0, 5}}).ClosestPointTo(0, 1000005), 0); // exactly 1000000
}

TEST(PolygonMeasures, IsWithinUsesHalfOpenAndStrictTests) {
    // A crossing counts when it lies strictly to the right of the tested x, and an edge covers its
    // lower y but not its upper one. So (0,5) sees just the side at x = 10 and is inside, (10,5)
    // sees none, and y = 10 belongs to no edge.
    struct Case {
        int64_t x, y;
        bool inside;
    } cases[] = {
        {5, 5, true},   {0, 5, true},   {5, 0, true},   {0, 0, true},    {10, 5, false},
        {5, 10, false}, {10, 0, false}, {0, 10, false}, {10, 10, false}, {-1, 5, false},
        {11, 5, false}, {5, -1, false}, {9, 9, true},
    };
    // Both directions must give the same answers, since the parity of crossings does not depend on
    // which way an edge runs.
    Polygon cw = Make(Square()), ccw = Make(Reversed(Square()));
    for (const auto& c : cases) {
        EXPECT_EQ(cw.IsWithin(c.x, c.y), c.inside) << c.x << ", " << c.y;
        EXPECT_EQ(ccw.IsWithin(c.x, c.y), c.inside) << c.x << ", " << c.y;
    }
    // Two points make a degenerate outline that nothing lies inside.
    EXPECT_FALSE(Make({{0, 0}, {10, 10}}).IsWithin(2, 5));
}

TEST(PolygonMeasures, IsWithinDisclosureTriangle) {
    // The shape the source list draws: a right-pointing triangle.
    Polygon tri = Make({{0, 0}, {8, 4}, {0, 8}});
    EXPECT_TRUE(tri.IsWithin(1, 4));
    // The height y = 4 passes through the tip (8,4), where two edges meet. The half-open rule
    // counts it for the lower edge alone, giving one crossing at x = 8. Counting both would make
    // the total even and put this point outside.
    EXPECT_TRUE(tri.IsWithin(6, 4));
    EXPECT_FALSE(tri.IsWithin(7, 1));
    EXPECT_FALSE(tri.IsWithin(8, 4));
    EXPECT_FALSE(tri.IsWithin(-1, 4));
}
