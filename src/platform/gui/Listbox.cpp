#include "platform/gui/Listbox.h"

#include "platform/Invariant.h"
#include "platform/LargeAllocator.h"
#include "platform/Text.h"
#include "platform/VisibleText.h"
#include "platform/Yield.h"
#include "platform/gui/Canvas.h"
#include "platform/gui/ControlFont.h"
#include "platform/gui/Fonts.h"
#include "platform/gui/GraphicsSurface.h"
#include "platform/gui/Guard.h"
#include "platform/gui/Picture.h"
#include "platform/gui/QtSupport.h"

#include <QAbstractTableModel>
#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QScrollBar>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QTimer>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>
#include <type_traits>
#include <unordered_map>

#include <sys/mman.h>

// ------------------------------------------------------------------ storage
//
// A row's texts are written side by side into fixed-size chunks of one
// character store: its integer tag when it has one, a count of cells, then
// for each cell its length and its bytes, the numbers as variable-length
// integers. A row record names the chunk and the offset where its copy
// starts. Rewriting a row (or giving it an integer tag of another length)
// appends a new copy and leaves the old one dead; the store is compacted
// when more than half of it is dead.
//
// For a million rows most of the cost of storing them is the kernel
// supplying fresh memory, one fault per 4 KB page as it is first written.
// So the row records sit in blocks that never move (a growing array would
// copy them all, into fresh memory, each time it doubled), and every block
// after a list's first, of the records and of the texts, is offered to the
// kernel for huge pages: one fault per 2 MB. A short list touches only the
// first pages of its first blocks.

// The blocks are named outside an anonymous namespace: the store, a member
// of the list, holds them.
namespace ListboxStorage {
constexpr size_t kChunkSize = size_t(1) << 20;
constexpr size_t kHugePage = size_t(2) << 20;
// The chunks after the first.
constexpr size_t kBigChunkSize = 2 * kHugePage;

// Blocks of whole huge pages that lists let go wait here for the next list,
// up to kPoolBytes: a grid loaded again (or another grid) then writes into
// memory the kernel has supplied already, instead of having fresh pages
// faulted in and zeroed, which is a large part of a big load's time. Lists
// live on the main thread only; the pool is never destroyed, so blocks of
// lists destroyed late at exit still have somewhere to go.
constexpr size_t kPoolBytes = size_t(128) << 20;
struct Pool {
    std::vector<std::pair<size_t, char*>> blocks;
    size_t bytes = 0;
};
Pool& ThePool() {
    static Pool& pool = *new Pool;
    return pool;
}

struct FreeBlock {
    size_t size = 0;
    void operator()(char* p) const {
        Pool& pool = ThePool();
        if (size % kHugePage == 0 && pool.bytes + size <= kPoolBytes) {
            pool.blocks.emplace_back(size, p);
            pool.bytes += size;
            return;
        }
        std::free(p);
    }
};
using Block = std::unique_ptr<char[], FreeBlock>;

// `size` bytes, uninitialised; a size of whole huge pages may be backed by
// them (and comes from the pool when it holds a block of that size).
Block NewBlock(size_t size) {
    void* p = nullptr;
    if (size % kHugePage == 0) {
        Pool& pool = ThePool();
        for (size_t i = pool.blocks.size(); i-- > 0;)
            if (pool.blocks[i].first == size) {
                char* reused = pool.blocks[i].second;
                pool.blocks.erase(pool.blocks.begin() + long(i));
                pool.bytes -= size;
                return Block(reused, FreeBlock{size});
            }
        p = std::aligned_alloc(kHugePage, size);
#ifdef MADV_HUGEPAGE
        if (p)
            madvise(p, size, MADV_HUGEPAGE);
#endif
    } else {
        p = std::malloc(size);
    }
    if (!p)
        throw std::bad_alloc();
    return Block(static_cast<char*>(p), FreeBlock{size});
}

// An array of trivially copyable records in blocks that never move: the
// first of 64 KB, the others of 2 MB.
template <class T> class BlockArray {
    static_assert(std::is_trivially_copyable_v<T>);
    static constexpr size_t kFirst = (size_t(64) << 10) / sizeof(T);
    static constexpr size_t kPerBlock = kHugePage / sizeof(T);

public:
    size_t size() const { return mSize; }
    size_t capacity() const { return mCapacity; }
    T& operator[](size_t i) {
        return i < kFirst ? First()[i]
                          : Of(mBlocks[1 + (i - kFirst) / kPerBlock])[(i - kFirst) % kPerBlock];
    }
    const T& operator[](size_t i) const { return const_cast<BlockArray&>(*this)[i]; }
    void push_back(const T& v) {
        if (mSize == mCapacity) [[unlikely]]
            Grow();
        (*this)[mSize++] = v;
    }
    void erase(size_t i) {
        ORV_ASSERT(i < mSize, "an erased record is one of the array's");
        for (; i + 1 < mSize; ++i)
            (*this)[i] = (*this)[i + 1];
        --mSize;
    }
    void release() {
        std::vector<Block>().swap(mBlocks);
        mSize = mCapacity = 0;
    }

private:
    void Grow() {
        mBlocks.push_back(NewBlock(mBlocks.empty() ? kFirst * sizeof(T) : kHugePage));
        mCapacity += mBlocks.size() == 1 ? kFirst : kPerBlock;
    }
    static T* Of(const Block& b) { return reinterpret_cast<T*>(b.get()); }
    T* First() { return Of(mBlocks[0]); }
    std::vector<Block> mBlocks;
    size_t mSize = 0;
    size_t mCapacity = 0;
};

// Copies a cell's bytes; the short texts of most cells without a call.
inline void CopyBytes(char* to, const char* from, size_t n) {
    if (n > 16) {
        std::memcpy(to, from, n);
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
        to[0] = from[0];
        to[n / 2] = from[n / 2];
        to[n - 1] = from[n - 1];
    }
}
} // namespace ListboxStorage

namespace {
enum TagKind : uint8_t { kNoTag = 0, kIntTag = 1, kObjectTag = 2 };

void PutVarint(char*& p, size_t v) {
    while (v >= 0x80) {
        *p++ = char(uint8_t(v) | 0x80);
        v >>= 7;
    }
    *p++ = char(v);
}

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
    return (uint64_t(v) << 1) ^ uint64_t(v >> 63);
}
int64_t UnZigZag(uint64_t v) {
    return int64_t(v >> 1) ^ -int64_t(v & 1);
}

size_t VarintSize(size_t v) {
    size_t n = 1;
    while (v >= 0x80) {
        v >>= 7;
        ++n;
    }
    return n;
}
} // namespace

struct Listbox::Store {
    // A row's record: where its copy starts, its tag's kind and its cells'
    // styles (in the spare bits of the chunk's number), eight bytes in all.
    // A row with an integer tag starts with the tag (a varint, most of a
    // million rowids in three bytes), then come its texts. A styled row's
    // styles are a style byte per cell, kHasExact set where the cell has an
    // exact text of its own: rows share them as a pattern (a load's rows
    // mostly have the same few), and then only the exact texts follow the
    // texts; a row of styles that no pattern holds (kOwnStyles) has them
    // after its texts, each style byte followed by its cell's exact text.
    struct Row {
        uint32_t chunk : 22 = 0;
        uint32_t tagKind : 2 = 0;
        // 0: plain; a pattern's number; or kOwnStyles.
        uint32_t styles : 8 = 0;
        uint32_t offset = 0;
    };
    static_assert(sizeof(Row) == 8);
    ListboxStorage::BlockArray<Row> rows;
    static constexpr uint8_t kHasExact = 0x80;
    static constexpr uint8_t kOwnStyles = 255;
    // The patterns, numbered from 1 (the first is none), and by their bytes.
    std::vector<std::string> patterns{std::string()};
    std::unordered_map<std::string, uint8_t> patternNumbers;
    uint8_t lastPattern = 0;
    std::string patternKey;

    // The pattern of the style bytes, made when it is new; kOwnStyles when
    // no more patterns fit.
    uint8_t PatternOf(const uint8_t* bytes, size_t n) {
        // Most rows have the last row's: told apart in the loop, the few
        // bytes of a row need no call.
        const std::string& last = patterns[lastPattern];
        if (lastPattern && last.size() == n) {
            size_t i = 0;
            while (i < n && uint8_t(last[i]) == bytes[i])
                ++i;
            if (i == n)
                return lastPattern;
        }
        patternKey.assign(reinterpret_cast<const char*>(bytes), n);
        auto it = patternNumbers.find(patternKey);
        if (it != patternNumbers.end())
            return lastPattern = it->second;
        if (patterns.size() >= kOwnStyles)
            return kOwnStyles;
        const auto number = uint8_t(patterns.size());
        patterns.push_back(patternKey);
        patternNumbers.emplace(patternKey, number);
        return lastPattern = number;
    }
    std::vector<ListboxStorage::Block> chunks;
    std::vector<size_t> chunkSizes;
    size_t fill = 0; // used bytes of the last chunk
    size_t liveBytes = 0;
    size_t deadBytes = 0;
    std::unordered_map<int64_t, Variant> objectTags;
    // Cell tags by row, then column.
    std::unordered_map<int64_t, std::unordered_map<int, Variant>> cellTags;
    // Counts every change of the rows (texts, tags, order, removal), so
    // work that yields can tell whether the list changed meanwhile.
    uint64_t changes = 0;
    // While texts are kept (TextsKept), chunks that a compaction or Clear
    // lets go wait here, so views into them stay readable.
    int keepers = 0;
    std::vector<ListboxStorage::Block> retired;
    // The style bytes of the row being added (AddCells).
    std::vector<uint8_t> styleBytes;

    static size_t Encoded(const std::string_view* texts, size_t n) {
        size_t size = VarintSize(n);
        for (size_t i = 0; i < n; ++i)
            size += VarintSize(texts[i].size()) + texts[i].size();
        return size;
    }

    // A row's old copy of bytes, now dead.
    void Retire(size_t bytes) {
        ORV_ASSERT(bytes <= liveBytes, "a row's old copy was counted live");
        liveBytes -= bytes;
        deadBytes += bytes;
    }

    // Room for a row's copy of size bytes, named by row.
    char* Reserve(size_t size, Row& row) {
        ++changes;
        if (chunks.empty() || fill + size > chunkSizes.back()) {
            size_t cap = std::max(
                chunks.empty() ? ListboxStorage::kChunkSize : ListboxStorage::kBigChunkSize, size);
            chunks.push_back(ListboxStorage::NewBlock(cap));
            chunkSizes.push_back(cap);
            fill = 0;
        }
        // A row record names its chunk in 22 bits and its offset in 32.
        ORV_ASSERT(chunks.size() - 1 <= 0x3FFFFF, "the chunk's number fits its row record");
        ORV_ASSERT(fill <= std::numeric_limits<uint32_t>::max(), "the offset fits its row record");
        row.chunk = uint32_t(chunks.size() - 1) & 0x3FFFFF;
        row.offset = uint32_t(fill);
        fill += size;
        liveBytes += size;
        return chunks.back().get() + row.offset;
    }

