/*
 * Keeps table rows packed in large memory chunks: a small record per row names the chunk, offset,
 * tag kind and style pattern, and the row's bytes hold everything else. A copy is laid out as the
 * integer tag if there is one, then a cell count and style bytes where no shared pattern supplies
 * them, then the cells, then the exact texts. A changed row is mostly written anew at the end of
 * the last chunk; its old bytes are counted dead, and compaction copies the live rows to fresh
 * chunks once the dead outweigh them. Object tags and cell tags live apart in maps keyed by row
 * number, so removing or reordering rows must renumber them too. Measure a row before reserving
 * its new copy, because reserving overwrites the record that leads to the old one.
 */
#include "platform/RowStore.h"

#include "platform/Invariant.h"
#include "platform/LargeAllocator.h"
#include "platform/NumberText.h"
#include "platform/Yield.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <type_traits>

namespace RowStoreDetail {
// The deleter carries the block's size because LargeMemory::Free takes it along with the pointer.
void FreeBlock::operator()(char* p) const {
    LargeMemory::Free(p, size);
}

Block NewBlock(size_t size) {
    return Block(static_cast<char*>(LargeMemory::Allocate(size)), FreeBlock{size});
}

// Closes the gap by moving each later record down one place, so the cost grows with the number of
// rows after i. Order is kept, and the memory stays with the array.
template <class T> void BlockArray<T>::erase(size_t i) {
    static_assert(std::is_trivially_copyable_v<T>);
    ORV_ASSERT(i < mSize, "an erased record is one of the array's");
    for (; i + 1 < mSize; ++i)
        (*this)[i] = (*this)[i + 1];
    --mSize;
}
// The member's body is in this source file, so the one element type in use is instantiated here
// for other files to link to.
template class BlockArray<Row>;
} // namespace RowStoreDetail

namespace {
// The chunks of texts: the first of 1 MB, the others of two huge pages.
constexpr size_t kChunkSize = size_t(1) << 20;
constexpr size_t kBigChunkSize = 2 * LargeMemory::kHugePage;

// Writes seven bits a byte, lowest first, with the high bit set on all but the last. 300 becomes
// AC 02: the low seven bits 2C with the high bit set, then 300 >> 7 = 2. Zero still takes one
// byte.
void PutVarint(char*& p, size_t v) {
    while (v >= 0x80) {
        *p++ = char(uint8_t(v) | 0x80);
        v >>= 7;
    }
    *p++ = char(v);
}

// The exact reverse of PutVarint. There is no length to stop at, so p must stand on the first byte
// of a value PutVarint wrote; it ends on the byte after it.
size_t GetVarint(const char*& p) {
    size_t v = 0;
    int shift = 0;
    for (;;) {
        uint8_t b = uint8_t(*p++);
        v |= size_t(b & 0x7f) << shift;
        if (!(b & 0x80))
            return v;
        shift += 7;
    }
}

// Signed tags as unsigned varints: 0, -1, 1, -2, ... take 0, 1, 2, 3, ...
uint64_t ZigZag(int64_t v) {
    // The sign moves to the lowest bit so that small negative tags stay short: -1 is all ones,
    // shifted to ...FE and flipped by the all-ones sign mask to 1. Left as it was, -1 would take
    // all ten bytes.
    return (uint64_t(v) << 1) ^ uint64_t(v >> 63);
}
int64_t UnZigZag(uint64_t v) {
    return int64_t(v >> 1) ^ -int64_t(v & 1);
}

// The longest variable-length integer of 64 bits.
constexpr size_t kMaxVarint = 10;

// Must agree with PutVarint byte for byte, since rows are measured with this before they are
// written: 127 takes one byte, 128 takes two.
size_t VarintSize(size_t v) {
    size_t n = 1;
    while (v >= 0x80) {
        v >>= 7;
        ++n;
    }
    return n;
}

void SkipVarint(const char*& p) {
    while (uint8_t(*p++) & 0x80) {
    }
}

// Copies a cell's bytes; the short texts of most cells without a call.
inline void CopyBytes(char* to, const char* from, size_t n) {
    if (n > 32) {
        // The branches below use two fixed-size copies that overlap in the middle, which covers
        // every length of their range. For n = 20 the head is bytes 0 to 15 and the tail bytes 4
        // to 19.
        std::memcpy(to, from, n);
    } else if (n > 16) {
        char head[16], tail[16];
        std::memcpy(head, from, 16);
        std::memcpy(tail, from + n - 16, 16);
        std::memcpy(to, head, 16);
        std::memcpy(to + n - 16, tail, 16);
    } else if (n >= 8) {
        uint64_t head, tail;
        std::memcpy(&head, from, 8);
        std::memcpy(&tail, from + n - 8, 8);
        std::memcpy(to, &head, 8);
        std::memcpy(to + n - 8, &tail, 8);
    } else if (n >= 4) {
        uint32_t head, tail;
        std::memcpy(&head, from, 4);
        std::memcpy(&tail, from + n - 4, 4);
        std::memcpy(to, &head, 4);
        std::memcpy(to + n - 4, &tail, 4);
    } else if (n > 0) {
        // One to three bytes without a branch for each length: n = 1 writes byte 0 three times, n
        // = 2 writes 0, 1, 1 and n = 3 writes 0, 1, 2. With n = 0 neither pointer is touched.
        to[0] = from[0];
        to[n / 2] = from[n / 2];
        to[n - 1] = from[n - 1];
    }
}
constexpr uint8_t kNullStyle = 1;
constexpr uint8_t kIntegerStyle = 3;
constexpr uint8_t kRealStyle = 4;
// HeldText formats numbers straight into a slot of this size.
static_assert(RowStore::kTextSlotSize >= NumberText::kShortTextSize);

// A real that a float holds exactly takes four bytes.
bool FitsFloat(double d) {
    // 0.5 passes; 0.1 does not, as its nearest float is another number. A NaN is unequal to itself
    // and so keeps its eight bytes, payload included.
    return double(float(d)) == d;
}
} // namespace

