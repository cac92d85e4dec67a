#pragma once
// IBufferStorage: the character storage under the gap buffer. Positions and
// sizes are plain character positions in the block; the storage knows
// nothing of the gap. Text crosses the interface as UTF-8 (or, on the way
// in, in a named encoding); the raw units are open to the gap buffer so
// that it can move and read ranges without converting them.
//
// A storage is wide (every code point, 4 bytes each) or narrow (only code
// points below 256, one byte each, the code point's value).
#include "platform/Exceptions.h"
#include "platform/Text.h"

#include <cstdint>
#include <string>
#include <string_view>

// A storage was combined with one of another class.
class IllegalCastException : public RuntimeException {
public:
    explicit IllegalCastException(const std::string& message = "Illegal cast")
        : RuntimeException(message) {}
    const char* ClassName() const override { return "IllegalCastException"; }
};

class IBufferStorage {
public:
    virtual ~IBufferStorage() = default;
    // Copies count characters from source positions sourceOffset on to this
    // storage's positions destOffset on, cut to what the source holds and
    // what fits here; overlapping ranges are safe.
    virtual void Copy(const IBufferStorage& source, int64_t sourceOffset, int64_t destOffset,
                      int64_t count) = 0;
    // Capacity in characters.
    virtual int64_t Size() const = 0;
    // Resizes the block; the characters that still fit are kept.
    virtual void SetSize(int64_t size) = 0;
    // The characters offset .. offset + length - 1 as UTF-8, cut at the end
    // of the storage; empty when length <= 0 or offset is outside.
    virtual std::string StringValue(int64_t offset, int64_t length) const = 0;
    // Writes value, which holds length characters, at offset.
    virtual void SetStringValue(int64_t offset, int64_t length, std::string_view value,
                                TextEncoding encoding = TextEncoding::UTF8) = 0;

    // Bytes per character: 4 for a wide storage, 1 for a narrow one.
    virtual int Width() const = 0;
    // The storage's units (Size() of them, Width() bytes each).
    virtual void* Units() = 0;
    virtual const void* Units() const = 0;
    // The code points of a wide storage (Size() of them); none for a
    // narrow one.
    virtual char32_t* Data() = 0;
    virtual const char32_t* Data() const = 0;
};
