// Bracket and block matching, folding commands and the block highlight.
#include "editor/control/CodeEditField.h"

void CodeEditField::HighlightOpeningBlock(const std::string& bracket, int64_t offset) {
    (void)bracket;
    (void)offset;
}

void CodeEditField::HighlightClosingBlock(const std::string& bracket, int64_t offset) {
    (void)bracket;
    (void)offset;
}

void CodeEditField::ToggleLineFold(int64_t line) {
    (void)line;
}

void CodeEditField::CreateMouseOverBlockHighlight(int64_t line) {
    (void)line;
}
