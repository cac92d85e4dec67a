/*
 * Converts text between encodings and provides case-insensitive comparison and search, splitting,
 * trimming and Base64 for UTF-8 strings. The conversions rest on DecodeUtf8 and AppendUtf8, which
 * turn malformed input into U+FFFD instead of reporting an error; ConvertEncoding uses UTF-8 as
 * its middle form. Several case functions handle ASCII byte by byte and pass other text through
 * QString for Unicode case rules. No state is kept between calls: results are returned or appended
 * to the caller's string.
 */
#include "platform/Text.h"
#include "platform/Utf8.h"

#include <QString>

#include <cstring>

namespace Text {
namespace {

bool IsAscii(std::string_view s) {
    for (unsigned char c : s)
        if (c >= 0x80)
            return false;
    return true;
}

// Independent of the locale, and leaves bytes from 0x80 up alone, so it cannot damage a UTF-8
// sequence.
char AsciiLower(char c) {
    return (c >= 'A' && c <= 'Z') ? char(c + 32) : c;
}

// The explicit size matters: a view need not end in a null byte and may contain some.
QString ToQ(std::string_view s) {
    return QString::fromUtf8(s.data(), qsizetype(s.size()));
}
std::string FromQ(const QString& q) {
    QByteArray b = q.toUtf8();
    return std::string(b.constData(), size_t(b.size()));
}

// Builds units by shifting, so the result does not depend on the host's byte order: bytes 20 AC
// give 0x20AC when bigEndian. An odd last byte is dropped.
std::u16string DecodeUtf16Bytes(std::string_view bytes, bool bigEndian) {
    std::u16string out;
    out.reserve(bytes.size() / 2);
    for (size_t i = 0; i + 1 < bytes.size(); i += 2) {
        unsigned char a = (unsigned char)bytes[i], b = (unsigned char)bytes[i + 1];
        out.push_back(bigEndian ? char16_t((a << 8) | b) : char16_t((b << 8) | a));
    }
    return out;
}

std::string EncodeUtf16Bytes(std::u16string_view u, bool bigEndian) {
    std::string out;
    out.reserve(u.size() * 2);
    for (char16_t c : u) {
        char hi = char(c >> 8), lo = char(c & 0xFF);
        if (bigEndian) {
            out.push_back(hi);
            out.push_back(lo);
        } else {
            out.push_back(lo);
            out.push_back(hi);
        }
    }
    return out;
}

} // namespace

// Needs i < s.size(). A valid sequence advances i by its whole length; a malformed one advances it
// by a single byte and yields U+FFFD, so a caller's loop moves on and can pick up again at the
// next byte.
char32_t DecodeUtf8(std::string_view s, size_t& i) {
    unsigned char c = (unsigned char)s[i];
    if (c < 0x80) {
        ++i;
        return c;
    }
    int len;
    char32_t cp;
    if ((c & 0xE0) == 0xC0) {
        len = 2;
        cp = c & 0x1F;
    } else if ((c & 0xF0) == 0xE0) {
        len = 3;
        cp = c & 0x0F;
    } else if ((c & 0xF8) == 0xF0) {
        len = 4;
        cp = c & 0x07;
    } else {
        ++i;
        return 0xFFFD;
    }
    // A sequence cut off by the end of the text: E2 82 at the end gives two U+FFFD, one for each
    // byte.
    if (i + len > s.size()) {
        ++i;
        return 0xFFFD;
    }
    for (int k = 1; k < len; ++k) {
        unsigned char cc = (unsigned char)s[i + k];
        if ((cc & 0xC0) != 0x80) {
            ++i;
            return 0xFFFD;
        }
        cp = (cp << 6) | (cc & 0x3F);
    }
    // Smallest code point that needs each length, indexed by that length. It rejects overlong
    // forms: C0 80 decodes to 0, below the 0x80 a two-byte sequence must reach.
    static const char32_t minimum[5] = {0, 0, 0x80, 0x800, 0x10000};
    if (cp < minimum[len] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
        ++i;
        return 0xFFFD;
    }
    i += len;
    return cp;
}

// Surrogates and values above 0x10FFFF have no UTF-8 form and are written as U+FFFD, so what is
// appended is valid. For example, U+20AC takes the three-byte branch and becomes E2 82 AC.
void AppendUtf8(std::string& out, char32_t cp) {
    if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
        cp = 0xFFFD;
    if (cp < 0x80) {
        out.push_back(char(cp));
    } else if (cp < 0x800) {
        out.push_back(char(0xC0 | (cp >> 6)));
        out.push_back(char(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        out.push_back(char(0xE0 | (cp >> 12)));
        out.push_back(char(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(char(0x80 | (cp & 0x3F)));
    } else {
        out.push_back(char(0xF0 | (cp >> 18)));
        out.push_back(char(0x80 | ((cp >> 12) & 0x3F)));
        out.push_back(char(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(char(0x80 | (cp & 0x3F)));
    }
}

std::u32string Utf8ToUtf32(std::string_view s) {
    std::u32string out;
    // Enough for any input, since each decoded code point consumes at least one byte.
    out.reserve(s.size());
    for (size_t i = 0; i < s.size();)
        out.push_back(DecodeUtf8(s, i));
    return out;
}

std::string Utf32ToUtf8(std::u32string_view u) {
    std::string out;
    out.reserve(u.size());
    for (char32_t c : u)
        AppendUtf8(out, c);
    return out;
}

std::u16string Utf8ToUtf16(std::string_view s) {
    std::u16string out;
    out.reserve(s.size());
    for (size_t i = 0; i < s.size();) {
        char32_t cp = DecodeUtf8(s, i);
        if (cp >= 0x10000) {
            // Splits the 20 bits left after the subtraction into a surrogate pair: U+1F600 leaves
            // 0xF600, whose high part 0x3D gives D83D and low part 0x200 gives DE00.
            cp -= 0x10000;
            out.push_back(char16_t(0xD800 + (cp >> 10)));
            out.push_back(char16_t(0xDC00 + (cp & 0x3FF)));
        } else {
            out.push_back(char16_t(cp));
        }
    }
    return out;
}

std::string Utf16ToUtf8(std::u16string_view u) {
    std::string out;
    out.reserve(u.size());
    for (size_t i = 0; i < u.size(); ++i) {
        char32_t c = u[i];
        // A high surrogate counts only with a low one right after it; the pair is joined and the
        // extra unit skipped. A surrogate on its own becomes U+FFFD.
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < u.size() && u[i + 1] >= 0xDC00 &&
            u[i + 1] <= 0xDFFF) {
            c = 0x10000 + ((c - 0xD800) << 10) + (u[i + 1] - 0xDC00);
            ++i;
        } else if (c >= 0xD800 && c <= 0xDFFF) {
            c = 0xFFFD;
        }
        AppendUtf8(out, c);
    }
    return out;
}

// Decodes the bytes to UTF-8, then encodes that as the target. Equal encodings, or a target of
// None, return the bytes untouched and unchecked; None as the source is read as UTF-8. No byte
// order mark is added for any target.
std::string ConvertEncoding(std::string_view bytes, TextEncoding from, TextEncoding to) {
    if (from == to || to == TextEncoding::None)
        return std::string(bytes);
    std::string utf8;
    switch (from) {
    case TextEncoding::None:
    case TextEncoding::UTF8:
    case TextEncoding::UTF8BOM:
        utf8 = std::string(bytes);
        break;
    case TextEncoding::ASCII:
    case TextEncoding::Latin1:
        for (unsigned char c : bytes)
            AppendUtf8(utf8, (from == TextEncoding::ASCII && c >= 0x80) ? 0xFFFD : c);
        break;
    case TextEncoding::UTF16:
    case TextEncoding::UTF16LE:
    case TextEncoding::UTF16BE: {
        bool be = from == TextEncoding::UTF16BE;
        std::string_view b = bytes;
        // Only plain UTF16 looks for a byte order mark, which picks the order and is removed;
        // without one the bytes are read as little-endian. For UTF16LE and UTF16BE a mark stays in
        // the text as U+FEFF.
        if (from == TextEncoding::UTF16 && b.size() >= 2) {
            if ((unsigned char)b[0] == 0xFE && (unsigned char)b[1] == 0xFF) {
                be = true;
                b.remove_prefix(2);
            } else if ((unsigned char)b[0] == 0xFF && (unsigned char)b[1] == 0xFE) {
                b.remove_prefix(2);
            }
        }
        utf8 = Utf16ToUtf8(DecodeUtf16Bytes(b, be));
        break;
    }
    case TextEncoding::UTF32: {
        std::u32string u;
        // Units are read in the host's byte order, and one to three leftover bytes are dropped.
        // memcpy is used because the view's data may not be aligned for char32_t.
        for (size_t i = 0; i + 3 < bytes.size(); i += 4) {
            char32_t c;
            memcpy(&c, bytes.data() + i, 4);
            u.push_back(c);
        }
        utf8 = Utf32ToUtf8(u);
        break;
    }
    }
    switch (to) {
    case TextEncoding::None:
    case TextEncoding::UTF8:
    case TextEncoding::UTF8BOM:
        // Text that came in as UTF-8 has not been checked yet, so the round trip through UTF-32
        // replaces its malformed bytes. From other sources the text was built by AppendUtf8 and is
        // already valid.
        return from == TextEncoding::UTF8 || from == TextEncoding::UTF8BOM ||
                       from == TextEncoding::None
                   ? Utf32ToUtf8(Utf8ToUtf32(utf8))
                   : utf8;
    case TextEncoding::ASCII:
    case TextEncoding::Latin1: {
        std::string out;
        // Code points from the limit up are replaced by one '?' each, however many bytes they took
        // in UTF-8.
        unsigned limit = to == TextEncoding::ASCII ? 0x80 : 0x100;
        for (char32_t c : Utf8ToUtf32(utf8))
            out.push_back(c < limit ? char(c) : '?');
        return out;
    }
    case TextEncoding::UTF16:
    case TextEncoding::UTF16LE:
        return EncodeUtf16Bytes(Utf8ToUtf16(utf8), false);
    case TextEncoding::UTF16BE:
        return EncodeUtf16Bytes(Utf8ToUtf16(utf8), true);
    case TextEncoding::UTF32: {
        std::u32string u = Utf8ToUtf32(utf8);
        return std::string(reinterpret_cast<const char*>(u.data()), u.size() * 4);
    }
    }
    return utf8;
}

bool IsValidUtf8(std::string_view s) {
    for (size_t i = 0; i < s.size();) {
        size_t before = i;
        char32_t cp = DecodeUtf8(s, i);
        // DecodeUtf8 returns U+FFFD both for an error and for a real U+FFFD in the text. The real
        // one is the three bytes EF BF BD, while an error consumes one byte, so the length tells
        // them apart.
        if (cp == 0xFFFD && !(i - before == 3 && (unsigned char)s[before] == 0xEF))
            return false;
    }
    return true;
}

// Counts code points by skipping continuation bytes: "é" is C3 A9 and counts as 1. Nothing is
// validated.
size_t Length(std::string_view s) {
    size_t n = 0;
    for (unsigned char c : s)
        if ((c & 0xC0) != 0x80)
            ++n;
    return n;
}

bool EqualsIgnoreCase(std::string_view a, std::string_view b) {
    // Both sides must be ASCII for the short path, since a non-ASCII character can match an ASCII
    // one: the Kelvin sign U+212A folds to "k".
    if (IsAscii(a) && IsAscii(b)) {
        if (a.size() != b.size())
            return false;
        for (size_t i = 0; i < a.size(); ++i)
            if (AsciiLower(a[i]) != AsciiLower(b[i]))
                return false;
        return true;
    }
    return ToQ(a).compare(ToQ(b), Qt::CaseInsensitive) == 0;
}

// Returns exactly -1, 0 or 1. Where one text is a prefix of the other, the shorter sorts first.
// ASCII is compared in lower case, so '_' (0x5F) sorts before every letter.
int CompareIgnoreCase(std::string_view a, std::string_view b) {
    if (IsAscii(a) && IsAscii(b)) {
        size_t n = std::min(a.size(), b.size());
        for (size_t i = 0; i < n; ++i) {
            char x = AsciiLower(a[i]), y = AsciiLower(b[i]);
            if (x != y)
                return (unsigned char)x < (unsigned char)y ? -1 : 1;
        }
        return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
    }
    int c = ToQ(a).compare(ToQ(b), Qt::CaseInsensitive);
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

// Folded text is meant for comparing, not for display: folding turns a final sigma into the
// ordinary one, where Lowercase keeps it.
std::string FoldCase(std::string_view s) {
    if (IsAscii(s)) {
        std::string out(s);
        for (char& c : out)
            c = AsciiLower(c);
        return out;
    }
    return FromQ(ToQ(s).toCaseFolded());
}

void AppendFoldCase(std::string& out, std::string_view s) {
    if (IsAscii(s)) {
        // Only the part appended here is folded, in place, without a temporary string; what out
        // already held stays as it was.
        const size_t at = out.size();
        out.append(s);
        for (size_t i = at; i < out.size(); ++i)
            out[i] = AsciiLower(out[i]);
        return;
    }
    out += FromQ(ToQ(s).toCaseFolded());
}

std::string Lowercase(std::string_view s) {
    if (IsAscii(s))
        return FoldCase(s);
    return FromQ(ToQ(s).toLower());
}

// Outside ASCII the result can be longer than the input: "straße" becomes "STRASSE".
std::string Uppercase(std::string_view s) {
    if (IsAscii(s)) {
        std::string out(s);
        for (char& c : out)
            if (c >= 'a' && c <= 'z')
                c = char(c - 32);
        return out;
    }
    return FromQ(ToQ(s).toUpper());
}

// Lowers everything, then raises the first letter of each run of letters and digits. Any other
// character starts a new run, so "o'neil 2ND" becomes "O'Neil 2nd": the digit uses up the start.
std::string Titlecase(std::string_view s) {
    QString q = ToQ(s).toLower();
    bool start = true;
    for (qsizetype i = 0; i < q.size(); ++i) {
        if (q[i].isLetterOrNumber()) {
            if (start)
                q[i] = q[i].toUpper();
            start = false;
        } else {
            start = true;
        }
    }
    return FromQ(q);
}

bool StartsWith(std::string_view s, std::string_view prefix, bool ignoreCase) {
    if (!ignoreCase)
        return s.substr(0, prefix.size()) == prefix;
    // Only the leading bytes of s need to be ASCII, so a long text is not converted for a short
    // prefix. If s is shorter than the prefix, substr returns less and the size test fails.
    if (IsAscii(prefix) && IsAscii(s.substr(0, prefix.size())))
        return s.size() >= prefix.size() && EqualsIgnoreCase(s.substr(0, prefix.size()), prefix);
    return ToQ(s).startsWith(ToQ(prefix), Qt::CaseInsensitive);
}

bool EndsWith(std::string_view s, std::string_view suffix, bool ignoreCase) {
    // The size test must come first: the subtraction would wrap around for a suffix longer than s,
    // and substr would throw.
    if (!ignoreCase)
        return s.size() >= suffix.size() && s.substr(s.size() - suffix.size()) == suffix;
    return ToQ(s).endsWith(ToQ(suffix), Qt::CaseInsensitive);
}

size_t FindIgnoreCase(std::string_view h, std::string_view n, size_t from) {
    if (IsAscii(h) && IsAscii(n)) {
        if (n.empty())
            return from <= h.size() ? from : std::string_view::npos;
        for (size_t i = from; i + n.size() <= h.size(); ++i)
            if (EqualsIgnoreCase(h.substr(i, n.size()), n))
                return i;
        return std::string_view::npos;
    }
    // Search code point by code point so that offsets stay byte offsets.
    QString needle = ToQ(n);
    // Continuation bytes are skipped, so a start inside a character moves on to the next one and a
    // returned offset is always at a character's start.
    for (size_t i = from; i <= h.size(); ++i) {
        if (i < h.size() && ((unsigned char)h[i] & 0xC0) == 0x80)
            continue;
        if (ToQ(h.substr(i)).startsWith(needle, Qt::CaseInsensitive))
            return i;
    }
    return std::string_view::npos;
}

std::string ReplaceAll(std::string_view s, std::string_view what, std::string_view with) {
    // An empty pattern would be found at the same place forever.
    if (what.empty())
        return std::string(s);
    std::string out;
    size_t pos = 0;
    for (;;) {
        size_t hit = s.find(what, pos);
        if (hit == std::string_view::npos)
            break;
        out.append(s.substr(pos, hit - pos));
        out.append(with);
        // Searching goes on after the match and never looks at the replacement: "aaa" with "aa"
        // replaced by "a" gives "aa".
        pos = hit + what.size();
    }
    out.append(s.substr(pos));
    return out;
}

// Empty pieces are kept: "a,,b" gives "a", "" and "b", and an empty text gives one empty piece. An
// empty separator returns the whole text as the only piece.
std::vector<std::string> Split(std::string_view s, std::string_view sep) {
    std::vector<std::string> out;
    if (sep.empty()) {
        out.emplace_back(s);
        return out;
    }
    size_t pos = 0;
    for (;;) {
        size_t hit = s.find(sep, pos);
        if (hit == std::string_view::npos)
            break;
        out.emplace_back(s.substr(pos, hit - pos));
        pos = hit + sep.size();
    }
    out.emplace_back(s.substr(pos));
    return out;
}

std::string Join(const std::vector<std::string>& parts, std::string_view sep) {
    std::string out;
    for (size_t i = 0; i < parts.size(); ++i) {
        if (i)
            out.append(sep);
        out.append(parts[i]);
    }
    return out;
}

std::string Trim(std::string_view s) {
    size_t a = 0, b = s.size();
    while (a < b && (s[a] == ' ' || s[a] == '\t' || s[a] == '\r' || s[a] == '\n'))
        ++a;
    while (b > a && (s[b - 1] == ' ' || s[b - 1] == '\t' || s[b - 1] == '\r' || s[b - 1] == '\n'))
        --b;
    return std::string(s.substr(a, b - a));
}

static const char kB64[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

std::string EncodeBase64(std::string_view in) {
    std::string out;
    // Four characters for each three bytes, with a partial group rounded up.
    out.reserve((in.size() + 2) / 3 * 4);
    size_t i = 0;
    for (; i + 2 < in.size(); i += 3) {
        uint32_t v = (uint8_t(in[i]) << 16) | (uint8_t(in[i + 1]) << 8) | uint8_t(in[i + 2]);
        out.push_back(kB64[v >> 18]);
        out.push_back(kB64[(v >> 12) & 63]);
        out.push_back(kB64[(v >> 6) & 63]);
        out.push_back(kB64[v & 63]);
    }
    // One or two bytes are left, and the missing ones count as zero bits. "M" (0x4D) gives the
    // indexes 19 and 16 and so "TQ=="; two bytes give three characters and one '='.
    if (i < in.size()) {
        uint32_t v = uint8_t(in[i]) << 16;
        if (i + 1 < in.size())
            v |= uint8_t(in[i + 1]) << 8;
        out.push_back(kB64[v >> 18]);
        out.push_back(kB64[(v >> 12) & 63]);
        out.push_back(i + 1 < in.size() ? kB64[(v >> 6) & 63] : '=');
        out.push_back('=');
    }
    return out;
}

// Skips spaces, tabs and line breaks and stops at the first other character outside the alphabet,
// returning what was decoded so far. Padding is not required.
std::string DecodeBase64(std::string_view in) {
    std::string out;
    uint32_t acc = 0;
    int bits = 0;
    for (char c : in) {
        int v;
        if (c >= 'A' && c <= 'Z')
            v = c - 'A';
        else if (c >= 'a' && c <= 'z')
            v = c - 'a' + 26;
        else if (c >= '0' && c <= '9')
            v = c - '0' + 52;
        else if (c == '+')
            v = 62;
        else if (c == '/')
            v = 63;
        else if (c == ' ' || c == '\t' || c == '\r' || c == '\n')
            continue;
        else
            break; // '=' or garbage ends the data
        acc = (acc << 6) | uint32_t(v);
        bits += 6;
        // At most 12 bits wait here, so older bits shifted out of acc do no harm. "TQ" leaves 12
        // bits: the top 8 are 0x4D, "M", and the last 4 are dropped.
        if (bits >= 8) {
            bits -= 8;
            out.push_back(char((acc >> bits) & 0xFF));
        }
    }
    return out;
}

// A CR followed by LF is kept: "a\r\rb\r\n" becomes "a\n\nb\r\n". The length never changes, so the
// copy is edited in place.
std::string LoneCRToLF(std::string s) {
    for (size_t i = 0; i < s.size(); ++i)
        if (s[i] == '\r' && (i + 1 == s.size() || s[i + 1] != '\n'))
            s[i] = '\n';
    return s;
}

std::string SystemErrorText(int error) {
    // Gives a null pointer for an unknown error number, which then appears as its number. The text
    // is not translated, unlike that of strerror.
    const char* text = strerrordesc_np(error);
    return text ? text : "error " + std::to_string(error);
}

} // namespace Text
