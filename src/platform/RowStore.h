#pragma once
// RowStore: the rows of a grid, a million of them cheaply. No object is made
// per row or cell: each row is one record of eight bytes naming where its
// copy lies in a shared character store, and a row's copy holds, side by
// side, its integer tag when it has one, a count of cells (left out where
// the row's style pattern tells it), then each cell (the numbers as
// variable-length integers).
//
// Cells: a text cell is its length and bytes. A cell given as its value
// (StyledCell::Held) is kept as SQLite hands it: a NULL takes no byte, an
// integer its variable-length form (none when it is the row's integer tag,
// as a table's rowid column is), a real its eight bytes (four when a float
// holds it exactly). Its texts are made when they are read, exactly as a
// grid shows and exports such a value (an integer's digits, "NULL", a
// real's four decimals and its shortest exact text: NumberText).
//
// Rows are numbered from 0 in their order. Rewriting a row (a cell's new
// text, an integer tag of another length) appends a new copy and leaves the
// old one dead; the store is compacted when more than half of it is dead.
//
// Cell styles: a cell may carry a style byte (the list's CellStyle, below
// 0x40) and an exact text of its own that is not what it shows (a real's
// every digit, a BLOB's bytes). Rows share their style bytes as a pattern
// (a load's rows mostly have the same few, a held value's kind included),
// so a row keeps only the exact texts after its cells; a row whose styles
// no pattern holds keeps a style byte per cell before its cells. A row
// without styles costs nothing more.
//
// Tags: a row has none, an integer (kept in its copy), an object (a Variant
// in a sparse table keyed by row) or a mark (a flag without a value, in the
// row's record). Cell tags are Variants in a sparse table. The sparse
// tables follow their rows through removals and new orders.
//
// Memory: most of the cost of storing a million rows is the kernel
// supplying fresh pages as they are first written. The records sit in
// blocks that never move (a growing array would copy them all, into fresh
// memory, each time it doubled), and every block after a store's first, of
// the records and of the texts, comes from LargeMemory: huge pages, and
// blocks that another store let go.
//
// Views: a text or exact text given as a string_view stays valid until the
// store next changes; while a keeper lives (Keep/Release), the chunks that
// a compaction or Clear lets go are kept too, so such views stay readable.
// The text of a held value is made into one of kTextSlots slots of the
// store, taken in turn: its view stays valid until as many more such texts
// are made. Code that keeps many views at once (a sort) reads cells with
// Read, which gives a held value as its value. The store is used from one
// thread.
#include "platform/StyledCell.h"
#include "platform/Variant.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace RowStoreDetail {
// A block of memory from LargeMemory, given back to it.
struct FreeBlock {
    size_t size = 0;
    void operator()(char* p) const;
};
using Block = std::unique_ptr<char[], FreeBlock>;
Block NewBlock(size_t size);

// A row's record: where its copy starts, its tag's kind and its cells'
// styles (in the spare bits of the chunk's number), eight bytes in all.
struct Row {
    uint32_t chunk : 22 = 0;
    uint32_t tagKind : 2 = 0;
    // 0: plain; a pattern's number; or the row's own styles (255).
    uint32_t styles : 8 = 0;
    uint32_t offset = 0;
};
static_assert(sizeof(Row) == 8);

// An array of trivially copyable records in blocks that never move: the
// first of 64 KB, the others of 2 MB.
template <class T> class BlockArray {
    static constexpr size_t kFirst = (size_t(64) << 10) / sizeof(T);
    static constexpr size_t kPerBlock = (size_t(2) << 20) / sizeof(T);

public:
    size_t size() const { return mSize; }
    size_t capacity() const { return mCapacity; }
    T& operator[](size_t i) {
        return i < kFirst ? Of(mBlocks[0])[i]
                          : Of(mBlocks[1 + (i - kFirst) / kPerBlock])[(i - kFirst) % kPerBlock];
    }
    const T& operator[](size_t i) const { return const_cast<BlockArray&>(*this)[i]; }
    void push_back(const T& v) {
        if (mSize == mCapacity) [[unlikely]]
            Grow();
        (*this)[mSize++] = v;
    }
    // Moves the records after i down by one.
    void erase(size_t i);
    void release() {
        std::vector<Block>().swap(mBlocks);
        mSize = mCapacity = 0;
    }

private:
    void Grow() {
        mBlocks.push_back(NewBlock(mBlocks.empty() ? kFirst * sizeof(T) : kPerBlock * sizeof(T)));
        mCapacity += mBlocks.size() == 1 ? kFirst : kPerBlock;
    }
    static T* Of(const Block& b) { return reinterpret_cast<T*>(b.get()); }
    std::vector<Block> mBlocks;
    size_t mSize = 0;
    size_t mCapacity = 0;
};
} // namespace RowStoreDetail

