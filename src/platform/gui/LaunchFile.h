#pragma once
// Hands a local file to the desktop's opener for its type (as a double
// click in the file manager does) and reports whether the opener accepted
// it. Nothing is waited for beyond that answer.
//
// Test seam: while a handler is set, files go to it and its answer is the
// result.
#include "platform/FolderItem.h"

#include <functional>

bool LaunchFile(const FolderItem& file);
void SetLaunchFileHandlerForTesting(std::function<bool(const FolderItem&)> handler);
