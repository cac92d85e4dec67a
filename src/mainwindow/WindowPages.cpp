#include "mainwindow/WindowPages.h"

#include "pages/DatabaseInfoScreen.h"
#include "pages/TableDetailsScreen.h"

namespace {

// The page library's pages, seen through the window's interfaces.
class InfoPage : public DatabaseInfoScreen, public DatabaseInfoPage {
public:
    void SetSqliteDB(const SQLiteDatabasePtr& db) override { DatabaseInfoScreen::SqliteDB = db; }
    SQLiteDatabasePtr ShownDatabase() const override { return DatabaseInfoScreen::SqliteDB; }
    void LoadProperties() override { DatabaseInfoScreen::LoadProperties(); }
};

class TablePage : public TableDetailsScreen, public TableDetailsPage {
public:
    // The page keeps the list's address: the window's own list, which
    // outlives its pages.
    void Load(const DBObjectPtr& table, const std::vector<DBObjectPtr>& objects) override {
        TableDetailsScreen::Load(table, &objects);
    }
    void ProcessCommand(const std::string& command) override {
        TableDetailsScreen::ProcessCommand(command);
    }
    void SetStatusText(const std::shared_ptr<StatusTextSink>& status) override {
        StatusText = status;
    }
    DBObjectPtr Table() const override { return TableDetailsScreen::Table(); }
};

// The page of a SQL editor tab until the SQL editor exists: an empty page
// that takes every command and does nothing with it.
class EmptySQLEditorPage : public ContainerControl, public SQLEditorPage {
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
    return std::make_shared<InfoPage>();
}

ControlPtr MakeTableDetailsScreen(const SQLiteDatabasePtr& db) {
    if (NewTableDetailsScreen)
        return NewTableDetailsScreen(db);
    auto page = std::make_shared<TablePage>();
    page->Constructor(db);
    return page;
}

ControlPtr MakeSQLEditorScreen(const DatabaseControllerPtr& controller) {
    if (NewSQLEditorScreen)
        return NewSQLEditorScreen(controller);
    return std::make_shared<EmptySQLEditorPage>();
}

} // namespace WindowPages