    // Writes the row's texts anew, with the tag it has.
    void Write(Row& row, const std::string_view* texts, size_t n) {
        const bool tagged = row.tagKind == kIntTag;
        const uint64_t tag = tagged ? ZigZag(IntTag(row)) : 0;
        const size_t size = (tagged ? VarintSize(tag) : 0) + Encoded(texts, n);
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

    // Where the row's copy starts, its tag first; where its texts start.
    const char* RawStart(const Row& row) const { return chunks[row.chunk].get() + row.offset; }
    const char* Start(const Row& row) const {
        const char* p = RawStart(row);
        if (row.tagKind == kIntTag)
            while (uint8_t(*p++) & 0x80) {
            }
        return p;
    }
    int64_t IntTag(const Row& row) const {
        const char* p = RawStart(row);
        return UnZigZag(GetVarint(p));
    }

    // The texts of a row (views into the store, valid until it changes).
    void Read(const Row& row, std::vector<std::string_view>& out) const {
        out.clear();
        const char* p = Start(row);
        size_t n = GetVarint(p);
        for (size_t i = 0; i < n; ++i) {
            size_t len = GetVarint(p);
            out.emplace_back(p, len);
            p += len;
        }
    }

    std::string_view CellText(const Row& row, int column) const {
        const char* p = Start(row);
        size_t n = GetVarint(p);
        if (column < 0 || size_t(column) >= n)
            return {};
        for (int i = 0;; ++i) {
            size_t len = GetVarint(p);
            if (i == column)
                return std::string_view(p, len);
            p += len;
        }
    }

    // The size of a row's copy in the store from its texts on, with the
    // styles (and exact texts) it has.
    size_t EncodedSize(const char* start, uint8_t styles) const {
        const char* p = start;
        size_t n = GetVarint(p);
        for (size_t i = 0; i < n; ++i)
            p += GetVarint(p);
        if (styles == kOwnStyles) {
            for (size_t i = 0; i < n; ++i)
                if (uint8_t(*p++) & kHasExact)
                    p += GetVarint(p);
        } else if (styles) {
            const std::string& pattern = patterns[styles];
            for (size_t i = 0; i < n && i < pattern.size(); ++i)
                if (uint8_t(pattern[i]) & kHasExact)
                    p += GetVarint(p);
        }
        return size_t(p - start);
    }
    // The size of a row's whole copy, its tag too.
    size_t RowSize(const Row& row) const {
        const char* start = Start(row);
        return size_t(start - RawStart(row)) + EncodedSize(start, row.styles);
    }
    size_t RowSizeAt(size_t r) const { return RowSize(rows[r]); }
    // Copies the row anew with the tag of the kind (with integer, its value),
    // the old copy dead.
    void Retag(size_t r, uint8_t kind, int64_t integer) {
        ORV_ASSERT(r < rows.size(), "a retagged row is one of the store's");
        Row& row = rows[r];
        const size_t old = RowSize(row);
        const char* start = Start(row);
        const size_t body = EncodedSize(start, row.styles);
        const uint64_t tag = ZigZag(integer);
        const size_t tagSize = kind == kIntTag ? VarintSize(tag) : 0;
        if (row.tagKind == kIntTag && kind == kIntTag && size_t(start - RawStart(row)) == tagSize) {
            // The same length: written over in place, the texts untouched.
            char* p = chunks[row.chunk].get() + row.offset;
            PutVarint(p, tag);
            ++changes;
            return;
        }
        if (row.tagKind != kIntTag && kind != kIntTag) {
            row.tagKind = kind & 3;
            ++changes;
            return;
        }
        // The old copy stays where it is (chunks never move) until the
        // next compaction, so it can be read while the new one is written.
        Row moved = row;
        char* p = Reserve(tagSize + body, moved);
        if (kind == kIntTag)
            PutVarint(p, tag);
        std::memcpy(p, start, body);
        moved.tagKind = kind & 3;
        rows[r] = moved;
        Retire(old);
        if (deadBytes > liveBytes && deadBytes > ListboxStorage::kChunkSize)
            Compact();
    }

    // A row taken apart, for rewriting a styled row.
    struct Decoded {
        std::vector<std::string> texts;
        std::vector<uint8_t> styles;
        std::vector<std::string> exact;
        std::vector<bool> hasExact;
    };
    void Decode(size_t r, Decoded& d) const {
        ORV_ASSERT(r < rows.size(), "a decoded row is one of the store's");
        const char* p = Start(rows[r]);
        size_t n = GetVarint(p);
        d.texts.assign(n, std::string());
        d.styles.assign(n, 0);
        d.exact.assign(n, std::string());
        d.hasExact.assign(n, false);
        for (size_t i = 0; i < n; ++i) {
            size_t len = GetVarint(p);
            d.texts[i].assign(p, len);
            p += len;
        }
        const uint8_t styles = rows[r].styles;
        if (!styles)
            return;
        // A pattern holds a style byte for each of its rows' cells.
        ORV_ASSERT(styles == kOwnStyles ||
                       (styles < patterns.size() && patterns[styles].size() == n),
                   "a styled row's pattern has a byte per cell");
        for (size_t i = 0; i < n; ++i) {
            uint8_t b = styles == kOwnStyles ? uint8_t(*p++) : uint8_t(patterns[styles][i]);
            d.styles[i] = b & uint8_t(~kHasExact);
            if (b & kHasExact) {
                size_t len = GetVarint(p);
                d.exact[i].assign(p, len);
                d.hasExact[i] = true;
                p += len;
            }
        }
    }
    // Writes the row anew (old copy dead, or none when fresh).
    void Encode(size_t r, const Decoded& d, bool fresh) {
        const size_t n = d.texts.size();
        bool anyStyle = false;
        std::vector<uint8_t> bytes(n);
        for (size_t i = 0; i < n; ++i) {
            bytes[i] = uint8_t(d.styles[i] | (d.hasExact[i] ? kHasExact : 0));
            anyStyle = anyStyle || bytes[i] != 0;
        }
        const uint8_t styles = anyStyle ? PatternOf(bytes.data(), n) : 0;
        size_t size = VarintSize(n);
        for (const std::string& t : d.texts)
            size += VarintSize(t.size()) + t.size();
        if (styles == kOwnStyles)
            size += n;
        for (size_t i = 0; i < n; ++i)
            if (d.hasExact[i])
                size += VarintSize(d.exact[i].size()) + d.exact[i].size();
        const size_t old = fresh ? 0 : RowSizeAt(r);
        Row& row = rows[r];
        const bool tagged = row.tagKind == kIntTag;
        const uint64_t tag = tagged ? ZigZag(IntTag(row)) : 0;
        const size_t whole = (tagged ? VarintSize(tag) : 0) + size;
        char* p = Reserve(whole, row);
        [[maybe_unused]] const char* const begin = p;
        if (tagged)
            PutVarint(p, tag);
        PutVarint(p, n);
        for (const std::string& t : d.texts) {
            PutVarint(p, t.size());
            if (!t.empty())
                std::memcpy(p, t.data(), t.size());
            p += t.size();
        }
        for (size_t i = 0; styles && i < n; ++i) {
            if (styles == kOwnStyles)
                *p++ = char(bytes[i]);
            if (d.hasExact[i]) {
                PutVarint(p, d.exact[i].size());
                if (!d.exact[i].empty())
                    std::memcpy(p, d.exact[i].data(), d.exact[i].size());
                p += d.exact[i].size();
            }
        }
        ORV_ASSERT(size_t(p - begin) == whole, "a row's copy fills the room reserved for it");
        row.styles = styles;
        if (!fresh)
            Retire(old);
    }

    // The style byte and exact text of a styled row's cell (none: 0 and
    // no text).
    uint8_t CellStyleOf(size_t r, int column, std::string_view* exact) const {
        const uint8_t styles = rows[r].styles;
        if (!styles || column < 0)
            return 0;
        if (styles != kOwnStyles) {
            // The style is the pattern's; only an exact text is in the row.
            const std::string& pattern = patterns[styles];
            if (size_t(column) >= pattern.size())
                return 0;
            const auto b = uint8_t(pattern[size_t(column)]);
            if ((b & kHasExact) && exact) {
                const char* p = Start(rows[r]);
                size_t n = GetVarint(p);
                for (size_t i = 0; i < n; ++i)
                    p += GetVarint(p);
                for (size_t i = 0; i < size_t(column); ++i)
                    if (uint8_t(pattern[i]) & kHasExact)
                        p += GetVarint(p);
                size_t len = GetVarint(p);
                *exact = std::string_view(p, len);
            }
            return b & uint8_t(~kHasExact);
        }
        const char* p = Start(rows[r]);
        size_t n = GetVarint(p);
        if (size_t(column) >= n)
            return 0;
        for (size_t i = 0; i < n; ++i)
            p += GetVarint(p);
        for (size_t i = 0;; ++i) {
            uint8_t b = uint8_t(*p++);
            if (i == size_t(column)) {
                if ((b & kHasExact) && exact) {
                    size_t len = GetVarint(p);
                    *exact = std::string_view(p, len);
                }
                return b & uint8_t(~kHasExact);
            }
            if (b & kHasExact)
                p += GetVarint(p);
        }
    }

    void Append(const std::vector<std::string>& texts, size_t columns) {
        const size_t n = std::min(texts.size(), columns);
        size_t size = VarintSize(n);
        for (size_t i = 0; i < n; ++i)
            size += VarintSize(texts[i].size()) + texts[i].size();
        Row row;
        char* p = Reserve(size, row);
        [[maybe_unused]] const char* const begin = p;
        PutVarint(p, n);
        for (size_t i = 0; i < n; ++i) {
            const std::string& t = texts[i];
            PutVarint(p, t.size());
            std::memcpy(p, t.data(), t.size());
            p += t.size();
        }
        ORV_ASSERT(size_t(p - begin) == size, "a row's copy fills the room reserved for it");
        rows.push_back(row);
    }

    // Sets a cell's text and style; the exact text only when given.
    void SetStyledCell(int64_t r, int column, std::string_view text, uint8_t style,
                       const std::string* exact) {
        Decoded d;
        Decode(size_t(r), d);
        if (size_t(column) >= d.texts.size()) {
            d.texts.resize(size_t(column) + 1);
            d.styles.resize(size_t(column) + 1, 0);
            d.exact.resize(size_t(column) + 1);
            d.hasExact.resize(size_t(column) + 1, false);
        }
        d.texts[size_t(column)] = std::string(text);
        d.styles[size_t(column)] = style;
        d.hasExact[size_t(column)] = exact != nullptr;
        d.exact[size_t(column)] = exact ? *exact : std::string();
        Encode(size_t(r), d, false);
        if (deadBytes > liveBytes && deadBytes > ListboxStorage::kChunkSize)
            Compact();
    }

    void SetCell(int64_t r, int column, std::string_view text) {
        ORV_ASSERT(r >= 0 && size_t(r) < rows.size(), "a written row is one of the store's");
        if (rows[size_t(r)].styles) {
            SetStyledCell(r, column, text, 0, nullptr);
            return;
        }
        Row& row = rows[size_t(r)];
        std::vector<std::string_view> texts;
        Read(row, texts);
        size_t old = RowSize(row);
        if (size_t(column) >= texts.size())
            texts.resize(size_t(column) + 1);
        // The new text may lie in the store itself; copy it out first.
        std::string keep(text);
        texts[size_t(column)] = keep;
        std::vector<std::string> copies(texts.begin(), texts.end());
        std::vector<std::string_view> views(copies.begin(), copies.end());
        Write(row, views.data(), views.size());
        Retire(old);
        if (deadBytes > liveBytes && deadBytes > ListboxStorage::kChunkSize)
            Compact();
    }

    void Truncate(size_t columns) {
        for (size_t r = 0; r < rows.size(); ++r) {
            Row& row = rows[r];
            std::vector<std::string_view> texts;
            Read(row, texts);
            if (texts.size() <= columns)
                continue;
            if (row.styles) {
                Decoded d;
                Decode(r, d);
                d.texts.resize(columns);
                d.styles.resize(columns);
                d.exact.resize(columns);
                d.hasExact.resize(columns);
                Encode(r, d, false);
                continue;
            }
            size_t old = RowSize(row);
            std::vector<std::string> copies(texts.begin(), texts.begin() + long(columns));
            std::vector<std::string_view> views(copies.begin(), copies.end());
            Write(row, views.data(), views.size());
            Retire(old);
        }
        for (auto& [r, cells] : cellTags)
            for (auto it = cells.begin(); it != cells.end();)
                it = size_t(it->first) >= columns ? cells.erase(it) : std::next(it);
        if (deadBytes > liveBytes)
            Compact();
    }

    void Compact() {
        std::vector<ListboxStorage::Block> oldChunks;
        oldChunks.swap(chunks);
        std::vector<size_t> oldSizes;
        oldSizes.swap(chunkSizes);
        fill = 0;
        liveBytes = deadBytes = 0;
        for (size_t r = 0; r < rows.size(); ++r) {
            Row& row = rows[r];
            const char* raw = oldChunks[row.chunk].get() + row.offset;
            const char* start = raw;
            if (row.tagKind == kIntTag)
                while (uint8_t(*start++) & 0x80) {
                }
            const size_t size = size_t(start - raw) + EncodedSize(start, row.styles);
            ORV_ASSERT(row.chunk < oldChunks.size() && row.offset + size <= oldSizes[row.chunk],
                       "a row's copy lies in its chunk");
            char* dest = Reserve(size, row);
            std::memcpy(dest, raw, size);
        }
        if (keepers > 0)
            for (ListboxStorage::Block& b : oldChunks)
                retired.push_back(std::move(b));
    }

    void Clear() {
        ++changes;
        if (keepers > 0)
            for (ListboxStorage::Block& b : chunks)
                retired.push_back(std::move(b));
        rows.release();
        std::vector<ListboxStorage::Block>().swap(chunks);
        std::vector<size_t>().swap(chunkSizes);
        fill = liveBytes = deadBytes = 0;
        objectTags.clear();
        cellTags.clear();
        patterns.resize(1);
        patternNumbers.clear();
        lastPattern = 0;
    }

    void Remove(int64_t r) {
        ORV_ASSERT(r >= 0 && size_t(r) < rows.size(), "a removed row is one of the store's");
        ++changes;
        Retire(RowSizeAt(size_t(r)));
        rows.erase(size_t(r));
        std::unordered_map<int64_t, Variant> tags;
        for (auto& [k, v] : objectTags)
            if (k != r)
                tags.emplace(k > r ? k - 1 : k, std::move(v));
        objectTags.swap(tags);
        std::unordered_map<int64_t, std::unordered_map<int, Variant>> cells;
        for (auto& [k, v] : cellTags)
            if (k != r)
                cells.emplace(k > r ? k - 1 : k, std::move(v));
        cellTags.swap(cells);
    }
};

// ------------------------------------------------------------------ engine

namespace {

std::string KeyText(const QKeyEvent* e) {
    switch (e->key()) {
    case Qt::Key_Left:
        return std::string(1, Keys::Left);
    case Qt::Key_Right:
        return std::string(1, Keys::Right);
    case Qt::Key_Up:
        return std::string(1, Keys::Up);
    case Qt::Key_Down:
        return std::string(1, Keys::Down);
    case Qt::Key_Home:
        return std::string(1, Keys::Home);
    case Qt::Key_End:
        return std::string(1, Keys::End);
    case Qt::Key_PageUp:
        return std::string(1, Keys::PageUp);
    case Qt::Key_PageDown:
        return std::string(1, Keys::PageDown);
    case Qt::Key_Return:
        return std::string(1, Keys::Return);
    case Qt::Key_Enter:
        return std::string(1, Keys::Enter);
    case Qt::Key_Backspace:
        return std::string(1, Keys::Backspace);
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        return std::string(1, Keys::Tab);
    case Qt::Key_Escape:
        return std::string(1, Keys::Escape);
    case Qt::Key_Delete:
        return std::string(1, Keys::Delete);
    default:
        return QtSupport::FromQ(e->text());
    }
}

// The space between a cell's edges and its text.
constexpr int kCellTextInset = 4;

// Keys the window has whatever control holds the focus: Ctrl+Tab,
// Ctrl+Shift+Tab, Ctrl+Page Up and Ctrl+Page Down go from tab to tab.
bool IsWindowKey(const QKeyEvent* e) {
    if (!(e->modifiers() & Qt::ControlModifier))
        return false;
    switch (e->key()) {
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
        return true;
    default:
        return false;
    }
}

// Parses a width text: pixels, a percentage or a share ("", "1*", "2*").
struct WidthSpec {
    enum Kind { Pixels, Percent, Share } kind = Share;
    double amount = 1;
};

WidthSpec ParseWidth(const std::string& text) {
    std::string t = Text::Trim(text);
    WidthSpec s;
    if (t.empty())
        return s;
    double v = 0;
    if (t.back() == '%') {
        if (TextToDouble(Text::Trim(t.substr(0, t.size() - 1)), v)) {
            s.kind = WidthSpec::Percent;
            s.amount = v;
        }
        return s;
    }
    if (t.back() == '*') {
        std::string n = Text::Trim(t.substr(0, t.size() - 1));
        s.amount = n.empty() ? 1 : (TextToDouble(n, v) ? v : 1);
        return s;
    }
    if (TextToDouble(t, v)) {
        s.kind = WidthSpec::Pixels;
        s.amount = v;
    }
    return s;
}

} // namespace

class ListModel;
class ListView;
class ListDelegate;
class FilterHeader;

struct Listbox::Native {
    Listbox* owner = nullptr;
    // Guarded: the view goes with its widget tree, which the engine may
    // delete before the list (a tab closed while its page is still held).
    QPointer<ListView> view;
    ListModel* model = nullptr;
    ListDelegate* delegate = nullptr;
    int columns = 1;
    std::vector<std::string> headings{std::string()};
    std::vector<std::string> widths{std::string()};
    std::vector<int> alignments{0};
    int64_t announced = 0;
    bool flushQueued = false;
    bool applyingWidths = false;
    bool syncingSelection = false;
    bool resizable = false;
    int rowHeight = 0;
    bool cellSelection = false;
    int sortColumn = -1;
    int sortDirection = 0;
    FilterHeader* header = nullptr;

