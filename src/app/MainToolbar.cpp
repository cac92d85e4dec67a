/*
 * Fills the toolbar from one table whose row order is the order of the buttons. For each row
 * Constructor makes a ToolButton, stores it in the member the row points at and appends the same
 * object to the toolbar, so code that changes a button through its member acts on the appended
 * one.
 */
#include "app/MainToolbar.h"

#include "app/Resources.h"

#include <string>

MainToolbar::MainToolbar() {
    Constructor();
}

void MainToolbar::Constructor() {
    struct Row {
        ToolButtonPtr MainToolbar::*field;
        const char* name;
        int style;
        const char* caption;
        PicturePtr (*icon)();
        const char* helpTag;
        bool enabled;
    };
    // The table is static and holds member pointers rather than buttons, so several toolbars can
    // share it. Of the rows with style 0, SQLiteReferenceButton alone starts enabled; the others
    // stay disabled until something enables them.
    static const Row rows[] = {
        {&MainToolbar::RefreshButton, "RefreshButton", 0, "Refresh", &Resources::database_refresh,
         "", false},
        {&MainToolbar::ToolItem2, "ToolItem2", 5, "Untitled", nullptr, "", true},
        {&MainToolbar::AddTableButton, "AddTableButton", 0, "Add Table", &Resources::table_add, "",
         false},
        {&MainToolbar::ShowTableButton, "ShowTableButton", 0, "Show Table", &Resources::table_go,
         "", false},
        {&MainToolbar::ToolItem3, "ToolItem3", 5, "Untitled", nullptr, "", true},
        {&MainToolbar::SQLEditorButton, "SQLEditorButton", 0, "New SQL Editor", &Resources::cog,
         "Open a new SQL Editor tab", false},
        {&MainToolbar::RunSQLButton, "RunSQLButton", 0, "Run SQL", &Resources::cog_go,
         "Execute the SQL command in the SQL editor", false},
        {&MainToolbar::ToolItem4, "ToolItem4", 5, "Untitled", nullptr, "", true},
        {&MainToolbar::CommitButton, "CommitButton", 0, "Commit", &Resources::database_add, "",
         false},
        {&MainToolbar::RollbackButton, "RollbackButton", 0, "Rollback", &Resources::database_delete,
         "", false},
        {&MainToolbar::ToolItem1, "ToolItem1", 6, "Untitled", nullptr, "", true},
        {&MainToolbar::SQLiteReferenceButton, "SQLiteReferenceButton", 0, "SQLite Help",
         &Resources::help, "", true},
    };
    for (const Row& r : rows) {
        auto item = std::make_shared<ToolButton>();
        this->*r.field = item;
        item->Name = r.name;
        item->SetCaption(r.caption);
        item->SetEnabled(r.enabled);
        item->SetStyle(r.style);
        item->SetHelpTag(r.helpTag);
        // Rows of another style have a null icon function, and calling it would crash.
        if (r.style == 0)
            item->SetIcon(r.icon());
        Append(item);
    }
}
