// Completion of the word at the caret: the word, the owner's candidates for
// it, the greyed hint after the caret and the pop-up list.
//
// The word is the run of word characters (\w) and full stops that touches
// the caret on either side. The owner's candidates are fetched afresh at
// every caret move to a line end, every key that may trigger completion
// and every pop-up; mCurrentAutocompleteOptions keeps the last answer (nil
// or at least one candidate).
#include "editor/control/CodeEditField.h"
#include "editor/control/SuggestionWindow.h"
#include "editor/text/CodePoints.h"
#include "editor/text/EditorHelpers.h"
#include "platform/Regex.h"
#include "platform/Text.h"

#include <algorithm>
#include <cmath>

namespace {
// A character of a completable word: \w or a full stop.
bool IsWordCharOrDot(char32_t c) {
    if (c < 0x80)
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
               c == '_' || c == '.';
    static RegEx word("[\\w.]");
    return word.Search(std::u32string(1, c)).has_value();
}

// The characters of s from the nth on (counted in characters).
std::string DropChars(const std::string& s, int64_t n) {
    if (n <= 0)
        return s;
    const std::u32string u = CodePoints::Decode(s);
    if (size_t(n) >= u.size())
        return {};
    std::string out;
    CodePoints::Encode(u.data() + n, u.size() - size_t(n), out);
    return out;
}

// The last n characters of s.
std::string LastChars(const std::string& s, int64_t n) {
    const int64_t length = int64_t(Text::Length(s));
    return n <= 0 ? std::string() : DropChars(s, length - n);
}

// The text after the last full stop (all of it without one).
std::string LastPathComponent(const std::string& word) {
    const size_t dot = word.rfind('.');
    return dot == std::string::npos ? word : word.substr(dot + 1);
}

const char* const kEllipsis = "\xE2\x80\xA6"; // U+2026
} // namespace

TextSegmentPtr CodeEditField::CurrentWord() {
    GapBufferPtr storage = TextStorage();
    const int64_t length = storage->Length();
    const int64_t caret = std::clamp<int64_t>(mSel.caret, 0, length);
    int64_t start = caret;
    while (start > 0 && IsWordCharOrDot(storage->CharAt(start - 1)))
        --start;
    int64_t end = caret;
    while (end < length && IsWordCharOrDot(storage->CharAt(end)))
        ++end;
    return std::make_shared<TextSegment>(start, end - start);
}

bool CodeEditField::fetchAutocompleteOptions() {
    mCurrentAutocompleteOptions = nullptr;
    const TextSegmentPtr word = CurrentWord();
    if (word->Length() == 0 || mSel.caret == word->Offset())
        return false;
    const std::string prefix = TextStorage()->getText(word->Offset(), word->Length());
    const std::string trimmed = Text::Trim(prefix);
    if (trimmed.empty() || trimmed == ".")
        return false;
    AutocompleteOptionsPtr options = AutocompleteOptionsForPrefix.Raise(prefix);
    if (!options || options->Options.empty())
        return false;
    options->Prefix = prefix;
    options->CurrentPathComponent = LastPathComponent(prefix);
    mCurrentAutocompleteOptions = options;
    return true;
}

void CodeEditField::AutocompleteEOL() {
    fetchAutocompleteOptions();
    const AutocompleteOptionsPtr options = mCurrentAutocompleteOptions;
    if (!options)
        return;
    const size_t n = options->Options.size();
    if (n == 1) {
        const std::string& first = options->Options[0];
        // The whole text is the only candidate: nothing to complete. (Only
        // a text of the candidate's length can be equal to it, so a long
        // text is never read out for the test.)
        if (TextLength() == int64_t(Text::Length(first)) && Text::EqualsIgnoreCase(Text(), first))
            return;
        OptionForTrailingSuggestion = first;
        trailingSuggestion = DropChars(
            first, EditorHelpers::CommonPrefixLength(first, options->CurrentPathComponent));
    } else {
        const std::string& common = options->LongestCommonPrefix;
        OptionForTrailingSuggestion = common;
        trailingSuggestion =
            LastChars(common, int64_t(Text::Length(common)) -
                                  int64_t(Text::Length(options->CurrentPathComponent))) +
            kEllipsis;
    }
    double x = 0, y = 0;
    XYAtCharPos(mSel.caret, mSel.caretLine, x, y);
    AutocompleteSuggestionInsertionX = x;
}