class RowStore {
public:
    enum TagKind : uint8_t { NoTag = 0, IntegerTag = 1, ObjectTag = 2, MarkTag = 3 };
    // A cell being added (StyledCell.h); a BLOB's style is kBlobStyle.
    using Cell = StyledCell;
    static constexpr uint8_t kBlobStyle = 2;

    RowStore();
    ~RowStore();
    RowStore(const RowStore&) = delete;
    RowStore& operator=(const RowStore&) = delete;

    size_t Size() const { return mRows.size(); }

    // Appends a row of plain texts, at most `columns` of them.
    void Append(const std::vector<std::string>& texts, size_t columns);
    // Appends a row of styled cells, at most `columns` of them, with a tag
    // of kind NoTag, IntegerTag (tag its value) or MarkTag.
    void AppendCells(const Cell* cells, size_t count, size_t columns, TagKind kind, int64_t tag);

    // A cell's text; empty past the row's cells. Row r must be in the store.
    std::string_view Text(size_t r, int column) const;
    // A cell as the store holds it: a held value's kind and value (its
    // style too), else its text and style and its own exact text (data()
    // null when it has none). Row r must be in the store.
    struct Value {
        Cell::Held held = Cell::Held::Text;
        uint8_t style = 0;
        int64_t integer = 0;
        double real = 0;
        std::string_view text;
        std::string_view exact;
    };
    void Read(size_t r, int column, Value& out) const;
    // Makes the text (or with exact, the exact text) of a held value, as
    // Text and Style give it, into buf (at least kTextSlotSize bytes); its
    // length. A value of Held::Text makes nothing.
    static size_t HeldText(const Value& v, bool exact, char* buf);
    static constexpr size_t kTextSlots = 32;
    static constexpr size_t kTextSlotSize = 32;
    // A cell's style (0 when it has none) and, when exact is given, its own
    // exact text (left as it is when the cell has none).
    uint8_t Style(size_t r, int column, std::string_view* exact) const;
    // Writes a cell's text; the cell becomes plain.
    void SetText(size_t r, int column, std::string_view text);
    // Writes a cell's text and style, with the exact text when given.
    void SetStyled(size_t r, int column, std::string_view text, uint8_t style,
                   const std::string* exact);
    // Drops the cells (and cell tags) past the first `columns` of each row.
    void Truncate(size_t columns);
    void Remove(size_t r);
    void Clear();

    // Tags.
    TagKind Kind(size_t r) const { return TagKind(mRows[r].tagKind); }
    // The integer tag of a row of kind IntegerTag.
    int64_t IntegerValue(size_t r) const;
    // The object tag of a row of kind ObjectTag, or none.
    const Variant* ObjectValue(size_t r) const;
    // Gives the row a tag of the kind: NoTag, IntegerTag (with value) or
    // MarkTag. SetObject gives it an object tag.
    void SetTag(size_t r, TagKind kind, int64_t value = 0);
    void SetObject(size_t r, const Variant& tag);
    Variant CellTag(size_t r, int column) const;
    // A nil tag removes the cell's.
    void SetCellTag(size_t r, int column, const Variant& tag);

    // A new order of the rows, made apart from the store and taken in at
    // once: order[i] is the row that comes i-th.
    class Order {
        friend class RowStore;
        RowStoreDetail::BlockArray<RowStoreDetail::Row> mRows;
    };
    // False when order is no permutation of the rows. With yield, a yield
    // point after each row.
    bool MakeOrder(const std::vector<int64_t>& order, bool yield, Order& out) const;
    // Takes in an order made for the rows as they are now.
    void TakeOrder(Order& made, const std::vector<int64_t>& order);

