#pragma once
// The small pieces of text that the program's SVG writers (the schema
// diagram's, a chart's) put into their documents: numbers as SVG reads them
// whatever the locale, and text made safe as XML character data or an
// attribute value.
#include <string>

namespace SvgText {

// A number with a full stop and at most one decimal ("12.5", "-3", "0").
std::string Number(double v);
// Text as XML character data or an attribute value: the five reserved
// characters escaped, bytes below a space that XML does not allow left out.
std::string Escape(const std::string& text);

} // namespace SvgText