    // The heading's sort indicator as the list's own mark says.
    void ApplySortMark();
    // Whether the cell shows as selected.
    bool ShownSelected(int64_t row, int column) const;

    void Flush();
    void QueueFlush();
    // The rows up to the bottom of the view at its scroll position.
    int64_t RowsToFill() const;
    std::string_view CellView(int64_t row, int column) const {
        return owner->mStore->CellText(owner->mStore->rows[size_t(row)], column);
    }
    void ApplyWidths();
    void SelectionFromView();
};

class ListModel : public QAbstractTableModel {
public:
    explicit ListModel(Listbox::Native* n) : mNative(n) {}
    int rowCount(const QModelIndex& parent = {}) const override {
        return parent.isValid() ? 0 : int(mNative->announced);
    }
    int columnCount(const QModelIndex& parent = {}) const override {
        return parent.isValid() ? 0 : mNative->columns;
    }
    QVariant data(const QModelIndex& index, int role) const override {
        if (index.isValid() && role == Qt::ToolTipRole) {
            std::string tip = Guard::RunGuardedResult<std::string>(
                [&] { return mNative->owner->CellHelpText(index.row(), index.column()); },
                std::string());
            return tip.empty() ? QVariant() : QVariant(QtSupport::ToQ(tip));
        }
        if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::EditRole))
            return {};
        return QtSupport::ToQ(mNative->owner->Cell(index.row(), index.column()));
    }
    bool setData(const QModelIndex& index, const QVariant& value, int role) override {
        if (!index.isValid() || role != Qt::EditRole)
            return false;
        mNative->owner->SetCell(index.row(), index.column(), QtSupport::FromQ(value.toString()));
        return true;
    }
    QVariant headerData(int section, Qt::Orientation o, int role) const override {
        if (o != Qt::Horizontal || role != Qt::DisplayRole || section < 0 ||
            section >= int(mNative->headings.size()))
            return {};
        // Headings are column names from the file: shown with their escapes.
        return QtSupport::ToQ(VisibleText::Of(mNative->headings[size_t(section)]));
    }
    Qt::ItemFlags flags(const QModelIndex& index) const override {
        if (!index.isValid())
            return Qt::NoItemFlags;
        return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable;
    }
    void BeginInsert(int first, int last) { beginInsertRows({}, first, last); }
    void EndInsert() { endInsertRows(); }
    void BeginRemove(int first, int last) { beginRemoveRows({}, first, last); }
    void EndRemove() { endRemoveRows(); }
    void BeginReset() { beginResetModel(); }
    void EndReset() { endResetModel(); }
    void BeginInsertCols(int first, int last) { beginInsertColumns({}, first, last); }
    void EndInsertCols() { endInsertColumns(); }
    void BeginRemoveCols(int first, int last) { beginRemoveColumns({}, first, last); }
    void EndRemoveCols() { endRemoveColumns(); }
    void AllChanged() { emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1)); }
    void CellChanged(int row, int column) {
        QModelIndex i = index(row, column);
        emit dataChanged(i, i);
    }
    void HeadingsChanged() { emit headerDataChanged(Qt::Horizontal, 0, mNative->columns - 1); }

