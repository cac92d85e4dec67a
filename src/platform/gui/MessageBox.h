#pragma once
// Modal message boxes, with a test seam: a test scripts the answers and reads
// what was shown, so nothing waits for a person. Every box is titled with
// the program's name (Application::Name) and shows the icon of its kind:
// information for a note, a warning for a caution, the error icon for a
// stop (a failure reported), a question mark for a question.
#include <functional>
#include <string>
#include <vector>

namespace MessageBox {
// Save and DontSave are the desktop's own pair for a document about to be
// closed (with Cancel: keep it open). Retry and Discard offer to try a
// failed operation again or to give up what it was to keep.
enum class Button { OK, Cancel, Yes, No, Save, DontSave, Retry, Discard };
enum class Kind { Note, Caution, Stop, Question };

// A message with one OK button.
void Show(const std::string& text);
// A message that reports an error (something failed or could not be done),
// with one OK button: a Stop box.
void ShowError(const std::string& text);
// A message with explanation and a set of buttons; returns the one chosen.
// Closing the box without choosing gives the last button (the cancel one).
Button Ask(const std::string& message, const std::string& explanation,
           const std::vector<Button>& buttons, Kind kind = Kind::Question);

// A confirmation with an action button of the given caption (answering OK)
// and a cancel button with the platform's caption (answering Cancel), and
// an optional explanation under the message.
Button AskAction(const std::string& message, const std::string& actionCaption,
                 const std::string& explanation = "");

// Test seam.
struct Shown {
    std::string message;
    std::string explanation;
    std::vector<Button> buttons;
    // The caption of the action button of AskAction; empty otherwise.
    std::string actionCaption;
    Kind kind = Kind::Note;
    // The box's title.
    std::string title;
};
// While scripted, boxes are not shown: each is recorded, and answered by the
// next scripted answer (or the first button when none are left).
void BeginScript(std::vector<Button> answers = {});
void EndScript();
bool IsScripted();
const std::vector<Shown>& ShownMessages();
} // namespace MessageBox
