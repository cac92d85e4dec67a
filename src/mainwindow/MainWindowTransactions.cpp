// The window's part in the connection's transaction: Commit and Rollback
// with what follows them, the report of a transaction that the engine ended
// itself (a trigger's RAISE(ROLLBACK)), and the commit when the window
// closes. After each, the window shows what the file holds. What is
// pending counts the rows the open transaction changed and the table
// pages' cell writes that another program's lock keeps out of the file;
// Commit writes those first, Rollback and Discard drop them.
#include "mainwindow/MainWindow.h"

#include "db/ChangeCaption.h"
#include "db/ChangeHistory.h"
#include "pages/RecoverFileWindow.h"
#include "prefs/PreferencesModule.h"

#include "platform/Text.h"
#include "platform/VisibleText.h"
#include "platform/gui/MessageBox.h"

#include <algorithm>

namespace {
// The TableDetailsScreens of the window's tabs.
std::vector<TableTabCalls*> TableDetailsScreens(CustomTabPanelTabs& tabs) {
    std::vector<TableTabCalls*> pages;
    for (int64_t i = 1; i < tabs.tabCount(); ++i)
        if (auto* page = dynamic_cast<TableTabCalls*>(tabs.Screen(i).get()))
            pages.push_back(page);
    return pages;
}
} // namespace

void MainWindow::PreferencesChanged() {
    if (mDBController)
        mDBController->SetEnforceForeignKeys(PreferencesModule::EnforceForeignKeys());
    for (TableTabCalls* page : TableDetailsScreens(*Tabs()))
        page->PreferencesChanged();
}

void MainWindow::Commit() {
    if (!mDBController || RefusedWhileHeld("committed"))
        return;
    // What another program's lock kept out of the file goes in first.
    bool blocked = false;
    for (TableTabCalls* page : TableDetailsScreens(*Tabs()))
        blocked = !page->WriteBlockedWrites() || blocked;
    mDBController->Commit();
    if (mDBController->Error())
        MessageBox::Ask(mDBController->CommitFailureMessage(),
                        DatabaseController::CommitFailureExplanation, {MessageBox::Button::OK},
                        MessageBox::Kind::Caution);
    else if (blocked)
        MessageBox::Ask(std::string("The changes could not be committed. ") +
                            DatabaseController::LockedMessage + ".",
                        DatabaseController::CommitFailureExplanation, {MessageBox::Button::OK},
                        MessageBox::Kind::Caution);
    ShowPendingChanges();
}

int64_t MainWindow::PendingChangeCount() const {
    int64_t n = mDBController ? mDBController->PendingChangeCount() : 0;
    if (auto tabs = Tabs())
        for (TableTabCalls* page : TableDetailsScreens(*tabs))
            n += page->BlockedWriteCount();
    return n;
}

void MainWindow::FollowChangesOnDatabasePage() {
    auto tabs = Tabs();
    if (mDBInfo && tabs && tabs->value() == 0)
        mDBInfo->LoadIfChanged();
}

void MainWindow::ShowPendingChanges() {
    // The Changes window follows the history while it is open.
    if (mChangesWindow && mChangesWindow->IsOpen() && mDBController && !mDBController->IsHeld())
        mChangesWindow->ReloadIfChanged();
    const int64_t n = PendingChangeCount();
    if (n == mShownPending)
        return;
    mShownPending = n;
    if (auto status = MainStatus())
        status->SetPendingText(n == 0   ? std::string()
                               : n == 1 ? std::string("1 pending change")
                                        : std::to_string(n) + " pending changes");
    if (mDBController && mDBController->IsASQLiteDatabase())
        SetTitle(VisibleText::Of(mDBController->DatabaseFile().Name()) + (n > 0 ? " *" : ""));
    if (auto toolbar = WinToolbar())
        for (const ToolButtonPtr& b : {toolbar->CommitButton, toolbar->RollbackButton})
            if (b)
                b->SetEnabled(n > 0);
}

