#include "mainwindow/WindowPages.h"

namespace {

// Placeholders: empty containers that keep what they are given.
class PlaceholderInfoPage : public ContainerControl, public DatabaseInfoPage {
public:
    const char* ClassName() const override { return "DatabaseInfoScreen"; }
    void SetSqliteDB(const SQLiteDatabasePtr& db) override { mDB = db; }
    SQLiteDatabasePtr SqliteDB() const override { return mDB; }
    void LoadProperties() override {}

private:
    SQLiteDatabasePtr mDB;
};

class PlaceholderTablePage : public ContainerControl, public TableDetailsPage {
public:
    const char* ClassName() const override { return "TableDetailsScreen"; }
    void Load(const DBObjectPtr& table, const std::vector<DBObjectPtr>&) override {
        mTable = table;
    }
    void ProcessCommand(const std::string&) override {}
    void SetStatusText(const std::shared_ptr<StatusTextSink>&) override {}
    DBObjectPtr Table() const override { return mTable; }

private:
    DBObjectPtr mTable;
};

class PlaceholderSQLEditorPage : public ContainerControl, public SQLEditorPage {
public:
    const char* ClassName() const override { return "SQLEditorScreen"; }
    void ProcessCommand(const std::string&) override {}
    void SetStatusText(const std::shared_ptr<StatusTextSink>&) override {}
    void SetSQLFieldFocus() override {}
    std::string SQLCommand() const override { return ""; }
};

} // namespace

namespace WindowPages {

ControlPtr MakeDatabaseInfoScreen() {
    if (NewDatabaseInfoScreen)
        return NewDatabaseInfoScreen();
    return std::make_shared<PlaceholderInfoPage>();
}

ControlPtr MakeTableDetailsScreen(const SQLiteDatabasePtr& db) {
    if (NewTableDetailsScreen)
        return NewTableDetailsScreen(db);
    return std::make_shared<PlaceholderTablePage>();
}

ControlPtr MakeSQLEditorScreen(const DatabaseControllerPtr& controller) {
    if (NewSQLEditorScreen)
        return NewSQLEditorScreen(controller);
    return std::make_shared<PlaceholderSQLEditorPage>();
}

} // namespace WindowPages
