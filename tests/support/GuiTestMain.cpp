#include "support/ResetHooksListener.h"
#include "testkit/GuiTestSupport.h"

#include <gtest/gtest.h>

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    GuiTest::InitForTests(argc, argv);
    ResetHooksListener::Install();
    return RUN_ALL_TESTS();
}
