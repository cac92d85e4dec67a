#pragma once
// Opens a web address in the user's default browser, without waiting for
// it; the program learns nothing of the outcome. Only http and https
// addresses are handed on.
//
// Test seam: while a handler is set, addresses go to it instead.
#include <functional>
#include <string>

void ShowURL(const std::string& address);
void SetShowURLHandlerForTesting(std::function<void(const std::string&)> handler);
