#include "editor/text/GapBuffer.h"

#include "editor/text/CodePoints.h"
#include "editor/text/MemoryBlockStorageNarrow.h"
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

void GapBuffer::Block::Read(int64_t from, int64_t count, char32_t* out) const {
    if (width == 1)
        CodePoints::Widen(units + from, size_t(count), out);
    else
        std::memcpy(out, Wide() + from, size_t(count) * 4);
}

void GapBuffer::Block::Write(int64_t at, const char32_t* chars, int64_t count) {
    if (width == 1)
        CodePoints::Narrow(chars, size_t(count), units + at);
    else
        std::memcpy(units + at * 4, chars, size_t(count) * 4);
}

void GapBuffer::Block::Move(int64_t to, int64_t from, int64_t count) {
    std::memmove(units + to * width, units + from * width, size_t(count * width));
}

GapBuffer::GapBuffer() {
    mBlocks.push_back(MakeBlock(0, 1));
    Recount();
}

std::unique_ptr<IBufferStorage> GapBuffer::getBufferStorage(int64_t size, int width) const {
    if (width == 1)
        return std::make_unique<MemoryBlockStorageNarrow>(size);
    return std::make_unique<MemoryBlockStorageWide>(size);
}

GapBuffer::Block GapBuffer::MakeBlock(int64_t size, int width) const {
    Block b;
    b.store = getBufferStorage(size, width);
    b.units = static_cast<unsigned char*>(b.store->Units());
    b.width = b.store->Width();
    b.size = b.store->Size();
    return b;
}

int64_t GapBuffer::WideBlockCount() const {
    return std::count_if(mBlocks.begin(), mBlocks.end(),
                         [](const Block& b) { return b.width == 4; });
}

