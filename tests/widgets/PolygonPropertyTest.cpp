// Properties over random simple polygons (fixed seed): the signed area flips
// with the point order, the point test agrees with an independent even-odd
// count in exact integer arithmetic, and a move and its inverse cancel.
#include "widgets/PolygonTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <random>

using namespace PolygonTest;

namespace {

// A star-shaped outline around a centre: distinct angles in order, random
// radii. Such an outline never crosses itself.
Pts RandomSimplePolygon(std::mt19937_64& rng) {
    std::uniform_int_distribution<int> sizeDist(3, 14);
    std::uniform_int_distribution<int64_t> centreDist(-500, 500);
    std::uniform_real_distribution<double> radiusDist(5.0, 300.0);
    const int n = sizeDist(rng);
    std::vector<double> angles;
    std::uniform_real_distribution<double> angleDist(0.0, 2 * std::numbers::pi);
    for (int k = 0; k < n; ++k)
        angles.push_back(angleDist(rng));
    std::sort(angles.begin(), angles.end());
    const int64_t cx = centreDist(rng), cy = centreDist(rng);
    Pts pts;
    for (double a : angles) {
        double r = radiusDist(rng);
        Pt pt{cx + int64_t(std::lround(r * std::cos(a))),
              cy + int64_t(std::lround(r * std::sin(a)))};
        if (pts.empty() || pts.back() != pt)
            pts.push_back(pt);
    }
    return pts;
}

// Even-odd count with the same boundary rule (half-open in y, strictly to the
// right in x), decided exactly by the sign of a cross product.
bool EvenOddInside(const Pts& pts, int64_t x, int64_t y) {
    bool inside = false;
    for (size_t i = 0; i < pts.size(); ++i) {
        const Pt& a = pts[i];
        const Pt& b = pts[(i + 1) % pts.size()];
        if (!((a[1] <= y && y < b[1]) || (b[1] <= y && y < a[1])))
            continue;
        // Crossing x > x  <=>  (a.x - x) * (b.y - a.y) + (b.x - a.x) * (y - a.y)
        // has the sign of (b.y - a.y).
        int64_t num = (a[0] - x) * (b[1] - a[1]) + (b[0] - a[0]) * (y - a[1]);
        if ((b[1] > a[1]) ? num > 0 : num < 0)
            inside = !inside;
    }
    return inside;
}

} // namespace

TEST(PolygonProperty, RandomSimplePolygons) {
    std::mt19937_64 rng(20240611);
    for (int round = 0; round < 300; ++round) {
        const Pts pts = RandomSimplePolygon(rng);
        if (pts.size() < 3)
            continue;
        Polygon p = Make(pts);
        Pts reversedPts(pts.rbegin(), pts.rend());
        Polygon reversed = Make(reversedPts);
        ASSERT_EQ(reversed.Area(), -p.Area()) << "round " << round;

        std::uniform_int_distribution<int64_t> xDist(p.LeftEdge() - 3, p.RightEdge() + 3);
        std::uniform_int_distribution<int64_t> yDist(p.TopEdge() - 3, p.BottomEdge() + 3);
        for (int probe = 0; probe < 200; ++probe) {
            int64_t x = xDist(rng), y = yDist(rng);
            ASSERT_EQ(p.IsWithin(x, y), EvenOddInside(pts, x, y))
                << "round " << round << " at " << x << ", " << y;
        }
        for (const Pt& v : pts)
            ASSERT_EQ(p.IsWithin(v[0], v[1]), EvenOddInside(pts, v[0], v[1]));

        std::uniform_int_distribution<int64_t> moveDist(-100000, 100000);
        int64_t dx = moveDist(rng), dy = moveDist(rng);
        p.MoveBy(dx, dy);
        ASSERT_EQ(p.IsWithin(pts[0][0] + dx, pts[0][1] + dy),
                  EvenOddInside(pts, pts[0][0], pts[0][1]));
        p.MoveBy(-dx, -dy);
        ASSERT_EQ(PointsOf(p), pts) << "round " << round;
    }
}
