#pragma once
// EditorCompletionController: completion of the word at the caret. It asks
// the owner for candidates, keeps the last answer, shows the greyed hint
// after the caret line's text, opens and owns the suggestion pop-up, and
// carries out a choice or a cancel. What the candidates mean for the text
// (the prefix, the hint, the replaced range) is the document's
// CompletionService; what it needs of the editor goes through
// CompletionHost.
//
// Candidates are fetched afresh at every caret move to a line end, every
// key that may trigger completion and every pop-up; the last answer is nil
// or holds at least one candidate.
//
// The pop-up: at most one is open, and the editor hears its messages
// exactly while it is (PopupOpened to PopupClosed). A choice and a cancel
// let it go; opening another lets the open one go first. It opens when
// asked (Tab, a trigger key, Ctrl+Space), or by itself: a full stop typed
// behind a name starts a pause (kPauseMs, on the tick clock's timers), and
// when the caret still stands right behind it at the pause's end, the text
// unchanged and the editor focused, the pop-up opens with the candidates
// for it (the columns of a known table or alias; none: no pop-up). Any key
// the editor gets, a press and the focus leaving end the pause. A pop-up
// that opened by itself takes no key the user meant for the text (see
// SuggestionWindow: only the arrows, Escape and Tab, and Return after the
// arrows chose a row).
#include "editor/text/AutocompleteOptions.h"
#include "editor/text/TextDocument.h"
#include "editor/text/TextSegment.h"
#include "platform/Timer.h"

#include <memory>
#include <string>

class SuggestionWindow;

// The editor's side of completion.
class CompletionHost {
public:
    virtual ~CompletionHost() = default;
    // The owner's candidates for the prefix (none: nothing to complete).
    virtual AutocompleteOptionsPtr CompletionOptions(const std::string& prefix) = 0;
    // The caret's point in the control: its left edge and its band's bottom.
    virtual void CaretPoint(double& x, double& y) = 0;
    // Where a pop-up opens on the screen for the caret point (the owner may
    // move it).
    virtual void PopupPoint(double& x, double& y) = 0;
    // Replaces the range of the text with the text (the editor's edit path).
    virtual void Replace(int64_t offset, int64_t length, const std::string& text) = 0;
    // After a completion: the caret line, when it now ends a block, gets
    // the block's indentation (as the editor's options have it).
    virtual void IndentAfterCompletion() = 0;
    // The editor starts, or stops, hearing the pop-up's messages.
    virtual void PopupOpened(const std::shared_ptr<SuggestionWindow>& window) = 0;
    virtual void PopupClosed(const std::shared_ptr<SuggestionWindow>& window) = 0;
    // The editor takes the focus back; Repaint asks for a paint.
    virtual void TakeFocus() = 0;
    virtual void Repaint() = 0;
    // Whether the editor has the keyboard focus.
    virtual bool HasFocus() = 0;
};

class EditorCompletionController {
public:
    // standardCase: a candidate replaces the typed word as the candidate
    // writes it; otherwise only its missing characters are added.
    EditorCompletionController(TextDocument& document, CompletionHost& host,
                               const bool& standardCase)
        : mDocument(document), mHost(host), mStandardCase(standardCase) {}

    // The word around the caret (never null).
    TextSegmentPtr CurrentWord();
    // Asks the owner for the candidates of the prefix before the caret; true
    // when there is at least one. evenEmpty: also when no word stands before
    // the caret (the owner is asked for an empty prefix).
    bool FetchOptions(bool evenEmpty = false);
    const AutocompleteOptionsPtr& Options() const { return mOptions; }

    // The caret reached a line's end: the greyed hint, when one shows.
    void AtLineEnd();
    // Completion asked for (Tab or a trigger key): the hint's candidate when
    // the hint names one, else the pop-up with the candidates.
    void Complete();
    // Ctrl+Space: the pop-up with the candidates for the word before the
    // caret, or for none (at a blank or a word's start), never the hint.
    void Request();
    // The pause before a pop-up opens by itself after a typed full stop.
    static constexpr int kPauseMs = 400;
    // A full stop was typed: the pause starts (again).
    void StartPause();
    // Ends the pause without a pop-up.
    void EndPause();
    bool Pausing() const;
    // A candidate was chosen (from the hint or the pop-up).
    void Choose(const std::string& option);
    // The pop-up was cancelled; refocus: the editor takes the focus back.
    void Cancel(bool refocus);

    // The hint drawn after the caret line's text, where, and what choosing
    // it inserts. ClearHint when the caret leaves the line's end.
    const std::string& Hint() const { return mHint; }
    double HintX() const { return mHintX; }
    void SetHint(const std::string& text, double x) {
        mHint = text;
        mHintX = x;
    }
    void ClearHint() { mHint.clear(); }

    // The open pop-up, if any.
    const std::shared_ptr<SuggestionWindow>& Popup() const { return mPopup; }
    // A key typed while a pop-up is open goes to it first; true when it
    // took the key. Ctrl+Space over a pop-up that opened by itself makes it
    // one the user asked for.
    bool PassKey(const std::string& key, bool ctrl = false);
    // The editor lost the focus or was pressed: an open pop-up cancels
    // without refocusing.
    void FocusLeft();
    // Closes an open pop-up without a message (the editor is closing).
    void DropPopup();

private:
    // Opens the pop-up with the options fetched last; byItself: the pause
    // after a full stop opened it.
    void OpenPopup(bool byItself);
    // The pause's end: the pop-up, when all is still as the full stop left it.
    void PauseEnded();
    // Lets go of the open pop-up's messages (it stays as it is).
    void ReleasePopup();
    // The candidate into the text, with the indentation it may bring, as
    // one undo group.
    void Insert(const std::string& option);

    TextDocument& mDocument;
    CompletionHost& mHost;
    const bool& mStandardCase;
    AutocompleteOptionsPtr mOptions;
    std::string mHint;
    double mHintX = 0;
    std::string mHintOption;
    std::shared_ptr<SuggestionWindow> mPopup;
    // The pause and where the full stop left the caret and the text's length.
    std::shared_ptr<Timer> mPauseTimer;
    int64_t mPauseCaret = -1;
    int64_t mPauseLength = -1;
};
