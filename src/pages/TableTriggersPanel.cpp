/*
 * Load fills the list with one table's triggers and ties each row to its schema object through the
 * row tag. The selection handler and DropTrigger both read that object back from the tag, never
 * from the displayed name, which is only a visible form of the real one. A selection change also
 * has the page set its buttons again. A drop passes its checks, the question and the statement
 * before the page commits and is told of the change.
 */
#include "pages/TableTriggersPanel.h"

#include "db/PragmaSettings.h"
#include "pages/SqlEditorSetUp.h"
#include "pages/TableDetailsScreen.h"
#include "pages/TablePanelSupport.h"
#include "platform/Text.h"
#include "platform/VisibleText.h"
#include "platform/Yield.h"
#include "platform/gui/MessageBox.h"

TableTriggersPanel::TableTriggersPanel(TableDetailsScreen& page, TabPanel& tabs, int panel)
    : mPage(page) {
    using TablePanelSupport::Place;
    // The list ends at 40 + 121 = 161, the button fills 169 to 191 and the editor starts at 201.
    // Only the list is locked at both top and bottom, so it takes up a change in the tab's height.
    mTriggerList = Place<ListboxBase>(tabs, panel, "TriggerList", {0, 40, 577, 121}, "LTRB");
    TablePanelSupport::SetUpGrid(*mTriggerList, 1, "", {"Name"}, false, false);
    mTriggerList->Change = [this] { TriggerList_Change(*mTriggerList); };
    mDropTriggerButton =
        Place<BevelButton>(tabs, panel, "DropTriggerButton", {8, 169, 100, 22}, "LB");
    mDropTriggerButton->SetCaption("Drop Trigger");
    mDropTriggerButton->SetTabStop(false);
    mDropTriggerButton->Action = [this] { DropTrigger(); };

    mTriggerSQLField =
        Place<CodeEditField>(tabs, panel, "TriggerSQLField", {0, 201, 577, 131}, "LRB");
    SqlEditorSetUp::Apply(*mTriggerSQLField, SqlEditorSetUp::StoredStatement());

    mTriggerFindBar =
        Place<FindBar>(tabs, panel, "TriggerFindBar", {0, 201, 577, FindBar::kRowHeight}, "LRB");
    mTriggerFindBar->SetEditor(mTriggerSQLField);
    mTriggerFindBar->ShiftWhenOpen({mTriggerSQLField});
    mTriggerFindBar->TakeEditorEvents();
}

void TableTriggersPanel::Load(const std::vector<DBObjectPtr>& objects, const std::string& table) {
    mTriggerList->DeleteAllRows();
    for (const DBObjectPtr& object : objects) {
        // Null entries are skipped, and type and table name are compared without regard to case.
        if (object && Text::EqualsIgnoreCase(object->Type, "trigger") &&
            Text::EqualsIgnoreCase(object->TableName, table)) {
            mTriggerList->AddRow(VisibleText::Of(object->Name));
            mTriggerList->SetRowTag(mTriggerList->LastIndex(), TablePanelSupport::TagOf(object));
        }
        // Yields for each object, listed or not, so other threads can run while the list is half
        // filled. The vector must stay unchanged until the loop ends, as the loop still iterates
        // over it.
        Cooperative::YieldPoint();
    }
    mTriggerList->SetListIndex(0);
    // With no triggers there is no row to select, so the editor is emptied here and the previous
    // table's statement does not stay on show.
    if (mTriggerList->ListIndex() < 0)
        mTriggerSQLField->SetText("");
}

void TableTriggersPanel::EnableDropButton(bool allowed) {
    mDropTriggerButton->SetEnabled(allowed && mTriggerList->ListIndex() >= 0);
}

void TableTriggersPanel::Close() {
    if (mTriggerSQLField && !mTriggerSQLField->IsClosing())
        mTriggerSQLField->Event_Close();
}

void TableTriggersPanel::TriggerList_Change(ListboxBase& list) {
    // Runs before the early return below, so losing the selection updates the buttons too.
    mPage.EnableIndexButtons();
    int64_t row = list.ListIndex();
    if (row < 0) {
        mTriggerSQLField->SetText("");
        return;
    }
    // A tag holding another kind of object comes back as null and shows as empty text.
    DBObjectPtr trigger = TablePanelSupport::FromTag<DBObject>(list.RowTag(row));
    mTriggerSQLField->SetText(trigger ? trigger->SQL : std::string());
}

void TableTriggersPanel::DropTrigger() {
    // Held to the end of the method, because the page is still used after the question and the
    // statement.
    const auto keepAlive = mPage.KeepAlive();
    const DatabaseControllerPtr& controller = mPage.Controller();
    const int64_t row = mTriggerList->ListIndex();
    DBObjectPtr trigger =
        row >= 0 ? TablePanelSupport::FromTag<DBObject>(mTriggerList->RowTag(row)) : nullptr;
    // Evaluated left to right: the page's two refusal checks run only when there is a trigger and
    // a controller and no index is being built.
    if (!trigger || !controller || mPage.IsCreatingIndex() || mPage.RefusedWhileReadOnly() ||
        mPage.RefusedWhileHeld())
        return;
    // The raw name goes into the statement; messages show its VisibleText form.
    const std::string name = trigger->Name;
    if (MessageBox::AskAction("Would you like to drop trigger '" + VisibleText::Of(name) + "'?",
                              "Drop Trigger",
                              "Dropping a trigger cannot be undone.") != MessageBox::Button::OK)
        return;
    if (!controller->SQLExecuteOne(IndexSQL::DropTrigger(name))) {
        MessageBox::ShowError("The trigger \"" + VisibleText::Of(name) +
                              "\" could not be dropped: " + controller->ErrorMessage());
        // A failed drop leaves without a commit or a reload, so the list stays as it was.
        return;
    }
    mPage.CommitIfAuto();
    mPage.IndexesChanged();
}
