#include "platform/TestSupport.h"

#include <gtest/gtest.h>

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    TestSupport::InitForTests(argc, argv);
    return RUN_ALL_TESTS();
}
