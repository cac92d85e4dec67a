/*
 * Packs the coloured runs of text lines into bytes and turns them back into segment objects.
 * Styles are interned in one table shared by the process, so a run carries just a small index.
 * LineRuns gathers the runs of one line and Pack puts their count in front; SegmentList holds such
 * a string until Items is asked for objects. LineColourTable keeps the runs of many lines in a
 * single byte pool, re-encoded with style numbers of its own, and Take converts an entry back to
 * the packed form. Its Set methods encode into a scratch buffer that Put then copies into the
 * pool.
 */
#include "editor/text/LineRuns.h"

#include "editor/text/DocumentSymbol.h"
#include "editor/text/IHighlightDefinition.h"
#include "platform/Dictionary.h"
#include "platform/Exceptions.h"
#include "platform/Text.h"

#include <algorithm>
#include <atomic>
#include <mutex>

// ---- The shared style records ----
//
// Records live in blocks that never move, so At reads without a lock; a
// record is written before the count that publishes it.

namespace {

// Blocks of 256 records, 4096 of them at most, give room for 1,048,576 styles.
constexpr size_t kBlockBits = 8;
constexpr size_t kBlockSize = size_t(1) << kBlockBits;
constexpr size_t kMaxBlocks = 4096;

// The lock is for writers; readers rely on count. The array of block pointers has a fixed size, so
// adding a block moves nothing a reader may be looking at.
struct StyleTable {
    std::mutex lock;
    std::unique_ptr<SegmentStyle[]> blocks[kMaxBlocks];
    std::atomic<size_t> count{0};
};

// Allocated once and not destroyed, so style references stay valid while other statics are torn
// down at exit.
StyleTable& Styles() {
    static StyleTable* table = new StyleTable();
    return *table;
}

// Index 300 is slot 44 of block 1. There is no range check: the index must be below a count
// already published.
const SegmentStyle& Record(const StyleTable& t, size_t i) {
    return t.blocks[i >> kBlockBits][i & (kBlockSize - 1)];
}

// Seven bits per byte, lowest first, with the top bit set on every byte but the last: 300 becomes
// AC 02.
template <typename Bytes> void PutVarint(Bytes& out, uint64_t v) {
    while (v >= 0x80) {
        out.push_back(char(uint8_t(v | 0x80)));
        v >>= 7;
    }
    out.push_back(char(uint8_t(v)));
}

// Must agree with the writers byte for byte, since Put stores this as part of an entry's size. 127
// takes one byte, 128 two, and the largest value ten.
size_t VarintSize(uint64_t v) {
    size_t n = 1;
    for (; v >= 0x80; v >>= 7)
        ++n;
    return n;
}

// The caller provides the room, up to ten bytes, and goes on writing at the returned position.
uint8_t* WriteVarint(uint8_t* p, uint64_t v) {
    while (v >= 0x80) {
        *p++ = uint8_t(v | 0x80);
        v >>= 7;
    }
    *p++ = uint8_t(v);
    return p;
}

// Moves p past the number. Nothing but a byte without the top bit ends the loop, so p must stand
// at the start of a complete varint.
uint64_t GetVarint(const uint8_t*& p) {
    uint64_t v = 0;
    int shift = 0;
    while (*p & 0x80) {
        v |= uint64_t(*p++ & 0x7F) << shift;
        shift += 7;
    }
    v |= uint64_t(*p++) << shift;
    return v;
}

// One-byte runs keep the style in the high four bits, so styles 0 to 14 stay below these codes and
// style 15 has to use a long form.
constexpr uint8_t kNextRun = 0xF0;
constexpr uint8_t kRunAt = 0xF1;

// Calls f(offset, length, style) for each packed run.
template <typename F> void ForEachRun(const uint8_t* p, size_t count, F&& f) {
    // Runs normally follow one another, so the offset is the sum of the lengths so far; a stored
    // one replaces it after kRunAt.
    int64_t offset = 0;
    for (size_t k = 0; k < count; ++k) {
        const uint8_t b = *p++;
        uint64_t style = 0, length = 0;
        if (b < kNextRun) {
            // The byte 0x23 is style 2 with length 4. Lengths are stored less one so that 16 fits
            // in four bits.
            style = b >> 4;
            length = (b & 0x0F) + 1;
        } else {
            if (b == kRunAt)
                offset = int64_t(GetVarint(p));
            // The varints come in the order offset, style, length. AddStyledSlow, FindLastRun and
            // DecodeRuns depend on the same order.
            style = GetVarint(p);
            length = GetVarint(p);
        }
        f(offset, int64_t(length), uint32_t(style));
        offset += int64_t(length);
    }
}

TextSegmentPtr MakeSegment(int64_t offset, int64_t length, uint32_t style) {
    const SegmentStyle& s = SegmentStyles::At(style);
    return std::make_shared<TextSegment>(offset, length, s.Type, s.TextColor, s.BackColor, s.Bold,
                                         s.Italic, s.Underline);
}

} // namespace

