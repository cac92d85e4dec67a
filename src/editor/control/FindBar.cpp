/*
 * Runs a find and replace bar over an editor that it holds only weakly, so work on the editor
 * starts by locking the pointer and is skipped when the editor is gone. Opening the bar, changing
 * the search text or toggling an option leads to RefreshMatches, which rebuilds mMatches and the
 * count and lets HighlightVisible mark those near the view. Edits in the editor reach the same
 * path through a timer, while scrolling only marks again. Replace checks the selection against
 * mMatches, but FindNext and ReplaceAll search the text afresh. mRefreshes tells a highlighting
 * pass that its matches are out of date.
 */
#include "editor/control/FindBar.h"

#include "editor/text/TextDocument.h"
#include "platform/Text.h"
#include "platform/gui/ColorScheme.h"
#include "platform/gui/Keys.h"

#include <algorithm>

namespace {

constexpr int kFindBarFieldWidth = 220;
constexpr int kFindBarButtonWidth = 80;
constexpr int kFindBarBoxWidth = 110;
constexpr int kFindBarGap = 6;

} // namespace

FindBar::FindBar() {
    mFind = std::make_shared<TextField>();
    mFind->Name = "FindField";
    mFind->SetAccessibleName("Find");
    AddControl(mFind);
    mFind->SetTabIndex(0);
    // Typing in the field searches at once; only changes of the editor's text wait for the timer.
    mFind->TextChanged = [this] { RefreshMatches(); };
    mFind->KeyDown = [this](const std::string& key) {
        if (key == std::string(1, Keys::Return) || key == std::string(1, Keys::Enter)) {
            FindNext(Keyboard::ShiftKey());
            return true;
        }
        if (key == std::string(1, Keys::Escape)) {
            Close();
            return true;
        }
        return false;
    };
    mPrevious = Button("PreviousButton", "Previous", 1);
    mPrevious->Action = [this] { FindNext(true); };
    mNext = Button("NextButton", "Next", 2);
    mNext->Action = [this] { FindNext(false); };
    // The three boxes share one action because each of them changes what counts as a match.
    auto box = [this](const char* name, const char* caption, int tab) {
        auto b = std::make_shared<CheckBox>();
        b->Name = name;
        AddControl(b);
        b->SetCaption(caption);
        b->SetTabIndex(tab);
        b->Action = [this] { RefreshMatches(); };
        return b;
    };
    mMatchCase = box("MatchCaseBox", "Match case", 3);
    mWholeWord = box("WholeWordBox", "Whole word", 4);
    mRegex = box("RegexBox", "Regular expression", 5);
    mCount = std::make_shared<Label>();
    mCount->Name = "CountLabel";
    AddControl(mCount);
    mClose = Button("CloseButton", "Close", 6);
    mClose->Action = [this] { Close(); };

    mReplace = std::make_shared<TextField>();
    mReplace->Name = "ReplaceField";
    mReplace->SetAccessibleName("Replace");
    AddControl(mReplace);
    mReplace->SetTabIndex(7);
    mReplace->KeyDown = [this](const std::string& key) {
        if (key == std::string(1, Keys::Return) || key == std::string(1, Keys::Enter)) {
            Replace();
            return true;
        }
        if (key == std::string(1, Keys::Escape)) {
            Close();
            return true;
        }
        return false;
    };
    mReplaceOne = Button("ReplaceButton", "Replace", 8);
    mReplaceOne->Action = [this] { Replace(); };
    mReplaceAll = Button("ReplaceAllButton", "Replace All", 9);
    mReplaceAll->Action = [this] { ReplaceAll(); };
    mRefreshTimer = std::make_shared<Timer>();
    mRefreshTimer->SetPeriod(150);
    // The timer stays off until RefreshSoon arms it for a single shot.
    mRefreshTimer->SetMode(Timer::kModeOff);
    mRefreshTimer->Action = [this] { RefreshMatches(); };
    SetVisible(false);
}

FindBar::~FindBar() {
    // The timer's action holds a bare pointer to this bar, so it is switched off before the bar
    // goes.
    mRefreshTimer->SetMode(Timer::kModeOff);
}

