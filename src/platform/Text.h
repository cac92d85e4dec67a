#pragma once
// Text is UTF-8 inside the program (std::string). Other encodings appear only
// at the edges: database files in UTF-16, the editor's 32-bit code points, and
// files written in a named encoding. These helpers convert at those edges and
// give the program's one notion of case-insensitive equality (Unicode-aware,
// with an ASCII fast path because most keys and names are ASCII).
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

enum class TextEncoding {
    None, // a text that carries no encoding (raw bytes)
    UTF8,
    UTF16, // generic UTF-16: a byte-order mark decides, else little-endian
    UTF16LE,
    UTF16BE,
    UTF32, // native byte order code points
    ASCII,
    Latin1,
    // UTF-8 in a file that starts with a byte-order mark: converted as UTF-8
    // (the file's reader drops the mark, its writer writes it).
    UTF8BOM,
};

namespace Text {

// The one enumeration of encodings: the editor's files, database texts, and
// the CSV import and export (which read UTF8, UTF8BOM, UTF16LE, UTF16BE
// and Latin1) all name theirs so.
//
// Converts bytes in one encoding into bytes in another. Malformed input never
// throws: undecodable sequences become U+FFFD.
std::string ConvertEncoding(std::string_view bytes, TextEncoding from, TextEncoding to);

std::u16string Utf8ToUtf16(std::string_view utf8);
std::string Utf16ToUtf8(std::u16string_view utf16);
std::u32string Utf8ToUtf32(std::string_view utf8);
std::string Utf32ToUtf8(std::u32string_view utf32);
void AppendUtf8(std::string& out, char32_t codePoint);

bool IsValidUtf8(std::string_view bytes);
// Number of code points in a UTF-8 text.
size_t Length(std::string_view utf8);

// Case-insensitive comparison, as string equality works throughout the program.
bool EqualsIgnoreCase(std::string_view a, std::string_view b);
int CompareIgnoreCase(std::string_view a, std::string_view b);
// Case-folded form: equal under EqualsIgnoreCase exactly when the folded forms are equal.
std::string FoldCase(std::string_view s);
// FoldCase(s) appended to out (for a key built in one piece).
void AppendFoldCase(std::string& out, std::string_view s);
std::string Lowercase(std::string_view s);
std::string Uppercase(std::string_view s);
// The first letter of every word upper case, the rest lower case.
std::string Titlecase(std::string_view s);

bool StartsWith(std::string_view s, std::string_view prefix, bool ignoreCase = false);
bool EndsWith(std::string_view s, std::string_view suffix, bool ignoreCase = false);
// Byte offset of the first match at or after `from`, or npos.
size_t FindIgnoreCase(std::string_view haystack, std::string_view needle, size_t from = 0);

std::string ReplaceAll(std::string_view s, std::string_view what, std::string_view with);
std::vector<std::string> Split(std::string_view s, std::string_view separator);
std::string Join(const std::vector<std::string>& parts, std::string_view separator);
std::string Trim(std::string_view s);
// The system's line end, as files and the clipboard of its programs carry
// it.
#ifdef _WIN32
inline constexpr std::string_view EndOfLine = "\r\n";
#else
inline constexpr std::string_view EndOfLine = "\n";
#endif

// Every lone CR turned into LF (CR LF stays): the editor ends its lines with
// CR, but SQLite ends a "--" comment only at LF, so SQL from the editor goes
// to the database through this.
std::string LoneCRToLF(std::string s);

// Base64 with no line breaks; Decode skips white space and stops at bad input.
std::string EncodeBase64(std::string_view bytes);
// The system's description of an errno value, in English whatever the
// locale, as the program's own messages are ("Permission denied").
std::string SystemErrorText(int error);
std::string DecodeBase64(std::string_view text);

} // namespace Text
