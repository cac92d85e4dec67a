#pragma once
// ColorScheme: the colours of everything the program draws itself, in one
// place. Three choices: Light, Dark, and Follow the Desktop (the default),
// which takes Light or Dark by the brightness of the desktop's palette and
// the desktop's own selection colour, and follows a change of that palette
// while the program runs.
//
// - The Light palette holds the controls' long-standing colours; the Dark
//   one gives every text colour at least 4.5:1 against its background.
// - Choosing Light or Dark also gives the standard controls (buttons, text
//   fields, menus, the grid's frame) a palette of the same scheme; following
//   the desktop gives them the desktop's palette back.
// - Drawing code asks Current() at paint time, so a repaint is all a change
//   needs. After a change the platform calls every listener (in the order
//   they were added: the owners of stored colours set them anew) and then
//   refreshes every canvas of every window.
// - Before the GUI exists, Current() is the Light palette.
#include "platform/Variant.h"

#include <functional>
#include <string>

namespace ColorScheme {

enum class Choice { FollowDesktop, Light, Dark };

struct Palette {
    bool dark = false;

    // Windows: their background, plain text, secondary text and outlines.
    Color window, text, dimText, border;
    // A selection's band (with focus) and the text on it.
    Color selection, selectedText;

    // The action bar's band, engraved light, outline, glyphs and the pressed
    // button's fills and frame; the gear's shades (dark to light, the body
    // and the hub last).
    Color barTop, barBottom, barLight, barOutline, barGlyph;
    Color pressedTop, pressedBottom, pressedInner, pressedFrame;
    Color gear[8];
    // The gear's corners, body and hub while pressed.
    Color gearPressed[3];
    // The status bar's three rules at its top edge and its text.
    Color statusRules[3];
    Color statusText;
    // The small round buttons: fill and outline.
    Color smallButtonFill, smallButtonRing;

    // The source list: background (active, inactive), the rule at its right
    // edge, disclosure triangles, titles with their engraved shadow, item
    // text, notes (plain and selected), the selection's gradient (active
    // and inactive) and the marks of characters shown escaped.
    Color listBack, listBackInactive, listRule, listTriangle, listTitle, listTitleShadow;
    Color listText, listNote, listSelectedNote;
    Color listSelectionTop, listSelectionBottom, listSelectionTopInactive,
        listSelectionBottomInactive;
    Color escape, selectedEscape;

    // The tab strip: the colour tab faces are tinted toward (none in Light:
    // the pictures as drawn), the tab captions and the separator lines.
    Color tabFace, tabText, tabRule;

    // The editor: background, text, border, gutter (fill, rule, numbers),
    // caret, the caret line's band and rules, the matching bracket's band,
    // the error underline, a statement it cannot check, find matches and the
    // band of a statement that runs.
    Color editorBack, editorText, editorBorder, gutterBack, gutterRule, lineNumbers;
    Color caret, caretLine, caretLineRule, bracket, errorUnderline, cannotTell;
    Color findMatch, runMark;
    // The hint shown after the caret and the matching bracket's oval.
    Color suggestionText, bracketOval;
    // The syntax colours, by what they colour.
    Color syntaxText, keyword, string, comment, number, identifier, blob, parameter, function,
        dataType, placeholderBack;

    // The grids: background, text, a missing value (NULL) and a BLOB's
    // description, the selection, every other row's band, the bevel rule
    // and the three-line cells' lines.
    Color gridBack, gridText, nullText, gridSelection, gridSelectedText, alternateRow, gridBevel;
    Color gridOuterLine, gridMiddleLine, gridRedLine, gridGreenLine;
    // A check box cell: its box's fill and frame, and the tick.
    Color checkFill, checkFrame, checkMark;
    // Compare and plan pages: rows only here, only there, changed; a costly
    // step.
    Color onlyHere, onlyThere, changed, planCost, groupHeader;

    // The diagram page: background (also the boxes' body), a box's frame,
    // a table's and a view's heading and its text, the relation lines, column names and
    // types, the key marks and the selection's frame.
    Color diagramBack, diagramFrame, diagramTableHeading, diagramViewHeading, diagramHeadingText,
        diagramLine;
    Color diagramText, diagramType, diagramPrimaryMark, diagramForeignMark, diagramSelection;

    // The chart of a SQL result: background, text (labels, legend, the
    // message), grid and axis lines, and the hover box (fill, frame, text).
    // The series keep their own colours.
    Color chartBack, chartText, chartMessage, chartGrid, chartAxis;
    Color hoverFill, hoverFrame, hoverText;
};

// The palettes of the two schemes, whatever is in force.
const Palette& Light();
const Palette& Dark();
// The palette in force.
const Palette& Current();
inline bool IsDark() {
    return Current().dark;
}

Choice CurrentChoice();
// Puts the scheme in force (nothing happens when it is already the one);
// before the GUI exists only the choice is kept.
void SetChoice(Choice choice);
// The desktop's palette changed (the platform calls it; tests too): a
// follower takes the new scheme.
void DesktopChanged();

// The choices as the Preferences window and the preferences file name them:
// "Light", "Dark", "Follow the Desktop"; any other name is the last.
std::string ChoiceName(Choice choice);
Choice ChoiceNamed(const std::string& name);

// Called after every change of the scheme in force; answers an id for
// RemoveListener.
int AddListener(std::function<void()> listener);
void RemoveListener(int id);

} // namespace ColorScheme
