/*
 * Holds one handler for the whole process; the last one bound replaces the one before it.
 */
#include "settingsdb/Messages.h"

#include <cstdio>

namespace Vantor {

namespace {
MessageHandler gHandler;
}

void SetMessageHandler(MessageHandler handler) {
    gHandler = std::move(handler);
}

void ShowMessage(const std::string& text) {
    if (gHandler)
        gHandler(text);
    else
        std::fprintf(stderr, "%s\n", text.c_str());
}

} // namespace Vantor