private:
    Listbox::Native* mNative;
};

class ListDelegate : public QStyledItemDelegate {
public:
    explicit ListDelegate(Listbox::Native* n) : mNative(n) {}

    QPointer<QLineEdit> editor;
    int64_t row = -1;
    int column = -1;
    // What the next editor opens with (EditCellShowing): its own text in
    // place of EditText, read-only, and the placeholder an empty editor
    // shows.
    bool nextHasText = false;
    QString nextText;
    bool nextReadOnly = false;
    QString nextPlaceholder;
    // The text the open editor started with.
    QString openedText;
    // Whether the edit that ended last changed its cell.
    bool lastChanged = false;

    // An editor's text goes into its cell only when the user changed it:
    // the text a value was shown as need not be the value (bytes that are
    // not characters, a long text's cut form, a missing value shown by its
    // placeholder), and writing it back unasked would change the cell. Text
    // typed and taken back again changed nothing.
    bool Changed(const QLineEdit* e) const {
        return e && !e->isReadOnly() && e->isModified() && e->text() != openedText;
    }

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&,
                          const QModelIndex& index) const override {
        auto* e = new QLineEdit(parent);
        e->setFrame(false);
        // The editor's own limit (32767 characters) would cut a longer
        // value short and write the cut text back.
        e->setMaxLength(std::numeric_limits<int>::max());
        auto* self = const_cast<ListDelegate*>(this);
        e->setReadOnly(nextReadOnly);
        self->editor = e;
        self->row = index.row();
        self->column = index.column();
        return e;
    }
    void setEditorData(QWidget* w, const QModelIndex& index) const override {
        auto* e = qobject_cast<QLineEdit*>(w);
        if (!e)
            return;
        if (nextHasText)
            e->setText(nextText);
        else
            e->setText(QtSupport::ToQ(mNative->owner->EditText(index.row(), index.column())));
        e->setModified(false);
        const_cast<ListDelegate*>(this)->openedText = e->text();
        const QString placeholder =
            nextHasText
                ? nextPlaceholder
                : QtSupport::ToQ(mNative->owner->EditPlaceholder(index.row(), index.column()));
        if (placeholder.isEmpty())
            return;
        // The placeholder is drawn as the grid draws a missing value: grey
        // and italic, while nothing is typed.
        e->setPlaceholderText(placeholder);
        QPalette palette = e->palette();
        palette.setColor(QPalette::PlaceholderText, QtSupport::ToQ(Listbox::MissingValueColor()));
        e->setPalette(palette);
        auto italicWhileEmpty = [e](const QString& text) {
            QFont font = e->font();
            font.setItalic(text.isEmpty());
            e->setFont(font);
        };
        italicWhileEmpty(e->text());
        QObject::connect(e, &QLineEdit::textChanged, e, italicWhileEmpty);
    }
    void setModelData(QWidget* w, QAbstractItemModel* model,
                      const QModelIndex& index) const override {
        auto* e = qobject_cast<QLineEdit*>(w);
        if (Changed(e))
            model->setData(index, e->text(), Qt::EditRole);
    }
    void destroyEditor(QWidget* w, const QModelIndex& index) const override {
        auto* self = const_cast<ListDelegate*>(this);
        if (w == editor.data()) {
            self->editor = nullptr;
            self->row = -1;
            self->column = -1;
        }
        QStyledItemDelegate::destroyEditor(w, index);
    }

    // Ends the open edit; raises CellAction when the text was kept.
    void End(bool keep) {
        QLineEdit* e = editor.data();
        if (!e)
            return;
        int64_t r = row;
        int c = column;
        editor = nullptr;
        row = -1;
        column = -1;
        lastChanged = keep && Changed(e);
        if (keep)
            emit commitData(e);
        emit closeEditor(e, QAbstractItemDelegate::NoHint);
        if (keep)
            mNative->owner->Event_CellAction(r, c);
    }

protected:
    bool eventFilter(QObject* object, QEvent* event) override {
        QLineEdit* e = editor.data();
        if (!e || object != e)
            return QStyledItemDelegate::eventFilter(object, event);
        if (event->type() == QEvent::KeyPress) {
            auto* ke = static_cast<QKeyEvent*>(event);
            // Ctrl+Tab is the window's (it switches tabs), not a Tab of the
            // cell: it goes on to the window.
            if (IsWindowKey(ke))
                return false;
            std::string key = KeyText(ke);
            if (key.empty())
                return false;
            int64_t r = row;
            int c = column;
            bool consumed = Guard::RunGuardedResult<bool>(
                [&] { return mNative->owner->Event_CellKeyDown(r, c, key); }, false);
            if (editor.data() != e)
                return true; // the handler moved the edit on or ended it
            if (consumed)
                return true;
            switch (ke->key()) {
            case Qt::Key_Tab:
            case Qt::Key_Backtab:
            case Qt::Key_Return:
            case Qt::Key_Enter:
                Guard::RunGuarded([&] { End(true); });
                return true;
            case Qt::Key_Escape:
                Guard::RunGuarded([&] { End(false); });
                return true;
            default:
                return false;
            }
        }
        if (event->type() == QEvent::FocusOut) {
            auto* fe = static_cast<QFocusEvent*>(event);
            if (fe->reason() != Qt::PopupFocusReason && !QApplication::activePopupWidget())
                QTimer::singleShot(0, e, [this, e] {
                    if (editor.data() == e && !e->hasFocus())
                        Guard::RunGuarded([&] { End(true); });
                });
            return false;
        }
        if (event->type() == QEvent::ShortcutOverride)
            return false;
        return false;
    }

private:
    Listbox::Native* mNative;
};

// The headings, with a row of filter fields under them when asked for: the
// headings take the upper part of the header and the fields, one per
// column, the lower part, placed under their columns as they scroll and
// resize.
class FilterHeader : public QHeaderView {
public:
    explicit FilterHeader(Listbox::Native* n) : QHeaderView(Qt::Horizontal), mNative(n) {
        connect(this, &QHeaderView::sectionResized, this, [this] { PlaceFields(); });
        connect(this, &QHeaderView::sectionCountChanged, this, [this] { PlaceFields(); });
        connect(this, &QHeaderView::geometriesChanged, this, [this] { PlaceFields(); });
    }
    bool Shown() const { return mShown; }
    void SetShown(bool v) {
        if (v == mShown)
            return;
        mShown = v;
        PlaceFields();
        updateGeometry();
        viewport()->update();
    }
    QLineEdit* Field(int column) const {
        return column >= 0 && size_t(column) < mFields.size() ? mFields[size_t(column)].data()
                                                              : nullptr;
    }
    int FieldHeight() const { return mShown ? fontMetrics().height() + 8 : 0; }
    QSize sizeHint() const override {
        QSize s = QHeaderView::sizeHint();
        s.setHeight(s.height() + FieldHeight());
        return s;
    }
    void PlaceFields();

protected:
    void paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const override {
        QHeaderView::paintSection(painter, rect.adjusted(0, 0, 0, -FieldHeight()), logicalIndex);
    }
    void scrollContentsBy(int dx, int dy) override {
        QHeaderView::scrollContentsBy(dx, dy);
        PlaceFields();
    }
    void mousePressEvent(QMouseEvent* e) override {
        // A press in the fields' strip is no heading click.
        if (mShown && e->position().y() >= height() - FieldHeight())
            return;
        QHeaderView::mousePressEvent(e);
    }
    void mouseReleaseEvent(QMouseEvent* e) override {
        if (mShown && e->position().y() >= height() - FieldHeight())
            return;
        QHeaderView::mouseReleaseEvent(e);
    }

private:
    Listbox::Native* mNative;
    bool mShown = false;
    std::vector<QPointer<QLineEdit>> mFields;
};

