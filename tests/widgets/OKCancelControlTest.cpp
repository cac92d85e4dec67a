// The OK/Cancel button pair: captions, the enabling rule, the events and
// their order, and the default and cancel keys through a real window.
#include "widgets/OKCancelControl.h"
#include "platform/gui/TextField.h"
#include "platform/gui/Window.h"
#include "testkit/GuiTestSupport.h"
#include "testkit/SimulatedInput.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A window holding one container placed as the dialogs place it.
struct Host {
    std::shared_ptr<Window> window = std::make_shared<Window>(Window::Kind::Modal);
    OKCancelControlPtr pair = std::make_shared<OKCancelControl>();
    std::vector<std::string> log;

    Host() {
        window->SetBounds(100, 100, 400, 150);
        window->AddControl(pair);
        // In a window of 400 x 150 this fills the bottom right corner: 188 + 212 = 400 and 96 + 54
        // = 150.
        pair->SetBounds(188, 96, 212, 54);
        // With left and top free and right and bottom locked, a growing window moves the pair and
        // does not stretch it.
        pair->LockLeft = pair->LockTop = false;
        pair->LockRight = pair->LockBottom = true;
        pair->CancelAction = [this] { log.push_back("cancel"); };
        pair->OKAction = [this] { log.push_back("ok"); };
        pair->Open = [this] {
            log.push_back("open:" + pair->LeftButton()->Caption() + "/" +
                          (pair->ActionButtonEnabled() ? "on" : "off"));
        };
    }
    // Closes the window while the log still exists, since the handlers write to it through this,
    // and lets pending events run before the members go.
    ~Host() {
        if (window->IsOpen())
            window->CloseWindow();
        GuiTest::ProcessEvents();
    }
};

TEST(OKCancelControl, UnconfiguredPairShowsOKAndCancelInItsGeometry) {
    OKCancelControl pair;
    EXPECT_EQ(pair.Width(), 212);
    EXPECT_EQ(pair.Height(), 54);
    EXPECT_EQ(pair.ActionButtonText(), "OK");
    EXPECT_EQ(pair.CancelButtonText(), "Cancel");
    // No window holds this pair, so Open is raised by hand.
    pair.RaiseOpen();
    EXPECT_EQ(pair.LeftButton()->Caption(), "OK");
    EXPECT_EQ(pair.RightButton()->Caption(), "Cancel");
    EXPECT_TRUE(pair.LeftButton()->Default());
    EXPECT_FALSE(pair.LeftButton()->Cancel());
    EXPECT_TRUE(pair.RightButton()->Cancel());
    EXPECT_FALSE(pair.RightButton()->Default());
    struct {
        PushButton* b;
        int left;
    } boxes[] = {{pair.LeftButton().get(), 20}, {pair.RightButton().get(), 112}};
    // Across: 20 + 80 = 100, a gap of 12, then 112 + 80 = 192, which leaves 20 of the 212. Down:
    // 14 + 20 = 34, which leaves 20 of the 54.
    for (auto& box : boxes) {
        EXPECT_EQ(box.b->Left(), box.left);
        EXPECT_EQ(box.b->Top(), 14);
        EXPECT_EQ(box.b->Width(), 80);
        EXPECT_EQ(box.b->Height(), 20);
    }
    // The keyboard visits the cancel button first.
    EXPECT_LT(pair.RightButton()->TabIndex(), pair.LeftButton()->TabIndex());
}

TEST(OKCancelControl, CaptionSettersReEnableTheActionButton) {
    OKCancelControl pair;
    // As the layouts apply them: disabled first, then the captions.
    Layout::Apply(pair, {{"ActionButtonEnabled", Layout::Bool(false)},
                         {"Transparent", Layout::Bool(true)},
                         {"ActionButtonText", Layout::Str("OK")},
                         {"CancelButtonText", Layout::Str("Cancel")}});
    // Setting either caption switches the action button on, so the false applied first does not
    // last. Code that wants the button disabled has to set the captions before it disables it.
    EXPECT_TRUE(pair.ActionButtonEnabled());
    for (bool viaCancelCaption : {false, true}) {
        pair.SetActionButtonEnabled(false);
        EXPECT_FALSE(pair.ActionButtonEnabled());
        EXPECT_FALSE(pair.LeftButton()->Enabled());
        if (viaCancelCaption)
            pair.SetCancelButtonText("Close");
        else
            pair.SetActionButtonText("Download");
        EXPECT_TRUE(pair.ActionButtonEnabled());
    }
    EXPECT_EQ(pair.LeftButton()->Caption(), "Download");
    EXPECT_EQ(pair.RightButton()->Caption(), "Close");
}

