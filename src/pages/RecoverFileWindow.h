#pragma once
// RecoverFileWindow: "Recover into a New File…" for a damaged database
// file. The recovery (FileRecovery) runs on the window's thread, the window
// showing how far it got, with Cancel (which leaves no new file); at its
// end the window closes, the report is shown and the new file is opened
// (OpenRecovered; by default in a window of its own). A missing sqlite3
// shell is said at once, and nothing starts.
#include "db/FileRecovery.h"
#include "platform/Thread.h"
#include "platform/Timer.h"
#include "platform/gui/Label.h"
#include "platform/gui/PushButton.h"
#include "platform/gui/Window.h"

#include <functional>
#include <memory>

class RecoverFileWindow : public Window {
public:
    explicit RecoverFileWindow(FolderItem damaged)
        : Window(Kind::Document), mDamaged(std::move(damaged)) {}
    ~RecoverFileWindow() override;
    const char* ClassName() const override { return "RecoverFileWindow"; }

    void Layout() override;
    void CreateControls() override;

    // Shows the window recovering the file into a new one beside it; none
    // (after saying why) when the shell is missing.
    static std::shared_ptr<RecoverFileWindow>
    Start(const FolderItem& damaged,
          std::function<void(const FolderItem&)> openRecovered = nullptr);
    // The offer made where a file was refused as damaged.
    static constexpr const char* kRecoverAction = "Recover into a New File\u2026";
    // What the offer of a recovery says it does.
    static constexpr const char* kRecoverExplanation =
        "What can be read is written into a new file beside it; the damaged file is left as it "
        "is.";

    bool IsRecovering() const { return mThread != nullptr; }
    const FileRecovery::Result& Outcome() const { return mOutcome; }
    std::shared_ptr<Label> ProgressLabel() const { return mProgress; }
    std::shared_ptr<PushButton> CancelButton() const { return mCancel; }
    std::function<void(const FolderItem&)> OpenRecovered;

private:
    void Begin(const std::string& shell);
    void Finished(const FileRecovery::Result& result);

    FolderItem mDamaged;
    FileRecovery::Result mOutcome;
    ThreadPtr mThread;
    // Reports the outcome on the main thread once the thread has ended.
    TimerPtr mDoneTimer;
    bool mCancelled = false;
    std::shared_ptr<Label> mProgress;
    std::shared_ptr<PushButton> mCancel;
};
