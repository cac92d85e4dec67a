#pragma once
// SuggestionWindow: the editor's autocomplete pop-up, a borderless window
// with one list of candidates placed under the caret.
//
// The window knows no editor. It is the type and the sender of every
// message it sends over the message bus, each sent at once, so the editor
// that registered for its messages has acted on one when SendMessage
// returns:
//   kMsgCancel          (arg: whether the editor takes the focus back)
//   kMsgRequestOptions  (the editor puts its AutocompleteOptions, or nil,
//                        into the message under Message::kInfoArg2)
//   kMsgKeyTyped        (arg: a key the editor is to handle as typed)
//   kMsgSubmit          (arg: the chosen candidate)
// It sends exactly one cancel or submit (optionSubmitted), then closes
// itself 10 ms later through its own timer.
//
// The window never takes the keyboard focus: the editor keeps it and hands
// each key to KeyFromEditor first. The arrow keys move the list's
// selection; Escape, Backspace and Delete cancel; Tab, Return, Enter and
// Space submit the selected candidate; every other key goes back to the
// editor as typed, after which the list is reloaded from the editor's
// options of that moment. A click on a row submits it; the editor losing
// the focus, or a press in the editor, cancels without refocusing
// (FocusLeft).
//
// A window that opened by itself (the editor's pause after a full stop)
// was not asked for, so it takes only the keys meant for a list: Up and
// Down move its selection, Escape cancels, Tab submits (Tab is the
// editor's completion key), and Return or Enter submit once the arrows
// have moved the selection; before that they cancel and go to the editor,
// a line break as typed. Every other key that types nothing (Backspace,
// Delete, Left, Right, Home, End, the page keys, a Ctrl chord) and Space
// cancel and go to the editor; a character goes to the editor as typed
// and the list follows, as above.
#include "editor/text/AutocompleteOptions.h"
#include "platform/Timer.h"
#include "platform/gui/Listbox.h"
#include "platform/gui/Window.h"

#include <memory>
#include <string>
#include <vector>

class SuggestionWindow : public Window {
public:
    static constexpr int64_t kMsgCancel = 1;
    static constexpr int64_t kMsgRequestOptions = 2;
    static constexpr int64_t kMsgKeyTyped = 3;
    static constexpr int64_t kMsgSubmit = 4;
    // The list's row height in pixels.
    static constexpr int kRowHeight = 14;

    SuggestionWindow();
    ~SuggestionWindow() override;
    const char* ClassName() const override { return "SuggestionWindow"; }

    void Layout() override;
    void CreateControls() override;
    const std::shared_ptr<Listbox>& optionList() const { return mOptionList; }
    const std::shared_ptr<Timer>& Timer1() const { return mTimer1; }

    // Fills the list from the editor's options and shows the window with its
    // top-left corner at the screen point (moved up to end on the main
    // screen's bottom edge). Without options nothing is shown.
    virtual void show(int x, int y);
    // A key typed while the window shows (the editor holds the focus and
    // passes it on). True when the window took it; false when it goes on
    // to the editor.
    bool KeyFromEditor(const std::string& key);
    // Opened by the editor by itself, not asked for (see above); false
    // makes it a window the user asked for.
    void SetOpenedByItself(bool byItself) { mOpenedByItself = byItself; }
    bool OpenedByItself() const { return mOpenedByItself; }
    // The editor lost the focus, or was pressed: the window cancels
    // without asking the editor to take the focus back.
    void FocusLeft() { optionList_LostFocus(); }

    virtual bool optionList_CellClick(int64_t row, int column, int x, int y);
    // The window's own keys; False for the arrow keys, which move the list.
    virtual bool optionList_KeyDown(const std::string& key);
    virtual void optionList_LostFocus();
    virtual void Timer1_Action();

    // Set by the first submit or cancel; later ones do nothing.
    bool optionSubmitted = false;

    // The picture that measures the candidates' widths, shared by all
    // pop-ups (made on first use).
    static PicturePtr MeasuringPicture();

private:
    void cancel(bool refocus);
    void loadSuggestions(const std::vector<std::string>* options);
    void StartTimer();
    void submit(std::string text);
    // Sends one message of the kind; the message, for reading a reply.
    std::shared_ptr<class Message> Send(int64_t kind, const Variant& arg);
    AutocompleteOptionsPtr RequestOptions();
    void MoveSelection(int64_t by);
    void ApplySize();

    // A window that opened by itself, and whether the arrows moved in it.
    bool KeyWhileUnasked(const std::string& key);
    bool mOpenedByItself = false;
    bool mMoved = false;
    std::shared_ptr<Listbox> mOptionList;
    std::shared_ptr<Timer> mTimer1;
    int mWidth = 120;
    int mHeight = 300;
};
using SuggestionWindowPtr = std::shared_ptr<SuggestionWindow>;
