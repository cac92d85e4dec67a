#pragma once
// Set-up shared by every test program: a private per-user folder and a
// temporary root, so tests never touch the user's files. It makes no GUI
// application object: GUI test programs call GuiTest::InitForTests instead.
#include "platform/FolderItem.h"

namespace TestSupport {
// Called once from each test program's main before the tests run.
void InitForTests(int& argc, char** argv);
// A fresh empty folder under the test program's temporary root.
FolderItem NewTempFolder(const std::string& hint = "t");
} // namespace TestSupport
