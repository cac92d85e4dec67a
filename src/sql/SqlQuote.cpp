/*
 * Turns a name into a quoted SQL identifier: Quote doubles inner quotes, so a"b becomes "a""b",
 * and QuoteBracketed falls back to it when "]" occurs.
 */
#include "sql/SqlQuote.h"

namespace Sql {

std::string Quote(std::string_view name) {
    std::string out;
    out.reserve(name.size() + 2);
    out += '"';
    for (char c : name) {
        out += c;
        if (c == '"')
            out += '"';
    }
    out += '"';
    return out;
}

std::string QuoteBracketed(std::string_view name) {
    if (name.find(']') != std::string_view::npos)
        return Quote(name);
    std::string out;
    out.reserve(name.size() + 2);
    out += '[';
    out += name;
    out += ']';
    return out;
}

} // namespace Sql
