#pragma once
// EditorStyle: how an editor looks: its colours, its two fonts, its margins
// and what it shows besides the text (line numbers, changed lines, invisible
// characters, the frame, the right margin) and how it lays the lines out
// (folding, visual indent, tab width). The control owns one and changes
// it through its property setters (which then invalidate and repaint); the
// painter, the mapping and the metrics read it as it is, with no copy per
// pass.
//
// A text size of 0 and an empty text font mean "not set yet": the control
// sets its defaults (12, "System") when it opens.
#include "platform/Variant.h"

#include <cstdint>
#include <string>

struct EditorStyle {
    // Colours.
    Color BackColor;
    Color TextColor;
    Color TextSelectionColor;
    Color CaretColor;
    Color GutterBackgroundColor;
    Color GutterSeparationLineColor;
    Color LineNumbersColor;
    Color DirtyLinesColor = Color::FromRGB(0xFF9999);
    Color BorderColor;
    // The partner bracket's band when brackets are highlighted in colour
    // (black stands for the standard yellow).
    Color BracketHighlightColor = Color::FromRGB(0xFFFF00);

    // Fonts.
    std::string TextFont;
    int64_t TextSize = 0;
    std::string LineNumbersTextFont = "System";
    int64_t LineNumbersTextSize = 9;

    // Margins, in pixels: the gap before every line's text, the right margin
    // marker's place (0: unset), the room kept right of the longest line
    // and of the caret when scrolling sideways, and one level of indent
    // when indenting visually.
    int64_t LeftMarginOffset = 0;
    int64_t RightMarginAtPixel = 0;
    int64_t RightScrollMargin = 150;
    int64_t IndentPixels = 16;

    // What is shown besides the text.
    bool Border = false;
    bool DisplayLineNumbers = false;
    bool DisplayDirtyLines = false;
    bool DisplayInvisibleCharacters = false;
    bool DisplayRightMarginMarker = false;
    bool ThickInsertionPoint = true;

    // How the lines are laid out: folded blocks hide their lines, the
    // indent is drawn (pixels) rather than written (white space), and the
    // width of a tab in spaces.
    bool EnableLineFoldings = false;
    bool IndentVisually = false;
    int64_t TabWidth = 4;
};
