/*
 * Decides how a stored cell value opens in a text editor, and turns the edited text back into a
 * value. PlanFor gives editable text for numbers and for complete, valid text, a placeholder for
 * null, and a read-only preview with a note for the rest. ValueFor goes the other way, led by the
 * kind the cell held before. Neither keeps any state between calls.
 */
#include "pages/CellEditing.h"

#include "db/GlobalHelpers.h"
#include "platform/Hex.h"
#include "platform/NumberText.h"
#include "platform/Text.h"

#include <cstdio>

namespace CellEditing {

// Divides by 1024 until the value is below it or TB is reached: 1536 gives "1.5 KB". From 1024 up
// the loop runs at least once, so unit is a valid index by the end.
std::string SizeText(int64_t bytes) {
    if (bytes < 1024)
        return std::to_string(bytes) + (bytes == 1 ? " byte" : " bytes");
    const char* units[] = {"KB", "MB", "GB", "TB"};
    double v = double(bytes);
    int unit = -1;
    while (v >= 1024 && unit < 3) {
        v /= 1024;
        ++unit;
    }
    char text[32];
    std::snprintf(text, sizeof text, "%.1f ", v);
    // The decimal point is a point whatever the locale.
    for (char* c = text; *c; ++c)
        if (*c == ',')
            *c = '.';
    return text + std::string(units[unit]);
}

EditorPlan PlanFor(const TableRows::StoredValue& stored) {
    using Kind = TableRows::StoredValue::Kind;
    EditorPlan plan;
    const bool blob = stored.kind == Kind::Blob;
    std::string bytes = blob ? stored.value.DataValue() : std::string();
    if (stored.kind == Kind::Text) {
        bytes = stored.value.StringValue();
        if (Text::IsValidUtf8(bytes) && !stored.partial) {
            plan.text = bytes;
            return plan;
        }
    } else if (stored.kind == Kind::Null) {
        plan.placeholder = "NULL";
        return plan;
    } else if (!blob) {
        // A real opens with every digit it has: the grid's four decimals
        // typed back would change it.
        plan.text = stored.kind == Kind::Real ? NumberText::Format(stored.value.DoubleValue())
                                              : GlobalHelpers::FormatValueForDisplay(stored.value);
        return plan;
    }
    plan.readOnly = true;
    const std::string size = SizeText(stored.size);
    const bool hex = blob || !Text::IsValidUtf8(bytes);
    const size_t shown = hex ? PreviewHexBytes : PreviewTextBytes;
    // Worked out before the resize below, after which the length would no longer show that
    // anything was cut.
    const bool cut = stored.partial || bytes.size() > shown;
    if (bytes.size() > shown) {
        bytes.resize(shown);
        // Text shown as text ends on a whole character.
        while (!hex && !bytes.empty() && !Text::IsValidUtf8(bytes))
            bytes.pop_back();
    }
    plan.text = hex ? Hex::Of(bytes) : bytes;
    std::string what = blob ? "BLOB" : hex ? "Text that is not valid UTF-8" : "Text";
    plan.note = what + " of " + size + ", read-only" + (hex ? ", shown as hexadecimal" : "");
    // The count is of the bytes left after trimming to a whole character, so it can be a little
    // under the preview limit.
    if (cut)
        plan.note += "; the first " + SizeText(int64_t(bytes.size())) +
                     " shown (Save to File\xE2\x80\xA6 saves the whole value)";
    return plan;
}

// The old kind decides what is tried. In an Integer cell "12" becomes an integer, "1.5" a real and
// "abc" text; in a Real cell "12" becomes a real; in a cell of another kind "12" stays text. An
// empty text stays an empty text and does not become null.
Variant ValueFor(const std::string& text, TableRows::StoredValue::Kind original) {
    using Kind = TableRows::StoredValue::Kind;
    // Only a text that is a number through and through, without blanks.
    const bool plain = !text.empty() && text[0] != ' ' && text[0] != '\t';
    if (plain && original == Kind::Integer) {
        int64_t v = 0;
        // The whole text must be used up by the parse, so "12abc" is not taken as 12.
        if (NumberText::Parse(text, v) == text.size())
            return Variant(v);
    }
    if (plain && (original == Kind::Integer || original == Kind::Real)) {
        double d = 0;
        if (NumberText::Parse(text, d) == text.size())
            return Variant(d);
    }
    return Variant(text);
}

} // namespace CellEditing
