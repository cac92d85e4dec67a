#pragma once
// The program's libraries carry test seams (their *ForTesting hooks, the
// yield hook): a test sets one and must not leave it behind for the next.
// Every test program resets them all after each test: the test mains call
// ResetAll when a test ends (after its fixture is gone). The kit registers
// the resets of the platform's hooks itself (the core's here, the GUI's in
// GuiTest::InitForTests); a suite over a library above the platform
// registers that library's resets from its fixture header, once per
// program, with an inline variable:
//     inline const bool kUpdateHooksReset = TestHooks::ResetAfterEachTest([] { ... });
#include <functional>

namespace TestHooks {
// Adds a reset that runs after every test from now on. Answers true.
bool ResetAfterEachTest(std::function<void()> reset);
// Runs every reset, in the order they were added.
void ResetAll();
} // namespace TestHooks
