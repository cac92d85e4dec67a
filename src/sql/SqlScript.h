#pragma once
// SqlScript: where the statements of a script begin and end, and where a
// byte of the script stands as a line and a column.
//
// A statement ends at a ";" after which the engine itself calls the text
// complete (sqlite3_complete): a ";" inside a string, a quoted name, a
// comment or a trigger's BEGIN ... END body does not end it. The scan looks
// only at the ";" outside strings, names and comments, so a statement with
// many quoted semicolons costs one pass, not one per semicolon. Statements
// that hold nothing but blanks and comments are no statements.
//
// Ranges are byte offsets into the UTF-8 text: begin is the statement's
// first byte after the blanks before it (a comment in front belongs to the
// statement, except a "--" comment on the line where the statement before
// ended), end is just past its ";", or past its last non-blank byte for a
// last statement without one.
//
// Positions count lines and characters (code points) from 1, as the editor
// shows them: CR, LF and CR LF each end one line, and a tab or a wide
// character is one column.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace SqlScript {

struct Range {
    size_t begin = 0;
    size_t end = 0;
    bool Empty() const { return end <= begin; }
    bool operator==(const Range&) const = default;
};

// True when the text ends one or more complete statements by the engine's
// own rule (sqlite3_complete): the last one ended by a ";" outside any
// string, name, comment and trigger body. It reads up to a NUL byte.
bool IsComplete(const std::string& sql);

// The first statement at or after from; an empty range at the text's end
// when only blanks, comments and empty statements remain.
Range NextStatement(std::string_view sql, size_t from);
// Every statement of the text, in order.
std::vector<Range> Statements(std::string_view sql);
// The statement the caret (a byte offset) is in: the one whose text holds
// it or ends right at it; in the blanks between two, the one before when
// the caret is still on its last line, else the one after; after the last,
// the last. Empty when the text has no statement.
Range StatementAt(std::string_view sql, size_t caret);

// The offset of the first byte at or after at that is no blank and no part
// of a comment.
size_t SkipBlanksAndComments(std::string_view sql, size_t at);

// The first keyword of the first statement at or after offset from, upper
// case, after blanks, comments and empty statements; empty text when none.
std::string LeadingKeyword(std::string_view sql, size_t from = 0);
// The statement text needs to run outside a transaction: VACUUM, ATTACH,
// DETACH, BEGIN, and PRAGMA journal_mode, foreign_keys,
// legacy_alter_table and synchronous when they set a value (the engine
// refuses them in a transaction, or ignores the pragma). Its name for a
// message ("VACUUM", "PRAGMA foreign_keys"), or empty text for any other
// statement. Reads the first statement at or after offset from.
std::string TransactionFreeStatement(std::string_view sql, size_t from = 0);

struct Position {
    int64_t line = 1;
    int64_t column = 1;
    bool operator==(const Position&) const = default;
};
// The line and column of the byte offset (clamped to the text).
Position PositionOf(std::string_view text, size_t byteOffset);
// "line 3, column 12: " followed by the message.
std::string PositionText(const Position& at, const std::string& message);

// Characters (code points) to bytes and back in UTF-8 text, clamped to it.
size_t ByteOffsetOfChar(std::string_view text, int64_t chars);
int64_t CharOffsetOfByte(std::string_view text, size_t bytes);

} // namespace SqlScript
