/*
 * Lists a table's indexes in a grid and creates or drops them, asking the page for the connection,
 * the status text, commits and refusals. Dropping runs its statement at once, while creating runs
 * it on a thread that holds the connection and reports back once the connection is free. The
 * thread pointer doubles as the "build in progress" state: while it is set, both buttons are off
 * and neither command starts. After a success both ways end in the page's commit and then its
 * IndexesChanged.
 */
#include "pages/TableIndexesPanel.h"

#include "app/Resources.h"
#include "db/ChangeHistory.h"
#include "db/DBColumn.h"
#include "db/PragmaSettings.h"
#include "pages/CreateIndexWindow.h"
#include "pages/PageLife.h"
#include "pages/TableDetailsScreen.h"
#include "pages/TablePanelSupport.h"
#include "platform/Text.h"
#include "platform/VisibleText.h"
#include "platform/Yield.h"
#include "platform/gui/MessageBox.h"

namespace {
// " It ends the change history: ..." when dropping or making an index would
// take changes from Undo; empty when it would not.
std::string HistoryEnding(DatabaseController& controller) {
    // There may be no history, which counts as nothing to end. The leading blank lets DropIndex
    // append the sentence to its own; CreateIndex shows it alone and cuts the blank off with
    // substr(1).
    ChangeHistory* history = controller.History();
    const std::string ending = history ? history->EndingText() : "";
    return ending.empty() ? ending : " " + ending;
}
} // namespace

TableIndexesPanel::TableIndexesPanel(TableDetailsScreen& page, TabPanel& tabs, int panel)
    : mPage(page) {
    using TablePanelSupport::Place;
    mIndexList = Place<ListboxBase>(tabs, panel, "IndexList", {0, 40, 577, 262}, "LTRB");
    TablePanelSupport::SetUpGrid(*mIndexList, 3, "40%,10%,50%", {"Name", "Unique", "Columns"},
                                 false, false);
    mIndexList->CellBackgroundPaint = [this](Graphics& g, int64_t r, int c) {
        return IndexList_CellBackgroundPaint(*mIndexList, g, r, c);
    };
    mIndexList->Open = [this] { IndexList_Open(*mIndexList); };
    mIndexList->Change = [this] { mPage.EnableIndexButtons(); };
    mCreateIndexButton =
        Place<BevelButton>(tabs, panel, "CreateIndexButton", {8, 308, 120, 22}, "LB");
    mCreateIndexButton->SetCaption("Create Index...");
    mCreateIndexButton->SetTabStop(false);
    mCreateIndexButton->Action = [this] { CreateIndex(); };
    mDropIndexButton =
        Place<BevelButton>(tabs, panel, "DropIndexButton", {136, 308, 100, 22}, "LB");
    mDropIndexButton->SetCaption("Drop Index");
    mDropIndexButton->SetTabStop(false);
    mDropIndexButton->Action = [this] { DropIndex(); };
}

// Fills the grid from nothing. A list of indexes or columns that cannot be read counts as empty,
// so a failure shows as missing rows or an empty Columns cell, without a message.
void TableIndexesPanel::Load(const DBObject& table) {
    const DatabaseControllerPtr& controller = mPage.Controller();
    mIndexList->DeleteAllRows();
    for (const DBIndexPtr& index :
         controller->TableIndexes(table).value_or(std::vector<DBIndexPtr>())) {
        mIndexList->AddRow(VisibleText::Of(index->Name));
        int64_t row = mIndexList->LastIndex();
        // The tag carries the index itself, because the cell holds only a displayable form of its
        // name. SelectedIndex and the tick's painting read it back from here.
        mIndexList->SetRowTag(row, TablePanelSupport::TagOf(index));
        std::vector<std::string> names =
            controller->IndexColumns(*index).value_or(std::vector<std::string>());
        mIndexList->Cell(row, 2, 1, VisibleText::Of(Text::Join(names, ", ")));
        // Lets other threads run between rows; by now the row has its tag and its cells, so none
        // is seen half filled.
        Cooperative::YieldPoint();
    }
}

// Only kills the thread; the pointer stays set, so the panel still counts as creating an index.
void TableIndexesPanel::Stop() {
    if (mIndexThread)
        mIndexThread->Kill();
}

void TableIndexesPanel::IndexList_Open(ListboxBase& list) {
    list.SetColumnAlignment(1, Listbox::AlignCenter);
}

bool TableIndexesPanel::IndexList_CellBackgroundPaint(ListboxBase& list, Graphics& g, int64_t row,
                                                      int column) {
    // Painting may ask for rows below the last one, which have no tag to read.
    if (row >= list.RowCount())
        return false;
    DBIndexPtr index = TablePanelSupport::FromTag<DBIndex>(list.RowTag(row));
    if (index && column == 1 && index->Unique)
        TablePanelSupport::DrawCentred(g, Resources::tick());
    return false;
}

DBIndexPtr TableIndexesPanel::SelectedIndex() const {
    // A negative ListIndex means that no row is selected.
    const int64_t row = mIndexList->ListIndex();
    return row >= 0 ? TablePanelSupport::FromTag<DBIndex>(mIndexList->RowTag(row)) : nullptr;
}

