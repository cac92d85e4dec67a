// The tabs of table, view and SQL editor pages, the toolbar and source-list
// state that follows the current tab, and the commands passed to its page.
#include "mainwindow/MainWindow.h"

#include "app/Resources.h"
#include "platform/NumberText.h"
#include "platform/Text.h"
#include "platform/VisibleText.h"
#include "platform/gui/MessageBox.h"
#include "widgets/SourceListTitle.h"

#include <cctype>
#include <cmath>

namespace {

// The last two characters of a caption read as a number: leading blanks
// skipped, the longest leading number taken, 0 when there is none.
double TrailingNumber(const std::string& caption) {
    // Characters, not bytes: a caption may end in letters of several bytes.
    std::u32string chars = Text::Utf8ToUtf32(caption);
    std::string tail = Text::Utf32ToUtf8(chars.size() > 2 ? chars.substr(chars.size() - 2) : chars);
    double v = 0;
    NumberText::Parse(tail, v);
    return v;
}

} // namespace

void MainWindow::AddSQLEditorTab() {
    mDisableAutoTabSelect = true;
    auto tabs = Tabs();
    int64_t n = 0;
    for (int64_t i = 0; i < tabs->tabCount(); ++i) {
        double v = TrailingNumber(tabs->caption(i));
        if (v > double(n))
            n = int64_t(std::trunc(v));
    }
    ++n;
    tabs->appendTab("SQL Editor " + std::to_string(n), Resources::cog1(), true, "SQLEditor");
}

bool MainWindow::MayCloseSQLEditor(int64_t index) {
    auto tabs = Tabs();
    auto* page = dynamic_cast<SQLEditorPage*>(tabs->Screen(index).get());
    if (!page || !page->HasUnsavedText())
        return true;
    // The tab asked about is the one shown.
    tabs->SetValue(index);
    MessageBox::Button answer = MessageBox::Ask(
        "Do you want to save the SQL in \"" + tabs->caption(index) + "\" before closing it?",
        "If you don't save it, the SQL typed there is lost.",
        {MessageBox::Button::Save, MessageBox::Button::DontSave, MessageBox::Button::Cancel},
        MessageBox::Kind::Caution);
    if (answer == MessageBox::Button::DontSave)
        return true;
    if (answer == MessageBox::Button::Save)
        return page->SaveText();
    return false;
}

bool MainWindow::MayCloseTableDetailsScreen(int64_t index) {
    auto tabs = Tabs();
    auto* page = dynamic_cast<TableTabCalls*>(tabs->Screen(index).get());
    if (!page)
        return true;
    if (!page->FinishTypedInput()) {
        tabs->SetValue(index);
        if (MessageBox::AskAction(
                "The row typed in \"" + tabs->caption(index) + "\" could not be saved.", "Discard",
                "If you close it, the row typed there is lost.") != MessageBox::Button::OK)
            return false;
    }
    // Writes another program's lock kept out of the file go in, or the
    // user chooses to drop them.
    while (page->BlockedWriteCount() > 0 && !page->WriteBlockedWrites()) {
        tabs->SetValue(index);
        const MessageBox::Button answer = MessageBox::Ask(
            "The changes typed in \"" + tabs->caption(index) + "\" could not be written. " +
                DatabaseController::LockedMessage + ".",
            "Retry tries again. Discard closes without them. Cancel keeps them pending.",
            {MessageBox::Button::Retry, MessageBox::Button::Discard, MessageBox::Button::Cancel},
            MessageBox::Kind::Caution);
        if (answer == MessageBox::Button::Discard) {
            page->DiscardBlockedWrites();
            break;
        }
        if (answer != MessageBox::Button::Retry)
            return false;
    }
    return true;
}

void MainWindow::ShowTableDetails(bool onlyIfOpen) {
    if (!mCurrentObject)
        return;
    auto tabs = Tabs();
    // The object's own page: another kind of tab (a SQL editor, the
    // diagram) may have a caption that is also the name of a table.
    const char* const type =
        Text::EqualsIgnoreCase(mCurrentObject->Type, "view") ? "View" : "Table";
    for (int64_t i = 1; i < tabs->tabCount(); ++i) {
        if (!Text::EqualsIgnoreCase(tabs->type(i), type) ||
            !Text::EqualsIgnoreCase(tabs->caption(i), mCurrentObject->Name))
            continue;
        // Keep the object: making the tab current may change the current one.
        DBObjectPtr object = mCurrentObject;
        tabs->SetValue(i);
        if (auto* page = dynamic_cast<TableTabCalls*>(tabs->Screen(i).get())) {
            const DatabaseController::SharedSchemaObjectsPtr objects = mDBObjects;
            page->Load(object, *objects);
        }
        return;
    }
    if (onlyIfOpen)
        return;
    if (Text::EqualsIgnoreCase(mCurrentObject->Type, "table"))
        tabs->appendTab(mCurrentObject->Name, Resources::table(), true, "Table");
    else if (Text::EqualsIgnoreCase(mCurrentObject->Type, "view"))
        tabs->appendTab(mCurrentObject->Name, Resources::table(), true, "View");
}