// Equal styles get equal indexes. Most calls find their style in the first search, without the
// lock; the search is repeated under the lock because another thread may have added the same style
// in between.
uint32_t SegmentStyles::Intern(const SegmentStyle& style) {
    StyleTable& t = Styles();
    // Acquire pairs with the release store below: every record under this count is then fully
    // visible.
    size_t n = t.count.load(std::memory_order_acquire);
    for (size_t i = 0; i < n; ++i)
        if (Record(t, i) == style)
            return uint32_t(i);
    std::lock_guard<std::mutex> guard(t.lock);
    // Relaxed is enough here, as the count changes only under the lock now held.
    n = t.count.load(std::memory_order_relaxed);
    for (size_t i = 0; i < n; ++i)
        if (Record(t, i) == style)
            return uint32_t(i);
    if (n >= kMaxBlocks * kBlockSize)
        throw RuntimeException("Too many segment styles");
    auto& block = t.blocks[n >> kBlockBits];
    // A new block is needed whenever n reaches a multiple of 256.
    if (!block)
        block = std::make_unique<SegmentStyle[]>(kBlockSize);
    block[n & (kBlockSize - 1)] = style;
    // Stored last. Publishing the count earlier would let a reader without the lock see an
    // unwritten record or a null block.
    t.count.store(n + 1, std::memory_order_release);
    return uint32_t(n);
}

// The index must come from Intern. The reference stays valid because records are neither moved nor
// removed.
const SegmentStyle& SegmentStyles::At(uint32_t index) {
    return Record(Styles(), index);
}

// ---- LineRuns ----

void LineRuns::Clear() {
    // The style cache is left alone: its indexes point into the shared table and hold for the next
    // line too.
    mBody.clear();
    mCount = 0;
    mNext = 0;
    // npos means that the start of the last run is not known; PopBack then looks for it.
    mLastStart = std::string::npos;
    mPlaceholderAt.clear();
    mObjects.clear();
    Placeholders.clear();
    mUsesObjects = false;
}

void LineRuns::Add(int64_t offset, int64_t length, const SegmentStyle& style) {
    // The runs of a line take a handful of styles over and over: a small
    // cache by a hash of the record saves looking them up.
    const uint32_t hash = style.TextColor.RGB() * 2654435761u ^ style.BackColor.RGB() * 40503u ^
                          uint32_t(style.Type) * 97u ^ (style.Bold ? 1u : 0u) ^
                          (style.Italic ? 2u : 0u) ^ (style.Underline ? 4u : 0u);
    // The high bits are folded into the low ones, which decide the slot.
    CachedStyle& slot = mStyleCache[(hash ^ (hash >> 15)) % kStyleCacheSize];
    // UINT32_MAX marks an unused slot. The record itself is compared as well, because different
    // styles can fall into the same slot.
    if (slot.index == UINT32_MAX || !(slot.style == style)) {
        slot.style = style;
        slot.index = SegmentStyles::Intern(style);
    }
    AddStyled(offset, length, slot.index);
}

// Picks the shortest form that can hold the run. Where the run before ended, style 2 with length 4
// is the single byte 0x23, while length 17 takes the three bytes F0 02 11. The start and the old
// end are noted before anything is written, so that PopBack can undo the run.
void LineRuns::AddStyledSlow(int64_t offset, int64_t length, uint32_t style) {
    mLastStart = mBody.size();
    mNextBeforeLast = mNext;
    // A negative length is sent this way too, since this branch clamps offset and length to zero
    // before they are cast to unsigned.
    if (offset != mNext || length < 0) {
        mBody.push_back(char(kRunAt));
        PutVarint(mBody, uint64_t(std::max<int64_t>(offset, 0)));
        PutVarint(mBody, style);
        PutVarint(mBody, uint64_t(std::max<int64_t>(length, 0)));
    } else if (style < 15 && length >= 1 && length <= 16) {
        mBody.push_back(char(uint8_t((style << 4) | uint32_t(length - 1))));
    } else {
        mBody.push_back(char(kNextRun));
        PutVarint(mBody, style);
        PutVarint(mBody, uint64_t(length));
    }
    // Clamped like the bytes written, so mNext equals the end that ForEachRun will work out when
    // reading.
    mNext = std::max<int64_t>(offset, 0) + std::max<int64_t>(length, 0);
    ++mCount;
}