void FindBar::RefreshSoon() {
    // The search is put off to the timer so that it does not run inside the editor's change
    // notice. A closed bar arms nothing, as Open searches anyway.
    if (mOpen)
        mRefreshTimer->SetMode(Timer::kModeSingle);
}

bool FindBar::Command(const std::string& name) {
    CodeEditFieldPtr editor = mEditor.lock();
    const bool next = name == "EditFindNext", previous = name == "EditFindPrevious";
    if (!editor || (name != "EditFind" && name != "EditReplace" && !next && !previous))
        return false;
    if (!next && !previous) {
        Open(name == "EditReplace");
        return true;
    }
    // Find Next and Previous open the bar when there is nothing to find yet.
    if (mFind->Text().empty()) {
        Open(false);
        return true;
    }
    if (!mOpen)
        Open(false);
    FindNext(previous);
    // Open moved the focus to the find field; a repeated Find Next belongs to the editor, so the
    // focus goes back there.
    editor->SetFocus();
    return true;
}

bool FindBar::EditorKey(const std::string& key) {
    if (Keyboard::ControlKey() && !Keyboard::AltKey() && (key == "f" || key == "h"))
        return Command(key == "f" ? "EditFind" : "EditReplace");
    // F3 goes forwards and Shift+F3 backwards, by way of the same commands that a menu would name.
    if (Keys::FunctionNumber(key) == 3 && !Keyboard::ControlKey())
        return Command(Keyboard::ShiftKey() ? "EditFindPrevious" : "EditFindNext");
    return false;
}

void FindBar::TakeEditorEvents() {
    CodeEditFieldPtr editor = mEditor.lock();
    if (!editor)
        return;
    editor->TextChanged = [this] { RefreshSoon(); };
    // Scrolling changes no match, so the list is kept and only the marks move with the view.
    editor->ScrollValuesChanged = [this] {
        if (mOpen)
            HighlightVisible();
    };
    editor->KeyDown = [this](const std::string& key) { return EditorKey(key); };
}

void FindBar::HeightChange() {
    const int h = BarHeight();
    if (!mShifted.empty()) {
        // A closing bar has no height to take and keeps its last bounds; it is hidden instead.
        if (h > 0)
            SetBounds(Left(), Top(), Width(), h);
        // mShift holds the shift already applied, so only the difference is moved and a second
        // call at the same height moves nothing. If a row were 30 high, going from one row to two
        // would push the controls down by 30 and take 30 off their height; closing would then give
        // -60 and bring them back.
        const int delta = h - mShift;
        for (const ControlPtr& c : mShifted)
            c->SetBounds(c->Left(), c->Top() + delta, c->Width(), std::max(0, c->Height() - delta));
        mShift = h;
    }
    HeightChanged.Raise();
}

std::shared_ptr<PushButton> FindBar::Button(const char* name, const char* caption, int tab) {
    auto b = std::make_shared<PushButton>();
    b->Name = name;
    AddControl(b);
    b->SetCaption(caption);
    b->SetTabIndex(tab);
    return b;
}

