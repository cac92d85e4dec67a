#pragma once
// CompletionService: what completing the word at the caret means for a
// document's text, without a window: the word, the prefix that is asked
// for candidates, the greyed hint after the caret and the range a chosen
// candidate replaces. The control asks it, raises the owner's event for
// the candidates and shows the hint and the pop-up.
//
// The word is the run of word characters (\w) and full stops that touches
// the caret on either side; its path component is the text after its last
// full stop.
#include "editor/text/AutocompleteOptions.h"
#include "editor/text/TextDocument.h"
#include "editor/text/TextSegment.h"

#include <cstdint>
#include <string>

class CompletionService {
public:
    explicit CompletionService(TextDocument& document) : mDocument(document) {}

    // The word around the caret (never null; empty when none touches it).
    TextSegmentPtr WordAt(int64_t caret);
    // The word's text when there is something to complete: a word that
    // does not start at the caret and is more than blanks or a lone full
    // stop. Empty otherwise.
    std::string PrefixAt(int64_t caret);
    // Gives options the prefix they answer and its path component.
    static void Prepare(AutocompleteOptions& options, const std::string& prefix);

    // The hint after the caret: the candidate it inserts and the text it
    // shows. One candidate shows what it adds to the typed component; more
    // show their common prefix's addition and an ellipsis. None (shown
    // false) when the only candidate is the whole text.
    struct Hint {
        bool shown = false;
        std::string option;
        std::string text;
    };
    Hint TrailingHint(const AutocompleteOptions& options);
    // The range a chosen candidate replaces: the typed component at the
    // word's end, or, when the word does not end with it, the characters of
    // the component's length before the caret within the word.
    void ReplacedRange(const std::string& component, int64_t caret, int64_t& start, int64_t& end);

    // The characters of s from the nth on (counted in characters).
    static std::string DropChars(const std::string& s, int64_t n);
    static const char* const kEllipsis;

private:
    TextDocument& mDocument;
};
