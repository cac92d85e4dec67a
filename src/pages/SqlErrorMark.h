#pragma once
// SqlErrorMark: the red underline under the token that a failed statement's
// error names, in the SQL page's editor. A run that fails where the engine
// names a token places it (only while the editor still holds the text that
// ran); the next edit takes it away; Go to Error selects its token. The
// page paints it under its token from the editor's PaintAboveLine event.
#include <cstddef>
#include <cstdint>
#include <string>

class CodeEditField;
class Graphics;

// A range of the editor's characters (length 0: none).
struct SqlCharRange {
    int64_t offset = 0;
    int64_t length = 0;
};

class SqlErrorMark {
public:
    explicit SqlErrorMark(CodeEditField& field) : mField(field) {}
    SqlErrorMark(const SqlErrorMark&) = delete;
    SqlErrorMark& operator=(const SqlErrorMark&) = delete;

    // The marked token (length 0: none).
    SqlCharRange Range() const { return mChars; }
    // Marks the token at byte at of text, the editor's text with its lone
    // CRs made LF (so its byte offsets are those of the editor's UTF-8).
    void Place(const std::string& text, size_t at);
    void Clear();
    // Selects the token and scrolls to it; false when there is none.
    bool GoTo();
    // The underline, when the token lies on the line being painted (x: the
    // left edge of the line's text area).
    void Paint(int64_t lineIndex, Graphics& g, int x);

private:
    CodeEditField& mField;
    SqlCharRange mChars;
};
