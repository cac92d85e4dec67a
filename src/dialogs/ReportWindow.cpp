/*
 * Shows a text of several lines and returns once the user has closed it. Show counts the lines and
 * either hands the text to a message box or makes the window, splits the text at its first break
 * and sets the bounds before the modal call. SetReport writes straight into the controls, so
 * CreateControls must have run before it.
 */
#include "dialogs/ReportWindow.h"

#include "platform/gui/MessageBox.h"
#include "platform/gui/Screen.h"

#include <algorithm>

namespace {

constexpr int kWidth = 560;
constexpr int kHeight = 380;
constexpr int kMargin = 20;
constexpr int kButtonWidth = 80;
constexpr int kButtonHeight = 24;

} // namespace

void ReportWindow::Layout() {
    SetTitle("Untitled");
    SetBounds(100, 100, kWidth, kHeight);
    SetMinimumSize(300, 200);
    SetMaximumSize(32000, 32000);
    SetFrameButtons(true, false, true);
    SetMenuBarVisible(false);
}

void ReportWindow::CreateControls() {
    mHeading = std::make_shared<Label>();
    mHeading->Name = "Heading";
    AddControl(mHeading);
    mHeading->SetBounds(kMargin, 14, kWidth - 2 * kMargin, 20);
    mHeading->LockRight = true;

    mLines = std::make_shared<TextArea>();
    mLines->Name = "Lines";
    AddControl(mLines);
    // 380 - 42 - 24 - 28 gives a height of 286, so the area ends at 328, 14 above the button's top
    // at 342.
    mLines->SetBounds(kMargin, 42, kWidth - 2 * kMargin, kHeight - 42 - kButtonHeight - 2 * 14);
    mLines->LockRight = true;
    mLines->LockBottom = true;
    mLines->SetReadOnly(true);
    mLines->SetTabIndex(1);
    // The heading says what the lines are.
    mHeading->SetBuddy(mLines);

    mOKButton = std::make_shared<PushButton>();
    mOKButton->Name = "OKButton";
    AddControl(mOKButton);
    mOKButton->SetBounds(kWidth - kMargin - kButtonWidth, kHeight - 14 - kButtonHeight,
                         kButtonWidth, kButtonHeight);
    // With left and top unlocked the button moves with the corner instead of stretching.
    mOKButton->LockLeft = false;
    mOKButton->LockTop = false;
    mOKButton->LockRight = true;
    mOKButton->LockBottom = true;
    mOKButton->SetCaption("OK");
    mOKButton->SetDefault(true);
    mOKButton->SetCancel(true);
    mOKButton->SetTabIndex(2);
    mOKButton->Action = [this] { CloseWindow(); };
}

void ReportWindow::SetReport(const std::string& heading, const std::string& lines) {
    mHeading->SetText(heading);
    mLines->SetText(lines);
}

void ReportWindow::Show(Window* parent, const std::string& title, const std::string& text) {
    // Breaks plus one: 19 breaks make 20 lines, still a message box. A final break counts as one
    // more line.
    const size_t lineCount = size_t(std::count(text.begin(), text.end(), '\n')) + 1;
    if (lineCount <= MessageLines) {
        MessageBox::Show(text);
        return;
    }
    // More than MessageLines lines means there is a break, so find cannot return npos here.
    const size_t firstBreak = text.find('\n');
    auto window = Window::New<ReportWindow>();
    window->SetTitle(title);
    window->SetReport(text.substr(0, firstBreak), text.substr(firstBreak + 1));
    // Over the parent, near its top; never taller than the screen leaves
    // room for (the platform keeps an opening window wholly on a screen).
    const Screen screen = Screen::At(0);
    int height = window->Height();
    // With 300 available the height is 260; with 220 it stays at 200, the minimum set in Layout.
    if (screen.AvailableHeight > 0)
        height = std::max(200, std::min(height, screen.AvailableHeight - 40));
    int left = screen.AvailableLeft + std::max(0, (screen.AvailableWidth - window->Width()) / 2);
    int top = screen.AvailableTop + std::max(0, (screen.AvailableHeight - height) / 3);
    // A parent replaces the screen position: 500 high against 380 gives 40 down, 400 high gives
    // 20.
    if (parent) {
        left = parent->Left() + std::max(0, (parent->Width() - window->Width()) / 2);
        top = parent->Top() + std::min(40, std::max(0, parent->Height() - height));
    }
    window->SetBounds(left, top, window->Width(), height);
    if (parent)
        window->ShowModalWithin(parent);
    else
        window->ShowModal();
}
