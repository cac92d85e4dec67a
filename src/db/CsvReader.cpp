/*
 * Turns a stream of encoded bytes into records of UTF-8 fields. Next scans mBuf from mPos; when it
 * runs dry, Fill calls Refill, which takes a piece from the source and decodes it through
 * DecodePiece, or reads it straight in once no decoding is needed. Fields land in slots that
 * NewField hands out and later records reuse, so a field's text lasts only until the following
 * Next. An error in mError is final: Next returns false from then on. DetectSeparator and Decode
 * each run on throwaway readers of their own.
 */
#include "db/CsvReader.h"

#include "platform/Text.h"

#include <algorithm>
#include <map>

bool CsvStringSource::Read(std::string& out, size_t max) {
    if (mAt >= mBytes.size())
        return false;
    // The last piece may be shorter than max: 10 bytes read 4 at a time come as 4, 4 and 2, and
    // the call after that returns false.
    size_t n = std::min(max, mBytes.size() - mAt);
    out.append(mBytes, mAt, n);
    mAt += n;
    return true;
}

CsvReader::CsvReader(std::unique_ptr<CsvSource> source, TextEncoding encoding, CsvFormat format)
    : mSource(std::move(source)), mEncoding(encoding), mFormat(format) {
    // Both tables are indexed by the unsigned byte, so that bytes from 0x80 up do not become
    // negative indexes.
    for (char c : {mFormat.Separator, '\n', '\r'})
        mStop[static_cast<unsigned char>(c)] = true;
    for (char c : {mFormat.Quote, '\n', '\r'})
        mQuotedStop[static_cast<unsigned char>(c)] = true;
}

// mFields may hold strings left from a wider record before; only the first mCount belong to this
// one.
std::vector<std::string> CsvReader::Record() const {
    return std::vector<std::string>(mFields.begin(), mFields.begin() + ptrdiff_t(mCount));
}

// Returns false so that callers can return its result directly; clearing mCount hides the
// half-read record.
bool CsvReader::Fail(const std::string& message) {
    mError = message;
    mCount = 0;
    return false;
}

// Puts raw behind what mCarry kept from the piece before and appends the decodable part to mBuf.
// With last set no more bytes will come, so nothing may stay in mCarry.
void CsvReader::DecodePiece(std::string_view raw, bool last) {
    mCarry.append(raw);
    const bool utf16 = mEncoding == TextEncoding::UTF16LE || mEncoding == TextEncoding::UTF16BE;
    if (!mStarted) {
        // The byte-order mark may come in a piece of its own.
        if (mCarry.size() < (utf16 ? 2u : 3u) && !last)
            return;
        mStarted = true;
        if (utf16) {
            const char* bom = mEncoding == TextEncoding::UTF16LE ? "\xFF\xFE" : "\xFE\xFF";
            if (mCarry.compare(0, 2, bom, 2) == 0)
                mCarry.erase(0, 2);
        } else if (mEncoding != TextEncoding::Latin1 && mCarry.compare(0, 3, "\xEF\xBB\xBF") == 0) {
            mCarry.erase(0, 3);
        }
    }
    switch (mEncoding) {
    case TextEncoding::Latin1:
        mBuf.append(Text::ConvertEncoding(mCarry, TextEncoding::Latin1, TextEncoding::UTF8));
        mCarry.clear();
        return;
    case TextEncoding::UTF16LE:
    case TextEncoding::UTF16BE: {
        // Whole code units only; a high surrogate at the end of a piece
        // waits for its partner.
        size_t whole = mCarry.size() & ~size_t(1);
        // Example in little-endian: the carry 41 00 3D D8 00 has whole = 4, and its last unit's
        // high byte D8 marks a high surrogate, so whole drops to 2. "A" goes out, and 3D D8 00
        // waits for the byte DE that completes U+1F600.
        if (!last && whole >= 2) {
            const bool be = mEncoding == TextEncoding::UTF16BE;
            const auto hi = static_cast<unsigned char>(mCarry[whole - (be ? 2 : 1)]);
            if (hi >= 0xD8 && hi <= 0xDB)
                whole -= 2;
        }
        mBuf.append(Text::ConvertEncoding(std::string_view(mCarry).substr(0, whole), mEncoding,
                                          TextEncoding::UTF8));
        mCarry.erase(0, whole);
        if (last && !mCarry.empty()) {
            // A single odd byte is left at the end of the input; it can no longer become a code
            // unit.
            mBuf.append("\xEF\xBF\xBD");
            mCarry.clear();
        }
        return;
    }
    default:
        // UTF-8 goes through as it is, invalid bytes and all.
        mBuf.append(mCarry);
        mCarry.clear();
        return;
    }
}

