// Working segments, offsetting the outline (Carve) and clearing repeated
// points and spikes.
#include "widgets/PolygonTestSupport.h"

#include "platform/Exceptions.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace PolygonTest;

namespace {

void SetSegment(Polygon& p, int row, double x1, double y1, double x2, double y2) {
    p.Line[size_t(row)] = {p.Line[size_t(row)][0], x1, y1, x2, y2};
}

} // namespace

TEST(PolygonSegment, ShiftLineMovesSidewaysByDistance) {
    struct Case {
        double x1, y1, x2, y2;
        int64_t d;
        double ex1, ey1, ex2, ey2;
    } cases[] = {
        {0, 0, 10, 0, 2, 0, -2, 10, -2},   {0, 0, 10, 0, -2, 0, 2, 10, 2},
        {10, 0, 10, 10, 2, 12, 0, 12, 10}, {10, 0, 10, 10, -2, 8, 0, 8, 10},
        {0, 10, 0, 0, 2, -2, 10, -2, 0}, // upward: the sign flip of sx
        {10, 0, 0, 0, 2, 10, 2, 0, 2},     {0, 0, 3, 4, 5, 4, -3, 7, 1},
        {3, 4, 0, 0, 5, -1, 7, -4, 3},     {1, 1, 5, 5, 0, 1, 1, 5, 5},
    };
    for (const auto& c : cases) {
        Polygon p;
        SetSegment(p, 2, c.x1, c.y1, c.x2, c.y2);
        p.ShiftLine(2, c.d);
        EXPECT_NEAR(p.Line[2][1], c.ex1, 1e-9);
        EXPECT_NEAR(p.Line[2][2], c.ey1, 1e-9);
        EXPECT_NEAR(p.Line[2][3], c.ex2, 1e-9);
        EXPECT_NEAR(p.Line[2][4], c.ey2, 1e-9);
        EXPECT_EQ(p.Line[1][1], 0.0); // the other segment is untouched
    }
}

TEST(PolygonSegment, ShiftLineEdges) {
    Polygon p;
    SetSegment(p, 1, 2, 2, 2, 2);
    p.ShiftLine(1, 3);
    for (int col = 1; col <= 4; ++col)
        EXPECT_TRUE(std::isnan(p.Line[1][size_t(col)]));

    Polygon q;
    EXPECT_THROW(q.ShiftLine(3, 1), OutOfBoundsException);
    EXPECT_THROW(q.ShiftLine(-1, 1), OutOfBoundsException);
}

TEST(PolygonSegment, IntersectionOfTheTwoLines) {
    struct Case {
        double s1[4], s2[4];
        double x, y;
        bool crosses;
    } cases[] = {
        {{0, 0, 10, 10}, {0, 10, 10, 0}, 5, 5, true},
        {{0, 0, 10, 0}, {10, 0, 10, 10}, 10, 0, false}, // touching ends only
        {{0, 0, 10, 0}, {20, -5, 20, 5}, 20, 0, false}, // lines meet past segment 1
        {{0, 0, 4, 0}, {1, -1, 1, 3}, 1, 0, true},
    };
    for (const auto& c : cases) {
        Polygon p;
        SetSegment(p, 1, c.s1[0], c.s1[1], c.s1[2], c.s1[3]);
        SetSegment(p, 2, c.s2[0], c.s2[1], c.s2[2], c.s2[3]);
        EXPECT_EQ(p.LinesIntersect(), c.crosses);
        EXPECT_EQ(p.Line[0][1], 0.0); // LinesIntersect writes nothing
        p.GetIntersection();
        EXPECT_DOUBLE_EQ(p.Line[0][1], c.x);
        EXPECT_DOUBLE_EQ(p.Line[0][2], c.y);
    }
    Polygon parallel;
    SetSegment(parallel, 1, 0, 0, 10, 0);
    SetSegment(parallel, 2, 0, 5, 10, 5);
    EXPECT_FALSE(parallel.LinesIntersect());
    parallel.GetIntersection();
    EXPECT_FALSE(std::isfinite(parallel.Line[0][1]));
    EXPECT_FALSE(std::isfinite(parallel.Line[0][2]));

    Polygon collinear;
    SetSegment(collinear, 1, 0, 0, 10, 0);
    SetSegment(collinear, 2, 5, 0, 15, 0);
    EXPECT_FALSE(collinear.LinesIntersect());
}

