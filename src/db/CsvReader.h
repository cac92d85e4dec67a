#pragma once
// CsvReader: a streaming reader of comma-separated (or tab-, semicolon-,
// pipe-separated) text, one record at a time, in constant memory.
//
// Input: bytes from a CsvSource in UTF8, UTF8BOM, UTF16LE, UTF16BE or
// Latin1 (any other TextEncoding reads as UTF-8); the reader turns them into
// UTF-8 as it goes, piece by piece, through the platform's conversion
// (Text::ConvertEncoding): a byte-order mark is dropped, and a UTF-16 code
// unit pair or a multi-byte character split between two pieces is joined. Texts that are not valid
// in their encoding are kept as they are for UTF-8, replaced by U+FFFD for UTF-16.
//
// Records (RFC 4180, and what files in the wild do):
//   - fields are cut at the separator; records end at LF, CR LF or a lone
//     CR; a last record without a line end is a record too;
//   - a field that starts with the quote character is quoted: separators,
//     line ends and doubled quotes ("") inside it are its content; text
//     between the closing quote and the next separator is kept as it comes
//     (files in the wild write a"b"c); a quote inside an unquoted field is
//     an ordinary character;
//   - with Trim, spaces and tabs around a field (outside its quotes) go;
//   - a line with nothing on it is no record;
//   - a quoted field still open at the end of the input is an error, as is
//     a record longer than MaxRecordBytes (so a stray quote cannot make the
//     reader hold a whole file in memory).
// LineNumber is the line (1-based) the last record started on, counting
// the line ends inside quoted fields.
//
// A reader given a field limit (SetFieldLimit, for a preview) keeps only
// the first part of a longer field, cut at a whole character, and marks it
// (Cut); the rest is read past without being kept, so a preview of a file
// with a field of many megabytes holds no more than the limit of it. The
// record is still the same record (its length limit counts every byte).
#include "platform/Text.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

// The bytes a reader reads: Read appends up to max bytes to out and
// returns false at the end of the input (nothing appended).
class CsvSource {
public:
    virtual ~CsvSource() = default;
    virtual bool Read(std::string& out, size_t max) = 0;
    // Bytes given so far, for progress.
    virtual int64_t Position() const = 0;
};

// The whole input in memory (tests, previews, the fuzz target).
class CsvStringSource : public CsvSource {
public:
    explicit CsvStringSource(std::string bytes) : mBytes(std::move(bytes)) {}
    bool Read(std::string& out, size_t max) override;
    int64_t Position() const override { return int64_t(mAt); }

private:
    std::string mBytes;
    size_t mAt = 0;
};

struct CsvFormat {
    char Separator = ',';
    // '\0': no quoting at all.
    char Quote = '"';
    bool Trim = false;
};

class CsvReader {
public:
    static constexpr size_t MaxRecordBytes = 64u << 20;
    static constexpr size_t PieceBytes = 128u << 10;

    CsvReader(std::unique_ptr<CsvSource> source, TextEncoding encoding, CsvFormat format);

    // Reads the next record; false at the end of the input or on an error
    // (Error then says which).
    bool Next();
    size_t Count() const { return mCount; }
    const std::string& Field(size_t i) const { return mFields[i]; }
    // Whether field i was written in quotes (so "" is an empty text, not a
    // missing value).
    bool Quoted(size_t i) const { return mQuoted[i] != 0; }
    // Whether field i was longer than the field limit, and so cut.
    bool Cut(size_t i) const { return mCut[i] != 0; }
    // Keeps at most this many bytes of each field from the next record on;
    // 0 (the start): no limit.
    void SetFieldLimit(size_t bytes) { mFieldLimit = bytes; }
    // The last record's fields as a copy.
    std::vector<std::string> Record() const;
    int64_t LineNumber() const { return mRecordLine; }
    // Empty while all is well.
    const std::string& Error() const { return mError; }
    // Input bytes read so far.
    int64_t Position() const { return mSource->Position(); }

    // The encoding of a file that starts with these bytes: its byte-order
    // mark, else UTF-8 when the bytes are valid UTF-8 (a character cut at
    // the end of the sample is allowed), else Latin-1.
    static TextEncoding DetectEncoding(std::string_view head);
    // The separator among , ; tab | that cuts the first lines of a sample
    // (already UTF-8) into the same number of fields most often, ignoring
    // quoted text; ',' when none does.
    static char DetectSeparator(std::string_view sample, char quote = '"');
    // Decodes a whole sample (UTF-8 out, the byte-order mark dropped).
    static std::string Decode(std::string_view bytes, TextEncoding encoding);

private:
    // Makes sure at least one decoded byte is waiting; false at the end.
    bool Fill() { return mPos < mBuf.size() || Refill(); }
    bool Refill();
    void DecodePiece(std::string_view raw, bool last);
    std::string& NewField(bool quoted);
    // Appends to the current field what the field limit leaves room for.
    void Append(std::string& f, const char* data, size_t n);
    // Ends a field cut by the field limit on a whole character.
    void EndCut(std::string& f) {
        if (mFieldLimit != 0)
            EndCutField(f);
    }
    void EndCutField(std::string& f);
    bool Fail(const std::string& message);

    std::unique_ptr<CsvSource> mSource;
    TextEncoding mEncoding;
    CsvFormat mFormat;
    std::string mRaw;
    std::string mBuf;
    size_t mPos = 0;
    bool mSourceDone = false;
    bool mStarted = false;
    // A UTF-16 code unit's first byte, or a high surrogate, left from the
    // previous piece.
    std::string mCarry;
    // The characters that end a run of ordinary text outside and inside
    // quotes.
    bool mStop[256] = {};
    bool mQuotedStop[256] = {};
    std::vector<std::string> mFields;
    std::vector<char> mQuoted;
    std::vector<char> mCut;
    size_t mFieldLimit = 0;
    size_t mCount = 0;
    size_t mRecordBytes = 0;
    int64_t mLine = 1;
    int64_t mRecordLine = 0;
    std::string mError;
};