// Notes how many runs came before the placeholder, which is all MakeSegments needs to put it back
// in its place.
void LineRuns::AddPlaceholder(const TextPlaceholderPtr& placeholder) {
    Placeholders.push_back(placeholder);
    mPlaceholderAt.push_back(mCount);
}

// Switches to ready-made segments. Empty, PopBack and MakeSegments then use the objects, while
// Pack gives an empty string because the run count is zero.
void LineRuns::SetObjects(std::vector<TextSegmentPtr>&& segments) {
    mObjects = std::move(segments);
    mBody.clear();
    mCount = 0;
    mNext = 0;
    mLastStart = std::string::npos;
    mPlaceholderAt.clear();
    mUsesObjects = true;
}

// Runs have no link backwards, so the body is walked from the front. This restores the two values
// AddStyledSlow notes for the last run: where it starts and where the run before it ended.
void LineRuns::FindLastRun() {
    const auto* begin = reinterpret_cast<const uint8_t*>(mBody.data());
    const uint8_t* p = begin;
    int64_t next = 0;
    for (size_t k = 0; k < mCount; ++k) {
        mLastStart = size_t(p - begin);
        mNextBeforeLast = next;
        const uint8_t b = *p++;
        if (b < kNextRun) {
            next += (b & 0x0F) + 1;
            continue;
        }
        if (b == kRunAt)
            next = int64_t(GetVarint(p));
        // The style is not needed, but has to be read to get to the length.
        GetVarint(p);
        next += int64_t(GetVarint(p));
    }
}

void LineRuns::PopBack() {
    if (mUsesObjects) {
        if (!mObjects.empty())
            mObjects.pop_back();
        return;
    }
    // A placeholder with no run after it is the last item.
    if (!mPlaceholderAt.empty() && mPlaceholderAt.back() == mCount) {
        // Both lists lose their last item together, as they are matched by index.
        mPlaceholderAt.pop_back();
        Placeholders.pop_back();
        return;
    }
    if (mCount == 0)
        return;
    if (mLastStart == std::string::npos)
        FindLastRun();
    mBody.resize(mLastStart);
    // With the old end back, a run added next at that place can again take the short form.
    mNext = mNextBeforeLast;
    --mCount;
    // Just one start is remembered, so a second pop without an Add between them walks the body.
    mLastStart = std::string::npos;
}

bool LineRuns::Empty() const {
    return mUsesObjects ? mObjects.empty() : mCount == 0 && Placeholders.empty();
}

// No runs gives an empty string rather than a zero count; the readers of packed strings test for
// that. Placeholders are not part of the result.
void LineRuns::Pack(std::string& out) const {
    out.clear();
    if (mCount == 0)
        return;
    PutVarint(out, mCount);
    out.append(mBody.data(), mBody.size());
}

// Appends to out and keeps what is already there.
void LineRuns::MakeSegments(std::vector<TextSegmentPtr>& out) const {
    if (mUsesObjects) {
        out.insert(out.end(), mObjects.begin(), mObjects.end());
        return;
    }
    out.reserve(out.size() + mCount + Placeholders.size());
    size_t placeholder = 0, run = 0;
    // A placeholder noted at 2 comes out after two runs and before the third. Several with the
    // same number keep the order they were added in.
    auto placeholdersBefore = [&](size_t runs) {
        for (; placeholder < mPlaceholderAt.size() && mPlaceholderAt[placeholder] <= runs;
             ++placeholder)
            out.push_back(Placeholders[placeholder]);
    };
    ForEachRun(reinterpret_cast<const uint8_t*>(mBody.data()), mCount,
               [&](int64_t offset, int64_t length, uint32_t style) {
                   // The number passed is that of the runs already put out, before this one.
                   placeholdersBefore(run++);
                   out.push_back(MakeSegment(offset, length, style));
               });
    // Placeholders that follow the last run, or stand in a line without runs.
    placeholdersBefore(mCount);
}

