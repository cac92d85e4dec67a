/*
 * Checks the declared file types against a fixed, ordered list, and that declaring them again adds
 * none.
 */
#include "app/FileTypes.h"

#include <gtest/gtest.h>

#include <string>

TEST(FileTypesTest, EightTypesInOrderOnlySqliteCarriesCodes) {
    // The repeated call is deliberate: a second registration would raise the counts below above
    // eight.
    FileTypes::Declare();
    FileTypes::Declare();
    const auto& all = FileTypes::All();
    ASSERT_EQ(all.size(), 8u);
    const char* names[] = {"sql", "sqlitedb", "sqlite", "db", "rdb", "rsd", "sdb", "sqlite3"};
    for (size_t i = 0; i < all.size(); ++i) {
        SCOPED_TRACE(names[i]);
        EXPECT_EQ(all[i]->Name, names[i]);
        EXPECT_EQ(all[i]->Extensions, std::string(".") + names[i]);
        // Compared by identity, so Sqlite() must answer the very object in the list.
        bool sqlite = all[i] == FileTypes::Sqlite();
        EXPECT_EQ(all[i]->MacType, sqlite ? "SQL" : "");
        EXPECT_EQ(all[i]->MacCreator, sqlite ? "Orvn" : "");
        EXPECT_EQ(all[i]->MIMEType, "");
        EXPECT_EQ(all[i]->UTI, "caldermont.orvane");
        EXPECT_EQ(all[i]->ConformsTo, ", public.data");
        EXPECT_TRUE(all[i]->Imported);
    }
    EXPECT_EQ(FileType::Registered().size(), 8u);
}
