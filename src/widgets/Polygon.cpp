#include "widgets/Polygon.h"

#include "platform/Exceptions.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <stdexcept>
#include <string>
#include <utility>

namespace {

constexpr double kRadiansPerDegree = 0.017453292519943295;
constexpr double kDegreesPerRadian = 57.29577951308232;
constexpr double kHalfPi = 1.5707963267948966;
// Stands in for the slope of a vertical edge, keeping the sign of its rise.
constexpr int64_t kVerticalSlope = 100000;

// Turns a Double into an Integer with a defined result for every input:
// not-a-number gives 0 and values beyond the range stick at its ends.
int64_t ToInteger(double v) {
    if (std::isnan(v))
        return 0;
    if (v >= 9223372036854775807.0)
        return std::numeric_limits<int64_t>::max();
    if (v <= -9223372036854775808.0)
        return std::numeric_limits<int64_t>::min();
    return static_cast<int64_t>(v);
}

int64_t Truncate(double v) {
    return ToInteger(std::trunc(v));
}
int64_t RoundToInteger(double v) {
    return ToInteger(std::round(v));
}

double Slope(int64_t x1, int64_t y1, int64_t x2, int64_t y2) {
    if (x2 == x1)
        return double((y2 - y1) * kVerticalSlope);
    return double(y2 - y1) / double(x2 - x1);
}

} // namespace

Polygon::Polygon() : Points(1, 0) {}

Polygon::~Polygon() = default;

void Polygon::CommentAndVersion() {}

// ---- Point access ----------------------------------------------------------

void Polygon::CheckPoint(int64_t k) const {
    // The array's own bound decides, whatever NumberOfPoints a subclass reports.
    int64_t stored = (int64_t(Points.size()) - 1) / 2;
    if (k < 1 || k > stored)
        throw OutOfBoundsException("Polygon has no point " + std::to_string(k));
}

int64_t Polygon::PointX(int64_t k) const {
    CheckPoint(k);
    return Points[size_t(2 * k - 1)];
}

int64_t Polygon::PointY(int64_t k) const {
    CheckPoint(k);
    return Points[size_t(2 * k)];
}

void Polygon::SetPoint(int64_t k, int64_t x, int64_t y) {
    CheckPoint(k);
    Points[size_t(2 * k - 1)] = x;
    Points[size_t(2 * k)] = y;
}

// ---- Point list ------------------------------------------------------------

int64_t Polygon::NumberOfPoints() const {
    return (int64_t(Points.size()) - 1) / 2;
}

void Polygon::AddPoint(int64_t x, int64_t y) {
    Points.push_back(x);
    Points.push_back(y);
}

void Polygon::InsertPoint(int64_t i, int64_t x, int64_t y) {
    if (i < 0)
        throw OutOfBoundsException("Polygon::InsertPoint at " + std::to_string(i));
    if (i == 0)
        return;
    int64_t count = NumberOfPoints();
    if (i > count) {
        AddPoint(x, y);
        return;
    }
    CheckPoint(i);
    auto at = Points.begin() + (2 * i - 1);
    Points.insert(at, {x, y});
}

void Polygon::RemovePoint(int64_t i) {
    int64_t count = NumberOfPoints();
    if (i < 0 || count < 1)
        throw OutOfBoundsException("Polygon::RemovePoint at " + std::to_string(i));
    if (i > count)
        i = count;
    if (i == 0)
        i = 1;
    CheckPoint(i);
    auto at = Points.begin() + (2 * i - 1);
    Points.erase(at, at + 2);
}

void Polygon::ClearPoints() {
    Points.resize(1);
}

void Polygon::SwapPoints(int64_t a, int64_t b) {
    int64_t count = NumberOfPoints();
    if (count < 2 || a < 1 || a > count || b < 1 || b > count)
        return;
    int64_t ax = PointX(a), ay = PointY(a);
    int64_t bx = PointX(b), by = PointY(b);
    SetPoint(a, bx, by);
    SetPoint(b, ax, ay);
}

