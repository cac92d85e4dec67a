#include "editor/text/GapBuffer.h"

#include "editor/text/CodePoints.h"
#include "editor/text/MemoryBlockStorageWide.h"

#include <algorithm>
#include <cstring>

namespace {

// The room a block is given when it grows, and the bounds of the shrink
// rule, for a text of `length` characters.
int64_t GrownGap(int64_t length) {
    return std::min<int64_t>(std::max<int64_t>(256, length / 8), GapBuffer::kMaxBlock);
}
int64_t MinGap(int64_t length) {
    return std::max<int64_t>(32, length / 16);
}
int64_t MaxGap(int64_t length) {
    return std::max<int64_t>(256, length / 2);
}

} // namespace

GapBuffer::GapBuffer() {
    mBlocks.push_back(MakeBlock(0));
    Recount();
}

std::unique_ptr<IBufferStorage> GapBuffer::getBufferStorage(int64_t size) const {
    return std::make_unique<MemoryBlockStorageWide>(size);
}

GapBuffer::Block GapBuffer::MakeBlock(int64_t size) const {
    Block b;
    b.store = getBufferStorage(size);
    b.data = b.store->Data();
    b.size = b.store->Size();
    return b;
}

void GapBuffer::Recount() {
    mStarts.resize(mBlocks.size());
    int64_t at = 0;
    mSize = 0;
    mRoom = 0;
    for (size_t k = 0; k < mBlocks.size(); ++k) {
        const Block& b = mBlocks[k];
        mStarts[k] = at;
        at += b.Length();
        mSize += b.size;
        mRoom += b.gapEnd - b.gapStart;
    }
    mActive = std::min(mActive, mBlocks.size() - 1);
}

int64_t GapBuffer::GapStart() const {
    return mStarts[mActive] + mBlocks[mActive].gapStart;
}

void GapBuffer::checkBounds(int64_t index) const {
    if (index < 0 || index > Length())
        throw OutOfBoundsException(
            "Tried to access the buffer at invalid index.\r\nLogic length = " +
            std::to_string(Length()) + ", index = " + std::to_string(index));
}

size_t GapBuffer::BlockAt(int64_t offset) const {
    // The last block whose start is at or before the offset (no block but
    // a lone one is empty, so starts rise strictly).
    const auto it = std::upper_bound(mStarts.begin(), mStarts.end(), offset);
    return it == mStarts.begin() ? 0 : size_t(it - mStarts.begin() - 1);
}

void GapBuffer::PlaceGap(Block& b, int64_t local) {
    if (local < b.gapStart) {
        const int64_t count = b.gapStart - local;
        std::memmove(b.data + b.gapEnd - count, b.data + local, size_t(count) * 4);
        b.gapStart -= count;
        b.gapEnd -= count;
    } else if (local > b.gapStart) {
        const int64_t count = local - b.gapStart;
        std::memmove(b.data + b.gapStart, b.data + b.gapEnd, size_t(count) * 4);
        b.gapStart += count;
        b.gapEnd += count;
    }
}

void GapBuffer::EnsureRoom(size_t k, int64_t n) {
    Block& b = mBlocks[k];
    const int64_t length = Length();
    const int64_t g = b.gapEnd - b.gapStart;
    int64_t newGap;
    if (g < n)
        newGap = std::max(n, GrownGap(length));
    else if (g > MaxGap(length))
        newGap = std::max(n, MinGap(length));
    else
        return;
    const int64_t delta = newGap - g;
    Block grown = MakeBlock(b.size + delta);
    grown.store->Copy(*b.store, 0, 0, b.gapStart);
    const int64_t tail = b.size - b.gapEnd;
    grown.store->Copy(*b.store, b.gapEnd, grown.size - tail, tail);
    grown.gapStart = b.gapStart;
    grown.gapEnd = b.gapEnd + delta;
    b = std::move(grown);
}

