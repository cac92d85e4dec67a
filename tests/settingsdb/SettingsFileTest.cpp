// The settings file's recovery: moving a damaged file aside with its
// journal, and telling the reasons apart.
#include "SettingsDbFixture.h"

#include "settingsdb/SettingsFile.h"
#include "support/DamagedPages.h"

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
    EXPECT_TRUE(SettingsFile::HasRequiredSchema(conn));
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

TEST_F(SettingsDbTest, ASettingsFileFoundDamagedWhileInUseIsMovedAsideAndMadeAnew) {
    auto conn = std::make_shared<Vantor::DBConnection>();
    conn->Updater = std::make_shared<Updater>();
    Vantor::DBConnection::Default = conn;
    ASSERT_TRUE(SettingsFile::Open(*conn, "Orvane Lite.sqlite").Connected);
    auto kept = Vantor::DBObject::ByColumn<DatabaseInfo>("FullPath", "/data/kept.db");
    kept->Operator_Lookup("FullPath", Variant("/data/kept.db"));
    ASSERT_TRUE(kept->Save());

    // The disk damages the table's page while the program runs.
    const FolderItem file = AppFolder().Child("Orvane Lite.sqlite");
    TestSupport::WriteGarbageOverTablePage(file, "DatabaseInfo");
    std::string damaged;
    ASSERT_TRUE(Files::ReadAll(file, damaged));

    // The lookup the main window makes for every database it opens.
    std::shared_ptr<DatabaseInfo> record;
    ASSERT_NO_THROW(record = Vantor::DBObject::ByColumn<DatabaseInfo>("FullPath", "/data/b.db"));
    ASSERT_TRUE(record);
    EXPECT_TRUE(record->IsNew());
    record->Operator_Lookup("FullPath", Variant("/data/b.db"));
    EXPECT_TRUE(record->Save());

    std::vector<FolderItem> aside;
    for (const auto& e : std::filesystem::directory_iterator(AppFolder().Path()))
        if (e.path().filename().string().rfind("Orvane Lite.sqlite.damaged-", 0) == 0)
            aside.emplace_back(e.path());
    ASSERT_EQ(aside.size(), 1u);
    std::string moved;
    ASSERT_TRUE(Files::ReadAll(aside[0], moved));
    EXPECT_EQ(moved, damaged);
    EXPECT_EQ(Shown(), std::vector<std::string>{"The settings database \"" + file.NativePath() +
                                                "\" could not be used. It was moved aside as \"" +
                                                aside[0].NativePath() +
                                                "\", and a new settings database was created."});
    // The program goes on with a fresh, sound file.
    RecordSetPtr rs = conn->SQLSelect("SELECT FullPath FROM DatabaseInfo");
    ASSERT_TRUE(rs && !rs->IsEOF());
    EXPECT_EQ(rs->IdxField(1).StringValue(), "/data/b.db");
    EXPECT_TRUE(conn->PassesQuickCheck());
}