int64_t Polygon::NextPointAfter(int64_t i) const {
    // i + 1 within 1..count, written so that no sum can overflow.
    return (i >= 0 && i < NumberOfPoints()) ? i + 1 : 1;
}

int64_t Polygon::PointBefore(int64_t i) const {
    int64_t count = NumberOfPoints();
    return (i >= 2 && i - 1 <= count) ? i - 1 : count;
}

int64_t Polygon::StepPointsAway(int64_t i, int64_t n) const {
    int64_t count = NumberOfPoints();
    if (i < 1 || i > count)
        return 1;
    // (i + n) modulo count into 1..count; reducing each term first keeps the
    // sum in range for any n.
    int64_t r = (i % count + n % count) % count;
    if (r < 1)
        r += count;
    return r;
}

void Polygon::FlipRange(int64_t start, int64_t n) {
    if (n < 2)
        return;
    int64_t b = StepPointsAway(start, n);
    int64_t c = start;
    int64_t swaps = n / 2 + 1;
    // The first read of point start fails here, before anything moves.
    CheckPoint(c);
    // The pairs (c, b) repeat with a period of count steps, and within one
    // period every exchange is made twice over disjoint pairs, so a whole
    // period leaves the points as they were: only the remainder matters.
    int64_t count = NumberOfPoints();
    if (count > 0)
        swaps %= count;
    for (int64_t s = 0; s < swaps; ++s) {
        int64_t cx = PointX(c), cy = PointY(c);
        int64_t bx = PointX(b), by = PointY(b);
        SetPoint(c, bx, by);
        SetPoint(b, cx, cy);
        c = NextPointAfter(c);
        b = PointBefore(b);
    }
}

void Polygon::RotateByOne() {
    int64_t count = NumberOfPoints();
    // Reading the last point fails on a polygon without points.
    int64_t lastX = PointX(count), lastY = PointY(count);
    for (int64_t k = count; k >= 2; --k) {
        int64_t from = PointBefore(k);
        SetPoint(k, PointX(from), PointY(from));
    }
    SetPoint(1, lastX, lastY);
}

void Polygon::IterateBackward() {
    RotateByOne();
}

void Polygon::IterateForward() {
    // Rotates the same way as IterateBackward, not the other way.
    RotateByOne();
}

void Polygon::IteratePoints(int64_t n) {
    int64_t count = NumberOfPoints();
    if (count < 2)
        return;
    std::vector<int64_t> work(size_t(2 * count + 1), 0);
    for (int64_t k = 1; k <= count; ++k) {
        int64_t d = StepPointsAway(k, n);
        if (d < 1 || d > count)
            throw OutOfBoundsException("Polygon::IteratePoints to " + std::to_string(d));
        work[size_t(2 * d - 1)] = PointX(k);
        work[size_t(2 * d)] = PointY(k);
    }
    std::copy(work.begin() + 1, work.end(), Points.begin() + 1);
}

std::shared_ptr<Polygon> Polygon::Copy() const {
    // Always a plain Polygon, whatever the receiver's class.
    auto copy = std::make_shared<Polygon>();
    copy->Points.assign(Points.size(), 0);
    if (Points.size() > 1)
        std::copy(Points.begin() + 1, Points.end(), copy->Points.begin() + 1);
    return copy;
}

// ---- Measures and containment ----------------------------------------------

int64_t Polygon::LeftEdge() const {
    int64_t n = NumberOfPoints();
    if (n < 1)
        return 0;
    int64_t v = PointX(1);
    for (int64_t k = 2; k <= n; ++k)
        v = std::min(v, PointX(k));
    return v;
}

int64_t Polygon::RightEdge() const {
    int64_t n = NumberOfPoints();
    if (n < 1)
        return 0;
    int64_t v = PointX(1);
    for (int64_t k = 2; k <= n; ++k)
        v = std::max(v, PointX(k));
    return v;
}