void FindBar::Place() {
    int x = kFindBarGap;
    const int h = kRowHeight - 6;
    mFind->SetBounds(x, 3, kFindBarFieldWidth, h);
    x += kFindBarFieldWidth + kFindBarGap;
    mPrevious->SetBounds(x, 3, kFindBarButtonWidth, h);
    x += kFindBarButtonWidth + kFindBarGap;
    mNext->SetBounds(x, 3, kFindBarButtonWidth, h);
    x += kFindBarButtonWidth + kFindBarGap;
    for (const auto& b : {mMatchCase, mWholeWord, mRegex}) {
        // The regular expression box is 40 wider than the others, and x has to advance by the same
        // width or the count would overlap it.
        b->SetBounds(x, 3, b == mRegex ? kFindBarBoxWidth + 40 : kFindBarBoxWidth, h);
        x += (b == mRegex ? kFindBarBoxWidth + 40 : kFindBarBoxWidth) + kFindBarGap;
    }
    mCount->SetBounds(x, 3, 110, h);
    // Close sits at the right edge but never over the count. With the widths above the count
    // starts at 792, so Close cannot be left of 908; in a bar 1200 wide it is at 1134.
    mClose->SetBounds(std::max(x + 110 + kFindBarGap, Width() - 60 - kFindBarGap), 3, 60, h);
    x = kFindBarGap;
    const int y = kRowHeight + 3;
    mReplace->SetBounds(x, y, kFindBarFieldWidth, h);
    x += kFindBarFieldWidth + kFindBarGap;
    mReplaceOne->SetBounds(x, y, kFindBarButtonWidth, h);
    x += kFindBarButtonWidth + kFindBarGap;
    mReplaceAll->SetBounds(x, y, kFindBarButtonWidth + 20, h);
    // The replace row is laid out even while hidden, so showing it needs no other placement.
    for (const auto& c : std::vector<ControlPtr>{mReplace, mReplaceOne, mReplaceAll})
        c->SetVisible(mReplaceShown);
}

int FindBar::BarHeight() const {
    return mOpen ? (mReplaceShown ? 2 * kRowHeight : kRowHeight) : 0;
}

void FindBar::Open(bool replace) {
    CodeEditFieldPtr editor = mEditor.lock();
    if (!editor)
        return;
    // A read-only editor gets the find row alone, even when replacing was asked for.
    const bool replaceRow = replace && !editor->ReadOnly();
    // Worked out before the two fields are overwritten. Opening a bar that already shows the same
    // rows must not raise HeightChanged again.
    const bool changed = !mOpen || replaceRow != mReplaceShown;
    mOpen = true;
    mReplaceShown = replaceRow;
    // A selection on one line is what the user wants to find.
    if (editor->SelLength() > 0) {
        const std::string selected = editor->SelText();
        if (selected.find_first_of("\r\n") == std::string::npos)
            mFind->SetText(selected);
    }
    SetVisible(true);
    Place();
    if (changed)
        HeightChange();
    mFind->SetFocus();
    mFind->SetSelStart(0);
    // The selection is measured in characters, not bytes, hence Text::Length. With all of the text
    // selected, typing replaces it.
    mFind->SetSelLength(int(Text::Length(mFind->Text())));
    // Close emptied the matches, so they have to be found again even when the search text is the
    // same as before.
    RefreshMatches();
}

void FindBar::Close() {
    if (!mOpen)
        return;
    // Cleared first, because BarHeight reads it: HeightChange below then sees 0 and gives the room
    // back. RefreshMatches also does nothing from here on.
    mOpen = false;
    mMatches.clear();
    // Counts as a refresh, so a highlighting pass still under way stops at its next match.
    ++mRefreshes;
    // A new string is assigned because clear() would usually keep the memory of what can be a copy
    // of the whole text.
    mScratch = std::u32string();
    mRefreshTimer->SetMode(Timer::kModeOff);
    SetVisible(false);
    HeightChange();
    if (CodeEditFieldPtr editor = mEditor.lock()) {
        editor->ClearHighlightedCharacterRanges();
        editor->SetFocus();
    }
}

std::u32string_view FindBar::EditorText(const CodeEditField& editor) {
    // The view may lie in mScratch, so it has to be used up before the next call or Close changes
    // that buffer.
    return FindService::View(*const_cast<CodeEditField&>(editor).Document(), mScratch);
}

FindOptions FindBar::Options() const {
    FindOptions o;
    o.text = mFind->Text();
    o.matchCase = mMatchCase->Value();
    o.wholeWord = mWholeWord->Value();
    o.regex = mRegex->Value();
    return o;
}