TEST(OKCancelControl, OpenFollowsSetupButtonsAndTheOwnersCaptionWins) {
    Host h;
    h.pair->SetActionButtonEnabled(false);
    h.pair->Open = [&h] {
        // The button was disabled before the window was shown, yet it is on here: the setup that
        // runs before this handler has enabled it.
        h.log.push_back(std::string("open:") + (h.pair->ActionButtonEnabled() ? "on" : "off"));
        // Set after that setup, so nothing puts the configured caption back over it.
        h.pair->SetActionButtonText("Rename");
    };
    h.window->Show();
    EXPECT_EQ(h.log, (std::vector<std::string>{"open:on"}));
    EXPECT_EQ(h.pair->LeftButton()->Caption(), "Rename");
    // A caption set after opening shows at once.
    h.pair->SetCancelButtonText("Stop");
    EXPECT_EQ(h.pair->RightButton()->Caption(), "Stop");
}

TEST(OKCancelControl, ClicksAndKeysRaiseTheirEvents) {
    Host h;
    auto field = std::make_shared<TextField>();
    h.window->AddControl(field);
    field->SetBounds(10, 10, 200, 22);
    h.window->Show();
    // Showing the window has logged "open:OK/on"; clearing it leaves the presses alone to compare.
    h.log.clear();
    GuiTest::Click(*h.pair->LeftButton());
    GuiTest::Click(*h.pair->RightButton());
    field->SetFocus();
    // The keys go to the text field, which has the focus. Return must reach the default button
    // from there, and Escape, "\x1b", the cancel button.
    SimulatedInput::Key(*field, "\r");
    SimulatedInput::Key(*field, "\x1b");
    EXPECT_EQ(h.log, (std::vector<std::string>{"ok", "cancel", "ok", "cancel"}));
    // A disabled action button takes neither a click nor Return.
    h.pair->SetActionButtonEnabled(false);
    h.log.clear();
    GuiTest::Click(*h.pair->LeftButton());
    SimulatedInput::Key(*field, "\r");
    EXPECT_TRUE(h.log.empty());
    // The container closes nothing and disables nothing after a press.
    h.pair->SetActionButtonEnabled(true);
    GuiTest::Click(*h.pair->LeftButton());
    EXPECT_TRUE(h.window->IsOpen());
    EXPECT_TRUE(h.pair->ActionButtonEnabled());
}

TEST(OKCancelControl, UnhandledPressesChangeNothing) {
    Host h;
    // Detaching leaves both events without a handler, so each press has to get by with nothing to
    // call.
    h.pair->OKAction.Detach();
    h.pair->CancelAction.Detach();
    h.window->Show();
    GuiTest::Click(*h.pair->LeftButton());
    GuiTest::Click(*h.pair->RightButton());
    EXPECT_TRUE(h.window->IsOpen());
    EXPECT_EQ(h.pair->LeftButton()->Caption(), "OK");
}

TEST(OKCancelControl, StaysInTheCornerWhenTheWindowGrows) {
    Host h;
    h.window->Show();
    h.window->SetBounds(100, 100, 500, 220);
    GuiTest::ProcessEvents();
    // The window grew by 100 across and 70 down, and the pair moved as far: 188 + 100 = 288 and 96
    // + 70 = 166.
    EXPECT_EQ(h.pair->Left(), 288);
    EXPECT_EQ(h.pair->Top(), 166);
    EXPECT_EQ(h.pair->OwnerWindow(), h.window.get());
}

} // namespace
