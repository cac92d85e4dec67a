#pragma once
// GridSort: the order of a grid's rows by one column's values, as SQLite's
// ORDER BY puts them with the BINARY collation: NULL first, then numbers
// by value (integers and reals compared exactly with each other), then
// texts byte by byte, then BLOBs byte by byte. Rows of equal values keep
// their order, so sorting the other way round reverses only the values.
//
// The sort yields as it goes, so it runs on a cooperative thread while the
// window answers; the texts the keys point into must not change until it
// is done.
#include "db/ValueText.h"
#include "platform/LargeAllocator.h"

#include <cstdint>
#include <string_view>
#include <vector>

namespace GridSort {

struct Key {
    ValueText::Kind kind = ValueText::Kind::Null;
    int64_t integer = 0;
    double real = 0;
    std::string_view bytes;
};

// The key of a cell of the kind with the exact text (the digits of a
// number, the bytes of a text or BLOB).
Key KeyOf(ValueText::Kind kind, std::string_view exact);
// Below zero, zero or above when a sorts before, with or after b.
int Compare(const Key& a, const Key& b);
// The rows' places in the sorted order: the first entry is the index of
// the row that comes first.
std::vector<int64_t> Order(const std::vector<Key>& keys, bool descending);

// The same with the keys given row by row, as they are read: each is packed
// at once into 16 bytes that the sort compares in place (a text by its
// bytes after the start every text of the column shares), so a sort moves
// small records and seldom reads a text. The texts the keys point into
// must stay until Order returns; Order yields as it goes.
class Sorter {
public:
    explicit Sorter(size_t rows);
    ~Sorter();
    Sorter(const Sorter&) = delete;
    Sorter& operator=(const Sorter&) = delete;
    // The key of the next row (the first is row 0).
    void Add(const Key& key);
    std::vector<int64_t> Order(bool descending);

private:
    struct Packed;
    int Compare(const Packed& a, const Packed& b) const;
    LargeVector<Packed> mPacked;
    LargeVector<std::string_view> mBytes;
    std::string_view mStart;
    size_t mShared = 0;
    bool mAnyBytes = false;
};

} // namespace GridSort
