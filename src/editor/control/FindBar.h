#pragma once
// FindBar: the find and replace bar an owner puts above an editor. One row
// holds the find field, Previous and Next, the options (match case, whole
// word, regular expression), the count of matches and a close box; with
// Replace a second row holds the replace field, Replace and Replace All.
//
// The search is FindService's over the editor's document. Every change of
// the find text or an option finds again: the count is shown and the
// matches in view are highlighted (the editor's highlighted ranges; the
// owner calls RefreshMatches after an edit and HighlightVisible after a
// scroll, as the bar does not take the editor's events). Next and Previous select
// the match after or before the selection, wrapping around. Replace puts
// the replacement in place of the selected match and goes to the next;
// Replace All replaces every match, one edit each from the last to the
// first, as one undo step. A read-only
// editor gets no replace row.
//
// In the find field Return is Next, Shift+Return Previous, Escape closes;
// in the replace field Return is Replace.
//
// An owner can leave the wiring to the bar: Command serves the Edit menu's
// find items, EditorKey the editor's find keys, TakeEditorEvents hands the
// bar the editor's events for an owner that handles none of them, and
// ShiftWhenOpen names the controls (the editor, its scroll bar) that give
// up the bar's height at their top while it is open; the bar then sets its
// own height too.
#include "editor/control/CodeEditField.h"
#include "editor/text/FindService.h"
#include "platform/Timer.h"
#include "platform/gui/CheckBox.h"
#include "platform/gui/Label.h"
#include "platform/gui/PushButton.h"
#include "platform/gui/TextField.h"

#include <memory>
#include <string>
#include <vector>

class FindBar : public ContainerControl {
public:
    FindBar();
    ~FindBar() override;
    const char* ClassName() const override { return "FindBar"; }

    static constexpr int kRowHeight = 28;
    // The highlight of the matches.

    void SetEditor(const CodeEditFieldPtr& editor) { mEditor = editor; }
    // Shows the bar (with its replace row when replace and the editor can
    // be written), the editor's selection as the search when it lies on
    // one line, and focuses the find field.
    void Open(bool replace);
    // Hides the bar, takes the highlights away and gives the editor the
    // focus.
    void Close();
    bool IsOpen() const { return mOpen; }
    bool ReplaceShown() const { return mOpen && mReplaceShown; }
    // The bar's height as it stands (0 when closed).
    int BarHeight() const;

    FindOptions Options() const;
    void RefreshMatches();
    void HighlightVisible();
    // Selects the next (previous) match; false when there is none.
    bool FindNext(bool backwards);
    bool Replace();
    // The number of matches replaced.
    size_t ReplaceAll();
    const std::vector<FindService::Match>& Matches() const { return mMatches; }

    std::shared_ptr<TextField> FindField() const { return mFind; }
    std::shared_ptr<TextField> ReplaceField() const { return mReplace; }
    std::shared_ptr<CheckBox> MatchCaseBox() const { return mMatchCase; }
    std::shared_ptr<CheckBox> WholeWordBox() const { return mWholeWord; }
    std::shared_ptr<CheckBox> RegexBox() const { return mRegex; }
    std::shared_ptr<Label> CountLabel() const { return mCount; }

    // Raised when the bar opens, closes or shows or hides its replace row:
    // the owner lays the editor out again.
    Event<void()> HeightChanged;

    // The Edit menu's find items (EditFind, EditFindNext, EditFindPrevious,
    // EditReplace): open the bar (with the replace row for EditReplace), or
    // find the next or previous match, opening the bar when there is
    // nothing to find yet. False, doing nothing, for any other name or
    // without an editor.
    bool Command(const std::string& name);
    // The editor's find keys: Ctrl+F, Ctrl+H, F3 and Shift+F3 as Command;
    // true when the key was one of them.
    bool EditorKey(const std::string& key);
    // Finds again a moment after the editor's text changed, once for edits
    // that come in a row.
    void RefreshSoon();
    // Sets the editor's TextChanged (RefreshSoon), ScrollValuesChanged
    // (HighlightVisible) and KeyDown (EditorKey) to the bar's.
    void TakeEditorEvents();
    // The controls that move down by the bar's height while it is open (and
    // become that much shorter).
    void ShiftWhenOpen(std::vector<ControlPtr> controls) { mShifted = std::move(controls); }

private:
    void Place();
    void HeightChange();
    // The editor's text for a search, valid until it changes.
    std::u32string_view EditorText(const CodeEditField& editor);
    std::shared_ptr<PushButton> Button(const char* name, const char* caption, int tab);

    std::weak_ptr<CodeEditField> mEditor;
    bool mOpen = false;
    bool mReplaceShown = false;
    std::vector<FindService::Match> mMatches;
    // Counts the refreshes of mMatches (see HighlightVisible).
    uint64_t mRefreshes = 0;
    std::shared_ptr<Timer> mRefreshTimer;
    std::vector<ControlPtr> mShifted;
    // The height the shifted controls gave up.
    int mShift = 0;
    // The room the editor's text is copied into for a search, kept while
    // the bar is open so that searching again copies, and no more.
    std::u32string mScratch;
    std::shared_ptr<TextField> mFind;
    std::shared_ptr<TextField> mReplace;
    std::shared_ptr<CheckBox> mMatchCase;
    std::shared_ptr<CheckBox> mWholeWord;
    std::shared_ptr<CheckBox> mRegex;
    std::shared_ptr<Label> mCount;
    std::shared_ptr<PushButton> mPrevious;
    std::shared_ptr<PushButton> mNext;
    std::shared_ptr<PushButton> mReplaceOne;
    std::shared_ptr<PushButton> mReplaceAll;
    std::shared_ptr<PushButton> mClose;
};
using FindBarPtr = std::shared_ptr<FindBar>;
