// The settings file's recovery: moving a damaged file aside with its
// journal, and telling the reasons apart.
#include "SettingsDbFixture.h"

#include "settingsdb/SettingsFile.h"

#include <filesystem>

TEST_F(SettingsDbTest, ADamagedFileTakesItsJournalAlongWhenMovedAside) {
    ASSERT_TRUE(AppFolder().CreateAsFolder());
    FolderItem file = AppFolder().Child("Orvane Lite.sqlite");
    ASSERT_TRUE(Files::WriteAtomically(file, std::string(2048, 'x')));
    // A journal the engine does not play back (it begins with a zero byte).
    const std::string journal("\0journal", 8);
    ASSERT_TRUE(
        Files::WriteAtomically(FolderItem::FromPath(file.NativePath() + "-journal"), journal));
    EXPECT_EQ(SettingsFile::Diagnose(file), SettingsFile::Problem::Damaged);

    Vantor::DBConnection conn;
    conn.Updater = std::make_shared<Updater>();
    SettingsFile::Outcome out = SettingsFile::Open(conn, "Orvane Lite.sqlite");
    ASSERT_TRUE(out.Connected) << out.Message;
    ASSERT_TRUE(out.MovedAside.IsValid());
    std::string bytes;
    ASSERT_TRUE(Files::ReadAll(out.MovedAside, bytes));
    EXPECT_EQ(bytes, std::string(2048, 'x'));
    // The journal belongs to the moved file, and none is played back into
    // the new one.
    ASSERT_TRUE(
        Files::ReadAll(FolderItem::FromPath(out.MovedAside.NativePath() + "-journal"), bytes));
    EXPECT_EQ(bytes, journal);
    EXPECT_TRUE(SettingsFile::HasRequiredSchema(*conn.Database()));
    EXPECT_EQ(SettingsFile::Diagnose(file), SettingsFile::Problem::None);
    EXPECT_TRUE(Shown().empty()); // the caller shows the outcome's message
}

TEST_F(SettingsDbTest, ASoundFileNeedsNoRecovery) {
    Vantor::DBConnection conn;
    conn.Updater = std::make_shared<Updater>();
    SettingsFile::Outcome first = SettingsFile::Open(conn, "Orvane Lite.sqlite");
    EXPECT_TRUE(first.Connected);
    EXPECT_EQ(first.Message, "");
    Vantor::DBConnection again;
    again.Updater = std::make_shared<Updater>();
    SettingsFile::Outcome second = SettingsFile::Open(again, "Orvane Lite.sqlite");
    EXPECT_TRUE(second.Connected);
    EXPECT_EQ(second.Message, "");
    EXPECT_FALSE(second.MovedAside.IsValid());
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(AppFolder().Path()),
                            std::filesystem::directory_iterator()),
              1);
}