// Overwrites mBuf, so the old piece must be used up and no pointer into it kept. It loops because
// a read may give no text yet, for example one lone byte of UTF-16.
bool CsvReader::Refill() {
    mBuf.clear();
    mPos = 0;
    // UTF-8 past its byte-order mark needs no decoding: the source reads
    // straight into the buffer, with no copy on the way.
    const bool plain = mStarted && mCarry.empty() && mEncoding != TextEncoding::Latin1 &&
                       mEncoding != TextEncoding::UTF16LE && mEncoding != TextEncoding::UTF16BE;
    if (plain) {
        // The decoding buffers served the start only.
        if (mRaw.capacity() != 0) {
            std::string().swap(mRaw);
            std::string().swap(mCarry);
        }
        while (mBuf.empty() && !mSourceDone)
            if (!mSource->Read(mBuf, PieceBytes))
                mSourceDone = true;
        return !mBuf.empty();
    }
    while (mBuf.empty() && !mSourceDone) {
        mRaw.clear();
        if (mSource->Read(mRaw, PieceBytes)) {
            DecodePiece(mRaw, false);
        } else {
            // One empty last piece releases what mCarry still holds back. Later calls find
            // mSourceDone set and return false.
            mSourceDone = true;
            DecodePiece({}, true);
        }
    }
    return !mBuf.empty();
}

// Reuses the strings of earlier records along with their memory. The reference holds until the
// next NewField, whose emplace_back may move the strings.
std::string& CsvReader::NewField(bool quoted) {
    if (mCount == mFields.size()) {
        mFields.emplace_back();
        mQuoted.push_back(0);
        mCut.push_back(0);
    }
    std::string& f = mFields[mCount];
    f.clear();
    mQuoted[mCount] = quoted ? 1 : 0;
    mCut[mCount] = 0;
    ++mCount;
    return f;
}

void CsvReader::Append(std::string& f, const char* data, size_t n) {
    if (mFieldLimit == 0) {
        f.append(data, n);
        return;
    }
    // With a limit of 5 and 3 bytes kept, room is 2: a run of 4 adds 2 bytes and marks the field
    // cut.
    const size_t room = f.size() < mFieldLimit ? mFieldLimit - f.size() : 0;
    if (n > room)
        mCut[mCount - 1] = 1;
    f.append(data, std::min(n, room));
}

// Example: "abc" and é (C3 A9) under a limit of 4 leave a lone C3 at the end. It needs 2 bytes and
// has 1, so the field ends as "abc"; under a limit of 5 both bytes are there and end moves back up
// to 5.
void CsvReader::EndCutField(std::string& f) {
    if (!mCut[mCount - 1])
        return;
    // Back off to the first byte of a UTF-8 sequence, so no character is
    // split.
    size_t end = f.size();
    for (size_t back = 0; back < 4 && end > 0; ++back) {
        const unsigned char c = static_cast<unsigned char>(f[end - 1]);
        if (c < 0x80)
            break;
        --end;
        if ((c & 0xC0) == 0xC0) {
            // A lead byte: the character is whole when its continuation
            // bytes all came.
            const size_t len = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : 2;
            if (f.size() - end >= len)
                end += len;
            break;
        }
    }
    f.resize(end);
}

namespace {

bool IsBlank(char c, char separator) {
    return (c == ' ' || c == '\t') && c != separator;
}

// Never shortens f below keep, which protects text that stood inside quotes.
void TrimEnd(std::string& f, size_t keep, char separator) {
    size_t e = f.size();
    while (e > keep && IsBlank(f[e - 1], separator))
        --e;
    f.resize(e);
}

} // namespace

