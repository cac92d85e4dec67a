/*
 * Recovers a damaged database file into a new file beside it while a small window shows the
 * progress. Start finds the shell, opens the window and calls Begin, which runs the recovery on a
 * thread. The thread leaves its result in mOutcome and arms mDoneTimer, whose action calls
 * Finished to close the window, report and open the new file. Cancelling or closing sets
 * mCancelled and kills the thread.
 */
#include "pages/RecoverFileWindow.h"

#include "db/FileSpace.h"
#include "pages/PageLife.h"
#include "platform/VisibleText.h"
#include "platform/gui/Application.h"
#include "platform/gui/MessageBox.h"

RecoverFileWindow::~RecoverFileWindow() {
    if (mThread)
        mThread->Kill();
}

void RecoverFileWindow::Layout() {
    SetTitle("Recover " + VisibleText::Of(mDamaged.Name()));
    SetSize(460, 120);
    SetMinimumSize(360, 120);
    SetMenuBarVisible(false);
}

void RecoverFileWindow::CreateControls() {
    mProgress = std::make_shared<Label>();
    mProgress->Name = "ProgressLabel";
    AddControl(mProgress);
    mProgress->SetBounds(16, 16, 428, 40);
    mProgress->LockRight = true;
    mProgress->SetMultiline(true);
    mCancel = std::make_shared<PushButton>();
    mCancel->Name = "CancelButton";
    AddControl(mCancel);
    // 460 - 16 - 90 = 354 leaves a margin of 16 at the opening width; locked to the right alone,
    // the button keeps that margin as the window widens.
    mCancel->SetBounds(460 - 16 - 90, 76, 90, 26);
    mCancel->LockLeft = false;
    mCancel->LockRight = true;
    mCancel->SetCaption("Cancel");
    mCancel->Action = [this] {
        mCancelled = true;
        CloseWindow();
    };
    mDoneTimer = std::make_shared<Timer>();
    mDoneTimer->SetPeriod(0);
    mDoneTimer->Action = [this] {
        // Finished closes the window and still reads mDamaged and OpenRecovered afterwards, so the
        // window is held until this action returns.
        const PageLife::Hold self = PageLife::HoldOf(*this);
        // Dropped before Finished closes the window, so the Close handler finds no thread to kill.
        mThread.reset();
        Finished(mOutcome);
    };
    // Closing stops the recovery, which then leaves no new file.
    Close = [this] {
        mCancelled = true;
        if (mThread) {
            ThreadPtr thread = std::move(mThread);
            thread->Kill();
        }
    };
}

std::shared_ptr<RecoverFileWindow>
RecoverFileWindow::Start(const FolderItem& damaged,
                         std::function<void(const FolderItem&)> openRecovered) {
    const std::string shell = FileRecovery::FindShell();
    if (shell.empty()) {
        MessageBox::ShowError(FileRecovery::kNoShellMessage);
        return nullptr;
    }
    auto window = Window::New<RecoverFileWindow>(damaged);
    window->OpenRecovered = openRecovered ? std::move(openRecovered) : [](const FolderItem& f) {
        if (Application* app = Application::Instance())
            app->RequestOpenDocument(f);
    };
    window->Show();
    window->Begin(shell);
    return window;
}

void RecoverFileWindow::Begin(const std::string& shell) {
    const FolderItem output = FileRecovery::NewFileBeside(mDamaged);
    mProgress->SetText("Recovering into \"" + VisibleText::Of(output.Name()) + "\"\u2026");
    // The thread's code checks this watch before it touches a member, since the window can go
    // while the recovery runs.
    const PageLife::Watch watch = PageLife::WatchOf(*this);
    mThread = std::make_shared<Thread>();
    mThread->RunEvent = [this, watch, shell, output] {
        const FolderItem damaged = mDamaged;
        FileRecovery::Result result =
            FileRecovery::Recover(damaged, output, shell, [this, watch, output](int64_t bytes) {
                if (PageLife::Gone(watch) || mCancelled)
                    return false;
                mProgress->SetText("Recovering into \"" + VisibleText::Of(output.Name()) +
                                   "\"\u2026 " + FileSpace::SizeText(bytes));
                return true;
            });
        if (PageLife::Gone(watch))
            return;
        // The result must be in place before the timer is armed, because the timer's action reads
        // it.
        mOutcome = result;
        mDoneTimer->SetMode(Timer::kModeSingle);
    };
    mThread->Run();
}

// mCancelled is tested before CloseWindow, because the Close handler sets it on an ordinary finish
// too; tested later, it would hide the report.
void RecoverFileWindow::Finished(const FileRecovery::Result& result) {
    if (mCancelled)
        return;
    CloseWindow();
    if (!result.ok) {
        MessageBox::ShowError("\"" + VisibleText::Of(mDamaged.Name()) +
                              "\" could not be recovered: " + result.message);
        return;
    }
    MessageBox::Show(FileRecovery::ReportText(result));
    if (OpenRecovered)
        OpenRecovered(result.output);
}
