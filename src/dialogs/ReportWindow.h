#pragma once
// ReportWindow: a result too long for a message box (the integrity check's
// list of up to a hundred problems), shown in a modal window whose text
// scrolls: a heading line, the lines in a read-only text area that can be
// selected and copied, and an OK button that is the default and the cancel
// button. The window is resizable and never taller than fits a screen.
//
// Show decides: a text of at most MessageLines lines goes to a plain
// message box as before; a longer one gets the window, its first line as
// the heading and the rest in the area.
#include "platform/gui/Label.h"
#include "platform/gui/PushButton.h"
#include "platform/gui/TextArea.h"
#include "platform/gui/Window.h"

#include <memory>
#include <string>

class ReportWindow : public Window {
public:
    ReportWindow() : Window(Kind::Modal) {}
    const char* ClassName() const override { return "ReportWindow"; }

    // The most lines a message box shows; a text of more gets the window.
    static constexpr size_t MessageLines = 20;

    // Shows the text in a message box or, when longer, in the window (over
    // the parent when there is one), and returns once it is closed.
    static void Show(Window* parent, const std::string& title, const std::string& text);

    void Layout() override;
    void CreateControls() override;
    // The heading and the lines below it.
    void SetReport(const std::string& heading, const std::string& lines);

    std::shared_ptr<Label> Heading() const { return mHeading; }
    std::shared_ptr<TextArea> Lines() const { return mLines; }
    std::shared_ptr<PushButton> OKButton() const { return mOKButton; }

private:
    std::shared_ptr<Label> mHeading;
    std::shared_ptr<TextArea> mLines;
    std::shared_ptr<PushButton> mOKButton;
};