int64_t Polygon::TopEdge() const {
    int64_t n = NumberOfPoints();
    if (n < 1)
        return 0;
    int64_t v = PointY(1);
    for (int64_t k = 2; k <= n; ++k)
        v = std::min(v, PointY(k));
    return v;
}

int64_t Polygon::BottomEdge() const {
    int64_t n = NumberOfPoints();
    if (n < 1)
        return 0;
    int64_t v = PointY(1);
    for (int64_t k = 2; k <= n; ++k)
        v = std::max(v, PointY(k));
    return v;
}

int64_t Polygon::XCenter() const {
    return Truncate(double(LeftEdge() + RightEdge()) / 2.0);
}

int64_t Polygon::YCenter() const {
    return Truncate(double(TopEdge() + BottomEdge()) / 2.0);
}

double Polygon::Area() const {
    int64_t n = NumberOfPoints();
    if (n < 3)
        return 0.0;
    double sum = 0.0;
    for (int64_t i = 1; i <= n; ++i) {
        int64_t j = NextPointAfter(i);
        sum = (double(PointX(i) * PointY(j)) + sum) - double(PointX(j) * PointY(i));
    }
    return sum / 2.0;
}

bool Polygon::Clockwise() const {
    int64_t n = NumberOfPoints();
    if (n < 3)
        return false;
    // Sum of the signed turning angles; about +2 pi for a clockwise outline.
    double sum = 0.0;
    for (int64_t o = 1; o <= n; ++o) {
        int64_t m = PointBefore(o);
        int64_t t = NextPointAfter(o);
        int64_t ax = PointX(o) - PointX(m), ay = PointY(o) - PointY(m);
        int64_t bx = PointX(t) - PointX(o), by = PointY(t) - PointY(o);
        double la = std::sqrt(double(ax * ax + ay * ay));
        double lb = std::sqrt(double(bx * bx + by * by));
        double angle = std::fabs(std::acos(double(ax * bx + ay * by) / (la * lb)));
        if (ax * by < ay * bx)
            angle = -angle;
        sum += angle;
    }
    return sum > 0.0;
}

double Polygon::Ascent(int64_t i) const {
    int64_t xi = PointX(i), yi = PointY(i);
    int64_t j = NextPointAfter(i);
    return Slope(xi, yi, PointX(j), PointY(j));
}

double Polygon::HypoAscent(int64_t i) const {
    if (NumberOfPoints() < 3)
        return 0.0;
    int64_t p = PointBefore(i);
    int64_t q = NextPointAfter(i);
    return Slope(PointX(p), PointY(p), PointX(q), PointY(q));
}

double Polygon::AngleFromCenter(int64_t i) const {
    int64_t xi = PointX(i), yi = PointY(i);
    int64_t cx = XCenter(), cy = YCenter();
    double dx = double(xi) - double(cx);
    double dy = double(yi) - double(cy);
    double r = std::sqrt(dy * dy + dx * dx);
    double angle = std::acos(dx / r) * kDegreesPerRadian;
    if (cy > yi)
        angle = -angle;
    return angle;
}

double Polygon::DistanceToPoint(int64_t i, int64_t x, int64_t y) const {
    if (i > NumberOfPoints())
        return 0.0;
    double dx = double(x - PointX(i));
    double dy = double(y - PointY(i));
    return std::sqrt(dx * dx + dy * dy);
}

int64_t Polygon::ClosestPointTo(int64_t x, int64_t y) const {
    int64_t n = NumberOfPoints();
    if (n == 1)
        return 1;
    double best = 1000000.0;
    int64_t result = 0;
    for (int64_t i = 1; i <= n; ++i) {
        double dy = double(y - PointY(i));
        double dx = double(x - PointX(i));
        double d = std::sqrt(dy * dy + dx * dx);
        if (best > d) {
            best = d;
            result = i;
        }
    }
    return result;
}

