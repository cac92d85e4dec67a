#pragma once
// The compact form of a line's coloured runs, and the list of segments
// built from it on demand.
//
// A highlighted line mostly stays off screen, so its runs are kept packed:
// a style index and a length per run (the offset follows from the run
// before), one byte for most runs, in one byte string per line. The style
// records (kind, colours, font styles) are shared by every line and editor
// in one table that only grows. Segment objects are made from the packed
// runs when something asks for a line's words (drawing, measuring, the
// caret), and then kept until the line is coloured again.
//
// Packed runs: a count, then per run one of
//   b < 0xF0            style b >> 4, length (b & 0xF) + 1, at the offset
//                        where the run before ended;
//   0xF0 style length   (varints) at that offset;
//   0xF1 offset style length (varints) anywhere.
// Varints are 7 bits a byte, low bits first, the high bit set on all but
// the last byte.
#include "editor/text/TextSegment.h"
#include "platform/Variant.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class HighlightContext;
using HighlightContextPtr = std::shared_ptr<HighlightContext>;
class DocumentSymbol;
using DocumentSymbolPtr = std::shared_ptr<DocumentSymbol>;

// What a run looks like; equal records share one index.
struct SegmentStyle {
    int64_t Type = TextSegment::kTypeText;
    Color TextColor;
    Color BackColor;
    bool Bold = false;
    bool Italic = false;
    bool Underline = false;
    bool operator==(const SegmentStyle&) const = default;
};

namespace SegmentStyles {
// The index of the record equal to style, added when there is none yet.
// Safe from any thread.
uint32_t Intern(const SegmentStyle& style);
// The record of an index Intern answered.
const SegmentStyle& At(uint32_t index);
} // namespace SegmentStyles

// What a definition makes of one line: plain runs (packable) or, from a
// definition that hands out its own segment objects, those objects; and
// the placeholders. Reused from line to line so its arrays keep their room.
class LineRuns {
public:
    void Clear();
    void Add(int64_t offset, int64_t length, const SegmentStyle& style);
    // The same for a style SegmentStyles::Intern answered (a caller that
    // keeps the indices of its styles saves finding them per run). The run
    // is packed as it comes (see above): most take one byte.
    [[gnu::always_inline]] void AddStyled(int64_t offset, int64_t length, uint32_t style) {
        if (offset == mNext && length >= 1 && length <= 16 && style < 15) {
            mLastStart = mBody.size();
            mNextBeforeLast = mNext;
            mBody.push_back(char(uint8_t((style << 4) | uint32_t(length - 1))));
            mNext = offset + length;
            ++mCount;
        } else {
            AddStyledSlow(offset, length, style);
        }
    }
    // A placeholder: a segment of its own and one of the placeholders.
    void AddPlaceholder(const TextPlaceholderPtr& placeholder);
    // Takes over the segment objects a definition made (placeholders are
    // then only what AddPlaceholder or the caller adds to Placeholders).
    void SetObjects(std::vector<TextSegmentPtr>&& segments);
    // Drops the last run or segment.
    void PopBack();
    bool Empty() const;
    // True when the runs can be kept packed: plain runs, no placeholder.
    bool Packable() const { return !mUsesObjects && Placeholders.empty(); }
    // The packed runs (see above); Packable must hold.
    void Pack(std::string& out) const;
    // The same as Pack's, in two parts: the number of runs and the bytes
    // that follow it.
    size_t RunCount() const { return mCount; }
    std::string_view PackedBody() const { return std::string_view(mBody.data(), mBody.size()); }
    // Segment objects in order, placeholders included.
    void MakeSegments(std::vector<TextSegmentPtr>& out) const;

    std::vector<TextPlaceholderPtr> Placeholders;

private:
    void AddStyledSlow(int64_t offset, int64_t length, uint32_t style);
    // Finds where the last run's bytes start and where the run before it
    // ended (after a PopBack has used up what was kept of them).
    void FindLastRun();

    struct CachedStyle {
        SegmentStyle style;
        uint32_t index = UINT32_MAX;
    };
    static constexpr size_t kStyleCacheSize = 32;
    CachedStyle mStyleCache[kStyleCacheSize];
    // The packed runs without their count (a vector, whose appends inline);
    // the count; where the last run ended (a run that starts there needs no
    // offset).
    std::vector<char> mBody;
    size_t mCount = 0;
    int64_t mNext = 0;
    // Where the last run's bytes start and the end of the run before it,
    // for PopBack; npos when not known.
    size_t mLastStart = std::string::npos;
    int64_t mNextBeforeLast = 0;
    // Per placeholder: the number of runs before it.
    std::vector<size_t> mPlaceholderAt;
    std::vector<TextSegmentPtr> mObjects;
    bool mUsesObjects = false;
};

namespace PackedRuns {
// The number of runs in a packed string.
size_t Count(const std::string& packed);
// Segment objects of the packed runs, appended to out.
void Unpack(const std::string& packed, std::vector<TextSegmentPtr>& out);
} // namespace PackedRuns

// A line's segments (TextLine::words): used like a vector of segment
// pointers. It holds either the objects or the packed runs; any access to
// an element makes the objects (once) from the packed runs.
class SegmentList {
public:
    using value_type = TextSegmentPtr;
    using iterator = std::vector<TextSegmentPtr>::iterator;
    using const_iterator = std::vector<TextSegmentPtr>::const_iterator;