void MainWindow::Rollback() {
    if (!mDBController || RefusedWhileHeld("rolled back"))
        return;
    bool pending = mDBController->HasPendingChanges();
    // Rollback is the user's choice to drop what waits for a lock too.
    for (TableTabCalls* page : TableDetailsScreens(*Tabs())) {
        pending = pending || page->BlockedWriteCount() > 0;
        page->DiscardBlockedWrites();
    }
    mDBController->Rollback();
    if (mDBController->Error()) {
        MessageBox::ShowError("The changes could not be rolled back. " +
                              mDBController->ErrorReason() + ".");
        return;
    }
    if (pending)
        ShowFileAgain();
    ShowPendingChanges();
}

bool MainWindow::CommitBeforeClose() {
    // A SQL run that still goes on stops with the window, which undoes the
    // run's own work; it is not committed half-done, and nothing is asked.
    if (mDBController && mDBController->IsBusy())
        return true;
    for (int64_t i = 1; i < Tabs()->tabCount(); ++i)
        if (auto* page = dynamic_cast<SQLEditorPage*>(Tabs()->Screen(i).get()))
            if (page->IsRunning())
                return true;
    auto blocked = [this] {
        int64_t n = 0;
        for (TableTabCalls* page : TableDetailsScreens(*Tabs()))
            n += page->BlockedWriteCount();
        return n > 0;
    };
    while (mDBController && (mDBController->HasPendingChanges() || blocked())) {
        bool written = true;
        for (TableTabCalls* page : TableDetailsScreens(*Tabs()))
            written = page->WriteBlockedWrites() && written;
        mDBController->Commit();
        if (!mDBController->Error() && written)
            return true;
        MessageBox::Button answer = MessageBox::Ask(
            mDBController->Error() ? mDBController->CommitFailureMessage()
                                   : std::string("The changes could not be committed. ") +
                                         DatabaseController::LockedMessage + ".",
            "Retry tries the commit again. Discard closes the window without "
            "the changes. Cancel keeps the window open with them pending.",
            {MessageBox::Button::Retry, MessageBox::Button::Discard, MessageBox::Button::Cancel},
            MessageBox::Kind::Caution);
        if (answer == MessageBox::Button::Discard) {
            for (TableTabCalls* page : TableDetailsScreens(*Tabs()))
                page->DiscardBlockedWrites();
            mDBController->Rollback();
            return true;
        }
        if (answer != MessageBox::Button::Retry)
            return false;
    }
    return true;
}

void MainWindow::ShowFileAgain() {
    Reload();
    CloseTabsOfMissingObjects();
    auto tabs = Tabs();
    // Held here: the list stays whole while the pages load.
    const DatabaseController::SharedSchemaObjectsPtr objects = mDBObjects;
    for (int64_t i = 1; i < tabs->tabCount(); ++i) {
        auto* page = dynamic_cast<TableTabCalls*>(tabs->Screen(i).get());
        if (!page)
            continue;
        for (const DBObjectPtr& o : *objects)
            if (Text::EqualsIgnoreCase(o->Name, tabs->caption(i)) &&
                Text::EqualsIgnoreCase(o->Type, tabs->type(i))) {
                page->Load(o, *objects);
                break;
            }
    }
}

void MainWindow::WatchTransactionEnd() {
    if (!mDBController || !mDBController->IsASQLiteDatabase())
        return;
    // Any statement may leave changes pending (a page's, a SQL run's, an
    // import's): the window looks a few times a second.
    mPendingTimer = std::make_shared<Timer>();
    mPendingTimer->SetPeriod(250);
    // The database page in front follows the changes as they are made.
    mPendingTimer->Action = [this] {
        ShowPendingChanges();
        FollowChangesOnDatabasePage();
    };
    mPendingTimer->SetMode(Timer::kModeMultiple);
    ShowPendingChanges();
    mTransactionEndedTimer = std::make_shared<Timer>();
    mTransactionEndedTimer->SetPeriod(0);
    mTransactionEndedTimer->Action = [this] { ReportTransactionEnded(); };
    // The statement that ended the transaction may run on a cooperative
    // thread, inside a page's handler: the report waits for the event loop.
    std::weak_ptr<Timer> timer = mTransactionEndedTimer;
    // What the change history says (it was cleared, a change too big to be
    // undone) goes to the status bar, also while a run goes on.
    if (ChangeHistory* history = mDBController->History())
        history->OnNote = [this, self = weak_from_this()](const std::string& note) {
            if (self.lock())
                UpdateStatus(note);
        };
    mDBController->SetTransactionEndedHandler([this, timer](const std::string& reason) {
        if (auto t = timer.lock()) {
            mTransactionEndedReason = reason;
            t->SetMode(Timer::kModeSingle);
        }
    });
    // A statement that finds the file damaged ("database disk image is
    // malformed") while the user works: the recovery is offered once the
    // statement has returned.
    mDamageOffered = false;
    mDamageTimer = std::make_shared<Timer>();
    mDamageTimer->SetPeriod(0);
    mDamageTimer->Action = [this] { ReportDamage(); };
    std::weak_ptr<Timer> damageTimer = mDamageTimer;
    mDBController->SetDamageHandler([this, damageTimer](const std::string& reason) {
        if (auto t = damageTimer.lock(); t && !mDamageOffered) {
            mDamageReason = reason;
            t->SetMode(Timer::kModeSingle);
        }
    });
}

