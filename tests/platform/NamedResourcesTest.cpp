// Named resources: the folder rule and the kept texts.
#include "platform/NamedResources.h"
#include "platform/Exceptions.h"
#include "testkit/TestSupport.h"

#include <gtest/gtest.h>

TEST(NamedResourcesTest, ATextIsReadOnceAndAnotherFolderForgetsIt) {
    FolderItem folder = TestSupport::NewTempFolder("named");
    NamedResources::SetResourceFolderForTesting(folder);
    EXPECT_EQ(NamedResources::File("a.sql"), folder.Child("a.sql"));

    // A failed first read raises; the empty text is then kept.
    EXPECT_THROW(NamedResources::LoadText("a.sql"), IOException);
    ASSERT_TRUE(Files::WriteAtomically(folder.Child("a.sql"), "SELECT 1;"));
    EXPECT_EQ(NamedResources::LoadText("a.sql"), "");
    ASSERT_TRUE(Files::WriteAtomically(folder.Child("b.sql"), "SELECT 2;"));
    EXPECT_EQ(NamedResources::LoadText("b.sql"), "SELECT 2;");
    ASSERT_TRUE(Files::WriteAtomically(folder.Child("b.sql"), "changed"));
    EXPECT_EQ(NamedResources::LoadText("b.sql"), "SELECT 2;");

    // Pointing at a folder again starts afresh.
    NamedResources::SetResourceFolderForTesting(folder);
    EXPECT_EQ(NamedResources::LoadText("a.sql"), "SELECT 1;");
    EXPECT_EQ(NamedResources::LoadText("b.sql"), "changed");

    // The build's own folder is the last resort of the rule, and it holds
    // the settings schema script.
    NamedResources::SetResourceFolderForTesting(FolderItem());
    SetExecutableFileForTesting(TestSupport::NewTempFolder("bin").Child("orvane"));
    EXPECT_EQ(NamedResources::ResourceFolder().NativePath(), ORVANE_RESOURCE_DIR);
    EXPECT_NE(NamedResources::LoadText("Tarnwick.sql").find("CREATE TABLE"), std::string::npos);
    SetExecutableFileForTesting(FolderItem());
    NamedResources::ForgetKept();
}
