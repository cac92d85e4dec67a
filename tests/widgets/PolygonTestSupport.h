#pragma once
// Small helpers for the polygon tests: build a polygon from a list of points
// and read its points back as a comparable list.
#include "widgets/Polygon.h"

#include <array>
#include <cstdint>
#include <initializer_list>
#include <vector>

namespace PolygonTest {

using Pt = std::array<int64_t, 2>;
using Pts = std::vector<Pt>;

inline void Fill(Polygon& p, const Pts& pts) {
    p.ClearPoints();
    for (const auto& pt : pts)
        p.AddPoint(pt[0], pt[1]);
}

inline Polygon Make(const Pts& pts) {
    Polygon p;
    Fill(p, pts);
    return p;
}

inline Pts PointsOf(const Polygon& p) {
    Pts out;
    for (size_t e = 1; e + 1 < p.Points.size(); e += 2)
        out.push_back({p.Points[e], p.Points[e + 1]});
    return out;
}

inline const Pts& Square() {
    static const Pts square{{0, 0}, {10, 0}, {10, 10}, {0, 10}};
    return square;
}

// Distinct labelled points P1, P2, ... : point k is (k, 100 * k).
inline Pts Numbered(int n) {
    Pts out;
    for (int k = 1; k <= n; ++k)
        out.push_back({k, 100 * k});
    return out;
}

inline Pts Pick(const Pts& from, std::initializer_list<int> numbers) {
    Pts out;
    for (int k : numbers)
        out.push_back(from[size_t(k - 1)]);
    return out;
}

} // namespace PolygonTest
