/*
 * Shows modal message boxes and turns the click into a Button. Ask and AskAction choose among
 * three routes in the same order: a recorded, scripted answer when a script runs or there is no
 * QApplication, then a line on the standard error output when the application quits unasked, and
 * otherwise a real box. The order of a button list carries meaning: the first is the default and
 * the last stands for cancelling. The script state lives in file-level variables that BeginScript
 * resets.
 */
#include "platform/gui/MessageBox.h"

#include "platform/gui/Application.h"
#include "platform/gui/WindowPlacement.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>

#include <cstdio>
#include <deque>

namespace MessageBox {
namespace {
bool gScripted = false;
std::deque<Button> gAnswers;
// Also grows without a script when there is no QApplication, since those boxes go through Answer
// as well.
std::vector<Shown> gShown;

// Answers are used up in order, one for each box. After BeginScript({No}), the first box gets No,
// and a second one offering Save, DontSave and Cancel gets Save, its first button.
Button Answer(const Shown& s) {
    gShown.push_back(s);
    if (!gAnswers.empty()) {
        Button b = gAnswers.front();
        gAnswers.pop_front();
        return b;
    }
    return s.buttons.empty() ? Button::OK : s.buttons.front();
}

// A quit that asks nothing is under way (a signal): nobody is there to
// answer, so the message goes to the standard error output and the box's
// Cancel (its last button) is the answer.
bool NobodyAnswers() {
    Application* app = Application::Instance();
    return app && app->QuitsUnasked();
}

// The list must not be empty. Ask replaces an empty one with OK, and AskAction passes two buttons.
Button Unanswered(const std::string& message, const std::vector<Button>& buttons) {
    std::fprintf(stderr, "%s\n", message.c_str());
    return buttons.back();
}

QString Q(const std::string& s) {
    return QString::fromUtf8(s.c_str());
}

// The program's name; the engine's own title when there is no application
// object or it has no name.
std::string Title() {
    if (Application* app = Application::Instance(); app && !app->Name.empty())
        return app->Name;
    return QApplication::instance() ? QApplication::applicationDisplayName().toStdString()
                                    : std::string();
}

QMessageBox::Icon IconOf(Kind kind) {
    switch (kind) {
    case Kind::Note:
        return QMessageBox::Information;
    case Kind::Caution:
        return QMessageBox::Warning;
    case Kind::Stop:
        return QMessageBox::Critical;
    case Kind::Question:
        return QMessageBox::Question;
    }
    return QMessageBox::Information;
}

QMessageBox::StandardButton ToQt(Button b) {
    switch (b) {
    case Button::OK:
        return QMessageBox::Ok;
    case Button::Cancel:
        return QMessageBox::Cancel;
    case Button::Yes:
        return QMessageBox::Yes;
    case Button::No:
        return QMessageBox::No;
    case Button::Save:
        return QMessageBox::Save;
    // Both values share one Qt button, so the way back from a click depends on which of them the
    // caller listed.
    case Button::DontSave:
    case Button::Discard:
        return QMessageBox::Discard;
    case Button::Retry:
        return QMessageBox::Retry;
    }
    return QMessageBox::Ok;
}
} // namespace

void Show(const std::string& text) {
    Ask(text, "", {Button::OK}, Kind::Note);
}

void ShowError(const std::string& text) {
    Ask(text, "", {Button::OK}, Kind::Stop);
}

Button Ask(const std::string& message, const std::string& explanation,
           const std::vector<Button>& buttons, Kind kind) {
    // From here on the list has at least one entry, which the front() and back() calls below rely
    // on.
    std::vector<Button> bs = buttons.empty() ? std::vector<Button>{Button::OK} : buttons;
    // Tested before anything else: a script also wins during an unasked quit, and without a
    // QApplication no widget may be created.
    if (gScripted || !QApplication::instance())
        return Answer({message, explanation, bs, "", kind, Title()});
    if (NobodyAnswers())
        return Unanswered(message, bs);
    QMessageBox box(QApplication::activeWindow());
    // Has to come before exec, which returns only when the box has closed.
    WindowPlacement::PlaceWhenShown(&box, box.parentWidget());
    box.setWindowTitle(Q(Title()));
    box.setText(Q(message));
    if (!explanation.empty())
        box.setInformativeText(Q(explanation));
    box.setIcon(IconOf(kind));
    // This is a set of flags, so the platform decides the order in which the buttons appear; the
    // list's order only settles the default and escape buttons.
    QMessageBox::StandardButtons set;
    for (Button b : bs)
        set |= ToQt(b);
    box.setStandardButtons(set);
    box.setDefaultButton(ToQt(bs.front()));
    // Makes Escape and closing the box's window count as the last button.
    box.setEscapeButton(ToQt(bs.back()));
    box.exec();
    QAbstractButton* clicked = box.clickedButton();
    // Looks for the first listed button whose Qt button was clicked. For {Save, DontSave, Cancel},
    // a click on Qt's Discard skips Save and returns DontSave.
    for (Button b : bs)
        if (clicked == box.button(ToQt(b)))
            return b;
    return bs.back();
}

Button AskAction(const std::string& message, const std::string& actionCaption,
                 const std::string& explanation) {
    if (gScripted || !QApplication::instance())
        return Answer({message,
                       explanation,
                       {Button::OK, Button::Cancel},
                       actionCaption,
                       Kind::Question,
                       Title()});
    if (NobodyAnswers())
        return Unanswered(message, {Button::OK, Button::Cancel});
    QMessageBox box(QApplication::activeWindow());
    WindowPlacement::PlaceWhenShown(&box, box.parentWidget());
    box.setWindowTitle(Q(Title()));
    box.setText(Q(message));
    if (!explanation.empty())
        box.setInformativeText(Q(explanation));
    box.setIcon(IconOf(Kind::Question));
    // The action has its own caption and no standard button value, so the result is found by
    // comparing pointers. The box owns both buttons, and they live as long as it does.
    QPushButton* action = box.addButton(Q(actionCaption), QMessageBox::AcceptRole);
    QAbstractButton* cancel = box.addButton(QMessageBox::Cancel);
    box.setDefaultButton(action);
    box.setEscapeButton(cancel);
    box.exec();
    return box.clickedButton() == action ? Button::OK : Button::Cancel;
}

void BeginScript(std::vector<Button> answers) {
    gScripted = true;
    gAnswers.assign(answers.begin(), answers.end());
    // The record is cleared here and not in EndScript, so a test can still read it after ending
    // its script.
    gShown.clear();
}

void EndScript() {
    gScripted = false;
    gAnswers.clear();
}

bool IsScripted() {
    return gScripted;
}
const std::vector<Shown>& ShownMessages() {
    return gShown;
}
} // namespace MessageBox
