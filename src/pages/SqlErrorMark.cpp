/*
 * Turns a byte position in the editor's text into a range of characters and underlines, selects or
 * clears that range. TokenAt does the conversion, Place and Clear change mChars and have the
 * editor redrawn, and Paint draws the range on the line it starts on. A length of 0 means no mark
 * throughout. PaintUnderline takes its range and colour as arguments, so other marks can share the
 * drawing.
 */
#include "pages/SqlErrorMark.h"

#include "editor/control/CodeEditField.h"
#include "platform/gui/ColorScheme.h"
#include "platform/gui/Graphics.h"
#include "sql/SqlScript.h"
#include "sql/SqlTokens.h"

#include <algorithm>
#include <string_view>

namespace {

// The bytes of the token at at, as the lexer reads it within its line (a
// quoted name or string that does not end there is one character).
size_t TokenLength(const std::string& text, size_t at) {
    // An error at the very end of the text has no token, so Place leaves no mark there.
    if (at >= text.size())
        return 0;
    const size_t eol = text.find('\n', at);
    const std::string_view line =
        std::string_view(text).substr(at, eol == std::string::npos ? std::string::npos : eol - at);
    const SqlTokens::Result lexed = SqlTokens::Tokenize(line);
    if (!lexed.tokens.empty() && lexed.tokens.front().begin == 0)
        return lexed.tokens.front().end;
    return 1;
}

} // namespace

SqlCharRange SqlErrorMark::TokenAt(const std::string& text, size_t at) {
    const std::string_view view(text);
    at = std::min(at, text.size());
    // The editor counts characters, not bytes: in "é x" the x is at byte 3 but at character 2.
    return {SqlScript::CharOffsetOfByte(view, at),
            SqlScript::CharOffsetOfByte(view.substr(at), TokenLength(text, at))};
}

void SqlErrorMark::Place(const std::string& text, size_t at) {
    mChars = TokenAt(text, at);
    mField.InvalidateAllLines();
    mField.Redraw(false);
}

void SqlErrorMark::Clear() {
    if (mChars.length == 0)
        return;
    mChars = {};
    mField.InvalidateAllLines();
    mField.Redraw(false);
}

bool SqlErrorMark::GoTo() {
    if (mChars.length == 0)
        return false;
    const SqlCharRange mark = mChars;
    mField.SetSelStart(mark.offset);
    mField.SetSelLength(mark.length);
    mField.ViewToCharPos(mark.offset);
    mField.SetFocus();
    return true;
}

void SqlErrorMark::Paint(int64_t lineIndex, Graphics& g, int x) {
    PaintUnderline(mField, mChars, lineIndex, g, x, ColorScheme::Current().errorUnderline);
}

void SqlErrorMark::PaintUnderline(CodeEditField& field, SqlCharRange chars, int64_t lineIndex,
                                  Graphics& g, int x, Color color) {
    // Testing the first character's line is enough, as TokenLength does not look past the line's
    // end.
    if (chars.length == 0 || field.LineNumAtCharPos(chars.offset) != lineIndex)
        return;
    double left = 0, bottom = 0, right = 0, unused = 0;
    field.XYAtCharPos(chars.offset, lineIndex, left, bottom);
    field.XYAtCharPos(chars.offset + chars.length, lineIndex, right, unused);
    // Starts no further left than the text area and is at least 3 pixels wide: left 50, right 51
    // and x 40 give 50 to 53.
    const int x1 = std::max(int(left), x);
    const int x2 = std::max(int(right), x1 + 3);
    g.ForeColor = color;
    g.DrawLine(x1, int(bottom) - 2, x2, int(bottom) - 2);
    g.DrawLine(x1, int(bottom) - 1, x2, int(bottom) - 1);
}