// The outer loop finds a line with something on it; the inner one reads a field per turn until a
// line end or the end of the input. A separator as the last byte still opens one more, empty
// field: "a," gives two.
bool CsvReader::Next() {
    if (!mError.empty())
        return false;
    const char sep = mFormat.Separator;
    const char quote = mFormat.Quote;
    const bool* stop = mStop;
    const bool* quotedStop = mQuotedStop;

    // Consumes a line end at mPos (LF, CR LF or CR).
    auto endLine = [&] {
        // The byte is copied and the LF looked up through mPos again, because Fill may replace
        // mBuf in between. A CR LF split over two pieces thus counts as one line end.
        char c = mBuf[mPos++];
        if (c == '\r' && Fill() && mBuf[mPos] == '\n')
            ++mPos;
        ++mLine;
    };
    auto grow = [&](size_t n) {
        mRecordBytes += n;
        return mRecordBytes <= MaxRecordBytes;
    };
    const std::string tooLong = "The record that starts on line ";
    // Appends the run up to the next separator or line end (or the end of
    // the input) to f; false when the record grows past its limit.
    auto takeUnquoted = [&](std::string& f) {
        // A run that reaches the end of a piece goes on in the next; only a stop character or the
        // end of the input finishes it.
        while (Fill()) {
            const char* data = mBuf.data();
            size_t p = mPos, end = mBuf.size();
            while (p < end && !stop[static_cast<unsigned char>(data[p])])
                ++p;
            Append(f, data + mPos, p - mPos);
            if (!grow(p - mPos))
                return Fail(tooLong + std::to_string(mRecordLine) + " is longer than 64 MiB");
            mPos = p;
            if (p < end)
                break;
        }
        return true;
    };

    for (;;) {
        mCount = 0;
        mRecordBytes = 0;
        if (!Fill())
            return false;
        mRecordLine = mLine;
        // Tested before any field is made, so a line of blanks is not skipped, even with Trim.
        if (mBuf[mPos] == '\n' || mBuf[mPos] == '\r') {
            endLine();
            continue;
        }
        for (;;) {
            if (mFormat.Trim)
                while (Fill() && IsBlank(mBuf[mPos], sep))
                    ++mPos;
            if (quote != '\0' && Fill() && mBuf[mPos] == quote) {
                ++mPos;
                std::string& f = NewField(true);
                for (;;) {
                    if (!Fill())
                        return Fail("The quoted field that starts on line " +
                                    std::to_string(mRecordLine) + " has no closing quote");
                    const char* data = mBuf.data();
                    size_t p = mPos, end = mBuf.size();
                    while (p < end && !quotedStop[static_cast<unsigned char>(data[p])])
                        ++p;
                    Append(f, data + mPos, p - mPos);
                    if (!grow(p - mPos))
                        return Fail(tooLong + std::to_string(mRecordLine) +
                                    " is longer than 64 MiB");
                    mPos = p;
                    if (p == end)
                        continue;
                    // A copy, since the Fill calls below may replace the buffer that data points
                    // into.
                    char c = data[p];
                    if (c == quote) {
                        ++mPos;
                        // Two quotes in a row are one quote of content, a lone one closes the
                        // field; the second may only arrive with the next piece.
                        if (Fill() && mBuf[mPos] == quote) {
                            Append(f, &quote, 1);
                            ++mPos;
                            continue;
                        }
                        break;
                    }
                    Append(f, &c, 1);
                    ++mPos;
                    if (c == '\r' && Fill() && mBuf[mPos] == '\n') {
                        Append(f, "\n", 1);
                        ++mPos;
                    }
                    ++mLine;
                }
                // Anything between the closing quote and the separator is
                // kept as it comes.
                const size_t quotedEnd = f.size();
                if (!takeUnquoted(f))
                    return false;
                // A cut field stops in the middle of its text, so blanks at its end may be content
                // and are left alone.
                if (mFormat.Trim && !mCut[mCount - 1])
                    TrimEnd(f, quotedEnd, sep);
                EndCut(f);
            } else {
                std::string& f = NewField(false);
                if (!takeUnquoted(f))
                    return false;
                if (mFormat.Trim && !mCut[mCount - 1])
                    TrimEnd(f, 0, sep);
                EndCut(f);
            }
            if (!Fill())
                return true;
            char c = mBuf[mPos];
            if (c == sep && c != '\n' && c != '\r') {
                ++mPos;
                continue;
            }
            endLine();
            return true;
        }
    }
}

TextEncoding CsvReader::DetectEncoding(std::string_view head) {
    if (head.substr(0, 3) == "\xEF\xBB\xBF")
        return TextEncoding::UTF8BOM;
    if (head.substr(0, 2) == "\xFF\xFE")
        return TextEncoding::UTF16LE;
    if (head.substr(0, 2) == "\xFE\xFF")
        return TextEncoding::UTF16BE;
    // The sample may end inside a character.
    for (size_t cut = 0; cut <= 3 && cut <= head.size(); ++cut)
        if (Text::IsValidUtf8(head.substr(0, head.size() - cut)))
            return TextEncoding::UTF8;
    return TextEncoding::Latin1;
}

// Scores each candidate by its most common field count above 1. The lines "a;b;c", "1;2;3" and
// "x;y" give ';' three fields twice and two fields once: score 2 with 3 fields. Ties go to more
// fields, then to the earlier candidate.
char CsvReader::DetectSeparator(std::string_view sample, char quote) {
    char best = ',';
    size_t bestScore = 0, bestFields = 0;
    for (char sep : {',', ';', '\t', '|'}) {
        CsvFormat format;
        format.Separator = sep;
        format.Quote = quote;
        CsvReader reader(std::make_unique<CsvStringSource>(std::string(sample)), TextEncoding::UTF8,
                         format);
        std::map<size_t, size_t> counts;
        // A quoted field left open by the end of the sample makes Next fail, so that partial
        // record is not counted.
        for (int n = 0; n < 50 && reader.Next(); ++n)
            ++counts[reader.Count()];
        size_t score = 0, fields = 0;
        for (auto [count, lines] : counts)
            if (count > 1 && (lines > score || (lines == score && count > fields))) {
                score = lines;
                fields = count;
            }
        if (score > bestScore || (score == bestScore && score > 0 && fields > bestFields)) {
            best = sep;
            bestScore = score;
            bestFields = fields;
        }
    }
    return best;
}

// The source stays empty: the bytes go to DecodePiece as one last piece, which leaves the result
// in mBuf.
std::string CsvReader::Decode(std::string_view bytes, TextEncoding encoding) {
    CsvReader reader(std::make_unique<CsvStringSource>(std::string()), encoding, CsvFormat());
    reader.DecodePiece(bytes, true);
    return std::move(reader.mBuf);
}