// ---- Packed runs ----

size_t PackedRuns::Count(const std::string& packed) {
    if (packed.empty())
        return 0;
    const auto* p = reinterpret_cast<const uint8_t*>(packed.data());
    return size_t(GetVarint(p));
}

void PackedRuns::Unpack(const std::string& packed, std::vector<TextSegmentPtr>& out) {
    if (packed.empty())
        return;
    const auto* p = reinterpret_cast<const uint8_t*>(packed.data());
    const size_t count = size_t(GetVarint(p));
    out.reserve(out.size() + count);
    ForEachRun(p, count, [&](int64_t offset, int64_t length, uint32_t style) {
        out.push_back(MakeSegment(offset, length, style));
    });
}

// ---- SegmentList ----

void SegmentList::clear() {
    mItems.clear();
    mPacked.clear();
    mPacked.shrink_to_fit();
    mPackedCount = 0;
}

// Replaces both the objects and any earlier packed runs, and caches the count so that it need not
// be decoded again.
void SegmentList::SetPacked(std::string&& packed) {
    mItems.clear();
    mItems.shrink_to_fit();
    mPacked = std::move(packed);
    mPackedCount = PackedRuns::Count(mPacked);
    // A string with a zero count is dropped, so that a non-empty mPacked means there are runs to
    // unpack.
    if (mPackedCount == 0)
        mPacked.clear();
}

// Hands over the packed runs and leaves any objects in mItems where they are.
std::string SegmentList::TakePacked() {
    std::string out;
    out.swap(mPacked);
    mPackedCount = 0;
    return out;
}

// Unpacks on first use, although the method is const. The packed runs go in front of the objects
// already in mItems, and emptying the string keeps a later call from adding them twice.
std::vector<TextSegmentPtr>& SegmentList::Items() const {
    if (!mPacked.empty()) {
        std::vector<TextSegmentPtr> made;
        PackedRuns::Unpack(mPacked, made);
        mItems.insert(mItems.begin(), made.begin(), made.end());
        // Swapping with a temporary frees the memory, which clear need not do.
        std::string().swap(mPacked);
        mPackedCount = 0;
    }
    return mItems;
}

// ---- The colour table ----

void LineColourTable::Clear() {
    mAt.clear();
    mAt.shrink_to_fit();
    mPool.clear();
    mPool.shrink_to_fit();
    mLive = 0;
    mContexts.clear();
    mTypes.clear();
    // Palette, local numbers and space style refer to one another, and the pool's entries refer to
    // them, so they are reset together and only along with the pool.
    mPalette.clear();
    mLocalOf.clear();
    mSpace = -1;
}

void LineColourTable::Insert(size_t index, size_t count) {
    // Nothing is kept until the first line is coloured.
    if (mAt.empty() || count == 0)
        return;
    // Lines past the end of mAt have no colours, so an insertion beyond it can just as well add
    // its empty slots at the end.
    index = std::min(index, mAt.size());
    mAt.insert(mAt.begin() + std::ptrdiff_t(index), count, 0u);
}

void LineColourTable::Erase(size_t first, size_t endBefore) {
    endBefore = std::min(endBefore, mAt.size());
    if (first >= endBefore)
        return;
    // Done before the slots go, because Drop needs them to take the entries' bytes off mLive.
    for (size_t i = first; i < endBefore; ++i)
        Drop(i);
    mAt.erase(mAt.begin() + std::ptrdiff_t(first), mAt.begin() + std::ptrdiff_t(endBefore));
    if (mLive == 0)
        mPool.clear();
}

// An entry is its payload size, the flags, the symbols if there are any, then the runs. The
// pointers returned go into mPool and are void once the pool grows or is compacted.
LineColourTable::Entry LineColourTable::Read(size_t index) const {
    Entry e;
    if (!Has(index))
        return e;
    // Slots hold the position plus one, so that zero can mean no entry.
    const uint8_t* p = mPool.data() + (mAt[index] - 1);
    const size_t size = size_t(GetVarint(p));
    const uint8_t* end = p + size;
    const uint64_t flags = GetVarint(p);
    // Bit 0 is highlighted, bit 1 says symbols follow, and the rest is the context number, with 0
    // for none. Flags of 7 mean context 1, symbols and highlighted.
    e.highlighted = (flags & 1) != 0;
    e.context = size_t(flags >> 2);
    if (flags & 2) {
        e.symbols = p;
        // Walked with a callback that does nothing, just to find where the symbols end and the
        // runs begin.
        p = ForEachSymbol(p, [](std::string_view, int64_t, size_t) {});
    }
    e.runs = p;
    e.runsSize = size_t(end - p);
    return e;
}