// A held value as a row's copy holds it: an integer as its zigzag varint,
// or no byte when it is the row's integer tag (a table's rowid column); a
// real as its eight bytes, or four when a float holds it exactly; a NULL as
// no byte. bits: the integer zigzagged, the real's eight bytes.
struct RowStore::HeldForm {
    static uint8_t Style(StyledCell::Held held) {
        return held == StyledCell::Held::Integer ? kIntegerStyle
               : held == StyledCell::Held::Real  ? kRealStyle
                                                 : kNullStyle;
    }
    // A NULL gives 0, which is never written, since its form has no bytes.
    static uint64_t Bits(const StyledCell& c) {
        if (c.held == StyledCell::Held::Integer)
            return ZigZag(c.integer);
        uint64_t bits = 0;
        if (c.held == StyledCell::Held::Real)
            std::memcpy(&bits, &c.real, 8);
        return bits;
    }
    // The style byte of the value (with kShort where the short form holds
    // it) and its size in the copy.
    static uint8_t Byte(uint8_t style, uint64_t bits, bool tagged, uint64_t tagBits, size_t& size) {
        // The size returned here has to be what Put writes for the same byte, because Encode
        // reserves room by it.
        if (style == kIntegerStyle) {
            // The value is then read back from the row's tag: with tag 7, a cell holding 7 costs
            // its style byte alone. Such a cell depends on the tag, so Retag has to look for it
            // before changing the tag.
            if (tagged && bits == tagBits) {
                size = 0;
                return kHeld | kShort | kIntegerStyle;
            }
            size = VarintSize(bits);
            return kHeld | kIntegerStyle;
        }
        if (style == kRealStyle) {
            double d;
            std::memcpy(&d, &bits, 8);
            if (FitsFloat(d)) {
                size = 4;
                return kHeld | kShort | kRealStyle;
            }
            size = 8;
            return kHeld | kRealStyle;
        }
        size = 0;
        return kHeld | kNullStyle;
    }
    // b must come from Byte for these same bits. The default case covers NULL and an integer equal
    // to the tag, neither of which has bytes to write.
    static void Put(char*& p, uint8_t b, uint64_t bits) {
        switch (b & (kShort | kStyleBits)) {
        case kIntegerStyle:
            PutVarint(p, bits);
            break;
        case kRealStyle:
            std::memcpy(p, &bits, 8);
            p += 8;
            break;
        case kShort | kRealStyle: {
            double d;
            std::memcpy(&d, &bits, 8);
            const auto f = float(d);
            std::memcpy(p, &f, 4);
            p += 4;
            break;
        }
        default:
            break;
        }
    }
    // The bits of the value at p (tagBits: the row's tag, zigzagged), p
    // past it.
    static uint64_t Get(const char*& p, uint8_t b, uint64_t tagBits) {
        // The same cases as in Put, so p moves by exactly what was written; a wrong style byte
        // would throw off every cell after this one.
        switch (b & (kShort | kStyleBits)) {
        case kIntegerStyle:
            return GetVarint(p);
        case kShort | kIntegerStyle:
            return tagBits;
        case kRealStyle: {
            uint64_t bits;
            std::memcpy(&bits, p, 8);
            p += 8;
            return bits;
        }
        case kShort | kRealStyle: {
            float f;
            std::memcpy(&f, p, 4);
            p += 4;
            // Widening a float is exact, and Byte chose this form only for reals that survive the
            // round trip, so the original eight bytes come back.
            const double d = f;
            uint64_t bits;
            std::memcpy(&bits, &d, 8);
            return bits;
        }
        default:
            return 0;
        }
    }
};

// A row taken apart, for rewriting a styled row: its tag and its cells,
// held values in their full form.
struct RowStore::Decoded {
    struct Cell {
        std::string text;
        // The style bits alone, without the marks for a held, short or exact form: Encode works
        // those out anew.
        uint8_t style = 0;
        bool hasExact = false;
        std::string exact;
        // A held value's bits (then text and exact are empty).
        bool held = false;
        uint64_t bits = 0;
    };
    uint8_t kind = NoTag;
    int64_t tag = 0;
    std::vector<Cell> cells;
    void Resize(size_t n) { cells.resize(n); }
};

RowStore::RowStore() = default;
RowStore::~RowStore() = default;

// Gives equal sequences of style bytes one shared number, so that a row's record can name its
// styles in one byte. Number 0 is kept for rows without styles, and kOwnStyles is the answer once
// the numbers run out: such a row carries its style bytes itself.
uint8_t RowStore::PatternOf(const uint8_t* bytes, size_t n) {
    // Most rows have the last row's: told apart in the loop, the few bytes
    // of a row need no call.
    const std::string& last = mPatterns[mLastPattern];
    if (mLastPattern && last.size() == n) {
        size_t i = 0;
        while (i < n && uint8_t(last[i]) == bytes[i])
            ++i;
        if (i == n)
            return mLastPattern;
    }
    // The key is built in a member string, so its memory is reused from one lookup to the next.
    mPatternKey.assign(reinterpret_cast<const char*>(bytes), n);
    auto it = mPatternNumbers.find(mPatternKey);
    if (it != mPatternNumbers.end())
        return mLastPattern = it->second;
    // mLastPattern is left alone here, so rows of the last known pattern still take the short way
    // above.
    if (mPatterns.size() >= kOwnStyles)
        return kOwnStyles;
    const auto number = uint8_t(mPatterns.size());
    mPatterns.push_back(mPatternKey);
    mPatternNumbers.emplace(mPatternKey, number);
    return mLastPattern = number;
}

// Only moves the bytes from one count to the other. The memory comes back when Compact leaves the
// old chunks behind.
void RowStore::Retire(size_t bytes) {
    ORV_ASSERT(bytes <= mLiveBytes, "a row's old copy was counted live");
    mLiveBytes -= bytes;
    mDeadBytes += bytes;
}

