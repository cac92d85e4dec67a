// Joining two outlines along the chain of points they share, travelled in
// opposite directions, and handing that chain back.
#include "widgets/PolygonTestSupport.h"

#include "platform/Exceptions.h"

#include <gtest/gtest.h>

using namespace PolygonTest;

namespace {

struct Case {
    const char* what;
    Pts mine, other;
    bool merges;
    Pts merged; // this polygon after MergeWith
    Pts joint;  // ReturnJointEdgeWith
};

const Pts kTwoChainsOther{{10, 10}, {10, 0}, {10, -10}, {0, -10}, {0, 0},
                          {0, 5},   {0, 10}, {0, 20},   {10, 20}};

} // namespace

TEST(PolygonMerge, MergeAndJointEdge) {
    const Pts sq = Square();
    const Case cases[] = {
        {"squares side by side",
         sq,
         {{10, 0}, {20, 0}, {20, 10}, {10, 10}},
         true,
         {{20, 0}, {20, 10}, {10, 10}, {0, 10}, {0, 0}, {10, 0}},
         {{10, 0}, {10, 10}}},
        {"inner chain point dropped",
         {{0, 0}, {10, 0}, {10, 5}, {10, 10}, {0, 10}},
         {{10, 0}, {20, 0}, {20, 10}, {10, 10}, {10, 5}},
         true,
         {{20, 0}, {20, 10}, {10, 10}, {0, 10}, {0, 0}, {10, 0}},
         {{10, 0}, {10, 5}, {10, 10}}},
        {"same direction is not shared", sq, {{10, 0}, {10, 10}, {20, 10}, {20, 0}}, false, sq, {}},
        {"touching at one point", sq, {{10, 10}, {20, 10}, {20, 20}}, false, sq, {}},
        {"first of two chains",
         {{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 5}},
         kTwoChainsOther,
         true,
         {{10, -10},
          {0, -10},
          {0, 0},
          {0, 5},
          {0, 10},
          {0, 20},
          {10, 20},
          {10, 10},
          {0, 10},
          {0, 5},
          {0, 0},
          {10, 0}},
         {{10, 0}, {10, 10}}},
        {"chain holds all the other's points",
         sq,
         {{10, 10}, {10, 0}, {0, 0}},
         true,
         {{10, 10}, {0, 10}, {0, 0}},
         {{0, 0}, {10, 0}, {10, 10}}},
        {"other has two points",
         {{0, 0}, {10, 0}, {0, 10}},
         {{10, 0}, {0, 0}},
         false,
         {{0, 0}, {10, 0}, {0, 10}},
         {{0, 0}, {10, 0}}},
        {"other is empty", sq, {}, false, sq, {}},
        // The outlines coincide: the chain runs round both more than once.
        // Merging would need more points than either has, so nothing merges.
        {"coinciding outlines",
         {{0, 0}, {10, 0}, {0, 10}},
         {{0, 10}, {10, 0}, {0, 0}},
         false,
         {{0, 0}, {10, 0}, {0, 10}},
         {{0, 0}, {10, 0}, {0, 10}, {0, 0}, {10, 0}, {0, 10}, {0, 0}, {10, 0}}},
    };
    for (const auto& c : cases) {
        Polygon mine = Make(c.mine);
        const Polygon other = Make(c.other);
        std::shared_ptr<Polygon> joint = mine.ReturnJointEdgeWith(&other);
        ASSERT_TRUE(joint) << c.what;
        EXPECT_EQ(PointsOf(*joint), c.joint) << c.what;
        EXPECT_EQ(joint->Points.size(), 2 * c.joint.size() + 1) << c.what;
        EXPECT_EQ(PointsOf(mine), c.mine) << c.what;

        EXPECT_EQ(mine.MergeWith(&other), c.merges) << c.what;
        EXPECT_EQ(PointsOf(mine), c.merged) << c.what;
        EXPECT_EQ(PointsOf(other), c.other) << c.what;
    }
}

TEST(PolygonMerge, MergeCleansArtefactsWithItsOwnPasses) {
    // A subclass's ClearArtefacts takes no part in the merge.
    struct Refusing : Polygon {
        int clears = 0;
        void ClearArtefacts() override { ++clears; }
    } mine;
    // The shared chain leaves a spike behind: (0,0) -> (10,0) -> (20,0) and
    // back along the other polygon's (20,0) -> (10,0).
    Fill(mine, {{0, 0}, {10, 0}, {10, 10}, {0, 10}});
    const Polygon other = Make({{10, 0}, {20, 0}, {10, 0}, {10, 10}});
    ASSERT_TRUE(mine.MergeWith(&other));
    EXPECT_EQ(mine.clears, 0);
    // Joined, the outline reads (20,0), (10,0), (10,10), (0,10), (0,0), (10,0);
    // the spike (10,0) -> (20,0) -> (10,0) across the wrap is taken out.
    EXPECT_EQ(PointsOf(mine), (Pts{{10, 0}, {10, 10}, {0, 10}, {0, 0}}));
}

TEST(PolygonMerge, MissingPolygonRaisesAndChangesNothing) {
    Polygon mine = Make(Square());
    EXPECT_THROW(mine.MergeWith(nullptr), NilObjectException);
    EXPECT_THROW(mine.ReturnJointEdgeWith(nullptr), NilObjectException);
    EXPECT_EQ(PointsOf(mine), Square());
}

TEST(PolygonMerge, MergeWithItselfReadsItsFormerPoints) {
    // An outline that meets itself: it shares a chain with its own copy.
    const Pts pts{{2, 1}, {2, 0}, {0, 0}, {2, 1}};
    Polygon self = Make(pts), withCopy = Make(pts);
    const Polygon copy = Make(pts);
    ASSERT_TRUE(withCopy.MergeWith(&copy));
    ASSERT_TRUE(self.MergeWith(&self));
    EXPECT_EQ(PointsOf(self), PointsOf(withCopy));
}