bool Polygon::IsWithin(int64_t x, int64_t y) const {
    int64_t n = NumberOfPoints();
    if (n < 2)
        return false;
    // Even-odd rule: count the edges that cross the horizontal line through
    // the point strictly to its right. The half-open straddle test counts a
    // vertex shared by two edges once.
    bool inside = false;
    for (int64_t i = 1; i <= n; ++i) {
        int64_t j = NextPointAfter(i);
        int64_t xi = PointX(i), yi = PointY(i);
        int64_t xj = PointX(j), yj = PointY(j);
        bool straddles = (yi <= y && y < yj) || (yj <= y && y < yi);
        if (!straddles)
            continue;
        double offset = double((xj - xi) * (y - yi)) / double(yj - yi);
        if (double(xi) + offset > double(x))
            inside = !inside;
    }
    return inside;
}

// ---- Transformations -------------------------------------------------------

void Polygon::MoveBy(int64_t dx, int64_t dy) {
    int64_t count = NumberOfPoints();
    for (int64_t k = 1; k <= count; ++k)
        SetPoint(k, PointX(k) + dx, PointY(k) + dy);
}

void Polygon::FlipHorizontal() {
    int64_t count = NumberOfPoints();
    if (count <= 1)
        return;
    int64_t c = XCenter();
    for (int64_t k = 1; k <= count; ++k)
        SetPoint(k, 2 * c - PointX(k), PointY(k));
}

void Polygon::FlipVertical() {
    int64_t count = NumberOfPoints();
    if (count <= 1)
        return;
    int64_t c = YCenter();
    for (int64_t k = 1; k <= count; ++k)
        SetPoint(k, PointX(k), 2 * c - PointY(k));
}

void Polygon::RotateAround(int64_t cx, int64_t cy, double degrees) {
    int64_t count = NumberOfPoints();
    double a = degrees * kRadiansPerDegree;
    for (int64_t k = 1; k <= count; ++k) {
        int64_t x = PointX(k), y = PointY(k);
        double dx = double(x) - double(cx);
        double dy = double(y) - double(cy);
        double r = std::sqrt(dx * dx + dy * dy);
        if (r == 0.0)
            continue;
        double t = std::acos(dx / r);
        if (y < cy)
            t = -t;
        t += a;
        SetPoint(k, Truncate(double(cx) + r * std::cos(t)), Truncate(double(cy) + r * std::sin(t)));
    }
}

void Polygon::RotateAroundCenter(double degrees) {
    if (NumberOfPoints() == 0)
        return;
    RotateAround(XCenter(), YCenter(), degrees);
}

void Polygon::Scale(double px, double py) {
    int64_t count = NumberOfPoints();
    if (count <= 1)
        return;
    int64_t cx = XCenter(), cy = YCenter();
    double fx = px / 100.0, fy = py / 100.0;
    for (int64_t k = 1; k <= count; ++k) {
        // Truncating the scaled distance, not the sum, pulls every point
        // toward the centre.
        int64_t x = cx + Truncate(double(PointX(k) - cx) * fx);
        int64_t y = cy + Truncate(double(PointY(k) - cy) * fy);
        SetPoint(k, x, y);
    }
}

void Polygon::Skew(double px, double py) {
    int64_t count = NumberOfPoints();
    if (count <= 1)
        return;
    int64_t cx = XCenter(), cy = YCenter();
    int64_t w = RightEdge() - LeftEdge();
    int64_t h = BottomEdge() - TopEdge();
    if (w == 0 || h == 0)
        return;
    double ax = (2.0 * double(w) * px) / (100.0 * double(h));
    double ay = (2.0 * double(h) * py) / (100.0 * double(w));
    for (int64_t k = 1; k <= count; ++k) {
        int64_t x = PointX(k), y = PointY(k);
        SetPoint(k, Truncate(double(x) + double(cy - y) * ax),
                 Truncate(double(y) + double(cx - x) * ay));
    }
}