size_t GapBuffer::SplitBlock(size_t k, int64_t keep) {
    const Block old = std::move(mBlocks[k]);
    const int64_t length = old.Length();
    const int64_t room = kBlock / 8;
    std::vector<Block> pieces;
    for (int64_t from = 0; from < length; from += kBlock) {
        const int64_t n = std::min(kBlock, length - from);
        Block piece = MakeBlock(n + room);
        // The piece's characters lie before the old gap, after it, or both.
        const int64_t before = std::clamp<int64_t>(old.gapStart - from, 0, n);
        if (before > 0)
            std::memcpy(piece.data, old.data + from, size_t(before) * 4);
        if (n > before)
            std::memcpy(piece.data + before, old.data + old.gapEnd + (from + before - old.gapStart),
                        size_t(n - before) * 4);
        piece.gapStart = n;
        piece.gapEnd = n + room;
        pieces.push_back(std::move(piece));
    }
    mBlocks.erase(mBlocks.begin() + std::ptrdiff_t(k));
    mBlocks.insert(mBlocks.begin() + std::ptrdiff_t(k), std::make_move_iterator(pieces.begin()),
                   std::make_move_iterator(pieces.end()));
    return k + size_t(std::min<int64_t>(keep / kBlock, int64_t(pieces.size()) - 1));
}

void GapBuffer::replace(int64_t offset, int64_t length, std::string_view text) {
    std::u32string chars = CodePoints::Decode(text);
    checkBounds(offset);
    mSplitValid = false;
    size_t k = BlockAt(offset);
    PlaceGap(mBlocks[k], offset - mStarts[k]);
    const int64_t n = int64_t(chars.size());
    EnsureRoom(k, n);
    // Removed: the rest of this block's part, whole blocks after it, and
    // the start of the block where the range ends.
    int64_t removing = std::clamp<int64_t>(length, 0, Length() - offset);
    {
        Block& b = mBlocks[k];
        const int64_t here = std::min(removing, b.size - b.gapEnd);
        b.gapEnd += here;
        removing -= here;
    }
    size_t next = k + 1;
    while (removing > 0 && next < mBlocks.size()) {
        Block& b = mBlocks[next];
        const int64_t blockLength = b.Length();
        if (removing >= blockLength) {
            mBlocks.erase(mBlocks.begin() + std::ptrdiff_t(next));
            removing -= blockLength;
            continue;
        }
        PlaceGap(b, 0);
        b.gapEnd += removing;
        removing = 0;
    }
    Block& b = mBlocks[k];
    if (n)
        std::memcpy(b.data + b.gapStart, chars.data(), size_t(n) * 4);
    b.gapStart += n;
    if (b.Length() > kMaxBlock)
        k = SplitBlock(k, offset + n - mStarts[k]);
    else if (b.Length() == 0 && mBlocks.size() > 1)
        mBlocks.erase(mBlocks.begin() + std::ptrdiff_t(k));
    mActive = k;
    Recount();
}

bool GapBuffer::remove(int64_t offset, int64_t length) {
    if (offset < 0 || offset > Length() || Length() == 0)
        return false;
    replace(offset, length, std::string_view());
    return true;
}

