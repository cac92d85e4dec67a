// Transformations: move, flip, rotate, scale and skew, with truncation toward
// zero wherever a Double turns back into a coordinate.
#include "widgets/PolygonTestSupport.h"

#include <gtest/gtest.h>

#include <functional>

using namespace PolygonTest;

namespace {

// Runs polygon transformations from tables of cases and compares whole point lists, in vertex
// order, so a result with the right corners in another order fails. Each test fills a table by
// position, which ties the rows to the order of the fields here, and passes it to the shared
// runner. The runner builds a new polygon per row, applies the operation in place and reads the
// points back, so no row depends on an earlier one. Expected values are exact integers that pin
// down how fractions are cut off.
struct TransformCase {
    const char* what;
    Pts before;
    std::function<void(Polygon&)> op;
    Pts after;
};

void RunCases(const std::vector<TransformCase>& cases) {
    for (const auto& c : cases) {
        Polygon p = Make(c.before);
        // The value is nonzero and has a fraction, so a reset to 0 or a cut to 7 would both show
        // in the check after the call.
        p.Line[1][1] = 7.5; // transformations leave the working segments alone
        c.op(p);
        EXPECT_EQ(PointsOf(p), c.after) << c.what;
        EXPECT_EQ(p.Line[1][1], 7.5) << c.what;
    }
}

} // namespace

// Flips mirror around the middle of the bounds and keep the vertex order. In the odd vertical case
// the bounds 0..1 give the integer centre 0, so y = 1 lands on -1.
TEST(PolygonTransform, MoveAndFlip) {
    const Pts sq = Square();
    const Pts one{{3, 4}};
    RunCases({
        {"move 0", sq, [](Polygon& p) { p.MoveBy(0, 0); }, sq},
        {"move", sq, [](Polygon& p) { p.MoveBy(3, -4); }, {{3, -4}, {13, -4}, {13, 6}, {3, 6}}},
        {"move empty", {}, [](Polygon& p) { p.MoveBy(3, 3); }, {}},
        {"flip h",
         sq,
         [](Polygon& p) { p.FlipHorizontal(); },
         {{10, 0}, {0, 0}, {0, 10}, {10, 10}}},
        {"flip h twice", sq,
         [](Polygon& p) {
             // With bounds 0..10 each flip maps x to 10 - x, so the second one restores the square
             // exactly.
             p.FlipHorizontal();
             p.FlipHorizontal();
         },
         sq},
        {"flip v", sq, [](Polygon& p) { p.FlipVertical(); }, {{0, 10}, {10, 10}, {10, 0}, {0, 0}}},
        {"flip h one point", one, [](Polygon& p) { p.FlipHorizontal(); }, one},
        {"flip v one point", one, [](Polygon& p) { p.FlipVertical(); }, one},
        // Odd edge sums: the integer centre 1 mirrors the bounds 0..3 to -1..2.
        {"flip h odd",
         {{0, 0}, {3, 0}, {3, 1}},
         [](Polygon& p) { p.FlipHorizontal(); },
         {{2, 0}, {-1, 0}, {-1, 1}}},
        {"flip v odd",
         {{0, 0}, {3, 0}, {3, 1}},
         [](Polygon& p) { p.FlipVertical(); },
         {{0, 0}, {3, 0}, {3, -1}}},
    });
}

// A positive angle turns +x toward +y: (10, 0) by 90 becomes (0, 10). At 45 degrees both
// coordinates are about 7.07 and are cut to 7.
TEST(PolygonTransform, Rotate) {
    RunCases({
        {"90",
         {{10, 0}, {0, 10}},
         [](Polygon& p) { p.RotateAround(0, 0, 90); },
         {{0, 10}, {-10, 0}}},
        {"45", {{10, 0}}, [](Polygon& p) { p.RotateAround(0, 0, 45); }, {{7, 7}}},
        {"-90", {{10, 0}}, [](Polygon& p) { p.RotateAround(0, 0, -90); }, {{0, -10}}},
        {"about a point",
         {{12, 5}, {2, 5}},
         [](Polygon& p) { p.RotateAround(2, 5, 180); },
         {{-8, 5}, {2, 5}}},
        {"360", {{10, 0}}, [](Polygon& p) { p.RotateAround(0, 0, 360); }, {{10, 0}}},
        // A full turn lands a hair short of some points; truncation toward
        // zero then moves them one unit.
        {"360 drift",
         {{-6, -6}, {-6, 1}},
         [](Polygon& p) { p.RotateAround(0, 0, 360); },
         {{-6, -5}, {-6, 0}}},
        {"centre, one point", {{3, 4}}, [](Polygon& p) { p.RotateAroundCenter(90); }, {{3, 4}}},
        {"centre vertex stays",
         {{0, 0}, {10, 10}, {5, 5}},
         [](Polygon& p) { p.RotateAroundCenter(90); },
         {{10, 0}, {0, 10}, {5, 5}}},
        {"centre empty", {}, [](Polygon& p) { p.RotateAroundCenter(90); }, {}},
    });
}

TEST(PolygonTransform, Scale) {
    const Pts sq = Square();
    // The x bounds 7..13 put the centre at 10. At 50 percent the offsets of -1.5 and 1.5 are cut
    // to -1 and 1, giving 9 and 11; cutting the finished coordinate 8.5 instead would give 8.
    const Pts around10{{7, 0}, {13, 0}, {10, 4}};
    RunCases({
        {"100", sq, [](Polygon& p) { p.Scale(100, 100); }, sq},
        {"0", sq, [](Polygon& p) { p.Scale(0, 0); }, {{5, 5}, {5, 5}, {5, 5}, {5, 5}}},
        {"200 x",
         sq,
         [](Polygon& p) { p.Scale(200, 100); },
         {{-5, 0}, {15, 0}, {15, 10}, {-5, 10}}},
        {"toward centre",
         around10,
         [](Polygon& p) { p.Scale(50, 100); },
         {{9, 0}, {11, 0}, {10, 4}}},
        {"mirror", around10, [](Polygon& p) { p.Scale(-100, 100); }, {{13, 0}, {7, 0}, {10, 4}}},
        {"one point", {{3, 4}}, [](Polygon& p) { p.Scale(300, 300); }, {{3, 4}}},
    });
}

// The square's combined case is the sum of the two single ones: (0, 0) gains 1 in x because of its
// old y and 1 in y because of its old x.
TEST(PolygonTransform, Skew) {
    const Pts sq = Square();
    // All points share y = 3, so the height is zero; even a skew of 50 both ways must leave them
    // where they are.
    const Pts flat{{0, 3}, {5, 3}, {9, 3}};
    RunCases({
        {"0", sq, [](Polygon& p) { p.Skew(0, 0); }, sq},
        {"x", sq, [](Polygon& p) { p.Skew(10, 0); }, {{1, 0}, {11, 0}, {9, 10}, {-1, 10}}},
        {"y", sq, [](Polygon& p) { p.Skew(0, 10); }, {{0, 1}, {10, -1}, {10, 9}, {0, 11}}},
        {"both from former coordinates",
         sq,
         [](Polygon& p) { p.Skew(10, 10); },
         {{1, 1}, {11, -1}, {9, 9}, {-1, 11}}},
        {"flat", flat, [](Polygon& p) { p.Skew(50, 50); }, flat},
        {"one point", {{3, 4}}, [](Polygon& p) { p.Skew(50, 50); }, {{3, 4}}},
    });
}
