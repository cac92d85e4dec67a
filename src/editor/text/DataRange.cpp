/*
 * Holds the length setter and the interval tests, which go through Offset() rather than the field
 * so that an overriding class can compute its position.
 */
#include "editor/text/DataRange.h"

#include "platform/Exceptions.h"

void DataRange::SetLength(int64_t length) {
    if (length == mLength)
        return;
    mLength = length;
    Event_LengthChanged();
}

std::string DataRange::DebugDescription() const {
    std::string out(1, '[');
    out.append(std::to_string(Offset())).append(1, ',').append(std::to_string(EndOffset()));
    return out.append(1, '[');
}

bool DataRange::InRange(int64_t x) const {
    int64_t start = Offset();
    return start <= x && x < start + mLength;
}

// [2,5[ and [5,8[ touch here, since 5 <= 5, but do not pass the strict comparison in
// OverlapsRange.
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