class ListView : public QTableView {
public:
    explicit ListView(Listbox::Native* n) : mNative(n) {}
    void SetNative(Listbox::Native* n) { mNative = n; }
    // Brings the scroll bars up to the rows announced so far.
    void Relayout() { updateGeometries(); }

protected:
    void resizeEvent(QResizeEvent* e) override {
        QTableView::resizeEvent(e);
        if (mNative)
            mNative->ApplyWidths();
    }
    void keyPressEvent(QKeyEvent* e) override {
        Listbox* owner = mNative ? mNative->owner : nullptr;
        if (!owner) {
            QTableView::keyPressEvent(e);
            return;
        }
        if (IsWindowKey(e)) {
            e->ignore();
            return;
        }
        // Tab walks the cell cursor along its row and leaves the list at
        // the row's end (Shift+Tab at its start) for the next control; a
        // list without a cell cursor leaves at once. (The engine's own Tab
        // wraps from cell to cell, so the focus never got out.)
        if (e->key() == Qt::Key_Tab || e->key() == Qt::Key_Backtab) {
            if (!TabWithinRow(e->key() == Qt::Key_Backtab || (e->modifiers() & Qt::ShiftModifier)))
                e->ignore();
            return;
        }
        // The cell cursor's keys are the data grids' (cell selection); other
        // lists leave them to the engine (and Return to the window).
        if (!mNative->cellSelection) {
            QTableView::keyPressEvent(e);
            return;
        }
        mNative->Flush();
        // The engine's own copy would take the cursor's cell only.
        if (e->matches(QKeySequence::Copy)) {
            Guard::RunGuarded([&] { owner->HandleMenuAction("EditCopy"); });
            e->accept();
            return;
        }
        if (e->matches(QKeySequence::Paste) && owner->HasMenuHandler("EditPaste")) {
            Guard::RunGuarded([&] { owner->HandleMenuAction("EditPaste"); });
            e->accept();
            return;
        }
        if (e->key() == Qt::Key_Delete &&
            !(e->modifiers() & ~(Qt::ShiftModifier | Qt::ControlModifier | Qt::KeypadModifier))) {
            Guard::RunGuarded([&] { owner->Event_DeleteKey(); });
            e->accept();
            return;
        }
        const bool plain = !(e->modifiers() & (Qt::ControlModifier | Qt::AltModifier));
        const QModelIndex cur = currentIndex();
        if (plain && cur.isValid() &&
            (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter || e->key() == Qt::Key_F2)) {
            Guard::RunGuarded([&] { owner->Event_EditKey(cur.row(), cur.column()); });
            e->accept();
            return;
        }
        if (e->key() == Qt::Key_Space && e->modifiers() == Qt::ShiftModifier) {
            QItemSelection rows;
            for (int64_t r : owner->SelectedRows())
                rows.select(model()->index(int(r), 0),
                            model()->index(int(r), model()->columnCount() - 1));
            selectionModel()->select(rows, QItemSelectionModel::Select);
            viewport()->update();
            e->accept();
            return;
        }
        QTableView::keyPressEvent(e);
    }
    // Moves the cell cursor one cell along its row, as the arrow keys do;
    // false at the row's end (or without a cell cursor).
    bool TabWithinRow(bool back) {
        if (!mNative->cellSelection)
            return false;
        mNative->Flush();
        const QModelIndex cur = currentIndex();
        const int to = cur.column() + (back ? -1 : 1);
        if (!cur.isValid() || to < 0 || to >= model()->columnCount())
            return false;
        QKeyEvent arrow(QEvent::KeyPress, back ? Qt::Key_Left : Qt::Key_Right, Qt::NoModifier);
        QTableView::keyPressEvent(&arrow);
        return true;
    }
    // The cell a contextual click is on: an edit open on another cell ends
    // (as a click elsewhere ends it), and a cell outside the selected block
    // becomes the cell cursor, selected alone.
    void ContextualPress(const QPoint& pos) {
        Listbox* owner = mNative->owner;
        if (!mNative->cellSelection || !indexAt(pos).isValid())
            return;
        const QModelIndex at = indexAt(pos);
        if (owner->IsEditing() &&
            (owner->EditingRow() != at.row() || owner->EditingColumn() != at.column()))
            owner->EndEditing(true);
        // Ending the edit may have changed the rows.
        const QModelIndex idx = indexAt(pos);
        if (idx.isValid() && !selectionModel()->isSelected(idx))
            owner->SetCursor(idx.row(), idx.column());
    }
    bool Press(QMouseEvent* e) {
        Listbox* owner = mNative->owner;
        mNative->Flush();
        QPoint pos = e->position().toPoint();
        if (e->button() == Qt::RightButton) {
            Guard::RunGuarded([&] {
                ContextualPress(pos);
                MenuItemPtr base = MenuItem::Create();
                if (owner->Event_ConstructContextualMenu(base, pos.x(), pos.y()) &&
                    base->Count() > 0) {
                    QPoint g = viewport()->mapToGlobal(pos);
                    if (MenuItemPtr chosen = base->PopUp(g.x(), g.y()))
                        owner->Event_ContextualMenuAction(chosen);
                }
            });
            return true;
        }
        QModelIndex idx = indexAt(pos);
        if (idx.isValid()) {
            QRect r = visualRect(idx);
            bool consumed = Guard::RunGuardedResult<bool>(
                [&] {
                    return owner->Event_CellClick(idx.row(), idx.column(), pos.x() - r.x(),
                                                  pos.y() - r.y());
                },
                false);
            if (consumed)
                return true;
        }
        return false;
    }
    void mousePressEvent(QMouseEvent* e) override {
        if (Press(e)) {
            e->accept();
            return;
        }
        QTableView::mousePressEvent(e);
    }
    void mouseDoubleClickEvent(QMouseEvent* e) override {
        if (!Press(e))
            QTableView::mousePressEvent(e);
        if (e->button() == Qt::LeftButton)
            Guard::RunGuarded([&] { mNative->owner->Event_DoubleClick(); });
        e->accept();
    }
    // What a double click on the heading's edge sizes the column to: its
    // widest text in view, measured as the cells draw it (a missing value
    // in italics, four pixels on each side), so that none is cut short.
    int sizeHintForColumn(int column) const override {
        if (!mNative || column < 0 || column >= mNative->columns || model()->rowCount() == 0)
            return 0;
        const Listbox* owner = mNative->owner;
        const int first = std::max(0, rowAt(0));
        int last = rowAt(viewport()->height() - 1);
        if (last < 0)
            last = model()->rowCount() - 1;
        QFont italic = font();
        italic.setItalic(true);
        const QFontMetrics plain(font()), slanted(italic);
        int widest = 0;
        for (int row = first; row <= last; ++row) {
            std::string_view text = mNative->CellView(row, column);
            const QString s = QString::fromUtf8(text.data(), qsizetype(text.size()));
            const QFontMetrics& fm =
                owner->CellStyle(row, column) == Listbox::StyleNull ? slanted : plain;
            widest = std::max(widest, fm.horizontalAdvance(s));
        }
        return widest + 2 * kCellTextInset;
    }
    void paintEvent(QPaintEvent* e) override {
        // A paint shows the rows added so far where they would fill the
        // view. Rows below it wait for the batch: announcing them here would
        // lay the view out again and paint it once more at the next turn,
        // so a load would repaint the view at every event-loop turn.
        if (mNative && mNative->announced < mNative->RowsToFill())
            mNative->Flush();
        QTableView::paintEvent(e);
    }

private:
    Listbox::Native* mNative;
};

void ListDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                         const QModelIndex& index) const {
    Listbox* owner = mNative->owner;
    int64_t row = index.row();
    int column = index.column();
    QRect r = option.rect;
    if (editor && this->row == row && this->column == column)
        return; // the editor covers the cell
    painter->save();
    bool selected = mNative->ShownSelected(row, column);
    if (selected)
        painter->fillRect(r, QtSupport::ToQ(Listbox::HighlightColor()));
    QWidget* vp = mNative->view->viewport();
    auto surface = std::make_shared<GraphicsSurface>();
    surface->AttachPainter(painter, vp->width(), vp->height(), vp->palette().base().color());
    Graphics whole(surface);
    Graphics g = whole.Clip(r.x(), r.y(), r.width(), r.height());
    Guard::RunGuarded([&] { owner->Event_CellBackgroundPaint(g, row, column); });
    Graphics t = whole.Clip(r.x(), r.y(), r.width(), r.height());
    t.ForeColor = selected ? Listbox::HighlightTextColor() : Graphics::StandardTextColor();
    QFontMetrics fm(mNative->view->font());
    int baseline = (r.height() - fm.height()) / 2 + fm.ascent();
    int x = kCellTextInset;
    bool drawn = Guard::RunGuardedResult<bool>(
        [&] { return owner->Event_CellTextPaint(t, row, column, x, baseline); }, false);
    surface->Detach();
    painter->restore();
    if (drawn)
        return;
    std::string_view text = mNative->CellView(row, column);
    if (text.empty())
        return;
    painter->save();
    painter->setClipRect(r);
    // A missing value is grey and italic, a BLOB's description grey: neither
    // reads as a text the cell holds.
    const uint8_t style = owner->CellStyle(row, column);
    QFont font = mNative->view->font();
    if (style == Listbox::StyleNull)
        font.setItalic(true);
    painter->setFont(font);
    const bool grey = style == Listbox::StyleNull || style == Listbox::StyleBlob;
    painter->setPen(QtSupport::ToQ(selected ? Listbox::HighlightTextColor()
                                   : grey   ? Listbox::MissingValueColor()
                                            : Graphics::StandardTextColor()));
    QRect area = r.adjusted(kCellTextInset, 0, -kCellTextInset, 0);
    QString s = QString::fromUtf8(text.data(), qsizetype(text.size()));
    // Cut short by the font it is drawn in.
    s = QFontMetrics(font).elidedText(s, Qt::ElideRight, area.width());
    int a = column < int(mNative->alignments.size()) ? mNative->alignments[size_t(column)] : 0;
    Qt::Alignment h = a == Listbox::AlignCenter  ? Qt::AlignHCenter
                      : a == Listbox::AlignRight ? Qt::AlignRight
                                                 : Qt::AlignLeft;
    painter->drawText(area, int(h | Qt::AlignVCenter) | Qt::TextSingleLine, s);
    painter->restore();
}

void Listbox::Native::Flush() {
    int64_t total = int64_t(owner->mStore->rows.size());
    if (total > announced) {
        model->BeginInsert(int(announced), int(total - 1));
        announced = total;
        model->EndInsert();
    }
}

int64_t Listbox::Native::RowsToFill() const {
    const int step = std::max(1, rowHeight);
    return int64_t(view->verticalScrollBar()->value()) + view->viewport()->height() / step + 1;
}

void Listbox::Native::QueueFlush() {
    if (flushQueued)
        return;
    flushQueued = true;
    // The first screen of rows shows at once; after that the view hears of
    // new rows a few times a second, which keeps its bookkeeping (per-row
    // header sections, scroll range) from growing with every event-loop turn
    // and the view from being laid out and painted at every turn.
    int delay = announced < RowsToFill() ? 0 : 150;
    QTimer::singleShot(delay, model, [this] {
        flushQueued = false;
        Flush();
    });
}

void Listbox::Native::ApplyWidths() {
    if (!view)
        return;
    int available = view->viewport()->width();
    std::vector<WidthSpec> specs;
    double fixed = 0, shares = 0;
    for (int i = 0; i < columns; ++i) {
        WidthSpec s = ParseWidth(widths[size_t(i)]);
        if (s.kind == WidthSpec::Pixels)
            fixed += s.amount;
        else if (s.kind == WidthSpec::Percent)
            fixed += available * s.amount / 100.0;
        else
            shares += s.amount;
        specs.push_back(s);
    }
    double rest = std::max(0.0, available - fixed);
    applyingWidths = true;
    QHeaderView* h = view->horizontalHeader();
    for (int i = 0; i < columns; ++i) {
        const WidthSpec& s = specs[size_t(i)];
        double w = s.kind == WidthSpec::Pixels    ? s.amount
                   : s.kind == WidthSpec::Percent ? available * s.amount / 100.0
                                                  : (shares > 0 ? rest * s.amount / shares : 0);
        if (i < h->count())
            h->resizeSection(i, std::max(0, int(w)));
    }
    applyingWidths = false;
}

void FilterHeader::PlaceFields() {
    const int columns = mShown ? count() : 0;
    while (int(mFields.size()) > columns) {
        if (QLineEdit* e = mFields.back().data())
            e->deleteLater();
        mFields.pop_back();
    }
    while (int(mFields.size()) < columns) {
        const int column = int(mFields.size());
        auto* e = new QLineEdit(viewport());
        e->setFrame(true);
        e->setPlaceholderText(QStringLiteral("Filter"));
        Listbox::Native* n = mNative;
        connect(e, &QLineEdit::returnPressed, this, [n, column] {
            if (n && n->owner)
                Guard::RunGuarded([&] { n->owner->Event_FilterAction(column); });
        });
        mFields.emplace_back(e);
    }
    const int h = FieldHeight();
    for (int i = 0; i < int(mFields.size()); ++i) {
        QLineEdit* e = mFields[size_t(i)].data();
        if (!e)
            continue;
        if (isSectionHidden(i) || sectionSize(i) <= 0) {
            e->hide();
            continue;
        }
        e->setGeometry(sectionViewportPosition(i) + 1, height() - h + 1, sectionSize(i) - 2, h - 2);
        e->show();
    }
}

