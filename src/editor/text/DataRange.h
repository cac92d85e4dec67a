#pragma once
// DataRange: the one interval type of the editor, a start and a length with
// the end one past the last element (half open). It measures characters of
// the text (selections, lines, segments, highlighted ranges) or line indices
// (the lines last drawn, the lines waiting for highlighting).
//
// Invariants: EndOffset is always Offset + Length (never stored); only the
// Length setter raises LengthChanged, and only when the value changes; the
// constructors and the Offset setter raise nothing. A negative length is
// accepted and contains nothing.
//
// Offset is virtual so that a line held by a line table can answer its
// position from the table (lines there move without being touched).
#include "platform/Event.h"
#include "platform/Variant.h"

#include <cstdint>
#include <memory>
#include <string>

class DataRange : public Object {
public:
    DataRange() : DataRange(0, 0) {}
    DataRange(int64_t offset, int64_t length) : moffset(offset), mLength(length) {}
    ~DataRange() override = default;
    const char* ClassName() const override { return "DataRange"; }

    virtual int64_t Offset() const { return moffset; }
    // Moves the range; the length stays and no event is raised.
    virtual void SetOffset(int64_t offset) { moffset = offset; }
    int64_t Length() const { return mLength; }
    // Stores the value and raises LengthChanged when it differs.
    void SetLength(int64_t length);
    int64_t EndOffset() const { return Offset() + mLength; }
    // "[" offset "," end "[" (both brackets open), for debugging only.
    std::string DebugDescription() const;

    // Offset <= x < EndOffset.
    virtual bool InRange(int64_t x) const;
    // Offset <= other.EndOffset and other.Offset <= EndOffset (touching counts).
    // A missing other range raises NilObjectException.
    virtual bool OverlapsOrTouchesRange(const DataRange* other) const;
    // Offset < other.EndOffset and other.Offset < EndOffset.
    virtual bool OverlapsRange(const DataRange* other) const;
    bool OverlapsOrTouchesRange(const DataRange& other) const {
        return OverlapsOrTouchesRange(&other);
    }
    bool OverlapsRange(const DataRange& other) const { return OverlapsRange(&other); }

    // Raised by the Length setter after the new value is stored.
    Event<void()> LengthChanged;

protected:
    // The range's own handling of LengthChanged; raises the event.
    virtual void Event_LengthChanged() { LengthChanged.Raise(); }

    int64_t moffset;
    int64_t mLength;
};
using DataRangePtr = std::shared_ptr<DataRange>;