template <typename F> const uint8_t* LineColourTable::ForEachSymbol(const uint8_t* p, F&& f) const {
    const size_t count = size_t(GetVarint(p));
    for (size_t k = 0; k < count; ++k) {
        const size_t length = size_t(GetVarint(p));
        // The name is a view into the pool; a callback that keeps it must copy it.
        const std::string_view name(reinterpret_cast<const char*>(p), length);
        p += length;
        const int64_t offset = int64_t(GetVarint(p));
        const size_t type = size_t(GetVarint(p));
        f(name, offset, type);
    }
    return p;
}

// The bytes stay in the pool as waste until Compact; only the slot and the live total change.
void LineColourTable::Drop(size_t index) {
    if (!Has(index))
        return;
    const uint8_t* p = mPool.data() + (mAt[index] - 1);
    const uint8_t* start = p;
    const size_t size = size_t(GetVarint(p));
    // Counts the size prefix as well as the payload, the same bytes Put added.
    mLive -= size_t(p - start) + size;
    mAt[index] = 0;
}

// Numbers start at 1, leaving 0 for no context. Readers subtract one before indexing mContexts.
size_t LineColourTable::ContextIndex(const HighlightContextPtr& context) {
    if (!context)
        return 0;
    for (size_t i = 0; i < mContexts.size(); ++i)
        if (mContexts[i] == context)
            return i + 1;
    mContexts.push_back(context);
    return mContexts.size();
}

void LineColourTable::Reserve(size_t lines) {
    if (mAt.size() < lines)
        mAt.resize(lines, 0u);
    // Room for the runs of a whole text of ordinary lines.
    if (mPool.capacity() == 0)
        mPool.reserve(lines * 24);
}

void LineColourTable::Set(size_t index, const HighlightContextPtr& context, bool highlighted,
                          const std::string& packed) {
    // Without this an empty string would store the runs left in the buffer by the line encoded
    // before.
    mEncodedSize = 0;
    if (!packed.empty()) {
        const auto* p = reinterpret_cast<const uint8_t*>(packed.data());
        // Reading the count also moves p to the first run, which is where EncodeRuns starts.
        const size_t count = size_t(GetVarint(p));
        EncodeRuns(p, count);
    }
    Put(index, context, highlighted, {}, Encoded());
}

// ---- The table's own form of the runs ----
//
// The runs of a table's lines are kept in a form of the table's own, which
// takes most runs of a line of code in one byte and most runs of a single
// space after another run in none: styles are numbered per table (in the
// order they first come), and a run may carry the one-character run of the
// table's space style that follows it. Per run one of
//   b < 0xE0         local style b >> 5, length (b & 0xF) + 1, at the
//                    offset where the run before ended; bit 4 set: a
//                    one-character run in the space style follows;
//   0xE0 style length, 0xE2 style length (varints) at that offset, 0xE2
//                    followed by the one-character space run;
//   0xE1 offset style length (varints) anywhere.
// There is no count: the runs go to the end of the entry.

namespace {
// These have the top three bits set, so local style 7 cannot take the one-byte form; styles 0 to 6
// can.
constexpr uint8_t kOwnRun = 0xE0;
constexpr uint8_t kOwnRunAt = 0xE1;
constexpr uint8_t kOwnRunSpaced = 0xE2;
} // namespace

// mLocalOf maps a shared index to the local number plus one, with 0 for not yet numbered; mPalette
// maps back. Numbers must not change while entries use them.
uint32_t LineColourTable::LocalStyle(uint32_t style) {
    if (style < mLocalOf.size() && mLocalOf[style] != 0)
        return mLocalOf[style] - 1;
    if (mLocalOf.size() <= style)
        mLocalOf.resize(size_t(style) + 1, 0u);
    mPalette.push_back(style);
    mLocalOf[style] = uint32_t(mPalette.size());
    return uint32_t(mPalette.size() - 1);
}