// Takes room at the end of the last chunk and points the row's record at it. The record's tag kind
// and styles are not touched, but its old place is lost, so whatever must be read or measured
// through the record comes first.
char* RowStore::Reserve(size_t size, Row& row) {
    ++mChanges;
    if (mChunks.empty() || mFill + size > mChunkSizes.back()) {
        // A row larger than a usual chunk gets one of just its size. The unfilled end of the
        // previous chunk is not used again and counts neither as live nor as dead.
        const size_t cap = std::max(mChunks.empty() ? kChunkSize : kBigChunkSize, size);
        mChunks.push_back(RowStoreDetail::NewBlock(cap));
        mChunkSizes.push_back(cap);
        mFill = 0;
    }
    // A row record names its chunk in 22 bits and its offset in 32.
    ORV_ASSERT(mChunks.size() - 1 <= 0x3FFFFF, "the chunk's number fits its row record");
    ORV_ASSERT(mFill <= std::numeric_limits<uint32_t>::max(), "the offset fits its row record");
    row.chunk = uint32_t(mChunks.size() - 1) & 0x3FFFFF;
    row.offset = uint32_t(mFill);
    mFill += size;
    mLiveBytes += size;
    return mChunks.back().get() + row.offset;
}

// Writes a row in the plain layout, with a count and no style bytes, keeping its tag. It leaves
// row.styles as it is, so it suits only rows whose styles are 0.
void RowStore::Write(Row& row, const std::string_view* texts, size_t n) {
    const bool tagged = row.tagKind == IntegerTag;
    // Read now, while the record still points at the old copy; Reserve redirects it.
    const uint64_t tag = tagged ? ZigZag(IntTag(row)) : 0;
    // With tag 5 and the texts "ab" and "", the size is 1 for the tag (zigzag 10), 1 for the
    // count, 1 + 2 for "ab" and 1 for the empty text: 6 bytes.
    size_t size = (tagged ? VarintSize(tag) : 0) + VarintSize(n);
    for (size_t i = 0; i < n; ++i)
        size += VarintSize(texts[i].size()) + texts[i].size();
    char* p = Reserve(size, row);
    [[maybe_unused]] const char* const begin = p;
    if (tagged)
        PutVarint(p, tag);
    PutVarint(p, n);
    for (size_t i = 0; i < n; ++i) {
        PutVarint(p, texts[i].size());
        if (!texts[i].empty())
            std::memcpy(p, texts[i].data(), texts[i].size());
        p += texts[i].size();
    }
    ORV_ASSERT(size_t(p - begin) == size, "a row's copy fills the room reserved for it");
}

const char* RowStore::RawStart(const Row& row) const {
    return mChunks[row.chunk].get() + row.offset;
}

// Steps over the integer tag, which only rows of that tag kind have in front. The result is where
// CellsAt expects to begin.
const char* RowStore::Start(const Row& row) const {
    const char* p = RawStart(row);
    if (row.tagKind == IntegerTag)
        while (uint8_t(*p++) & 0x80) {
        }
    return p;
}

// Valid only for a row whose tag kind is IntegerTag; in other rows the first bytes are already a
// count, styles or a cell.
int64_t RowStore::IntTag(const Row& row) const {
    const char* p = RawStart(row);
    return UnZigZag(GetVarint(p));
}

// The size is not stored anywhere, so it is found by walking the row from after its tag: all
// cells, then the exact texts. The cost grows with the number of cells.
size_t RowStore::EncodedSize(const char* start, uint8_t styles) const {
    const char* p = start;
    size_t n;
    const uint8_t* bytes = CellsAt(styles, p, n);
    for (size_t i = 0; i < n; ++i)
        SkipCell(p, bytes ? bytes[i] : 0);
    // The right side of += is evaluated first, so p is already past the length when the length is
    // added to it.
    for (size_t i = 0; bytes && i < n; ++i)
        if (HasExact(bytes[i]))
            p += GetVarint(p);
    return size_t(p - start);
}

// Finds the cell count and style bytes in each of the three layouts and leaves p at the first
// cell. A null result means a plain row, where every cell is a text of style 0; callers test for
// it before indexing.
const uint8_t* RowStore::CellsAt(uint8_t styles, const char*& p, size_t& n) const {
    if (styles == kOwnStyles) {
        n = GetVarint(p);
        const auto* bytes = reinterpret_cast<const uint8_t*>(p);
        p += n;
        return bytes;
    }
    if (!styles) {
        n = GetVarint(p);
        return nullptr;
    }
    // A pattern's rows have a cell for each of its bytes, so they keep no
    // count of their own.
    ORV_ASSERT(styles < mPatterns.size(), "a styled row's pattern is one of the store's");
    n = mPatterns[styles].size();
    return reinterpret_cast<const uint8_t*>(mPatterns[styles].data());
}

const uint8_t* RowStore::Cells(const Row& row, const char*& p, size_t& n) const {
    p = Start(row);
    return CellsAt(row.styles, p, n);
}

uint64_t RowStore::TagBits(const Row& row) const {
    // The 0 is never taken for a value, because Byte gives the form that stands for the tag only
    // in rows that have an integer tag.
    if (row.tagKind != IntegerTag)
        return 0;
    const char* p = RawStart(row);
    return GetVarint(p);
}

void RowStore::SkipCell(const char*& p, uint8_t b) {
    if (!(b & kHeld)) {
        const size_t len = GetVarint(p);
        p += len;
        return;
    }
    switch (b & (kShort | kStyleBits)) {
    case kIntegerStyle:
        SkipVarint(p);
        break;
    case kRealStyle:
        p += 8;
        break;
    case kShort | kRealStyle:
        p += 4;
        break;
    // A NULL and an integer equal to the row's tag occupy no bytes.
    default:
        break;
    }
}

// Writes the text without a terminating zero and returns its length, or 0 for a cell that is text
// already. buf needs kTextSlotSize bytes. exact matters for reals alone: the shortest form that
// FormatShortest gives, or else four decimals.
size_t RowStore::HeldText(const Value& v, bool exact, char* buf) {
    switch (v.held) {
    case Cell::Held::Text:
        return 0;
    case Cell::Held::Null:
        std::memcpy(buf, "NULL", 4);
        return 4;
    case Cell::Held::Integer:
        return size_t(std::to_chars(buf, buf + kTextSlotSize, v.integer).ptr - buf);
    case Cell::Held::Real:
        return exact ? NumberText::FormatShortest(v.real, buf)
                     : NumberText::FormatFourDecimals(v.real, buf);
    }
    return 0;
}

