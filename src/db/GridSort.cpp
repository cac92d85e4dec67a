#include "db/GridSort.h"

#include "platform/NumberText.h"
#include "platform/Yield.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace GridSort {

namespace {

using ValueText::Kind;

// The class of a kind in SQLite's order.
int ClassOf(Kind k) {
    switch (k) {
    case Kind::Null:
        return 0;
    case Kind::Integer:
    case Kind::Real:
        return 1;
    case Kind::Text:
        return 2;
    default:
        return 3;
    }
}

int CompareIntReal(int64_t i, double r) {
    // Every int64 lies between these; in between, long double holds both
    // exactly on this machine's 64-bit mantissa.
    if (r < -9223372036854775808.0)
        return 1;
    if (r >= 9223372036854775808.0)
        return -1;
    const long double a = static_cast<long double>(i);
    const long double b = static_cast<long double>(r);
    return a < b ? -1 : a > b ? 1 : 0;
}

} // namespace

Key KeyOf(Kind kind, std::string_view exact) {
    Key k;
    k.kind = kind;
    if (kind == Kind::Integer) {
        if (NumberText::Parse(exact, k.integer) != exact.size()) {
            // Digits beyond the 64-bit range: compare as the real they are.
            k.kind = Kind::Real;
            NumberText::Parse(exact, k.real, true);
        }
    } else if (kind == Kind::Real) {
        NumberText::Parse(exact, k.real, true);
    } else if (kind != Kind::Null) {
        k.bytes = exact;
    }
    return k;
}

int Compare(const Key& a, const Key& b) {
    const int ca = ClassOf(a.kind), cb = ClassOf(b.kind);
    if (ca != cb)
        return ca < cb ? -1 : 1;
    if (ca == 0)
        return 0;
    if (ca == 1) {
        const bool ia = a.kind == Kind::Integer, ib = b.kind == Kind::Integer;
        if (ia && ib)
            return a.integer < b.integer ? -1 : a.integer > b.integer ? 1 : 0;
        if (ia)
            return CompareIntReal(a.integer, b.real);
        if (ib)
            return -CompareIntReal(b.integer, a.real);
        return a.real < b.real ? -1 : a.real > b.real ? 1 : 0;
    }
    const int c = a.bytes.compare(b.bytes);
    return c < 0 ? -1 : c > 0 ? 1 : 0;
}

std::vector<int64_t> Order(const std::vector<Key>& keys, bool descending) {
    std::vector<int64_t> order(keys.size());
    std::iota(order.begin(), order.end(), int64_t(0));
    std::stable_sort(order.begin(), order.end(), [&](int64_t x, int64_t y) {
        Cooperative::YieldPoint();
        const int c = Compare(keys[size_t(x)], keys[size_t(y)]);
        return descending ? c > 0 : c < 0;
    });
    return order;
}

} // namespace GridSort