TEST(PolygonSegment, Carve) {
    struct Case {
        Pts before;
        int64_t d;
        Pts after;
    } cases[] = {
        {Square(), -2, {{8, 2}, {8, 8}, {2, 8}, {2, 2}, {10, 2}}},
        {Square(),
         2,
         {{10, -2}, {12, 0}, {12, 10}, {10, 12}, {0, 12}, {-2, 10}, {-2, 0}, {0, -2}, {10, -2}}},
        {Square(),
         0,
         {{10, 0}, {10, 0}, {10, 10}, {10, 10}, {0, 10}, {0, 10}, {0, 0}, {0, 0}, {10, 0}}},
        {{}, 3, {{0, 0}}},
        // A vertex between edges that run on straight: two points at one place.
        {{{0, 0}, {5, 0}, {10, 0}, {10, 10}, {0, 10}},
         -2,
         {{5, 2}, {5, 2}, {8, 2}, {8, 8}, {2, 8}, {2, 2}, {5, 2}}},
    };
    for (const auto& c : cases) {
        Polygon p = Make(c.before);
        p.Carve(c.d);
        EXPECT_EQ(PointsOf(p), c.after) << "d = " << c.d;
    }
}

TEST(PolygonSegment, CarveLeavesLastRoundInLine) {
    Polygon p = Make(Square());
    p.Carve(-2);
    // The last round worked on the edges from point 4 over point 1 to point 2.
    EXPECT_NEAR(p.Line[1][1], 2, 1e-9);
    EXPECT_NEAR(p.Line[1][2], 10, 1e-9);
    EXPECT_NEAR(p.Line[2][3], 10, 1e-9);
    EXPECT_NEAR(p.Line[2][4], 2, 1e-9);
    EXPECT_DOUBLE_EQ(p.Line[0][1], 2);
    EXPECT_DOUBLE_EQ(p.Line[0][2], 2);

    // Without points, the closing point is segment 2's far end as it stood.
    Polygon empty;
    empty.Line[2][3] = 4.6;
    empty.Line[2][4] = -1.2;
    empty.Carve(5);
    EXPECT_EQ(PointsOf(empty), (Pts{{5, -1}}));
}

TEST(PolygonSegment, CarveWithRepeatedPointGivesDefinedCoordinates) {
    // The zero-length edge makes the working values next to it not a number;
    // those coordinates come out as 0 and the rest is carved as usual.
    Polygon p = Make({{0, 0}, {10, 0}, {10, 0}, {10, 10}, {0, 10}});
    p.Carve(-2);
    EXPECT_EQ(PointsOf(p), (Pts{{10, 2}, {0, 0}, {0, 0}, {8, 0}, {8, 8}, {2, 8}, {2, 2}, {10, 2}}));
}

TEST(PolygonSegment, ClearArtefacts) {
    const Pt A{0, 0}, P{10, 0}, Q{10, 10}, R{20, 10}, B{0, 20}, C{30, 30};
    struct Case {
        Pts before, after;
    } cases[] = {
        {{{0, 0}, {0, 0}, {10, 0}, {10, 10}}, {{0, 0}, {10, 0}, {10, 10}}},
        {{A, P, Q, R, Q, P, B}, {A, P, B}},
        {{}, {}},
        {{A, P}, {A, P}},
        {{A, A}, {}},       // the last point is its own neighbour
        {{A, B, A, C}, {}}, // spike, then the two remaining points
        {{A, P, P, P, Q}, {A, P, Q}},
        {{A, P, Q, A}, {A, P, Q}}, // repeat across the wrap
        {{A, P, Q, B}, {A, P, Q, B}},
    };
    for (const auto& c : cases) {
        Polygon p = Make(c.before);
        p.ClearArtefacts();
        EXPECT_EQ(PointsOf(p), c.after);
        if (c.after.empty()) {
            EXPECT_EQ(p.Points, std::vector<int64_t>{0});
        }
    }
}