void GapBuffer::Recount() {
    mStarts.resize(mBlocks.size());
    mStepBlock = mBlocks.size();
    mStepDelta = 0;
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

void GapBuffer::MoveStep(size_t to) {
    for (size_t j = mStepBlock; j < to; ++j)
        mStarts[j] += mStepDelta;
    for (size_t j = to; j < mStepBlock; ++j)
        mStarts[j] -= mStepDelta;
    mStepBlock = to;
}

int64_t GapBuffer::GapStart() const {
    return BlockStart(mActive) + mBlocks[mActive].gapStart;
}

void GapBuffer::checkBounds(int64_t index) const {
    if (index < 0 || index > Length())
        throw OutOfBoundsException(
            "Tried to access the buffer at invalid index.\r\nLogic length = " +
            std::to_string(Length()) + ", index = " + std::to_string(index));
}

size_t GapBuffer::BlockAt(int64_t offset) const {
    // The last block whose start is at or before the offset (no block but
    // a lone one is empty, so starts rise strictly); block 0 starts at 0.
    size_t low = 0, high = mBlocks.size();
    while (high - low > 1) {
        const size_t middle = low + (high - low) / 2;
        if (BlockStart(middle) <= offset)
            low = middle;
        else
            high = middle;
    }
    return low;
}

void GapBuffer::PlaceGap(Block& b, int64_t local) {
    if (local < b.gapStart) {
        const int64_t count = b.gapStart - local;
        b.Move(b.gapEnd - count, local, count);
        b.gapStart -= count;
        b.gapEnd -= count;
    } else if (local > b.gapStart) {
        const int64_t count = local - b.gapStart;
        b.Move(b.gapStart, b.gapEnd, count);
        b.gapStart += count;
        b.gapEnd += count;
    }
}

void GapBuffer::EnsureRoom(size_t k, int64_t n, int width) {
    Block& b = mBlocks[k];
    const int64_t length = Length();
    const int64_t g = b.gapEnd - b.gapStart;
    int64_t newGap = g;
    if (g < n)
        newGap = std::max(n, GrownGap(length));
    else if (g > MaxGap(length))
        newGap = std::max(n, MinGap(length));
    width = std::max(width, b.width);
    if (newGap == g && width == b.width)
        return;
    const int64_t delta = newGap - g;
    // A wide block copies from a narrow one by widening.
    Block grown = MakeBlock(b.size + delta, width);
    grown.store->Copy(*b.store, 0, 0, b.gapStart);
    const int64_t tail = b.size - b.gapEnd;
    grown.store->Copy(*b.store, b.gapEnd, grown.size - tail, tail);
    grown.gapStart = b.gapStart;
    grown.gapEnd = b.gapEnd + delta;
    b = std::move(grown);
    mSize += delta;
    mRoom += delta;
}

size_t GapBuffer::SplitBlock(size_t k, int64_t keep) {
    const Block old = std::move(mBlocks[k]);
    const int64_t length = old.Length();
    const int64_t room = kBlock / 8;
    std::vector<Block> pieces;
    for (int64_t from = 0; from < length; from += kBlock) {
        const int64_t n = std::min(kBlock, length - from);
        Block piece = MakeBlock(n + room, old.width);
        // The piece's characters lie before the old gap, after it, or both.
        const int64_t before = std::clamp<int64_t>(old.gapStart - from, 0, n);
        const auto w = size_t(old.width);
        if (before > 0)
            std::memcpy(piece.units, old.units + size_t(from) * w, size_t(before) * w);
        if (n > before)
            std::memcpy(piece.units + size_t(before) * w,
                        old.units + size_t(old.gapEnd + (from + before - old.gapStart)) * w,
                        size_t(n - before) * w);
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
    // Decoded into room kept from one edit to the next (an edit's text is
    // short, mostly; a long one's room is not kept).
    std::u32string& chars = mDecoded;
    chars.resize(text.size());
    chars.resize(CodePoints::Decode(text, chars.data()));
    struct Release {
        std::u32string& room;
        ~Release() {
            if (room.capacity() > 4096)
                std::u32string().swap(room);
        }
    } release{chars};
    checkBounds(offset);
    mSplitValid = false;
    size_t k = BlockAt(offset);
    const int64_t start = BlockStart(k);
    PlaceGap(mBlocks[k], offset - start);
    const int64_t n = int64_t(chars.size());
    EnsureRoom(k, n, CodePoints::FitsNarrow(chars.data(), chars.size()) ? 1 : 4);
    // Removed: the rest of this block's part, whole blocks after it, and
    // the start of the block where the range ends. The totals follow each
    // step; an edit that reaches past block k, or erases or splits a block,
    // recounts the starts.
    const int64_t removed = std::clamp<int64_t>(length, 0, Length() - offset);
    int64_t removing = removed;
    bool renumber = false;
    {
        Block& b = mBlocks[k];
        const int64_t here = std::min(removing, b.size - b.gapEnd);
        b.gapEnd += here;
        mRoom += here;
        removing -= here;
    }
    size_t next = k + 1;
    while (removing > 0 && next < mBlocks.size()) {
        Block& b = mBlocks[next];
        const int64_t blockLength = b.Length();
        if (removing >= blockLength) {
            mSize -= b.size;
            mRoom -= b.gapEnd - b.gapStart;
            mBlocks.erase(mBlocks.begin() + std::ptrdiff_t(next));
            removing -= blockLength;
            renumber = true;
            continue;
        }
        PlaceGap(b, 0);
        b.gapEnd += removing;
        mRoom += removing;
        removing = 0;
        // This block now starts otherwise than the ones after it.
        renumber = true;
    }
    Block& b = mBlocks[k];
    b.Write(b.gapStart, chars.data(), n);
    b.gapStart += n;
    mRoom -= n;
    if (b.Length() > kMaxBlock) {
        k = SplitBlock(k, offset + n - start);
        renumber = true;
    } else if (b.Length() == 0 && mBlocks.size() > 1) {
        mSize -= b.size;
        mRoom -= b.gapEnd - b.gapStart;
        mBlocks.erase(mBlocks.begin() + std::ptrdiff_t(k));
        renumber = true;
    }
    mActive = k;
    if (renumber) {
        Recount();
        return;
    }
    // Only the blocks after k start elsewhere: the step moves to them.
    MoveStep(k + 1);
    mStepDelta += n - removed;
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
    // positions nothing writes to take no memory yet. A block starts narrow:
    // an ASCII piece is copied into it as it is, another is decoded and
    // narrowed, and the first piece with a character that does not fit
    // widens the block (at once when its bytes show it), and the pieces of
    // a wide block decode straight into it. ASCII bytes are copied, checked
    // and split into lines in one pass (LineSplit::AddAscii).
    constexpr size_t kPiece = 8192;
    auto capacityFor = [](size_t bytes) {
        const int64_t most = std::min<int64_t>(int64_t(bytes), kBlock + int64_t(kPiece));
        return most + most / 8 + 1024;
    };
    std::vector<Block> blocks;
    std::vector<int64_t> lengths;
    const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
    mSplit.Clear();
    std::u32string decoded;
    // The block's first `count` characters in a wide block of its size.
    auto widened = [this](const Block& b, int64_t count) {
        Block wide = MakeBlock(b.size, 4);
        b.Read(0, count, wide.Wide());
        return wide;
    };
    int64_t total = 0;
    for (size_t pos = 0; pos < text.size();) {
        if (blocks.empty() || lengths.back() >= kBlock) {
            blocks.push_back(MakeBlock(capacityFor(text.size() - pos), 1));
            lengths.push_back(0);
        }
        size_t end = std::min(text.size(), pos + kPiece);
        for (int back = 0; back < 3 && end < text.size() && (bytes[end] & 0xC0) == 0x80; ++back)
            --end;
        Block& b = blocks.back();
        const int64_t at = lengths.back();
        const std::string_view piece = text.substr(pos, end - pos);
        // ASCII is copied and split in one pass; the rest of the piece from
        // its first other byte on is decoded.
        size_t m = 0;
        if (b.width == 1)
            m = mSplit.AddAscii(bytes + pos, piece.size(), b.units + at);
        if (m < piece.size()) {
            const std::string_view rest = piece.substr(m);
            const int64_t to = at + int64_t(m);
            if (b.width == 1 && CodePoints::MaxByte(rest) < 0xC4) {
                // Perhaps all below U+0100: decoded aside to tell.
                decoded.resize(rest.size());
                const size_t k = CodePoints::Decode(rest, decoded.data());
                if (!CodePoints::FitsNarrow(decoded.data(), k))
                    b = widened(b, to);
                b.Write(to, decoded.data(), int64_t(k));
                mSplit.Add(decoded.data(), k);
                m += k;
            } else {
                if (b.width == 1)
                    b = widened(b, to);
                char32_t* out = b.Wide() + to;
                const size_t k = CodePoints::Decode(rest, out);
                mSplit.Add(out, k);
                m += k;
            }
        }
        lengths.back() += int64_t(m);
        total += int64_t(m);
        pos = end;
    }
    mSplit.Finish();
    mSplitValid = true;
    if (blocks.empty()) {
        blocks.push_back(MakeBlock(0, 1));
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
        b.units = static_cast<unsigned char*>(b.store->Units());
        b.size = b.store->Size();
        if (k == 0) {
            // The first block's room goes before its text, where the caret
            // of a loaded text is.
            b.Move(share, 0, n);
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
    if (count == 0)
        return U"";
    const size_t k = BlockAt(offset);
    const Block& b = mBlocks[k];
    const int64_t local = offset - BlockStart(k);
    if (b.width == 4) {
        if (local + count <= b.gapStart)
            return b.Wide() + local;
        if (local >= b.gapStart && local + count <= b.Length())
            return b.Wide() + local + (b.gapEnd - b.gapStart);
    }
    // Narrow, across the gap or across a block's end: copied stretch by
    // stretch.
    scratch.resize(size_t(count));
    char32_t* out = scratch.data();
    ForEachStretch(k, local, count, [&out](const Block& block, int64_t from, int64_t n) {
        block.Read(from, n, out);
        out += n;
    });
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
    const int64_t local = index - BlockStart(k);
    return b.At(local < b.gapStart ? local : local + (b.gapEnd - b.gapStart));
}

std::string GapBuffer::getText(int64_t offset, int64_t length) const {
    if (length <= 0 || Length() == 0)
        return std::string();
    checkBounds(offset);
    const int64_t count = std::min(length, Length() - offset);
    const size_t k = BlockAt(offset);
    std::string out;
    out.reserve(size_t(count));
    ForEachStretch(k, offset - BlockStart(k), count,
                   [&out](const Block& block, int64_t from, int64_t n) {
                       if (block.width == 1)
                           CodePoints::EncodeNarrow(block.units + from, size_t(n), out);
                       else
                           CodePoints::Encode(block.Wide() + from, size_t(n), out);
                   });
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
