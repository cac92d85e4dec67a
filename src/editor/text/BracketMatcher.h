#pragma once
// BracketMatcher: a service over a document's text that finds the partner
// of a bracket. A scan reads the storage in place, chunk by chunk, and
// counts nesting among the two characters of one pair only (colouring is
// ignored: brackets in strings and comments count). It gives up after
// kMaxScan characters, so a keystroke in a large script never reads
// megabytes; a partner farther away counts as missing.
#include "editor/text/TextDocument.h"

#include <cstdint>
#include <string>

class BracketMatcher {
public:
    // A scan reads at most this many characters past its bracket.
    static constexpr int64_t kMaxScan = 100000;

    explicit BracketMatcher(TextDocument& document) : mDocument(document) {}

    // Whether the text holds one of ()[]{}.
    static bool IsBracket(const std::string& text);
    // The partner of the opening (closing) bracket at offset, nesting
    // counted among that pair; -1 when none lies within the scan's reach or
    // bracket is no bracket of that side. partner gets the partner character
    // (empty for no bracket).
    int64_t ClosingPartner(const std::string& bracket, int64_t offset, std::string& partner);
    int64_t OpeningPartner(const std::string& bracket, int64_t offset, std::string& partner);

private:
    TextDocument& mDocument;
};
