/*
 * Decides how one field of delimited text is bound. Of makes the choice, and ValueOf turns it into
 * a Variant, taking the field itself for a Text binding.
 */
#include "db/CsvFieldValue.h"

#include "platform/NumberText.h"

namespace CsvFieldValue {

Binding Of(const std::string& field, bool quoted, bool emptyAsNull, Column column) {
    Binding b;
    // Empty fields are settled before the number tests, where a parse that read 0 characters would
    // match a size of 0.
    if (field.empty()) {
        if (emptyAsNull && !quoted)
            b.kind = Binding::Kind::Null;
        return b;
    }
    // A number read only in part, such as "12abc", leaves kind at Text, so kind alone tells which
    // member counts.
    if (column == Column::Integer && NumberText::Parse(field, b.integer) == field.size())
        b.kind = Binding::Kind::Integer;
    else if (column == Column::Real && NumberText::Parse(field, b.real) == field.size())
        b.kind = Binding::Kind::Real;
    return b;
}

Variant ValueOf(const std::string& field, bool quoted, bool emptyAsNull, Column column) {
    const Binding b = Of(field, quoted, emptyAsNull, column);
    switch (b.kind) {
    case Binding::Kind::Null:
        return Variant();
    case Binding::Kind::Integer:
        return Variant(static_cast<long long>(b.integer));
    case Binding::Kind::Real:
        return Variant(b.real);
    case Binding::Kind::Text:
        break;
    }
    return Variant(field);
}

} // namespace CsvFieldValue