void LineColourTable::EncodeRuns(const uint8_t* body, size_t count) {
    // Written straight into room for the longest form of every run (a
    // code and three varints), cut to what was written at the end.
    if (mEncodedRoom < count * 31) {
        mEncodedRoom = std::max<size_t>(count * 31, 256);
        mEncoded = std::make_unique<uint8_t[]>(mEncodedRoom);
    }
    uint8_t* out = mEncoded.get();
    // Each run is written once the next is known: whether that one is a
    // space for it to carry.
    bool pending = false, pendingAt = false, spaced = false;
    int64_t pendingOffset = 0, pendingLength = 0, next = 0;
    uint32_t pendingStyle = 0;
    // Local style 1 with length 4 and a space behind it becomes 0x20 + 0x10 + 3 = 0x33, so two
    // runs take one byte.
    auto flush = [&] {
        const uint32_t local = pendingStyle;
        if (pendingAt) {
            *out++ = kOwnRunAt;
            out = WriteVarint(out, uint64_t(pendingOffset));
            out = WriteVarint(out, local);
            out = WriteVarint(out, uint64_t(pendingLength));
        } else if (local < 7 && pendingLength >= 1 && pendingLength <= 16) {
            *out++ = uint8_t((local << 5) | (spaced ? 0x10u : 0u) | uint32_t(pendingLength - 1));
        } else {
            *out++ = spaced ? kOwnRunSpaced : kOwnRun;
            out = WriteVarint(out, local);
            out = WriteVarint(out, uint64_t(pendingLength));
        }
    };
    ForEachRun(body, count, [&](int64_t offset, int64_t length, uint32_t style) {
        const uint32_t local = style < mLocalOf.size() && mLocalOf[style] != 0 ? mLocalOf[style] - 1
                                                                               : LocalStyle(style);
        // The first one-character run of the space type settles the space style until Clear.
        // Spaces in another style are written as ordinary runs.
        if (mSpace < 0 && length == 1 && SegmentStyles::At(style).Type == TextSegment::kTypeSpace)
            mSpace = int64_t(local);
        // A run placed by offset cannot carry a space, as its code has no spaced variant, and a
        // run carries no more than one.
        if (pending && !spaced && !pendingAt && offset == next && length == 1 &&
            int64_t(local) == mSpace) {
            spaced = true;
            // The carried space counts towards the end, so the run after it is still seen as
            // following on.
            next = offset + 1;
            return;
        }
        if (pending)
            flush();
        pending = true;
        pendingAt = offset != next;
        spaced = false;
        pendingOffset = offset;
        pendingLength = length;
        pendingStyle = local;
        next = offset + length;
    });
    // The last run has no successor to trigger its writing.
    if (pending)
        flush();
    mEncodedSize = size_t(out - mEncoded.get());
}

void LineColourTable::DecodeRuns(const uint8_t* p, const uint8_t* end, std::string& packed) const {
    // Back into the packed form of LineRuns (see the header): a count, then
    // the runs.
    std::string body;
    // The count goes in front but is known only at the end, hence the separate body.
    size_t count = 0;
    int64_t next = 0;
    // Chooses between the forms as AddStyledSlow does, by the shared style number and not the
    // local one.
    auto put = [&](int64_t offset, int64_t length, uint32_t style) {
        if (offset != next) {
            body.push_back(char(kRunAt));
            PutVarint(body, uint64_t(offset));
            PutVarint(body, style);
            PutVarint(body, uint64_t(length));
        } else if (style < 15 && length >= 1 && length <= 16) {
            body.push_back(char(uint8_t((style << 4) | uint32_t(length - 1))));
        } else {
            body.push_back(char(kNextRun));
            PutVarint(body, style);
            PutVarint(body, uint64_t(length));
        }
        next = offset + length;
        ++count;
    };
    while (p < end) {
        const uint8_t b = *p++;
        uint64_t local = 0, length = 0;
        int64_t offset = next;
        bool spaced = false;
        if (b < kOwnRun) {
            local = b >> 5;
            spaced = (b & 0x10) != 0;
            length = (b & 0x0F) + 1;
        } else {
            if (b == kOwnRunAt)
                offset = int64_t(GetVarint(p));
            spaced = b == kOwnRunSpaced;
            local = GetVarint(p);
            length = GetVarint(p);
        }
        put(offset, int64_t(length), mPalette[size_t(local)]);
        // put has already moved next past the run, so the space lands right behind it: 0x33 gives
        // a run of 4 and then a run of 1 at 4 further on.
        if (spaced)
            put(next, 1, mPalette[size_t(mSpace)]);
    }
    packed.clear();
    if (count == 0)
        return;
    PutVarint(packed, count);
    packed += body;
}