// Fills only the fields of the value's own kind, so out should be freshly reset. p is a copy, and
// the caller's position does not move.
void RowStore::ReadHeld(const char* p, uint8_t b, uint64_t tagBits, Value& out) {
    const uint8_t style = b & kStyleBits;
    out.style = style;
    const uint64_t bits = HeldForm::Get(p, b, tagBits);
    if (style == kIntegerStyle) {
        out.held = Cell::Held::Integer;
        out.integer = UnZigZag(bits);
    } else if (style == kRealStyle) {
        out.held = Cell::Held::Real;
        std::memcpy(&out.real, &bits, 8);
    } else {
        out.held = Cell::Held::Null;
    }
}

// Numbers are formatted into a ring of kTextSlots buffers, so a returned view holds its text only
// until that many further numbers have been formatted. A NULL uses a constant and takes no slot.
std::string_view RowStore::SlotText(const Value& v, bool exact) const {
    if (v.held == Cell::Held::Null)
        return "NULL";
    char* slot = mSlots[mNextSlot];
    mNextSlot = (mNextSlot + 1) % kTextSlots;
    return std::string_view(slot, HeldText(v, exact, slot));
}

size_t RowStore::RowSize(const Row& row) const {
    const char* start = Start(row);
    return size_t(start - RawStart(row)) + EncodedSize(start, row.styles);
}

void RowStore::CompactIfMostlyDead() {
    // Both conditions count. With 3 MB live and 4 MB dead the store is compacted; with 100 KB live
    // and 900 KB dead it is not, as less than one first chunk would be gained.
    if (mDeadBytes > mLiveBytes && mDeadBytes > kChunkSize)
        Compact();
}

// Looks for cells whose value exists only as the row's integer tag. A row with styles 0 cannot
// have one, since a held value's style byte is never 0.
bool RowStore::HasTagCells(const Row& row) const {
    if (row.tagKind != IntegerTag || !row.styles)
        return false;
    const char* p;
    size_t n;
    const uint8_t* bytes = Cells(row, p, n);
    for (size_t i = 0; i < n; ++i)
        if ((bytes[i] & (kHeld | kShort | kStyleBits)) == (kHeld | kShort | kIntegerStyle))
            return true;
    return false;
}

// Takes the cheapest way that keeps the cells readable: a full rewrite if cells lean on the old
// tag, a write in place if the tag's length stays, a change of the record alone if no integer is
// involved, and otherwise a new copy of the row.
void RowStore::Retag(size_t r, uint8_t kind, int64_t integer) {
    ORV_ASSERT(r < mRows.size(), "a retagged row is one of the store's");
    Row& row = mRows[r];
    if (HasTagCells(row)) {
        // Cells that were the old tag keep its value: written out in full.
        Decoded d;
        // Has to come before the tag changes, as the old tag is the only place where these cells'
        // value is kept.
        Decode(r, d);
        d.kind = kind;
        d.tag = integer;
        // Each held value is compared with the new tag. If tag 7 becomes 9, a cell of 7 is written
        // as one byte, zigzag 14; a cell that already held 9 now becomes the one without bytes.
        Encode(r, d, false);
        CompactIfMostlyDead();
        return;
    }
    const size_t old = RowSize(row);
    const char* start = Start(row);
    const size_t body = EncodedSize(start, row.styles);
    const uint64_t tag = ZigZag(integer);
    const size_t tagSize = kind == IntegerTag ? VarintSize(tag) : 0;
    // From 5 to 60 the zigzag goes from 10 to 120, still one byte, and the row stays put. From 5
    // to 64 it becomes 128, which needs two bytes and would run into the cells.
    if (row.tagKind == IntegerTag && kind == IntegerTag &&
        size_t(start - RawStart(row)) == tagSize) {
        // The same length: written over in place, the texts untouched.
        char* p = mChunks[row.chunk].get() + row.offset;
        PutVarint(p, tag);
        ++mChanges;
        return;
    }
    // Tags of these kinds leave nothing in the row's bytes, so the record is all there is to
    // change.
    if (row.tagKind != IntegerTag && kind != IntegerTag) {
        row.tagKind = kind & 3;
        ++mChanges;
        return;
    }
    // The old copy stays where it is (chunks never move) until the next
    // compaction, so it can be read while the new one is written.
    Row moved = row;
    char* p = Reserve(tagSize + body, moved);
    if (kind == IntegerTag)
        PutVarint(p, tag);
    // The cells are copied as they are. One that happens to equal the new tag stays in its full
    // form, which reads the same.
    std::memcpy(p, start, body);
    moved.tagKind = kind & 3;
    mRows[r] = moved;
    Retire(old);
    CompactIfMostlyDead();
}

// Copies all texts into strings, so the result does not depend on the chunks while the row is
// written anew.
void RowStore::Decode(size_t r, Decoded& d) const {
    ORV_ASSERT(r < mRows.size(), "a decoded row is one of the store's");
    const Row& row = mRows[r];
    d.kind = row.tagKind;
    d.tag = row.tagKind == IntegerTag ? IntTag(row) : 0;
    const uint64_t tagBits = TagBits(row);
    const char* p;
    size_t n;
    const uint8_t* bytes = Cells(row, p, n);
    d.cells.assign(n, Decoded::Cell());
    for (size_t i = 0; i < n; ++i) {
        Decoded::Cell& c = d.cells[i];
        const uint8_t b = bytes ? bytes[i] : 0;
        c.style = b & kStyleBits;
        c.hasExact = HasExact(b);
        if (b & kHeld) {
            c.held = true;
            c.bits = HeldForm::Get(p, b, tagBits);
            continue;
        }
        const size_t len = GetVarint(p);
        c.text.assign(p, len);
        p += len;
    }
    // A second pass, because the exact texts come after the last cell and not beside their own.
    for (size_t i = 0; bytes && i < n; ++i) {
        if (!d.cells[i].hasExact)
            continue;
        const size_t len = GetVarint(p);
        d.cells[i].exact.assign(p, len);
        p += len;
    }
}

