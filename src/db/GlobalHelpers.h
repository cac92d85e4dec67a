#pragma once
// Small helpers shared by the whole program: SQL identifier and literal
// quoting, text from a database's encoding, the grid text of a database
// value, and a few name and counter helpers. They keep no state and touch no
// database.
#include "platform/Text.h"
#include "platform/Variant.h"

#include <cstdint>
#include <string>

namespace GlobalHelpers {

// The name as an SQL identifier that names exactly that object: "[name]",
// or, when the name holds "]" (which would end a bracketed identifier), the
// name between double quotes with its double quotes doubled
// (Sql::QuoteBracketed).
std::string BracketIdentifier(const std::string& name);
// "'" + text + "'", nothing escaped: pass text through EscapeSingleQuotes
// first when it may hold a single quote.
std::string SingleQuote(const std::string& text);
// Every "'" doubled.
std::string EscapeSingleQuotes(const std::string& text);
// The bytes of text read as the given encoding, returned as UTF-8.
std::string ConvertFromEncoding(const std::string& text, TextEncoding encoding);

// The text of a database value in a grid cell: "NULL" for no value, exact
// decimal digits for integers, doubles rounded to four decimals with only
// the significant ones shown ('.' in every locale; values too large for that,
// and values not 0 that four decimals would show as 0, show the shortest
// text that reads back to the same double), and anything else as its own
// text. Never throws.
std::string FormatValueForDisplay(const Variant& value);
// The grid text of a double as FormatValueForDisplay has it, into out
// (replacing what it held), so a loop over many values reuses one string.
void DoubleDisplayText(double value, std::string& out);
// The same, and when the text is a decimal of at most four places (the
// values below 9.2e14 in magnitude whose four decimals keep a digit, and 0)
// its digits as one integer, how many of them follow the point and its
// sign; false (digits unset) for any other.
bool DoubleDisplayDecimal(double value, std::string& out, uint64_t& digits, int& decimals,
                          bool& negative);

// The name before its first "."; the whole name when it holds none.
std::string StripExtension(const std::string& name);
void Increment(int64_t& value, int64_t amount);

} // namespace GlobalHelpers