void Listbox::Native::ApplySortMark() {
    if (!view)
        return;
    QHeaderView* h = view->horizontalHeader();
    h->setSortIndicatorShown(sortDirection != 0 && sortColumn >= 0);
    h->setSortIndicator(sortDirection != 0 ? sortColumn : -1,
                        sortDirection < 0 ? Qt::DescendingOrder : Qt::AscendingOrder);
}

bool Listbox::Native::ShownSelected(int64_t row, int column) const {
    if (!cellSelection)
        return owner->Selected(row);
    return view->selectionModel()->isSelected(model->index(int(row), column));
}

void Listbox::Native::SelectionFromView() {
    if (syncingSelection)
        return;
    int64_t now = -1;
    if (cellSelection) {
        QModelIndex cur = view->selectionModel()->currentIndex();
        now = cur.isValid() ? cur.row() : -1;
    } else {
        QModelIndexList rows = view->selectionModel()->selectedRows();
        now = rows.isEmpty() ? -1 : rows.first().row();
    }
    if (now == owner->mSelected)
        return;
    owner->mSelected = now;
    Guard::RunGuarded([&] { owner->Event_Change(); });
}

// ------------------------------------------------------------------ Listbox

Listbox::Listbox()
    : Control(new ListView(nullptr)), mStore(std::make_unique<Store>()),
      mNative(std::make_unique<Native>()) {
    mNative->owner = this;
    auto* view = static_cast<ListView*>(NativeWidget());
    // The view was made before its bookkeeping existed; hand it over now.
    view->SetNative(mNative.get());
    mNative->view = view;
    mNative->header = new FilterHeader(mNative.get());
    view->setHorizontalHeader(mNative->header);
    mNative->model = new ListModel(mNative.get());
    mNative->model->setParent(view);
    mNative->delegate = new ListDelegate(mNative.get());
    mNative->delegate->setParent(view);
    view->setModel(mNative->model);
    view->setItemDelegate(mNative->delegate);
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->setSelectionMode(QAbstractItemView::SingleSelection);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view->setShowGrid(false);
    view->setWordWrap(false);
    view->setCornerButtonEnabled(false);
    view->setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    view->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    view->verticalHeader()->hide();
    view->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    QFont f(QtSupport::ToQ(Fonts::ResolveFamily("System")));
    f.setPixelSize(Fonts::PixelSize("System", 0));
    view->setFont(f);
    SetRowHeight(QFontMetrics(f).height() + 6);
    QHeaderView* h = view->horizontalHeader();
    h->setHighlightSections(false);
    h->setSectionsClickable(false);
    h->setSectionResizeMode(QHeaderView::Fixed);
    h->setStretchLastSection(false);
    h->setMinimumSectionSize(0);
    h->hide();
    QObject::connect(h, &QHeaderView::sectionResized, view, [this](int i, int, int size) {
        if (mNative->applyingWidths || i < 0 || i >= mNative->columns)
            return;
        mNative->widths[size_t(i)] = std::to_string(size);
    });
    QObject::connect(view->selectionModel(), &QItemSelectionModel::selectionChanged, view,
                     [this] { mNative->SelectionFromView(); });
    QObject::connect(view->selectionModel(), &QItemSelectionModel::currentChanged, view, [this] {
        if (mNative->cellSelection)
            mNative->SelectionFromView();
    });
    QObject::connect(h, &QHeaderView::sectionClicked, view, [this](int i) {
        if (i < 0 || i >= mNative->columns)
            return;
        Guard::RunGuarded([&] { Event_HeadingClick(i); });
        // The header turns its indicator itself; the list's mark decides.
        mNative->ApplySortMark();
    });
}

Listbox::~Listbox() {
    // The view and its helpers go with the widget, which Control deletes;
    // they must not call back into a half-destroyed list.
    if (ListView* v = mNative->view) {
        v->selectionModel()->disconnect(v);
        v->horizontalHeader()->disconnect(v);
    }
}

int Listbox::ColumnCount() const {
    return mNative->columns;
}

void Listbox::SetColumnCount(int count) {
    count = std::max(0, count);
    int old = mNative->columns;
    if (count == old)
        return;
    EndEditing(true);
    if (count > old) {
        mNative->model->BeginInsertCols(old, count - 1);
        mNative->columns = count;
        mNative->headings.resize(size_t(count));
        mNative->widths.resize(size_t(count));
        mNative->alignments.resize(size_t(count), 0);
        mNative->model->EndInsertCols();
    } else {
        mNative->model->BeginRemoveCols(count, old - 1);
        mNative->columns = count;
        mNative->headings.resize(size_t(count));
        mNative->widths.resize(size_t(count));
        mNative->alignments.resize(size_t(count));
        mStore->Truncate(size_t(count));
        mNative->model->EndRemoveCols();
    }
    mNative->ApplyWidths();
}

bool Listbox::HasHeading() const {
    return !mNative->view->horizontalHeader()->isHidden();
}
void Listbox::SetHasHeading(bool v) {
    mNative->view->horizontalHeader()->setVisible(v);
}

std::string Listbox::Heading(int column) const {
    if (column < 0 || column >= mNative->columns)
        return {};
    return mNative->headings[size_t(column)];
}

void Listbox::SetHeading(int column, const std::string& text) {
    if (column < 0 || column >= mNative->columns)
        return;
    mNative->headings[size_t(column)] = text;
    mNative->model->HeadingsChanged();
}

std::string Listbox::ColumnWidth(int column) const {
    if (column < 0 || column >= mNative->columns)
        return {};
    return mNative->widths[size_t(column)];
}

void Listbox::SetColumnWidth(int column, const std::string& width) {
    if (column < 0 || column >= mNative->columns)
        return;
    mNative->widths[size_t(column)] = width;
    mNative->ApplyWidths();
}

std::string Listbox::ColumnWidths() const {
    return Text::Join(mNative->widths, ",");
}

void Listbox::SetColumnWidths(const std::string& widths) {
    std::vector<std::string> parts = Text::Split(widths, ",");
    for (int i = 0; i < mNative->columns; ++i)
        mNative->widths[size_t(i)] = i < int(parts.size()) ? Text::Trim(parts[size_t(i)]) : "";
    mNative->ApplyWidths();
}

int Listbox::ColumnPixelWidth(int column) const {
    if (column < 0 || column >= mNative->columns)
        return 0;
    return mNative->view->horizontalHeader()->sectionSize(column);
}

int Listbox::ColumnAlignment(int column) const {
    if (column < 0 || column >= mNative->columns)
        return 0;
    return mNative->alignments[size_t(column)];
}

void Listbox::SetColumnAlignment(int column, int alignment) {
    if (column < 0 || column >= mNative->columns)
        return;
    mNative->alignments[size_t(column)] = alignment;
    mNative->view->viewport()->update();
}

bool Listbox::ColumnsResizable() const {
    return mNative->resizable;
}
void Listbox::SetColumnsResizable(bool v) {
    mNative->resizable = v;
    mNative->view->horizontalHeader()->setSectionResizeMode(v ? QHeaderView::Interactive
                                                              : QHeaderView::Fixed);
}

int64_t Listbox::RowCount() const {
    return int64_t(mStore->rows.size());
}

void Listbox::AddRow(const std::vector<std::string>& texts) {
    mStore->Append(texts, size_t(mNative->columns));
    mLastIndex = int64_t(mStore->rows.size()) - 1;
    mNative->QueueFlush();
}

void Listbox::RemoveRow(int64_t row) {
    if (row < 0 || row >= RowCount())
        return;
    EndEditing(true);
    mNative->Flush();
    bool dropped = row == mSelected;
    mNative->syncingSelection = true;
    mNative->model->BeginRemove(int(row), int(row));
    mStore->Remove(row);
    mNative->announced = RowCount();
    mNative->model->EndRemove();
    mNative->syncingSelection = false;
    if (mLastIndex >= RowCount())
        mLastIndex = RowCount() - 1;
    if (dropped) {
        mSelected = -1;
        mNative->view->selectionModel()->clearSelection();
        Event_Change();
    } else if (mSelected > row) {
        --mSelected;
    }
}

void Listbox::DeleteAllRows() {
    EndEditing(false);
    mNative->syncingSelection = true;
    mNative->model->BeginReset();
    mStore->Clear();
    mNative->announced = 0;
    mNative->model->EndReset();
    mNative->syncingSelection = false;
    mLastIndex = -1;
    if (mSelected != -1) {
        mSelected = -1;
        Event_Change();
    }
}

std::string Listbox::Cell(int64_t row, int column) const {
    if (row < 0 || row >= RowCount())
        return {};
    return std::string(mStore->CellText(mStore->rows[size_t(row)], column));
}

std::string_view Listbox::CellView(int64_t row, int column) const {
    if (row < 0 || row >= RowCount())
        return {};
    return mStore->CellText(mStore->rows[size_t(row)], column);
}

void Listbox::SetCell(int64_t row, int column, const std::string& text) {
    if (row < 0 || row >= RowCount() || column < 0 || column >= mNative->columns)
        return;
    mStore->SetCell(row, column, text);
    if (row < mNative->announced)
        mNative->model->CellChanged(int(row), column);
}

std::vector<std::string> Listbox::RowTexts(int64_t row) const {
    std::vector<std::string> out;
    for (int c = 0; c < mNative->columns; ++c)
        out.push_back(Cell(row, c));
    return out;
}

Variant Listbox::RowTag(int64_t row) const {
    if (row < 0 || row >= RowCount())
        return {};
    switch (mStore->rows[size_t(row)].tagKind) {
    case kIntTag:
        return Variant(static_cast<long long>(mStore->IntTag(mStore->rows[size_t(row)])));
    case kObjectTag: {
        auto it = mStore->objectTags.find(row);
        return it == mStore->objectTags.end() ? Variant() : it->second;
    }
    default:
        return {};
    }
}

void Listbox::SetRowTag(int64_t row, const Variant& tag) {
    if (tag.GetType() == Variant::Type::Int64 || tag.GetType() == Variant::Type::Int32) {
        SetRowIntegerTag(row, tag.Int64Value());
        return;
    }
    if (row < 0 || row >= RowCount())
        return;
    ++mStore->changes;
    if (mStore->rows[size_t(row)].tagKind == kObjectTag)
        mStore->objectTags.erase(row);
    if (tag.IsNil()) {
        mStore->Retag(size_t(row), kNoTag, 0);
    } else {
        mStore->Retag(size_t(row), kObjectTag, 0);
        mStore->objectTags[row] = tag;
    }
}