// Writes the row from its parts, choosing the layout and each held value's form afresh. fresh
// means that the record has no earlier copy to be counted dead.
void RowStore::Encode(size_t r, const Decoded& d, bool fresh) {
    const size_t n = d.cells.size();
    const bool tagged = d.kind == IntegerTag;
    const uint64_t tag = tagged ? ZigZag(d.tag) : 0;
    bool anyStyle = false;
    std::vector<uint8_t> bytes(n);
    size_t size = 0;
    for (size_t i = 0; i < n; ++i) {
        const Decoded::Cell& c = d.cells[i];
        if (c.held) {
            size_t held = 0;
            bytes[i] = HeldForm::Byte(c.style, c.bits, tagged, tag, held);
            size += held;
        } else {
            bytes[i] = uint8_t(c.style | (c.hasExact ? kHasExact : 0));
            size += VarintSize(c.text.size()) + c.text.size();
            if (c.hasExact)
                size += VarintSize(c.exact.size()) + c.exact.size();
        }
        anyStyle = anyStyle || bytes[i] != 0;
    }
    // When no style byte is left, the row goes back to the plain layout, and SetText can again
    // take its direct way.
    const uint8_t styles = anyStyle ? PatternOf(bytes.data(), n) : 0;
    // For tag 5 and the cells 5 (held) and "ab", the tag takes 1 byte, the held cell 0 and the
    // text 3. With a shared pattern that makes 4 bytes; with own styles it is 7, for the count and
    // two style bytes.
    if (!styles || styles == kOwnStyles)
        size += VarintSize(n);
    if (styles == kOwnStyles)
        size += n;
    // Measured while the record still leads to the old copy.
    const size_t old = fresh ? 0 : RowSize(mRows[r]);
    Row& row = mRows[r];
    const size_t whole = (tagged ? VarintSize(tag) : 0) + size;
    char* p = Reserve(whole, row);
    [[maybe_unused]] const char* const begin = p;
    if (tagged)
        PutVarint(p, tag);
    if (!styles || styles == kOwnStyles)
        PutVarint(p, n);
    if (styles == kOwnStyles) {
        std::memcpy(p, bytes.data(), n);
        p += n;
    }
    for (size_t i = 0; i < n; ++i) {
        const Decoded::Cell& c = d.cells[i];
        if (c.held) {
            HeldForm::Put(p, bytes[i], c.bits);
            continue;
        }
        PutVarint(p, c.text.size());
        if (!c.text.empty())
            std::memcpy(p, c.text.data(), c.text.size());
        p += c.text.size();
    }
    // Written in the order of their cells and without any index; Read finds one by counting past
    // those before it.
    for (const Decoded::Cell& c : d.cells) {
        if (c.held || !c.hasExact)
            continue;
        PutVarint(p, c.exact.size());
        if (!c.exact.empty())
            std::memcpy(p, c.exact.data(), c.exact.size());
        p += c.exact.size();
    }
    ORV_ASSERT(size_t(p - begin) == whole, "a row's copy fills the room reserved for it");
    // The record's styles must match the layout just written, since they alone tell a reader where
    // the cells begin.
    row.styles = styles;
    row.tagKind = d.kind & 3;
    if (!fresh)
        Retire(old);
}

void RowStore::Append(const std::vector<std::string>& texts, size_t columns) {
    // Texts beyond the column count are dropped. A shorter row stays short, and its missing cells
    // read as empty.
    const size_t n = std::min(texts.size(), columns);
    std::vector<std::string_view> views(texts.begin(), texts.begin() + long(n));
    Row row;
    Write(row, views.data(), n);
    mRows.push_back(row);
}

// The first half of Reserve: makes sure that size bytes are free and returns where they begin,
// without claiming them. Nothing else may reserve room before Commit, or both would write to the
// same place.
inline char* RowStore::Room(size_t size) {
    if (mChunks.empty() || mFill + size > mChunkSizes.back()) {
        const size_t cap = std::max(mChunks.empty() ? kChunkSize : kBigChunkSize, size);
        mChunks.push_back(RowStoreDetail::NewBlock(cap));
        mChunkSizes.push_back(cap);
        mFill = 0;
    }
    return mChunks.back().get() + mFill;
}

// The second half: claims the bytes really used, which may be fewer than Room was asked for, and
// makes the record for them.
inline RowStore::Row RowStore::Commit(size_t size, uint8_t kind, uint8_t styles) {
    ++mChanges;
    // A row record names its chunk in 22 bits and its offset in 32.
    ORV_ASSERT(mChunks.size() - 1 <= 0x3FFFFF, "the chunk's number fits its row record");
    ORV_ASSERT(mFill <= std::numeric_limits<uint32_t>::max(), "the offset fits its row record");
    Row row;
    row.chunk = uint32_t(mChunks.size() - 1) & 0x3FFFFF;
    row.tagKind = kind & 3;
    row.styles = styles;
    row.offset = uint32_t(mFill);
    mFill += size;
    mLiveBytes += size;
    return row;
}

