#pragma once
// VisibleText: names that come from a file (tables, views, columns,
// indexes, triggers, the file's own name) as the program shows them, so
// that no name can pass for another. Characters that draw nothing or that
// reorder or break the text around them (controls such as newline and tab,
// the bidirectional overrides and isolates, zero-width spaces and joiners,
// the byte-order mark, the line and paragraph separators, invisible
// fillers) are shown as escapes: "\n", "\r", "\t", "\u202E", and
// "\U000E0001" beyond the first plane; a byte that is no UTF-8 shows as
// "\xFF". Everything else, backslashes included, shows as it is.
//
// Only what is drawn changes: the name itself stays as it is in SQL, in
// lookups and in what the user edits.
#include <string>
#include <string_view>
#include <vector>

namespace VisibleText {

// A run of a name as shown: its own text, or the escape of one character
// (or byte), which views may draw in a colour of their own.
struct Piece {
    std::string text;
    bool escape = false;
};

// Whether the character is shown as an escape.
bool IsHidden(char32_t c);
// The name as runs, in order; one plain run for a name with nothing hidden.
std::vector<Piece> Pieces(std::string_view name);
// The name as shown, as one text.
std::string Of(std::string_view name);

} // namespace VisibleText