void Listbox::SetRowIntegerTag(int64_t row, int64_t tag) {
    if (row < 0 || row >= RowCount())
        return;
    ++mStore->changes;
    if (mStore->rows[size_t(row)].tagKind == kObjectTag)
        mStore->objectTags.erase(row);
    mStore->Retag(size_t(row), kIntTag, tag);
}

bool Listbox::HasRowTag(int64_t row) const {
    return row >= 0 && row < RowCount() && mStore->rows[size_t(row)].tagKind != kNoTag;
}

Variant Listbox::CellTag(int64_t row, int column) {
    auto it = mStore->cellTags.find(row);
    if (it == mStore->cellTags.end())
        return {};
    auto c = it->second.find(column);
    return c == it->second.end() ? Variant() : c->second;
}

void Listbox::SetCellTag(int64_t row, int column, const Variant& tag) {
    if (row < 0 || row >= RowCount() || column < 0 || column >= mNative->columns)
        return;
    ++mStore->changes;
    if (tag.IsNil()) {
        auto it = mStore->cellTags.find(row);
        if (it != mStore->cellTags.end()) {
            it->second.erase(column);
            if (it->second.empty())
                mStore->cellTags.erase(it);
        }
        return;
    }
    mStore->cellTags[row][column] = tag;
}

