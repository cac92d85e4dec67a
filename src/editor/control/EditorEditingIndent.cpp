// Indentation by the syntax definition's block and line-continuation rules
// (the document's IndentationService under the editor's settings).
//
// The edits made here go through the edit funnel without marking lines
// for indentation or as changed, keep the selection (shifted over the
// change) and show no bracket partner; each operation is an edit
// transaction of the document (nested ones join the outer one), so one
// Undo takes all of its edits back.
#include "editor/control/CodeEditField.h"
#include "editor/control/EditorEditing.h"
#include "editor/highlight/HighlightDefinition.h"
#include "editor/text/IndentationService.h"
#include "platform/Yield.h"

namespace {
size_t LeadingWhitespace(const std::string& s) {
    return IndentationService::LeadingWhitespace(s);
}

// How the indentation edits are made (see the notes above).
EditOptions IndentEdit(int64_t group) {
    return {
        .markLinesChanged = false, .eventID = group, .keepSelection = true, .matchBrackets = false};
}
} // namespace

// The document's indentation rules under the editor's settings.
IndentationService EditorEditing::Indenter() {
    return IndentationService(
        mDoc, mEditor.SyntaxDefinition().get(),
        {mEditor.TabWidth(), mEditor.IndentVisually(), mEditor.IndentPixels()});
}

std::string EditorEditing::LineText(const TextLinePtr& line) {
    mEditor.TextStorage();
    return Indenter().LineText(*line);
}

std::string EditorEditing::IndentString(int64_t n) {
    if (mIndentString.empty())
        mIndentString.assign(256, '\t');
    return mIndentString.substr(0, size_t(std::clamp<int64_t>(n, 0, 256)));
}

bool EditorEditing::RefreshBlockState(int64_t line) {
    mEditor.lines();
    return Indenter().RefreshBlockState(line);
}

int64_t EditorEditing::BlockStartOf(int64_t line) {
    mEditor.lines();
    return Indenter().BlockStartOf(line);
}

int64_t EditorEditing::ActualIndent(const TextLinePtr& line) {
    mEditor.TextStorage();
    return Indenter().ActualIndent(line);
}

bool EditorEditing::IndentLine(int64_t n, bool replace, Variant& state) {
    LineManagerPtr table = mEditor.lines();
    TextLinePtr T = table->getLine(n);
    if (!T)
        return true;
    if (!mEditor.SyntaxDefinition()) {
        T->setIndent(0);
        return false;
    }
    // One undo group for all of the operation's edits.
    EditTransaction edit(mDoc);
    bool changed = false;
    const bool wasDirty = T->isDirty;
    std::string s = LineText(T);
    size_t w = LeadingWhitespace(s);
    std::string t = s.substr(w);

    if (replace && w >= 1 && mEditor.IndentVisually()) {
        Replace(T->Offset(), int64_t(w), "", IndentEdit(mDoc.CurrentEventID));
        T = table->getLine(n);
        if (!T)
            return true;
        s = t;
        w = 0;
        changed = true;
    }

    const std::string stateIn = state.IsNil() ? T->IndentationStateIn() : state.StringValue();
    T->UpdateIndentationState(mEditor.SyntaxDefinition().get(), stateIn, t);
    if (T->ChangedIndentStateAndReset())
        changed = true;
    state = Variant(T->IndentationStateOut());

    const int64_t target = Indenter().TargetIndent(n, *T);
    if (target != T->indent() || T->NeedsIndentation) {
        T->setIndent(target);
        changed = true;
    }
    if (mEditor.IndentVisually()) {
        T->isDirty = wasDirty;
        return changed;
    }
    const std::string old = s.substr(0, w);
    const std::string levels = Indenter().IndentText(n, T->indent());
    const std::string fresh = replace ? levels : levels + old;
    if (fresh == old)
        return changed;
    Replace(T->Offset(), int64_t(w), fresh, IndentEdit(mDoc.CurrentEventID));
    if (TextLinePtr after = table->getLine(n))
        after->isDirty = wasDirty;
    return true;
}

void EditorEditing::ReindentText(int64_t firstLine, int64_t lastLine) {
    LinesLock lock(&mEditor);
    // One undo group for all of the operation's edits.
    EditTransaction edit(mDoc);
    mEditor.SetIgnoreRepaint(true);
    bool any = false;
    {
        Variant carry;
        LineManagerPtr table = mEditor.lines();
        for (int64_t n = firstLine; n <= lastLine; ++n) {
            if (IndentLine(n, true, carry)) {
                mEditor.InvalidateLine(n);
                any = true;
            }
            table->LineIsIndented(n);
            Cooperative::YieldPoint();
        }
    }
    mEditor.SetIgnoreRepaint(false);
    if (any)
        mEditor.Highlight();
}

void EditorEditing::UpdateIndentation() {
    if (!mEditor.KeepEntireTextIndented())
        return;
    LinesLock lock(&mEditor);
    const bool replace = !mEditor.IndentVisually();
    LineManagerPtr table = mEditor.lines();
    Variant carry;
    for (int64_t n = table->FirstLineForIndentation(); n < table->Count(); ++n) {
        const bool changed = IndentLine(n, replace, carry);
        if (!changed && table->LastLineForIndentation() < n)
            break;
        if (replace)
            mEditor.InvalidateLine(n);
        Cooperative::YieldPoint();
    }
    table->IndentationFinished();
}

void EditorEditing::IndentLines(int64_t firstLine, int64_t lastLine, bool indent) {
    LinesLock lock(&mEditor);
    // One undo group for all of the operation's edits.
    EditTransaction edit(mDoc);
    mEditor.SetIgnoreRepaint(true);
    bool seen = false;
    LineManagerPtr table = mEditor.lines();
    IndentationService indenter = Indenter();
    for (int64_t n = firstLine; n <= lastLine; ++n) {
        TextLinePtr T = table->getLine(n);
        if (!T)
            continue;
        // A level in the line's own kind: a tab, or TabWidth spaces.
        if (indent) {
            Replace(T->Offset(), 0, indenter.IndentText(n, 1), IndentEdit(mDoc.CurrentEventID));
        } else {
            const std::string s = LineText(T);
            size_t k = 0;
            if (!s.empty() && s[0] == '\t')
                k = 1;
            else
                while (k < s.size() && s[k] == ' ' && int64_t(k) < mEditor.TabWidth())
                    ++k;
            if (k > 0)
                Replace(T->Offset(), int64_t(k), "", IndentEdit(mDoc.CurrentEventID));
        }
        if (TextLinePtr after = table->getLine(n))
            after->isDirty = true;
        seen = true;
        Cooperative::YieldPoint();
    }
    mEditor.SetIgnoreRepaint(false);
    if (seen)
        mEditor.Highlight();
}