    size_t size() const { return mPacked.empty() ? mItems.size() : mPackedCount; }
    bool empty() const { return size() == 0; }
    void clear();
    void push_back(const TextSegmentPtr& segment) { Items().push_back(segment); }
    void pop_back() { Items().pop_back(); }
    TextSegmentPtr& operator[](size_t i) { return Items()[i]; }
    const TextSegmentPtr& operator[](size_t i) const { return Items()[i]; }
    TextSegmentPtr& front() { return Items().front(); }
    const TextSegmentPtr& front() const { return Items().front(); }
    TextSegmentPtr& back() { return Items().back(); }
    const TextSegmentPtr& back() const { return Items().back(); }
    iterator begin() { return Items().begin(); }
    iterator end() { return Items().end(); }
    const_iterator begin() const { return Items().begin(); }
    const_iterator end() const { return Items().end(); }

    // Replaces the segments with packed runs (see PackedRuns).
    void SetPacked(std::string&& packed);
    // Whether the segments are still only packed (no objects made).
    bool IsPacked() const { return !mPacked.empty(); }
    // The packed runs, moved out (the list is then empty); empty when the
    // list holds objects.
    std::string TakePacked();
    // The objects, made from the packed runs when needed.
    std::vector<TextSegmentPtr>& Items() const;

private:
    mutable std::vector<TextSegmentPtr> mItems;
    mutable std::string mPacked;
    mutable size_t mPackedCount = 0;
};

// The colours of the lines of a table that have no line object yet: per
// line the packed runs, whether it was coloured, the context open at its
// end and the symbols found in it, all in one pool for the whole text. A
// line coloured again gets a new entry at the pool's end; the pool is
// compacted when more than half of it is no longer used.
//
// An entry: its size, then flags (bit 0 coloured, bit 1 symbols follow,
// the rest the context's number), then the symbols when there are any (a
// count, then per symbol its name's size and bytes, its offset and its
// type's number), then the runs in the table's own form (see the .cpp: most
// runs take a byte, a single space after a run none). Varints throughout.
class LineColourTable {
public:
    void Clear();
    // Lines inserted at index (without colours) or erased.
    void Insert(size_t index, size_t count);
    void Erase(size_t first, size_t endBefore);
    // Makes room for a text of that many lines (before colouring it).
    void Reserve(size_t lines);
    // Sets or replaces line index's colours.
    void Set(size_t index, const HighlightContextPtr& context, bool highlighted,
             const std::string& packed);
    // The same with the packed runs of runs (Packable must hold), copied
    // into the pool once, and the line's symbols (KeepsSymbols must hold).
    void Set(size_t index, const HighlightContextPtr& context, bool highlighted,
             const LineRuns& runs, const DictionaryPtr& symbols = nullptr);
    // Whether symbols, as a definition's scan answers them (DocumentSymbol
    // values under their names), can be kept in the table.
    static bool KeepsSymbols(const DictionaryPtr& symbols);
    // Takes line index's colours out of the table; false when it has none.
    // symbols is made anew as the scan made it (none when there were none).
    bool Take(size_t index, HighlightContextPtr& context, bool& highlighted, std::string& packed,
              DictionaryPtr& symbols);
    bool Has(size_t index) const { return index < mAt.size() && mAt[index] != 0; }
    bool Highlighted(size_t index) const;
    HighlightContextPtr Context(size_t index) const;
    bool HasSymbols(size_t index) const;
    // Copies of line index's symbols, base added to their offsets.
    void AppendSymbols(size_t index, int64_t base, std::vector<DocumentSymbolPtr>& out) const;
    // Forgets every line's symbols (their colours stay).
    void DropSymbols();
    // The bytes of pool the table holds (for tests and benchmarks).
    size_t PoolSize() const { return mPool.size(); }

private:
    struct Entry {
        size_t context = 0;
        bool highlighted = false;
        const uint8_t* symbols = nullptr;
        const uint8_t* runs = nullptr;
        size_t runsSize = 0;
    };
    Entry Read(size_t index) const;
    void Drop(size_t index);
    // Puts a new entry for line index at the pool's end, of the symbols and
    // the runs as they are stored (either may be empty).
    void Put(size_t index, const HighlightContextPtr& context, bool highlighted,
             std::string_view symbols, std::string_view runs);
    // The table's form of count runs packed as LineRuns packs them, into
    // Encoded(); and back, into packed (with its count).
    void EncodeRuns(const uint8_t* body, size_t count);
    void DecodeRuns(const uint8_t* p, const uint8_t* end, std::string& packed) const;
    // The table's number of a shared style, given on first use.
    uint32_t LocalStyle(uint32_t style);
    void Compact();
    size_t ContextIndex(const HighlightContextPtr& context);
    size_t TypeIndex(const std::string& type);
    // Calls f(name, offset, type) per symbol stored at p; answers where
    // the symbols end.
    template <typename F> const uint8_t* ForEachSymbol(const uint8_t* p, F&& f) const;

    // Per line: 0 for none, else 1 + the entry's position in the pool.
    std::vector<uint32_t> mAt;
    std::vector<uint8_t> mPool;
    size_t mLive = 0;
    // The contexts the entries name (index 1 on; 0 stands for none), and
    // the symbol types.
    std::vector<HighlightContextPtr> mContexts;
    std::vector<std::string> mTypes;
    // The shared styles by the table's number, the table's number + 1 by
    // shared style (0: none yet), and the number of the space style that a
    // run may carry (-1 until one is met).
    std::vector<uint32_t> mPalette;
    std::vector<uint32_t> mLocalOf;
    int64_t mSpace = -1;
    std::string mSymbolScratch;
    // What EncodeRuns wrote last, in room kept from line to line.
    std::unique_ptr<uint8_t[]> mEncoded;
    size_t mEncodedRoom = 0;
    size_t mEncodedSize = 0;
    std::string_view Encoded() const {
        return {reinterpret_cast<const char*>(mEncoded.get()), mEncodedSize};
    }
};