    // Counts every change of the rows (texts, tags, order, removal), so
    // work that yields can tell whether the store changed meanwhile.
    uint64_t Changes() const { return mChanges; }
    void NoteChange() { ++mChanges; }
    // See Views above.
    void Keep() { ++mKeepers; }
    void Release();

    // Bytes held for the rows (texts, records, tags), for measurements.
    size_t MemoryUsed() const;

private:
    using Row = RowStoreDetail::Row;
    // A style byte: the style, kHeld for a value kept as itself, and
    // kHasExact for a text cell with an exact text of its own or kShort for
    // a held value in its short form (HeldForm).
    static constexpr uint8_t kHasExact = 0x80;
    static constexpr uint8_t kShort = 0x80;
    static constexpr uint8_t kHeld = 0x40;
    static constexpr uint8_t kStyleBits = 0x3F;
    static constexpr uint8_t kOwnStyles = 255;
    static bool HasExact(uint8_t b) { return (b & (kHeld | kHasExact)) == kHasExact; }
    struct HeldForm;
    struct Decoded;

    uint8_t PatternOf(const uint8_t* bytes, size_t n);
    void Retire(size_t bytes);
    char* Reserve(size_t size, Row& row);
    // Room for a copy of at most size bytes at the end of the last chunk;
    // Commit takes the first size bytes of it for a row.
    char* Room(size_t size);
    Row Commit(size_t size, uint8_t kind, uint8_t styles);
    void Write(Row& row, const std::string_view* texts, size_t n);
    const char* RawStart(const Row& row) const;
    const char* Start(const Row& row) const;
    int64_t IntTag(const Row& row) const;
    size_t EncodedSize(const char* start, uint8_t styles) const;
    // The row's count of cells, its style bytes (null for a plain row) and
    // where its first cell starts; CellsAt from p after the row's tag.
    const uint8_t* Cells(const Row& row, const char*& p, size_t& n) const;
    const uint8_t* CellsAt(uint8_t styles, const char*& p, size_t& n) const;
    // The row's integer tag zigzagged as its copy holds it (0 without).
    uint64_t TagBits(const Row& row) const;
    // Whether a cell of the row is its integer tag (kept as no byte).
    bool HasTagCells(const Row& row) const;
    // Past a cell of style byte b (0 in a plain row) at p.
    static void SkipCell(const char*& p, uint8_t b);
    // A held cell of style byte b at p, in a row of that tag.
    static void ReadHeld(const char* p, uint8_t b, uint64_t tagBits, Value& out);
    // The text of a held value into the next slot.
    std::string_view SlotText(const Value& v, bool exact) const;
    size_t RowSize(const Row& row) const;
    void Retag(size_t r, uint8_t kind, int64_t integer);
    void Decode(size_t r, Decoded& d) const;
    void Encode(size_t r, const Decoded& d, bool fresh);
    void CompactIfMostlyDead();
    void Compact();

    RowStoreDetail::BlockArray<Row> mRows;
    // The patterns, numbered from 1 (the first is none), and by their bytes.
    std::vector<std::string> mPatterns{std::string()};
    std::unordered_map<std::string, uint8_t> mPatternNumbers;
    uint8_t mLastPattern = 0;
    // The styles of the row added last (AppendCells).
    uint8_t mLastStyles = 0;
    std::string mPatternKey;
    std::vector<RowStoreDetail::Block> mChunks;
    std::vector<size_t> mChunkSizes;
    size_t mFill = 0; // used bytes of the last chunk
    size_t mLiveBytes = 0;
    size_t mDeadBytes = 0;
    std::unordered_map<int64_t, Variant> mObjectTags;
    // Cell tags by row, then column.
    std::unordered_map<int64_t, std::unordered_map<int, Variant>> mCellTags;
    uint64_t mChanges = 0;
    int mKeepers = 0;
    std::vector<RowStoreDetail::Block> mRetired;
    // The style bytes of the row being added (AppendCells).
    std::vector<uint8_t> mStyleBytes;
    // The texts of held values as they are read (see Views).
    mutable char mSlots[kTextSlots][kTextSlotSize];
    mutable unsigned mNextSlot = 0;
};
