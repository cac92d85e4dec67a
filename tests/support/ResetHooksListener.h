#pragma once
// Resets every test hook of the libraries (TestHooks) when a test ends, after
// its fixture is gone, so that no test leaves a hook set for the next one.
#include "testkit/TestHooks.h"

#include <gtest/gtest.h>

class ResetHooksListener : public testing::EmptyTestEventListener {
public:
    void OnTestEnd(const testing::TestInfo&) override { TestHooks::ResetAll(); }

    // Called from a test program's main after the test framework's set-up.
    static void Install() {
        testing::UnitTest::GetInstance()->listeners().Append(new ResetHooksListener);
    }
};
