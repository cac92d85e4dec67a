#pragma once
// MainToolbar: the main window's toolbar: eight buttons in five groups with
// separators between them and a space before the help button at the end.
// It handles nothing itself: the main window reacts to its Action by the
// clicked item's Name and enables the buttons as its database and tabs
// change. At first only the help button (and the spacers) are enabled.
#include "platform/gui/Toolbar.h"

#include <memory>

using ToolButtonPtr = std::shared_ptr<ToolButton>;

class MainToolbar : public Toolbar {
public:
    MainToolbar();
    const char* ClassName() const override { return "MainToolbar"; }

    ToolButtonPtr RefreshButton;
    ToolButtonPtr ToolItem2;
    ToolButtonPtr AddTableButton;
    ToolButtonPtr ShowTableButton;
    ToolButtonPtr ToolItem3;
    ToolButtonPtr SQLEditorButton;
    ToolButtonPtr RunSQLButton;
    ToolButtonPtr ToolItem4;
    ToolButtonPtr CommitButton;
    ToolButtonPtr RollbackButton;
    ToolButtonPtr ToolItem1;
    ToolButtonPtr SQLiteReferenceButton;

private:
    // Builds the twelve items in toolbar order.
    void Constructor();
};