void GapBuffer::setText(std::string_view text, TextEncoding encoding) {
    if (encoding == TextEncoding::None)
        throw TextHasNoEncodingException();
    std::string converted;
    if (encoding != TextEncoding::UTF8) {
        converted = Text::ConvertEncoding(text, encoding, TextEncoding::UTF8);
        text = converted;
    }
    // Decoded straight into the blocks (at most one code point per byte), a
    // piece at a time, each split into lines while it is in the cache. A
    // block takes pieces until it holds kBlock characters. Pieces end before
    // a byte that continues no sequence, or after three that do: no sequence
    // can span such a cut, so the pieces decode as the whole text would.
    // Each block is allocated with room for its share of the free room;
    // positions nothing writes to take no memory yet.
    constexpr size_t kPiece = 8192;
    auto capacityFor = [](size_t bytes) {
        const int64_t most = std::min<int64_t>(int64_t(bytes), kBlock + int64_t(kPiece));
        return most + most / 8 + 1024;
    };
    std::vector<Block> blocks;
    std::vector<int64_t> lengths;
    const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
    mSplit.Clear();
    int64_t total = 0;
    for (size_t pos = 0; pos < text.size();) {
        if (blocks.empty() || lengths.back() >= kBlock) {
            blocks.push_back(MakeBlock(capacityFor(text.size() - pos)));
            lengths.push_back(0);
        }
        size_t end = std::min(text.size(), pos + kPiece);
        for (int back = 0; back < 3 && end < text.size() && (bytes[end] & 0xC0) == 0x80; ++back)
            --end;
        char32_t* out = blocks.back().data + lengths.back();
        const size_t m = CodePoints::Decode(text.substr(pos, end - pos), out);
        mSplit.Add(out, m);
        lengths.back() += int64_t(m);
        total += int64_t(m);
        pos = end;
    }
    mSplit.Finish();
    mSplitValid = true;
    if (blocks.empty()) {
        blocks.push_back(MakeBlock(0));
        lengths.push_back(0);
    }
    // The room of a grown gap, shared out in proportion to the lengths.
    const int64_t room = std::max<int64_t>(256, total / 8);
    int64_t given = 0;
    for (size_t k = 0; k < blocks.size(); ++k) {
        Block& b = blocks[k];
        const int64_t n = lengths[k];
        const int64_t share =
            k + 1 == blocks.size() ? room - given : (total ? room * n / total : room);
        given += share;
        b.store->SetSize(n + share);
        b.data = b.store->Data();
        b.size = b.store->Size();
        if (k == 0) {
            // The first block's room goes before its text, where the caret
            // of a loaded text is.
            std::memmove(b.data + share, b.data, size_t(n) * 4);
            b.gapStart = 0;
            b.gapEnd = share;
        } else {
            b.gapStart = n;
            b.gapEnd = n + share;
        }
    }
    mBlocks = std::move(blocks);
    mActive = 0;
    Recount();
}

const char32_t* GapBuffer::Chars(int64_t offset, int64_t length, std::u32string& scratch,
                                 int64_t& count) const {
    const int64_t total = Length();
    offset = std::clamp<int64_t>(offset, 0, total);
    count = std::clamp<int64_t>(length, 0, total - offset);
    size_t k = BlockAt(offset);
    const Block* b = &mBlocks[k];
    if (count == 0)
        return b->data ? b->data : U"";
    int64_t local = offset - mStarts[k];
    if (local + count <= b->gapStart)
        return b->data + local;
    if (local >= b->gapStart && local + count <= b->Length())
        return b->data + local + (b->gapEnd - b->gapStart);
    // Across the gap or a block's end: copied piece by piece.
    scratch.resize(size_t(count));
    int64_t done = 0;
    while (done < count) {
        b = &mBlocks[k];
        const int64_t blockLength = b->Length();
        while (local < blockLength && done < count) {
            const bool before = local < b->gapStart;
            const int64_t stop = before ? b->gapStart : blockLength;
            const int64_t n = std::min(stop - local, count - done);
            const char32_t* from = b->data + local + (before ? 0 : b->gapEnd - b->gapStart);
            std::memcpy(scratch.data() + done, from, size_t(n) * 4);
            done += n;
            local += n;
        }
        ++k;
        local = 0;
    }
    return scratch.data();
}

bool GapBuffer::TakeLineSplit(LineSplit& split) {
    if (!mSplitValid)
        return false;
    std::swap(split, mSplit);
    mSplitValid = false;
    return true;
}

char32_t GapBuffer::CharAt(int64_t index) const {
    if (index < 0 || index >= Length())
        return 0;
    const size_t k = BlockAt(index);
    const Block& b = mBlocks[k];
    const int64_t local = index - mStarts[k];
    return b.data[local < b.gapStart ? local : local + (b.gapEnd - b.gapStart)];
}

std::string GapBuffer::getText(int64_t offset, int64_t length) const {
    if (length <= 0 || Length() == 0)
        return std::string();
    checkBounds(offset);
    std::u32string scratch;
    int64_t count = 0;
    const char32_t* chars = Chars(offset, length, scratch, count);
    std::string out;
    out.reserve(size_t(count));
    CodePoints::Encode(chars, size_t(count), out);
    return out;
}

std::string GapBuffer::getCharAt(int64_t index) const {
    std::string out;
    if (index < 0 || index >= Length())
        return out;
    char32_t c = CharAt(index);
    CodePoints::Encode(&c, 1, out);
    return out;
}
