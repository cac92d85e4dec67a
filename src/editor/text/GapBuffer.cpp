#include "editor/text/GapBuffer.h"

#include "editor/text/CodePoints.h"
#include "editor/text/MemoryBlockStorageWide.h"

#include <algorithm>
#include <cstring>

GapBuffer::GapBuffer() : buffer(getBufferStorage(0)) {}

std::unique_ptr<IBufferStorage> GapBuffer::getBufferStorage(int64_t size) const {
    return std::make_unique<MemoryBlockStorageWide>(size);
}

void GapBuffer::setGapEnd(int64_t value) {
    mgapEnd = std::min(value, buffer->Size());
}

void GapBuffer::checkBounds(int64_t index) const {
    if (index < 0 || index > Length())
        throw OutOfBoundsException(
            "Tried to access the buffer at invalid index.\r\nLogic length = " +
            std::to_string(Length()) + ", index = " + std::to_string(index));
}

void GapBuffer::placeGap(int64_t position) {
    if (position == gapStart && GapLength() > 0)
        return;
    if (buffer->Size() == 0)
        return;
    char32_t* data = buffer->Data();
    if (position < gapStart) {
        int64_t count = gapStart - position;
        std::memmove(data + position + GapLength(), data + position, size_t(count) * 4);
        gapStart -= count;
        mgapEnd -= count;
    } else {
        int64_t count = position - gapStart;
        if (count < 1)
            return;
        std::memmove(data + gapStart, data + mgapEnd, size_t(count) * 4);
        gapStart += count;
        mgapEnd += count;
    }
}

void GapBuffer::ensureBufferSize(int64_t n) {
    const int64_t length = Length();
    const int64_t g = GapLength();
    const int64_t minGap = std::max<int64_t>(32, length / 16);
    const int64_t grownGap = std::max<int64_t>(256, length / 8);
    const int64_t maxGap = std::max<int64_t>(256, length / 2);
    int64_t newGap;
    if (g < n || g < minGap)
        newGap = std::max(n, grownGap);
    else if (g > maxGap)
        newGap = std::max(n, minGap);
    else
        return;
    const int64_t delta = newGap - g;
    const int64_t oldSize = buffer->Size();
    std::unique_ptr<IBufferStorage> grown = getBufferStorage(oldSize + delta);
    grown->Copy(*buffer, 0, 0, gapStart);
    const int64_t tail = oldSize - mgapEnd;
    grown->Copy(*buffer, mgapEnd, grown->Size() - tail, tail);
    buffer = std::move(grown);
    mgapEnd += delta;
}

void GapBuffer::replace(int64_t offset, int64_t length, std::string_view text) {
    std::u32string chars = CodePoints::Decode(text);
    checkBounds(offset);
    mSplitValid = false;
    placeGap(offset);
    const int64_t n = int64_t(chars.size());
    ensureBufferSize(n);
    setGapEnd(mgapEnd + std::max<int64_t>(length, 0));
    if (n)
        std::memcpy(buffer->Data() + gapStart, chars.data(), size_t(n) * 4);
    gapStart += n;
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
    // Decoded straight into the storage (at most one code point per byte),
    // a piece at a time, each split into lines while it is in the cache.
    // Pieces end before a byte that continues no sequence, or after three
    // that do: no sequence can span such a cut, so the pieces decode as the
    // whole text would.
    // The text goes behind a gap as large as a grown one, so the first
    // edits after a load, at the caret's place at the start, write into it
    // and never copy the whole text. Gap positions nothing wrote to take
    // no memory yet.
    constexpr size_t kPiece = 8192;
    const int64_t gap = std::max<int64_t>(256, int64_t(text.size()) / 8);
    buffer->SetSize(gap + int64_t(text.size()));
    char32_t* out = buffer->Data() + gap;
    const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
    mSplit.Clear();
    size_t n = 0;
    for (size_t pos = 0; pos < text.size();) {
        size_t end = std::min(text.size(), pos + kPiece);
        for (int back = 0; back < 3 && end < text.size() && (bytes[end] & 0xC0) == 0x80; ++back)
            --end;
        const size_t m = CodePoints::Decode(text.substr(pos, end - pos), out + n);
        mSplit.Add(out + n, m);
        n += m;
        pos = end;
    }
    mSplit.Finish();
    mSplitValid = true;
    buffer->SetSize(gap + int64_t(n));
    gapStart = 0;
    mgapEnd = gap;
}

const char32_t* GapBuffer::Chars(int64_t offset, int64_t length, std::u32string& scratch,
                                 int64_t& count) const {
    const int64_t total = Length();
    offset = std::clamp<int64_t>(offset, 0, total);
    count = std::clamp<int64_t>(length, 0, total - offset);
    const char32_t* data = buffer->Data();
    if (count == 0)
        return data ? data : U"";
    if (offset + count <= gapStart || GapLength() == 0)
        return data + offset;
    if (offset >= gapStart)
        return data + offset + GapLength();
    scratch.resize(size_t(count));
    const int64_t before = gapStart - offset;
    std::memcpy(scratch.data(), data + offset, size_t(before) * 4);
    std::memcpy(scratch.data() + before, data + mgapEnd, size_t(count - before) * 4);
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
    return buffer->Data()[index < gapStart ? index : index + GapLength()];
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