void RowStore::AppendCells(const Cell* cells, size_t count, size_t columns, TagKind kind,
                           int64_t tag) {
    ORV_ASSERT(kind != ObjectTag, "an object tag is given by SetObject");
    const size_t n = std::min(count, columns);
    // Kept between calls so that a load does not allocate for each row. It only grows, so just its
    // first n bytes belong to this row.
    std::vector<uint8_t>& bytes = mStyleBytes;
    if (bytes.size() < n)
        bytes.resize(n);
    const bool tagged = kind == IntegerTag;
    const uint64_t zigzag = ZigZag(tag);
    // The most the copy can take, so that it is written in one pass, in
    // place: a load of a million rows copies each text once.
    size_t most = 2 * kMaxVarint + n;
    // The ten bytes allowed for a text's length also cover a held value, whose longest form is a
    // ten-byte varint.
    for (size_t i = 0; i < n; ++i)
        most += kMaxVarint + cells[i].text.size() +
                (cells[i].hasExact ? kMaxVarint + cells[i].exact.size() : 0);
    char* const start = Room(most);
    char* p = start;
    if (tagged)
        PutVarint(p, zigzag);
    char* const body = p;
    // What comes before the cells (a count, own style bytes) depends on the
    // row's styles, known once its cells are written: the room is left as
    // the last row needed it, most rows having the last row's pattern.
    auto lead = [n](uint8_t styles) {
        return styles == kOwnStyles ? VarintSize(n) + n : styles ? 0 : VarintSize(n);
    };
    const size_t guessed = lead(mLastStyles);
    p += guessed;
    // Each cell's style byte: a held value's form, or the style with
    // kHasExact where the cell keeps an exact text of its own. An exact text
    // that is the cell's text itself is told apart without comparing the
    // bytes.
    bool any = false, anyExact = false;
    for (size_t i = 0; i < n; ++i) {
        const Cell& c = cells[i];
        if (c.held != Cell::Held::Text) {
            size_t size = 0;
            const uint64_t bits = HeldForm::Bits(c);
            bytes[i] = HeldForm::Byte(HeldForm::Style(c.held), bits, tagged, zigzag, size);
            HeldForm::Put(p, bytes[i], bits);
            any = true;
            continue;
        }
        // An exact text equal to the cell's text is dropped, except in a cell of kBlobStyle, which
        // keeps it even then. Style reports no exact text for a dropped one.
        const bool keep =
            c.hasExact && (c.style == kBlobStyle ||
                           (!(c.exact.data() == c.text.data() && c.exact.size() == c.text.size()) &&
                            c.exact != c.text));
        bytes[i] = uint8_t((c.style & kStyleBits) | (keep ? kHasExact : 0));
        const std::string_view t = c.text;
        PutVarint(p, t.size());
        CopyBytes(p, t.data(), t.size());
        p += t.size();
        any = any || bytes[i] != 0;
        anyExact = anyExact || keep;
    }
    const uint8_t styles = any ? PatternOf(bytes.data(), n) : 0;
    mLastStyles = styles;
    const size_t needed = lead(styles);
    // With three cells, a plain row leads with 1 byte, a shared pattern with none and own styles
    // with 1 + 3. If the last row was plain and this one has a pattern, its cells move down by one
    // byte; with own styles they move up by three.
    if (needed != guessed) {
        // Source and target overlap, hence memmove. It has to happen before the count and styles
        // are written at body, which would otherwise overwrite the first cells.
        std::memmove(body + needed, body + guessed, size_t(p - body) - guessed);
        // Done in two steps because both sizes are unsigned, and needed - guessed would wrap round
        // when the cells moved down.
        p += needed;
        p -= guessed;
    }
    char* q = body;
    if (styles == 0 || styles == kOwnStyles)
        PutVarint(q, n);
    if (styles == kOwnStyles)
        std::memcpy(q, bytes.data(), n);
    // Follows the move, so that p is the true end of the cells.
    for (size_t i = 0; anyExact && i < n; ++i) {
        if (HasExact(bytes[i])) {
            const std::string_view e = cells[i].exact;
            PutVarint(p, e.size());
            CopyBytes(p, e.data(), e.size());
            p += e.size();
        }
    }
    ORV_ASSERT(size_t(p - start) <= most, "a row's copy fits the room made for it");
    mRows.push_back(Commit(size_t(p - start), kind, styles));
}

// The view points into the row's chunk for a text and into a formatting slot for a number, so copy
// it if it must outlast later writes or reads. A column the row does not have gives an empty view.
// A real comes with four decimals; Style gives its exact text.
std::string_view RowStore::Text(size_t r, int column) const {
    const Row& row = mRows[r];
    const char* p;
    size_t n;
    const uint8_t* bytes = Cells(row, p, n);
    if (column < 0 || size_t(column) >= n)
        return {};
    for (size_t i = 0; i < size_t(column); ++i)
        SkipCell(p, bytes ? bytes[i] : 0);
    const uint8_t b = bytes ? bytes[column] : 0;
    if (b & kHeld) {
        Value v;
        ReadHeld(p, b, TagBits(row), v);
        return SlotText(v, false);
    }
    const size_t len = GetVarint(p);
    return std::string_view(p, len);
}

void RowStore::Read(size_t r, int column, Value& out) const {
    // A column out of range therefore reads as an empty text of style 0, and nothing of the
    // caller's last value remains.
    out = Value();
    const Row& row = mRows[r];
    const char* p;
    size_t n;
    const uint8_t* bytes = Cells(row, p, n);
    if (column < 0 || size_t(column) >= n)
        return;
    for (size_t i = 0; i < size_t(column); ++i)
        SkipCell(p, bytes ? bytes[i] : 0);
    const uint8_t b = bytes ? bytes[column] : 0;
    if (b & kHeld) {
        ReadHeld(p, b, TagBits(row), out);
        return;
    }
    out.style = b & kStyleBits;
    const size_t len = GetVarint(p);
    out.text = std::string_view(p, len);
    if (!HasExact(b))
        return;
    // The exact texts follow the cells, in the cells' order.
    p += len;
    // p is past this cell's text here. If cells 0 and 2 have exact texts and cell 2 is read, the
    // remaining cells are skipped first, then the exact text of cell 0.
    for (size_t i = size_t(column) + 1; i < n; ++i)
        SkipCell(p, bytes[i]);
    for (size_t i = 0; i < size_t(column); ++i)
        if (HasExact(bytes[i]))
            p += GetVarint(p);
    const size_t exact = GetVarint(p);
    out.exact = std::string_view(p, exact);
}

// *exact is assigned only when the cell has an exact text, so the caller should start with an
// empty view.
uint8_t RowStore::Style(size_t r, int column, std::string_view* exact) const {
    const Row& row = mRows[r];
    if (!row.styles || column < 0)
        return 0;
    // Answers most questions from the shared pattern without walking the row. A row with its own
    // style bytes, or a wanted exact text, goes through Read.
    if (row.styles != kOwnStyles) {
        // The style is the pattern's; only an exact text is in the row.
        const std::string& pattern = mPatterns[row.styles];
        if (size_t(column) >= pattern.size())
            return 0;
        const auto b = uint8_t(pattern[size_t(column)]);
        const bool heldReal = (b & kHeld) && (b & kStyleBits) == kRealStyle;
        if (!exact || !(HasExact(b) || heldReal))
            return b & kStyleBits;
    }
    Value v;
    Read(r, column, v);
    if (exact) {
        // A real's exact text is made on demand in a slot. For other cells the data pointer is
        // tested and not the length, so an exact text that is empty is still reported.
        if (v.held == Cell::Held::Real)
            *exact = SlotText(v, true);
        else if (v.exact.data())
            *exact = v.exact;
    }
    return v.style;
}