void FindBar::RefreshMatches() {
    CodeEditFieldPtr editor = mEditor.lock();
    if (!editor || !mOpen)
        return;
    const FindOptions options = Options();
    // Counted before the list changes, so a pass that was interrupted by this refresh cannot miss
    // it.
    ++mRefreshes;
    std::string error;
    if (!FindService::IsValid(options, &error)) {
        mMatches.clear();
        // An empty search is not valid either, but it leaves the count blank instead of showing an
        // error.
        mCount->SetText(options.text.empty() ? "" : "Invalid: " + error);
    } else {
        // A regular expression runs over one continuous view of the text, while a plain search is
        // handed the document itself.
        mMatches = options.regex ? FindService::FindAll(EditorText(*editor), options)
                                 : FindService::FindAll(*editor->Document(), options);
        const size_t n = mMatches.size();
        mCount->SetText(n == 0 ? "No matches"
                               : std::to_string(n) + (n == 1 ? " match" : " matches"));
    }
    // Called without matches too, since the marks of the previous search still have to be cleared.
    HighlightVisible();
}

void FindBar::HighlightVisible() {
    CodeEditFieldPtr editor = mEditor.lock();
    if (!editor)
        return;
    editor->ClearHighlightedCharacterRanges();
    if (!mOpen || mMatches.empty())
        return;
    // Only the matches on the lines in view (and a screenful around them):
    // a script can hold tens of thousands.
    const int64_t visible = std::max<int64_t>(1, editor->MaxVisibleLines());
    const int64_t top = std::max<int64_t>(0, editor->ScrollPosition() - visible);
    const int64_t bottom = editor->ScrollPosition() + 2 * visible;
    const int64_t from = editor->CharPosAtLineNum(std::min(top, editor->LineCount() - 1));
    const int64_t to = bottom + 1 < editor->LineCount() ? editor->CharPosAtLineNum(bottom + 1)
                                                        : editor->TextLength();
    // The binary search relies on the matches being in text order. It finds the first one that
    // ends after the start of the range, so a match reaching in from above is kept: with from at
    // 500, one at 490 of length 15 is in, and one that ends at 500 is out.
    auto first = std::lower_bound(
        mMatches.begin(), mMatches.end(), from,
        [](const FindService::Match& m, int64_t at) { return m.offset + m.length <= at; });
    auto last = first;
    while (last != mMatches.end() && last->offset < to)
        ++last;
    // The highlighting has yield points, where the event loop may turn and
    // a refresh replace the matches (and highlight its own): the matches in
    // view are copied first, and a refresh in between ends this pass.
    const std::vector<FindService::Match> shown(first, last);
    const uint64_t refreshes = mRefreshes;
    // Repainting is held back while the marks go in, so the whole pass costs one redraw. The loop
    // breaks instead of returning, because repainting has to be switched on again.
    editor->SetIgnoreRepaint(true);
    for (const FindService::Match& m : shown) {
        if (mRefreshes != refreshes)
            break;
        editor->HighlightCharacterRange(m.offset, m.length, ColorScheme::Current().findMatch,
                                        false);
    }
    editor->SetIgnoreRepaint(false);
    editor->Redraw(false);
}

bool FindBar::FindNext(bool backwards) {
    CodeEditFieldPtr editor = mEditor.lock();
    if (!editor)
        return false;
    const FindOptions options = Options();
    if (!FindService::IsValid(options))
        return false;
    // Forwards the search starts behind the selection, so the match just found is not found again.
    // With a match at 10 of length 3 selected, it goes on from 13; backwards it goes on from 10.
    const int64_t from = backwards ? editor->SelStart() : editor->SelStart() + editor->SelLength();
    const FindService::Match m =
        options.regex ? FindService::Next(EditorText(*editor), options, from, backwards)
                      : FindService::Next(*editor->Document(), options, from, backwards);
    // A length of 0 or less is how the search says that it found nothing.
    if (m.length <= 0) {
        editor->SystemBeep();
        return false;
    }
    editor->SetSelStart(m.offset);
    editor->SetSelLength(m.length);
    editor->ViewToCharPos(m.offset);
    // Showing the match may have scrolled other lines into view, whose matches are not marked yet.
    HighlightVisible();
    return true;
}