void MainWindow::ReportDamage() {
    if (mDamageOffered || !mDBController || !mDBController->IsConnected())
        return;
    const FolderItem file = mDBController->DatabaseFile();
    if (file.NativePath().empty())
        return;
    mDamageOffered = true;
    const std::string text =
        "The database \"" + VisibleText::Of(file.Name()) + "\" is damaged: " + mDamageReason;
    if (MessageBox::AskAction(text, RecoverFileWindow::kRecoverAction,
                              RecoverFileWindow::kRecoverExplanation) == MessageBox::Button::OK)
        RecoverFileWindow::Start(file);
}

bool MainWindow::_EditUndo_Action() {
    ApplyChange(ChangeStep::Undo);
    return true;
}

bool MainWindow::_EditRedo_Action() {
    ApplyChange(ChangeStep::Redo);
    return true;
}

bool MainWindow::_DatabaseChanges_Action() {
    ChangeHistory* history = mDBController ? mDBController->History() : nullptr;
    if (!history)
        return true;
    if (!mChangesWindow || !mChangesWindow->IsOpen()) {
        mChangesWindow = Window::New<ChangesWindow>();
        std::weak_ptr<Object> self = weak_from_this();
        mChangesWindow->Revert = [this, self](int64_t id) {
            if (self.lock())
                ApplyChange(ChangeStep::Revert, id);
        };
    }
    mChangesWindow->SetTitle("Changes \u2014 " + mDBController->DatabaseFile().Name());
    mChangesWindow->ShowHistory(history);
    mChangesWindow->Show();
    return true;
}