// ---- Range edits -----------------------------------------------------------

void Polygon::InsertRange(int64_t index, int64_t count, int64_t x, int64_t y) {
    int64_t n = NumberOfPoints();
    int64_t c = std::max<int64_t>(0, count);
    if (c == 0)
        return;
    if (c > int64_t(Points.max_size() / 4))
        throw std::length_error("Polygon::InsertRange: too many points");
    // Grow first, so that the anchor is found on the count the polygon will
    // have, as if the new points were already there; one resize and one move
    // whatever the length of the run.
    Points.resize(size_t(2 * (n + c) + 1), 0);
    int64_t a = NextPointAfter(PointBefore(index));
    if (a > n)
        a = n; // the run is appended
    if (a < 0)
        a = 0;
    auto first = Points.begin() + (2 * a + 1);
    std::move_backward(first, Points.begin() + (2 * n + 1), Points.end());
    for (int64_t k = a + 1; k <= a + c; ++k)
        SetPoint(k, x, y);
}

void Polygon::RemoveRange(int64_t index, int64_t count) {
    int64_t n = NumberOfPoints();
    int64_t c = std::max<int64_t>(0, std::min(count, n));
    if (c == 0)
        return;
    if (c == n) {
        Points.resize(1);
        return;
    }
    int64_t a = NextPointAfter(PointBefore(index));
    if (a < 1 || a > n)
        a = 1;
    auto at = [this](int64_t k) { return Points.begin() + (2 * k - 1); };
    if (a + c <= n) {
        // Points 1..a stay; the points behind the run close up.
        Points.erase(at(a + 1), at(a + c + 1));
    } else {
        // The run wraps past the last point: the first point after it
        // becomes point 1.
        int64_t lastRemoved = a + c - n;
        std::vector<int64_t> kept(at(lastRemoved + 1), at(a + 1));
        Points.resize(1);
        Points.insert(Points.end(), kept.begin(), kept.end());
    }
}

void Polygon::InsertPolygon(const Polygon* other, int64_t index, bool reversed) {
    if (other == nullptr)
        return;
    int64_t a = NextPointAfter(PointBefore(index));
    int64_t k = other->NumberOfPoints();
    if (k <= 0)
        return;
    // Read the other polygon's points before making room, so that inserting
    // a polygon into itself copies its points as they were.
    std::vector<std::pair<int64_t, int64_t>> source;
    source.reserve(size_t(k));
    for (int64_t i = 1; i <= k; ++i)
        source.emplace_back(other->PointX(i), other->PointY(i));
    InsertRange(a, k, 0, 0);
    int64_t p = NextPointAfter(a);
    for (int64_t i = 0; i < k; ++i) {
        const auto& pt = source[size_t(reversed ? k - 1 - i : i)];
        SetPoint(p, pt.first, pt.second);
        p = NextPointAfter(p);
    }
}

// ---- Working segments, offsetting and clean-up -----------------------------

void Polygon::ShiftLine(int64_t n, int64_t d) {
    if (n < 0 || n >= int64_t(Line.size()))
        throw OutOfBoundsException("Polygon::ShiftLine row " + std::to_string(n));
    auto& row = Line[size_t(n)];
    double dx = row[3] - row[1];
    double dy = row[4] - row[2];
    double length = std::sqrt(dx * dx + dy * dy);
    double theta = std::acos(dx / length) - kHalfPi;
    double sx = std::cos(theta) * double(d);
    if (dy < 0)
        sx *= -1.0;
    double sy = std::sin(theta) * double(d);
    row[1] += sx;
    row[2] += sy;
    row[3] += sx;
    row[4] += sy;
}

