/*
 * Keeps a record of the one cell whose editor opened last: its opening text, its storage class
 * and, when known, the stored value behind it. Each Open method resets that record through Begin
 * and then fills it, so it must run before the edit that Changed, OpenedStored and ValueFor are
 * asked about. For another cell these three fall back to the typed flag, to no stored value and to
 * plain text.
 */
#include "pages/TableEditSession.h"

#include "db/ValueText.h"
#include "platform/Hex.h"

#include <utility>

namespace {

// A value as a stored value of its storage class, whole.
TableRows::StoredValue StoredValueOf(const Variant& value) {
    using Kind = TableRows::StoredValue::Kind;
    TableRows::StoredValue stored;
    stored.value = value;
    switch (ValueText::KindOf(value)) {
    case ValueText::Kind::Null:
        stored.kind = Kind::Null;
        break;
    case ValueText::Kind::Integer:
        stored.kind = Kind::Integer;
        break;
    case ValueText::Kind::Real:
        stored.kind = Kind::Real;
        break;
    case ValueText::Kind::Text:
        stored.kind = Kind::Text;
        // The size is that of the whole value in bytes, as for a BLOB; the kinds without a length
        // keep the default size.
        stored.size = int64_t(value.StringValue().size());
        break;
    case ValueText::Kind::Blob:
        stored.kind = Kind::Blob;
        stored.size = int64_t(value.DataValue().size());
        break;
    }
    return stored;
}

} // namespace

// Wipes everything the previous cell left, so each opener calls it before setting its own fields.
// What an opener doesn't set reads as text with no known stored value.
void TableEditSession::Begin(int64_t row, int column) {
    mRow = row;
    mColumn = column;
    mText.clear();
    mKind = TableRows::StoredValue::Kind::Text;
    mStored = TableRows::StoredValue();
    mStoredKnown = false;
    mHex = false;
}

CellEditing::EditorPlan TableEditSession::OpenStored(int64_t row, int column,
                                                     const TableRows::StoredValue& stored) {
    Begin(row, column);
    CellEditing::EditorPlan plan = CellEditing::PlanFor(stored);
    mKind = stored.kind;
    mStored = stored;
    mStoredKnown = true;
    mText = plan.text;
    return plan;
}

CellEditing::EditorPlan TableEditSession::OpenBlocked(int64_t row, int column,
                                                      const PendingRows::BlockedWrite& write) {
    Begin(row, column);
    const TableRows::StoredValue waiting = StoredValueOf(write.value);
    CellEditing::EditorPlan plan = CellEditing::PlanFor(waiting);
    // The editor shows the waiting value, but class and comparison come from what the cell showed
    // before. If an integer was shown and a text waits, the edited text is converted as for an
    // integer.
    mKind = write.shownKnown ? write.shown.kind : waiting.kind;
    mStored = write.shown;
    mStoredKnown = write.shownKnown;
    mText = plan.text;
    return plan;
}

void TableEditSession::OpenShown(int64_t row, int column, const std::string& text,
                                 const TableRows::StoredValue* shown, bool null) {
    Begin(row, column);
    if (shown) {
        mStored = *shown;
        mStoredKnown = true;
        mKind = shown->kind;
    }
    // A cell shown as NULL opens empty (its text is no value's text).
    if (null)
        mKind = TableRows::StoredValue::Kind::Null;
    mText = text;
}

const std::string& TableEditSession::OpenHex(int64_t row, int column,
                                             const TableRows::StoredValue& blob) {
    Begin(row, column);
    mKind = blob.kind;
    mStored = blob;
    mStoredKnown = true;
    mText = Hex::Of(blob.value.DataValue());
    mHex = true;
    return mText;
}

// On the opened cell, typing "123" over "12" and then going back to "12" is no change. On another
// cell the typed flag alone decides.
bool TableEditSession::Changed(int64_t row, int column, bool typed, const std::string& text) const {
    return typed && (!IsOpened(row, column) || text != mText);
}

const TableRows::StoredValue* TableEditSession::OpenedStored(int64_t row, int column) const {
    return IsOpened(row, column) && mStoredKnown ? &mStored : nullptr;
}

bool TableEditSession::ValueFor(int64_t row, int column, const std::string& text, Variant& value) {
    const bool opened = IsOpened(row, column);
    if (opened && mHex) {
        // Cleared before decoding, so the digits are taken once even when they don't decode.
        // "4142" gives the two bytes 0x41 and 0x42; on False, value is left as it was.
        mHex = false;
        std::string bytes;
        if (!Hex::Decode(text, bytes))
            return false;
        value = Variant::FromData(std::move(bytes));
        return true;
    }
    value = CellEditing::ValueFor(text, opened ? mKind : TableRows::StoredValue::Kind::Text);
    return true;
}