void MainWindow::ApplyChange(ChangeStep step, int64_t id, bool skip) {
    ChangeHistory* history = mDBController ? mDBController->History() : nullptr;
    const bool redo = step == ChangeStep::Redo;
    const std::string done = redo ? "redone" : step == ChangeStep::Undo ? "undone" : "reverted";
    if (!history || RefusedWhileHeld(done))
        return;
    const std::vector<ChangeEntryPtr> entries =
        redo ? history->RedoEntries() : history->UndoEntries();
    ChangeEntryPtr entry;
    for (const ChangeEntryPtr& e : entries)
        if (step != ChangeStep::Revert || e->id == id)
            entry = e;
    if (!entry || entry->what.empty())
        return;
    // The entry as the Edit menu names it.
    const std::string what = ChangeCaption(*entry);
    const int64_t rows = entry->RowCount();
    auto apply = [this, step, id, skip] {
        ChangeHistory* h = mDBController->History();
        return step == ChangeStep::Redo   ? h->Redo(skip)
               : step == ChangeStep::Undo ? h->Undo(skip)
                                          : h->Revert(id, skip);
    };
    // What follows the apply, on the main thread: the question about rows in
    // conflict (a Yes applies again, skipping them), or the file shown again.
    auto report = [this, step, id, skip, redo, done, what,
                   entry](const ChangeHistory::Outcome& outcome) {
        if (!outcome.applied && !outcome.conflicts.empty() && !skip) {
            std::string conflictRows;
            for (size_t i = 0; i < outcome.conflicts.size() && i < 10; ++i)
                conflictRows += outcome.conflicts[i].Text() + "\n";
            if (outcome.conflicts.size() > 10)
                conflictRows += "and " + std::to_string(outcome.conflicts.size() - 10) + " more\n";
            const std::string count = outcome.conflicts.size() == 1
                                          ? std::string("1 row was")
                                          : std::to_string(outcome.conflicts.size()) + " rows were";
            const std::string verb = redo ? "Redo" : step == ChangeStep::Undo ? "Undo" : "Revert";
            MessageBox::Button answer =
                MessageBox::Ask(count + " changed since \"" + what + "\": nothing was " + done +
                                    ". " + verb + " the other rows and leave these as they are?",
                                conflictRows, {MessageBox::Button::Yes, MessageBox::Button::Cancel},
                                MessageBox::Kind::Caution);
            if (answer == MessageBox::Button::Yes)
                ApplyChange(step, id, true);
            return;
        }
        if (!outcome.applied) {
            MessageBox::ShowError("The change could not be " + done + ". " + outcome.error);
            return;
        }
        if (PreferencesModule::AutoCommit())
            mDBController->Commit();
        ShowFileAgain();
        ShowPendingChanges();
        if (mChangesWindow && mChangesWindow->IsOpen())
            mChangesWindow->Reload();
        ShowChangeDone(ChangeDoneText(redo                       ? "Redone"
                                      : step == ChangeStep::Undo ? "Undone"
                                                                 : "Reverted",
                                      *entry, outcome.skipped));
    };
    if (rows < ThreadedChangeRows) {
        report(apply());
        return;
    }
    const std::string doing = redo ? "Redoing" : step == ChangeStep::Undo ? "Undoing" : "Reverting";
    DatabaseController::HoldingPtr holding =
        mDBController->Hold(redo                       ? "a redo"
                            : step == ChangeStep::Undo ? "an undo"
                                                       : "a revert",
                            [this] {
                                if (mChangeThread) {
                                    mChangeThread->Kill();
                                    mChangeThread.reset();
                                }
                            });
    if (!holding)
        return;
    const std::string status = doing + " \"" + what + "\"\u2026";
    UpdateStatus(status);
    history->OnProgress = [this, status, rows](int64_t written) {
        UpdateStatus(
            status + " " +
            std::to_string(std::min<int64_t>(written * 100 / std::max<int64_t>(rows, 1), 100)) +
            "%");
    };
    // The apply yields at every row, so the window answers all along; the
    // report waits for the hold to end and runs on the main thread, where
    // message boxes belong.
    mChangeThread = std::make_shared<Thread>();
    mChangeThread->RunEvent = [this, holding, apply, report]() mutable {
        DatabaseController::HoldingPtr held = std::move(holding);
        // The progress stops with the apply, also when it is killed.
        struct Quiet {
            ChangeHistory* history;
            ~Quiet() { history->OnProgress = nullptr; }
        } quiet{mDBController->History()};
        ChangeHistory::Outcome outcome = apply();
        if (auto self = weak_from_this().lock())
            mDBController->WhenFree(self, "ChangeReport", [report, outcome] { report(outcome); });
    };
    mChangeThread->Run();
}

void MainWindow::ShowChangeDone(const std::string& text) {
    UpdateStatus(text);
    auto loading = [this] {
        auto tabs = Tabs();
        for (int64_t i = 1; tabs && i < tabs->tabCount(); ++i)
            if (auto* page = dynamic_cast<TableTabCalls*>(tabs->Screen(i).get());
                page && page->IsLoading())
                return true;
        return false;
    };
    if (mChangeDoneTimer)
        mChangeDoneTimer->SetMode(Timer::kModeOff);
    if (!loading())
        return;
    mChangeDoneTimer = std::make_shared<Timer>();
    mChangeDoneTimer->SetPeriod(20);
    mChangeDoneTimer->Action = [this, text, loading] {
        if (loading())
            return;
        mChangeDoneTimer->SetMode(Timer::kModeOff);
        UpdateStatus(text);
    };
    mChangeDoneTimer->SetMode(Timer::kModeMultiple);
}

void MainWindow::ReportTransactionEnded() {
    std::string text = "SQLite rolled back the transaction: the pending changes were rolled back.";
    if (!mTransactionEndedReason.empty())
        text += " " + mTransactionEndedReason;
    ShowFileAgain();
    MessageBox::Ask(text, "The tables show what the file holds.", {MessageBox::Button::OK},
                    MessageBox::Kind::Caution);
}
