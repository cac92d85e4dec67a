#pragma once
// TableTriggersPanel: the "Triggers" tab of TableDetailsScreen, the triggers of
// the table with the selected one's statement in a read-only editor (a
// find bar over it, find only), and Drop Trigger, which asks first, is
// refused while a run holds the connection or an index is being built, and
// commits when AutoCommit is on. The page reloads its tabs after a drop.
#include "db/DBObject.h"
#include "editor/control/CodeEditField.h"
#include "editor/control/FindBar.h"
#include "pages/ListboxBase.h"
#include "platform/gui/BevelButton.h"

#include <memory>
#include <string>
#include <vector>

class TabPanel;
class TableDetailsScreen;

class TableTriggersPanel {
public:
    // Makes the panel's controls on the panel of the tab panel.
    TableTriggersPanel(TableDetailsScreen& page, TabPanel& tabs, int panel);

    ListboxBasePtr TriggerList() const { return mTriggerList; }
    CodeEditFieldPtr TriggerSQLField() const { return mTriggerSQLField; }
    FindBarPtr TriggerFindBar() const { return mTriggerFindBar; }
    std::shared_ptr<BevelButton> DropTriggerButton() const { return mDropTriggerButton; }

    // Lists the triggers of the table among the objects and selects the
    // first one.
    void Load(const std::vector<DBObjectPtr>& objects, const std::string& table);
    // Drop Trigger is on while allowed and a trigger is selected.
    void EnableDropButton(bool allowed);
    // Closes the editor (its highlighter and timers stop) when the page goes.
    void Close();

    // Handlers, bound to the controls' events.
    void TriggerList_Change(ListboxBase& list);

private:
    void DropTrigger();

    TableDetailsScreen& mPage;
    ListboxBasePtr mTriggerList;
    std::shared_ptr<BevelButton> mDropTriggerButton;
    CodeEditFieldPtr mTriggerSQLField;
    FindBarPtr mTriggerFindBar;
};