void CodeEditField::AutocompleteManual() {
    if (CurrentWord()->Length() == 0)
        return;
    if (!trailingSuggestion.empty() && trailingSuggestion != kEllipsis) {
        AutocompleteOptionSelected(OptionForTrailingSuggestion);
        return;
    }
    fetchAutocompleteOptions();
    if (!mCurrentAutocompleteOptions || mCurrentAutocompleteOptions->Options.empty())
        return;
    double x = 0, y = 0, fieldX = 0, fieldY = 0;
    XYAtCharPos(mSel.caret, mSel.caretLine, x, y);
    getFieldXY(fieldX, fieldY);
    x += fieldX;
    y += fieldY;
    if (ShouldDisplaySuggestionWindowAtPos.IsHandled()) {
        int px = int(std::trunc(x)), py = int(std::trunc(y));
        if (ShouldDisplaySuggestionWindowAtPos.Raise(px, py)) {
            x = px;
            y = py;
        }
    }
    // A pop-up still open is let go first: off the bus and off the screen.
    DropSuggestionWindow();
    // The pop-up ends the undo group, as a focus change would.
    CurrentEventID = 0;
    auto window = Window::New<SuggestionWindow>();
    currentSuggestionWindow = window;
    // Registered before show, which asks for the options at once.
    MessageBus::RegisterReceiver(std::static_pointer_cast<MessageReceiver>(Self()),
                                 Variant(ObjectPtr(window)));
    window->show(int(std::trunc(x)), int(std::trunc(y)));
    // A pop-up that found nothing to show is no pop-up.
    if (currentSuggestionWindow == window && !window->IsVisible())
        DropSuggestionWindow();
}

void CodeEditField::AutocompleteOptionSelected(const std::string& option) {
    if (!option.empty()) {
        if (mSel.length > 0) {
            SetSelText(option);
        } else if (AutocompleteAppliesStandardCase) {
            // The typed component is replaced, within the current word: the
            // component is the word's tail, also when the caret stands
            // inside the word.
            const std::string component = mCurrentAutocompleteOptions
                                              ? mCurrentAutocompleteOptions->CurrentPathComponent
                                              : std::string();
            const int64_t k = int64_t(Text::Length(component));
            const TextSegmentPtr word = CurrentWord();
            const int64_t wordEnd = word->Offset() + word->Length();
            int64_t start = wordEnd - k, end = wordEnd;
            if (k > word->Length() ||
                !Text::EqualsIgnoreCase(TextStorage()->getText(start, k), component)) {
                start = std::clamp<int64_t>(mSel.caret - k, word->Offset(), wordEnd);
                end = std::max(start, std::min(mSel.caret, wordEnd));
            }
            private_replace(start, end - start, option);
        } else {
            const std::string component = mCurrentAutocompleteOptions
                                              ? mCurrentAutocompleteOptions->CurrentPathComponent
                                              : std::string();
            SetSelText(DropChars(option, EditorHelpers::CommonPrefixLength(option, component)));
        }
    }
    if (currentSuggestionWindow) {
        MessageBus::UnregisterReceiver(this, Variant(ObjectPtr(currentSuggestionWindow)));
        currentSuggestionWindow = nullptr;
    }
    if (AutoIndentNewLines && !mIndentVisually) {
        const TextLinePtr line = lines()->getLine(mSel.caretLine);
        if (line && line->isBlockEnd(nullptr)) {
            Variant state;
            if (private_indentline(mSel.caretLine, false, state))
                InvalidateLine(mSel.caretLine);
        }
    }
    SetFocus();
    Redraw(false);
}

void CodeEditField::AutocompleteCancelled(bool refocus) {
    if (refocus)
        SetFocus();
    if (currentSuggestionWindow) {
        MessageBus::UnregisterReceiver(this, Variant(ObjectPtr(currentSuggestionWindow)));
        currentSuggestionWindow = nullptr;
    }
}

bool CodeEditField::PassKeyToSuggestionWindow(const std::string& key) {
    // Held while it handles the key: the editor lets go of it on the way.
    const std::shared_ptr<SuggestionWindow> window = currentSuggestionWindow;
    return window && window->KeyFromEditor(key);
}

void CodeEditField::DropSuggestionWindow() {
    const std::shared_ptr<SuggestionWindow> window = std::move(currentSuggestionWindow);
    currentSuggestionWindow = nullptr;
    if (!window)
        return;
    MessageBus::UnregisterReceiver(this, Variant(ObjectPtr(window)));
    window->optionSubmitted = true; // it sends nothing more
    window->CloseWindow();
}
