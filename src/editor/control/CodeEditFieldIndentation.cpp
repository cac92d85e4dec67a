// Indentation by the syntax definition's block and line-continuation rules.
//
// Stored mode (IndentVisually off): a line's indent counts levels and is
// written into the text as leading white space of the line's own kind
// (IndentationService::IndentText). Visual mode: the text keeps no
// leading white space and the indent counts pixels that painting adds.
//
// The edits made here go through the edit funnel without marking lines
// for indentation or as changed, keep the selection (shifted over the
// change) and show no bracket partner; each operation is an edit
// transaction of the document (nested ones join the outer one), so one
// Undo takes all of its edits back.
#include "editor/control/CodeEditField.h"
#include "editor/highlight/HighlightDefinition.h"
#include "editor/text/IndentationService.h"
#include "platform/Yield.h"

namespace {
size_t LeadingWhitespace(const std::string& s) {
    return IndentationService::LeadingWhitespace(s);
}

// The document's indentation rules under the editor's settings.
IndentationService Indenter(CodeEditField& e) {
    return IndentationService(*e.Document(), e.SyntaxDefinition().get(),
                              {e.TabWidth(), e.IndentVisually(), e.IndentPixels()});
}

// The line's text without its delimiter.
std::string LineTextOf(CodeEditField& e, const TextLinePtr& line) {
    e.TextStorage();
    return Indenter(e).LineText(*line);
}

// How the indentation edits are made (see the notes above).
EditOptions IndentEdit(int64_t group) {
    return {
        .markLinesChanged = false, .eventID = group, .keepSelection = true, .matchBrackets = false};
}
} // namespace

std::string CodeEditField::indentStr(int64_t n) {
    if (mIndentString.empty())
        mIndentString.assign(256, '\t');
    return mIndentString.substr(0, size_t(std::clamp<int64_t>(n, 0, 256)));
}

bool CodeEditField::RefreshBlockState(int64_t line) {
    lines();
    return Indenter(*this).RefreshBlockState(line);
}

int64_t CodeEditField::BlockStartOf(int64_t line) {
    lines();
    return Indenter(*this).BlockStartOf(line);
}

int64_t CodeEditField::ActualIndent(const TextLinePtr& line) {
    TextStorage();
    return Indenter(*this).ActualIndent(line);
}

bool CodeEditField::private_indentline(int64_t n, bool replace, Variant& state) {
    LineManagerPtr table = lines();
    TextLinePtr T = table->getLine(n);
    if (!T)
        return true;
    if (!mSyntaxDefinition) {
        T->setIndent(0);
        return false;
    }
    // One undo group for all of the operation's edits.
    EditTransaction edit(*mDocument);
    bool changed = false;
    const bool wasDirty = T->isDirty;
    std::string s = LineTextOf(*this, T);
    size_t w = LeadingWhitespace(s);
    std::string t = s.substr(w);

    if (replace && w >= 1 && mIndentVisually) {
        private_replace(T->Offset(), int64_t(w), "", IndentEdit(mDocument->CurrentEventID));
        T = table->getLine(n);
        if (!T)
            return true;
        s = t;
        w = 0;
        changed = true;
    }

    const std::string stateIn = state.IsNil() ? T->IndentationStateIn() : state.StringValue();
    T->UpdateIndentationState(mSyntaxDefinition.get(), stateIn, t);
    if (T->ChangedIndentStateAndReset())
        changed = true;
    state = Variant(T->IndentationStateOut());

    const int64_t target = Indenter(*this).TargetIndent(n, *T);
    if (target != T->indent() || T->NeedsIndentation) {
        T->setIndent(target);
        changed = true;
    }
    if (mIndentVisually) {
        T->isDirty = wasDirty;
        return changed;
    }
    const std::string old = s.substr(0, w);
    const std::string levels = Indenter(*this).IndentText(n, T->indent());
    const std::string fresh = replace ? levels : levels + old;
    if (fresh == old)
        return changed;
    private_replace(T->Offset(), int64_t(w), fresh, IndentEdit(mDocument->CurrentEventID));
    if (TextLinePtr after = table->getLine(n))
        after->isDirty = wasDirty;
    return true;
}

void CodeEditField::ReindentText() {
    ReindentText(0, LineCount() - 1);
}

void CodeEditField::ReindentText(int64_t firstLine, int64_t lastLine) {
    LinesLock lock(this);
    // One undo group for all of the operation's edits.
    EditTransaction edit(*mDocument);
    SetIgnoreRepaint(true);
    bool any = false;
    {
        Variant carry;
        LineManagerPtr table = lines();
        for (int64_t n = firstLine; n <= lastLine; ++n) {
            if (private_indentline(n, true, carry)) {
                InvalidateLine(n);
                any = true;
            }
            table->LineIsIndented(n);
            Cooperative::YieldPoint();
        }
    }
    SetIgnoreRepaint(false);
    if (any)
        Highlight();
}

void CodeEditField::updateIndentation() {
    if (!mKeepEntireTextIndented)
        return;
    LinesLock lock(this);
    const bool replace = !mIndentVisually;
    LineManagerPtr table = lines();
    Variant carry;
    for (int64_t n = table->FirstLineForIndentation(); n < table->Count(); ++n) {
        const bool changed = private_indentline(n, replace, carry);
        if (!changed && table->LastLineForIndentation() < n)
            break;
        if (replace)
            InvalidateLine(n);
        Cooperative::YieldPoint();
    }
    table->IndentationFinished();
}

void CodeEditField::IndentLines(int64_t firstLine, int64_t lastLine, bool indent) {
    LinesLock lock(this);
    // One undo group for all of the operation's edits.
    EditTransaction edit(*mDocument);
    SetIgnoreRepaint(true);
    bool seen = false;
    LineManagerPtr table = lines();
    IndentationService indenter = Indenter(*this);
    for (int64_t n = firstLine; n <= lastLine; ++n) {
        TextLinePtr T = table->getLine(n);
        if (!T)
            continue;
        // A level in the line's own kind: a tab, or TabWidth spaces.
        if (indent) {
            private_replace(T->Offset(), 0, indenter.IndentText(n, 1),
                            IndentEdit(mDocument->CurrentEventID));
        } else {
            const std::string s = LineTextOf(*this, T);
            size_t k = 0;
            if (!s.empty() && s[0] == '\t')
                k = 1;
            else
                while (k < s.size() && s[k] == ' ' && int64_t(k) < TabWidth())
                    ++k;
            if (k > 0)
                private_replace(T->Offset(), int64_t(k), "", IndentEdit(mDocument->CurrentEventID));
        }
        if (TextLinePtr after = table->getLine(n))
            after->isDirty = true;
        seen = true;
        Cooperative::YieldPoint();
    }
    SetIgnoreRepaint(false);
    if (seen)
        Highlight();
}
