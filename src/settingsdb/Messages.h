#pragma once
// Where the settings layer's messages to the user go. The layer shows no
// window itself: the application binds a handler that shows each message in
// a message box. While none is bound a message goes to standard error.
#include <functional>
#include <string>

namespace Vantor {

using MessageHandler = std::function<void(const std::string& text)>;

// Binds the handler (none unbinds it).
void SetMessageHandler(MessageHandler handler);
// Hands the message to the bound handler.
void ShowMessage(const std::string& text);

} // namespace Vantor
