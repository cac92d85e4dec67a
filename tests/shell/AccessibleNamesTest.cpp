// The start-up window as a screen reader meets it: every control that
// takes keys has a name.
#include "support/AppTestSupport.h"
#include "testkit/AccessibleTree.h"

TEST_F(AppTest, EveryControlOfTheStartUpWindowThatTakesKeysHasAName) {
    ASSERT_TRUE(Start());
    auto w = mApp->mStartupWindow;
    w->Show();
    GuiTest::ProcessEvents();
    EXPECT_EQ(AccessibleTree::UnnamedControls(*w), std::vector<std::string>{});
    // A picture button is named by the label beside it.
    EXPECT_EQ(AccessibleTree::At(*w->FindControl("NewDatabaseButton")).name,
              "Create a new empty database");
    EXPECT_EQ(AccessibleTree::At(*w->FindControl("SampleDatabaseButton")).name,
              "Create a sample database");
}
