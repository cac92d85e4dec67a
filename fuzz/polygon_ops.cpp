// Random sequences of operations on two polygons. Checks that nothing reads
// or writes outside the point array (the sanitizers watch), that the point
// layout stays whole, that an operation which raises has changed nothing,
// and a few exact relations: move and move back, the point counts of range
// edits, a refused merge changing nothing, and the even-odd point test.
#include "platform/Exceptions.h"
#include "widgets/Polygon.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <cstdlib>
#include <utility>
#include <vector>

namespace {

// Coordinates stay within this range so that every integer product the
// class forms fits in 64 bits; beyond it results are outside the contract.
constexpr int64_t kLimit = int64_t(1) << 24;
// Repeated inserts, above all a polygon inserted into itself, could double the array again and
// again. KeepInContract empties a polygon that grows past this.
constexpr int64_t kMaxPoints = 160;

void Check(bool ok) {
    if (!ok)
        std::abort();
}

// Point k lies at elements 2k - 1 and 2k, and element 0 belongs to no point, so n points need 2n +
// 1 elements: three points make 7. An even or empty array is not whole.
bool LayoutWhole(const Polygon& p) {
    return !p.Points.empty() && p.Points.size() % 2 == 1;
}

// Runs at the end of a step and replaces an outgrown polygon by the one-element array, the layout
// of no points, which is whole whatever the array was before.
void KeepInContract(Polygon& p, bool& whole) {
    bool tooBig = p.NumberOfPoints() > kMaxPoints;
    for (size_t e = 1; e < p.Points.size() && !tooBig; ++e)
        tooBig = p.Points[e] > kLimit || p.Points[e] < -kLimit;
    // The raw size is tested too, so the bound does not rest on NumberOfPoints alone. A whole
    // layout of 160 points has 321 elements, under the 328 allowed here.
    if (tooBig || p.Points.size() > size_t(2 * kMaxPoints + 8)) {
        p.Points.assign(1, 0);
        whole = true;
    }
}

// Counts the edges that cross the horizontal ray from (x, y) to the right; an odd count means
// inside. The layout must be whole, because elements up to 2n are read without a check.
bool EvenOddInside(const Polygon& p, int64_t x, int64_t y) {
    const int64_t n = p.NumberOfPoints();
    if (n < 2)
        return false;
    bool inside = false;
    for (int64_t i = 1; i <= n; ++i) {
        // The last point is joined to the first, which closes the outline.
        int64_t j = i == n ? 1 : i + 1;
        int64_t ax = p.Points[size_t(2 * i - 1)], ay = p.Points[size_t(2 * i)];
        int64_t bx = p.Points[size_t(2 * j - 1)], by = p.Points[size_t(2 * j)];
        // An edge owns its lower end but not its upper one, so a corner passed on the way up
        // counts once: at y = 5, the edge from 0 to 5 is skipped and the one from 5 to 10 counts.
        // Horizontal edges never count, which also keeps by - ay from being zero below.
        if (!((ay <= y && y < by) || (by <= y && y < ay)))
            continue;
        // This is the distance from x to the crossing, multiplied by by - ay to avoid a rounding
        // division. The factor's sign is why the next test turns round for a falling edge. For the
        // edge (4,0) to (4,10) and the point (1,5) it gives 3 * 10 = 30, a crossing to the right;
        // for the point (4,5) it gives 0, which does not count.
        int64_t num = (ax - x) * (by - ay) + (bx - ax) * (y - ay);
        if ((by > ay) ? num > 0 : num < 0)
            inside = !inside;
    }
    return inside;
}

int64_t Coord(FuzzedDataProvider& in) {
    // A small grid half the time, so that points coincide and outlines share
    // edges, spikes and repeats.
    if (in.ConsumeBool())
        return in.ConsumeIntegralInRange<int64_t>(-3, 3);
    // Reaches 192 either way, far inside kLimit.
    return in.ConsumeIntegralInRange<int64_t>(-64, 64) * in.ConsumeIntegralInRange<int64_t>(1, 3);
}

// Point k of p, or (0, 0) when p has no such point.
std::pair<int64_t, int64_t> PointOf(const Polygon& p, int64_t k) {
    if (k < 1 || k > p.NumberOfPoints())
        return {0, 0};
    return {p.Points[size_t(2 * k - 1)], p.Points[size_t(2 * k)]};
}

int64_t Index(FuzzedDataProvider& in) {
    // Mostly small indices around the point range, now and then extreme ones.
    if (in.ConsumeIntegralInRange<int>(0, 15) == 0)
        return in.ConsumeIntegral<int64_t>();
    return in.ConsumeIntegralInRange<int64_t>(-3, 20);
}

double Amount(FuzzedDataProvider& in) {
    return double(in.ConsumeIntegralInRange<int>(-1000, 1000));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider in(data, size);
    Polygon polys[2];
    // Tells whether each layout was whole when last examined. The exact relations below are
    // checked only while it is true, since a point count means little on an odd array.
    bool whole[2] = {true, true};

    for (int step = 0; step < 64 && in.remaining_bytes() > 0; ++step) {
        const int which = in.ConsumeIntegralInRange<int>(0, 1);
        Polygon& p = polys[which];
        Polygon& other = polys[1 - which];
        const Polygon& target = in.ConsumeBool() ? other : p; // may be p itself
        // Snapshots taken before the operation, so that a raised exception, a refused merge or a
        // move there and back can be compared with them.
        const std::vector<int64_t> before = p.Points;
        const std::vector<int64_t> otherBefore = other.Points;
        const int64_t n = p.NumberOfPoints();
        const int op = in.ConsumeIntegralInRange<int>(0, 35);
        try {
            switch (op) {
            case 0:
                p.AddPoint(Coord(in), Coord(in));
                break;
            case 1:
                p.InsertPoint(Index(in), Coord(in), Coord(in));
                break;
            case 2:
                p.RemovePoint(Index(in));
                break;
            case 3:
                p.ClearPoints();
                // Clearing must repair even an odd array, so the flag is raised here and the check
                // after the switch then demands a whole layout.
                whole[which] = true;
                break;
            case 4:
                p.SwapPoints(Index(in), Index(in));
                break;
            case 5:
                p.FlipRange(Index(in), Index(in));
                break;
            case 6:
                p.IterateBackward();
                break;
            case 7:
                p.IterateForward();
                break;
            case 8: {
                auto copy = p.Copy();
                Check(copy && copy->Points.size() == p.Points.size());
                // Element 0 is left out, as it holds no coordinate.
                for (size_t e = 1; e < p.Points.size(); ++e)
                    Check(copy->Points[e] == p.Points[e]);
                break;
            }
            case 9: {
                int64_t i = Index(in);
                Check(p.NextPointAfter(i) >= 1);
                int64_t s = p.StepPointsAway(i, in.ConsumeIntegral<int64_t>());
                // With no points the upper bound cannot hold, since the result must still be at
                // least 1.
                Check(s >= 1 && (n == 0 || s <= n));
                int64_t b = p.PointBefore(i);
                Check(b >= 0 && b <= n);
                break;
            }
            // The results of this case and the next four are dropped: they have no expected value
            // here, only the exception and layout checks.
            case 10:
                (void)p.LeftEdge();
                (void)p.RightEdge();
                (void)p.TopEdge();
                (void)p.BottomEdge();
                (void)p.XCenter();
                (void)p.YCenter();
                (void)p.Area();
                (void)p.Clockwise();
                break;
            case 11:
                (void)p.Ascent(Index(in));
                break;
            case 12:
                (void)p.HypoAscent(Index(in));
                break;
            case 13:
                (void)p.AngleFromCenter(Index(in));
                break;
            case 14:
                (void)p.DistanceToPoint(Index(in), Coord(in), Coord(in));
                break;
            case 15: {
                int64_t c = p.ClosestPointTo(Coord(in), Coord(in));
                Check(c >= 0 && c <= n);
                break;
            }
            case 16: {
                int64_t x = Coord(in), y = Coord(in);
                bool inside = p.IsWithin(x, y);
                if (whole[which])
                    Check(inside == EvenOddInside(p, x, y));
                break;
            }
            case 17: {
                int64_t dx = Coord(in) * 1000, dy = Coord(in);
                p.MoveBy(dx, dy);
                p.MoveBy(-dx, -dy);
                Check(p.Points == before);
                // Moved once more, so that later steps work on the shifted outline.
                p.MoveBy(dx, dy);
                break;
            }
            case 18:
                p.FlipHorizontal();
                break;
            case 19:
                p.FlipVertical();
                break;
            case 20:
                p.RotateAround(Coord(in), Coord(in), Amount(in) / 3.0);
                break;
            case 21:
                p.RotateAroundCenter(Amount(in) / 3.0);
                break;
            case 22:
                p.Scale(Amount(in), Amount(in));
                break;
            case 23:
                p.Skew(Amount(in), Amount(in));
                break;
            case 24: {
                int64_t count = in.ConsumeIntegralInRange<int64_t>(-3, 12);
                p.InsertRange(Index(in), count, Coord(in), Coord(in));
                // A negative count must insert nothing: from 4 points, 5 gives 9 and -3 leaves 4.
                if (whole[which])
                    Check(p.NumberOfPoints() == n + std::max<int64_t>(0, count));
                break;
            }
            case 25: {
                int64_t count = Index(in);
                p.RemoveRange(Index(in), count);
                // The count is cut to the points there are, and the start index plays no part:
                // from 5 points, 3 removed from any accepted start leaves 2, and 20 leaves none.
                if (whole[which])
                    Check(p.NumberOfPoints() == n - std::max<int64_t>(0, std::min(count, n)));
                break;
            }
            case 26: {
                // Read before the call, because the target may be p itself and grow with it.
                int64_t k = target.NumberOfPoints();
                p.InsertPolygon(in.ConsumeIntegralInRange<int>(0, 7) ? &target : nullptr, Index(in),
                                in.ConsumeBool());
                // The pointer difference turns the target back into its index, 0 or 1. An
                // unchanged count is accepted as well, as for a null argument that does not raise.
                if (whole[which] && whole[&target - polys])
                    Check(p.NumberOfPoints() == n + k || p.NumberOfPoints() == n);
                break;
            }
            case 27: {
                int r = in.ConsumeIntegralInRange<int>(-1, 3);
                p.ShiftLine(r, Coord(in));
                break;
            }
            case 28:
                for (auto& row : p.Line)
                    for (double& v : row)
                        v = double(Coord(in)) / 2.0;
                p.GetIntersection();
                (void)p.LinesIntersect();
                break;
            case 29:
                p.Carve(Coord(in));
                // As with clearing, the result must be whole even if the array was odd. If the
                // call raises, this line is not reached and the old flag stands.
                whole[which] = true;
                break;
            case 30:
                p.ClearArtefacts();
                break;
            case 31: {
                bool merged = p.MergeWith(&target);
                if (!merged)
                    Check(p.Points == before);
                // A merge may only read the other polygon, whether it succeeds or not.
                if (&target != &p)
                    Check(other.Points == otherBefore);
                break;
            }
            case 32: {
                auto joint = p.ReturnJointEdgeWith(&target);
                Check(joint != nullptr && LayoutWhole(*joint));
                Check(p.Points == before && other.Points == otherBefore);
                break;
            }
            case 33: {
                // A caller may put any array there; the class must stay safe.
                size_t len = in.ConsumeIntegralInRange<size_t>(0, 9);
                p.Points.assign(len, 0);
                for (auto& v : p.Points)
                    v = Coord(in);
                whole[which] = LayoutWhole(p);
                break;
            }
            case 34: {
                // Borrow a point of the other polygon.
                auto [x, y] = PointOf(other, Index(in));
                p.InsertPoint(Index(in), x, y);
                break;
            }
            case 35: {
                // Append a run of the other polygon's points in reverse order:
                // a border the two outlines travel in opposite directions.
                int64_t from = in.ConsumeIntegralInRange<int64_t>(-3, 20);
                int64_t len = in.ConsumeIntegralInRange<int64_t>(1, 8);
                // With from = 2 and len = 3 this appends points 4, 3 and 2. Numbers outside the
                // other polygon append (0, 0).
                for (int64_t k = from + len - 1; k >= from; --k) {
                    auto [x, y] = PointOf(other, k);
                    p.AddPoint(x, y);
                }
                break;
            }
            }
        } catch (const OutOfBoundsException&) {
            // Other exception types are not caught and end the run as a failure.
            Check(p.Points == before);
        } catch (const NilObjectException&) {
            Check(p.Points == before);
        }
        // A whole layout must stay whole; a caller's odd array may become
        // whole again (a resize to a full point count, for instance).
        if (whole[which])
            Check(LayoutWhole(p));
        whole[which] = LayoutWhole(p);
        // Comes after the checks, because its reset would hide a damaged layout.
        KeepInContract(p, whole[which]);
    }
    return 0;
}
