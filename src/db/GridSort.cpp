#include "db/GridSort.h"

#include "platform/NumberText.h"
#include "platform/Yield.h"

#include <algorithm>
#include <cmath>
#include <cstring>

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

struct Sorter::Packed {
    uint64_t bits = 0;
    uint32_t row = 0;
    uint8_t cls = 0;
    uint8_t real = 0;
    uint8_t tail = 0;
};

namespace {

constexpr uint8_t kLong = 0xFF;

uint64_t RealBits(double d) {
    uint64_t b = 0;
    static_assert(sizeof b == sizeof d);
    std::memcpy(&b, &d, sizeof b);
    return b;
}

double BitsReal(uint64_t b) {
    double d = 0;
    std::memcpy(&d, &b, sizeof d);
    return d;
}

} // namespace

Sorter::Sorter(size_t rows) {
    mPacked.reserve(rows);
    mBytes.reserve(rows);
}

Sorter::~Sorter() = default;

void Sorter::Add(const Key& k) {
    Packed p;
    p.row = uint32_t(mPacked.size());
    p.cls = uint8_t(ClassOf(k.kind));
    std::string_view bytes;
    if (k.kind == Kind::Integer) {
        p.bits = uint64_t(k.integer);
    } else if (k.kind == Kind::Real) {
        p.real = 1;
        // -0.0 and 0.0 are one value; SQLite holds no NaN (it makes them
        // NULL), and one here sorts as NULL.
        p.bits = RealBits(k.real == 0 ? 0.0 : k.real);
        if (std::isnan(k.real))
            p.cls = 0;
    } else if (p.cls >= 2) {
        bytes = k.bytes;
        if (!mAnyBytes) {
            mStart = bytes;
            mShared = bytes.size();
            mAnyBytes = true;
        } else {
            size_t i = 0;
            const size_t m = std::min(mShared, bytes.size());
            while (i < m && mStart[i] == bytes[i])
                ++i;
            mShared = i;
        }
    }
    mPacked.push_back(p);
    mBytes.push_back(bytes);
}

// Below zero, zero or above as a's value sorts before, with or after b's
// (the rows aside).
int Sorter::Compare(const Packed& a, const Packed& b) const {
    if (a.cls != b.cls)
        return a.cls < b.cls ? -1 : 1;
    if (a.cls == 0)
        return 0;
    if (a.cls == 1) {
        if (!a.real && !b.real) {
            const auto x = int64_t(a.bits), y = int64_t(b.bits);
            return x < y ? -1 : x > y ? 1 : 0;
        }
        if (a.real && b.real) {
            const double x = BitsReal(a.bits), y = BitsReal(b.bits);
            return x < y ? -1 : x > y ? 1 : 0;
        }
        return a.real ? -CompareIntReal(int64_t(b.bits), BitsReal(a.bits))
                      : CompareIntReal(int64_t(a.bits), BitsReal(b.bits));
    }
    if (a.bits != b.bits)
        return a.bits < b.bits ? -1 : 1;
    if (a.tail != kLong && b.tail != kLong)
        return a.tail < b.tail ? -1 : a.tail > b.tail ? 1 : 0;
    const int c = mBytes[a.row].compare(mBytes[b.row]);
    return c < 0 ? -1 : c > 0 ? 1 : 0;
}

std::vector<int64_t> Sorter::Order(bool descending) {
    // Texts that differ only after the start they all share ("note 1",
    // "note 2", ...) are told apart by the 8 bytes after it.
    for (Packed& p : mPacked) {
        if (p.cls >= 2) {
            const std::string_view b = mBytes[p.row];
            const size_t rest = b.size() - mShared;
            uint64_t bits = 0;
            for (size_t i = 0; i < 8; ++i)
                bits = (bits << 8) | (i < rest ? uint8_t(b[mShared + i]) : 0);
            p.bits = bits;
            p.tail = rest <= 8 ? uint8_t(rest) : kLong;
        }
        Cooperative::YieldPoint();
    }
    // Equal values keep their rows' order, both ways round.
    // A comparison takes nanoseconds: the clock is asked every 64th.
    unsigned calls = 0;
    std::sort(mPacked.begin(), mPacked.end(), [&](const Packed& a, const Packed& b) {
        if ((++calls & 63) == 0)
            Cooperative::YieldPoint();
        const int c = Compare(a, b);
        if (c != 0)
            return descending ? c > 0 : c < 0;
        return a.row < b.row;
    });
    std::vector<int64_t> order;
    order.reserve(mPacked.size());
    for (const Packed& p : mPacked) {
        order.push_back(p.row);
        Cooperative::YieldPoint();
    }
    return order;
}

std::vector<int64_t> Order(const std::vector<Key>& keys, bool descending) {
    Sorter sorter(keys.size());
    for (const Key& k : keys)
        sorter.Add(k);
    return sorter.Order(descending);
}

} // namespace GridSort