void Polygon::GetIntersection() {
    double x1 = Line[1][1], y1 = Line[1][2], x2 = Line[1][3], y2 = Line[1][4];
    double x3 = Line[2][1], y3 = Line[2][2], x4 = Line[2][3], y4 = Line[2][4];
    double den = (y4 - y3) * (x2 - x1) - (x4 - x3) * (y2 - y1);
    double ua = ((x4 - x3) * (y1 - y3) - (y4 - y3) * (x1 - x3)) / den;
    Line[0][1] = (x2 * ua - x1 * ua) + x1;
    Line[0][2] = (y2 * ua - y1 * ua) + y1;
}

bool Polygon::LinesIntersect() const {
    double x1 = Line[1][1], y1 = Line[1][2], x2 = Line[1][3], y2 = Line[1][4];
    double x3 = Line[2][1], y3 = Line[2][2], x4 = Line[2][3], y4 = Line[2][4];
    double den = (y4 - y3) * (x2 - x1) - (x4 - x3) * (y2 - y1);
    double ua = ((x4 - x3) * (y1 - y3) - (y4 - y3) * (x1 - x3)) / den;
    double ub = ((x2 - x1) * (y1 - y3) - (y2 - y1) * (x1 - x3)) / den;
    // Strict on all four sides: touching at an end is not a crossing, and
    // the non-finite quotients of parallel segments fail every test.
    return ua > 0 && ua < 1 && ub > 0 && ub < 1;
}

void Polygon::Carve(int64_t d) {
    std::vector<int64_t> carved(1, 0);
    auto append = [&carved](double x, double y) {
        carved.push_back(RoundToInteger(x));
        carved.push_back(RoundToInteger(y));
    };
    int64_t n = NumberOfPoints();
    for (int64_t i = 1; i <= n; ++i) {
        int64_t j = NextPointAfter(i);
        int64_t k = NextPointAfter(j);
        Line[1] = {Line[1][0], double(PointX(i)), double(PointY(i)), double(PointX(j)),
                   double(PointY(j))};
        Line[2] = {Line[2][0], double(PointX(j)), double(PointY(j)), double(PointX(k)),
                   double(PointY(k))};
        ShiftLine(1, d);
        ShiftLine(2, d);
        GetIntersection();
        if (LinesIntersect()) {
            append(Line[0][1], Line[0][2]); // mitre
        } else {
            append(Line[1][3], Line[1][4]); // bevel
            append(Line[2][1], Line[2][2]);
        }
    }
    append(Line[2][3], Line[2][4]);
    if (Points.empty())
        Points.push_back(0);
    Points.resize(carved.size());
    std::copy(carved.begin() + 1, carved.end(), Points.begin() + 1);
}

void Polygon::ClearArtefacts() {
    RemoveRepeatsAndSpikes();
}

void Polygon::RemoveRepeatsAndSpikes() {
    auto same = [this](int64_t a, int64_t b) {
        return PointX(a) == PointX(b) && PointY(a) == PointY(b);
    };
    // Both passes count only the steps that remove nothing, so after a
    // removal the outline is looked at again from the same place. Each pass
    // ends once the list is empty: there is no point left to compare.
    const int64_t n = NumberOfPoints();

    int64_t v = 1;
    int64_t u = NextPointAfter(v);
    for (int64_t step = 1; step <= n && NumberOfPoints() > 0;) {
        if (same(v, u)) {
            RemovePoint(v);
            v = NextPointAfter(PointBefore(v));
            u = NextPointAfter(v);
        } else {
            v = NextPointAfter(v);
            u = NextPointAfter(u);
            ++step;
        }
    }

    if (n < 3)
        return;
    int64_t a = 1;
    int64_t b = NextPointAfter(NextPointAfter(a));
    for (int64_t step = 1; step <= n && NumberOfPoints() > 0;) {
        if (same(a, b)) {
            // a, tip, b runs out and straight back: a and the tip go.
            RemovePoint(a);
            if (NumberOfPoints() == 0)
                break;
            int64_t h = NextPointAfter(PointBefore(a));
            RemovePoint(h);
            if (NumberOfPoints() == 0)
                break;
            a = PointBefore(h);
            b = NextPointAfter(NextPointAfter(a));
        } else {
            a = NextPointAfter(a);
            b = NextPointAfter(b);
            ++step;
        }
    }
}

