#pragma once
// EditorHighlighting: an editor's syntax colouring and what it hears on the
// message bus. It owns the syntax definition and the background highlighter
// (LineHighlighter, made on first use over the document's changed-line
// ranges) and answers the notices of the line table (line count, changed
// lines, the longest line), of the highlighter
// (a line coloured, the lines on screen done, all done) and of the open
// completion pop-up. The control receives the messages (the bus holds its
// receivers, and a closed control leaves it) and hands them here.
//
// While a whole text loads (Loading), changed lines without a definition
// are not recorded and the caret line is not coloured at once. Main thread
// only, but for the highlighter's own thread.
#include "editor/highlight/HighlightDefinition.h"
#include "editor/highlight/LineHighlighter.h"
#include "editor/text/MessageBus.h"

#include <cstdint>

class CodeEditField;

class EditorHighlighting {
public:
    explicit EditorHighlighting(CodeEditField& editor) : mEditor(editor) {}

    const HighlightDefinitionPtr& Definition() const { return mDefinition; }
    // A new definition: folds opened, symbols and changed ranges dropped, and
    // everything coloured afresh by it (HighlightingComplete at once without
    // one).
    void SetDefinition(const HighlightDefinitionPtr& definition);
    // Colours what changed: the caret's line (the one an edit changed) here
    // and now, so the paint that the edit asks for shows it coloured, and the
    // rest on the highlighter's thread. Nothing while one runs or the editor
    // is closed.
    void HighlightNow();
    // Every line again.
    void Rehighlight();
    // The highlighter, made on first use when create is true.
    LineHighlighterPtr Task(bool create);
    bool Busy() const;
    // Kills a running highlighter; the table's lock is dropped with it.
    void Stop();
    // Stops and lets go of the highlighter (the editor closes).
    void Drop();
    bool Loading() const { return mLoading; }
    void SetLoading(bool v) { mLoading = v; }

    void Receive(const MessagePtr& m);
    // Lines first .. first + count - 1 were coloured: repainted when on
    // screen; one with symbols makes the document's set of them exist.
    void LinesHighlighted(int64_t first, int64_t count);

    // A line that may now be the longest: the horizontal range follows.
    void LongestLineChanged(int64_t lineIndex);

private:
    // Lines first .. first + count - 1 changed: their colours are stale.
    void LinesChanged(int64_t first, int64_t count);

    CodeEditField& mEditor;
    HighlightDefinitionPtr mDefinition;
    LineHighlighterPtr mHighlighter;
    bool mLoading = false;
};
