#pragma once
// The system clipboard, as plain text (and HTML beside it).
#include <string>

namespace Clipboard {
std::string Text();
bool HasText();
// Replaces the clipboard's content with the text.
void SetText(const std::string& text);
// Replaces it with the text and, for programs that read tables, the HTML.
void SetTextAndHtml(const std::string& text, const std::string& html);
// Its HTML, or empty.
std::string Html();
} // namespace Clipboard