void TableIndexesPanel::EnableButtons(bool allowed) {
    // Callers must set or reset mIndexThread before asking for the buttons to be updated, since
    // the state is read here.
    const bool creating = mIndexThread != nullptr;
    mCreateIndexButton->SetEnabled(allowed && !creating);
    // The indexes of a UNIQUE or PRIMARY KEY constraint go only with their
    // constraint: SQLite refuses to drop them.
    DBIndexPtr index = SelectedIndex();
    mDropIndexButton->SetEnabled(allowed && !creating && index &&
                                 !Text::StartsWith(index->Name, "sqlite_autoindex_", true));
}

void TableIndexesPanel::CreateIndex() {
    const auto keepAlive = mPage.KeepAlive();
    const DBObjectPtr table = mPage.Table();
    const DatabaseControllerPtr& controller = mPage.Controller();
    // The two refusals come last because they tell the user why; the silent conditions before them
    // end the command without a message.
    if (!table || mPage.IsView() || !controller || mIndexThread || mPage.RefusedWhileReadOnly() ||
        mPage.RefusedWhileHeld())
        return;
    std::vector<std::string> columns;
    for (const DBColumnPtr& column :
         controller->TableColumns(table->Name).value_or(std::vector<DBColumnPtr>()))
        columns.push_back(column->Name);
    auto window = Window::New<CreateIndexWindow>(table->Name, columns);
    if (Window* owner = mPage.TrueWindow())
        window->ShowModalWithin(owner);
    else
        window->ShowModal();
    // An empty statement means the window closed without an index to create.
    if (window->Statement.empty())
        return;
    // A new index changes the schema, which ends the change history.
    if (const std::string ending = HistoryEnding(*controller);
        !ending.empty() &&
        MessageBox::AskAction("Would you like to create the index?", "Create Index",
                              ending.substr(1)) != MessageBox::Button::OK)
        return;
    RunIndexStatement(window->Statement);
}

// An index of a big table takes a while to build: the statement runs on the
// panel's thread, which holds the connection (it yields from inside its
// step), and the outcome is shown on the main thread once the hold is over.
void TableIndexesPanel::RunIndexStatement(const std::string& statement) {
    // The page may go while the statement yields, so the watch is captured by value and asked
    // before the panel is touched again.
    const PageLife::Watch watch = PageLife::WatchOf(mPage);
    const DatabaseControllerPtr controller = mPage.Controller();
    DatabaseController::HoldingPtr holding =
        controller->Hold("the creation of an index", [this, watch] {
            if (!PageLife::Gone(watch) && mIndexThread) {
                mIndexThread->Kill();
                mIndexThread.reset();
            }
        });
    // The connection may have been taken while the dialogs were open, after CreateIndex checked
    // it; the page then says so and no thread is made.
    if (!holding) {
        mPage.RefusedWhileHeld();
        return;
    }
    mPage.SetStatus("Creating the index\u2026");
    mIndexThread = std::make_shared<Thread>();
    mPage.EnableIndexButtons();
    mIndexThread->RunEvent = [this, watch, holding, statement]() mutable {
        // Moved into a local so that the hold ends with this run instead of lasting as long as the
        // thread keeps its event. The completion below waits for that release.
        DatabaseController::HoldingPtr held = std::move(holding);
        const DatabaseControllerPtr& controller = mPage.Controller();
        const bool ok = controller->SQLExecuteOne(statement);
        // Copied at once, since the message is shown later, when other statements may have
        // replaced the controller's error.
        const std::string reason = controller->ErrorMessage();
        if (PageLife::Gone(watch))
            return;
        if (const auto self = mPage.KeepAlive())
            controller->WhenFree(self, "IndexCreated", [this, ok, reason] {
                const auto keepAlive = mPage.KeepAlive();
                // Reset first: EnableIndexButtons, called below on failure, would otherwise still
                // find a build in progress and leave the buttons off.
                mIndexThread.reset();
                mPage.SetStatus("");
                if (!ok) {
                    mPage.EnableIndexButtons();
                    MessageBox::ShowError("The index could not be created: " + reason);
                    return;
                }
                // Committing comes before the reload, so the window reads its schema again after
                // the commit was tried. With AutoCommit off the new index stays pending.
                mPage.CommitIfAuto();
                mPage.IndexesChanged();
            });
    };
    mIndexThread->Run();
}

// Unlike a creation, the drop runs directly, without the panel's thread. The page is held
// throughout because the question and the messages may let it be closed meanwhile.
void TableIndexesPanel::DropIndex() {
    const auto keepAlive = mPage.KeepAlive();
    const DatabaseControllerPtr& controller = mPage.Controller();
    DBIndexPtr index = SelectedIndex();
    if (!index || !controller || mIndexThread || mPage.RefusedWhileReadOnly() ||
        mPage.RefusedWhileHeld())
        return;
    // The stored name goes into the statement as it is, and only the messages use its displayable
    // form.
    const std::string name = index->Name;
    if (MessageBox::AskAction("Would you like to drop index '" + VisibleText::Of(name) + "'?",
                              "Drop Index",
                              "Dropping an index cannot be undone." + HistoryEnding(*controller)) !=
        MessageBox::Button::OK)
        return;
    if (!controller->SQLExecuteOne(IndexSQL::DropIndex(name))) {
        MessageBox::ShowError("The index \"" + VisibleText::Of(name) +
                              "\" could not be dropped: " + controller->ErrorMessage());
        return;
    }
    mPage.CommitIfAuto();
    mPage.IndexesChanged();
}
