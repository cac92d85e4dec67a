/*
 * Runs every test: GoogleTest takes its own flags out of argv before InitForTests sees it.
 */
#include "support/ResetHooksListener.h"
#include "testkit/TestSupport.h"

#include <gtest/gtest.h>

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    TestSupport::InitForTests(argc, argv);
    ResetHooksListener::Install();
    return RUN_ALL_TESTS();
}
