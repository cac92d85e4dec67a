#include "editor/text/DataRange.h"

#include "platform/Exceptions.h"

void DataRange::SetLength(int64_t length) {
    if (length == mLength)
        return;
    mLength = length;
    Event_LengthChanged();
}

std::string DataRange::DebugDescription() const {
    return "[" + std::to_string(Offset()) + "," + std::to_string(EndOffset()) + "[";
}

bool DataRange::InRange(int64_t x) const {
    int64_t start = Offset();
    return start <= x && x < start + mLength;
}

bool DataRange::OverlapsOrTouchesRange(const DataRange* other) const {
    if (!other)
        throw NilObjectException();
    return Offset() <= other->EndOffset() && other->Offset() <= EndOffset();
}

bool DataRange::OverlapsRange(const DataRange* other) const {
    if (!other)
        throw NilObjectException();
    return Offset() < other->EndOffset() && other->Offset() < EndOffset();
}
