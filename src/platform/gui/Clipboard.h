#pragma once
// The system clipboard, as plain text.
#include <string>

namespace Clipboard {
std::string Text();
bool HasText();
// Replaces the clipboard's content with the text.
void SetText(const std::string& text);
} // namespace Clipboard