// Symbols must have passed KeepsSymbols, because the values are cast here without a check. They
// are written as a count, then name size, name, offset and type number for each, the order
// ForEachSymbol reads.
void LineColourTable::Set(size_t index, const HighlightContextPtr& context, bool highlighted,
                          const LineRuns& runs, const DictionaryPtr& symbols) {
    mSymbolScratch.clear();
    if (symbols && symbols->Count() > 0) {
        PutVarint(mSymbolScratch, symbols->Count());
        for (size_t k = 0; k < symbols->Count(); ++k) {
            const auto* s =
                static_cast<const DocumentSymbol*>(symbols->ValueAt(k).ObjectValue().get());
            PutVarint(mSymbolScratch, s->Name.size());
            mSymbolScratch += s->Name;
            PutVarint(mSymbolScratch, uint64_t(s->Offset));
            PutVarint(mSymbolScratch, TypeIndex(s->Type));
        }
    }
    EncodeRuns(reinterpret_cast<const uint8_t*>(runs.PackedBody().data()), runs.RunCount());
    Put(index, context, highlighted, mSymbolScratch, Encoded());
}

// Tells whether a dictionary can be rebuilt from what the table stores, which is name, offset and
// type. Take uses the name as the key, so a differing key would be lost; a negative offset does
// not fit the unsigned varint. Null passes, as there is nothing to store.
bool LineColourTable::KeepsSymbols(const DictionaryPtr& symbols) {
    if (!symbols)
        return true;
    // Kept as the scan makes them: each value a symbol at a place in the
    // line, under its own name.
    for (size_t k = 0; k < symbols->Count(); ++k) {
        const Variant& value = symbols->ValueAt(k);
        if (value.GetType() != Variant::Type::Object)
            return false;
        const auto* s = dynamic_cast<const DocumentSymbol*>(value.ObjectValue().get());
        const Variant& key = symbols->Key(k);
        if (!s || s->Offset < 0 || key.GetType() != Variant::Type::String ||
            key.StringValue() != s->Name)
            return false;
    }
    return true;
}

// Numbers start at 0 here, unlike those of ContextIndex, since every symbol has a type.
size_t LineColourTable::TypeIndex(const std::string& type) {
    for (size_t i = 0; i < mTypes.size(); ++i)
        if (mTypes[i] == type)
            return i;
    mTypes.push_back(type);
    return mTypes.size() - 1;
}

bool LineColourTable::HasSymbols(size_t index) const {
    return Has(index) && Read(index).symbols != nullptr;
}

// Stored offsets count from the line's start: with a base of 100, a symbol at 5 is given as 105.
void LineColourTable::AppendSymbols(size_t index, int64_t base,
                                    std::vector<DocumentSymbolPtr>& out) const {
    const Entry e = Read(index);
    if (!e.symbols)
        return;
    ForEachSymbol(e.symbols, [&](std::string_view name, int64_t offset, size_t type) {
        out.push_back(
            std::make_shared<DocumentSymbol>(std::string(name), base + offset, mTypes[type]));
    });
}

void LineColourTable::DropSymbols() {
    for (size_t i = 0; i < mAt.size(); ++i) {
        const Entry e = Read(i);
        if (!e.symbols)
            continue;
        // Copied out first, because Put may compact or grow the pool these bytes lie in. They are
        // already in the table's form and go back without encoding.
        const std::string runs(reinterpret_cast<const char*>(e.runs), e.runsSize);
        const HighlightContextPtr context = e.context ? mContexts[e.context - 1] : nullptr;
        Put(i, context, e.highlighted, {}, runs);
    }
}