void MainWindow::SelectTableOrView(const std::string& name, bool isView) {
    if (name.empty())
        return;
    for (const SourceListItemPtr& item : RowsNamed(name, isView)) {
        auto holder = std::dynamic_pointer_cast<DBObjectTag>(item->rowTag().ObjectValue());
        mCurrentObject = holder->Value;
        // An item selected already raises no event; the flag is then kept
        // only for the second report of a click or key being handled.
        mDisableAutoTabSelect = !item->selected() || mItemSelectedDepth > 0;
        item->SetSelected(true);
    }
}

void MainWindow::EnableButtons() {
    auto tabs = Tabs();
    auto toolbar = WinToolbar();
    std::string type = tabs->type(tabs->value());
    auto list = DBSourceList();
    // The window's own deselection raises only deselecting events, which
    // never use the one-shot flag up: it is not set for them.
    if (Text::EqualsIgnoreCase(type, "Database")) {
        toolbar->RunSQLButton->SetEnabled(false);
        list->DeselectAll();
    } else if (Text::EqualsIgnoreCase(type, "SQLEditor")) {
        SQLEditorPage* page = SelectedSQLEditor();
        toolbar->RunSQLButton->SetEnabled(!page || !page->IsRunning());
        list->DeselectAll();
        mCurrentObject = nullptr;
        if (page)
            page->SetSQLFieldFocus();
    } else if (Text::EqualsIgnoreCase(type, "Table")) {
        toolbar->RunSQLButton->SetEnabled(false);
        SelectTableOrView(tabs->caption(tabs->value()), false);
    } else if (Text::EqualsIgnoreCase(type, "View")) {
        toolbar->RunSQLButton->SetEnabled(false);
        SelectTableOrView(tabs->caption(tabs->value()), true);
    } else {
        toolbar->RunSQLButton->SetEnabled(false);
        list->DeselectAll();
    }
    if (mDBController) {
        for (const ToolButtonPtr& b : {toolbar->RefreshButton, toolbar->AddTableButton,
                                       toolbar->ShowTableButton, toolbar->SQLEditorButton})
            b->SetEnabled(true);
        // A file opened read-only cannot take a new table: the button says
        // why in its help text.
        if (IsReadOnlyDatabase()) {
            toolbar->AddTableButton->SetEnabled(false);
            toolbar->AddTableButton->SetHelpTag(ReadOnlyReason());
        }
        // Commit and Rollback only while changes are pending.
        const bool pending = PendingChangeCount() > 0;
        toolbar->CommitButton->SetEnabled(pending);
        toolbar->RollbackButton->SetEnabled(pending);
    }
}

bool MainWindow::Event_ShortcutKey(const std::string& shortcut) {
    // The engine names Shift+Tab "Backtab"; either spelling comes.
    static const std::pair<const char*, int> kKeys[] = {
        {"Ctrl+Tab", 1},      {"Ctrl+PgDown", 1},         {"Ctrl+Shift+Tab", -1},
        {"Ctrl+Backtab", -1}, {"Ctrl+Shift+Backtab", -1}, {"Ctrl+PgUp", -1}};
    for (const auto& [key, step] : kKeys)
        if (shortcut == key) {
            ShowNeighbourTab(step);
            return true;
        }
    return WindowBase::Event_ShortcutKey(shortcut);
}

void MainWindow::ShowNeighbourTab(int step) {
    auto tabs = Tabs();
    const int64_t count = tabs->tabCount();
    if (count < 2)
        return;
    tabs->SetValue(((tabs->value() + step) % count + count) % count);
}

SQLEditorPage* MainWindow::SelectedSQLEditor() const {
    auto tabs = Tabs();
    return dynamic_cast<SQLEditorPage*>(tabs->Screen(tabs->value()).get());
}

TableTabCalls* MainWindow::SelectedTableDetailsScreen() const {
    auto tabs = Tabs();
    return dynamic_cast<TableTabCalls*>(tabs->Screen(tabs->value()).get());
}

void MainWindow::ProcessSQLEditorCommand(const std::string& command) {
    if (SQLEditorPage* page = SelectedSQLEditor())
        page->ProcessCommand(command);
}

bool MainWindow::IsReadOnlyDatabase() const {
    return mDBController && mDBController->IsReadOnly();
}

bool MainWindow::RefusedWhileReadOnly() {
    if (!IsReadOnlyDatabase())
        return false;
    MessageBox::Show(ReadOnlyReason());
    return true;
}

std::string MainWindow::ReadOnlyReason() const {
    return mDBController->ReadOnlyReason();
}

bool MainWindow::RefusedWhileHeld(const std::string& done) {
    if (!mDBController || !mDBController->IsHeld())
        return false;
    std::string holder = mDBController->HeldBy();
    holder[0] = char(std::toupper(static_cast<unsigned char>(holder[0])));
    MessageBox::Show(holder + " is in progress: nothing was " + done +
                     ". Wait for it to end, then try again.");
    return true;
}

void MainWindow::UpdateStatus(const std::string& text) {
    if (auto status = MainStatus())
        status->SetText(text);
}