bool FindBar::Replace() {
    CodeEditFieldPtr editor = mEditor.lock();
    if (!editor || editor->ReadOnly())
        return false;
    const FindOptions options = Options();
    if (!FindService::IsValid(options))
        return false;
    const FindService::Match selected{editor->SelStart(), editor->SelLength()};
    // Only a selection equal to a listed match, in both offset and length, is replaced. Any other
    // selection is left alone and the call just moves on to the next match, so replacing takes a
    // first press to select and a second to replace.
    const bool onMatch = selected.length > 0 &&
                         std::find(mMatches.begin(), mMatches.end(), selected) != mMatches.end();
    if (onMatch) {
        // A plain search's replacement is its text; a regular expression's
        // puts in the match's groups.
        const std::string with =
            options.regex
                ? FindService::Replacement(EditorText(*editor), options, selected, mReplace->Text())
                : mReplace->Text();
        // With no current group, the replacement does not join a typing run before it; clearing it
        // again afterwards keeps the next key out of this undo step.
        editor->Document()->CurrentEventID = 0;
        {
            EditTransaction edit(*editor->Document());
            editor->private_replace(selected.offset, selected.length, with);
        }
        editor->Document()->CurrentEventID = 0;
        // The caret goes behind the new text so that FindNext does not search inside it: replacing
        // "a" with "aa" would otherwise keep finding its own result.
        editor->SetSelStart(selected.offset + int64_t(Text::Length(with)));
        editor->SetSelLength(0);
        // The text behind the replacement may have shifted, so the listed offsets are renewed
        // before the next match is sought.
        RefreshMatches();
    }
    // FindNext runs in either case; the result is also true when the last match was replaced and
    // no other is left.
    return FindNext(false) || onMatch;
}

size_t FindBar::ReplaceAll() {
    CodeEditFieldPtr editor = mEditor.lock();
    if (!editor || editor->ReadOnly())
        return 0;
    const FindOptions find = Options();
    // All edits are worked out before the text changes, so their offsets refer to the old text and
    // no replacement is searched again.
    const std::vector<FindService::Edit> edits =
        find.regex ? FindService::Replacements(EditorText(*editor), find, mReplace->Text())
                   : FindService::Replacements(*editor->Document(), find, mReplace->Text());
    if (edits.empty()) {
        editor->SystemBeep();
        return 0;
    }
    // One edit per match, from the first to the last (each one's offset
    // moved by what the edits before it added or took away), in one group:
    // one undo step. Small edits keep the storage's and the line table's
    // work to the lines they touch; one edit over the whole span would copy
    // and split all the text between the first and the last match, and keep
    // it twice for undo. The caret waits at the first match, where no edit
    // moves it, so the editor does not follow it through every edit.
    TextDocument& document = *editor->Document();
    editor->SetSelStart(edits.front().match.offset);
    editor->SetSelLength(0);
    EditOptions options;
    options.keepSelection = true;
    options.matchBrackets = false;
    int64_t moved = 0;
    document.CurrentEventID = 0;
    {
        // One notice of the changed lines for all the edits, at the end.
        EditTransaction edit(document);
        // Declared after the transaction and so destroyed before it: the batch of notices ends
        // while the transaction is still open.
        LineNoticeBatch notices(*editor->lines());
        for (const FindService::Edit& e : edits) {
            // The document's own count of what changed: it puts its line
            // ends in what it is given.
            const int64_t before = editor->TextLength();
            // With "ab" at 5 and 20 both replaced by "abcd", the first edit makes moved 2 and the
            // second goes in at 22. moved ends at 4, which puts the final caret at 20 + 2 + 4 =
            // 26, right behind the last replacement.
            editor->private_replace(e.match.offset + moved, e.match.length, e.text, options);
            moved += editor->TextLength() - before;
        }
    }
    document.CurrentEventID = 0;
    // The caret after the last replacement.
    editor->SetSelStart(edits.back().match.offset + edits.back().match.length + moved);
    editor->SetSelLength(0);
    RefreshMatches();
    // Set after RefreshMatches, which writes its own count into the same label.
    mCount->SetText(std::to_string(edits.size()) + " replaced");
    return edits.size();
}
