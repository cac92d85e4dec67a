#pragma once
// MemoryBlockStorageWide: every character one 32-bit code unit (UTF-32 in
// the machine's byte order) in one block, so position i is at element i and
// any range is read or written without scanning. Positions that nothing has
// written hold no defined value; the gap buffer reads only its text. It
// copies from another wide storage or from a narrow one (widening).
#include "editor/text/IBufferStorage.h"

#include <memory>

class MemoryBlockStorageWide : public IBufferStorage {
public:
    explicit MemoryBlockStorageWide(int64_t size = 0);

    void Copy(const IBufferStorage& source, int64_t sourceOffset, int64_t destOffset,
              int64_t count) override;
    int64_t Size() const override { return mSize; }
    void SetSize(int64_t size) override;
    std::string StringValue(int64_t offset, int64_t length) const override;
    void SetStringValue(int64_t offset, int64_t length, std::string_view value,
                        TextEncoding encoding = TextEncoding::UTF8) override;
    int Width() const override { return 4; }
    void* Units() override { return mData.get(); }
    const void* Units() const override { return mData.get(); }
    char32_t* Data() override { return mData.get(); }
    const char32_t* Data() const override { return mData.get(); }

    // The code points of a value given to SetStringValue for length
    // characters (a byte-order mark in front of UTF-32 is dropped).
    static std::u32string DecodeValue(int64_t length, std::string_view value,
                                      TextEncoding encoding);

private:
    std::unique_ptr<char32_t[]> mData;
    int64_t mSize = 0;
    // Elements allocated; a block shrunk by less than half keeps its room.
    int64_t mCapacity = 0;
};