void Listbox::SetListIndex(int64_t row) {
    if (row < -1 || row >= RowCount())
        row = -1;
    if (row == mSelected)
        return;
    mNative->Flush();
    mSelected = row;
    mNative->syncingSelection = true;
    QItemSelectionModel* sm = mNative->view->selectionModel();
    if (row < 0) {
        sm->clearSelection();
    } else {
        if (mNative->cellSelection) {
            // The whole row, the cursor staying in its column.
            QModelIndex i = mNative->model->index(int(row), std::max(0, CursorColumn()));
            sm->setCurrentIndex(i, QItemSelectionModel::NoUpdate);
            sm->select(i, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        } else {
            QModelIndex i = mNative->model->index(int(row), 0);
            sm->setCurrentIndex(i, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        }
    }
    mNative->syncingSelection = false;
    mNative->view->viewport()->update();
    Event_Change();
}

int64_t Listbox::ScrollPosition() const {
    return mNative->view->verticalScrollBar()->value();
}

void Listbox::SetScrollPosition(int64_t row) {
    mNative->Flush();
    mNative->view->Relayout();
    mNative->view->verticalScrollBar()->setValue(int(row));
}

int Listbox::RowHeight() const {
    return mNative->rowHeight;
}

void Listbox::SetRowHeight(int pixels) {
    mNative->rowHeight = std::max(1, pixels);
    QHeaderView* v = mNative->view->verticalHeader();
    v->setMinimumSectionSize(1);
    v->setDefaultSectionSize(mNative->rowHeight);
}

void Listbox::EditCell(int64_t row, int column) {
    if (row < 0 || row >= RowCount() || column < 0 || column >= mNative->columns)
        return;
    EndEditing(true);
    mNative->Flush();
    QModelIndex i = mNative->model->index(int(row), column);
    mNative->view->scrollTo(i);
    mNative->view->edit(i);
    ListDelegate* d = mNative->delegate;
    d->nextHasText = false;
    d->nextText.clear();
    d->nextReadOnly = false;
    d->nextPlaceholder.clear();
    if (QLineEdit* e = mNative->delegate->editor.data()) {
        e->setFocus(Qt::OtherFocusReason);
        e->selectAll();
    }
}

void Listbox::EditCellShowing(int64_t row, int column, const std::string& text, bool readOnly,
                              const std::string& placeholder) {
    if (row < 0 || row >= RowCount() || column < 0 || column >= mNative->columns)
        return;
    // The open edit ends first, with its own options.
    EndEditing(true);
    ListDelegate* d = mNative->delegate;
    d->nextHasText = true;
    d->nextText = QtSupport::ToQ(text);
    d->nextReadOnly = readOnly;
    d->nextPlaceholder = QtSupport::ToQ(placeholder);
    EditCell(row, column);
}

bool Listbox::IsEditorReadOnly() const {
    QLineEdit* e = mNative->delegate->editor.data();
    return e && e->isReadOnly();
}

bool Listbox::EditChangedCell() const {
    return mNative->delegate->lastChanged;
}

bool Listbox::IsEditing() const {
    return mNative->delegate->editor.data() != nullptr;
}
QWidget* Listbox::NativeCellEditor() const {
    return mNative->delegate->editor.data();
}
int64_t Listbox::EditingRow() const {
    return IsEditing() ? mNative->delegate->row : -1;
}
int Listbox::EditingColumn() const {
    return IsEditing() ? mNative->delegate->column : -1;
}

void Listbox::EndEditing(bool keep) {
    mNative->delegate->End(keep);
}

void Listbox::CellBounds(int64_t row, int column, int& x, int& y, int& width, int& height) const {
    x = y = width = height = 0;
    if (row < 0 || row >= RowCount() || column < 0 || column >= mNative->columns)
        return;
    mNative->Flush();
    QRect r = mNative->view->visualRect(mNative->model->index(int(row), column));
    if (!r.isValid())
        return;
    QPoint p = mNative->view->viewport()->mapTo(mNative->view, r.topLeft());
    x = p.x();
    y = p.y();
    width = r.width();
    height = r.height();
}

size_t Listbox::MemoryUsed() const {
    size_t bytes = mStore->rows.capacity() * sizeof(Store::Row);
    for (size_t s : mStore->chunkSizes)
        bytes += s;
    bytes += mStore->objectTags.size() * (sizeof(Variant) + 32);
    for (auto& [r, cells] : mStore->cellTags)
        bytes += 64 + cells.size() * (sizeof(Variant) + 32);
    return bytes;
}

void Listbox::AddStyledRow(const std::vector<std::string>& texts,
                           const std::vector<uint8_t>& styles,
                           const std::vector<std::string>& exact) {
    std::vector<StyledCell> cells(texts.size());
    for (size_t i = 0; i < texts.size(); ++i) {
        cells[i].text = texts[i];
        cells[i].style = i < styles.size() ? uint8_t(styles[i] & 0x7F) : 0;
        cells[i].hasExact = i < exact.size();
        if (cells[i].hasExact)
            cells[i].exact = exact[i];
    }
    AddStyledCells(cells.data(), cells.size());
}

void Listbox::AddStyledCells(const StyledCell* cells, size_t count) {
    AddCells(cells, count, kNoTag, 0);
}

void Listbox::AddStyledCells(const StyledCell* cells, size_t count, int64_t tag) {
    AddCells(cells, count, kIntTag, tag);
}

void Listbox::AddCells(const StyledCell* cells, size_t count, uint8_t tagKind, int64_t tag) {
    const size_t n = std::min(count, size_t(mNative->columns));
    // Each cell's style byte, with kHasExact where the cell keeps an exact
    // text of its own. An exact text that is the cell's text itself (a real
    // shown with every digit) is told apart without comparing the bytes.
    std::vector<uint8_t>& bytes = mStore->styleBytes;
    if (bytes.size() < n)
        bytes.resize(n);
    bool any = false;
    const uint64_t zigzag = ZigZag(tag);
    size_t size = (tagKind == kIntTag ? VarintSize(zigzag) : 0) + VarintSize(n);
    for (size_t i = 0; i < n; ++i) {
        const StyledCell& c = cells[i];
        const bool keep =
            c.hasExact && (c.style == StyleBlob ||
                           (!(c.exact.data() == c.text.data() && c.exact.size() == c.text.size()) &&
                            c.exact != c.text));
        bytes[i] = uint8_t(c.style | (keep ? Store::kHasExact : 0));
        size += VarintSize(c.text.size()) + c.text.size();
        if (keep)
            size += VarintSize(c.exact.size()) + c.exact.size();
        any = any || bytes[i] != 0;
    }
    const uint8_t styles = any ? mStore->PatternOf(bytes.data(), n) : 0;
    if (styles == Store::kOwnStyles)
        size += n;
    // Written in place: a load of a million rows copies each text once.
    Store::Row row;
    char* p = mStore->Reserve(size, row);
    [[maybe_unused]] const char* const begin = p;
    if (tagKind == kIntTag)
        PutVarint(p, zigzag);
    PutVarint(p, n);
    for (size_t i = 0; i < n; ++i) {
        const std::string_view t = cells[i].text;
        PutVarint(p, t.size());
        ListboxStorage::CopyBytes(p, t.data(), t.size());
        p += t.size();
    }
    for (size_t i = 0; styles && i < n; ++i) {
        if (styles == Store::kOwnStyles)
            *p++ = char(bytes[i]);
        if (bytes[i] & Store::kHasExact) {
            const std::string_view e = cells[i].exact;
            PutVarint(p, e.size());
            ListboxStorage::CopyBytes(p, e.data(), e.size());
            p += e.size();
        }
    }
    ORV_ASSERT(size_t(p - begin) == size, "a row's copy fills the room reserved for it");
    row.tagKind = tagKind & 3;
    row.styles = styles;
    mStore->rows.push_back(row);
    mLastIndex = int64_t(mStore->rows.size()) - 1;
    mNative->QueueFlush();
}

uint8_t Listbox::CellStyle(int64_t row, int column) const {
    if (row < 0 || row >= RowCount())
        return StylePlain;
    return mStore->CellStyleOf(size_t(row), column, nullptr);
}

std::string_view Listbox::CellExactView(int64_t row, int column) const {
    if (row < 0 || row >= RowCount())
        return {};
    std::string_view exact;
    mStore->CellStyleOf(size_t(row), column, &exact);
    if (exact.data())
        return exact;
    return CellView(row, column);
}

void Listbox::SetStyledCell(int64_t row, int column, const std::string& text, uint8_t style,
                            const std::string& exact) {
    if (row < 0 || row >= RowCount() || column < 0 || column >= mNative->columns)
        return;
    style &= 0x7F;
    const bool keep = exact != text || style == StyleBlob;
    mStore->SetStyledCell(row, column, text, style, keep ? &exact : nullptr);
    if (row < mNative->announced)
        mNative->model->CellChanged(int(row), column);
}

// A new order of the rows' records, made apart from the list and taken in
// by Swap.
struct Listbox::Reordered {
    ListboxStorage::BlockArray<Store::Row> rows;

    // False when order is no permutation of the store's rows.
    bool Make(const Store& store, const std::vector<int64_t>& order, bool yield) {
        const size_t n = store.rows.size();
        if (order.size() != n)
            return false;
        LargeVector<uint8_t> seen(n, 0);
        for (size_t i = 0; i < n; ++i) {
            const int64_t from = order[i];
            if (from < 0 || size_t(from) >= n || seen[size_t(from)])
                return false;
            seen[size_t(from)] = 1;
            rows.push_back(store.rows[size_t(from)]);
            if (yield)
                Cooperative::YieldPoint();
        }
        return true;
    }
};

void Listbox::PutInOrder(Reordered& r, const std::vector<int64_t>& order) {
    ORV_ASSERT(r.rows.size() == mStore->rows.size() && order.size() == r.rows.size(),
               "a new order holds every row once");
    std::swap(mStore->rows, r.rows);
    ++mStore->changes;
    // The sparse tables follow their rows.
    if (!mStore->objectTags.empty() || !mStore->cellTags.empty()) {
        LargeVector<int64_t> placeOf(order.size());
        for (size_t i = 0; i < order.size(); ++i)
            placeOf[size_t(order[i])] = int64_t(i);
        std::unordered_map<int64_t, Variant> tags;
        for (auto& [k, v] : mStore->objectTags) {
            ORV_ASSERT(k >= 0 && size_t(k) < order.size(), "a row's tag is kept by its row");
            tags.emplace(placeOf[size_t(k)], std::move(v));
        }
        mStore->objectTags.swap(tags);
        std::unordered_map<int64_t, std::unordered_map<int, Variant>> cells;
        for (auto& [k, v] : mStore->cellTags) {
            ORV_ASSERT(k >= 0 && size_t(k) < order.size(), "a cell's tag is kept by its row");
            cells.emplace(placeOf[size_t(k)], std::move(v));
        }
        mStore->cellTags.swap(cells);
    }
    mNative->syncingSelection = true;
    mNative->view->selectionModel()->clear();
    mNative->syncingSelection = false;
    // As many rows as before, each with other contents: the view repaints,
    // with no per-row work as a reset of the model would do.
    if (mNative->announced > 0)
        mNative->model->AllChanged();
    if (mSelected != -1) {
        mSelected = -1;
        Event_Change();
    }
}

void Listbox::ReorderRows(const std::vector<int64_t>& order) {
    Reordered r;
    if (!r.Make(*mStore, order, false))
        return;
    EndEditing(true);
    mNative->Flush();
    PutInOrder(r, order);
}

bool Listbox::ReorderRowsYielding(const std::vector<int64_t>& order) {
    for (;;) {
        const uint64_t changes = mStore->changes;
        Reordered r;
        if (!r.Make(*mStore, order, true))
            return false;
        if (changes != mStore->changes)
            continue; // the rows changed at a yield: made again from them
        EndEditing(true);
        if (changes != mStore->changes)
            continue; // the edit that ended changed a row
        mNative->Flush();
        PutInOrder(r, order);
        return true;
    }
}

Listbox::TextsKept::TextsKept(Listbox& list) : mStore(list.mStore.get()) {
    ++mStore->keepers;
}

Listbox::TextsKept::~TextsKept() {
    if (--mStore->keepers == 0)
        std::vector<ListboxStorage::Block>().swap(mStore->retired);
}

uint64_t Listbox::ChangeCount() const {
    return mStore->changes;
}

bool Listbox::CellSelection() const {
    return mNative->cellSelection;
}

void Listbox::SetCellSelection(bool v) {
    mNative->cellSelection = v;
    mNative->view->setSelectionBehavior(v ? QAbstractItemView::SelectItems
                                          : QAbstractItemView::SelectRows);
    mNative->view->setSelectionMode(v ? QAbstractItemView::ExtendedSelection
                                      : QAbstractItemView::SingleSelection);
}

int Listbox::CursorColumn() const {
    QModelIndex cur = mNative->view->selectionModel()->currentIndex();
    return cur.isValid() ? cur.column() : -1;
}

void Listbox::SetCursor(int64_t row, int column) {
    if (row < 0 || row >= RowCount() || column < 0 || column >= mNative->columns)
        return;
    mNative->Flush();
    QModelIndex i = mNative->model->index(int(row), column);
    mNative->view->selectionModel()->setCurrentIndex(i, mNative->cellSelection
                                                            ? QItemSelectionModel::ClearAndSelect
                                                            : QItemSelectionModel::ClearAndSelect |
                                                                  QItemSelectionModel::Rows);
    mNative->view->scrollTo(i);
    mNative->view->viewport()->update();
}

bool Listbox::IsCellSelected(int64_t row, int column) const {
    if (row < 0 || row >= RowCount() || column < 0 || column >= mNative->columns)
        return false;
    mNative->Flush();
    return mNative->ShownSelected(row, column);
}

std::vector<int64_t> Listbox::SelectedRows() const {
    std::vector<int64_t> out;
    if (!mNative->cellSelection) {
        if (mSelected >= 0)
            out.push_back(mSelected);
        return out;
    }
    for (const QItemSelectionRange& r : mNative->view->selectionModel()->selection())
        for (int i = r.top(); i <= r.bottom(); ++i)
            out.push_back(i);
    std::sort(out.begin(), out.end());
    out.erase(std::unique(out.begin(), out.end()), out.end());
    return out;
}

std::vector<int> Listbox::SelectedColumns() const {
    std::vector<int> out;
    if (!mNative->cellSelection) {
        if (mSelected >= 0)
            for (int c = 0; c < mNative->columns; ++c)
                out.push_back(c);
        return out;
    }
    for (const QItemSelectionRange& r : mNative->view->selectionModel()->selection())
        for (int i = r.left(); i <= r.right(); ++i)
            out.push_back(i);
    std::sort(out.begin(), out.end());
    out.erase(std::unique(out.begin(), out.end()), out.end());
    return out;
}

void Listbox::SelectBlock(int64_t row1, int column1, int64_t row2, int column2, bool extend) {
    if (!mNative->cellSelection)
        return;
    const int64_t last = RowCount() - 1;
    const int lastColumn = mNative->columns - 1;
    if (last < 0 || lastColumn < 0)
        return;
    auto clampRow = [&](int64_t r) { return int(std::clamp<int64_t>(r, 0, last)); };
    auto clampColumn = [&](int c) { return std::clamp(c, 0, lastColumn); };
    mNative->Flush();
    QItemSelection block(mNative->model->index(clampRow(row1), clampColumn(column1)),
                         mNative->model->index(clampRow(row2), clampColumn(column2)));
    QItemSelectionModel* sm = mNative->view->selectionModel();
    sm->setCurrentIndex(mNative->model->index(clampRow(row2), clampColumn(column2)),
                        QItemSelectionModel::NoUpdate);
    sm->select(block, extend ? QItemSelectionModel::Select : QItemSelectionModel::ClearAndSelect);
    mNative->view->viewport()->update();
}

void Listbox::SetFilterRow(bool shown) {
    mNative->header->SetShown(shown);
    mNative->view->Relayout();
    mNative->header->PlaceFields();
}

bool Listbox::HasFilterRow() const {
    return mNative->header->Shown();
}

std::string Listbox::FilterText(int column) const {
    QLineEdit* e = mNative->header->Field(column);
    return e ? QtSupport::FromQ(e->text()) : std::string();
}

void Listbox::SetFilterText(int column, const std::string& text) {
    if (QLineEdit* e = mNative->header->Field(column))
        e->setText(QtSupport::ToQ(text));
}

QWidget* Listbox::NativeFilterField(int column) const {
    return mNative->header->Field(column);
}

void Listbox::SetHeadingsClickable(bool v) {
    mNative->view->horizontalHeader()->setSectionsClickable(v);
}

void Listbox::SetSortMark(int column, int direction) {
    mNative->sortColumn = column;
    mNative->sortDirection = column < 0 ? 0 : (direction > 0 ? 1 : direction < 0 ? -1 : 0);
    mNative->ApplySortMark();
}

int Listbox::SortMarkColumn() const {
    return mNative->sortDirection != 0 ? mNative->sortColumn : -1;
}

int Listbox::SortMarkDirection() const {
    return mNative->sortDirection;
}

void Listbox::HeadingBounds(int column, int& x, int& y, int& width, int& height) const {
    x = y = width = height = 0;
    QHeaderView* h = mNative->view->horizontalHeader();
    if (column < 0 || column >= mNative->columns || h->isHidden())
        return;
    QPoint p = h->mapTo(mNative->view, QPoint(h->sectionViewportPosition(column), 0));
    x = p.x();
    y = p.y();
    width = h->sectionSize(column);
    height = h->height();
}

Color Listbox::MissingValueColor() {
    return Color(0x80, 0x80, 0x80);
}

Color Listbox::HighlightColor() {
    return Color(0x33, 0x66, 0xcc);
}
Color Listbox::HighlightTextColor() {
    return Color(0xff, 0xff, 0xff);
}

bool Listbox::ApplySetting(const std::string& name, const Layout::Value& value) {
    auto is = [&](const char* n) { return Text::EqualsIgnoreCase(name, n); };
    if (is("ColumnCount"))
        SetColumnCount(int(Layout::AsInt(value)));
    else if (is("ColumnWidths"))
        SetColumnWidths(Layout::AsString(value));
    else if (is("HasHeading"))
        SetHasHeading(Layout::AsBool(value));
    else if (is("InitialValue")) {
        std::vector<std::string> parts = Text::Split(Layout::AsString(value), "\t");
        for (int i = 0; i < int(parts.size()) && i < ColumnCount(); ++i)
            SetHeading(i, parts[size_t(i)]);
    } else if (is("ColumnsResizable"))
        SetColumnsResizable(Layout::AsBool(value));
    else if (is("DefaultRowHeight")) {
        int64_t h = Layout::AsInt(value);
        if (h > 0)
            SetRowHeight(int(h));
    } else if (is("ScrollBarHorizontal"))
        mNative->view->setHorizontalScrollBarPolicy(Layout::AsBool(value) ? Qt::ScrollBarAsNeeded
                                                                          : Qt::ScrollBarAlwaysOff);
    else if (is("ScrollBarVertical"))
        mNative->view->setVerticalScrollBarPolicy(Layout::AsBool(value) ? Qt::ScrollBarAsNeeded
                                                                        : Qt::ScrollBarAlwaysOff);
    else if (is("Border"))
        mNative->view->setFrameShape(Layout::AsBool(value) ? QFrame::StyledPanel : QFrame::NoFrame);
    else if (is("RequiresSelection") || is("GridLinesHorizontal") || is("GridLinesVertical") ||
             is("SelectionType") || is("EnableDrag") || is("EnableDragReorder") ||
             is("Hierarchical") || is("SortedColumn") || is("UseFocusRing") ||
             is("AutoHideScrollbars"))
        return true; // single selection, no dragging, no sorting: nothing to change
    else if (ControlFont::Apply(NativeWidget(), name, value))
        return true;
    else
        return Control::ApplySetting(name, value);
    return true;
}

bool Listbox::DrawnSelected(int64_t row, int column) const {
    return mNative->ShownSelected(row, column);
}
