#pragma once
// MemoryBlockStorageNarrow: code points below 256 only, one byte each (the
// code point's value), in one block; a quarter of the wide storage's memory
// for the texts most editors hold. Position i is at byte i. A value with a
// code point of 256 or more raises IllegalCastException and writes nothing;
// copying from a wide storage raises it too (the gap buffer widens a block
// before such a character goes in). Positions that nothing has written hold
// no defined value.
#include "editor/text/IBufferStorage.h"

#include <memory>

class MemoryBlockStorageNarrow : public IBufferStorage {
public:
    explicit MemoryBlockStorageNarrow(int64_t size = 0);

    void Copy(const IBufferStorage& source, int64_t sourceOffset, int64_t destOffset,
              int64_t count) override;
    int64_t Size() const override { return mSize; }
    void SetSize(int64_t size) override;
    std::string StringValue(int64_t offset, int64_t length) const override;
    void SetStringValue(int64_t offset, int64_t length, std::string_view value,
                        TextEncoding encoding = TextEncoding::UTF8) override;
    int Width() const override { return 1; }
    void* Units() override { return mData.get(); }
    const void* Units() const override { return mData.get(); }
    char32_t* Data() override { return nullptr; }
    const char32_t* Data() const override { return nullptr; }

private:
    std::unique_ptr<unsigned char[]> mData;
    int64_t mSize = 0;
    // Bytes allocated; a block shrunk by less than half keeps its room.
    int64_t mCapacity = 0;
};
