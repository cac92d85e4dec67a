// The test kit puts every core platform hook back after each test: a hook
// left set would change the next test's clock, files or yields.
#include "testkit/TestHooks.h"
#include "platform/FolderItem.h"
#include "platform/NamedResources.h"
#include "platform/Ticks.h"
#include "platform/Yield.h"
#include "testkit/TestSupport.h"

#include <gtest/gtest.h>

namespace {
void CountYield() {}
} // namespace

TEST(TestHooks, ResetAllPutsTheCorePlatformHooksBack) {
    const FolderItem folder = TestSupport::NewTempFolder("hooks");
    int waits = 0;
    Ticks::SetClockForTesting([] { return int64_t(-7); });
    Ticks::SetWaitHookForTesting([&waits] { ++waits; });
    Ticks::SetVirtualTimeForTesting(true);
    Cooperative::gYieldHook = CountYield;
    SetExecutableFileForTesting(folder.Child("orvane"));
    NamedResources::SetResourceFolderForTesting(folder);

    TestHooks::ResetAll();
    EXPECT_GE(Ticks::Now(), 0);
    EXPECT_FALSE(Ticks::IsVirtualTime());
    EXPECT_EQ(Cooperative::gYieldHook, nullptr);
    EXPECT_NE(ExecutableFile().Path(), folder.Child("orvane").Path());
    EXPECT_NE(NamedResources::ResourceFolder().Path(), folder.Path());
    Ticks::SetVirtualTimeForTesting(true);
    Ticks::WaitOneTick(); // without its hook: virtual time moves on
    Ticks::SetVirtualTimeForTesting(false);
    EXPECT_EQ(waits, 0);
}
