// The window's part in the connection's transaction: Commit and Rollback
// with what follows them, the report of a transaction that the engine ended
// itself (a trigger's RAISE(ROLLBACK)), and the commit when the window
// closes. After each, the window shows what the file holds.
#include "mainwindow/MainWindow.h"

#include "platform/Text.h"
#include "platform/gui/MessageBox.h"

void MainWindow::Commit() {
    if (!mDBController || RefusedWhileHeld("committed"))
        return;
    mDBController->Commit();
    if (mDBController->Error())
        MessageBox::Ask(mDBController->CommitFailureMessage(),
                        DatabaseController::CommitFailureExplanation, {MessageBox::Button::OK},
                        MessageBox::Kind::Caution);
}

void MainWindow::Rollback() {
    if (!mDBController || RefusedWhileHeld("rolled back"))
        return;
    const bool pending = mDBController->HasPendingChanges();
    mDBController->Rollback();
    if (mDBController->Error()) {
        MessageBox::ShowError("The changes could not be rolled back. " +
                              mDBController->ErrorReason() + ".");
        return;
    }
    if (pending)
        ShowFileAgain();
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
    while (mDBController && mDBController->HasPendingChanges()) {
        mDBController->Commit();
        if (!mDBController->Error())
            return true;
        MessageBox::Button answer = MessageBox::Ask(
            mDBController->CommitFailureMessage(),
            "Retry tries the commit again. Discard closes the window without "
            "the changes. Cancel keeps the window open with them pending.",
            {MessageBox::Button::Retry, MessageBox::Button::Discard, MessageBox::Button::Cancel},
            MessageBox::Kind::Caution);
        if (answer == MessageBox::Button::Discard) {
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
        auto* page = dynamic_cast<TableDetailsPage*>(tabs->Screen(i).get());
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
    mTransactionEndedTimer = std::make_shared<Timer>();
    mTransactionEndedTimer->SetPeriod(0);
    mTransactionEndedTimer->Action = [this] { ReportTransactionEnded(); };
    // The statement that ended the transaction may run on a cooperative
    // thread, inside a page's handler: the report waits for the event loop.
    std::weak_ptr<Timer> timer = mTransactionEndedTimer;
    mDBController->SetTransactionEndedHandler([this, timer](const std::string& reason) {
        if (auto t = timer.lock()) {
            mTransactionEndedReason = reason;
            t->SetMode(Timer::kModeSingle);
        }
    });
}

void MainWindow::ReportTransactionEnded() {
    std::string text = "SQLite rolled back the transaction: the pending changes were rolled back.";
    if (!mTransactionEndedReason.empty())
        text += " " + mTransactionEndedReason;
    ShowFileAgain();
    MessageBox::Ask(text, "The tables show what the file holds.", {MessageBox::Button::OK},
                    MessageBox::Kind::Caution);
}