// Replaces one cell by rewriting the whole row; a held value in that place becomes plain text. The
// new text is copied before Encode runs, so it may itself be a view into this store.
void RowStore::SetStyled(size_t r, int column, std::string_view text, uint8_t style,
                         const std::string* exact) {
    ORV_ASSERT(r < mRows.size() && column >= 0, "a written cell is one of the store's");
    Decoded d;
    Decode(r, d);
    // Writing column 4 of a row with two cells makes it five cells long, with columns 2 and 3
    // empty and unstyled.
    if (size_t(column) >= d.cells.size())
        d.Resize(size_t(column) + 1);
    Decoded::Cell& c = d.cells[size_t(column)];
    c.text = std::string(text);
    c.style = style & kStyleBits;
    c.hasExact = exact != nullptr;
    c.exact = exact ? *exact : std::string();
    c.held = false;
    c.bits = 0;
    Encode(r, d, false);
    CompactIfMostlyDead();
}

void RowStore::SetText(size_t r, int column, std::string_view text) {
    ORV_ASSERT(r < mRows.size() && column >= 0, "a written cell is one of the store's");
    // The cell loses its style and exact text, while the other cells of the row keep theirs.
    if (mRows[r].styles) {
        SetStyled(r, column, text, 0, nullptr);
        return;
    }
    Row& row = mRows[r];
    const size_t old = RowSize(row);
    // The texts, the new one too, may lie in the store itself: copied out
    // first, as a new chunk may be made for the new copy.
    std::vector<std::string> copies;
    {
        const char* p = Start(row);
        size_t n = GetVarint(p);
        for (size_t i = 0; i < n; ++i) {
            size_t len = GetVarint(p);
            copies.emplace_back(p, len);
            p += len;
        }
    }
    if (size_t(column) >= copies.size())
        copies.resize(size_t(column) + 1);
    copies[size_t(column)] = std::string(text);
    std::vector<std::string_view> views(copies.begin(), copies.end());
    Write(row, views.data(), views.size());
    Retire(old);
    CompactIfMostlyDead();
}

// Rows that are already short enough are not rewritten. The others get a new copy of their first
// cells and leave the old one dead.
void RowStore::Truncate(size_t columns) {
    for (size_t r = 0; r < mRows.size(); ++r) {
        Row& row = mRows[r];
        const char* p;
        size_t n;
        Cells(row, p, n);
        if (n <= columns)
            continue;
        Decoded d;
        Decode(r, d);
        if (row.styles) {
            d.Resize(columns);
            Encode(r, d, false);
            continue;
        }
        const size_t old = RowSize(row);
        std::vector<std::string_view> views;
        // The views refer to the strings in d and not to the chunk, so they hold while Write
        // reserves room.
        for (size_t i = 0; i < columns; ++i)
            views.push_back(d.cells[i].text);
        Write(row, views.data(), views.size());
        Retire(old);
    }
    for (auto& [r, cells] : mCellTags)
        for (auto it = cells.begin(); it != cells.end();)
            it = size_t(it->first) >= columns ? cells.erase(it) : std::next(it);
    // Weighed once after all rows, and without the size floor of CompactIfMostlyDead, so a small
    // store is compacted too when most of it was cut off.
    if (mDeadBytes > mLiveBytes)
        Compact();
}

// Copies the live rows, in row order, into new chunks. A row's bytes contain no addresses, so they
// are copied unchanged and the pattern numbers stay valid. Views into the old chunks end here
// unless a keeper holds them.
void RowStore::Compact() {
    std::vector<RowStoreDetail::Block> oldChunks;
    oldChunks.swap(mChunks);
    std::vector<size_t> oldSizes;
    oldSizes.swap(mChunkSizes);
    mFill = 0;
    // Reserve counts each row as live again while it is copied, so both counts start from zero.
    mLiveBytes = mDeadBytes = 0;
    for (size_t r = 0; r < mRows.size(); ++r) {
        Row& row = mRows[r];
        // The record still refers to the old chunks, which were swapped out of mChunks. Start and
        // RowSize look there, so the tag is stepped over by hand.
        const char* raw = oldChunks[row.chunk].get() + row.offset;
        const char* start = raw;
        if (row.tagKind == IntegerTag)
            while (uint8_t(*start++) & 0x80) {
            }
        const size_t size = size_t(start - raw) + EncodedSize(start, row.styles);
        ORV_ASSERT(row.chunk < oldChunks.size() && row.offset + size <= oldSizes[row.chunk],
                   "a row's copy lies in its chunk");
        char* dest = Reserve(size, row);
        std::memcpy(dest, raw, size);
    }
    // With a keeper present, the old chunks are set aside for Release to free; without one they
    // are freed when this function returns.
    if (mKeepers > 0)
        for (RowStoreDetail::Block& b : oldChunks)
            mRetired.push_back(std::move(b));
}

void RowStore::Clear() {
    ++mChanges;
    if (mKeepers > 0)
        for (RowStoreDetail::Block& b : mChunks)
            mRetired.push_back(std::move(b));
    mRows.release();
    std::vector<RowStoreDetail::Block>().swap(mChunks);
    std::vector<size_t>().swap(mChunkSizes);
    mFill = mLiveBytes = mDeadBytes = 0;
    mObjectTags.clear();
    mCellTags.clear();
    // Entry 0 stays, because number 0 means a row without styles and the first real pattern must
    // get number 1.
    mPatterns.resize(1);
    mPatternNumbers.clear();
    // Both remembered numbers refer to patterns just dropped. A stale mLastPattern would index
    // past the end of mPatterns in PatternOf.
    mLastPattern = 0;
    mLastStyles = 0;
}

