#pragma once
// TableIndexesPanel: the "Indexing" tab of TableDetailsScreen, the table's
// indexes with their unique mark and columns, and its commands: Create
// Index... asks for the index in CreateIndexWindow and builds it on the
// panel's thread (holding the connection); Drop Index asks first. Each is
// refused while a run holds the connection, commits when AutoCommit is on,
// and has the page reload its tabs.
#include "db/DBIndex.h"
#include "db/DBObject.h"
#include "pages/ListboxBase.h"
#include "platform/Thread.h"
#include "platform/gui/BevelButton.h"
#include "platform/gui/Graphics.h"

#include <cstdint>
#include <memory>
#include <string>

class TabPanel;
class TableDetailsScreen;

class TableIndexesPanel {
public:
    // Makes the panel's controls on the panel of the tab panel.
    TableIndexesPanel(TableDetailsScreen& page, TabPanel& tabs, int panel);

    ListboxBasePtr IndexList() const { return mIndexList; }
    std::shared_ptr<BevelButton> CreateIndexButton() const { return mCreateIndexButton; }
    std::shared_ptr<BevelButton> DropIndexButton() const { return mDropIndexButton; }
    // True while a new index is being built.
    bool IsCreatingIndex() const { return mIndexThread != nullptr; }

    // Lists the table's indexes.
    void Load(const DBObject& table);
    // The buttons as a table (allowed) and the selection let them be; both
    // are off while an index is being built.
    void EnableButtons(bool allowed);
    // Stops the building of an index when the page goes.
    void Stop();

    // Handlers, bound to the list's events.
    bool IndexList_CellBackgroundPaint(ListboxBase& list, Graphics& g, int64_t row, int column);
    void IndexList_Open(ListboxBase& list);

private:
    DBIndexPtr SelectedIndex() const;
    void CreateIndex();
    void RunIndexStatement(const std::string& statement);
    void DropIndex();

    TableDetailsScreen& mPage;
    ListboxBasePtr mIndexList;
    std::shared_ptr<BevelButton> mCreateIndexButton;
    std::shared_ptr<BevelButton> mDropIndexButton;
    // The thread that builds a new index, while it does.
    ThreadPtr mIndexThread;
};
