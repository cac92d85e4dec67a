#pragma once
// TableSqlPanel: the "SQL" tab of TableDetailsScreen, the object's stored
// statement in a read-only editor coloured by the SQL syntax definition,
// which scrolls through the panel's two bars, with a find bar over it (find
// only).
#include "editor/control/CodeEditField.h"
#include "editor/control/FindBar.h"
#include "platform/gui/ScrollBar.h"

#include <memory>
#include <string>

class TabPanel;

class TableSqlPanel {
public:
    // Makes the panel's controls on the panel of the tab panel.
    TableSqlPanel(TabPanel& tabs, int panel);

    CodeEditFieldPtr SQLField() const { return mSQLField; }
    FindBarPtr SQLFindBar() const { return mSQLFindBar; }
    std::shared_ptr<ScrollBar> HorizontalScroller() const { return mHorizontalScroller; }
    std::shared_ptr<ScrollBar> VerticalScroller() const { return mVerticalScroller; }

    void Show(const std::string& sql);
    // Closes the editor (its highlighter and timers stop) when the page goes.
    void Close();

    // Handlers, bound to the controls' events.
    void SQLField_Open(CodeEditField& editor);
    void HorizontalScroller_ValueChanged(ScrollBar& bar);
    void VerticalScroller_ValueChanged(ScrollBar& bar);

private:
    CodeEditFieldPtr mSQLField;
    std::shared_ptr<ScrollBar> mHorizontalScroller;
    std::shared_ptr<ScrollBar> mVerticalScroller;
    FindBarPtr mSQLFindBar;
};
