// The commands on the selected lines: comment marks and indentation.
#include "editor/control/CodeEditField.h"
#include "editor/control/EditorEditing.h"

#include <algorithm>
#include <vector>

namespace {
const char* const kBlanks = " \t\r\n";

// Selects the lines whole, the last one's line end with them.
void SelectWholeLines(CodeEditField& editor, const EditorEditing::LineRange& lines) {
    const int64_t start = editor.CharPosAtLineNum(lines.first);
    const int64_t end =
        editor.CharPosAtLineNum(lines.last) + int64_t(Text::Length(editor.GetLine(lines.last)));
    editor.SetSelStart(start);
    editor.SetSelLength(std::max<int64_t>(0, end - start));
}
} // namespace

EditorEditing::LineRange EditorEditing::SelectedLineRange() {
    const int64_t start = mSel.start;
    const int64_t end = start + mSel.length;
    LineRange lines{mEditor.LineNumAtCharPos(start), mEditor.LineNumAtCharPos(end)};
    if (mSel.length > 0 && lines.last > lines.first && mEditor.CharPosAtLineNum(lines.last) == end)
        --lines.last;
    return lines;
}

void EditorEditing::ToggleLineComments(const std::string& mark) {
    if (mEditor.ReadOnly() || mark.empty())
        return;
    const LineRange range = SelectedLineRange();
    const bool hadSelection = mSel.length > 0;
    // The blanks before each line's text (ASCII: as many characters as
    // bytes), and whether every line with text is a comment already.
    std::vector<std::string> lines;
    bool allComments = true, anyText = false;
    for (int64_t n = range.first; n <= range.last; ++n) {
        lines.push_back(mEditor.GetLine(n));
        const std::string& line = lines.back();
        const size_t text = line.find_first_not_of(kBlanks);
        if (text == std::string::npos)
            continue;
        anyText = true;
        allComments = allComments && line.compare(text, mark.size(), mark) == 0;
    }
    if (!anyText)
        return;
    const std::string marked = mark + " ";
    const int64_t markChars = int64_t(Text::Length(mark));
    const int64_t caret = mSel.caret;
    // One undo step for all the lines, apart from the typing around it.
    mDoc.CurrentEventID = 0;
    {
        EditTransaction edit(mDoc);
        for (int64_t n = range.last; n >= range.first; --n) {
            const std::string& line = lines[size_t(n - range.first)];
            const size_t text = line.find_first_not_of(kBlanks);
            if (text == std::string::npos)
                continue;
            const int64_t at = mEditor.CharPosAtLineNum(n);
            if (allComments) {
                const bool spaced = line.compare(text, marked.size(), marked) == 0;
                Replace(at + int64_t(text), markChars + (spaced ? 1 : 0), "");
            } else {
                Replace(at, 0, marked);
            }
        }
    }
    mDoc.CurrentEventID = 0;
    if (hadSelection || range.first != range.last) {
        SelectWholeLines(mEditor, range);
    } else {
        // The caret keeps its place in the line's text: it moves with the
        // marks put before it, and one inside the marks taken away goes to
        // where they stood.
        const int64_t lineStart = mEditor.CharPosAtLineNum(range.first);
        const int64_t text = int64_t(lines.front().find_first_not_of(kBlanks));
        int64_t at = caret + int64_t(Text::Length(marked));
        if (allComments) {
            const int64_t from = lineStart + text;
            const int64_t removed =
                int64_t(lines.front().size()) - int64_t(mEditor.GetLine(range.first).size());
            at = caret <= from ? caret : std::max(from, caret - removed);
        }
        SelectAndRepaint(at, 0);
    }
    mEditor.Redraw(false);
}

void EditorEditing::ShiftSelectedLines(bool indent) {
    if (mEditor.ReadOnly())
        return;
    const LineRange range = SelectedLineRange();
    const bool hadSelection = mSel.length > 0;
    const int64_t lineStart = mEditor.CharPosAtLineNum(range.first);
    const int64_t caretColumn = mSel.caret - lineStart;
    const int64_t before = mEditor.TextLength();
    mDoc.CurrentEventID = 0;
    IndentLines(range.first, range.last, indent);
    mDoc.CurrentEventID = 0;
    if (hadSelection) {
        SelectWholeLines(mEditor, range);
    } else {
        // The caret keeps its place in the line's text.
        const int64_t moved = mEditor.TextLength() - before;
        const int64_t start = mEditor.CharPosAtLineNum(range.first);
        SelectAndRepaint(std::max(start, start + caretColumn + moved), 0);
    }
    mEditor.Redraw(false);
}
