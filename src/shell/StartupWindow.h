#pragma once
// StartupWindow: the database chooser. It offers a new empty database, the
// sample database, opening an existing file, the recent databases and
// Cancel. There is one per run, owned by the application object, which shows
// and hides it; while other windows are open, closing it only hides it.
#include "app/MainMenu.h"
#include "platform/gui/BevelButton.h"
#include "platform/gui/Label.h"
#include "platform/gui/Layout.h"
#include "platform/gui/PushButton.h"
#include "platform/gui/Window.h"

#include <cstdint>
#include <memory>
#include <string>

class StartupWindow : public Window, public MainMenuItems<StartupWindow> {
public:
    StartupWindow() = default;
    const char* ClassName() const override { return "StartupWindow"; }

    // The layout steps: the shared menu bar and the window's settings, then
    // the seven controls in their stored order.
    void Layout() override;
    void CreateControls() override;
    void _CreateControls0();

    // The controls, by name.
    std::shared_ptr<Label> Label1() const;
    std::shared_ptr<Label> Label2() const;
    std::shared_ptr<PushButton> CancelButton() const;
    std::shared_ptr<PushButton> OpenFileButton() const;
    std::shared_ptr<BevelButton> RecentDatabaseButton() const;
    std::shared_ptr<BevelButton> NewDatabaseButton() const;
    std::shared_ptr<BevelButton> SampleDatabaseButton() const;

    virtual void CancelButton_Action(PushButton& button);
    virtual void OpenFileButton_Action(PushButton& button);
    virtual void RecentDatabaseButton_Action(BevelButton& button);
    virtual void NewDatabaseButton_Action(BevelButton& button);
    virtual void SampleDatabaseButton_Action(BevelButton& button);

    // Hides instead of closing while other windows are open.
    bool Event_CancelClose(bool appQuitting) override;

    // The number of open main windows.
    int64_t CountDatabaseWindows() const;
    // Asks for a place, creates an empty SQLite database there and opens it
    // (filled from the sample script when sample is set). "#" in the
    // template stands for the next main window's number.
    void CreateDatabase(const std::string& fileNameTemplate, bool sample);

    // The stored layout data.
    static const Layout::Block& WindowBlock();
    struct ControlSpec {
        enum class Kind { Label, PushButton, BevelButton } kind;
        Layout::Block block;
    };
    static const std::vector<ControlSpec>& ControlBlocks();

private:
};