// ---- Joining along a shared chain ------------------------------------------

bool Polygon::FindSharedChain(const Polygon& p, int64_t nA, int64_t nB, Chain& chain) const {
    auto same = [this, &p](int64_t mine, int64_t theirs) {
        return PointX(mine) == p.PointX(theirs) && PointY(mine) == p.PointY(theirs);
    };
    // Seed: an edge a -> after(a) here that the other polygon travels the
    // opposite way, before(b) -> b. The first seed in scan order is used.
    for (int64_t a = 1; a <= nA; ++a) {
        for (int64_t b = nB; b >= 1; --b) {
            if (!same(a, b))
                continue;
            int64_t afterA = NextPointAfter(a);
            int64_t beforeB = p.PointBefore(b);
            if (!same(afterA, beforeB))
                continue;
            chain.S = a;
            chain.L = 2;
            chain.E = beforeB;
            int64_t x = PointBefore(a);
            int64_t y = p.NextPointAfter(b);
            for (int64_t steps = 0; steps < nA && same(x, y); ++steps) {
                chain.S = x;
                ++chain.L;
                x = PointBefore(x);
                y = p.NextPointAfter(y);
            }
            x = NextPointAfter(afterA);
            y = p.PointBefore(chain.E);
            for (int64_t steps = 0; steps < nB && same(x, y); ++steps) {
                chain.E = y;
                ++chain.L;
                x = NextPointAfter(x);
                y = p.PointBefore(y);
            }
            return true;
        }
    }
    return false;
}

bool Polygon::MergeWith(const Polygon* p) {
    if (p == nullptr)
        throw NilObjectException("Polygon::MergeWith: no polygon");
    // Merging with itself reads the other side while this side changes:
    // work from a snapshot instead.
    std::shared_ptr<Polygon> snapshot;
    if (p == this) {
        snapshot = Copy();
        p = snapshot.get();
    }
    int64_t nA = NumberOfPoints();
    int64_t nB = p->NumberOfPoints();
    if (nA < 3 || nB < 3)
        return false;
    Chain chain;
    if (!FindSharedChain(*p, nA, nB, chain))
        return false;
    // A chain longer than either outline runs all the way round it; there
    // are not enough points to take it out, so nothing is merged.
    if (chain.L > nA || chain.L > nB)
        return false;

    IteratePoints(-chain.S);
    for (int64_t r = 0; r < chain.L - 1; ++r)
        RemovePoint(1);
    int64_t k = chain.E;
    for (int64_t r = 0; r < nB - chain.L + 1; ++r) {
        InsertPoint(1, p->PointX(k), p->PointY(k));
        k = p->PointBefore(k);
    }
    RemoveRepeatsAndSpikes();
    return true;
}

std::shared_ptr<Polygon> Polygon::ReturnJointEdgeWith(const Polygon* p) const {
    auto result = std::make_shared<Polygon>();
    if (p == nullptr)
        throw NilObjectException("Polygon::ReturnJointEdgeWith: no polygon");
    int64_t nA = NumberOfPoints();
    int64_t nB = p->NumberOfPoints();
    if (nA < 1 || nB < 1)
        return result;
    Chain chain;
    if (!FindSharedChain(*p, nA, nB, chain))
        return result;
    result->Points.resize(size_t(2 * chain.L + 1), 0);
    int64_t k = chain.S;
    for (int64_t i = 1; i <= chain.L; ++i) {
        result->SetPoint(i, PointX(k), PointY(k));
        k = NextPointAfter(k);
    }
    return result;
}