void LineColourTable::Put(size_t index, const HighlightContextPtr& context, bool highlighted,
                          std::string_view symbols, std::string_view runs) {
    if (mAt.size() <= index)
        mAt.resize(index + 1, 0u);
    // Dropped before the test below, so that the replaced entry already counts as waste.
    Drop(index);
    // A line with nothing to keep takes no entry; its slot stays zero.
    if (!context && !highlighted && symbols.empty() && runs.empty())
        return;
    const uint64_t flags =
        (uint64_t(ContextIndex(context)) << 2) | (symbols.empty() ? 0 : 2) | (highlighted ? 1 : 0);
    const size_t payload = VarintSize(flags) + symbols.size() + runs.size();
    // Compacts once more than half of a pool over 4096 bytes is waste: 10,000 bytes with 4,000
    // live qualify. From here on, views into the old pool would be void.
    if (mPool.size() > 4096 && mPool.size() - mLive > mLive)
        Compact();
    // Slots are 32 bits wide, so positions must stay below that; the 10 allows for the longest
    // size prefix.
    if (mPool.size() + payload + 10 >= UINT32_MAX)
        throw RuntimeException("The line colours do not fit their table");
    const size_t at = mPool.size();
    // The size and the flags first (at most 20 bytes), then the symbols and
    // the runs, each appended in one piece.
    uint8_t head[20];
    uint8_t* p = WriteVarint(head, payload);
    p = WriteVarint(p, flags);
    mPool.insert(mPool.end(), head, p);
    const auto* symbolBytes = reinterpret_cast<const uint8_t*>(symbols.data());
    mPool.insert(mPool.end(), symbolBytes, symbolBytes + symbols.size());
    const auto* runBytes = reinterpret_cast<const uint8_t*>(runs.data());
    mPool.insert(mPool.end(), runBytes, runBytes + runs.size());
    mLive += mPool.size() - at;
    mAt[index] = uint32_t(at + 1);
}

// Moves a line's entry out of the table. Without an entry it returns false and leaves the outputs
// as they were.
bool LineColourTable::Take(size_t index, HighlightContextPtr& context, bool& highlighted,
                           std::string& packed, DictionaryPtr& symbols) {
    if (!Has(index))
        return false;
    const Entry e = Read(index);
    context = e.context ? mContexts[e.context - 1] : nullptr;
    highlighted = e.highlighted;
    DecodeRuns(e.runs, e.runs + e.runsSize, packed);
    symbols = nullptr;
    if (e.symbols) {
        // As the definition's scan makes them.
        symbols = Dictionary::Create();
        ForEachSymbol(e.symbols, [&](std::string_view name, int64_t offset, size_t type) {
            Variant key{std::string(name)};
            Variant value{ObjectPtr(
                std::make_shared<DocumentSymbol>(std::string(name), offset, mTypes[type]))};
            symbols->SetValue(std::move(key), std::move(value));
        });
    }
    // Comes last, after everything has been decoded from the entry.
    Drop(index);
    return true;
}

bool LineColourTable::Highlighted(size_t index) const {
    return Has(index) && Read(index).highlighted;
}

HighlightContextPtr LineColourTable::Context(size_t index) const {
    if (!Has(index))
        return nullptr;
    const Entry e = Read(index);
    return e.context ? mContexts[e.context - 1] : nullptr;
}

// Copies the live entries, in line order, to a new pool with a quarter to spare. Entries hold no
// pool positions, so their bytes are copied unchanged and only the slots are rewritten.
void LineColourTable::Compact() {
    std::vector<uint8_t> pool;
    pool.reserve(mLive + mLive / 4);
    for (uint32_t& at : mAt) {
        if (!at)
            continue;
        const uint8_t* p = mPool.data() + (at - 1);
        const uint8_t* start = p;
        const size_t size = size_t(GetVarint(p));
        const size_t whole = size_t(p - start) + size;
        at = uint32_t(pool.size() + 1);
        pool.insert(pool.end(), start, start + whole);
    }
    mPool.swap(pool);
    // Everything left is live, so the waste Put measures starts again from zero.
    mLive = mPool.size();
}

// ---- The definition's code-point forms, by default ----

HighlightContextPtr IHighlightDefinition::HighlightCodePoints(const std::u32string& lineText,
                                                              LineRuns& runs,
                                                              const HighlightContextPtr& start) {
    runs.Clear();
    std::vector<TextSegmentPtr> segments;
    std::vector<TextPlaceholderPtr> placeholders;
    HighlightContextPtr end = Highlight(Text::Utf32ToUtf8(lineText), segments, placeholders, start);
    runs.SetObjects(std::move(segments));
    // Set after SetObjects and without positions among the runs, so MakeSegments returns the
    // objects alone and the placeholders are read from this list.
    runs.Placeholders = std::move(placeholders);
    return end;
}

DictionaryPtr IHighlightDefinition::ScanSymbolsInCodePoints(const std::u32string& lineText) {
    return ScanSymbols(Text::Utf32ToUtf8(lineText));
}