void RowStore::Remove(size_t r) {
    ORV_ASSERT(r < mRows.size(), "a removed row is one of the store's");
    ++mChanges;
    // Has to precede the erase, after which index r names the next row. The bytes stay in their
    // chunk until a later compaction.
    Retire(RowSize(mRows[r]));
    mRows.erase(r);
    // Rows after r move up by one, and their tags have to follow: when row 3 is removed, the tags
    // of row 5 become those of row 4, and those of row 2 stay.
    const auto row = int64_t(r);
    std::unordered_map<int64_t, Variant> tags;
    for (auto& [k, v] : mObjectTags)
        if (k != row)
            tags.emplace(k > row ? k - 1 : k, std::move(v));
    mObjectTags.swap(tags);
    std::unordered_map<int64_t, std::unordered_map<int, Variant>> cells;
    for (auto& [k, v] : mCellTags)
        if (k != row)
            cells.emplace(k > row ? k - 1 : k, std::move(v));
    mCellTags.swap(cells);
}

int64_t RowStore::IntegerValue(size_t r) const {
    ORV_ASSERT(mRows[r].tagKind == IntegerTag, "an integer tag is read of a row that has one");
    return IntTag(mRows[r]);
}

// Null when the row has no object tag. The pointer is to the map's own entry, so it ends when that
// entry is erased or when Remove or TakeOrder builds the map anew.
const Variant* RowStore::ObjectValue(size_t r) const {
    auto it = mObjectTags.find(int64_t(r));
    return it == mObjectTags.end() ? nullptr : &it->second;
}

void RowStore::SetTag(size_t r, TagKind kind, int64_t value) {
    ORV_ASSERT(r < mRows.size() && kind != ObjectTag, "a tagged row is one of the store's");
    ++mChanges;
    // Checked before Retag overwrites the old kind; an object left in the map would still be found
    // by ObjectValue.
    if (mRows[r].tagKind == ObjectTag)
        mObjectTags.erase(int64_t(r));
    Retag(r, kind, value);
}

void RowStore::SetObject(size_t r, const Variant& tag) {
    ORV_ASSERT(r < mRows.size(), "a tagged row is one of the store's");
    ++mChanges;
    // Removes an integer tag from the row's bytes, and writes out in full any cells that relied on
    // it.
    Retag(r, ObjectTag, 0);
    mObjectTags[int64_t(r)] = tag;
}

Variant RowStore::CellTag(size_t r, int column) const {
    auto it = mCellTags.find(int64_t(r));
    if (it == mCellTags.end())
        return {};
    auto c = it->second.find(column);
    return c == it->second.end() ? Variant() : c->second;
}

void RowStore::SetCellTag(size_t r, int column, const Variant& tag) {
    ++mChanges;
    // A nil tag means no tag. A row's map is dropped with its last entry, so TakeOrder can skip
    // its work when no cell has a tag.
    if (tag.IsNil()) {
        auto it = mCellTags.find(int64_t(r));
        if (it != mCellTags.end()) {
            it->second.erase(column);
            if (it->second.empty())
                mCellTags.erase(it);
        }
        return;
    }
    mCellTags[int64_t(r)][column] = tag;
}

// Builds the records in a new order without changing the store; TakeOrder then puts them in place.
// order[i] is the present number of the row that goes to place i. On false, out may be partly
// filled.
bool RowStore::MakeOrder(const std::vector<int64_t>& order, bool yield, Order& out) const {
    const size_t n = mRows.size();
    if (order.size() != n)
        return false;
    // An order of n entries, all in range and none repeated, must name every row exactly once. {0,
    // 0, 2} fails at its second entry.
    LargeVector<uint8_t> seen(n, 0);
    for (size_t i = 0; i < n; ++i) {
        const int64_t from = order[i];
        if (from < 0 || size_t(from) >= n || seen[size_t(from)])
            return false;
        seen[size_t(from)] = 1;
        out.mRows.push_back(mRows[size_t(from)]);
        if (yield)
            Cooperative::YieldPoint();
    }
    return true;
}

void RowStore::TakeOrder(Order& made, const std::vector<int64_t>& order) {
    ORV_ASSERT(made.mRows.size() == mRows.size() && order.size() == mRows.size(),
               "a new order holds every row once");
    // Only the records change places, and the rows' bytes stay where they are. made is left with
    // the old order.
    std::swap(mRows, made.mRows);
    ++mChanges;
    // The sparse tables follow their rows.
    if (mObjectTags.empty() && mCellTags.empty())
        return;
    // The inverse of order, as the maps are keyed by old row numbers. For order {2, 0, 1} it is
    // {1, 2, 0}: the tag of old row 2 goes to row 0.
    LargeVector<int64_t> placeOf(order.size());
    for (size_t i = 0; i < order.size(); ++i)
        placeOf[size_t(order[i])] = int64_t(i);
    std::unordered_map<int64_t, Variant> tags;
    for (auto& [k, v] : mObjectTags) {
        ORV_ASSERT(k >= 0 && size_t(k) < order.size(), "a row's tag is kept by its row");
        tags.emplace(placeOf[size_t(k)], std::move(v));
    }
    mObjectTags.swap(tags);
    std::unordered_map<int64_t, std::unordered_map<int, Variant>> cells;
    for (auto& [k, v] : mCellTags) {
        ORV_ASSERT(k >= 0 && size_t(k) < order.size(), "a cell's tag is kept by its row");
        cells.emplace(placeOf[size_t(k)], std::move(v));
    }
    mCellTags.swap(cells);
}

// Chunks set aside by Compact and Clear are freed together when the last keeper goes, not one
// keeper at a time.
void RowStore::Release() {
    ORV_ASSERT(mKeepers > 0, "a keeper is released once");
    if (--mKeepers == 0)
        std::vector<RowStoreDetail::Block>().swap(mRetired);
}

// An estimate: chunks count in full, with their dead and unfilled bytes, and tags at a flat amount
// for each entry. Chunks set aside for keepers are not included.
size_t RowStore::MemoryUsed() const {
    size_t bytes = mRows.capacity() * sizeof(Row);
    for (size_t s : mChunkSizes)
        bytes += s;
    bytes += mObjectTags.size() * (sizeof(Variant) + 32);
    for (auto& [r, cells] : mCellTags)
        bytes += 64 + cells.size() * (sizeof(Variant) + 32);
    return bytes;
}
